#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <optional>

// The steps a melt-temperature apparatus runs while sampling, from the
// profile text: steps separated by ";", each recognised by its beginning
// ("0:t,r" heat to t at rate r, "5:t" hold t, "1:s" wait s seconds, "2"
// wait for the user, "3:n" take n snapshots, "4" stop snapshots). The
// interface feeds it the apparatus's status and the tick count on each
// data poll and carries out the step it answers.
class MeltTempProfile {
public:
    // Event codes of the steps; AllDone after the last one.
    enum Code { Heat = 0, Wait = 1, AwaitUser = 2, Snapshots = 3, EndSnapshots = 4, Hold = 5, AllDone = 10 };
    // A step that starts: its code, its index (-1 for AllDone), the value
    // and second value it reports, and for Heat and Hold the two words of
    // the apparatus's command.
    struct Step {
        int code = AllDone;
        int index = -1;
        int value = 0;
        double secondValue = 0.0;
        bool sendsCommand = false;
        int commandFirst = 0;
        int commandSecond = 0;
    };
    // The status with which the apparatus reports an operation done.
    static constexpr int OperationDone = 1;

    void SetText(const QString& text);
    // Sampling starts: the first step may run.
    void Restart();
    // The user lets a waiting step go on.
    void Advance() { m_stepReady = true; }
    // One data poll: the apparatus's status (0 none) and the tick count.
    // Answers the step that starts now, if any.
    std::optional<Step> Poll(int deviceStatus, quint32 nowMs);

    int SnapshotCount() const { return m_snapshotCount; }
    int StepIndex() const { return m_stepIndex; }

private:
    // False for a step the profile does not know: the profile stops there.
    bool Parse(const QString& text, quint32 nowMs, Step& step);

    QStringList m_steps;
    // -1 before the first text.
    int m_stepIndex = -1;
    bool m_stepReady = false;
    int m_snapshotCount = 0;
    quint32 m_waitUntil = 0;
};

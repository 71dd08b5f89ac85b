#pragma once

#include "core/threads/ZGuardedCompletionCallback.h"
#include "core/threads/ZJoinableThread.h"
#include "core/threads/ZThreadCompletionArgs.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZPhysicalQuantity.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QWaitCondition>

#include <shared_mutex>

namespace ZData {
class IDataRead;
}  // namespace ZData

// What the statistics worker posts to its owner: the list, whether it
// covers every value, and how far the pass got.
class ZDataStatsCompleteArgs : public ZThreadCompletionArgs {
public:
    QList<ZPhysicalQuantity> statistics;
    bool complete = false;
    int progress = 0;
};

// The worker of one input's statistics: reads the input in chunks of at most
// 10000 values and keeps running extremes, mean and deviation (Welford's
// update over the values less the first, so a large offset costs no
// precision), count and area, reading
// only new values after an append. Idles between changes; a live input is
// polled every 200 ms. Every field is guarded by one read-write lock.
class ZDataStatsCalculation final : public ZJoinableThread {
public:
    // Change kinds.
    static constexpr int Restart = 1;
    static constexpr int Continue = 3;

    // What the bundle said of its selections when the pass was asked for.
    // The worker asks only whether two rows share a selection, and asks the
    // selection manager, which answers from lock-guarded sets: never the
    // bundle, whose kind's destructor may be under way.
    struct SelectionState {
        bool inBundle = false;
        bool scoped = false;
        QUuid scopeId;
        // The input's token in the bundle.
        ZDataToken token;
        bool own = false;
        // Input 1's, which an independent input follows.
        bool second = false;
        // The other input of a pair, and whether it is a time or index axis.
        bool other = false;
        bool otherIsAxis = true;
    };

    explicit ZDataStatsCalculation(const QString& name);
    // Stops the loop and waits for it without a time limit.
    ~ZDataStatsCalculation() override;

    ZGuardedCompletionCallback<ZDataStatsCompleteArgs>& Completion() { return m_completion; }

    // Set by the owner before a restart.
    void SetSources(ZData::IDataRead* input, ZData::IDataRead* companion, int inputIndex,
                    const SelectionState& selections, const QUuid& selectionSetId);
    void SetStatistics(const QList<ZPhysicalQuantity>& statistics);
    void SetIncludePending(bool include);
    void SetChangeKind(int kind);
    // Acts on the change kind: a restart resets before the next pass, a
    // continuation reads the new values.
    void ApplyChange();
    // A busy pass is given up to 500 ms to notice.
    void SetSuspended(bool suspended);
    void ClearStopAndSuspension();
    bool IsStopping() const;
    // Ends the loop and waits for it.
    void Stop();
    void Wake();

private:
    void Work() override;
    void CalculatePass();
    void ResetState();
    // The extremes, mean and squared deviations of the values counted; mean
    // and deviations are of the values less shift, the first one counted.
    struct Moments {
        double low;
        double high;
        double shift;
        double mean;
        double squaredDeviations;
        double count;
        bool lowSet = false;
        bool highSet = false;

        void Add(double y);
        // Adds the values of rows from to to that count (IsCounted) and
        // carry every required flag; with others, a row whose other value is
        // excluded is left out too.
        template <bool WithOthers>
        void AddRun(const ZDataValue* values, const ZDataValue* others, unsigned from, unsigned to,
                    quint32 skipped, quint32 required);
        // Positions 0 to 4.
        void WriteTo(QList<ZPhysicalQuantity>& list) const;
    };
    // The trapezoid from the previous point to (x, y) at row index; under a
    // selection only when the bundle says both rows share one.
    void AddArea(QList<ZPhysicalQuantity>& list, const ZDataValue& x, const ZDataValue& y, int index,
                 const SelectionState* selection, const QUuid& selectionSetId);
    void Post(const QList<ZPhysicalQuantity>& list, bool complete, int progress);
    void StartOrWake();
    bool ShouldLeave() const;

    ZGuardedCompletionCallback<ZDataStatsCompleteArgs> m_completion;
    // A standard lock rather than Qt's, so ThreadSanitizer sees the order
    // it gives between the owner's thread and the worker.
    mutable std::shared_mutex m_lock;
    // Guarded by m_lock, except the running sums and the previous point,
    // which only the worker touches.
    QList<ZPhysicalQuantity> m_statistics;
    ZData::IDataRead* m_input = nullptr;
    ZData::IDataRead* m_companion = nullptr;
    SelectionState m_selections;
    int m_inputIndex = -1;
    QUuid m_selectionSetId;
    double m_shift = 0.0;
    double m_mean = 0.0;
    double m_squaredDeviations = 0.0;
    double m_area = 0.0;
    bool m_newData = false;
    bool m_busy = false;
    bool m_idle = false;
    bool m_stop = false;
    bool m_resetRequested = false;
    bool m_complete = false;
    bool m_suspended = false;
    bool m_includePending = false;
    int m_changeKind = 0;
    unsigned m_examined = 0;
    unsigned m_counted = 0;
    unsigned m_target = 0;
    ZDataValue m_previousX;
    ZDataValue m_previousY;
    int m_previousIndex = -1;

    QMutex m_wakeMutex;
    QWaitCondition m_wake;
    QMutex m_passMutex;
    QWaitCondition m_passDone;
};

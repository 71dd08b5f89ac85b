/*
 * Records the calls a measurement column receives as text lines in a log owned by the caller, so
 * that columns sharing one log also show the order of calls between them. Some overrides only log
 * and leave the base untouched, while deferring, flushing, deleting and undeleting log first and
 * then run the base's code. Starting a run stores its id in lastRunId, and later lines compare
 * against that id because a generated id could not be written into an expected text.
 */
#pragma once

#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/sources/ConstantAnswerColumn.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QStringList>

#include <functional>

namespace TestSupport {

// A measurement column that writes every run operation the repository calls
// into a shared log, "<name> <operation> <arguments>", in call order.
class RunColumn final : public ConstantAnswerColumn<ZDataMeasurementFace<ZDataMeasurement>> {
public:
    // The log is held by reference and must outlive the column.
    RunColumn(const QString& name, QStringList& log, int type = ZDataSourceType::Calculation, bool tracksRuns = true,
              const QUuid& euid = QUuid::createUuid())
        : ConstantAnswerColumn(euid), name(name), type(type), tracksRuns(tracksRuns), m_log(log)
    {
    }

    int GetDataSourceType() const override { return type; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool TracksRuns() const override { return tracksRuns; }

    void BeginDeferredEvents() override
    {
        // Logged before the base runs, so this line precedes any that the base's work causes.
        Log("defer");
        ZDataMeasurement::BeginDeferredEvents();
    }
    void FlushDeferredEvents() override
    {
        Log("flush");
        ZDataMeasurement::FlushDeferredEvents();
    }
    void SetRecordingState(const QUuid& id, int groupType, int number, int state, double value, bool option,
                           double limit, bool live) override
    {
        // Kept for the later delete, undelete and replay lines; the id itself is not logged.
        lastRunId = id;
        Log(QStringLiteral("start %1 %2 %3 %4 %5 %6 %7")
                .arg(groupType)
                .arg(number)
                .arg(state)
                .arg(value)
                .arg(option)
                .arg(limit)
                .arg(live));
    }
    void BeginRecordingUnbound(const QUuid& id, int groupType, int number, int state) override
    {
        lastRunId = id;
        Log(QStringLiteral("append %1 %2 %3").arg(groupType).arg(number).arg(state));
    }
    void BeginTimedFill(double start, double step, int state, double limit) override
    {
        Log(QStringLiteral("prestart-end %1 %2 %3 %4").arg(start).arg(step).arg(state).arg(limit));
    }
    // Leaves lastRunId alone, so continuing another data set does not change which run counts as
    // the last one started.
    void SetRecordingDataSet(const QUuid&, int state) override { Log(QStringLiteral("continue %1").arg(state)); }
    void StopRecordingAt(double limit) override { Log(QStringLiteral("stop %1").arg(limit)); }
    void StopRecording() override { Log("stop-manual"); }
    // Kept apart from the log, which other tests compare whole.
    void UpdateRecordingState(int state) override { updatedStates.append(state); }
    void DeleteDataSet(const QUuid& id, bool keep) override
    {
        // The flags print as 1 or 0: "delete 1 0" means the last started run, with keep false.
        Log(QStringLiteral("delete %1 %2").arg(id == lastRunId).arg(keep));
        ZDataMeasurement::DeleteDataSet(id, keep);
    }
    void UndeleteDataSet(const QUuid& id) override
    {
        Log(QStringLiteral("undelete %1").arg(id == lastRunId));
        ZDataMeasurement::UndeleteDataSet(id);
    }
    int SetRecordingValue(int row, const ZDataValue&) override
    {
        Log(QStringLiteral("sample %1").arg(row));
        // Tests choose the answer through sampleAnswer; the value passed in is neither stored nor
        // logged.
        return sampleAnswer;
    }
    void AttachReplayTimer(const QUuid& id, ZData::IDataReplayControl*) override
    {
        Log(QStringLiteral("replay %1").arg(id == lastRunId));
    }
    void DetachReplayTimer() override { Log("replay-stop"); }
    void NotifySampleRateChanged() override { Log("rate"); }
    int GetDataSetCount(int filter) const override
    {
        // Zero counts as a set answer, so a test can claim that there are no data sets; only a
        // negative number asks the base.
        return dataSetCount >= 0 ? dataSetCount : ZDataMeasurement::GetDataSetCount(filter);
    }

    QString name;
    int type;
    bool tracksRuns;
    int sampleAnswer = 0;
    QVector<int> updatedStates;
    // Negative: the base's count.
    int dataSetCount = -1;
    QUuid lastRunId;
    // When set, asked at every call; a non-empty answer ends the log line.
    std::function<QString()> context;

private:
    void Log(const QString& text)
    {
        // The context is asked while the call is being handled, so its note shows the state at
        // that moment. With the name "A", the text "rate" and the note "x" the line is "A rate x";
        // an empty note adds no trailing space.
        const QString note = context ? context() : QString();
        m_log.append(name + QLatin1Char(' ') + text + (note.isEmpty() ? QString() : QLatin1Char(' ') + note));
    }

    QStringList& m_log;
};

}  // namespace TestSupport

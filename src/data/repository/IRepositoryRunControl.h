#pragma once

#include "data/values/ZDataToken.h"
#include "data/values/ZPhysicalQuantity.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

namespace Drosk {
class ISensor;
}

namespace ZData {

class IDataReplayControl;
class IDataTimer;

// How the experiment controller records, samples, harvests, replays and
// deletes runs. A "column" below is a live measurement column other than the
// index kinds; every start, stop, delete and restore holds back the columns'
// data-set events and releases them together (time columns first), so that
// listeners see a run's data sets once all columns have them.
class IRepositoryRunControl {
public:
    // The data-group type is not read.
    virtual void DeleteRunByNumber(int dataGroupType, unsigned runNumber, bool keepForUndo, int option) = 0;
    virtual void RestoreRun(const QUuid& runId) = 0;
    virtual void DeleteRunForGood(const QUuid& runId, int option) = 0;
    // A live sensor or video-analysis column with a data set of that group.
    virtual bool HasDataSetForGroup(int dataGroupType, int dataGroupNumber) = 0;
    // The same with at least one value (sense-and-control columns count too).
    virtual bool HasRecordedDataForGroup(int dataGroupType, int dataGroupNumber) = 0;
    // The run's parameter row leaves the run group (kept for restoring with
    // keepForUndo) and the columns that delete their data with runs delete
    // that run's data set; the option is the columns'.
    virtual void DeleteRun(const QUuid& runId, bool keepForUndo, int option) = 0;
    virtual void UndeleteRun(const QUuid& runId, int ignored) = 0;
    // Only for the data-group types 8, 9, 11 and 12; false for others.
    virtual bool DeleteGroupDataSet(int dataGroupType, const QUuid& dataSetId, bool keepForUndo) = 0;
    virtual bool RestoreGroupDataSet(int dataGroupType, const QUuid& dataSetId) = 0;
    virtual bool DeleteGroupDataSetForGood(int dataGroupType, const QUuid& dataSetId) = 0;
    // Starts only between collections. Run kind 1 registers the run and
    // stamps its times; the limit reaches the columns only in mode 1.
    virtual void StartRecording(int runKind, unsigned runNumber, const QString& name, int mode, double value,
                                bool option, double limit) = 0;
    // Goes on with an existing run: no check of the state, no deferral.
    virtual void ContinueRun(unsigned runNumber) = 0;
    // Turns a pre-start (state 4) into a running recording.
    virtual void EndPreStart(double triggerValue, double second) = 0;
    // 2 for a target without a row, 12 without such a measurement, else the
    // column's answer; the all-columns target answers 0.
    virtual int WriteManualSample(const ZDataToken& target, const ZPhysicalQuantity& value) = 0;
    virtual void StopRecording() = 0;
    virtual void StartHarvest(const QVector<Drosk::ISensor*>& sensors, unsigned runNumber, const QString& name) = 0;
    virtual void StopHarvest() = 0;
    virtual void StartManualSampling(int runKind, unsigned runNumber, const QString& name, int mode) = 0;
    virtual void StopManualSampling() = 0;
    // As StartHarvest, appending to the run's data sets.
    virtual void StartHarvestIntoRun(const QVector<Drosk::ISensor*>& sensors, unsigned runNumber,
                                     const QString& name) = 0;
    virtual void StopHarvestIntoRun() = 0;
    // A run row and empty parameter data sets, between collections only.
    virtual void CreateEmptyRun(int runKind, unsigned runNumber, const QString& name) = 0;
    virtual void SetManualSamplingTarget(const ZDataToken& target) = 0;
    // Raises ManualSamplingTargetsChanged only when an EUID or row differs.
    virtual void SetManualSamplingTargets(const QVector<ZDataToken>& targets) = 0;
    // The null token when there is none.
    virtual ZDataToken GetManualSamplingTarget() const = 0;
    virtual QVector<ZDataToken> GetManualSamplingTargets() const = 0;
    // Every measurement column, deleted ones included.
    virtual void NotifySampleRateChanged() = 0;
    virtual void SetCollectionLimit(double limit) = 0;
    virtual IDataReplayControl* GetReplayControl() const = 0;
    // An unknown run number still enters replay mode, without a run.
    virtual void StartReplay(unsigned runNumber) = 0;
    virtual void StopReplay() = 0;
    virtual IDataTimer* GetDataTimer() const = 0;
    // Destroys the whole repository; only its owner does this.
    virtual ~IRepositoryRunControl() = default;
};

}  // namespace ZData

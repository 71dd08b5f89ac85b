#pragma once

#include "core/events/ZEvent.h"
#include "core/support/ISavable.h"
#include "data/values/IMajorSubsystem.h"
#include "data/values/SamplingRate.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZNumberedObjectID.h"
#include "data/values/ZPhysicalQuantity.h"
#include "experiment/ExperimentControlEventArgs.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

class QDomNode;
class ZStartCondition;
class ZStopCondition;
class ZTriggerManager;

namespace Conditions {
class ICondition;
}

namespace Drosk {
class ISensor;
}

namespace ExperimentControls {

class IExperimentSettings;

// The namespaces of the numbered run ids.
inline const QString RunNamespaceName = QStringLiteral("Run");
inline const QString CalibrationRunNamespaceName = QStringLiteral("CalibrationRun");

// The run-control states; WaitingForTrigger, Recording and Monitoring count
// as sampling.
enum RunControlState : int {
    Idle = 0,
    WaitingForTrigger = 1,
    Recording = 2,
    PlayingBack = 3,
    Monitoring = 4,
};

// A run deletion as the parameter manager reports it; with removed set the
// run can still be restored.
class ZRunDeletedNoticeEventArgs : public ZEventArgs {
public:
    bool removed = false;
};

// The experiment controller as the request handlers, view models and the
// library shim use it: monitoring, recording, playback and the harvesting of
// logged data, runs, the settings sets and sampling rates. Results are
// ExperimentControlResult values unless stated. Everything happens on the
// data-engine thread.
class IExperimentControl : public ISavable, public IMajorSubsystem {
public:
    ZEvent<IExperimentControl&, ZExperimentControlErrorEventArgs&> ErrorOccurred;
    ZEvent<IExperimentControl&, ZEventArgs&> SubsystemReset;
    ZEvent<IExperimentControl&, ZExperimentControlEventArgs&> HardwareChanged;
    ZEvent<IExperimentControl&, ZEventArgs&> FileOpenStarted;
    ZEvent<IExperimentControl&, ZEventArgs&> FileOpenComplete;
    ZEvent<IExperimentControl&, ZExperimentControlEventArgs&> RecordingStateChanging;
    ZEvent<IExperimentControl&, ZExperimentControlEventArgs&> RecordingStateChanged;
    ZEvent<IExperimentControl&, ZExperimentControlEventArgs&> SettingsRecordingModeChanged;
    ZEvent<IExperimentControl&, ZExperimentControlEventArgs&> ActiveSettingsChanging;
    ZEvent<IExperimentControl&, ZExperimentControlEventArgs&> ExperimentSettingsChanged;
    ZEvent<IExperimentControl&, ZVideoSensorEventArgs&> VideoSensorAdded;
    ZEvent<IExperimentControl&, ZVideoSensorEventArgs&> VideoSensorRemoved;
    ZEvent<IExperimentControl&, ZVideoSensorEventArgs&> VideoSensorRestored;
    ZEvent<IExperimentControl&, ZVideoSensorConnectionEventArgs&> VideoSensorConnectionChanged;
    // Declared for subscribers; the controller does not raise it.
    ZEvent<IExperimentControl&, ZVideoSensorConnectionEventArgs&> VideoSensorConnectionEvent;
    ZEvent<IExperimentControl&, ZActiveManualTargetsEventArgs&> ActiveManualTargetsChanged;
    ZEvent<IExperimentControl&, PlaybackEventArgs&> PlaybackChanged;
    ZEvent<IExperimentControl&, ZEventArgs&> SamplingPrepared;
    ZEvent<IExperimentControl&, ZRunEventArgs&> RunCreated;
    ZEvent<IExperimentControl&, ZRunEventArgs&> RunContinued;
    ZEvent<IExperimentControl&, ZRunEventArgs&> RunDeleted;
    ZEvent<IExperimentControl&, ZRunEventArgs&> RunRemoved;
    ZEvent<IExperimentControl&, ZRunEventArgs&> RunRestored;
    // Declared for subscribers; not raised.
    ZEvent<IExperimentControl&, ZRunEventArgs&> RunEventReserved;
    ZEvent<IExperimentControl&, ZRunEventArgs&> RunParameterChanged;
    ZEvent<IExperimentControl&, ZRunEventArgs&> CurrentRunChanged;
    // Declared for subscribers; the settings sets raise their own.
    ZEvent<IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs&> SensorSamplingRateEventA;
    ZEvent<IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs&> SensorSamplingRateEventB;
    // A handler may refuse the change with the record's veto.
    ZEvent<IExperimentControl&, ZSamplingRateEventArgs&> SamplingRateChanging;
    ZEvent<IExperimentControl&, ZSamplingRateEventArgs&> SamplingRateChanged;
    ZEvent<IExperimentControl&, ZCommonSamplingRateRangeEventArgs&> CommonSamplingRateRangeChanged;

    // ---- The document: ISavable's SaveToXml and LoadFromXml ----
    virtual ZPhysicalQuantity GetExperimentTime() = 0;

    // ---- Settings sets ----
    virtual IExperimentSettings* AddExperimentSettings(int id, bool copyFromActive) = 0;
    virtual bool HasExperimentSettings(int id) const = 0;
    virtual void RemoveExperimentSettings(int id, bool keepForRestore) = 0;
    virtual void RemoveAllExperimentSettings(bool keepForRestore) = 0;
    virtual void RestoreExperimentSettings(int id) = 0;
    virtual void ReservedSettingsOperation() = 0;
    // The set, or the process-wide default set when there is none.
    virtual IExperimentSettings& GetExperimentSettings(int id) = 0;
    virtual IExperimentSettings& GetActiveExperimentSettings() = 0;
    virtual IExperimentSettings& GetRunningExperimentSettings() = 0;
    virtual void SetActiveExperimentSettings(int id) = 0;
    // Null when the id names no set.
    virtual IExperimentSettings* FindExperimentSettings(int id) = 0;
    // Always empty.
    virtual QList<int> GetRunIds() const = 0;

    // ---- Runs ----
    virtual QList<int> GetRunNumbers() const = 0;
    virtual QMap<int, ZNumberedObjectID> GetRunIdMap() const = 0;
    virtual ZNumberedObjectID GetCurrentRunId() const = 0;
    virtual int SelectRun(ZNumberedObjectID runId) = 0;
    virtual int CreateRun() = 0;
    virtual QString GetRunName(int runNumber) const = 0;
    virtual QString GetRunName(ZNumberedObjectID runId) const = 0;
    // The parameter manager's run identifier for the run's number.
    virtual QUuid GetRunIdentifier(ZNumberedObjectID runId) const = 0;
    virtual int DeleteRun(QUuid runIdentifier, bool keep, int kind, QUuid deletionId) = 0;
    virtual int DeleteRun(ZNumberedObjectID runId, bool keep, int kind, QUuid deletionId) = 0;
    virtual int DeleteAllRuns(bool keep, int kind) = 0;
    virtual int DeleteLastRun(bool keep, int kind) = 0;
    virtual int UndeleteRun(int runNumber, QUuid runIdentifier, QUuid deletionId) = 0;
    virtual void ReservedRunOperation() = 0;
    // RunRemoved when the record says removed, else RunDeleted; run 0.
    virtual void NotifyRunDeleted(IExperimentControl& sender, ZRunDeletedNoticeEventArgs& record) = 0;

    // ---- Trigger managers ----
    virtual int CreateTriggerManager(ZTriggerManager*& manager, int kind) = 0;
    virtual int DeleteTriggerManager(Conditions::ICondition* condition, bool keepForRestore) = 0;
    virtual int RestoreTriggerManager(Conditions::ICondition* condition) = 0;

    // ---- State ----
    virtual bool IsIdle() const = 0;
    virtual int GetState() const = 0;
    virtual bool IsSampling() const = 0;

    // ---- Recording ----
    virtual bool StartRecording(ZNumberedObjectID& runId) = 0;
    virtual bool StartRecordingIntoCurrentRun(ZNumberedObjectID runId) = 0;
    virtual bool StartHarvestingData(const QVector<Drosk::ISensor*>& sensors, ZNumberedObjectID& runId,
                                     bool createOnly) = 0;
    virtual ZStartCondition& GetStartCondition() = 0;
    virtual ZStopCondition& GetStopCondition() = 0;

    // ---- Playback ----
    virtual bool StartPlayback() = 0;
    virtual void StopPlayback() = 0;
    virtual void PausePlayback() = 0;
    virtual void ResumePlayback() = 0;
    virtual bool IsPlaybackReady() const = 0;
    virtual bool IsPlaybackRunning() const = 0;
    virtual void SetPlaybackSpeed(int exponent) = 0;
    virtual int GetPlaybackSpeed() const = 0;
    virtual void GetPlaybackSpeedRange(int& lowest, int& highest) const = 0;
    virtual void ReservedPlaybackOperation1() = 0;
    virtual void ReservedPlaybackOperation2() = 0;
    virtual bool CanPlaybackFaster() const = 0;
    virtual bool CanPlaybackSlower() const = 0;
    virtual void SetPlaybackTime(double time) = 0;
    virtual double GetPlaybackTime() const = 0;
    virtual void GetPlaybackTimeRange(double& first, double& last) const = 0;
    virtual void StepPlayback(int kind) = 0;
    virtual void SetPlaybackVolume(double volume) = 0;
    virtual void SetPlaybackMuted(bool muted) = 0;
    virtual bool IsPlaybackMuted() const = 0;
    virtual bool IsPlaybackAtStart() const = 0;
    virtual bool IsPlaybackAtEnd() const = 0;
    virtual void SetPlaybackLoop(bool loop) = 0;

    virtual bool StartMonitoring() = 0;
    // Back to Idle from any other state.
    virtual void Stop() = 0;

    // ---- Options and questions ----
    virtual void SetControllerOptionB(bool option) = 0;
    virtual bool GetControllerOptionB() const = 0;
    virtual void SetAllowStartWithoutSensors(bool allow) = 0;
    virtual bool GetAllowStartWithoutSensors() const = 0;
    virtual bool HasConnectedSensors() = 0;
    virtual bool CanStartRecording() = 0;
    virtual bool CanStartPlayback() = 0;
    virtual bool CanStartMonitoring() = 0;
    virtual int GetLastHardwareError() const = 0;

    // ---- Manual sampling ----
    virtual int RecordManualSample() = 0;
    virtual int SetManualTarget(const ZDataToken& target) = 0;
    virtual void SetActiveManualTarget(const ZDataToken& target) = 0;
    virtual void SetActiveManualTargets(const QVector<ZDataToken>& targets) = 0;
    virtual QVector<ZDataToken> GetActiveManualTargets() const = 0;

    // ---- Sampling rates ----
    virtual QVector<SamplingRate> GetSamplingRateOptions(Drosk::ISensor* sensor, bool capAtOneHour,
                                                         bool considerFastMonitor) = 0;
    virtual SamplingRate GetMeasurementSamplingRate(const QUuid& measurement) = 0;
    virtual SamplingRate GetFastestSensorRate() = 0;
    virtual int SetAllSensorsSamplingRate(SamplingRate rate, bool apply) = 0;
    virtual int SetMeasurementSamplingRate(const QUuid& measurement, SamplingRate rate, bool apply) = 0;
    virtual int GetRateSensorSamplingRate(SamplingRate& rate) = 0;
    // Gives every connected sensor with a settable rate its period for a
    // purpose: 1 and 2 recording, 3 monitoring; any other an undefined
    // period. The first sensor's refusal is answered and ends the loop.
    virtual int ConfigureSensorSamplingRates(int purpose) = 0;

    virtual void SetControllerOptionA(bool option) = 0;
    virtual bool GetControllerOptionA() const = 0;
    virtual void SetKeepEmptyRuns(bool keep) = 0;
    virtual bool GetKeepEmptyRuns() const = 0;

    // ---- Hardware presence ----
    virtual bool HasSensors() = 0;
    virtual bool HasExtraDevices() = 0;
    virtual bool HasConnectedInterfaces() = 0;
    virtual bool HasUnattachedSensors() = 0;

    // The recording mode of the active set described under the node.
    virtual int GetRecordingModeFromXml(const QDomNode& node) = 0;
};

}  // namespace ExperimentControls

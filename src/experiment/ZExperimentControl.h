#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "experiment/IExperimentControl.h"
#include "experiment/conditions/ZStartStopCondition.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <array>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace Drosk {
class ChannelEventArgs;
class DownloadLoggedDataQueryArgs;
class ErrorEventArgs;
class IDrosk;
class IInterface;
class InterfaceEventArgs;
class InterfaceRemovedEventArgs;
class SensorEventArgs;
class VideoSensorConnectionEventArgs;
class VideoSensorEventArgs;
class VideoSensorRemovedEventArgs;
}  // namespace Drosk

namespace ZData {
class IDataParameterControl;
class IDataReplayControl;
class ZDataReplayTimeUpdatedEventArgs;
class ZDataReplayVolumeChangedEventArgs;
class ZDataParameterValueChangedEventArgs;
class IRepository;
class RepositoryErrorEventArgs;
}  // namespace ZData

class QThread;
class ZExperimentSettings;
class ZTimer;
struct ZTimerElapsedEventArgs;

// The process's one experiment controller: the run-control state machine,
// the settings sets, the current run and the embedded start and stop
// conditions. It lives on the data-engine thread.
class ZExperimentControl : public ExperimentControls::IExperimentControl, public ZEventHandlerHost {
public:
    // The controller, made on the first call. Never deletes a controller it
    // handed out.
    static ZExperimentControl* Instance();
    // The controller, or null when none exists (never makes one).
    static ZExperimentControl* ExistingInstance();
    // Makes the controller the process's one; false, keeping the given one
    // out, while another exists.
    static bool InstallInstance(std::unique_ptr<ZExperimentControl> control);
    // Deletes the process's controller; the next Instance makes a new one.
    static void DeleteInstance();

    ZExperimentControl();
    ~ZExperimentControl() override;
    ZExperimentControl(const ZExperimentControl&) = delete;
    ZExperimentControl& operator=(const ZExperimentControl&) = delete;

    // ---- ISavable ----
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

    // ---- IMajorSubsystem ----
    // The working settings, the monitor run name, the hardware and
    // parameter-manager subscriptions and the standard sampling rates. The
    // calling thread becomes the controller's home thread: hardware events
    // raised on another thread are handed to it before they are handled.
    void Initialize() override;
    void Reset() override;
    void Connect() override {}
    // Engine shut-down: stops, unsubscribes, deletes the trigger managers,
    // the default settings and the working settings, and finally deletes
    // the process's controller (this object).
    void Disconnect();

    // ---- ExperimentControls::IExperimentControl ----
    ZPhysicalQuantity GetExperimentTime() override;
    ExperimentControls::IExperimentSettings* AddExperimentSettings(int id, bool copyFromActive) override;
    bool HasExperimentSettings(int id) const override;
    void RemoveExperimentSettings(int id, bool keepForRestore) override;
    void RemoveAllExperimentSettings(bool keepForRestore) override;
    void RestoreExperimentSettings(int id) override;
    void ReservedSettingsOperation() override {}
    ExperimentControls::IExperimentSettings& GetExperimentSettings(int id) override;
    ExperimentControls::IExperimentSettings& GetActiveExperimentSettings() override;
    ExperimentControls::IExperimentSettings& GetRunningExperimentSettings() override;
    void SetActiveExperimentSettings(int id) override;
    ExperimentControls::IExperimentSettings* FindExperimentSettings(int id) override;
    QList<int> GetRunIds() const override { return m_runIds; }

    QList<int> GetRunNumbers() const override;
    QMap<int, ZNumberedObjectID> GetRunIdMap() const override;
    ZNumberedObjectID GetCurrentRunId() const override;
    int SelectRun(ZNumberedObjectID runId) override;
    int CreateRun() override;
    QString GetRunName(int runNumber) const override;
    QString GetRunName(ZNumberedObjectID runId) const override;
    QUuid GetRunIdentifier(ZNumberedObjectID runId) const override;
    int DeleteRun(QUuid runIdentifier, bool keep, int kind, QUuid deletionId) override;
    int DeleteRun(ZNumberedObjectID runId, bool keep, int kind, QUuid deletionId) override;
    int DeleteAllRuns(bool keep, int kind) override;
    int DeleteLastRun(bool keep, int kind) override;
    int UndeleteRun(int runNumber, QUuid runIdentifier, QUuid deletionId) override;
    void ReservedRunOperation() override {}
    void NotifyRunDeleted(ExperimentControls::IExperimentControl& sender,
                          ExperimentControls::ZRunDeletedNoticeEventArgs& record) override;

    int CreateTriggerManager(ZTriggerManager*& manager, int kind) override;
    int DeleteTriggerManager(Conditions::ICondition* condition, bool keepForRestore) override;
    int RestoreTriggerManager(Conditions::ICondition* condition) override;
    // The live trigger managers of that settings set.
    QSet<ZTriggerManager*> GetTriggerManagers(int settingsId) const;

    bool IsIdle() const override { return m_state == ExperimentControls::Idle; }
    int GetState() const override { return m_state; }
    bool IsSampling() const override;

    bool StartRecording(ZNumberedObjectID& runId) override;
    bool StartRecordingIntoCurrentRun(ZNumberedObjectID runId) override;
    bool StartHarvestingData(const QVector<Drosk::ISensor*>& sensors, ZNumberedObjectID& runId,
                             bool createOnly) override;
    ZStartCondition& GetStartCondition() override { return m_startCondition; }
    ZStopCondition& GetStopCondition() override { return m_stopCondition; }

    bool StartPlayback() override;
    void StopPlayback() override;
    void PausePlayback() override;
    void ResumePlayback() override;
    bool IsPlaybackReady() const override;
    bool IsPlaybackRunning() const override;
    void SetPlaybackSpeed(int exponent) override;
    int GetPlaybackSpeed() const override;
    void GetPlaybackSpeedRange(int& lowest, int& highest) const override;
    void ReservedPlaybackOperation1() override;
    void ReservedPlaybackOperation2() override;
    bool CanPlaybackFaster() const override;
    bool CanPlaybackSlower() const override;
    void SetPlaybackTime(double time) override;
    double GetPlaybackTime() const override;
    void GetPlaybackTimeRange(double& first, double& last) const override;
    void StepPlayback(int kind) override;
    void SetPlaybackVolume(double volume) override;
    void SetPlaybackMuted(bool muted) override;
    bool IsPlaybackMuted() const override;
    bool IsPlaybackAtStart() const override;
    bool IsPlaybackAtEnd() const override;
    void SetPlaybackLoop(bool loop) override;

    bool StartMonitoring() override;
    void Stop() override;

    void SetControllerOptionB(bool option) override { m_optionB = option; }
    bool GetControllerOptionB() const override { return m_optionB; }
    void SetAllowStartWithoutSensors(bool allow) override { m_allowStartWithoutSensors = allow; }
    bool GetAllowStartWithoutSensors() const override { return m_allowStartWithoutSensors; }
    bool HasConnectedSensors() override;
    bool CanStartRecording() override;
    bool CanStartPlayback() override;
    bool CanStartMonitoring() override;
    int GetLastHardwareError() const override { return m_lastHardwareError; }

    int RecordManualSample() override;
    int SetManualTarget(const ZDataToken& target) override;
    void SetActiveManualTarget(const ZDataToken& target) override;
    void SetActiveManualTargets(const QVector<ZDataToken>& targets) override;
    QVector<ZDataToken> GetActiveManualTargets() const override { return m_activeManualTargets; }

    QVector<SamplingRate> GetSamplingRateOptions(Drosk::ISensor* sensor, bool capAtOneHour,
                                                 bool considerFastMonitor) override;
    SamplingRate GetMeasurementSamplingRate(const QUuid& measurement) override;
    SamplingRate GetFastestSensorRate() override;
    int SetAllSensorsSamplingRate(SamplingRate rate, bool apply) override;
    int SetMeasurementSamplingRate(const QUuid& measurement, SamplingRate rate, bool apply) override;
    int GetRateSensorSamplingRate(SamplingRate& rate) override;
    int ConfigureSensorSamplingRates(int purpose) override;

    void SetControllerOptionA(bool option) override { m_optionA = option; }
    bool GetControllerOptionA() const override { return m_optionA; }
    void SetKeepEmptyRuns(bool keep) override { m_keepEmptyRuns = keep; }
    bool GetKeepEmptyRuns() const override { return m_keepEmptyRuns; }

    bool HasSensors() override;
    bool HasExtraDevices() override;
    bool HasConnectedInterfaces() override;
    bool HasUnattachedSensors() override;
    int GetRecordingModeFromXml(const QDomNode& node) override;

    // ---- Added by the controller ----
    ExperimentControls::IExperimentSettings* FindActiveExperimentSettings();
    bool IsPlayingBack() const { return m_state == ExperimentControls::PlayingBack; }
    // The targets whose transition from the current state is allowed.
    std::vector<int> GetAllowedTargetStates() const;
    static std::vector<int> GetAllStates();
    bool IsTransitionAllowed(int target) const;
    // Runs the transition to the target; true when its handler succeeded.
    bool ChangeState(int target);
    // Ends sampling and playback and undoes what a start set up.
    void StopSampling();
    // Whether ChangeState is running (a sensor's rate change meanwhile is
    // part of the transition).
    bool IsChangingState() const { return m_changingState; }
    // Every settings set's text, one per line, in ascending id order.
    QString ToString() const;
    int GetNextFasterSamplingRate(SamplingRate& rate);
    int GetNextSlowerSamplingRate(SamplingRate& rate);
    // One sensor's rate with the veto event and the changed event; refused
    // with Ignored while a run is armed, recording or playing back, and with
    // NotSupported while another rate change runs.
    int SetSensorSamplingRate(Drosk::ISensor* sensor, SamplingRate rate, bool apply, void* context);
    // Gives the sensor the rate without events; the rate becomes the period
    // the sensor took, in the rate's unit. HardwareError when it refuses.
    int ApplySensorSamplingRate(Drosk::ISensor* sensor, SamplingRate& rate);

    // ---- Runs, beyond the face ----
    // The display name the name factory gives a run id; empty without one.
    static QString MakeRunName(const ZNumberedObjectID& run);
    // A value's number; NaN when it is empty.
    static double NumberOrNaN(const ZDataValue& value);

    // The id a new recording or harvest takes; in Manual mode the active
    // manual targets start again from the stored manual target.
    ZNumberedObjectID NewRunId();
    // restore false deletes (kept) every live run without data, noting the
    // identifiers of those runs in the map when given; restore true undeletes
    // every released run that holds data again.
    void ReconcileRunsWithData(bool restore, QMap<int, QUuid>* runIdentifiers);
    // The data group the runs belong to: 1, or CalibrationDataGroup.
    int GetDataGroup() const { return m_runDataGroup; }
    static constexpr int CalibrationDataGroup = 1536;

    // Runs the work at once on the home thread; from another thread posts it
    // there, to run only while this controller is still the process's one.
    void RunOnHomeThread(std::function<void()> work);
    bool IsOnHomeThread() const;
    // Runs the work with the sensor on the home thread; from another thread
    // only the sensor's id is posted, and the work runs with the hardware's
    // sensor of that id, not at all when it has gone.
    void RunForSensorOnHomeThread(Drosk::ISensor* sensor, std::function<void(Drosk::ISensor*)> work);
    // Whether the set is one of the controller's (live or removed) sets.
    bool HoldsSettings(const ExperimentControls::IExperimentSettings* settings) const;

    // ---- Hardware presence ----
    // Whether something can sample: false as soon as one of the sensors
    // looked at reports itself blocked.
    bool HasSamplingHardware(bool excludeDigital, bool skipSecondaryDevices, bool skipDigitalTimers);
    // The departed sensors' records: run number -> run identifier of each run
    // that had no data when the sensor left.
    const QMap<QUuid, QMap<int, QUuid>>& GetSensorRecords() const { return m_sensorRecords; }

    // The start of a recording tells the stop which collection it began
    // and whether it began a new run.
    enum class CollectionKind { Recording, ManualSampling, Harvest, HarvestIntoRun };
    enum StartKind : int { NoStart = 0, NewRunStart = 1, CurrentRunStart = 3 };
    // The run the last start began, and how it began it.
    void NoteStart(StartKind kind, CollectionKind collection, const ZNumberedObjectID& startedRun);
    int GetStartKind() const { return m_startKind; }
    int GetRunningSettingsId() const { return m_runningSettingsId; }
    ExperimentControls::IExperimentSettings* GetWorkingSettings() const;

    // ---- Starting the hardware and harvesting ----
    // Lets new data through and starts hardware sampling; the manager's
    // answer (0 when sampling started).
    int StartHardwareSampling();
    // Downloads the harvest list's logged data into the open run, ends the
    // collection and stops; 5 when a download failed.
    int StartHarvesting();

    // Keeps the computer awake while sampling: 0 releases the request, 1
    // keeps the system awake, 2 the system and the display.
    static void SetKeepSystemAwake(int mode);

protected:
    // ---- Transition handlers: each writes the resulting state and answers
    // a result code ----
    int OnEnterWaitingForTrigger(int& state);
    int OnTriggeredRecording(int& state);
    int OnReturnToIdle(int& state);
    virtual int OnStartRecording(int& state);
    virtual int OnStartPlayback(int& state);
    virtual int OnStartMonitoring(int& state);

    void SetCurrentRun(const ZNumberedObjectID& run) { m_currentRun = run; }
    void SetDataGroup(int group) { m_runDataGroup = group; }

private:
    using TransitionHandler = int (ZExperimentControl::*)(int&);
    static const std::array<TransitionHandler, 25>& TransitionTable();
    TransitionHandler FindTransition(int from, int target) const;

    // ---- Hardware and parameter-manager handlers ----
    void OnHardwareSamplingEnded(Drosk::IDrosk& sender, ZEventArgs& args);
    void OnHardwareError(Drosk::IDrosk& sender, Drosk::ErrorEventArgs& args);
    void OnInterfaceAdded(Drosk::IDrosk& sender, Drosk::InterfaceEventArgs& args);
    void OnInterfaceRemoved(Drosk::IDrosk& sender, Drosk::InterfaceRemovedEventArgs& args);
    void OnInterfaceConnected(Drosk::IDrosk& sender, Drosk::InterfaceEventArgs& args);
    void OnInterfaceDisconnected(Drosk::IDrosk& sender, Drosk::InterfaceEventArgs& args);
    void OnSensorAdded(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorRemoved(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorReturned(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorChanged(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorAttachedToInterface(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorEnabled(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorDisabled(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnChannelChanged(Drosk::IDrosk& sender, Drosk::ChannelEventArgs& args);
    void OnVideoSensorAdded(Drosk::IDrosk& sender, Drosk::VideoSensorEventArgs& args);
    void OnVideoSensorRemoved(Drosk::IDrosk& sender, Drosk::VideoSensorRemovedEventArgs& args);
    void OnVideoSensorReturned(Drosk::IDrosk& sender, Drosk::VideoSensorEventArgs& args);
    void OnVideoConnectionRestored(Drosk::IDrosk& sender, Drosk::VideoSensorConnectionEventArgs& args);
    void OnVideoConnectionLost(Drosk::IDrosk& sender, Drosk::VideoSensorConnectionEventArgs& args);
    void OnRunParameterChanged(ZData::IDataParameterControl& sender, ZData::ZDataParameterValueChangedEventArgs& args);
    // A column could not grow to hold its samples: a recording stops with
    // the data-overflow error rather than go on storing nothing.
    void OnRepositoryError(ZData::IRepository& sender, ZData::RepositoryErrorEventArgs& args);
    // ErrorOccurred with the HardwareError result, the code and the text.
    void RaiseHardwareErrorOccurred(int hardwareErrorCode, const QString& message);
    // The set operation for every settings set with an id other than 0.
    void ForEachNumberedSettings(const std::function<void(ZExperimentSettings&)>& operation);
    // Keeps a departed sensor's record (the first one stays unless replace).
    void KeepSensorRecord(const QUuid& sensor, bool replace);
    void ConsumeSensorRecord(const QUuid& sensor);
    void SetParameterSubscribed(bool subscribe);
    void SetRepositorySubscribed(bool subscribe);
    static QVector<Drosk::ISensor*> ConnectedSensors();
    void OnStartConditionTriggered(Conditions::ICondition& condition, Conditions::ZConditionTriggeredEventArgs& args);
    void OnStopConditionTriggered(Conditions::ICondition& condition, Conditions::ZConditionTriggeredEventArgs& args);
    void OnHardwareTriggerEvent(int frame);
    // Stops on the next turn of the event loop: the stop condition and the
    // frame event arrive inside the hardware's data poll, which a stop must
    // not re-enter.
    void DeferStop();
    // A stop or a new start makes a pending deferred stop void.
    void CancelDeferredStop();
    // The deferred stop's timer lives on the home thread and is subscribed
    // at initialization, never while a condition's Triggered event is
    // raised: the stop leaves that event inside the timer's, so subscribing
    // then would take the two events' locks in both orders.
    void MakeDeferredStop();
    void OnDeferredStop(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void OnDownloadLoggedDataQuery(Drosk::IDrosk& sender, Drosk::DownloadLoggedDataQueryArgs& args);

    // ---- Recording starts ----
    // The current run of the data group, set without an event.
    void SetSelectedRun(const ZNumberedObjectID& run);
    // The working settings; null, logged under the method's name, before
    // Initialize has made them.
    ZExperimentSettings* InitializedWorkingSettings(const char* method) const;
    ZExperimentSettings& CopyActiveIntoWorkingSettings();
    // Subscribes the handlers of the working settings' active conditions
    // (software triggering, not Manual); BadStartCondition or
    // BadStopCondition for an invalid one.
    int SubscribeConditions(ZExperimentSettings& working);
    void UnsubscribeConditions();
    void ConfigureHardwareTrigger(ZStartCondition& start, ZStopCondition& stop);
    void UnsubscribeHardwareTrigger();
    // A start that fails after its collection began stops and ends it.
    void AbandonStart();
    SamplingRate RateForPurpose(ZExperimentSettings& working, const Drosk::ISensor& sensor, int purpose) const;

    // ---- Playback ----
    ZData::IDataReplayControl* ReplayClock() const;
    void SetReplaySubscribed(bool subscribe);
    void RaisePlaybackChanged(int kind, double time);
    void OnReplayStarted(ZData::IDataReplayControl& clock);
    void OnReplayPaused(ZData::IDataReplayControl& clock);
    void OnReplayTimeUpdated(ZData::IDataReplayControl& clock, ZData::ZDataReplayTimeUpdatedEventArgs& args);
    void OnReplaySpeedChanged(ZData::IDataReplayControl& clock);
    void OnReplayVolumeChanged(ZData::IDataReplayControl& clock, ZData::ZDataReplayVolumeChangedEventArgs& args);
    void OnSettingsChanged(ExperimentControls::IExperimentSettings& settings,
                           ExperimentControls::ZExperimentSettingsEventArgs& args);
    void OnSettingsRecordingModeChanged(ExperimentControls::IExperimentSettings& settings,
                                        ExperimentControls::ZExperimentSettingsRecordingModeEventArgs& args);
    // A new set is not followed on its settings-changed event, a restored
    // one is.
    void SetSettingsSubscribed(ExperimentControls::IExperimentSettings& settings, bool subscribe,
                               bool withSettingsChanged);
    void SetHardwareSubscribed(bool subscribe);

    // Ends the collection the last start began.
    void EndCollection();
    // Deletes the run the last start began when it holds no recorded data.
    void DeleteStartedRunWhenEmpty();
    void ForgetPlaybackRunAfterRecording();
    void RaiseRecordingState(ZEvent<ExperimentControls::IExperimentControl&,
                                    ExperimentControls::ZExperimentControlEventArgs&>& event,
                             int oldState, int newState, int mode, bool conditionInitiated);
    void RaiseDefaultSettingsEvent(ZEvent<ExperimentControls::IExperimentControl&,
                                          ExperimentControls::ZExperimentControlEventArgs&>& event);

    // What a run deletion changed in the settings sets, by deletion id, for
    // the undeletion: the ids of the sets that played the run, each with
    // whether it was in tool mode Playback.
    struct DeletedRunRecord {
        bool wasPlayingBack = false;
        QMap<int, bool> playbackSettings;
    };
    void ReplayRunAtStoredPosition(const ZNumberedObjectID& run);

    QMap<QUuid, QMap<int, QUuid>> m_sensorRecords;
    QMap<QUuid, DeletedRunRecord> m_deletedRunRecords;
    ZNumberedObjectID m_currentCalibrationRun;
    QThread* m_homeThread = nullptr;
    ZData::IDataParameterControl* m_subscribedParameters = nullptr;
    ZData::IRepository* m_subscribedRepository = nullptr;
    QMap<Drosk::IInterface*, bool> m_interfaceFlags;
    ExperimentUID m_rateSensor;
    SamplingRate m_rateSensorRate;
    QList<int> m_runIds;
    std::map<int, std::unique_ptr<ExperimentControls::IExperimentSettings>> m_settings;
    std::map<int, std::unique_ptr<ExperimentControls::IExperimentSettings>> m_removedSettings;
    int m_activeSettingsId = 0;
    int m_previousSettingsId = 0;
    bool m_optionA = true;
    bool m_keepEmptyRuns = false;
    int m_state = ExperimentControls::Idle;
    bool m_optionB = false;
    bool m_allowStartWithoutSensors = false;
    bool m_conditionInitiated = false;
    QVector<Drosk::ISensor*> m_harvestList;
    ZStartCondition m_startCondition;
    ZStopCondition m_stopCondition;
    ZDataToken m_manualTarget;
    QVector<ZDataToken> m_activeManualTargets;
    ZNumberedObjectID m_currentRun;
    ZNumberedObjectID m_secondRunId;
    std::unique_ptr<ExperimentControls::IExperimentSettings> m_workingSettings;
    int m_lastHardwareError = 0;
    int m_runningSettingsId = 0;
    int m_startKind = NoStart;
    double m_playbackTime = std::numeric_limits<double>::quiet_NaN();
    int m_runDataGroup = 1;
    QString m_monitorRunName;

    CollectionKind m_collectionKind = CollectionKind::Recording;
    // The run the last new-run start began; the empty-run clean-up tests and
    // deletes exactly this one.
    ZNumberedObjectID m_startedRun;
    bool m_changingState = false;
    Drosk::IDrosk* m_subscribedHardware = nullptr;
    std::unique_ptr<ZTimer> m_deferredStop;
};

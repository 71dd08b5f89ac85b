#pragma once

#include "app/viewmodels/ViewModelBase.h"
#include "app/viewmodels/experiment/ExperimentSamplingOptions.h"
#include "core/threads/ZTimer.h"
#include "data/values/SamplingRate.h"
#include "data/values/ZNumberedObjectID.h"

#include <QtXml/QDomDocument>

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <string>
#include <string_view>

class QuarvoLibShim;
class ZExperimentControl;
class ZPhysicalQuantity;

namespace Conditions {
class ICondition;
}  // namespace Conditions

namespace Drosk {
class AccessoryChangedEventArgs;
class ChannelEventArgs;
class IDrosk;
class IInterface;
class ISensor;
class InterfaceEventArgs;
class InterfaceRemovedEventArgs;
class MeasurementAddedEventArgs;
class MeasurementRemovedEventArgs;
class SensorEventArgs;
}  // namespace Drosk

namespace ExperimentControls {
class IExperimentSettings;
class ZExperimentControlErrorEventArgs;
class ZRunEventArgs;
}  // namespace ExperimentControls
class PlaybackEventArgs;

namespace ZData {
class IDataParameterControl;
class ZDataParameterValueChangedEventArgs;
}  // namespace ZData

// The page's view of the experiment as a whole (view-model type 7, one per
// process, persistent, never saved): through it the page starts and stops
// recordings, deletes and renames runs, sets rates, the target sensor and
// the start and stop conditions, harvests logged data and drives playback.
// It also tells the page what the controller, the interfaces and the
// hardware do (ExperimentControlPushes.cpp, ExperimentControlHardwareEvents.cpp)
// and switches the experiment into and out of the scope and bar-graph modes
// as those views come and go (ExperimentControlScopeMode.cpp).
// The experiment's state stays in the controller, its active settings, the
// hardware manager and the parameter manager; the view model keeps the run
// its last recording request started, a timer that reports the experiment
// time while that recording runs, the views counted for each mode and the
// controller state saved for them. Everything runs on the data-engine
// thread.
class ExperimentControlViewModel : public ViewModelBase {
public:
    static constexpr int kType = 7;

    explicit ExperimentControlViewModel(const QUuid& id);
    // Removes the controller's settings sets, when a controller still lives.
    ~ExperimentControlViewModel() override;

    // The "Function" codes; see ExperimentControlRequests.cpp.
    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // Subscribes to the controller again and forgets the announced run.
    void OnSubsystemReset() override;
    // Nothing is saved: the state belongs to the controller.
    void SaveToXml(QDomElement&) override {}
    void LoadFromXml(const QDomElement&) override {}
    bool StopRecordingIfActive() override;

    // Stops the controller when it waits for a start condition, records or
    // monitors (true); playback and idle are left alone (false).
    bool StopSampling();

    // ---- request operations ----
    bool ApplySamplingOptions(const SamplingOptionsRequest& request);
    bool SetRecordingModeAndRate(int mode, const SamplingRate& rate);
    bool SetSensorSampleRate(const QUuid& sensor, const SamplingRate& rate);
    bool SetTargetSensor(const QUuid& sensor);
    bool DeleteRuns(int targetRuns, int runNumber);
    bool RenameRun(int runNumber, const QString& name);
    bool GetAllRunInfo(JsonObject& reply);
    bool BuildSamplingRateInfo(JsonObject& reply);

    // ---- conditions and harvest; each refuses unless the controller is idle
    // (the selected-sensor harvest does not ask) ----
    bool DisableCondition(bool isStop);
    bool SetTimeCondition(bool isStop, const ZPhysicalQuantity& time);
    bool SetMeasurementCondition(bool isStop, const QUuid& measurement, const ZPhysicalQuantity& threshold,
                                 int behavior, bool keepPreData, double preRecordTime);
    bool HarvestInterfaceLoggedData(const QUuid& interfaceId, int& runNumber, QVector<QUuid>& sensors,
                                    QVector<double>& rates, bool deleteLoggedData);
    // The sensors and their rates (seconds), already checked by the caller:
    // as many rates as EUIDs, every rate usable.
    bool HarvestSelectedSensors(const QVector<QUuid>& sensors, const QVector<double>& rates, int& runNumber);
    bool BuildTriggerMeasurementList(const QUuid& interfaceId, JsonObject& reply);
    // The run control's master time measurement, the data timer every
    // recording runs on (its column's data token is another id); null
    // without a repository.
    static QUuid MasterTimeMeasurementId();

    // ---- texts the pushes carry (object literals of the page's script) ----
    // The "SamplingOptions" object; stores the common rate back in its
    // preferred unit first.
    std::string BuildSamplingOptionsText();
    std::string BuildConditionText(const Conditions::ICondition& condition, bool isStart) const;
    std::string BuildSensorSamplingOptionsText(const Drosk::ISensor& sensor) const;

    // The capabilities object of "SensorAdded": calibration, configuration,
    // zeroing and sign flags, and the sensor's configure items when it has
    // some.
    static std::string BuildSensorCapabilitiesText(const Drosk::ISensor& sensor);

    // ---- scope mode ----
    // Sets the frame mode's scope flag, then moves every turned-on interface
    // sensor to its scope rate.
    void AdjustSampleRateForScope(const QUuid& sensor);
    void AdjustAllSensorsForScope();
    // Built into an interface and not the sound sensor, the scope's own
    // fast source: such sensors stop sampling while a scope view shows.
    static bool IsSwitchedOffInScopeMode(const Drosk::ISensor& sensor);
    // Every sensor active again with its public measurements enabled; with
    // exceptOnboard the built-in sensors other than the sound sensor are
    // left as they are.
    void ActivateSensors(bool exceptOnboard);

    // ---- scope and bar-graph modes: the registry's notices ----
    // Types 2 and 8 are scope views, 11 bar graphs; the first of a kind
    // switches the experiment into its mode, the last one back.
    void OnViewModelCreated(ViewModelBase& created) override;
    void OnViewModelDeleted(ViewModelBase& deleted) override;

    // ---- pushes ----
    void PushExperimentTime();
    // "SamplingOptionsUpdated": the sampling options, the runs and the
    // current run.
    void PushSamplingOptionsUpdated();
    void PushPlaybackInformation();
    // Opens the hardware pushes and replays every sensor as "SensorAdded";
    // true.
    bool AnnounceSensors();
    // "InterfaceChanged"; change type 0 added, 1 removed, 2 connected, 3 not
    // responding. A null interface pushes nothing.
    void PushInterfaceChanged(int changeType, const Drosk::IInterface* interface);

    // ---- the data sources this view model follows ----
    // Carries the old sensor's rate over to the new one, then the base push
    // and a second "MeasurementReplaced" naming both sources.
    void OnDataSourceReplaced(ZData::IRepository& repository, ZData::ZDataSourceReplacedEventArgs& args) override;
    // Only calculated and other derived columns reach the base push.
    void OnDataSourceDeleted(ZData::IRepository& repository, ZData::ZDataSourceDeletedEventArgs& args) override;

    // ---- read by tests ----
    const ZNumberedObjectID& GetRecordingRunId() const { return m_recordingRunId; }
    bool IsExperimentTimerRunning() const { return m_experimentTimer.QtTimer().isActive(); }
    int GetAnnouncedRunNumber() const { return m_announcedRunNumber; }
    int GetScopeViewCount() const { return m_scopeViewCount; }
    int GetBarGraphViewCount() const { return m_barGraphViewCount; }
    // Whether a saved controller state is held for the modes to restore.
    bool HoldsCachedState() const { return !m_cachedState.documentElement().isNull(); }

private:
    // The engine's library shim; null without an engine.
    static QuarvoLibShim* LibraryShim();
    void SetControlSubscribed(ZExperimentControl& control, bool subscribe);
    // Subscribes to (or leaves) the hardware manager's and the parameter
    // manager's events; a source that is missing is skipped.
    void SetHardwareSubscribed(bool subscribe);

    // ---- controller, timer and interface events ----
    void OnControlStateChanged(ExperimentControls::IExperimentControl& control,
                               ExperimentControls::ZExperimentControlEventArgs& args);
    void OnControlError(ExperimentControls::IExperimentControl& control,
                        ExperimentControls::ZExperimentControlErrorEventArgs& args);
    void OnPlaybackEvent(ExperimentControls::IExperimentControl& control, PlaybackEventArgs& args);
    void OnControlRunCreated(ExperimentControls::IExperimentControl& control, ExperimentControls::ZRunEventArgs& args);
    void OnControlRunDeleted(ExperimentControls::IExperimentControl& control, ExperimentControls::ZRunEventArgs& args);
    void OnControlReset(ExperimentControls::IExperimentControl& control, ZEventArgs& args);
    void OnExperimentControlFileOpenStarted(ExperimentControls::IExperimentControl& control, ZEventArgs& args);
    void OnExperimentControlFileOpenComplete(ExperimentControls::IExperimentControl& control, ZEventArgs& args);
    void OnHardwareResetComplete(Drosk::IDrosk& hardware);
    void OnInterfaceAdded(Drosk::IDrosk& hardware, Drosk::InterfaceEventArgs& args);
    void OnInterfaceRemoved(Drosk::IDrosk& hardware, Drosk::InterfaceRemovedEventArgs& args);
    void OnInterfaceConnected(Drosk::IDrosk& hardware, Drosk::InterfaceEventArgs& args);
    // The manager's InterfaceDisconnected: the interface stopped answering
    // its connection request.
    void OnInterfaceNotResponding(Drosk::IDrosk& hardware, Drosk::InterfaceEventArgs& args);
    void OnExperimentTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    // "RunCreated" and "RunDeleted" bodies.
    void PushRunEvent(std::string_view eventName, int runNumber);

    // Ids of the wireless sensors, told apart as "IsBLESensor".
    static bool IsWirelessSensorId(int id);

    // ---- hardware events (pushed only once the page asked for the sensors,
    // except the naming, channel-plug and run-rename pushes) ----
    void OnSensorConnected(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnSensorDisconnected(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnSensorTurnedOn(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnSensorTurnedOff(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnSensorAdded(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnSensorRemoved(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnSensorNamingChanged(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnMeasurementAdded(Drosk::IDrosk& hardware, Drosk::MeasurementAddedEventArgs& args);
    void OnMeasurementRemoved(Drosk::IDrosk& hardware, Drosk::MeasurementRemovedEventArgs& args);
    void OnChannelPlugChanged(Drosk::IDrosk& hardware, Drosk::ChannelEventArgs& args);
    void OnAccessoryConnected(Drosk::IDrosk& hardware, Drosk::AccessoryChangedEventArgs& args);
    void OnAccessoryDisconnected(Drosk::IDrosk& hardware, Drosk::AccessoryChangedEventArgs& args);
    void OnRunParameterChanged(ZData::IDataParameterControl& parameters,
                               ZData::ZDataParameterValueChangedEventArgs& args);
    void PushSensorToggled(const Drosk::ISensor& sensor, bool turnedOff);
    void PushAccessoryEvent(const Drosk::AccessoryChangedEventArgs& args, bool connected);
    // "SensorIDNameChanged" for the sensor, with its qualifier when asked or
    // when it has a twin; an empty body without a sensor.
    void PushSensorNamingChanged(const Drosk::ISensor* sensor, bool alwaysQualify);
    // The target-sensor and common-rate rule for a sensor that was added.
    void ApplyTargetRuleForAddedSensor(const Drosk::ISensor& sensor);

    // ---- scope and bar-graph modes ----
    void EnterScopeMode();
    void LeaveScopeMode();
    void EnterBarGraphMode();
    void LeaveBarGraphMode();
    // The controller's whole state into the held document, unless one is
    // held already.
    void CacheControllerState();
    // The held "CachedState" element; a null element when none is held.
    QDomElement CachedStateElement() const;
    void ReleaseCachedStateWhenUnused();
    void PushScopeModeEvent(std::string_view eventName, bool enabled);

    // One code's work; false in "ReturnValue" for a refusal.
    void HandleFunction(int function, const JsonObject& params, JsonObject& result);
    void StartRecording(const JsonObject& params, JsonObject& result);
    void AnswerSensorSampleRates(const JsonObject& params, JsonObject& result);
    void AnswerPlaybackInformation(JsonObject& result);
    bool SetSensorsTurnedOn(const JsonObject& params);
    bool SetInterfaceSensorsTurnedOn(const QUuid& interfaceId, bool state);
    bool HarvestSelectedSensorsFromRequest(const JsonObject& params, JsonObject& result);
    bool HarvestInterfaceFromRequest(const JsonObject& params, JsonObject& result);

    // The condition the flag names on the active settings, with the use this
    // view model holds on its measurement given back.
    Conditions::ICondition* TakeCondition(bool isStop);
    void ReleaseConditionUse(bool isStop);

    SamplingRate m_scopeSampleRate;
    int m_scopeRecordingCount = 0;
    QSet<QUuid> m_scopeAdjustedSensors;
    ZNumberedObjectID m_workbookPageId;
    ZNumberedObjectID m_recordingRunId;
    int m_announcedRunNumber = 0;
    ZTimer m_experimentTimer{false};
    int m_experimentTimerInterval = 100;
    bool m_sensorEventsEnabled = false;
    int m_scopeViewCount = 0;
    int m_barGraphViewCount = 0;
    // The controller's state saved by the first view of either mode; kept
    // until no view of either mode remains, so that a view of the other mode
    // never overwrites what the first one must restore.
    QDomDocument m_cachedState;
    // The measurement whose use each condition took through this view model
    // (start, stop), so that a use is given back only once and only when it
    // was taken.
    QUuid m_conditionUses[2];
};

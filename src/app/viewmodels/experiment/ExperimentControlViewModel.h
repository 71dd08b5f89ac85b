#pragma once

#include "app/viewmodels/ViewModelBase.h"
#include "app/viewmodels/experiment/ExperimentSamplingOptions.h"
#include "core/threads/ZTimer.h"
#include "data/values/SamplingRate.h"
#include "data/values/ZNumberedObjectID.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

class ZExperimentControl;
class ZPhysicalQuantity;

namespace Conditions {
class ICondition;
}  // namespace Conditions

namespace Drosk {
class ISensor;
}  // namespace Drosk

namespace ExperimentControls {
class IExperimentSettings;
}  // namespace ExperimentControls

// The page's view of the experiment as a whole (view-model type 7, one per
// process, persistent, never saved): through it the page starts and stops
// recordings, deletes and renames runs, sets rates, the target sensor and
// the start and stop conditions, harvests logged data and drives playback.
// The experiment's state stays in the controller, its active settings, the
// hardware manager and the parameter manager; the view model keeps only the
// run its last recording request started and a timer that reports the
// experiment time while that recording runs. Everything runs on the
// data-engine thread.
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

    // ---- scope mode ----
    void AdjustSampleRateForScope(const QUuid& sensor);
    void AdjustAllSensorsForScope();

    // ---- pushes ----
    void PushExperimentTime();

    // ---- read by tests ----
    const ZNumberedObjectID& GetRecordingRunId() const { return m_recordingRunId; }
    bool IsExperimentTimerRunning() const { return m_experimentTimer.QtTimer().isActive(); }
    // Scope views are counted by the scope-mode notices, which are not here
    // yet; tests set the count.
    void SetScopeViewCount(int count) { m_scopeViewCount = count; }

private:
    void SubscribeToControl(ZExperimentControl& control);
    void UnsubscribeFromControl(ZExperimentControl& control);
    void OnControlStateChanged(ExperimentControls::IExperimentControl& control,
                               ExperimentControls::ZExperimentControlEventArgs& args);
    void OnExperimentTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);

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
    // The measurement whose use each condition took through this view model
    // (start, stop), so that a use is given back only once and only when it
    // was taken.
    QUuid m_conditionUses[2];
};

#pragma once

#include <functional>

#include "core/events/ZEventHandlerHost.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/conditions/ZStartStopCondition.h"

namespace Drosk {
class IDrosk;
class ISensor;
class SensorEventArgs;
}  // namespace Drosk

namespace ExperimentControls {
class IExperimentControl;
}

class ZSensorSettings;

// One experiment-settings set (see IExperimentSettings). The controller
// keeps the sets by id; a set with id 0 made without an id stands in as the
// process-wide default and as the controller's working copy. Owns its
// attached and parked sensor settings; the sensor group points into the
// attached ones.
class ZExperimentSettings : public ExperimentControls::IExperimentSettings, public ZEventHandlerHost {
public:
    // A set of the controller: follows the controller's run events and the
    // hardware manager's sensor events and builds its common-rate options.
    explicit ZExperimentSettings(int id);
    // Id 0: follows only the run removals, deletions and restorations.
    ZExperimentSettings();
    ~ZExperimentSettings() override;
    ZExperimentSettings(const ZExperimentSettings&) = delete;
    ZExperimentSettings& operator=(const ZExperimentSettings&) = delete;

    // The process-wide default set, made on first use.
    static ZExperimentSettings& GetDefaultExperimentSettings();
    static bool HasDefaultExperimentSettings();
    static void DeleteDefaultExperimentSettings();
    // Fills the standard-rate table once and gives the default set the
    // slowest current rate of the connected sensors (20 Hz without any).
    static void InitStandardSamplingRates();
    static SamplingRate GetDefaultCommonSamplingRate();

    // ---- ISavable: the eleven children of a settings element ----
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

    // ---- ExperimentControls::IExperimentSettings ----
    int GetId() const override { return m_id; }
    int GetAuxiliaryValue() const override { return m_auxiliaryValue; }
    void SetAuxiliaryValue(int value) override { m_auxiliaryValue = value; }
    bool GetAuxiliaryFlag() const override { return false; }
    bool IsActiveSettings() const override;
    int GetToolMode() const override { return m_toolMode; }
    void SetToolMode(int mode) override;
    SamplingRate getFastestCommonSamplingRate() override;
    SamplingRate getSlowestCommonSamplingRate() override;
    SamplingRate GetCommonSamplingRate() const override { return m_commonRate; }
    void SetCommonSamplingRate(SamplingRate rate) override;
    bool CanUseCommonSamplingRate() override;
    ExperimentUID GetTargetSensor() const override { return m_targetSensor; }
    void SetTargetSensor(ExperimentUID sensor) override;
    bool SetSensorGroup(const QList<ExperimentUID>& sensors) override;
    bool CanStepGroupRateFaster() override { return CanStepGroupRate(true); }
    bool CanStepGroupRateSlower() override { return CanStepGroupRate(false); }
    ExperimentControls::SensorSettingsCollection& GetSensorGroup() override { return m_sensorGroup; }
    QVector<SamplingRate>& GetCommonRateOptions() override { return m_commonRateOptions; }
    bool HasNoActiveSensor() const override { return m_activeSensor.isNull(); }
    void SetUseCommonSamplingRate(bool use) override;
    void StepCommonRateFaster() override { StepCommonRate(true); }
    void StepCommonRateSlower() override { StepCommonRate(false); }
    const QVector<SamplingRate>& GetStandardSamplingRates() const override;
    bool CanChangeSamplingRates(const QVector<Drosk::ISensor*>& sensors) override;
    bool CanStepCommonRateFaster(const QVector<Drosk::ISensor*>& sensors) override
    {
        return CanStepCommonRate(sensors, true);
    }
    bool CanStepCommonRateSlower(const QVector<Drosk::ISensor*>& sensors) override
    {
        return CanStepCommonRate(sensors, false);
    }
    ExperimentControls::SensorSettingsCollection& GetSensorSettingsCollection() override { return m_sensorSettings; }
    ExperimentControls::ISensorSettings* GetActiveSensorSettings() override;
    void SetActiveSensor(ExperimentUID sensor, bool apply) override;
    void SetActiveSensorSettings(ExperimentControls::ISensorSettings* settings, bool apply) override;
    bool AddSensor(ExperimentUID sensor) override;
    bool IsAvailable() const override { return true; }
    bool RemoveSensor(ExperimentUID sensor) override;
    bool KeepOnlySensor(ExperimentUID sensor) override;
    int GetRecordingMode() const override { return m_recordingMode; }
    void SetRecordingMode(int mode) override;
    bool GetAuxiliaryOption() const override { return m_auxiliaryOption; }
    void SetAuxiliaryOption(bool option) override;
    bool GetRemoteRecording() const override { return m_remoteRecording; }
    void SetRemoteRecording(bool remote) override;
    ZStartCondition& GetStartCondition() override { return m_startCondition; }
    ZStopCondition& GetStopCondition() override { return m_stopCondition; }
    ZNumberedObjectID GetPlaybackRun() const override { return m_playbackRun; }
    void SetPlaybackRun(ZNumberedObjectID run, bool force) override;
    QMap<int, double>& GetPlaybackPositions() override { return m_playbackPositions; }
    void SetPlaybackPosition(int runNumber, double position) override;
    double GetPlaybackPosition(int runNumber) const override;
    void RemovePlaybackPosition(int runNumber) override { m_playbackPositions.remove(runNumber); }
    void SetPlaybackSpeed(int speed) override;
    int GetPlaybackSpeed() const override { return m_playbackSpeed; }
    void PreparePlayback(void* context) override;
    bool GetPlaybackRepeat() const override { return m_playbackRepeat; }
    void SetPlaybackRepeat(bool repeat) override;

    // ---- Added by the set ----
    QVector<SamplingRate> CopyStandardSamplingRates() const;
    // Gives the listed sensors the rate (within their limits while the
    // common rate is in force), on the hardware too when that is allowed.
    void SetSamplingRateForSensors(const QVector<Drosk::ISensor*>& sensors, SamplingRate rate);
    void SetSensorSamplingRate(Drosk::ISensor* sensor, SamplingRate rate);
    bool CanApplyRatesToHardware();
    Drosk::ISensor* GetActiveSensor();
    void NotifySettingsChanged();
    void OnSensorRateChanging(ExperimentControls::IExperimentControl& sender,
                              Conditions::ZSensorSamplingRateEventArgs& args);
    void OnSensorRateChanged(ExperimentControls::IExperimentControl& sender,
                             Conditions::ZSensorSamplingRateEventArgs& args);
    // "EC::Settings ID = <id>, Common SR = <rate>, UseCommon = <0|1>,
    // Recording mode = <name>[, Active Sensor = <name>]", a line break and
    // the attached settings' text.
    QString ToString() const;
    // The playback state around sampling: the controller stops and restarts
    // playback through them.
    void RestorePlaybackState();
    void SavePlaybackState();

    // ---- Sensors joining and leaving, as the controller forwards the
    // hardware manager's notices ----
    // A returning sensor gets its parked settings back; a new one with a
    // settable rate gets new settings at a rate the others allow.
    void OnSensorAttached(Drosk::ISensor* sensor);
    // Parks the sensor's settings for its return.
    void OnSensorDetached(Drosk::ISensor* sensor);
    void OnSensorReattached(Drosk::ISensor* sensor);
    // A sensor switched on (clamps the active rate into the target's range)
    // or off (picks a new target).
    void OnSensorStateChanged(Drosk::ISensor* sensor, bool on);
    // An interface was added: nothing to do.
    void OnHardwareNotice(Drosk::ISensor*) {}
    void OnInterfacesChanged();

    bool GetUseCommonSamplingRate() const { return m_useCommonRate; }
    const QList<int>& GetReplacedRuns() const { return m_replacedRuns; }
    QVector<SamplingRate>& GetGroupRateOptions() { return m_groupRateOptions; }
    ExperimentControls::SensorSettingsCollection& GetParkedSensorSettings() { return m_parkedSensorSettings; }

    // Takes over the other set's modes, rates, playback run, active sensor,
    // conditions and copies of its sensor settings; the positions of its runs
    // are left empty.
    void CopyFrom(const ZExperimentSettings& other);
    // Deletes the attached sensor settings (the group empties with them).
    void ClearSensorSettings();
    void AttachCondition(Conditions::ICondition& condition);
    void DetachCondition(Conditions::ICondition& condition);

    // Reasons: 0 a sensor attached or loaded, 1 removed or restored, 2 taken
    // over from the previously active sensor, 3 switched on, 4 switched off,
    // 5 the recording mode entered or left fast monitor.
    void AdjustCommonSamplingRate(int reason, Drosk::ISensor* sensor);
    void UpdateCommonRateOptions();
    void UpdateGroupRateOptions();
    bool AllSensorsHaveSameRate(SamplingRate& rate) const;

private:
    void SetRunEventsSubscribed(bool subscribe, bool withCurrentRunChanged);
    void SetHardwareEventsSubscribed(Drosk::IDrosk* hardware, bool subscribe);
    // The change, rate-changed and (for loaded sets) rate-changing events of
    // an attached settings object.
    void SetSensorSettingsSubscribed(ZSensorSettings& settings, bool subscribe, bool withRateChanging);
    void UnsubscribeAndDeleteAttached();
    // Takes the attached settings out, unsubscribed and unlinked, into parked.
    void ParkSensorSettings(const ExperimentUID& sensor);
    // Sensors of datasheet group 30 take no part in settings sets.
    static bool TakesNoPartInSettings(const Drosk::ISensor& sensor);

    void OnCurrentRunChanged(ExperimentControls::IExperimentControl& sender, ExperimentControls::ZRunEventArgs& args);
    void OnRunRemoved(ExperimentControls::IExperimentControl& sender, ExperimentControls::ZRunEventArgs& args);
    void OnRunDeleted(ExperimentControls::IExperimentControl& sender, ExperimentControls::ZRunEventArgs& args);
    void OnRunRestored(ExperimentControls::IExperimentControl& sender, ExperimentControls::ZRunEventArgs& args);
    void OnHardwareSensorAdded(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnHardwareSensorRateChanged(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void FollowAddedHardwareSensor(Drosk::ISensor* sensor);
    void FollowHardwareSensorRate(Drosk::ISensor* sensor);
    // Hardware events come from the polling thread too: the work runs on the
    // controller's home thread, with the hardware's sensor of the same id
    // (not at all when that sensor has gone meanwhile).
    void RunForSensorOnControllerThread(Drosk::ISensor* sensor, std::function<void(Drosk::ISensor*)> work);
    void OnConditionChanged(Conditions::ICondition& condition, Conditions::ZConditionEventArgs& args);
    void OnSensorSettingsChanged(ExperimentControls::ISensorSettings& sender,
                                 ExperimentControls::ZExperimentSensorSettingsEventArgs& args);

    void RaiseSettingsEvent(ZEvent<ExperimentControls::IExperimentSettings&,
                                   ExperimentControls::ZExperimentSettingsEventArgs&>& event);
    void RaisePlaybackRunChanged(int newRun, int oldRun);
    void TellFrameModeFastMonitor(bool fastMonitor) const;
    void SeekReplayTo(double position) const;
    double GetReplayPosition() const;
    void BeginReplayOfPlaybackRun(void* context);
    bool IsRunningSetOfController() const;
    bool StepsCommonRateWhileRecording() const;
    // Steps on a copy of the options; nothing is stored by the questions.
    void StepCommonRate(bool faster);
    bool CanStepCommonRate(const QVector<Drosk::ISensor*>& sensors, bool faster);
    bool CanStepGroupRate(bool faster);
    void SaveConditionsToXml(QDomElement& parent) const;

    QList<int> m_replacedRuns;
    QMap<int, double> m_playbackPositions;
    bool m_positionLock = false;
    int m_playbackSpeed = 0;
    bool m_playbackRepeat = false;
    ExperimentControls::SensorSettingsCollection m_sensorSettings;
    ExperimentControls::SensorSettingsCollection m_sensorGroup;
    ExperimentControls::SensorSettingsCollection m_parkedSensorSettings;
    ExperimentUID m_activeSensor;
    int m_id;
    int m_auxiliaryValue = 0;
    int m_recordingMode = ExperimentControls::RecordingModeContinuous;
    bool m_auxiliaryOption = false;
    bool m_remoteRecording = false;
    int m_rateReentryCount = 0;
    bool m_auxiliaryFlag = false;
    SamplingRate m_commonRate;
    bool m_useCommonRate = false;
    QVector<SamplingRate> m_commonRateOptions;
    QVector<SamplingRate> m_groupRateOptions;
    ZStartCondition m_startCondition;
    ZStopCondition m_stopCondition;
    ExperimentUID m_targetSensor;
    ZNumberedObjectID m_playbackRun;
    int m_toolMode = ExperimentControls::ToolModeRecord;
    // The hardware root whose sensor events the set follows.
    Drosk::IDrosk* m_subscribedHardware = nullptr;
};

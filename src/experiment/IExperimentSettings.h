#pragma once

#include "core/events/ZEvent.h"
#include "core/support/ISavable.h"
#include "data/values/ZNumberedObjectID.h"
#include "experiment/ExperimentControlEventArgs.h"
#include "experiment/SensorSettingsCollection.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QVector>

namespace Drosk {
class ISensor;
}

class ZStartCondition;
class ZStopCondition;

namespace ExperimentControls {

class IExperimentControl;
class ISensorSettings;

// Recording modes, saved by name.
enum RecordingMode : int {
    RecordingModeNone = 0,
    RecordingModeContinuous = 1,
    RecordingModeManual = 2,
    RecordingModeFastMonitor = 3,
    RecordingModePreStart = 4,
    RecordingModeCreateEmptyRun = 5,
};

enum ToolMode : int {
    ToolModeUndefined = -1,
    ToolModeRecord = 0,
    ToolModePlayback = 1,
    ToolModeCalibrate = 2,
    ToolModeDataLogging = 3,
};

// "None" ... "CreateEmptyRun"; "***Bad value***" for any other value.
QString RecordingModeName(int mode);
// The mode of a name; a text that is no name is read as an unsigned decimal
// number, and a number that is no mode, or no number, gives 0.
int RecordingModeFromName(const QString& name);
QString ToolModeName(int mode);
// "Undefined" -1 ... "DataLogging" 3; anything else 0.
int ToolModeFromName(const QString& name);

// What the experiment controller samples and plays back with: recording and
// tool mode, the common sampling rate and whether it is in force, one sensor
// settings object per attached sensor, the chosen sensor group, the active
// and target sensors, the start and stop conditions and the playback
// settings. Saved as the children of a settings element.
class IExperimentSettings : public ISavable {
public:
    ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&> ConditionsChanged;
    ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&> CommonSamplingRateChanged;
    ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&> CommonSettingsEvent;
    ZEvent<IExperimentSettings&, ZExperimentSettingsRecordingModeEventArgs&> RecordingModeChanged;
    ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&> AuxiliaryOptionChanged;
    ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&> SettingsChanged;
    ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&> ActiveSensorChanged;
    ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&> ToolModeChanged;
    ZEvent<IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs&> SensorRateEvent;
    ZEvent<IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs&> SensorSamplingRateChanged;
    ZEvent<IExperimentSettings&, ZRunEventArgs&> PlaybackRunChanged;
    ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&> PlaybackSpeedChanged;
    ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&> PlaybackRepeatChanged;
    ZEvent<ISensorSettings&, ZExperimentSensorSettingsEventArgs&> SensorSettingsEventA;
    ZEvent<ISensorSettings&, ZExperimentSensorSettingsEventArgs&> SensorSettingsEventB;

    virtual int GetId() const = 0;
    virtual int GetAuxiliaryValue() const = 0;
    virtual void SetAuxiliaryValue(int value) = 0;
    virtual bool GetAuxiliaryFlag() const = 0;
    // The controller's active settings set has this id.
    virtual bool IsActiveSettings() const = 0;
    virtual int GetToolMode() const = 0;
    virtual void SetToolMode(int mode) = 0;
    virtual SamplingRate getFastestCommonSamplingRate() = 0;
    virtual SamplingRate getSlowestCommonSamplingRate() = 0;
    virtual SamplingRate GetCommonSamplingRate() const = 0;
    virtual void SetCommonSamplingRate(SamplingRate rate) = 0;
    virtual bool CanUseCommonSamplingRate() = 0;
    virtual ExperimentUID GetTargetSensor() const = 0;
    virtual void SetTargetSensor(ExperimentUID sensor) = 0;
    virtual bool SetSensorGroup(const QList<ExperimentUID>& sensors) = 0;
    virtual bool CanStepGroupRateFaster() = 0;
    virtual bool CanStepGroupRateSlower() = 0;
    virtual SensorSettingsCollection& GetSensorGroup() = 0;
    virtual QVector<SamplingRate>& GetCommonRateOptions() = 0;
    virtual bool HasNoActiveSensor() const = 0;
    virtual void SetUseCommonSamplingRate(bool use) = 0;
    virtual void StepCommonRateFaster() = 0;
    virtual void StepCommonRateSlower() = 0;
    virtual const QVector<SamplingRate>& GetStandardSamplingRates() const = 0;
    virtual bool CanChangeSamplingRates(const QVector<Drosk::ISensor*>& sensors) = 0;
    virtual bool CanStepCommonRateFaster(const QVector<Drosk::ISensor*>& sensors) = 0;
    virtual bool CanStepCommonRateSlower(const QVector<Drosk::ISensor*>& sensors) = 0;
    virtual SensorSettingsCollection& GetSensorSettingsCollection() = 0;
    // Null when no sensor is active or the active one is not attached.
    virtual ISensorSettings* GetActiveSensorSettings() = 0;
    virtual void SetActiveSensor(ExperimentUID sensor, bool apply) = 0;
    virtual void SetActiveSensorSettings(ISensorSettings* settings, bool apply) = 0;
    virtual bool AddSensor(ExperimentUID sensor) = 0;
    // Always true.
    virtual bool IsAvailable() const = 0;
    virtual bool RemoveSensor(ExperimentUID sensor) = 0;
    virtual bool KeepOnlySensor(ExperimentUID sensor) = 0;
    virtual int GetRecordingMode() const = 0;
    virtual void SetRecordingMode(int mode) = 0;
    virtual bool GetAuxiliaryOption() const = 0;
    virtual void SetAuxiliaryOption(bool option) = 0;
    // Whether the recording last started was asked for from another
    // computer (raises SettingsChanged when it changes).
    virtual bool GetRemoteRecording() const = 0;
    virtual void SetRemoteRecording(bool remote) = 0;
    virtual ZStartCondition& GetStartCondition() = 0;
    virtual ZStopCondition& GetStopCondition() = 0;
    virtual ZNumberedObjectID GetPlaybackRun() const = 0;
    virtual void SetPlaybackRun(ZNumberedObjectID run, bool force) = 0;
    // Replay position per run number; +infinity means none is stored.
    virtual QMap<int, double>& GetPlaybackPositions() = 0;
    virtual void SetPlaybackPosition(int runNumber, double position) = 0;
    virtual double GetPlaybackPosition(int runNumber) const = 0;
    virtual void RemovePlaybackPosition(int runNumber) = 0;
    virtual void SetPlaybackSpeed(int speed) = 0;
    virtual int GetPlaybackSpeed() const = 0;
    virtual void PreparePlayback(void* context) = 0;
    virtual bool GetPlaybackRepeat() const = 0;
    virtual void SetPlaybackRepeat(bool repeat) = 0;
};

}  // namespace ExperimentControls

#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <vector>

namespace Drosk {

class IInterface;
class IInterfaceChannel;
class IMeasurement;
class IOutput;
class ISensor;

// The read and control side of a hardware sensor: identity and names, its
// measurements, sample rates (periods in seconds), switching, gains, rotary
// options, timing configuration, zeroing and the groups it belongs to.
class ISensorInfo {
public:
    // A new name is stored and announced as SensorRenamed; the same name
    // changes nothing.
    virtual void Rename(const QString& name) = 0;
    // The display name.
    virtual QString GetName() const = 0;
    // The name with the channel text, port or interface label that tells
    // sensors apart.
    virtual QString GetLongName() const = 0;
    // The sensor type id: it selects the datasheet and every id rule.
    virtual int GetId() const = 0;
    virtual QUuid GetUuid() const = 0;
    virtual QString GetIconPath() const = 0;
    // The channel or port decoration of the name; empty when none.
    virtual QString GetChannelText() const = 0;
    // The datasheet's model text.
    virtual QString GetModel() const = 0;
    // The public measurements that are not constants, in datasheet order.
    virtual std::vector<IMeasurement*> GetMeasurements() const = 0;
    // The constants offered for editing, in datasheet order.
    virtual std::vector<IMeasurement*> GetConstantMeasurements() const = 0;
    // The other sensors that sample on this sensor's clock, as its
    // interface reports them; none without an interface.
    virtual QVector<ISensor*> GetRateLinkedSensors() const = 0;
    // Samples handed to the macros in this run.
    virtual int GetSampleIndex() const = 0;
    // The values a sensor offers besides its measurements.
    virtual QList<double> GetAuxiliaryList() const = 0;
    // Membership in sensor group 3 as it was at load.
    virtual bool GetGroup3Flag() const = 0;
    // The longest allowed period; 0 or less when the sensor gives none.
    virtual double GetMinSampleRate() const = 0;
    // The shortest allowed period, through the interface's limit and the
    // fast-monitor (burst) limit when asked; 0 when the sensor gives none.
    virtual double GetMaxSampleRate(bool limitByInterface, bool burst) const = 0;
    // The period in use, or the one last asked for when actual is false.
    virtual double GetSampleRate(bool actual) const = 0;
    // The datasheet's default period.
    virtual double GetDefaultSampleRate() const = 0;
    // 0 when the period was taken; otherwise refused, nothing changed.
    virtual int SetSampleRate(double period) = 0;
    // The only or first-channel sensor of its interface, or on an interface
    // that groups no channels.
    virtual bool IsPrimarySensor() const = 0;
    virtual bool IsConnected() const = 0;
    // Removed from its channels but kept.
    virtual bool IsDetached() const = 0;
    // The port's power: on unless an interface switches it off.
    virtual bool IsPowerEnabled() const = 0;
    // The user's on/off choice.
    virtual bool IsUserTurnedOn() const = 0;
    // Powered and turned on by the user.
    virtual bool IsSwitchedOn() const = 0;
    // Connected, attached, and its interface reports ready.
    virtual bool IsInterfaceReady() const = 0;
    // Some measurement can be calibrated by the user.
    virtual bool HasCalibratableMeasurement() const = 0;
    // Some measurement has calibration kind bit 0x10.
    virtual bool HasKind16Calibration() const = 0;
    // The channels the sensor occupies, one per input, in input order.
    virtual const std::vector<IInterfaceChannel*>& GetChannels() const = 0;
    // Gain indexes: 0 x1, 1 x10, 2 x100, 3 x1000.
    virtual bool SupportsGain() const = 0;
    virtual void SetGain(int gainIndex) = 0;
    virtual int GetGain() const = 0;
    // The second input's gain of a dual-input voltage sensor.
    virtual void SetGain2(int gainIndex) = 0;
    virtual int GetGain2() const = 0;
    // The largest gain factor offered: 1, 10, 100 or 1000.
    virtual int GetMaxGain() const = 0;
    // 1, or 2 for the dual-input voltage sensors.
    virtual int GetGainInputCount() const = 0;
    // Whether the counts per revolution of a rotary sensor can be chosen.
    virtual bool SupportsResolution() const = 0;
    virtual int GetSensorResolution() const = 0;
    virtual void SetSensorResolution(int countsPerRevolution) = 0;
    // Metres per revolution.
    virtual double GetDistanceForFullRotation() const = 0;
    virtual void SetDistanceForFullRotation(double metres) = 0;
    // The wheel whose distance is the current one; 5 the user's own.
    virtual int GetWheelIndex() const = 0;
    virtual bool HasWheelChoices() const = 0;
    // A photogate timer's timing configuration; 32 none.
    virtual int GetUKTimingConfigurationType() const = 0;
    // Kinds of timing measurement shown: 1 time, 2 speed, 4 acceleration.
    virtual int GetUKTimingConfigurationMeasMask() const = 0;
    virtual void SetUKTimingConfiguration(int type, int measMask) = 0;
    virtual bool SupportsZeroOnStart() const = 0;
    virtual void SetZeroOnStart(bool zero) = 0;
    virtual bool GetZeroOnStart() const = 0;
    // Some measurement's macro allows a sign change.
    virtual bool CanChangeSign() const = 0;
    // Every macro that allows a sign change negates, or stops negating.
    virtual void SetSignChanged(bool changed) = 0;
    // Some measurement's macro negates.
    virtual bool IsSignChanged() const = 0;
    // Zeroes by reading one value; true on success.
    virtual bool ZeroByReading() = 0;
    // Zeroes the sensor; true on success.
    virtual bool Zero() = 0;
    // Takes the zero back; true on success.
    virtual bool ClearZero() = 0;
    // Ids 1129, 1128, 266 and 2055: the sensor counts events.
    virtual bool IsDigitalSensor() const = 0;
    virtual bool IsScopeCapable() const = 0;
    virtual bool IsPhotogateTimer() const = 0;
    virtual bool IsInSensorGroup6() const = 0;
    virtual bool IsInSensorGroup3() const = 0;
    virtual bool IsInSensorGroup22() const = 0;
    // Not digital, not a photogate timer, in neither group 13 nor 16.
    virtual bool IsPlainAnalogSensor() const = 0;
    // The datasheet's number of inputs.
    virtual int GetNumInputs() const = 0;
    // The sensor's place among its interface's sensors when the interface
    // orders them; -1 otherwise.
    virtual int GetChannelOrder() const = 0;
    // The sensor that leads among the sensors of its interface.
    virtual bool IsLeadSensor() const = 0;
    // Whether the sensor can trigger sampling.
    virtual bool SupportsTrigger() const = 0;
    virtual ~ISensorInfo() = default;

protected:
    ISensorInfo() = default;
};

// Every component passes sensors as this face. Beside the sensor's own
// operations it answers what the experiment control and the library shim
// ask of every sensor.
class ISensor : public ISensorInfo {
public:
    // The interface that holds the sensor; null when none does.
    virtual IInterface* GetInterface() const = 0;
    // Whether the sensor samples on a clock it shares with the sensors of
    // GetRateLinkedSensors; the arguments are not looked at.
    virtual bool SharesSampleRate(double period, bool flag) const = 0;
    // The start preparation (zeroing and related steps); its answer.
    virtual bool ResetForStart() = 0;
    // Connected, and its interface reports a condition that blocks sampling.
    virtual bool IsSensorBlocked() const { return false; }
    // Whether the sensor's period can be set (it gives a fastest period).
    virtual bool HasSettableSampleRate() const { return GetMaxSampleRate(false, false) > 0.0; }
    // Makes the sensor take part in sampling, or not.
    virtual void SetActive(bool active) { static_cast<void>(active); }
    // Whether it takes part in sampling; a sensor that cannot be left out
    // always does.
    virtual bool IsActive() const { return true; }
    // Active and turned on by the user: the sensor samples when sampling
    // runs.
    bool IsActiveAndTurnedOn() const { return IsActive() && IsUserTurnedOn(); }
    // The outputs the sensor itself drives (not its interface's); none
    // unless the sensor has some.
    virtual QVector<IOutput*> GetOutputs() const { return {}; }
    // Whether the sensor offers the fixed choice of optical configurations
    // that the settings dialog lists.
    virtual bool HasOpticalConfiguration() const { return false; }
    // Whether the sensor may be deleted: false while it is locked, in use,
    // or its measurements hold recorded data. One that may not is kept with
    // its data, never deleted by a device event.
    virtual bool CanBeDeleted() const { return true; }

protected:
    ISensor() = default;
};

}  // namespace Drosk

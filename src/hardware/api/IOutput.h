#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "hardware/api/DroskEventArgs.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVector>

namespace Drosk {

class IHardwareAsset;
class IInterface;
class IOutput;

class VoltageLimitChangedEventArgs : public ZEventArgs {
public:
    explicit VoltageLimitChangedEventArgs(double newLimit) : limit(newLimit) {}
    double limit;
};

class RMSChangedEventArgs : public ZEventArgs {
public:
    explicit RMSChangedEventArgs(double value) : rms(value) {}
    double rms;
};

// Parameter ids of an output's settings.
enum OutputParameter {
    WaveformParameter = 0,
    FrequencyParameter = 1,
    DCVoltageParameter = 2,
    AmplitudeParameter = 3,
    PercentParameter = 4,
    OffsetParameter = 5,
    VoltageLimitParameter = 6,
    CurrentLimitParameter = 7,
    SweepTypeParameter = 8,
    SweepInitFreqParameter = 9,
    SweepFinalFreqParameter = 10,
    SweepDurationParameter = 11,
    SweepStepFreqParameter = 12,
    PhaseParameter = 13,
    DutyCycleParameter = 14,
};

// One signal-generator or power output of an interface. Setters hand the
// change to the interface, which sends it to the device while the output is
// on; the results are the device's answers (true for a stored change of an
// output that is off, false without an interface).
class IOutput {
public:
    virtual ~IOutput() = default;
    virtual IHardwareAsset* GetHardwareAsset() = 0;
    virtual IInterface* GetInterface() const = 0;
    virtual QUuid GetUuid() const = 0;
    virtual int GetType() const = 0;
    virtual QString GetName() const = 0;
    // The configuration choices the output offers, by name and value, in
    // the order shown; false (lists untouched) for an output without them.
    virtual bool GetConfigureItems(QStringList& names, QVector<double>& values) const
    {
        static_cast<void>(names);
        static_cast<void>(values);
        return false;
    }
    // Which setting the configuration choices set; -1 without choices.
    virtual int GetConfigureId() const { return -1; }
    // The name joined with the interface's label.
    virtual QString GetDisplayName() const = 0;
    virtual bool HasInterfaceLabel() const = 0;
    virtual bool IsAttached() const = 0;
    virtual bool IsEnabled() const = 0;
    // 0 off, 1 on, 2 on while sampling.
    virtual int GetOutputMode() const = 0;
    virtual double GetDCVoltage() const = 0;
    virtual double GetFrequency() const = 0;
    virtual bool GetWaveTypes(QVector<int>& waveTypes, int& defaultIndex) const = 0;
    virtual bool HasParameter(int id) const = 0;
    virtual bool GetParameterLimits(int id, double& min, double& max, int& exponent, int& digits) const = 0;
    // False, with 1.0, for a parameter the output does not have.
    virtual bool GetParameterValue(int id, double& value) const = 0;
    virtual bool GetParameterState(int id, int& state) const = 0;
    virtual bool GetParameterScaling(int id, double& factor, int& offsetKind) const = 0;
    virtual bool GetStatus(int statusKind, double& value) const = 0;
    virtual void SetName(const QString& name) = 0;
    virtual bool SetEnabled(bool on) = 0;
    virtual bool SetOutputMode(int mode) = 0;
    virtual bool SetWaveType(int waveType) = 0;
    virtual bool SetFrequency(double frequency) = 0;
    virtual bool SetScale(double scale) = 0;
    virtual bool SetPhase(double phase) = 0;
    virtual bool SetDutyCycle(double dutyCycle) = 0;
    virtual bool SetDCVoltage(double voltage) = 0;
    virtual bool SetDCOffset(double offset) = 0;
    virtual bool SetDCLimit(double limit) = 0;
    virtual bool SetCurrentLimitType(int type) = 0;
    virtual bool SetSweepType(int type) = 0;
    virtual bool SetSweepInitFrequency(double frequency) = 0;
    virtual bool SetSweepFinalFrequency(double frequency) = 0;
    virtual bool SetSweepStepFrequency(double frequency) = 0;
    virtual bool SetSweepDuration(double seconds) = 0;
    virtual void SetZeroOnStart(bool zero) = 0;
    virtual bool GetZeroOnStart() const = 0;

    // The output raises the first; its interface the other two.
    ZEvent<IOutput&, VoltageLimitChangedEventArgs&> VoltageLimitChanged;
    ZEvent<IOutput&, RMSChangedEventArgs&> RMSChanged;
    ZEvent<IOutput&, OvercurrentChangedEventArgs&> OvercurrentChanged;
};

// Something a wireless cart or an interface carries besides its sensors.
class IHardwareAccessory {
public:
    virtual ~IHardwareAccessory() = default;
    // 1 a fan, 4 a motor, 0 anything else.
    virtual int GetAccessoryType() const = 0;
    virtual IHardwareAsset* GetHardwareAsset() = 0;
    virtual IOutput* GetOutput() = 0;
    virtual IInterface* GetInterface() const = 0;
    virtual bool IsAttached() const = 0;
};

}  // namespace Drosk

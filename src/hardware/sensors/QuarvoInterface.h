#pragma once

#include "hardware/api/IInterface.h"
#include "hardware/sensors/MacroSamplePair.h"

#include <QtCore/QtGlobal>

#include <vector>

class QuarvoInterfaceChannel;
class QuarvoMeasurement;
class QuarvoSensor;

// What the sensor model asks of the interface that holds a sensor. Each
// operation has the answer of an interface without that ability; the wired
// and wireless interfaces override what their devices can do.
class QuarvoInterface : public Drosk::IInterface {
public:
    explicit QuarvoInterface(int type) : m_type(type) {}
    virtual ~QuarvoInterface() = default;
    QuarvoInterface(const QuarvoInterface&) = delete;
    QuarvoInterface& operator=(const QuarvoInterface&) = delete;

    int GetType() const override { return m_type; }
    bool ShowsChannelText() const override { return false; }
    bool HasFixedChannelNames() const override { return false; }
    QString GetChannelText() const override { return {}; }
    int GetSensorEntryCount(const Drosk::ISensor*) const override { return 0; }

    // The label text the interface's channels are shown under; empty for
    // none.
    virtual QString GetLabel() const { return {}; }
    virtual int GetSubType() const { return 0; }

    // The channel that holds the sensor; null when none does.
    virtual QuarvoInterfaceChannel* FindChannelOfSensor(const QuarvoSensor*) const { return nullptr; }

    // ---- Sampling ----
    // The nearest period the interface can sample the sensor at; 0 when it
    // cannot sample it.
    virtual double LimitSampleRate(const Drosk::ISensor*, double period, bool /*burst*/) { return period; }
    // The other sensors that must sample at the sensor's rate.
    virtual std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor*) { return {}; }
    // The drivers the interface is reached through: a USB driver (whose
    // transport kind 2 carries its requests over Bluetooth LE) or a
    // Bluetooth LE driver.
    virtual bool HasUsbDriver() const { return false; }
    virtual bool HasBleDriver() const { return false; }
    virtual int GetUsbTransportKind() const { return 0; }
    // The device link is up.
    virtual bool IsReady() const { return false; }
    // Reads one sample of the measurement's sensor into its decoding and
    // answers the macro's pair.
    virtual MacroSamplePair ReadSingleValue(QuarvoMeasurement*) { return {}; }

    // ---- Zeroing and modes ----
    // cleared is false when a zero begins, true when it is cleared.
    virtual bool NotifySensorZero(const Drosk::ISensor*, bool /*cleared*/) { return false; }
    virtual bool SendTareCommand(int /*channelIndex*/) { return false; }
    virtual bool SendZeroCommand(int /*channelIndex*/, int /*length*/, const quint8* /*bytes*/) { return false; }
    // Mode 0 re-applies the stored mode and value.
    virtual bool ApplyMode(int /*mode*/, double /*value*/) { return false; }

    // ---- Sensor memory and constants ----
    virtual bool ReadSensorBytes(int /*channelIndex*/, int /*count*/, quint8* /*buffer*/) { return false; }
    virtual bool WriteSensorBytes(int /*channelIndex*/, int /*count*/, const quint8* /*bytes*/) { return false; }
    // Leaves the value unchanged when the sensor has no stored constant.
    virtual bool GetSensorConstant(double& /*value*/) { return false; }
    virtual bool SetSensorConstant(double /*value*/) { return false; }
    virtual bool ResetSensorConstant() { return false; }
    virtual bool SetMeasurementRange(int /*channelIndex*/, int /*rangePosition*/, int /*valueIndex*/) { return false; }

private:
    int m_type;
};

#pragma once

#include <cstdint>

#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"

class IDigitalTimingService;
struct DigitalTimerRecord;
class QuarvoInterfaceChannel;
class QuarvoMeasurement;
class QuarvoSensor;

// The virtual interface (type 1) that holds the digital sensors: photogates
// and timers. The wired layer registers its maker for type 1 with the
// hardware manager, which makes the one hub on first use; the other
// interfaces reach its ports as the manager's digital adapter.
class IDigitalHub : public QuarvoInterface, public IDigitalAdapterPorts {
public:
    explicit IDigitalHub(InterfaceEnvironment environment = {}) : QuarvoInterface(1, environment) {}

    // Both faces name a DetachSensor: the channel's and the port's.
    using IDigitalAdapterPorts::DetachSensor;
    using QuarvoInterface::DetachSensor;

    // ---- IDigitalAdapterPorts ----
    bool HoldsSensor(const QuarvoSensor* sensor) const override { return IndexOfSensor(sensor) >= 0; }
    QuarvoInterface* GetInterface() override { return this; }

    // The sensor's place on the hub; -1 when it is not there.
    virtual int IndexOfSensor(const QuarvoSensor* sensor) const = 0;
    virtual void AssignSensorToPort(QuarvoSensor* sensor, int index) = 0;
    // The sensor attached to the hub channel that input 0-3 of the sensor
    // would occupy; null when free.
    virtual QuarvoSensor* GetSensorOnInput(const QuarvoSensor* sensor, int input) const = 0;
    // The sensor on the hub channel with that index, and which of the
    // sensor's inputs sits there (-1 when none).
    virtual QuarvoSensor* FindSensorOnChannel(int channelIndex) const = 0;
    virtual int GetInputOnChannel(int channelIndex) const = 0;
    // Reads a photogate's gate spacing, m, from its memory; the spacing
    // stays as given when the read fails.
    virtual void ReadGateSpacing(QuarvoSensor* photogate, double* spacing) = 0;
    // Places a digital sensor of another interface's channel on the hub.
    virtual void TakeSensor(QuarvoSensor* sensor) = 0;
    // Staggers the first sample of the digital channel that serves the
    // measurement; false when no channel serves it.
    virtual bool SetTimeOffsetOfMeasurement(const QuarvoMeasurement* measurement, double seconds) = 0;
    // No digital channel the sensor's inputs take holds a sensor or an
    // output.
    virtual bool AreInputsFree(const QuarvoSensor* /*sensor*/) const { return true; }
    // Asked before a timer is deleted: none of its channels holds a sensor
    // or a probe.
    virtual bool CanRemoveTimer(const QuarvoSensor* /*timer*/) const { return true; }
    // The first digital channel of a timer that holds no sensor; null when
    // none is free.
    virtual QuarvoInterfaceChannel* FindFreeDigitalChannel() const { return nullptr; }
    // The record of the timer that serves the channel; null when none does.
    virtual const DigitalTimerRecord* FindDigitalRecordOfMeasurement(const Drosk::IInterfaceChannel* /*channel*/) const
    {
        return nullptr;
    }
    // The manager's digital timing service, which takes the transitions.
    virtual void SetTimingService(IDigitalTimingService* /*service*/) {}
    // A timer's raw sample bytes, handed on by the wired interface that
    // samples it; false when the hub does not serve the timer.
    virtual bool DecodeTimerData(const QuarvoSensor* /*timer*/, const std::uint8_t* /*bytes*/, int /*length*/,
                                 bool /*flag*/)
    {
        return false;
    }
};

// The hardware manager's digital hub as an interface reaches it, made on
// first use; null without a host or hub.
inline IDigitalHub* DigitalHubOfHost(IInterfaceHost* host)
{
    IDigitalAdapterPorts* ports = host ? host->GetDigitalAdapter(true) : nullptr;
    return ports ? dynamic_cast<IDigitalHub*>(ports->GetInterface()) : nullptr;
}

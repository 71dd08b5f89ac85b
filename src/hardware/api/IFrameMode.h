#pragma once

#include <QtCore/QVector>

namespace Drosk {

class IMeasurement;
class ISensor;

// The hardware manager's frame (trigger) mode: how sampling is framed by a
// trigger. A change made while the hardware samples restarts sampling so
// that it takes effect at once; setters answer true unless said otherwise.
class IFrameMode {
public:
    virtual bool SetFrameMode(int mode) = 0;
    // Applies the configuration and gives every sensor the period; answers
    // false even when everything was applied.
    virtual bool ConfigureWithSensorRates(int mode, IMeasurement* measurement, bool singleFrame, double level,
                                          double bufferTime1, double bufferTime2, const QVector<ISensor*>& sensors,
                                          double period) = 0;
    virtual bool Configure(int mode, IMeasurement* measurement, bool singleFrame, double level, double bufferTime1,
                           double bufferTime2) = 0;
    // A measurement that is not the sensor model's leaves no trigger
    // measurement.
    virtual bool SetTriggerMeasurement(IMeasurement* measurement) = 0;
    virtual bool SetSingleFrame(bool singleFrame) = 0;
    virtual bool SetTriggerLevel(double level) = 0;
    // Seconds kept before the trigger.
    virtual bool SetBufferTime1(double seconds) = 0;
    // Seconds taken after the trigger.
    virtual bool SetBufferTime2(double seconds) = 0;
    virtual bool SetBufferTimes(double bufferTime1, double bufferTime2) = 0;
    virtual bool SetSensorRates(const QVector<ISensor*>& sensors, double period) = 0;
    virtual bool IsAutoOutputsOff() const = 0;
    // Neither of these two restarts sampling.
    virtual bool SetAutoOutputsOff(bool off) = 0;
    virtual bool SetQuietFrames(bool quiet) = 0;
    virtual bool IsQuietFrames() const = 0;
    virtual bool IsHardwareTriggerArmed() const = 0;
    // Whether sampling is framed by a trigger; new data caches of a recording
    // are sized for it.
    virtual bool IsFrameModeActive() const = 0;
    // Told whenever the recording mode becomes or stops being fast monitor;
    // stores the flag (restarting sampling that runs) and answers true.
    virtual bool SetFastMonitorMode(bool fastMonitor)
    {
        static_cast<void>(fastMonitor);
        return true;
    }

    // Whether the interface hardware evaluates the trigger of a recording;
    // answers true. The manager's frame mode does not keep it yet.
    virtual bool SetHardwareTriggerActive(bool active)
    {
        static_cast<void>(active);
        return true;
    }

    // A trigger that starts a device's own logging: whether the trigger is
    // used at all and whether the device, not the manager, evaluates it.
    // Each setter stores its flag (restarting sampling that runs) and
    // answers true; the getters read the flags back.
    virtual bool SetTriggerEnabled(bool enabled)
    {
        static_cast<void>(enabled);
        return true;
    }
    virtual bool IsTriggerEnabled() const { return false; }
    virtual bool SetDeviceLoggingTrigger(bool deviceLogging)
    {
        static_cast<void>(deviceLogging);
        return true;
    }
    virtual bool IsDeviceLoggingTrigger() const { return false; }

    // ---- Scope mode ----
    // Set while a scope or FFT view shows; sensors offer their fast scope
    // periods only then. Stores the flag (restarting sampling that runs) and
    // answers true.
    virtual bool SetScopeMode(bool scope)
    {
        static_cast<void>(scope);
        return true;
    }
    virtual bool IsScopeMode() const { return false; }

protected:
    ~IFrameMode() = default;
};

}  // namespace Drosk

#pragma once

#include "hardware/api/IFrameMode.h"

namespace Drosk {
class IDrosk;
}  // namespace Drosk

class QuarvoMeasurement;

// The hardware manager's frame mode: how sampling is framed by a trigger and
// the status flags of a running frame. The manager owns the one instance;
// the delivery buffers of all measurements and the interfaces read and set
// its fields on the thread that processes samples. A setting changed while
// the manager samples restarts sampling, with restarting set around the
// restart so that outputs that run with sampling stay as they are.
class QuarvoTriggerState final : public Drosk::IFrameMode {
public:
    // hardware null: the current hardware root.
    explicit QuarvoTriggerState(Drosk::IDrosk* hardware = nullptr) : m_hardware(hardware) {}

    // ---- Drosk::IFrameMode ----
    bool SetFrameMode(int mode) override;
    bool ConfigureWithSensorRates(int mode, Drosk::IMeasurement* measurement, bool singleFrame, double level,
                                  double bufferTime1, double bufferTime2, const QVector<Drosk::ISensor*>& sensors,
                                  double period) override;
    bool Configure(int mode, Drosk::IMeasurement* measurement, bool singleFrame, double level, double bufferTime1,
                   double bufferTime2) override;
    bool SetTriggerMeasurement(Drosk::IMeasurement* measurement) override;
    bool SetSingleFrame(bool singleFrame) override;
    bool SetTriggerLevel(double level) override;
    bool SetBufferTime1(double seconds) override;
    bool SetBufferTime2(double seconds) override;
    bool SetBufferTimes(double bufferTime1, double bufferTime2) override;
    bool SetSensorRates(const QVector<Drosk::ISensor*>& sensors, double period) override;
    bool IsAutoOutputsOff() const override { return autoOutputsOff; }
    bool SetAutoOutputsOff(bool off) override;
    bool SetQuietFrames(bool quiet) override;
    bool IsQuietFrames() const override { return quietFrames; }
    bool IsHardwareTriggerArmed() const override { return hardwareTriggerArmed; }
    bool IsFrameModeActive() const override { return frameMode != 0; }
    bool SetTriggerEnabled(bool enabled) override;
    bool IsTriggerEnabled() const override { return triggerEnabled; }
    bool SetDeviceLoggingTrigger(bool deviceLogging) override;
    bool IsDeviceLoggingTrigger() const override { return deviceLoggingTrigger; }
    bool SetScopeMode(bool scope) override;
    bool IsScopeMode() const override { return scopeMode; }

    // Every field but triggerTime back to 0, false or null (hardware
    // restore).
    void Reset();
    // At every sampling start.
    void ClearTriggerFlags();
    // Stops and starts sampling when the manager samples.
    void RestartIfSampling();

    // The measurement whose values trigger; null when frames are not used.
    QuarvoMeasurement* triggerMeasurement = nullptr;
    // 0 no framing; the delivery buffers also read it as the edge: 2 rising,
    // 3 falling, any other value fires on the first eligible pair.
    int frameMode = 0;
    // In the trigger measurement's values.
    double triggerLevel = 0.0;
    // Pre-trigger time, s: history kept before the trigger, and the earliest
    // time a trigger may fire.
    double bufferTime1 = 0.0;
    // Post-trigger time, s: length of the frame after the trigger.
    double bufferTime2 = 0.0;
    // After a triggered frame the manager stops sampling instead of
    // restarting it.
    bool singleFrame = false;
    bool autoOutputsOff = false;
    // No per-measurement frame events at a trigger.
    bool quietFrames = false;
    // Time of the pair that fired the trigger, s; kept by Reset.
    double triggerTime = 0.0;
    // The trigger fired: the frame has started.
    bool triggered = false;
    // The manager has released the held pairs of the frame.
    bool triggerHandled = false;
    // A device trigger is programmed, so the buffers detect none themselves.
    bool hardwareTriggerArmed = false;
    // Sampling is being restarted, or started and stopped by the manager.
    bool restarting = false;
    // The trigger of a device's own logging is used, and the device
    // evaluates it.
    bool triggerEnabled = false;
    bool deviceLoggingTrigger = false;
    // A scope or FFT view shows.
    bool scopeMode = false;

private:
    Drosk::IDrosk* Hardware() const;
    void StoreConfiguration(int mode, Drosk::IMeasurement* measurement, bool singleFrame, double level,
                            double bufferTime1, double bufferTime2);
    // Stops sampling around the change when the manager samples, with
    // restarting set throughout.
    template <class Change>
    void ApplyWithSamplingStopped(const Change& change);

    Drosk::IDrosk* m_hardware;
};

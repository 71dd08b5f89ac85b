/*
 * Gives fakes of the frame mode a base in which setters return false and store nothing, so the
 * state getters stay false after any setter. Its methods do not call one another, so a fake sees
 * only the calls it overrides.
 */
#pragma once

#include "hardware/api/IFrameMode.h"

namespace TestSupport {

// A frame mode that refuses every setting and reports nothing armed: fakes
// override only the operations their test observes.
class NullFrameMode : public Drosk::IFrameMode {
public:
    bool SetFrameMode(int) override { return false; }
    // Does not pass on to Configure or SetSensorRates: a fake that overrides only those misses a
    // configuration made through this method.
    bool ConfigureWithSensorRates(int, Drosk::IMeasurement*, bool, double, double, double,
                                  const QVector<Drosk::ISensor*>&, double) override
    {
        return false;
    }
    bool Configure(int, Drosk::IMeasurement*, bool, double, double, double) override { return false; }
    bool SetTriggerMeasurement(Drosk::IMeasurement*) override { return false; }
    bool SetSingleFrame(bool) override { return false; }
    bool SetTriggerLevel(double) override { return false; }
    bool SetBufferTime1(double) override { return false; }
    bool SetBufferTime2(double) override { return false; }
    bool SetBufferTimes(double, double) override { return false; }
    bool SetSensorRates(const QVector<Drosk::ISensor*>&, double) override { return false; }
    bool IsAutoOutputsOff() const override { return false; }
    bool SetAutoOutputsOff(bool) override { return false; }
    bool SetQuietFrames(bool) override { return false; }
    bool IsQuietFrames() const override { return false; }
    bool IsHardwareTriggerArmed() const override { return false; }
    bool IsFrameModeActive() const override { return false; }

protected:
    // Protected, so outside code can neither create a bare NullFrameMode nor delete a fake through
    // a pointer to this class.
    ~NullFrameMode() = default;
};

}  // namespace TestSupport

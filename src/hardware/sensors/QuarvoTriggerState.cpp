/*
 * Stores the trigger and frame settings and makes a running measurement take them up by stopping
 * and starting sampling. Most setters store their value first and then call RestartIfSampling,
 * which does nothing when no hardware samples. Changes that also touch sensor sample periods go
 * through ApplyWithSamplingStopped instead, so that they happen between the stop and the start.
 * Both ways hold the shared restarting flag for as long as sampling is interrupted.
 */
#include "hardware/sensors/QuarvoTriggerState.h"

#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

namespace {

void GiveSensorsSamplePeriod(const QVector<Drosk::ISensor*>& sensors, double period)
{
    for (Drosk::ISensor* sensor : sensors) {
        // Sensors of another class, and null entries, fail the cast and are passed over without
        // notice.
        if (auto* quarvoSensor = dynamic_cast<QuarvoSensor*>(sensor))
            quarvoSensor->SetSampleRate(period);
    }
}

}  // namespace

Drosk::IDrosk* QuarvoTriggerState::Hardware() const
{
    // The current root is looked up at each call and not stored, so a change of root is followed.
    return m_hardware ? m_hardware : Drosk::IDrosk::Current();
}

void QuarvoTriggerState::RestartIfSampling()
{
    Drosk::IDrosk* hardware = Hardware();
    if (!hardware || !hardware->IsSampling())
        return;
    // The flag must span both calls: anything that reacts to the stop or the start can then tell a
    // restart from a real end of sampling.
    restarting = true;
    hardware->StopSampling(false, false);
    hardware->StartSampling(false);
    restarting = false;
}

template <class Change>
void QuarvoTriggerState::ApplyWithSamplingStopped(const Change& change)
{
    restarting = true;
    Drosk::IDrosk* hardware = Hardware();
    // Remembered before the stop, since afterwards the hardware can no longer tell whether it had
    // been sampling. Sampling that was idle stays idle.
    const bool sampled = hardware && hardware->IsSampling();
    if (sampled)
        hardware->StopSampling(false, false);
    change();
    if (sampled)
        hardware->StartSampling(false);
    restarting = false;
}

void QuarvoTriggerState::StoreConfiguration(int mode, Drosk::IMeasurement* measurement, bool single, double level,
                                            double time1, double time2)
{
    frameMode = mode;
    // Null, or a measurement of another class, leaves no trigger measurement set.
    triggerMeasurement = dynamic_cast<QuarvoMeasurement*>(measurement);
    singleFrame = single;
    triggerLevel = level;
    bufferTime1 = time1;
    bufferTime2 = time2;
}

bool QuarvoTriggerState::SetFrameMode(int mode)
{
    frameMode = mode;
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::ConfigureWithSensorRates(int mode, Drosk::IMeasurement* measurement, bool single, double level,
                                                  double time1, double time2, const QVector<Drosk::ISensor*>& sensors,
                                                  double period)
{
    // Configuration and periods change within one stop, so sampling restarts once and with both in
    // place. The lambda runs before the call returns, which makes capturing by reference valid.
    ApplyWithSamplingStopped([&] {
        StoreConfiguration(mode, measurement, single, level, time1, time2);
        GiveSensorsSamplePeriod(sensors, period);
    });
    return false;
}

bool QuarvoTriggerState::Configure(int mode, Drosk::IMeasurement* measurement, bool single, double level, double time1,
                                   double time2)
{
    StoreConfiguration(mode, measurement, single, level, time1, time2);
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::SetScopeMode(bool scope)
{
    scopeMode = scope;
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::SetTriggerMeasurement(Drosk::IMeasurement* measurement)
{
    triggerMeasurement = dynamic_cast<QuarvoMeasurement*>(measurement);
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::SetSingleFrame(bool single)
{
    singleFrame = single;
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::SetTriggerLevel(double level)
{
    triggerLevel = level;
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::SetBufferTime1(double seconds)
{
    bufferTime1 = seconds;
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::SetBufferTime2(double seconds)
{
    bufferTime2 = seconds;
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::SetBufferTimes(double time1, double time2)
{
    bufferTime1 = time1;
    bufferTime2 = time2;
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::SetTriggerEnabled(bool enabled)
{
    triggerEnabled = enabled;
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::SetDeviceLoggingTrigger(bool deviceLogging)
{
    deviceLoggingTrigger = deviceLogging;
    RestartIfSampling();
    return true;
}

bool QuarvoTriggerState::SetSensorRates(const QVector<Drosk::ISensor*>& sensors, double period)
{
    ApplyWithSamplingStopped([&] { GiveSensorsSamplePeriod(sensors, period); });
    return true;
}

bool QuarvoTriggerState::SetAutoOutputsOff(bool off)
{
    // Stored without a restart, so running sampling is not interrupted; SetQuietFrames works the
    // same way.
    autoOutputsOff = off;
    return true;
}

bool QuarvoTriggerState::SetQuietFrames(bool quiet)
{
    quietFrames = quiet;
    return true;
}

void QuarvoTriggerState::Reset()
{
    // The assignment below replaces the whole object, so the time has to be saved first. The
    // fields fall back to their initializers in the class, and m_hardware survives because it is
    // passed to the new object. Sampling is not restarted.
    const double keptTriggerTime = triggerTime;
    *this = QuarvoTriggerState(m_hardware);
    triggerTime = keptTriggerTime;
}

// Only the progress of the frame is cleared. The settings and triggerTime stay, so the time of the
// last trigger can still be read after a new start.
void QuarvoTriggerState::ClearTriggerFlags()
{
    triggered = false;
    triggerHandled = false;
}

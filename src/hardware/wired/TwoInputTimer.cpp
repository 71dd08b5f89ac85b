/*
 * Looks on the digital hub for the sensor whose period a two-input timer follows. With sensor 1130
 * on input 0 of timer 1129 the result is that sensor; with an id outside the list it is null.
 */
#include "hardware/wired/TwoInputTimer.h"

#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/IDigitalHub.h"

namespace {

constexpr int kTwoInputTimer = 1129;

// The paired and the rotary sensors.
bool GivesTimerItsPeriod(int sensorId)
{
    switch (sensorId) {
    case 1130: case 21130: case 23012: case 2048: case 1131: case 21131: case 23013: case 2047: return true;
    default: return false;
    }
}

}  // namespace

QuarvoSensor* PeriodGivingSensorOfTimer(IInterfaceHost* host, const QuarvoSensor& timer)
{
    // Tested first, so that a call for another sensor does not make the hub, which
    // DigitalHubOfHost would do on first use.
    if (timer.GetId() != kTwoInputTimer)
        return nullptr;
    const IDigitalHub* hub = DigitalHubOfHost(host);
    QuarvoSensor* timed = hub ? hub->GetSensorOnInput(&timer, 0) : nullptr;
    return timed && GivesTimerItsPeriod(timed->GetId()) ? timed : nullptr;
}

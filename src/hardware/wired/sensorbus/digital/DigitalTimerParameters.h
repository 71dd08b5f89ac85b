#pragma once

// The set-up word each timer is sent before sampling, from what its digital
// channels hold.
namespace DigitalTimerParameters {

// The two-input timer's mode from the sensor on its first digital channel
// (id 0 without one) and that sensor's gain value.
int TwoInputTimerMode(int firstSensorId, int gain);

// Which inputs of a four-input timer are counting (bit k for input k),
// whether input 3 is in use (a sensor or a probe), whether input 1 is in
// use (a sensor, or for the photogate timer an event of a custom timer).
int BeamletWord(int countingMask, bool input1InUse, bool input3InUse);
int FourInputAdapterWord(bool input1InUse, bool input3InUse);

}  // namespace DigitalTimerParameters

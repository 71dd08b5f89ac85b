#pragma once

#include <cstdint>

namespace Drosk {
class IDrosk;
}
class QuarvoMeasurement;
class QuarvoSensor;
class QuarvoTriggerState;

// What both older interfaces do alike with their hardware root and
// sensors.
namespace OlderInterfaceSupport {

// The manager's frame mode; null without one.
QuarvoTriggerState* TriggerState(Drosk::IDrosk* hardware);
// The measurement's macro chain as raw = gain x value + offset; false when
// it is not linear.
bool LinearChain(const QuarvoMeasurement* measurement, double& gain, double& offset);
// The manager's error event for a lost stream: code 3, detail 0, flag set.
void RaiseOverflow(Drosk::IDrosk* hardware);
// Native-order samples into the sensor's decoding; nothing for null.
void DeliverDoubles(QuarvoSensor* sensor, const double* values, int count, bool singleReading);
void DeliverInt32(QuarvoSensor* sensor, std::int32_t value, bool singleReading);
void DeliverInt16(QuarvoSensor* sensor, std::int16_t value, bool singleReading);
// A requested period, s, rounded down to whole microseconds after adding
// a thousandth of one.
double WholeMicroseconds(double seconds);
// A period, s, in microseconds rounded to nearest; 0 outside 32 bits.
std::uint32_t RoundedMicroseconds(double seconds);

}  // namespace OlderInterfaceSupport

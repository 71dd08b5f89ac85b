/*
 * Stateless helpers look up the trigger state, raise the overflow event, hand values to a sensor
 * as raw bytes and round periods; a null hardware, measurement or sensor is accepted and gives
 * null, false or no action.
 */
#include "hardware/wired/older/OlderInterfaceSupport.h"

#include <cmath>
#include <cstring>

#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/QuarvoTriggerState.h"

namespace OlderInterfaceSupport {

QuarvoTriggerState* TriggerState(Drosk::IDrosk* hardware)
{
    // The cast also gives null when the frame mode is of another class, so callers need just one
    // test.
    return hardware != nullptr ? dynamic_cast<QuarvoTriggerState*>(hardware->GetFrameMode()) : nullptr;
}

bool LinearChain(const QuarvoMeasurement* measurement, double& gain, double& offset)
{
    const QuarvoMeasurementMacro* macro = measurement != nullptr ? measurement->GetMacro() : nullptr;
    return macro != nullptr && macro->GetLinearChain(&gain, &offset) != nullptr;
}

void RaiseOverflow(Drosk::IDrosk* hardware)
{
    if (hardware == nullptr)
        return;
    Drosk::ErrorEventArgs args(3, 0, true);
    hardware->HardwareError.Raise(*hardware, args);
}

void DeliverDoubles(QuarvoSensor* sensor, const double* values, int count, bool singleReading)
{
    // The length is passed in bytes: two values make 16.
    if (sensor != nullptr)
        sensor->DecodeSamples(reinterpret_cast<const quint8*>(values), count * int(sizeof(double)), singleReading);
}

void DeliverInt32(QuarvoSensor* sensor, std::int32_t value, bool singleReading)
{
    // The pointer is to this function's own copy of the value and is valid only until it returns.
    if (sensor != nullptr)
        sensor->DecodeSamples(reinterpret_cast<const quint8*>(&value), int(sizeof value), singleReading);
}

void DeliverInt16(QuarvoSensor* sensor, std::int16_t value, bool singleReading)
{
    if (sensor != nullptr)
        sensor->DecodeSamples(reinterpret_cast<const quint8*>(&value), int(sizeof value), singleReading);
}

double WholeMicroseconds(double seconds)
{
    // The small addition absorbs floating-point error: a product of 99.9999999 counts as 100 µs,
    // while 99.5 still goes down to 99.
    return std::floor(seconds * 1e6 + 0.001) / 1e6;
}

std::uint32_t RoundedMicroseconds(double seconds)
{
    const double rounded = std::round(seconds * 1e6);
    // 0.0000026 s gives 3. The range is tested before the conversion, because converting a double
    // that does not fit is undefined; 5,000 s, negative periods and NaN all give 0.
    return rounded > 0.0 && rounded < 4294967295.0 ? std::uint32_t(rounded) : 0;
}

}  // namespace OlderInterfaceSupport

/*
 * Converts periods, phases and duty cycles into 32-bit parameter words, all through one saturating
 * conversion.
 */
#include "hardware/wired/universal/Nx630Parameters.h"

#include <algorithm>
#include <cmath>

namespace Nx630Parameter {

namespace {

// Out-of-range settings saturate instead of wrapping into another value.
std::uint32_t SaturatedParameterWord(double value)
{
    // NaN fails this test too and becomes 0.
    if (!(value > 0.0))
        return 0;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

}  // namespace

PeriodSetting EncodePeriod(double seconds)
{
    // Nanoseconds would overflow 32 bits beyond about 4.29 s.
    if (seconds >= 1.0)
        return {PeriodMs, SaturatedParameterWord(seconds * 1e3 + 0.5)};
    return {PeriodNs, SaturatedParameterWord(seconds * 1e9 + 0.5)};
}

std::uint32_t EncodePhase(double millidegrees)
{
    constexpr double turn = 360000.0;
    double remainder = std::fmod(-millidegrees, turn);
    // fmod keeps the sign of its dividend: 90000 gives -90000, which a full turn brings to 270000.
    if (remainder < 0.0)
        remainder += turn;
    return SaturatedParameterWord(remainder * 11930.46471);
}

std::uint32_t EncodeDutyCycle(double percent)
{
    return SaturatedParameterWord(percent * 42949672.95);
}

}  // namespace Nx630Parameter

#include "hardware/wired/universal/Nx630Trigger.h"

#include <algorithm>
#include <cmath>

namespace Nx630Trigger {

namespace {

// Device counts saturate instead of wrapping.
int TruncatedTriggerCount(double value, int limit)
{
    if (!(value > 0.0))
        return 0;
    return value >= limit ? limit : int(value);
}

void PutTriggerWord(std::array<std::uint8_t, 10>& bytes, int offset, int value)
{
    bytes[std::size_t(offset)] = std::uint8_t(value & 0xFF);
    bytes[std::size_t(offset + 1)] = std::uint8_t((value >> 8) & 0xFF);
}

}  // namespace

int LevelCode(double volts, bool testGain)
{
    const double code = testGain ? (10.417 - volts) * 16384.0 / 20.833 : (10.0 - volts) * 16384.0 / 20.0;
    if (!(code > 0.0))
        return 0;
    return code >= 16383.0 ? 16383 : int(code);
}

int AnalogSamples(double seconds, double periodSeconds)
{
    if (!(periodSeconds > 0.0))
        return 1;
    return std::min(TruncatedTriggerCount(seconds / periodSeconds, MaxAnalogSamples) + 1, MaxAnalogSamples);
}

SensorSamples SensorSampleCounts(double preSeconds, double postSeconds, double periodSeconds)
{
    if (!(periodSeconds > 0.0))
        return {};
    SensorSamples samples;
    samples.pre = TruncatedTriggerCount(preSeconds / periodSeconds, MaxSensorSamples + 1);
    samples.post = TruncatedTriggerCount(postSeconds / periodSeconds, MaxSensorSamples + 1);
    if (samples.pre > MaxSensorSamples) {
        samples.pre = MaxSensorSamples;
        samples.post = 0;
    }
    if (samples.pre + samples.post > MaxSensorSamples)
        samples.post = MaxSensorSamples - samples.pre;
    return samples;
}

std::array<std::uint8_t, 10> EncodeSensorBlock(const SensorBlock& block)
{
    std::array<std::uint8_t, 10> bytes{};
    int flags = block.measurementIndex & 0x0F;
    if (block.armed)
        flags |= 0x10;
    if (block.mode == 2)
        flags |= 0x20;
    if (block.mode == 1)
        flags |= 0x80;
    PutTriggerWord(bytes, 0, block.levelCode);
    PutTriggerWord(bytes, 2, block.samples.pre);
    PutTriggerWord(bytes, 4, block.samples.post);
    PutTriggerWord(bytes, 6, 0xFFFF);
    PutTriggerWord(bytes, 8, flags);
    return bytes;
}

int ModeForGain(int mode, double gain)
{
    if (gain < 0.0 && (mode == 2 || mode == 3))
        return mode == 2 ? 3 : 2;
    return mode;
}

}  // namespace Nx630Trigger

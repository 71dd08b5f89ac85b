#pragma once

#include <array>
#include <cstdint>

// The trigger settings of the universal interface: the level code and sample
// counts of a trigger on an analog input, and the trigger block a smart
// sensor takes after command 0x0A.
namespace Nx630Trigger {

constexpr int MaxAnalogSamples = 4080;
constexpr int MaxSensorSamples = 512;

// The ADC code of a level in volts at the input, 0 to 16,383.
int LevelCode(double volts, bool testGain);
// Samples kept on one side of an analog trigger: trunc(time / period) + 1,
// at most 4,080.
int AnalogSamples(double seconds, double periodSeconds);

struct SensorSamples {
    int pre = 0;
    int post = 0;
};
// Pre- and post-trigger samples of a smart sensor, 512 together at most.
SensorSamples SensorSampleCounts(double preSeconds, double postSeconds, double periodSeconds);

struct SensorBlock {
    int levelCode = 0;
    SensorSamples samples;
    int measurementIndex = 0;
    bool armed = false;
    // 1 or 2 set their flag bit; other modes none.
    int mode = 0;
};
// Ten bytes of 16-bit little-endian fields: level, pre, post, 0xFFFF,
// flags. A default block is the disarmed one.
std::array<std::uint8_t, 10> EncodeSensorBlock(const SensorBlock& block);

// Mode 2 and 3 (the edges) swap when the measurement falls as the signal
// rises.
int ModeForGain(int mode, double gain);

}  // namespace Nx630Trigger

#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The arithmetic of sampling on the wired sensor bus, apart from any device:
// how a period is sent, which periods an interface can run, where a
// channel's stream starts, and how factory calibration bytes read.
namespace QuadrinSamplingRules {

// A period as the sampling configuration request carries it.
struct ChannelPeriod {
    int value = 0;
    bool milliseconds = true;
    // Keep one sample in `divider` (0 keeps all): periods of a minute and
    // longer run at 10 s on the device.
    int divider = 0;
};
ChannelPeriod EncodePeriod(double seconds);

struct RateQuery {
    int interfaceType = 0;
    int sensorId = 0;
    double period = 0.0;
    bool burst = false;
    bool sensorTriggers = false;
    double minimumBurstPeriod = 0.0;
};
// The nearest period at or below the one asked that the interface runs.
double LimitSampleRate(const RateQuery& query);

// A channel's entry in the start request: 0xFFFE starts at once; otherwise
// the start frame plus the sensor's offset, in the 11-bit frame count.
constexpr std::uint16_t kStartNow = 0xFFFE;
std::int16_t StartEntry(std::uint16_t startTime, double timeOffsetSeconds);

// Pre- and post-trigger sample counts within the sensor's 512-sample
// buffer.
struct TriggerCounts {
    int pre = 0;
    int post = 0;
};
TriggerCounts LimitTriggerCounts(int pre, int post);
constexpr int kTriggerBufferSamples = 512;

// The 10-byte trigger record of sensor command 10.
std::array<std::uint8_t, 10> TriggerRecord(int level, int pre, int post, int flags);
inline std::array<std::uint8_t, 10> DisarmedTriggerRecord()
{
    return TriggerRecord(0, 0, 0, 0);
}

// Factory calibration memory (count records of 16 bytes): one double for
// the digital adapters' sensors, otherwise signed 16.16 fixed-point values.
// Reads only the bytes given.
std::vector<double> DecodeFactoryCalibration(const std::uint8_t* bytes, int length, bool oneDouble);

}  // namespace QuadrinSamplingRules

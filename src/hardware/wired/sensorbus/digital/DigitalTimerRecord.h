#pragma once

#include <cstdint>
#include <vector>

class QuarvoSensor;

// Sensor ids of the wired-bus timers whose inputs become digital channels.
namespace DigitalTimerId {
constexpr int kBeamlet = 266;
constexpr int kFourInputAdapter = 2055;
constexpr int kTwoInputCounter = 1128;
constexpr int kTwoInputTimer = 1129;

constexpr bool IsTimer(int id)
{
    return id == kBeamlet || id == kFourInputAdapter || id == kTwoInputCounter || id == kTwoInputTimer;
}
// 4 for the four-input timers, 2 for the others; 0 for a sensor that is no
// timer.
constexpr int InputsOf(int id)
{
    if (id == kBeamlet || id == kFourInputAdapter)
        return 4;
    return IsTimer(id) ? 2 : 0;
}
}  // namespace DigitalTimerId

// One input of a timer as the decoder counts it.
struct DigitalInputRecord {
    // The input's digital channel holds a counting sensor.
    bool counting = false;
    std::int32_t countAccumulator = 0;
    // Counts summed before the sensor is handed one sample; 0 hands each
    // count on at once.
    std::int32_t samplesPerDelivery = 0;
    std::int32_t deliveryCounter = 0;
};

// A timer on the digital adapter and the digital channels its inputs hold:
// first digital channel .. first + inputs - 1. A record without a timer is
// free and keeps its channels for the next timer with as many inputs.
struct DigitalTimerRecord {
    QuarvoSensor* timer = nullptr;
    // Seconds added to the raw event times.
    double timeBase = 0.0;
    // Seconds: when the four-input adapter next hands on its counts.
    double nextDeliveryTime = 0.0;
    // Bit k for input k; -1 while unknown.
    std::int32_t lastInputState = 0;
    // The timer's channel on its own wired-bus interface.
    std::int32_t port = 0;
    std::int32_t firstDigitalChannel = 0;
    std::int32_t eventsPerFrame = 0;
    // Bytes of one sample of the timer.
    std::int32_t frameSize = 0;
    std::vector<DigitalInputRecord> inputs;

    int InputCount() const { return int(inputs.size()); }
    int LastDigitalChannel() const { return firstDigitalChannel + InputCount() - 1; }
    bool IsFree() const { return timer == nullptr; }
    // Before each run the decoding starts afresh.
    void ResetDecoding()
    {
        lastInputState = -1;
        timeBase = 0.0;
        nextDeliveryTime = 0.0;
    }
};

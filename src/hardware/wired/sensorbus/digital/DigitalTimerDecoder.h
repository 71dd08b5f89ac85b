#pragma once

#include <cstdint>

#include "hardware/wired/sensorbus/digital/DigitalTimerRecord.h"

// Where the decoder's results go; input is the timer's input index.
class IDigitalTimerOutput {
public:
    virtual ~IDigitalTimerOutput() = default;
    virtual void OnTransition(double time, std::int32_t value, int input, std::int32_t kind) = 0;
    // The summed counts of a counting input, two bytes little-endian.
    virtual void OnCountSample(int input, const std::uint8_t* twoBytes) = 0;
    // The photogate timer reported a hardware overflow; decoding goes on.
    virtual void OnOverflow() = 0;
    // A two-input record for the sensor on the first digital channel, whole
    // (its first four bytes are the sample).
    virtual void OnSpecialRecord(const std::uint8_t* fourBytes) = 0;
};

// Turns a timer's raw sample bytes into transitions and counts, on the
// record's decoding state. Reads only whole frames or records inside the
// given bytes and allocates nothing.
namespace DigitalTimerDecoder {

constexpr int kBeamletEventsPerFrame = 5;
constexpr int kBeamletEventBytes = 3;
constexpr int kAdapterRecordBytes = 3;
constexpr int kTwoInputRecordBytes = 7;

// Byte 0 with the states, one count byte per counting input, the events.
int BeamletFrameSize(const DigitalTimerRecord& record);

// special: the sensor on the first digital channel takes every two-input
// record whole. False for a timer id the decoder does not know.
bool Decode(DigitalTimerRecord& record, int timerId, const std::uint8_t* bytes, int length, bool special,
            IDigitalTimerOutput& output);

}  // namespace DigitalTimerDecoder

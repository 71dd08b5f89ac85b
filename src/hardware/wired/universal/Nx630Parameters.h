#pragma once

#include <cstdint>

// The parameter ids of the universal interface (vendor request 0x61: value =
// channel, index = id, 4 data bytes) and the encodings of the values that
// are not sent as they are.
namespace Nx630Parameter {

enum Id : int {
    PortStates = 2,
    PeriodMs = 3,
    PeriodNs = 4,
    SampleSize = 5,
    Gain = 6,
    TriggerMode = 7,
    TriggerLevel = 8,
    PreTrigger = 9,
    PostTrigger = 10,
    Divider = 11,
    DividerAgain = 12,
    ResetCommand = 13,
    TriggerChannel = 15,
    Spacing = 16,
    TimeOffset = 17,
    FastAnalog = 18,
    OutputOffsetCalibration = 19,
    OutputFrequency = 101,
    OutputWaveform = 106,
    OutputAmplitude = 107,
    OutputDCOffset = 108,
    OutputOn = 110,
    OutputCurrentLimit = 111,
    OutputSweepType = 112,
    OutputSweepDuration = 113,
    OutputSweepStart = 114,
    OutputSweepEnd = 115,
    OutputSweepStep = 116,
    Overcurrent = 117,
    OutputPhase = 118,
    OutputOption = 119,
    OutputDutyCycle = 120,
    DigitalMode = 201,
    DigitalInputState = 202,
    DigitalInputStates = 203,
    DigitalTiming = 205,
    WindowStart = 206,
    WindowEnd = 207,
    RotaryResolution = 208,
};

// A channel period: whole milliseconds (id 3) from 1 s on, else whole
// nanoseconds (id 4), each rounded to nearest.
struct PeriodSetting {
    int id;
    std::uint32_t value;
};
PeriodSetting EncodePeriod(double seconds);

// A phase in millidegrees as a 32-bit fraction of a turn, counted the other
// way round.
std::uint32_t EncodePhase(double millidegrees);

// A duty cycle in per cent as a 32-bit fraction.
std::uint32_t EncodeDutyCycle(double percent);

}  // namespace Nx630Parameter

#pragma once

// Datasheet sensor ids that change how the older interfaces sample.
namespace OlderSensorIds {

// Reads two entries of an analog channel and doubles the generator's range.
constexpr int kHighVoltage = 20129;
// The two-signal sensor of the larger model's channel 3.
constexpr int kTwoSignal = 20302;
// The paired-input sensor whose two copies on the larger model share a rate.
constexpr int kPairedTimer = 21130;

// The datasheet sensor groups a user chooses from on an analog input and
// on a digital input.
constexpr int kAnalogSensorGroup = 6;
constexpr int kDigitalSensorGroup = 8;

// Sensors that occupy a pair of digital inputs.
inline bool IsPairedInput(int id)
{
    return id == 1130 || id == kPairedTimer || id == 23012 || id == 2048;
}

inline bool IsRotary(int id)
{
    return id == 1131 || id == 21131 || id == 23013 || id == 2047;
}

}  // namespace OlderSensorIds

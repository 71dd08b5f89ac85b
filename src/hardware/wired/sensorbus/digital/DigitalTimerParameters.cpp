#include "hardware/wired/sensorbus/digital/DigitalTimerParameters.h"

int DigitalTimerParameters::TwoInputTimerMode(int firstSensorId, int gain)
{
    constexpr int kHighGainFrom = 361;
    switch (firstSensorId) {
    case 1130: case 21130: case 23012: case 2048: return 2;
    case 1131: case 21131: case 23013: case 2047: return gain < kHighGainFrom ? 3 : 4;
    default: return 1;
    }
}

int DigitalTimerParameters::BeamletWord(int countingMask, bool input1InUse, bool input3InUse)
{
    int word = 0x0005;
    for (int k = 0; k < 4; ++k)
        if (countingMask & (1 << k))
            word += 0x10 << k;
    if (input3InUse)
        word += 0x200;
    if (!input1InUse)
        word += 0x100;
    return word;
}

int DigitalTimerParameters::FourInputAdapterWord(bool input1InUse, bool input3InUse)
{
    return (input1InUse ? 3 : 1) + (input3InUse ? 4 : 0);
}

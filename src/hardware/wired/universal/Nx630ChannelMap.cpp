/*
 * Holds the channel numbering of the two interface models and answers questions about a channel
 * from it. Of() builds both tables on its first call and returns a reference to one of them, so
 * the maps are shared, constant and never freed by a caller. The member functions read the ranges
 * of the map they are called on, and the larger flag decides where the two models follow different
 * rules.
 */
#include "hardware/wired/universal/Nx630ChannelMap.h"

namespace {

int ChannelIfInRange(const Nx630ChannelRange& range, int channel)
{
    return range.Contains(channel) ? channel : -1;
}

Nx630ChannelMap LargerModelMap()
{
    Nx630ChannelMap map;
    map.larger = true;
    map.ports = {0, 3};
    map.analogInputs = {4, 14};
    map.gainInputs = {4, 7};
    map.rateAnalog = {4, 22};
    map.digital = {23, 34};
    map.digitalPorts = {23, 26};
    map.outputs = {35, 37};
    map.furtherOutputs = {27, 34};
    map.builtIn = {38, 40};
    map.fast = {41, 51};
    // Ties fast to analogInputs: 41 - 37 = 4 and 51 - 37 = 14, so the three values must change
    // together.
    map.fastOffset = 37;
    return map;
}

Nx630ChannelMap SmallerModelMap()
{
    Nx630ChannelMap map;
    map.larger = false;
    map.ports = {0, 1};
    map.analogInputs = {2, 5};
    map.gainInputs = {2, 3};
    map.rateAnalog = {2, 5};
    map.digital = {6, 7};
    map.digitalPorts = {6, 7};
    // furtherOutputs stays at its default, 0 to -1, so Contains() is false for every channel on
    // this model.
    map.outputs = {8, 8};
    map.builtIn = {9, 9};
    map.fast = {10, 13};
    map.fastOffset = 8;
    return map;
}

}  // namespace

const Nx630ChannelMap& Nx630ChannelMap::Of(bool larger)
{
    static const Nx630ChannelMap largerMap = LargerModelMap();
    static const Nx630ChannelMap smallerMap = SmallerModelMap();
    return larger ? largerMap : smallerMap;
}

bool Nx630ChannelMap::IsExpansionChannel(int channel) const
{
    return larger && ((channel >= 8 && channel <= 10) || (channel >= 27 && channel <= 34) ||
                      (channel >= 45 && channel <= 47));
}

// Each group of four bits is cut to the model's range. On the smaller model bit 9 gives 6 + 9 - 8
// = 7, while bit 10 gives 8, past digitalPorts, and so -1.
int Nx630ChannelMap::ChannelOfPresenceBit(int bit) const
{
    if (bit >= 0 && bit <= 3)
        return ChannelIfInRange(ports, ports.first + bit);
    if (bit >= 4 && bit <= 7)
        return ChannelIfInRange(analogInputs, analogInputs.first + bit - 4);
    if (bit >= 8 && bit <= 11)
        return ChannelIfInRange(digitalPorts, digital.first + bit - 8);
    return -1;
}

int Nx630ChannelMap::BuiltInSensorId(int channel) const
{
    if (larger) {
        if (channel >= 8 && channel <= 10)
            return 20128;
        if (channel == 11)
            return 20302;
        if (channel == 12 || channel == 13)
            return 20300;
        if (channel >= 27 && channel <= 34)
            return 21022;
        if (builtIn.Contains(channel))
            return 20303;
        if (fast.Contains(channel))
            return 20304;
        return 0;
    }
    switch (channel) {
    case 4: return 20300;
    case 5: return 20305;
    case 9: return 20303;
    case 10:
    case 11:
    case 12: return 20304;
    case 13: return 20306;
    default: return 0;
    }
}

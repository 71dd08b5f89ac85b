#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The analog scan list of the universal interface (channel numbers in
// conversion order) and the conversion timing of a sample period.
namespace Nx630Scan {

// An entry the larger model leaves free inside its list: no channel is
// converted there.
constexpr std::uint8_t FreeEntry = 0xFF;

// scanned(c): analog input c, or the fast channel standing for it, holds a
// sensor. The larger model's two converters take alternate entries (even
// ADC 0, odd ADC 1); channel 11 brings its second signal, 14, after it.
std::vector<std::uint8_t> BuildScanList(bool larger, const std::function<bool(int)>& scanned);

struct Timing {
    std::uint32_t divider = 0;
    // Between the conversions of a pair, ns (the smaller model has none).
    std::int64_t spacingNs = 0;
    // The period the device will use, ns; 0 for a period of 0.
    std::int64_t periodNs = 0;
};

// The larger model counts pairs of entries; an empty list counts one pair.
Timing LargerTiming(double periodSeconds, int entryCount);
Timing SmallerTiming(double periodSeconds, const std::vector<std::uint8_t>& scanList, bool upward);

}  // namespace Nx630Scan

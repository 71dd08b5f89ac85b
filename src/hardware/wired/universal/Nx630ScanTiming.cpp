#include "hardware/wired/universal/Nx630ScanTiming.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Nx630Scan {

namespace {

constexpr int LargerEntries = 10;
constexpr std::array<int, 10> LargerScanOrder = {11, 12, 13, 8, 9, 10, 7, 4, 5, 6};

// Which converter may take the channel: 0, 1, or -1 for either.
int ConverterOf(int channel)
{
    if (channel == 7 || channel == 8 || channel == 11 || channel == 12)
        return 0;
    if (channel == 9 || channel == 10 || channel == 13 || channel == 14)
        return 1;
    return -1;
}

bool Suits(int entry, int channel)
{
    const int converter = ConverterOf(channel);
    return converter < 0 || converter == entry % 2;
}

std::vector<std::uint8_t> LargerScanList(const std::function<bool(int)>& scanned)
{
    std::array<int, LargerEntries> entries;
    entries.fill(-1);
    for (int channel : LargerScanOrder) {
        if (!scanned(channel))
            continue;
        for (int entry = 0; entry < LargerEntries; ++entry) {
            if (entries[std::size_t(entry)] >= 0 || !Suits(entry, channel))
                continue;
            entries[std::size_t(entry)] = channel;
            if (channel == 11 && entry + 1 < LargerEntries)
                entries[std::size_t(entry + 1)] = 14;
            break;
        }
    }
    int length = LargerEntries;
    for (int position = 0; position < LargerEntries; position += 2) {
        if (entries[std::size_t(position)] < 0 && entries[std::size_t(position + 1)] < 0) {
            length = position;
            break;
        }
    }
    std::vector<std::uint8_t> list;
    for (int entry = 0; entry < length; ++entry) {
        const int channel = entries[std::size_t(entry)];
        list.push_back(channel < 0 ? FreeEntry : std::uint8_t(channel));
    }
    return list;
}

std::int64_t Nanoseconds(double seconds)
{
    return std::max<std::int64_t>(std::llround(seconds * 1e9), 100);
}

}  // namespace

std::vector<std::uint8_t> BuildScanList(bool larger, const std::function<bool(int)>& scanned)
{
    if (larger)
        return LargerScanList(scanned);
    std::vector<std::uint8_t> list;
    for (int channel = 2; channel <= 5; ++channel) {
        if (scanned(channel))
            list.push_back(std::uint8_t(channel));
    }
    return list;
}

Timing LargerTiming(double periodSeconds, int entryCount)
{
    if (!(periodSeconds > 0.0))
        return {};
    std::int64_t t = Nanoseconds(periodSeconds);
    int pairs = std::max(entryCount / 2, 1);
    if (pairs == 3)
        pairs = 4;
    if (pairs > 1)
        t = std::max<std::int64_t>(t, 1000);
    const double rate = 1e9 / double(t);
    std::uint32_t divider = 1;
    if (rate > 10000 && rate <= 100000)
        divider = 10;
    else if (rate > 1000 && rate <= 10000)
        divider = 20;
    else if (rate > 100 && rate <= 1000)
        divider = 200;
    else if (rate > 10 && rate <= 100)
        divider = 2000;
    else if (rate >= 1 && rate <= 10)
        divider = 20000;
    const std::int64_t divided = t / divider;
    const double dividedRate = 1e9 / double(divided);
    std::int64_t spacing = 10000;
    if (dividedRate >= 100000)
        spacing = std::max<std::int64_t>((divided / pairs) / 50 * 50, 50);
    else if (dividedRate >= 1000)
        spacing = 500;
    const std::int64_t steps = divided / spacing;
    return {divider, spacing, std::int64_t(divider) * spacing * steps};
}

Timing SmallerTiming(double periodSeconds, const std::vector<std::uint8_t>& scanList, bool upward)
{
    if (!(periodSeconds > 0.0))
        return {};
    const std::int64_t t = Nanoseconds(periodSeconds);
    const double rate = 1e9 / double(t);
    std::uint32_t divider = 1;
    if (rate > 1000 && rate <= 10000)
        divider = rate == 4000 ? 5 : 10;
    else if (rate > 100 && rate <= 1000)
        divider = rate == 400 ? 50 : 100;
    else if (rate > 10 && rate <= 100)
        divider = rate == 40 ? 500 : 1000;
    else if (rate >= 1 && rate <= 10)
        divider = 10000;
    std::int64_t count = t / divider;
    const bool oneEntry = scanList.size() == 1;
    const bool mixedParity = scanList.size() == 2 && (scanList[0] % 2) != (scanList[1] % 2);
    std::int64_t f = 0;
    if (oneEntry && count < 1000)
        f = 500;
    else if ((oneEntry || mixedParity) && count < 2000)
        f = 1000;
    else if (count < 2000)
        f = 2000;
    else {
        if (count % 2000 != 0)
            count = (count / 2000 + (upward ? 1 : 0)) * 2000;
        f = count == 24000 ? 20000 : count == 26000 ? 40000 : count;
    }
    return {divider, 0, std::int64_t(divider) * f};
}

}  // namespace Nx630Scan

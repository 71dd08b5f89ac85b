#include "updates/detection/UniqueIdPlaces.h"

#include "updates/detection/UsbIdentities.h"

#include <atomic>

namespace {

constexpr quint32 kCabletIdMemory = 0x40001F00;
constexpr quint32 kTrevaxoIdFlash = 0xFFFC;
constexpr quint32 kAmpbayIdExternal = 0x3FFF0;
constexpr quint32 kLoggerIdMemory = 0x20FF8000;
constexpr quint32 kLinkIdMemory = 0x7FD00000;
constexpr quint32 kCypressIdMemory = 0x40008010;
constexpr quint32 kNxIdMemory = 0xA003FFF0;
constexpr quint32 kBridgeIdMemory = 0x20005FF0;
constexpr quint32 kWirelessFirstIdMemory = 0x100001FC;
constexpr quint32 kWirelessIdMemory = 0x23F8;

UniqueIdPlace At(UniqueIdPlace::Kind kind, quint32 address = 0)
{
    return {kind, address};
}

UniqueIdPlace PlaceFor(int productId, const UniqueIdDeviceFacts& facts, bool writing)
{
    const UniqueIdPlace none;
    switch (productId) {
    case 2:
    case 256:
        return facts.mode == 'B' || facts.mode == 'F' ? At(UniqueIdPlace::Memory, kCabletIdMemory) : none;
    case 3:
        return At(UniqueIdPlace::Flash, kTrevaxoIdFlash);
    case 5:
        return At(UniqueIdPlace::ExternalMemory, kAmpbayIdExternal);
    case 6:
        return At(UniqueIdPlace::Memory, kLoggerIdMemory);
    case 9:
        if (facts.major == 1)
            return At(UniqueIdPlace::Memory, kLinkIdMemory);
        if (facts.major != 2)
            return none;
        return writing ? At(UniqueIdPlace::IdBlock) : At(UniqueIdPlace::Memory, kCypressIdMemory);
    case 10:
    case 11:
        return At(UniqueIdPlace::Memory, kLinkIdMemory);
    case 12:
    case 14:
        if (facts.generation == 2)
            return At(UniqueIdPlace::Memory, kNxIdMemory);
        return writing ? At(UniqueIdPlace::NothingToWrite) : none;
    case 13:
    case 16:
    case 33:
        return writing ? At(UniqueIdPlace::IdBlock) : At(UniqueIdPlace::Memory, kCypressIdMemory);
    case 15:
        if (!writing)
            return At(UniqueIdPlace::Memory, kCypressIdMemory);
        if (facts.generation == 1)
            return At(UniqueIdPlace::IdBlock);
        return facts.generation == 3 ? At(UniqueIdPlace::Memory, kBridgeIdMemory) : none;
    case 17:
        return At(UniqueIdPlace::Memory, kBridgeIdMemory);
    case 32:
        if (facts.generation == 2)
            return At(UniqueIdPlace::Memory, kBridgeIdMemory);
        if (!writing)
            return At(UniqueIdPlace::Memory, kCypressIdMemory);
        return facts.generation == 1 ? At(UniqueIdPlace::IdBlock) : none;
    default:
        if (!IsWirelessSensorProduct(productId))
            return none;
        return At(UniqueIdPlace::Memory, facts.generation == 1 ? kWirelessFirstIdMemory : kWirelessIdMemory);
    }
}

}  // namespace

UniqueIdPlace UniqueIdReadPlace(int productId, const UniqueIdDeviceFacts& facts)
{
    return PlaceFor(productId, facts, false);
}

UniqueIdPlace UniqueIdWritePlace(int productId, const UniqueIdDeviceFacts& facts)
{
    return PlaceFor(productId, facts, true);
}

quint32 MakeUniqueId(quint32 tickMs)
{
    static std::atomic<quint32> counter{0};
    quint32 id = 0;
    while (id == 0)
        id = tickMs << 8 | ((counter.fetch_add(1) + 1) & 0xFF);
    return id;
}

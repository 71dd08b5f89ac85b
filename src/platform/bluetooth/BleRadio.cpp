#include "platform/bluetooth/BleRadio.h"

#include <atomic>

#include "platform/bluetooth/QtBleRadio.h"

namespace Platform {

namespace {

std::atomic<BleRadio*> g_installedBleRadio{nullptr};

}  // namespace

BleUuid BleUuidFromShort(std::uint16_t assignedNumber)
{
    // 0000xxxx-0000-1000-8000-00805F9B34FB
    BleUuid uuid = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
    uuid[2] = static_cast<std::uint8_t>(assignedNumber >> 8);
    uuid[3] = static_cast<std::uint8_t>(assignedNumber);
    return uuid;
}

BleRadio& CurrentBleRadio()
{
    if (BleRadio* installed = g_installedBleRadio.load())
        return *installed;
    // Made on first use only, so a process that never scans starts no
    // radio thread.
    static QtBleRadio systemRadio;
    return systemRadio;
}

void InstallBleRadio(BleRadio* radio)
{
    g_installedBleRadio = radio;
}

}  // namespace Platform

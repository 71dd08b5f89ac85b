// Advertised names and UUID bytes from devices in radio range: decoding
// must read only what is there and give a type the name can stand for, and
// the system scanner must take any advertisement without harm.
//
// Input: one byte n, then n bytes of name (UTF-8), then the UUID bytes, of
// which the first two also serve as a manufacturer's company id.
#include <QtCore/QString>

#include <cstdlib>
#include <vector>

#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/transport/WinBLEScanner.h"
#include "platform/bluetooth/SimulatedBleRadio.h"
#include "sim/devices/radio/GattPeripheral.h"

namespace {

constexpr std::uint64_t kFuzzedPeerAddress = 0x00A050112233;

void CheckDecodedName(const QString& name)
{
    AdvertisedName decoded;
    if (!DecodeAdvertisedName(name, decoded))
        return;
    const bool named = decoded.typeId == 18 || decoded.typeId == 20 || decoded.typeId == 22 || decoded.typeId == 24;
    const bool wireless = decoded.typeId >= 1023 && decoded.typeId <= 1024 + 63 + 192;
    if (!named && !wireless)
        std::abort();
    if (named && decoded.displayName != name)
        std::abort();
    if (!named && !name.startsWith(decoded.displayName))
        std::abort();
    if (decoded.subKind != 0 && decoded.typeId != 1029)
        std::abort();
}

void CheckCharacteristicId(const std::vector<std::uint8_t>& uuid)
{
    // An exact-sized copy, so a read past it shows under the sanitizers.
    const quint32 id = CharacteristicIdFromUuid(uuid.empty() ? nullptr : uuid.data(), static_cast<int>(uuid.size()));
    if (!uuid.empty() && uuid[0] == 0x4A && uuid.size() >= 6 && (id & 0xFFFF0000u) != 0x4A000000u)
        std::abort();
    if (uuid.size() < 16 && uuid.size() >= 2 && uuid[0] != 0x4A && id > 0xFFFF)
        std::abort();
}

void CheckScannerTakesIt(const QString& name, const std::vector<std::uint8_t>& uuid)
{
    static Platform::SimulatedBleRadio radio;
    static SimDevices::GattPeripheral peer{radio, kFuzzedPeerAddress, {}, name};
    static WinBLEScanner scanner{&radio};
    scanner.StartScan();
    Platform::BleAdvertisement advertisement;
    advertisement.address = kFuzzedPeerAddress;
    advertisement.localName = name;
    advertisement.rssi = uuid.empty() ? 127 : -static_cast<int>(uuid.back());
    if (uuid.size() >= 2)
        advertisement.manufacturerData.push_back(
            {static_cast<std::uint16_t>(uuid[0] | uuid[1] << 8), std::vector<std::uint8_t>(uuid.begin() + 2, uuid.end())});
    radio.Advertise(advertisement);
    QVector<BLEDeviceSummary> list;
    scanner.GetDeviceList(list);
    if (list.size() > 1)
        std::abort();
    scanner.RemoveDevice(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const std::size_t nameLength = std::min<std::size_t>(data[0], size - 1);
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<int>(nameLength));
    const std::vector<std::uint8_t> uuid(data + 1 + nameLength, data + size);
    CheckDecodedName(name);
    CheckCharacteristicId(uuid);
    CheckScannerTakesIt(name, uuid);
    return 0;
}

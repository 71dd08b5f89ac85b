#pragma once

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

// A 128-bit UUID in the byte order of its textual form; 16-bit UUIDs come
// expanded onto the Bluetooth base UUID.
using BleUuid = std::array<std::uint8_t, 16>;

// A 16-bit assigned number as its full UUID.
BleUuid BleUuidFromShort(std::uint16_t assignedNumber);

struct BleManufacturerData {
    std::uint16_t companyId = 0;
    std::vector<std::uint8_t> bytes;
};

// One advertisement (or scan response) heard.
struct BleAdvertisement {
    // The 48-bit device address.
    std::uint64_t address = 0;
    QString localName;
    // dBm; 127 when the stack measured none.
    int rssi = 127;
    std::vector<BleManufacturerData> manufacturerData;
};

enum class BleWriteResult {
    Written,
    // The link is gone.
    Unreachable,
    TimedOut,
};

// Called on the radio's own thread.
struct BleLinkHandlers {
    std::function<void(const BleUuid& characteristic, const std::uint8_t* bytes, int length)> notification;
    // The link dropped without being asked to.
    std::function<void()> linkLost;
};

// The stack's object for one peer and its GATT connection. Once destroyed
// (or disconnected) it calls its handlers no more. It may be destroyed on
// any thread, the radio's own included, but not from inside its handlers.
class BleLink {
public:
    virtual ~BleLink() = default;
    // The name the stack knows the peer by; empty when it knows none.
    virtual QString Name() const = 0;
    virtual bool IsConnected() const = 0;
    // Connects if needed and lists the primary services, bypassing any
    // cache; nothing when the connection or discovery failed in time.
    virtual std::optional<std::vector<BleUuid>> DiscoverServices(int timeoutMs) = 0;
    virtual std::optional<std::vector<BleUuid>> DiscoverCharacteristics(const BleUuid& service, int timeoutMs) = 0;
    // Writes the characteristic's client configuration (notify or none);
    // false when the write did not complete.
    virtual bool SetNotifications(const BleUuid& characteristic, bool enable, int timeoutMs) = 0;
    virtual BleWriteResult WriteWithoutResponse(const BleUuid& characteristic, const std::uint8_t* bytes, int length,
                                                int timeoutMs) = 0;
    virtual void Disconnect() = 0;
};

// The computer's Bluetooth LE radio: BlueZ through Qt on Linux, a simulated
// radio in tests.
class BleRadio {
public:
    using AdvertisementHandler = std::function<void(const BleAdvertisement&)>;

    virtual ~BleRadio() = default;
    // Scans actively (scan responses are heard too) until StopScan; the
    // handler runs on the radio's thread. False when no radio is there.
    virtual bool StartScan(AdvertisementHandler handler) = 0;
    virtual void StopScan() = 0;
    // The stack's object for the peer at that address, not yet connected;
    // null when the stack cannot make one.
    virtual std::unique_ptr<BleLink> OpenLink(std::uint64_t address, BleLinkHandlers handlers) = 0;
};

// The radio the process uses: the system's unless a test installed another.
BleRadio& CurrentBleRadio();
// Installs a radio (null restores the system's); it must outlive its
// installation.
void InstallBleRadio(BleRadio* radio);

}  // namespace Platform

/*
 * Keeps one BLE link opened through Platform::BleRadio. Connect opens it and lists the
 * characteristics, which EnableNotifications and SendData then look up by id; values and link loss
 * arrive through the handlers given to OpenLink. m_linkMutex guards the link and the list, and the
 * methods ending in Locked expect it held. The loss handler takes no lock: it marks the link lost,
 * and the next Connect, EnableNotifications or SendData that needs the link releases it.
 */
#include "hardware/bluetooth/transport/WinBLEDevice.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QUuid>

namespace {

// A descriptor write answers within a connection interval or two; this only
// keeps a silent stack from blocking the caller for ever.
constexpr int DescriptorWriteTimeoutMs = 5000;
constexpr int LinkErrorUnreachable = 1;
constexpr int DisconnectRequested = 0;
constexpr int DisconnectLinkLost = -1;

// Generic Access, Generic Attribute and Device Information carry nothing a
// driver reads.
bool IsStandardInformationService(const Platform::BleUuid& uuid)
{
    // A 16-bit id of the Bluetooth base UUID lies in the first four bytes, big-endian: 00 00 18 0A
    // gives 0x180A. The other twelve bytes are not compared.
    const quint32 leadingWord = static_cast<quint32>(uuid[0]) << 24 | static_cast<quint32>(uuid[1]) << 16 |
                                static_cast<quint32>(uuid[2]) << 8 | uuid[3];
    return leadingWord == 0x1800 || leadingWord == 0x1801 || leadingWord == 0x180A;
}

QString UuidText(const Platform::BleUuid& uuid)
{
    return QUuid::fromRfc4122(QByteArray(reinterpret_cast<const char*>(uuid.data()), static_cast<int>(uuid.size())))
        .toString();
}

}  // namespace

WinBLEDevice::WinBLEDevice(Platform::BleRadio& radio, quint64 bluetoothAddress)
    : bluetoothAddress(bluetoothAddress), m_radio(radio)
{
}

WinBLEDevice::~WinBLEDevice()
{
    SetDriver(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_linkMutex);
        // Cleared without RaiseDisconnected, so deleting a connected device reports no
        // disconnection from here.
        connected = false;
        ReleaseLinkLocked();
    }
    qInfo().noquote() << "WinBLEDevice::~WinBLEDevice Device has been deleted." << name;
}

bool WinBLEDevice::Connect(int timeoutMs)
{
    // While connected, a call only refreshes lastSeen; the link is not probed.
    if (connected) {
        lastSeen = NowMs();
        return true;
    }
    std::lock_guard<std::mutex> lock(m_linkMutex);
    // A lost link may still be held with its list. Without this release the new characteristics
    // would be appended behind the old ones.
    ReleaseLinkLocked();
    Platform::BleLinkHandlers handlers;
    handlers.notification = [this](const Platform::BleUuid& characteristic, const std::uint8_t* bytes, int length) {
        OnValueChanged(characteristic, bytes, length);
    };
    handlers.linkLost = [this] { OnConnectionStatusChanged(); };
    m_leDevice = m_radio.OpenLink(bluetoothAddress, std::move(handlers));
    if (m_leDevice == nullptr) {
        qWarning().noquote() << "WinBLEDevice::Connect Failed to get Device";
        return false;
    }
    // An empty list counts as a failure, so a device that offers only the skipped standard
    // services does not connect.
    if (ListCharacteristicsLocked(timeoutMs) && !m_characteristics.isEmpty()) {
        // The link may have dropped during the listing, when the loss handler finds connected
        // still false and raises nothing, so the link itself is asked.
        connected = m_leDevice->IsConnected();
        if (!connected)
            qWarning().noquote() << "WinBLEDevice::Connect Connection Status =" << 0;
    }
    // A device that did not connect keeps no link open in the stack.
    if (!connected)
        ReleaseLinkLocked();
    return connected;
}

// The time-out goes to each discovery afresh: with three services to list, four calls may each
// take timeoutMs. A failure part-way leaves a partial list, which Connect then clears.
bool WinBLEDevice::ListCharacteristicsLocked(int timeoutMs)
{
    const std::optional<std::vector<Platform::BleUuid>> services = m_leDevice->DiscoverServices(timeoutMs);
    if (!services) {
        qWarning().noquote() << "WinBLEDevice::Connect Failed to get Gatt Services";
        return false;
    }
    if (services->empty())
        qWarning().noquote() << "WinBLEDevice::Connect We don't have any GATT services";
    for (const Platform::BleUuid& service : *services) {
        if (IsStandardInformationService(service))
            continue;
        const std::optional<std::vector<Platform::BleUuid>> characteristics =
            m_leDevice->DiscoverCharacteristics(service, timeoutMs);
        if (!characteristics) {
            qWarning().noquote() << "WinBLEDevice::Connect Failed to get Characteristics for Gatt service id ="
                                 << UuidText(service);
            return false;
        }
        for (const Platform::BleUuid& uuid : *characteristics)
            m_characteristics.append({CharacteristicIdFromUuid(uuid.data(), static_cast<int>(uuid.size())), uuid});
    }
    return true;
}

bool WinBLEDevice::Disconnect()
{
    {
        std::lock_guard<std::mutex> lock(m_linkMutex);
        // Whoever clears the flag reports the end, so a lost link and a
        // request never both do.
        if (!connected.exchange(false))
            return true;
        ReleaseLinkLocked();
    }
    // Raised with m_linkMutex released: the mutex is not recursive, so a receiver that called
    // Connect from inside would otherwise block on it.
    RaiseDisconnected(DisconnectRequested);
    return true;
}

bool WinBLEDevice::IsConnected()
{
    return connected;
}

bool WinBLEDevice::EnableNotifications(quint32 characteristicId, bool enable)
{
    std::lock_guard<std::mutex> lock(m_linkMutex);
    // Must come before the lookup. Forgetting a lost link empties the list, so the loop then finds
    // no entry and does not touch the null m_leDevice; an id that is not listed also answers true.
    ForgetLostLinkLocked();
    for (GattCharacteristicEntry& entry : m_characteristics) {
        if (entry.id != characteristicId)
            continue;
        // The write's outcome is not examined: a peer that refused shows
        // as a driver that hears nothing.
        m_leDevice->SetNotifications(entry.uuid, enable, DescriptorWriteTimeoutMs);
        entry.notifying = enable;
        break;
    }
    return true;
}

bool WinBLEDevice::SendData(quint32 characteristicId, const quint8* bytes, int length, bool)
{
    // Null bytes are accepted with length 0, which makes an empty write.
    if (length < 0 || (bytes == nullptr && length > 0))
        return false;
    std::lock_guard<std::mutex> sendLock(m_sendMutex);
    Platform::BleWriteResult result = Platform::BleWriteResult::Written;
    {
        std::lock_guard<std::mutex> lock(m_linkMutex);
        ForgetLostLinkLocked();
        // The entry points into m_characteristics, which a release clears, so the lock is kept
        // until the write returns; Disconnect waits that long before it can drop the link.
        const GattCharacteristicEntry* entry = FindLocked(characteristicId);
        if (entry == nullptr || !HasDriver())
            return false;
        result = m_leDevice->WriteWithoutResponse(entry->uuid, bytes, length, SendTimeoutMs);
    }
    // Raised unlocked: the driver may give the device up from inside.
    if (result == Platform::BleWriteResult::Unreachable)
        RaiseLinkError(LinkErrorUnreachable);
    // Only an unreachable peer raises a link error; another failed result shows in the answer
    // alone.
    return result == Platform::BleWriteResult::Written;
}

void WinBLEDevice::OnValueChanged(const Platform::BleUuid& characteristic, const quint8* bytes, int length)
{
    // The receiver lock delivers one notification at a time.
    RaiseDataReceived(CharacteristicIdFromUuid(characteristic.data(), static_cast<int>(characteristic.size())), bytes,
                      length);
}

void WinBLEDevice::OnConnectionStatusChanged()
{
    // Marked first, so no call goes on writing to the dead link.
    m_linkLost = true;
    // The flag is already false after Disconnect or while Connect is still listing; the loss is
    // then marked but not reported.
    if (!connected.exchange(false))
        return;
    RaiseDisconnected(DisconnectLinkLost);
}

void WinBLEDevice::ReleaseLinkLocked()
{
    m_characteristics.clear();
    m_leDevice.reset();
    // Cleared last, so a loss reported while the old link closes does not mark the next one.
    m_linkLost = false;
}

void WinBLEDevice::ForgetLostLinkLocked()
{
    if (m_linkLost)
        ReleaseLinkLocked();
}

// Gives the first entry with the id, so a later duplicate is not reached. The pointer holds only
// while m_linkMutex stays locked.
const WinBLEDevice::GattCharacteristicEntry* WinBLEDevice::FindLocked(quint32 characteristicId) const
{
    for (const GattCharacteristicEntry& entry : m_characteristics)
        if (entry.id == characteristicId)
            return &entry;
    return nullptr;
}

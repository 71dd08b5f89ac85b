/*
 * Turns radio advertisements into an owned list of devices that callers read as summaries.
 * StartScan picks the radio, keeps it in m_scanRadio and registers a handler, which runs on the
 * radio's thread while the list is queried from elsewhere, so both sides take devicesMutex. An
 * advertisement passes name decoding, a lookup by address and a question to the system stack
 * before it becomes a device. Repeats from a listed device only refresh its time and signal
 * strength.
 */
#include "hardware/bluetooth/transport/WinBLEScanner.h"

#include <QtCore/QDebug>

#include <memory>

#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/transport/WinBLEDevice.h"

namespace {

// Polar Electro's company id in manufacturer data.
constexpr quint16 PolarCompanyId = 107;

}  // namespace

WinBLEScanner::WinBLEScanner(Platform::BleRadio* radio) : m_radio(radio) {}

WinBLEScanner::~WinBLEScanner()
{
    // The handler holds this scanner; no advertisement may arrive after.
    if (m_scanRadio != nullptr)
        m_scanRadio.load()->StopScan();
    // Emptied after the stop, since an advertisement handled later would fill the list again.
    RemoveDevice(nullptr);
}

bool WinBLEScanner::StartScan()
{
    // Renews lastSeen on the devices that stay, so the time spent not scanning does not count
    // against them.
    ZBLEScanner::StartScan();
    qInfo().noquote() << "Start Native Win BLE Scanning";
    RemoveDevicesWhere([](const IBLEDevice& device) {
        // A claimed device is in a driver's hands even before it connects.
        return !device.connected && !device.claimed;
    });
    Platform::BleRadio& radio = m_radio != nullptr ? *m_radio : Platform::CurrentBleRadio();
    // Set before the radio starts: the handler reads it and drops the advertisement while it is
    // null.
    m_scanRadio = &radio;
    if (!radio.StartScan([this](const Platform::BleAdvertisement& advertisement) {
            OnAdvertisementReceived(advertisement);
        }))
        qWarning().noquote() << "WinBLEScanner::StartScan: no Bluetooth LE radio answered";
    return true;
}

bool WinBLEScanner::StopScan()
{
    if (Platform::BleRadio* radio = m_scanRadio.load())
        radio->StopScan();
    ZBLEScanner::StopScan();
    return false;
}

bool WinBLEScanner::Advertise(const QString&)
{
    return true;
}

void WinBLEScanner::GetDeviceList(QVector<BLEDeviceSummary>& list)
{
    // Staleness is tested at a query, not by a timer. The dropped devices are deleted after
    // unlocking, because a device's end may wait on the radio thread, and that thread may itself
    // be waiting for devicesMutex.
    QVector<IBLEDevice*> removed;
    {
        std::lock_guard<std::mutex> lock(devicesMutex);
        PruneStaleDevicesLocked(removed);
        for (const IBLEDevice* device : std::as_const(devices)) {
            BLEDeviceSummary summary = SummaryOf(*device);
            summary.connected = device->connected;
            list.append(summary);
        }
        SortByName(list);
    }
    qDeleteAll(removed);
}

void WinBLEScanner::OnAdvertisementReceived(const Platform::BleAdvertisement& advertisement)
{
    Platform::BleRadio* radio = m_scanRadio.load();
    if (radio == nullptr)
        return;
    QString advertisedName = advertisement.localName;
    const bool isPolar = !advertisement.manufacturerData.empty() &&
                         advertisement.manufacturerData.front().companyId == PolarCompanyId;
    // The name is made from the low 32 bits of the address, so 0xA0B1C2D3E4F5 gives "Polar
    // c2d3e4f5", and it replaces whatever name was sent.
    if (isPolar)
        advertisedName = QString::asprintf("Polar %08x", static_cast<quint32>(advertisement.address));
    AdvertisedName decoded;
    if (advertisedName.isEmpty() || !DecodeAdvertisedName(advertisedName, decoded))
        return;
    {
        std::lock_guard<std::mutex> lock(devicesMutex);
        if (WinBLEDevice* known = FindByAddressLocked(advertisement.address)) {
            known->lastSeen = IBLEDevice::NowMs();
            known->AddRssiSample(advertisement.rssi, 0);
            return;
        }
    }

    // Asking the stack may take a while: unlocked.
    const std::unique_ptr<Platform::BleLink> stackDevice = radio->OpenLink(advertisement.address, {});
    if (stackDevice == nullptr)
        return;
    // A device already connected elsewhere is not offered.
    if (stackDevice->IsConnected())
        return;
    // Only the shown name changes; type and subkind still come from the name built above.
    if (isPolar && !stackDevice->Name().isEmpty())
        decoded.displayName = stackDevice->Name();
    auto device = std::make_unique<WinBLEDevice>(*radio, advertisement.address);
    device->name = decoded.displayName;
    device->typeId = decoded.typeId;
    device->subKind = decoded.subKind;
    device->logFlag = decoded.logFlag;
    device->lastSeen = IBLEDevice::NowMs();
    device->staleTimeout = StaleTimeoutMs;
    device->AddRssiSample(advertisement.rssi, 0);

    // Declared after device, so the lock is released first and a duplicate that was not appended
    // is deleted unlocked.
    std::lock_guard<std::mutex> lock(devicesMutex);
    // Two advertisements of a new device may both get here.
    if (FindByAddressLocked(advertisement.address) == nullptr)
        devices.append(device.release());
}

WinBLEDevice* WinBLEScanner::FindByAddressLocked(quint64 address) const
{
    for (IBLEDevice* device : devices) {
        // The shared list holds base pointers; an entry of another device class is passed over.
        auto* systemDevice = dynamic_cast<WinBLEDevice*>(device);
        if (systemDevice != nullptr && systemDevice->bluetoothAddress == address)
            return systemDevice;
    }
    return nullptr;
}

#include "hardware/wired/usb/WinUsbDriverMgr.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/UsbBus.h"

namespace {

constexpr int kMakerVendorId = 0x0945;
// The devices the maker's driver package binds besides its own: the
// spectrometers of two other vendors.
constexpr int kSpectrometerVendorId = 0x2457;
constexpr int kVexilumeVendorId = 0x8866;

bool IsBoundVendor(int vendorId)
{
    return vendorId == kMakerVendorId || vendorId == kSpectrometerVendorId || vendorId == kVexilumeVendorId;
}
constexpr int kAdapterWithoutProgram = 1;
constexpr int kAdapterAskingItsProduct = 2;

int DescriptorWord(const std::array<std::uint8_t, 18>& descriptor, std::size_t offset)
{
    return descriptor[offset] | (descriptor[offset + 1] << 8);
}

}  // namespace

WinUsbDriverMgr::WinUsbDriverMgr(Platform::UsbBus& bus, LinkImageSource linkImage)
    : m_bus(bus), m_linkImage(std::move(linkImage))
{
}

WinUsbDriverMgr::~WinUsbDriverMgr() = default;

void WinUsbDriverMgr::ScanForDevices(UsbDriverEventHandler& listener)
{
    const std::vector<Platform::UsbDeviceListing> listings = m_bus.ListDevices();
    std::vector<std::uint64_t> present;
    for (const Platform::UsbDeviceListing& listing : listings)
        present.push_back(listing.key);
    RemoveGoneDevices(listener, present);

    for (const Platform::UsbDeviceListing& listing : listings) {
        const int vendorId = DescriptorWord(listing.descriptor, 8);
        if (!IsBoundVendor(vendorId) || IsKnown(listing.key))
            continue;
        DeviceRecord* record = FreeRecord();
        if (!record)
            return;
        std::unique_ptr<Platform::UsbDeviceHandle> handle = m_bus.Open(listing.key);
        if (!handle)
            continue;
        auto driver = std::make_unique<WinUsbDriver>(std::move(handle), vendorId,
                                                     DescriptorWord(listing.descriptor, 10), listing.highSpeed);
        if (vendorId == kMakerVendorId && driver->GetProductId() == kAdapterWithoutProgram) {
            // The adapter leaves the bus once its program runs; the scan
            // after that meets it under its new identity.
            if (!driver->DownloadLinkFirmware(m_linkImage ? m_linkImage() : QByteArray()))
                qWarning().noquote() << "WinUsbDriverMgr::ScanForDevices: the adapter's link program did not load";
            continue;
        }
        if (vendorId == kMakerVendorId && driver->GetProductId() == kAdapterAskingItsProduct) {
            if (const int asked = driver->QueryProductId(); asked > 0)
                driver->SetProductId(asked);
        }
        record->key = listing.key;
        record->driver = std::move(driver);
        listener.OnUsbDeviceArrived(record->driver.get());
    }
}

void WinUsbDriverMgr::RemoveGoneDevices(UsbDriverEventHandler& listener, const std::vector<std::uint64_t>& present)
{
    for (DeviceRecord& record : m_records) {
        if (record.driver && std::find(present.begin(), present.end(), record.key) == present.end()) {
            listener.OnUsbDeviceRemoved(record.driver.get());
            record = DeviceRecord{};
        }
    }
}

bool WinUsbDriverMgr::IsKnown(std::uint64_t key) const
{
    return std::any_of(m_records.begin(), m_records.end(),
                       [key](const DeviceRecord& record) { return record.driver && record.key == key; });
}

WinUsbDriverMgr::DeviceRecord* WinUsbDriverMgr::FreeRecord()
{
    const auto it = std::find_if(m_records.begin(), m_records.end(),
                                 [](const DeviceRecord& record) { return !record.driver; });
    return it == m_records.end() ? nullptr : &*it;
}

void WinUsbDriverMgr::ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver)
{
    for (DeviceRecord& record : m_records) {
        if (record.driver && (!driver || record.driver.get() == driver)) {
            listener.OnUsbDeviceRemoved(record.driver.get());
            record = DeviceRecord{};
        }
    }
}

void WinUsbDriverMgr::GetDrivers(std::vector<UsbDriver*>& drivers, int productId) const
{
    for (const DeviceRecord& record : m_records) {
        if (record.driver && (productId == -1 || record.driver->GetProductId() == productId))
            drivers.push_back(record.driver.get());
    }
}

UsbDriver* WinUsbDriverMgr::FindStashedDriver(UsbDriverEventHandler* listener, QString deviceName)
{
    const QString prefix = QStringLiteral("USB:");
    if (deviceName.size() <= prefix.size() || !deviceName.startsWith(prefix))
        return nullptr;
    bool parsed = false;
    const qint64 identity = deviceName.mid(prefix.size()).toLongLong(&parsed, 16);
    if (!parsed || identity == 0)
        return nullptr;
    for (const DeviceRecord& record : m_records) {
        if (record.driver && record.driver->IdentityNumber() == identity) {
            if (listener)
                listener->OnUsbDeviceArrived(record.driver.get());
            return record.driver.get();
        }
    }
    return nullptr;
}

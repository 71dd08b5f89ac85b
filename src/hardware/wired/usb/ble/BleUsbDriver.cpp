#include "hardware/wired/usb/ble/BleUsbDriver.h"

#include <QtCore/QDebug>

namespace {

constexpr int MakerVendorId = 0x0945;
constexpr int RequestPasses = 3;

}  // namespace

BleUsbDriver::BleUsbDriver() = default;

BleUsbDriver::~BleUsbDriver()
{
    if (m_protocol)
        m_protocol->Disconnect();
}

int BleUsbDriver::GetVendorId() const
{
    return MakerVendorId;
}

QString BleUsbDriver::GetDeviceName() const
{
    return m_protocol ? m_protocol->GetDeviceName() : QString();
}

bool BleUsbDriver::Open(const QString& deviceName)
{
    if (!m_protocol)
        m_protocol = std::make_unique<QuarvoBLEDriver>();
    if (!m_protocol->Connect(deviceName)) {
        m_protocol.reset();
        return false;
    }
    if (deviceName.contains(QLatin1String("Spectrometer"), Qt::CaseInsensitive))
        m_productId = SpectrometerProductId;
    else if (deviceName.contains(QLatin1String("460 Interface"), Qt::CaseInsensitive))
        m_productId = UniversalInterfaceProductId;
    else
        m_productId = -1;
    if (m_productId == -1) {
        m_protocol.reset();
        return false;
    }
    m_protocol->SetEventHandler(this);
    return true;
}

bool BleUsbDriver::IsLinkConnected()
{
    return m_protocol && m_protocol->IsDeviceConnected();
}

void BleUsbDriver::Reclaim()
{
    if (m_protocol)
        m_protocol->ReclaimDevice();
}

template <typename Request>
bool BleUsbDriver::Retried(const char* name, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                           Request&& send)
{
    if (!m_protocol)
        return false;
    std::lock_guard<std::mutex> locker(m_requestMutex);
    int result = -1;
    for (int pass = 0; pass < RequestPasses && result < 0; ++pass) {
        result = send(*m_protocol);
        if (result >= 0)
            break;
        qDebug("%s: BLE protocol failure (0x%02x %04x %04x), pass=%d", name, unsigned(request), unsigned(value),
               unsigned(index), pass);
        if (pass == RequestPasses - 1)
            m_protocol->Disconnect();
    }
    return result == 0;
}

bool BleUsbDriver::VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer,
                                   int length, int* actual)
{
    return Retried("VendorRequestIn", request, value, index, [&](QuarvoBLEDriver& protocol) {
        return protocol.UsbVendorRequestIn(request, value, index, static_cast<quint8*>(buffer), length, actual);
    });
}

bool BleUsbDriver::VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                    const void* data, int length)
{
    return Retried("VendorRequestOut", request, value, index, [&](QuarvoBLEDriver& protocol) {
        return protocol.UsbVendorRequestOut(request, value, index, static_cast<const quint8*>(data), length);
    });
}

#include "hardware/wired/usb/WinUsbDriver.h"

#include <cstdlib>

WinUsbDriver::WinUsbDriver(std::unique_ptr<Platform::UsbDeviceHandle> handle, int vendorId, int productId,
                           bool highSpeed)
    : m_handle(std::move(handle)),
      m_vendorId(vendorId),
      m_productId(productId),
      m_highSpeed(highSpeed),
      m_productString(m_handle ? QString::fromStdString(m_handle->ReadProductString()) : QString())
{
}

QString WinUsbDriver::GetDeviceName() const
{
    const std::int32_t identity = IdentityNumber();
    // The magnitude as 64 bits, so the most negative identity has one too.
    const qint64 magnitude = std::llabs(qint64(identity));
    return QStringLiteral("USB:%1%2").arg(identity < 0 ? "-" : "").arg(magnitude, 0, 16);
}

std::int32_t WinUsbDriver::IdentityNumber() const
{
    return std::int32_t(std::uint32_t(reinterpret_cast<std::uintptr_t>(this) & 0xFFFFFFFFu));
}

bool WinUsbDriver::VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer,
                                   int length, int* actual)
{
    int moved = 0;
    if (length < 0 || !m_handle->ControlIn(request, value, index, static_cast<std::uint8_t*>(buffer), length, moved))
        return false;
    if (actual)
        *actual = moved;
    return true;
}

bool WinUsbDriver::VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                    const void* data, int length)
{
    return length >= 0 && m_handle->ControlOut(request, value, index, static_cast<const std::uint8_t*>(data), length);
}

bool WinUsbDriver::ReadPipe(std::uint8_t endpoint, void* buffer, int length, int* actual)
{
    int moved = 0;
    if (length < 0 || !m_handle->Bulk(endpoint, static_cast<std::uint8_t*>(buffer), length, moved))
        return false;
    if (actual)
        *actual = moved;
    return true;
}

bool WinUsbDriver::WritePipe(std::uint8_t endpoint, const void* data, int length, int* actual)
{
    int moved = 0;
    // The bus does not write an OUT transfer's buffer.
    if (length < 0
        || !m_handle->Bulk(endpoint,
                           const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(data)), length, moved))
        return false;
    if (actual)
        *actual = moved;
    return true;
}

bool WinUsbDriver::ResetPipe(std::uint8_t endpoint)
{
    return m_handle->ClearHalt(endpoint);
}

bool WinUsbDriver::AbortPipe(std::uint8_t endpoint)
{
    return m_handle->Cancel(endpoint);
}

bool WinUsbDriver::SetPipeTimeout(std::uint8_t endpoint, int milliseconds)
{
    m_handle->SetTimeout(endpoint, milliseconds);
    return true;
}

#pragma once

#include <memory>

#include "hardware/wired/usb/UsbDriver.h"
#include "platform/usb/UsbBus.h"

// A device of the maker's on a USB cable, reached through the platform's USB
// bus (libusb on this platform). It owns its open handle; its manager owns
// it.
class WinUsbDriver final : public UsbDriver {
public:
    WinUsbDriver(std::unique_ptr<Platform::UsbDeviceHandle> handle, int vendorId, int productId, bool highSpeed);

    int GetVendorId() const override { return m_vendorId; }
    int GetProductId() const override { return m_productId; }
    bool IsHighSpeed() const override { return m_highSpeed; }
    // "USB:" and the identity number in lower-case hexadecimal, signed.
    QString GetDeviceName() const override;
    // Read from the device once, when the driver is made.
    QString GetProductString() const override { return m_productString; }
    int GetConnectionType() const override { return 1; }
    // The bus frame counter cannot be read here (the default -1).

    bool VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length,
                         int* actual) override;
    bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                          int length) override;
    bool ReadPipe(std::uint8_t endpoint, void* buffer, int length, int* actual) override;
    bool WritePipe(std::uint8_t endpoint, const void* data, int length, int* actual) override;
    bool ResetPipe(std::uint8_t endpoint) override;
    bool AbortPipe(std::uint8_t endpoint) override;
    // Always true, whether or not the bus took the time-out.
    bool SetPipeTimeout(std::uint8_t endpoint, int milliseconds) override;

    // The low 32 bits of the driver's address: it names the driver while
    // it lives.
    std::int32_t IdentityNumber() const;
    void SetProductId(int productId) { m_productId = productId; }

private:
    std::unique_ptr<Platform::UsbDeviceHandle> m_handle;
    int m_vendorId;
    int m_productId;
    bool m_highSpeed;
    QString m_productString;
};

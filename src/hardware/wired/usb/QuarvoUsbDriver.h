#pragma once

#include <array>
#include <memory>

#include "hardware/wired/usb/UsbDriver.h"
#include "platform/usb/KernelDeviceFiles.h"

// A device bound to the maker's own kernel USB driver, spoken to through its
// device I/O control codes. A second open of the device serves the
// companion driver, on which a reader thread can block without holding up
// vendor requests on the first.
class QuarvoUsbDriver final : public UsbDriver {
public:
    // The control codes of the kernel driver (device type 0x22).
    enum IoControlCode : std::uint32_t {
        kGetDeviceDescriptor = 0x222004,
        kResetPipe = 0x222035,
        kAbortPipe = 0x22203D,
        kBulkRead = 0x22204E,
        kBulkWrite = 0x222051,
        kGetFrameNumber = 0x222054,
        kVendorRequest = 0x222059,
        kGetPipeNumber = 0x222084,
    };

    // Either channel may be null (the second open may fail).
    QuarvoUsbDriver(std::unique_ptr<Platform::KernelDeviceChannel> control,
                    std::unique_ptr<Platform::KernelDeviceChannel> second);
    ~QuarvoUsbDriver() override;

    // Reads the 18-byte device descriptor for the ids; false when it does
    // not come whole.
    bool ReadIdentity();
    void SetProductId(int productId) { m_productId = productId; }

    int GetVendorId() const override { return m_vendorId; }
    int GetProductId() const override { return m_productId; }
    // The devices of this family run at full speed; the name is empty.
    int GetConnectionType() const override { return 1; }
    int GetCurrentFrameNumber() const override;
    bool VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length,
                         int* actual) override;
    bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                          int length) override;
    bool ReadPipe(std::uint8_t endpoint, void* buffer, int length, int* actual) override;
    bool WritePipe(std::uint8_t endpoint, const void* data, int length, int* actual) override;
    bool ResetPipe(std::uint8_t endpoint) override;
    bool AbortPipe(std::uint8_t endpoint) override;
    UsbDriver* GetSecondaryDriver() override;

private:
    struct PipeCacheEntry {
        int endpoint = 0;  // 0: free
        std::int32_t pipe = -1;
    };
    // A companion running on another driver's second channel.
    QuarvoUsbDriver(const QuarvoUsbDriver& owner, Platform::KernelDeviceChannel* channel);

    bool VendorRequest(bool deviceToHost, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                       void* buffer, int length, int* actual) const;
    bool PipeTransfer(std::uint32_t code, std::uint8_t endpoint, void* buffer, int length, int* actual);
    std::int32_t PipeNumber(std::uint8_t endpoint);

    std::unique_ptr<Platform::KernelDeviceChannel> m_ownedControl;
    std::unique_ptr<Platform::KernelDeviceChannel> m_ownedSecond;
    Platform::KernelDeviceChannel* m_control;
    std::unique_ptr<QuarvoUsbDriver> m_companion;
    int m_vendorId = 0;
    int m_productId = 0;
    std::array<PipeCacheEntry, 4> m_pipeCache{};
};

#include "hardware/wired/usb/QuarvoUsbDriver.h"

#include <cstring>

namespace {

// The kernel driver's vendor request record: direction, type vendor, then
// the setup fields, little-endian.
std::array<std::uint8_t, 10> KernelVendorRequestRecord(bool deviceToHost, std::uint8_t request, std::uint16_t value,
                                                       std::uint16_t index)
{
    return {std::uint8_t(deviceToHost ? 1 : 0), 2, 2, 0, request, 0, std::uint8_t(value), std::uint8_t(value >> 8),
            std::uint8_t(index), std::uint8_t(index >> 8)};
}

std::array<std::uint8_t, 4> KernelEndpointRecord(std::uint8_t endpoint)
{
    return {std::uint8_t(endpoint >> 7), std::uint8_t(endpoint & 0x0F), 2, 0};
}

}  // namespace

QuarvoUsbDriver::QuarvoUsbDriver(std::unique_ptr<Platform::KernelDeviceChannel> control,
                                 std::unique_ptr<Platform::KernelDeviceChannel> second)
    : m_ownedControl(std::move(control)), m_ownedSecond(std::move(second)), m_control(m_ownedControl.get())
{
}

QuarvoUsbDriver::QuarvoUsbDriver(const QuarvoUsbDriver& owner, Platform::KernelDeviceChannel* channel)
    : m_control(channel), m_vendorId(owner.m_vendorId), m_productId(owner.m_productId),
      m_pipeCache(owner.m_pipeCache)
{
}

// The companion borrows the second channel, so it goes first.
QuarvoUsbDriver::~QuarvoUsbDriver() = default;

bool QuarvoUsbDriver::ReadIdentity()
{
    std::uint8_t descriptor[18] = {};
    int returned = 0;
    if (!m_control || !m_control->IoControl(kGetDeviceDescriptor, nullptr, 0, descriptor, 18, returned)
        || returned != 18)
        return false;
    m_vendorId = descriptor[8] | (descriptor[9] << 8);
    m_productId = descriptor[10] | (descriptor[11] << 8);
    return true;
}

int QuarvoUsbDriver::GetCurrentFrameNumber() const
{
    std::uint8_t frame[4] = {};
    int returned = 0;
    if (!m_control || !m_control->IoControl(kGetFrameNumber, nullptr, 0, frame, 4, returned) || returned != 4)
        return -1;
    std::uint32_t value = 0;
    std::memcpy(&value, frame, 4);
    return int(value);
}

bool QuarvoUsbDriver::VendorRequest(bool deviceToHost, std::uint8_t request, std::uint16_t value,
                                    std::uint16_t index, void* buffer, int length, int* actual) const
{
    const std::array<std::uint8_t, 10> record = KernelVendorRequestRecord(deviceToHost, request, value, index);
    int returned = 0;
    const bool succeeded = m_control && length >= 0
                           && m_control->IoControl(kVendorRequest, record.data(), int(record.size()), buffer, length,
                                                   returned)
                           && returned <= length;
    if (actual)
        *actual = succeeded ? returned : 0;
    return succeeded;
}

bool QuarvoUsbDriver::VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer,
                                      int length, int* actual)
{
    return VendorRequest(true, request, value, index, buffer, length, actual);
}

bool QuarvoUsbDriver::VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                       const void* data, int length)
{
    // The kernel driver takes an OUT request's data through the output
    // buffer and only reads it.
    return VendorRequest(false, request, value, index, const_cast<void*>(data), length, nullptr);
}

std::int32_t QuarvoUsbDriver::PipeNumber(std::uint8_t endpoint)
{
    for (PipeCacheEntry& entry : m_pipeCache) {
        if (entry.endpoint == endpoint)
            return entry.pipe;
        if (entry.endpoint != 0)
            continue;
        const std::array<std::uint8_t, 4> record = KernelEndpointRecord(endpoint);
        std::int32_t pipe = -1;
        int returned = 0;
        if (m_control && m_control->IoControl(kGetPipeNumber, record.data(), 4, &pipe, 4, returned) && returned == 4) {
            entry = {endpoint, pipe};
            return pipe;
        }
    }
    return -1;
}

bool QuarvoUsbDriver::PipeTransfer(std::uint32_t code, std::uint8_t endpoint, void* buffer, int length, int* actual)
{
    const std::int32_t pipe = PipeNumber(endpoint);
    int returned = 0;
    if (!m_control || length < 0 || !m_control->IoControl(code, &pipe, 4, buffer, length, returned)
        || returned > length)
        return false;
    if (actual)
        *actual = returned;
    return true;
}

bool QuarvoUsbDriver::ReadPipe(std::uint8_t endpoint, void* buffer, int length, int* actual)
{
    return PipeTransfer(kBulkRead, endpoint, buffer, length, actual);
}

bool QuarvoUsbDriver::WritePipe(std::uint8_t endpoint, const void* data, int length, int* actual)
{
    // Sent through the output buffer, which the kernel driver only reads.
    return PipeTransfer(kBulkWrite, endpoint, const_cast<void*>(data), length, actual);
}

bool QuarvoUsbDriver::ResetPipe(std::uint8_t endpoint)
{
    return PipeTransfer(kResetPipe, endpoint, nullptr, 0, nullptr);
}

bool QuarvoUsbDriver::AbortPipe(std::uint8_t endpoint)
{
    return PipeTransfer(kAbortPipe, endpoint, nullptr, 0, nullptr);
}

UsbDriver* QuarvoUsbDriver::GetSecondaryDriver()
{
    if (m_companion)
        return m_companion.get();
    if (!m_ownedSecond)
        return this;
    m_companion.reset(new QuarvoUsbDriver(*this, m_ownedSecond.get()));
    return m_companion.get();
}

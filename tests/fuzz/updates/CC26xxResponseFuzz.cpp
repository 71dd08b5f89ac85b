// Responses of a CC26xx ROM boot loader behind a device's USB bridge: the
// status and chip-id reads stay inside what arrived, whatever the bytes, and
// a status comes only from a response that holds one.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "updates/protocols/CC26xxBootloader.h"

namespace {

// Answers each response read with the next piece of the input: a length
// byte, then that many bytes (as many as are left).
class ReplayedBootLoader final : public UsbDriver {
public:
    ReplayedBootLoader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool VendorRequestOut(std::uint8_t, std::uint16_t, std::uint16_t, const void*, int) override { return true; }
    bool VendorRequestIn(std::uint8_t, std::uint16_t, std::uint16_t, void* buffer, int length, int* actual) override
    {
        if (m_position >= m_size)
            return false;
        const int wanted = m_data[m_position++];
        const int count = std::min({wanted, length, int(m_size - m_position)});
        std::memcpy(buffer, m_data + m_position, std::size_t(count));
        m_position += std::size_t(count);
        *actual = count;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    FuzzSupport::EnsureEnvironment();
    ReplayedBootLoader device(data, size);
    CC26xxBootloader loader(&device);
    for (int round = 0; round < 8; ++round) {
        const quint32 status = loader.GetStatus();
        if (status != CC26xxBootloader::kNoStatus && (status > 0xFF || loader.GetReceived() < 3))
            std::abort();
        if (loader.GetReceived() > CC26xxBootloader::kBufferBytes)
            std::abort();
        const quint32 id = loader.GetChipId();
        if (id != 0 && loader.GetReceived() < 6)
            std::abort();
    }
    return 0;
}

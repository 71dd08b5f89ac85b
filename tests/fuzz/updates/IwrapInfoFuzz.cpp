// A Bluetooth module's answers to INFO and SET through the wired link's
// pass-through: the identity read stays inside the answers whatever their
// bytes, a name is at most 31 characters and an address text at most 17.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "updates/protocols/BluetoothModuleConfig.h"

namespace {

// The first input byte (times 16) splits the rest into the INFO answer and
// the SET answer; the read that empties the module's output gets nothing.
class ReplayedIwrapModule final : public UsbDriver {
public:
    ReplayedIwrapModule(const std::uint8_t* data, std::size_t size) : m_data(data + 1), m_size(size - 1)
    {
        m_split = std::min(std::size_t(data[0]) * 16, m_size);
    }

    bool VendorRequestOut(std::uint8_t, std::uint16_t, std::uint16_t, const void*, int) override { return true; }
    bool VendorRequestIn(std::uint8_t, std::uint16_t, std::uint16_t, void* buffer, int length,
                         int* actual) override
    {
        std::size_t from = 0;
        std::size_t to = 0;
        if (m_reads == 1)
            to = m_split;
        else if (m_reads == 2)
            from = m_split, to = m_size;
        ++m_reads;
        const int count = std::min(length, int(to - from));
        std::memcpy(buffer, m_data + from, std::size_t(std::max(count, 0)));
        if (actual)
            *actual = std::max(count, 0);
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_split = 0;
    int m_reads = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 9000)
        return 0;
    FuzzSupport::EnsureEnvironment();
    Platform::SimulatedClock clock;
    Platform::InstallClock(&clock);
    ReplayedIwrapModule device(data, size);
    QuadrinDriver link(&device);
    BluetoothModuleConfig config(&link);
    config.ReadInfo();
    if (config.Name().size() > BluetoothModuleConfig::kMaxNameCharacters)
        std::abort();
    if (config.AddressText().size() > 17)
        std::abort();
    if (config.Response().size() >= BluetoothModuleConfig::kResponseBytes)
        std::abort();
    Platform::InstallClock(nullptr);
    return 0;
}

// A Bluetooth module's output through the wired link's pass-through: packet
// reading keeps every packet inside its buffer whatever the bytes, and a
// DFU status request takes only a reply that holds its six bytes.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "updates/protocols/BluetoothModuleDfu.h"

namespace {

// Answers each pass-through read with the next piece of the input: a
// length byte, then that many bytes (as many as are left); writes go
// nowhere.
class ReplayedModule final : public UsbDriver {
public:
    ReplayedModule(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool VendorRequestOut(std::uint8_t, std::uint16_t, std::uint16_t, const void*, int) override { return true; }
    bool VendorRequestIn(std::uint8_t, std::uint16_t, std::uint16_t index, void* buffer, int length,
                         int* actual) override
    {
        if (actual)
            *actual = 0;
        if (index != 0x1400 || m_position >= m_size)
            return true;
        const int wanted = m_data[m_position++] * 8;
        const int count = std::min({wanted, length, int(m_size - m_position)});
        std::memcpy(buffer, m_data + m_position, std::size_t(count));
        m_position += std::size_t(count);
        if (actual)
            *actual = count;
        return true;
    }
    void Rewind() { m_position = 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return 0;
    FuzzSupport::EnsureEnvironment();
    Platform::SimulatedClock clock;
    Platform::InstallClock(&clock);
    ReplayedModule device(data, size);
    QuadrinDriver link(&device);
    BluetoothModuleDfu dfu;
    dfu.SetDriver(&link);
    device.Rewind();
    BcspPacket packet;
    // A silent read ends one call, not the module's output.
    for (int call = 0; call < 64; ++call) {
        if (dfu.ReadPacket(packet) && (packet.length < 0 || packet.length > BcspPacket::kMaxPayload || packet.channel > 15 || packet.seq > 7))
            std::abort();
    }
    device.Rewind();
    BluetoothModuleDfu::DfuStatus status;
    if (dfu.DfuGetStatus(status) && (status.state > 0xFF || status.pollTimeout > 0xFFFFFF))
        std::abort();
    Platform::InstallClock(nullptr);
    return 0;
}

// The handheld logger's answers to a staged copy: status words and the
// read-back of the stage, replayed from the input. Whatever the logger
// says, the copy ends within its polls with a result and a code that
// agree, and its progress never goes backwards past the start.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "updates/programmer/FirmwarePause.h"
#include "updates/programmer/QuadrinProgrammer.h"

namespace {

// The status request takes the input's next four bytes (failing when it
// is spent); a read-back takes the next byte: 0 echoes what was written
// there, anything else answers that byte throughout.
class ReplayedLogger final : public UsbDriver {
public:
    ReplayedLogger(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t, const void* data,
                          int length) override
    {
        if (request == 0xA0 && data && length > 0 && value + length <= int(m_staged.size()))
            std::memcpy(m_staged.data() + value, data, std::size_t(length));
        return true;
    }
    bool VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length,
                         int* actual) override
    {
        if (m_position >= m_size)
            return false;
        if (request == 0xFB && index >> 8 == 0x19) {
            const int count = std::min<int>({4, length, int(m_size - m_position)});
            std::memcpy(buffer, m_data + m_position, std::size_t(count));
            m_position += std::size_t(count);
            if (actual)
                *actual = count;
            return count == 4;
        }
        const std::uint8_t mode = m_data[m_position++];
        if (mode == 0 && value + length <= int(m_staged.size()))
            std::memcpy(buffer, m_staged.data() + value, std::size_t(length));
        else
            std::memset(buffer, mode, std::size_t(length));
        if (actual)
            *actual = length;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    // By the low half of the address: the stage and the destination share
    // their offsets.
    std::vector<std::uint8_t> m_staged = std::vector<std::uint8_t>(0x10000);
};

class CountedFirmwarePause final : public FirmwarePause {
public:
    void Pause(int milliseconds) override { waited += milliseconds; }
    long long waited = 0;
};

class ProgressWatch final : public ZEventHandlerHost {
public:
    void OnProgress(int percent) { lowest = std::min(lowest, percent); }
    int lowest = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    FuzzSupport::EnsureEnvironment();
    ReplayedLogger logger(data + 1, size - 1);
    QuadrinDriver link(&logger);
    link.SetWaiter([](int) {});
    CountedFirmwarePause pause;
    QuadrinProgrammer programmer(pause);
    ProgressWatch watch;
    programmer.Progress.AddHandler(
        ZOneArgDelegate<ProgressWatch, ProgressWatch, int>(&watch, &ProgressWatch::OnProgress));
    programmer.SetLink(&link);
    programmer.SetImageBytes(QByteArray(5000, '\x5A'));
    const int kind = data[0] % 3;
    const bool written = kind == 0   ? programmer.WriteQvxFpgaConfig()
                         : kind == 1 ? programmer.WriteQvxPowerManager()
                                     : programmer.WriteQvxMainFirmware(true);
    if (!written && programmer.GetError() == 0)
        std::abort();
    // One-second polls: at most the start and end waits of the main firmware.
    if (pause.waited > (180 + 200) * 1000LL || watch.lowest < 0)
        std::abort();
    return 0;
}

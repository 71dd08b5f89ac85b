// Everything a wireless sensor notifies is outside input: the bytes are cut
// into notifications (characteristic id, packet) and fed to a protocol driver
// while its commands wait for answers and its channels' samples are read.
// Each command the driver writes is answered at once by the next
// notification; between commands one more arrives unasked. A ticker moves
// the simulated clock on, so commands nobody answers time out.
//
// Input: records [selector][length][bytes]. Selector bits 0..2 are the
// service (5 to 7 lie beyond the channels), bits 3..5 the characteristic,
// bit 6 gives the id another top byte than the maker's, bit 7 puts the code
// of the command last written into byte 2.
#include "hardware/bluetooth/QuarvoBLEDriver.h"

#include "fuzz/support/FuzzEnvironment.h"
#include "platform/clock/SimulatedClock.h"

#include <QtCore/QThread>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

// A link whose answers are the fuzz input's records.
class RecordedNotificationsDevice final : public IBLEDevice {
public:
    RecordedNotificationsDevice(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool SendData(quint32 characteristicId, const quint8* bytes, int length, bool) override
    {
        if (length <= 0 || bytes == nullptr)
            std::abort();
        if ((characteristicId & 0xFF) == 2) {
            m_lastCode = bytes[0];
            DeliverNext();
        }
        return true;
    }

    // Feeds the next record; false when the input is used up.
    bool DeliverNext()
    {
        if (m_offset + 2 > m_size)
            return false;
        const quint8 selector = m_data[m_offset];
        const std::size_t length = std::min<std::size_t>(m_data[m_offset + 1], m_size - m_offset - 2);
        // Exactly the packet's length, so a read past it is caught.
        std::vector<quint8> packet(m_data + m_offset + 2, m_data + m_offset + 2 + length);
        m_offset += 2 + length;
        if ((selector & 0x80) && packet.size() >= 3)
            packet[2] = m_lastCode;
        const quint32 top = (selector & 0x40) ? 0x4B000000u : 0x4A000000u;
        const quint32 id = top | quint32(selector & 7) << 8 | quint32((selector >> 3) & 7);
        RaiseDataReceived(id, packet.empty() ? nullptr : packet.data(), int(packet.size()));
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    quint8 m_lastCode = 0;
};

void ReadAllChannels(QuarvoBLEDriver& driver)
{
    quint8 samples[256];
    for (int channel = -1; channel <= 4; ++channel)
        for (int sampleSize : {1, 3, 7})
            if (driver.ReadSamples(channel, samples, int(sizeof samples), sampleSize) % sampleSize != 0)
                std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    Platform::SimulatedClock clock;
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop.load()) {
            clock.AdvanceToEarliestDeadline();
            QThread::usleep(500);
        }
    });
    {
        RecordedNotificationsDevice device(data, size);
        QuarvoBLEDriver driver;
        driver.AttachDevice(&device);
        driver.SetTriggerMode(1, 1, 0, 0, 0, 0);
        quint8 buffer[32] = {};
        int count = 0;
        int first = 0, second = 0;
        bool flag = false, other = false;
        QString text;
        BLEConnectionInfo info;
        std::array<int, 4> stepper{};
        const QuarvoBLEDriver::OdoCapCoefficients coefficients{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
        const std::vector<std::function<void()>> commands = {
            [&] { driver.GetConnectionInfo(info); },
            [&] { driver.GetLogStatus(); },
            [&] { driver.GetFirmwareVersion(first, second, &text); },
            [&] { driver.ReadNvr(3, buffer, 16, &count); },
            [&] { driver.ReadDeviceName(1); },
            [&] { driver.ReadOneSample(0, buffer, 16); },
            [&] { driver.CustomGetStepperInfo(stepper); },
            [&] { driver.CustomGetServoInfo(flag, other); },
            [&] { driver.CustomReadInput(flag, first); },
            [&] { driver.ReadGlyphetStatus(flag, first, other); },
            [&] { driver.SetAccessoryPort(1); },
            [&] { driver.SendAccessoryCommand(buffer, 4); },
            [&] { driver.XferQuadrinSpiData(0, buffer, 4, buffer, 20); },
            [&] { driver.ReadOdoProbeInfo(first, second, text); },
            [&] { driver.WriteOdoCapCoefficients(coefficients); },
            [&] { driver.SendJtagBits(70, buffer, buffer, buffer); },
            [&] { driver.SendSyncEvents(2, 0, 0); },
            [&] { driver.RequestSensorIdQuick(1, 100); },
        };
        for (const auto& command : commands) {
            command();
            device.DeliverNext();
            ReadAllChannels(driver);
        }
        while (device.DeliverNext())
            ReadAllChannels(driver);
    }
    stop = true;
    ticker.join();
    return 0;
}

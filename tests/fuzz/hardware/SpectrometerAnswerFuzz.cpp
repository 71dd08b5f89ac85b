// Everything a spectrometer answers is outside input: its status, texts,
// serial number, calibration block, framed packets and spectra. The bytes
// are replayed by a device on the simulated bus, one answer per IN transfer,
// while a spectrometer interface attaches, takes a dark and a reference,
// sets its integration time automatically and reads spectra.
//
// Input: one byte choosing the model (the maker's own, a bulk model at full
// or high speed, the Vexilume), then answers, each a little-endian 16-bit
// length and that many bytes (cut at the end of the input).
#include "hardware/wired/spectrometer/OOInterface.h"
#include "hardware/wired/spectrometer/OOSpectrometer.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Answers every IN transfer with the next recorded answer; OUT transfers
// are taken. Nothing left: the transfer fails.
class ReplayedSpectrometer final : public Platform::SimulatedUsbDevice {
public:
    ReplayedSpectrometer(int productId, const std::uint8_t* data, std::size_t size) : m_productId(productId)
    {
        std::size_t at = 0;
        while (at + 2 <= size) {
            const std::size_t length = data[at] | (data[at + 1] << 8);
            at += 2;
            const std::size_t taken = std::min(length, size - at);
            m_answers.emplace_back(reinterpret_cast<const char*>(data + at), int(taken));
            at += taken;
        }
    }
    std::array<std::uint8_t, 18> Descriptor() const override
    {
        std::array<std::uint8_t, 18> descriptor{18, 1};
        descriptor[10] = std::uint8_t(m_productId);
        descriptor[11] = std::uint8_t(m_productId >> 8);
        return descriptor;
    }
    bool OnControlIn(std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t* buffer, int length,
                     int& actual) override
    {
        return Answer(buffer, length, actual);
    }
    bool OnControlOut(std::uint8_t, std::uint16_t, std::uint16_t, const std::uint8_t*, int) override { return true; }
    bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override
    {
        if (!(endpoint & 0x80)) {
            actual = length;
            return true;
        }
        return Answer(buffer, length, actual);
    }

private:
    bool Answer(std::uint8_t* buffer, int length, int& actual)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_answers.empty())
            return false;
        const QByteArray answer = m_answers.front();
        m_answers.pop_front();
        actual = std::min(length, int(answer.size()));
        std::memcpy(buffer, answer.constData(), std::size_t(actual));
        return true;
    }

    int m_productId;
    std::mutex m_mutex;
    std::deque<QByteArray> m_answers;
};

struct FuzzedModel {
    int productId;
    int interfaceType;
    bool highSpeed;
};

constexpr FuzzedModel FuzzedModels[] = {
    {0x0020, 20, false},
    {0x1022, 12, false},
    {0x1022, 12, true},
    {0x1002, 12, false},
    {0x8866, 27, false},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    if (size < 1)
        return 0;
    const FuzzedModel& model = FuzzedModels[data[0] % std::size(FuzzedModels)];
    ReplayedSpectrometer device(model.productId, data + 1, size - 1);
    Platform::SimulatedUsbBus bus;
    const std::uint64_t key = bus.Plug(device);
    {
        WinUsbDriver driver(bus.Open(key), 0x2457, model.productId, model.highSpeed);
        OOInterface interface(model.interfaceType, {}, [](int) {});
        if (interface.AttachUsbDriver(&driver)) {
            interface.TakeDark();
            interface.TakeReference();
            interface.AutoSetIntegrationTime();
            interface.SetWavelength(500.0);
            interface.SetBandwidth(4.0);
        }
        QVector<double> spectrum;
        interface.Spectrometer().ReadSpectrum(spectrum);
        QString text;
        interface.Spectrometer().ReadInfoString(1, text);
        interface.Spectrometer().ReadSerialNumber(text);
        interface.AttachUsbDriver(nullptr);
    }
    bus.Unplug(key);
    return 0;
}

// Bytes from the older interfaces as they come off the line: the sample
// stream of either model under any entry layout, the larger model's
// inquiry reply, the smaller model's identify reply and download echoes,
// and its firmware file. Every record and reply is read within the bytes
// there, whole records are delivered with the values they hold, and nothing
// crashes.
//
// Input: byte 0 chooses the stream entries (two bits a kind for up to four
// entries), byte 1 how the stream is cut into reads; the rest is the
// stream, which also serves as the replies and the file.
#include "core/firmware/FirmwareImage.h"
#include "hardware/wired/older/FakeSerialLine.h"
#include "hardware/wired/older/Kv300Driver.h"
#include "hardware/wired/older/Kv710SerialDriver.h"
#include "hardware/wired/older/LinkPause.h"
#include "hardware/wired/older/OlderStreamParser.h"
#include "platform/clock/SimulatedClock.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Aborts on a delivery that could not have come from whole records of one
// buffer.
class CheckingOlderStreamSink final : public OlderStreamSink {
public:
    void OnAnalogSamples(int channel, const double* values, int valuesPerSample, int samples) override
    {
        CheckBlock(channel, samples);
        if (valuesPerSample < 1 || valuesPerSample > 2)
            std::abort();
        for (int i = 0; i < valuesPerSample * samples; ++i) {
            if (!std::isfinite(values[i]) || std::fabs(values[i]) > 20.0)
                std::abort();
        }
    }
    void OnCountDifferences(int channel, const std::int32_t* differences, int samples) override
    {
        CheckBlock(channel, samples);
        for (int i = 0; i < samples; ++i) {
            if (differences[i] > 65535 || differences[i] < -65535)
                std::abort();
        }
    }
    void OnDigitalValues(int channel, const std::int16_t*, int samples) override { CheckBlock(channel, samples); }
    void OnInputsChanged(unsigned changed, unsigned state, double seconds) override
    {
        if (changed > 15 || state > 15 || seconds < 0.0)
            std::abort();
    }
    void OnCount(unsigned selector, std::uint16_t) override
    {
        if (selector > 15)
            std::abort();
    }
    void OnOverflowMarker() override {}

private:
    static void CheckBlock(int channel, int samples)
    {
        if (channel < 0 || channel > 8 || samples < 1 || samples > OlderStreamParser::kBufferSize / 3)
            std::abort();
    }
};

// Replies with the next slice of the input to whatever the host sends.
class ScriptedPeer final : public SimDevices::SimulatedSerialPeer {
public:
    ScriptedPeer(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::vector<std::uint8_t> Receive(const std::uint8_t*, int length) override
    {
        const std::size_t take = std::min(m_size - m_at, std::size_t(length) + 30);
        std::vector<std::uint8_t> reply(m_data + m_at, m_data + m_at + take);
        m_at += take;
        if (m_at == m_size)
            m_at = 0;
        return reply;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

void ParseStream(std::uint8_t layout, std::uint8_t cut, const std::uint8_t* stream, std::size_t size)
{
    std::vector<OlderStreamParser::Entry> entries;
    for (int i = 0; i < 4 && (layout >> (2 * i)) != 0; ++i)
        entries.push_back({OlderStreamParser::EntryKind((layout >> (2 * i)) & 3), i, i % 2 == 0 ? 1.0 : 10.0});
    if (layout & 0x80)
        entries.push_back({OlderStreamParser::EntryKind::Digital, 7, 1.0});
    OlderStreamParser parser;
    parser.SetEntries(entries);
    CheckingOlderStreamSink sink;
    const std::size_t step = std::size_t(cut % 64) + 1;
    for (std::size_t at = 0; at < size; at += step) {
        const int chunk = int(std::min({step, size - at, std::size_t(parser.FreeCount())}));
        std::copy(stream + at, stream + at + chunk, parser.FreeSpace());
        parser.Accept(chunk, sink);
        if (parser.Held() < 0 || parser.Held() > OlderStreamParser::kBufferSize)
            std::abort();
    }
}

void TalkToDrivers(const std::uint8_t* replies, std::size_t size)
{
    Platform::SimulatedClock clock;
    const LinkPause::Pause previous = LinkPause::Install([&clock](int ms) { clock.AdvanceMilliseconds(ms); });
    ScriptedPeer peer(replies, size);
    OlderTestSupport::FakeSerialLine line(&peer, clock);
    QString vendor, product, revision;
    Kv710SerialDriver(&line).Inquiry(vendor, product, revision);
    if (revision.size() > 4 || product.size() > 16 || vendor.size() > 8)
        std::abort();
    Kv300Driver kv300(&line);
    bool fromRam = false;
    kv300.Identify(&fromRam);
    const std::uint8_t image[300] = {};
    kv300.WriteMemory(512, image, int(sizeof image));
    LinkPause::Install(previous);
}

void ReadFirmwareFile(const std::uint8_t* bytes, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Kv300Ram.S28"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(reinterpret_cast<const char*>(bytes), qint64(size));
    file.close();
    QByteArray image(16384, '\0');
    FirmwareImage reader;
    if (reader.ReadFile(path, image, 512, 16384) && image.size() > 16384)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    ParseStream(data[0], data[1], data + 2, size - 2);
    if (size > 2) {
        TalkToDrivers(data + 2, size - 2);
        ReadFirmwareFile(data + 2, size - 2);
    }
    return 0;
}

// The universal interface's block stream is outside input: whatever blocks
// come, the reader and decoder must stay inside the bytes that came, tell
// only channels the interface has and never more values than the payload
// holds, and end the blocks at an overflow or disconnect.
//
// Input: one byte choosing the model (bit 7), the test gain (bit 6) and the
// number of scan entries (bits 0-3, at most 10), then the stream bytes.
#include "hardware/wired/universal/Nx630BlockDecoder.h"
#include "hardware/wired/universal/Nx630BlockReader.h"
#include "hardware/wired/universal/Nx630ChannelMap.h"
#include "sim/devices/universal/SimulatedBlockStream.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int ChannelCount = 52;

// Checks every call against the block it came from.
class CheckingBlockSink final : public Nx630BlockSink {
public:
    void OnAnalogValues(int channel, const double* values, const double* second, int count) override
    {
        if (channel < 0 || channel >= ChannelCount || count < 0 || count * 2 > length)
            std::abort();
        for (int k = 0; k < count; ++k) {
            if (std::isnan(values[k]) || (second && std::isnan(second[k])))
                std::abort();
        }
    }
    void OnMinuteTick() override {}
    void OnDigitalEvent(int channel, int kind, std::uint32_t value) override
    {
        if (channel < firstDigital || channel > lastDigital || kind < 0 || kind > 3 || value > 0x03FFFFFF)
            std::abort();
    }
    void OnChannelValue(int channel, double) override
    {
        if (channel < 0 || channel >= ChannelCount)
            std::abort();
    }
    void OnPortData(int port, const std::uint8_t*, int bytes) override
    {
        if (port < 0 || port > 3 || bytes != length)
            std::abort();
    }
    void OnTriggerPosition(std::uint32_t) override {}
    void OnTriggerFired() override {}
    void OnDeviceOverflow() override { ended = true; }
    void OnSensorDisconnect(std::int32_t) override { ended = true; }

    int length = 0;
    int firstDigital = 0;
    int lastDigital = 0;
    bool ended = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    if (size < 1 || size > FuzzSupport::MaxInputSize)
        return 0;
    const bool larger = (data[0] & 0x80) != 0;
    const Nx630ChannelMap& map = Nx630ChannelMap::Of(larger);
    Nx630BlockDecoder::Settings settings;
    settings.larger = larger;
    settings.adc = Nx630Calibration::AdcScale::ForTestGain((data[0] & 0x40) != 0);
    const int entries = std::min(data[0] & 0x0F, 10);
    for (int j = 0; j < entries; ++j)
        settings.entries.push_back({j == 0 && larger ? 11 : map.analogInputs.first + j, 0.001 * j, 1.5});
    settings.spacing = 5e-6;
    settings.period = 1e-3;
    settings.channelCount = ChannelCount;
    settings.firstDigital = map.digital.first;
    settings.lastDigital = map.digital.last;
    settings.channelScales.assign(ChannelCount, 2.0);
    static Nx630BlockDecoder decoder;
    decoder.Configure(settings);

    SimulatedDevices::MemoryByteSource source(data + 1, size - 1);
    Nx630BlockReader reader;
    CheckingBlockSink sink;
    sink.firstDigital = settings.firstDigital;
    sink.lastDigital = settings.lastDigital;
    for (;;) {
        const int waiting = source.BytesWaiting();
        const Nx630BlockReader::Step step = reader.Next(source);
        if (source.BytesWaiting() > waiting)
            std::abort();
        if (step == Nx630BlockReader::Step::NeedMore || step == Nx630BlockReader::Step::InvalidHeader)
            break;
        if (step != Nx630BlockReader::Step::Block)
            continue;
        sink.length = reader.Length();
        if (!decoder.Decode(reader.Type(), reader.Payload(), reader.Length(), sink)) {
            if (!sink.ended)
                std::abort();
            break;
        }
    }
    return 0;
}

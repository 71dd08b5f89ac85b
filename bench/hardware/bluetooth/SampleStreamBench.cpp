// A wireless channel's sample road: packets of 20 and of 140 bytes through
// the driver's ProcessSamplePacket, each followed by ReadSamples, in order and
// with 5 % loss (every twentieth packet arrives as a retransmission after the
// next one), beside a memcpy of the same payloads into one buffer. Counters:
// heap allocations per packet after the warm-up.

#include "hardware/bluetooth/QuarvoBLEDriver.h"

#include "support/HeapAllocations.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace SampleStreamBenchmarks {

namespace {

constexpr int kPacketsPerIteration = 640;
constexpr int kLossPeriod = 20;

// A link that answers the packet-size probe at once and takes every write.
class AnsweringLink final : public IBLEDevice {
public:
    bool SendData(quint32, const quint8* bytes, int length, bool) override
    {
        if (length > 0 && bytes[0] == SensorCommand::ProbeMaxPacketSize) {
            std::vector<quint8> answer(140, 0);
            answer[0] = SensorPacket::GenericResponse;
            answer[2] = SensorCommand::ProbeMaxPacketSize;
            RaiseDataReceived(SensorPacket::CharacteristicId(0, SensorPacket::ResponseCharacteristic), answer.data(),
                              int(answer.size()));
        }
        return true;
    }
};

// The packets of one iteration, in arrival order.
std::vector<std::vector<quint8>> ArrivalOrder(int packetBytes, bool lossy)
{
    std::vector<std::vector<quint8>> packets;
    for (int index = 0; index < kPacketsPerIteration; ++index) {
        std::vector<quint8> packet(static_cast<size_t>(packetBytes), 0);
        packet[0] = quint8(index & 31);
        for (int i = 1; i < packetBytes; ++i)
            packet[size_t(i)] = quint8(index + i);
        packets.push_back(std::move(packet));
    }
    if (lossy)
        for (int index = kLossPeriod / 2; index + 1 < kPacketsPerIteration; index += kLossPeriod) {
            std::swap(packets[size_t(index)], packets[size_t(index + 1)]);
            packets[size_t(index + 1)][0] |= 0x80;
        }
    return packets;
}

void StreamThroughDriver(benchmark::State& state, int packetBytes, bool lossy)
{
    AnsweringLink link;
    QuarvoBLEDriver driver;
    driver.AttachDevice(&link);
    const std::vector<std::vector<quint8>> packets = ArrivalOrder(packetBytes, lossy);
    std::vector<quint8> samples(4096);
    // Warm-up: the cache entries and the sample buffer reach their size.
    for (int lap = 0; lap < 2; ++lap)
        for (const auto& packet : packets) {
            driver.ProcessSamplePacket(0, packet.data(), int(packet.size()));
            driver.ReadSamples(0, samples.data(), int(samples.size()), 1);
        }
    long long allocations = 0;
    long long packetsProcessed = 0;
    for (auto _ : state) {
        // Counted around the packets only, not the framework's own work.
        const long long allocationsBefore = HeapAllocationCount();
        for (const auto& packet : packets) {
            driver.ProcessSamplePacket(0, packet.data(), int(packet.size()));
            benchmark::DoNotOptimize(driver.ReadSamples(0, samples.data(), int(samples.size()), 1));
        }
        allocations += HeapAllocationCount() - allocationsBefore;
        packetsProcessed += kPacketsPerIteration;
    }
    state.SetBytesProcessed(packetsProcessed * (packetBytes - 1));
    state.counters["allocations/packet"] = double(allocations) / double(packetsProcessed);
    state.counters["ns/packet"] = benchmark::Counter(double(packetsProcessed),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void CopyPayloads(benchmark::State& state, int packetBytes)
{
    const std::vector<std::vector<quint8>> packets = ArrivalOrder(packetBytes, false);
    std::vector<quint8> samples(4096);
    long long packetsProcessed = 0;
    for (auto _ : state) {
        for (const auto& packet : packets) {
            std::memcpy(samples.data(), packet.data() + 1, size_t(packetBytes - 1));
            benchmark::ClobberMemory();
        }
        packetsProcessed += kPacketsPerIteration;
    }
    state.SetBytesProcessed(packetsProcessed * (packetBytes - 1));
    state.counters["ns/packet"] = benchmark::Counter(double(packetsProcessed),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SampleStreamInOrder(benchmark::State& state)
{
    StreamThroughDriver(state, int(state.range(0)), false);
}
void BM_SampleStreamLossy(benchmark::State& state)
{
    StreamThroughDriver(state, int(state.range(0)), true);
}
void BM_SampleStreamMemcpy(benchmark::State& state)
{
    CopyPayloads(state, int(state.range(0)));
}

BENCHMARK(BM_SampleStreamInOrder)->Arg(20)->Arg(140);
BENCHMARK(BM_SampleStreamLossy)->Arg(20)->Arg(140);
BENCHMARK(BM_SampleStreamMemcpy)->Arg(20)->Arg(140);

}  // namespace

}  // namespace SampleStreamBenchmarks

// The link adapter's receiving side over a generated stream: 8 MiB of stream
// data in frames of 512 data bytes, read from the link in 8,192-byte chunks
// and taken out of the stream buffer as they come, against memcpy moving the
// same link bytes: chunk by chunk into one read buffer (which stays in the
// first-level cache), and the whole stream into a buffer of its size.

#include "hardware/wired/usb/tarvex/IapLinkReceiver.h"
#include "sim/devices/serial/SimulatedLinkAdapter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/HeapAllocations.h"

namespace IapFrameBenchmarks {

namespace {

constexpr int kFrameDataBytes = 512;
constexpr int kReadChunkBytes = 8192;
constexpr long kStreamDataBytes = 8L * 1024 * 1024;

std::vector<std::uint8_t> GeneratedLinkBytes()
{
    QByteArray data(kFrameDataBytes, '\0');
    for (int i = 0; i < kFrameDataBytes; ++i)
        data[i] = char(i * 29);
    const QByteArray frame = SimulatedLinkAdapter::PacketFrame(0x42, 0x08, data);
    std::vector<std::uint8_t> link;
    for (long sent = 0; sent < kStreamDataBytes; sent += kFrameDataBytes)
        link.insert(link.end(), frame.cbegin(), frame.cend());
    return link;
}

void BM_IapReceiverStream(benchmark::State& state)
{
    const std::vector<std::uint8_t> link = GeneratedLinkBytes();
    std::vector<std::uint8_t> taken(IapLinkReceiver::StreamBufferBytes);
    IapLinkReceiver receiver([] {});
    const long long allocationsBefore = HeapAllocationCount();
    for (auto _ : state) {
        long delivered = 0;
        for (std::size_t offset = 0; offset < link.size(); offset += kReadChunkBytes) {
            const int chunk = int(std::min<std::size_t>(kReadChunkBytes, link.size() - offset));
            receiver.Feed(link.data() + offset, chunk);
            delivered += receiver.TakeStream(taken.data(), int(taken.size()));
        }
        benchmark::DoNotOptimize(taken.data());
        benchmark::DoNotOptimize(delivered);
    }
    state.counters["allocations"] = double(HeapAllocationCount() - allocationsBefore);
    state.SetBytesProcessed(state.iterations() * long(link.size()));
}
BENCHMARK(BM_IapReceiverStream)->Unit(benchmark::kMillisecond);

void BM_MemcpyLinkBytes(benchmark::State& state)
{
    const std::vector<std::uint8_t> link = GeneratedLinkBytes();
    std::vector<std::uint8_t> taken(kReadChunkBytes);
    for (auto _ : state) {
        for (std::size_t offset = 0; offset < link.size(); offset += kReadChunkBytes) {
            const std::size_t chunk = std::min<std::size_t>(kReadChunkBytes, link.size() - offset);
            std::memcpy(taken.data(), link.data() + offset, chunk);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(taken.data());
    }
    state.SetBytesProcessed(state.iterations() * long(link.size()));
}
BENCHMARK(BM_MemcpyLinkBytes)->Unit(benchmark::kMillisecond);

void BM_MemcpyWholeStream(benchmark::State& state)
{
    const std::vector<std::uint8_t> link = GeneratedLinkBytes();
    std::vector<std::uint8_t> copy(link.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), link.data(), link.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * long(link.size()));
}
BENCHMARK(BM_MemcpyWholeStream)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace IapFrameBenchmarks

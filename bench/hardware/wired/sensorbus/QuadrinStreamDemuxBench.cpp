// The reader thread's sorting of the sample stream: 10 MB of four-channel
// frames (payloads of 1-512 bytes) cut into reads at random offsets, sorted
// into 256 KiB FIFOs that are emptied as they fill, against memcpy of the
// same bytes into one buffer.

#include "hardware/wired/sensorbus/QuadrinStreamDemux.h"
#include "hardware/wired/usb/ByteRingBuffer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace QuadrinStreamDemuxBenchmarks {

namespace {

// Measures the sorting of a framed byte stream into one FIFO per channel, next to a plain copy of
// the same bytes. Both sides share one generated stream and one list of read sizes, so they see
// identical cuts, many of them inside a frame. The sorting side keeps its demultiplexer and FIFOs
// across passes and resets only the demultiplexer. Throughput counts frame headers as well as
// payload on both sides.
constexpr std::size_t kStreamBytes = 10'000'000;
constexpr int kChannels = 4;
constexpr int kFifoBytes = 0x40000;
// Also the room kept free in each FIFO: one holding more than 262,144 - 4,096 = 258,048 bytes is
// cleared before a read, so a read that goes wholly to one channel still fits.
constexpr int kMaxReadBytes = 4096;

struct Stream {
    std::vector<std::uint8_t> bytes;
    std::vector<int> cuts;
};

const Stream& TestStream()
{
    static const Stream stream = [] {
        Stream s;
        std::mt19937 random(62);
        // Only whole frames are added, so the stream ends on a frame boundary and runs past
        // kStreamBytes by less than one frame.
        while (s.bytes.size() < kStreamBytes) {
            const int length = 1 + int(random() % 512);
            s.bytes.push_back(0xC3);
            s.bytes.push_back(std::uint8_t(random() % kChannels));
            // The length goes low byte first: 512 is stored as 00 02.
            s.bytes.push_back(std::uint8_t(length));
            s.bytes.push_back(std::uint8_t(length >> 8));
            for (int i = 0; i < length; ++i)
                s.bytes.push_back(std::uint8_t(random()));
        }
        // The last cut may reach past the end of the stream, so users of the cuts must clamp it to
        // the bytes that remain.
        for (std::size_t at = 0; at < s.bytes.size();) {
            const int read = 1 + int(random() % kMaxReadBytes);
            s.cuts.push_back(read);
            at += std::size_t(read);
        }
        return s;
    }();
    return stream;
}

void BM_DemultiplexStream(benchmark::State& state)
{
    const Stream& stream = TestStream();
    std::array<ByteRingBuffer, kChannels> storage;
    // Feed takes an array of pointers, which point into storage; storage must not move or go away
    // while they are in use.
    std::array<ByteRingBuffer*, kChannels> fifos{};
    for (int i = 0; i < kChannels; ++i) {
        storage[std::size_t(i)].Init(kFifoBytes);
        fifos[std::size_t(i)] = &storage[std::size_t(i)];
    }
    QuadrinStreamDemux demux;
    for (auto _ : state) {
        // The pass starts again at the first frame, so no parsing state may carry over from the
        // previous one.
        demux.Reset();
        std::size_t at = 0;
        for (const int cut : stream.cuts) {
            const int count = int(std::min<std::size_t>(std::size_t(cut), stream.bytes.size() - at));
            // The consumer empties the FIFOs between reads; Clear stands in.
            for (ByteRingBuffer& fifo : storage)
                if (fifo.Count() > kFifoBytes - kMaxReadBytes)
                    fifo.Clear();
            if (demux.Feed(stream.bytes.data() + at, count, fifos.data(), kChannels) != QuadrinStreamError::kNone)
                state.SkipWithError("stream error");
            at += std::size_t(count);
        }
        benchmark::DoNotOptimize(storage[0].Count());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.bytes.size()));
}
BENCHMARK(BM_DemultiplexStream)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state)
{
    const Stream& stream = TestStream();
    std::vector<std::uint8_t> target(kFifoBytes);
    for (auto _ : state) {
        std::size_t at = 0;
        std::size_t written = 0;
        for (const int cut : stream.cuts) {
            // A piece that would not fit starts again at the front instead of being split; at
            // 4,096 bytes at most, it then always fits the 256 KiB target.
            const std::size_t count = std::min<std::size_t>(std::size_t(cut), stream.bytes.size() - at);
            if (written + count > target.size())
                written = 0;
            std::memcpy(target.data() + written, stream.bytes.data() + at, count);
            written += count;
            at += count;
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace QuadrinStreamDemuxBenchmarks

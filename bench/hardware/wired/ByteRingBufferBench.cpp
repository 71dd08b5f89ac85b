// A reader thread's traffic through the stream ring: 16 MiB put in 512-byte
// USB packets into a 64 KiB ring and taken out in 4-byte granules of up to
// 4096 bytes, against a plain ring of two memcpy calls each way doing the
// same moves.

#include "hardware/wired/usb/ByteRingBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ByteRingBufferBenchmarks {

namespace {

constexpr int kRingCapacity = 64 * 1024;
constexpr int kPacketBytes = 512;
constexpr int kTakeBytes = 4096;
constexpr long kTotalBytes = 16L * 1024 * 1024;

// The same ring written as two copies each way, nothing else.
class MemcpyRing {
public:
    MemcpyRing() : m_storage(kRingCapacity) {}
    void Put(const std::uint8_t* data, int n)
    {
        const int first = std::min(n, kRingCapacity - m_write);
        std::memcpy(m_storage.data() + m_write, data, std::size_t(first));
        std::memcpy(m_storage.data(), data + first, std::size_t(n - first));
        m_write = (m_write + n) % kRingCapacity;
        m_count += n;
    }
    int Get(std::uint8_t* out, int n)
    {
        n = std::min(n, m_count);
        n -= n % 4;
        const int first = std::min(n, kRingCapacity - m_read);
        std::memcpy(out, m_storage.data() + m_read, std::size_t(first));
        std::memcpy(out + first, m_storage.data(), std::size_t(n - first));
        m_read = (m_read + n) % kRingCapacity;
        m_count -= n;
        return n;
    }

private:
    std::vector<std::uint8_t> m_storage;
    int m_write = 0;
    int m_read = 0;
    int m_count = 0;
};

template <typename Ring, typename PutFn, typename GetFn>
void MoveStream(benchmark::State& state, Ring& ring, PutFn put, GetFn get)
{
    std::vector<std::uint8_t> packet(kPacketBytes);
    for (int i = 0; i < kPacketBytes; ++i)
        packet[std::size_t(i)] = std::uint8_t(i * 13);
    std::vector<std::uint8_t> taken(kTakeBytes);
    // A reader's packet size is known only at run time; a constant would let
    // the compiler copy each packet inline, which no reader does.
    int packetBytes = kPacketBytes;
    benchmark::DoNotOptimize(packetBytes);
    for (auto _ : state) {
        long moved = 0;
        for (long sent = 0; sent < kTotalBytes; sent += packetBytes) {
            put(ring, packet.data(), packetBytes);
            // Taken every 7 packets, so the positions fall everywhere.
            if ((sent / packetBytes) % 7 == 6)
                moved += get(ring, taken.data(), kTakeBytes);
        }
        moved += get(ring, taken.data(), kTakeBytes);
        benchmark::DoNotOptimize(taken.data());
        benchmark::DoNotOptimize(moved);
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_ByteRingBufferPutGet(benchmark::State& state)
{
    ByteRingBuffer ring;
    ring.Init(kRingCapacity);
    MoveStream(
        state, ring, [](ByteRingBuffer& r, const std::uint8_t* d, int n) { r.Put(d, n); },
        [](ByteRingBuffer& r, std::uint8_t* out, int n) {
            int got = 0;
            // Drained whole so the ring never fills.
            int total = 0;
            do {
                r.Get(out, n, &got, 4);
                total += got;
            } while (got > 0);
            return total;
        });
}
BENCHMARK(BM_ByteRingBufferPutGet)->Unit(benchmark::kMillisecond);

void BM_MemcpyRingPutGet(benchmark::State& state)
{
    MemcpyRing ring;
    MoveStream(
        state, ring, [](MemcpyRing& r, const std::uint8_t* d, int n) { r.Put(d, n); },
        [](MemcpyRing& r, std::uint8_t* out, int n) {
            int total = 0;
            int got = 0;
            do {
                got = r.Get(out, n);
                total += got;
            } while (got > 0);
            return total;
        });
}
BENCHMARK(BM_MemcpyRingPutGet)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ByteRingBufferBenchmarks

// The dongle scanner's packet reader over a generated stream as its receive
// thread reads it: 1 MiB of BGLib packets (scan responses with a name and a
// transmit power, heart-rate notifications, now and then a command's
// response) read from an in-memory line and cut into packets. Against
// memcpy of the same bytes: the whole stream into a buffer of its size, and
// packet by packet (4-byte header, then payload) into one packet buffer, as
// a reader that read each packet on its own would copy them.

#include "hardware/bluetooth/transport/BgLibPacket.h"
#include "hardware/bluetooth/transport/BgLibPacketReader.h"
#include "hardware/wired/ISerialPort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "support/HeapAllocations.h"

namespace BgLibReaderBenchmarks {

namespace {

// A lower bound: the generator stops at the first packet that reaches it, so the benchmarks take
// their byte counts from stream.size().
constexpr std::size_t kStreamBytes = 1 << 20;

// Only one length byte is written and the first byte carries just the event flag, so a payload
// must stay below 256 bytes. Those generated here are far shorter.
void AppendPacket(std::vector<char>& stream, bool event, quint8 classId, quint8 messageId, const QByteArray& payload)
{
    const char header[] = {char(event ? 0x80 : 0x00), char(payload.size()), char(classId), char(messageId)};
    stream.insert(stream.end(), header, header + sizeof header);
    stream.insert(stream.end(), payload.cbegin(), payload.cend());
}

std::vector<char> GeneratedDongleStream()
{
    namespace Ids = BgLib::Ids;
    const QByteArray name = "Polar H10 1A2B3C4D";
    // Each advertising field starts with a length that counts its type byte but not itself: the
    // 18-character name gives 19, and the one-byte power gives 2.
    QByteArray advertising;
    advertising.append(char(name.size() + 1)).append(char(0x09)).append(name);
    advertising.append(char(2)).append(char(0x0A)).append(char(4));
    std::vector<char> stream;
    // The spare 512 bytes hold the overshoot of the last packet, so the vector does not grow while
    // it is filled.
    stream.reserve(kStreamBytes + 512);
    // The stream ends on a whole packet, so a rewound line starts again at a header. The test for
    // multiples of 3 comes first and takes some of the packets that % 50 == 1 would match: packets
    // 1, 101 and 151 are command responses, but 51 is a scan response.
    for (int packet = 0; stream.size() < kStreamBytes; ++packet) {
        const quint8 address[6] = {quint8(packet), 0x22, 0x33, 0x44, 0x55, 0x66};
        if (packet % 3 == 0) {
            AppendPacket(stream, true, Ids::GapClass, Ids::ScanResponse,
                         BgLib::PayloadWriter()
                             .U8(quint8(-60))
                             .U8(4)
                             .Bytes(address, 6)
                             .U8(0)
                             .U8(0xFF)
                             .LengthPrefixed(advertising)
                             .Bytes());
        } else if (packet % 50 == 1) {
            AppendPacket(stream, false, Ids::GapClass, Ids::SetScanParameters, BgLib::PayloadWriter().U16(0).Bytes());
        } else {
            // The explicit length makes the array from exactly these four bytes, without a search
            // for a terminating zero.
            const QByteArray rate("\x10\x48\x20\x03", 4);
            AppendPacket(stream, true, Ids::AttClientClass, Ids::AttributeValue,
                         BgLib::PayloadWriter().U8(0).U16(12).U8(1).LengthPrefixed(rate).Bytes());
        }
    }
    return stream;
}

// The dongle's line with the stream waiting in it.
class BgLibBenchStreamLine final : public ISerialPort {
public:
    // Keeps a reference, not a copy, so the vector must outlive the line.
    explicit BgLibBenchStreamLine(const std::vector<char>& stream) : m_stream(stream) {}
    QString GetDeviceIdentifier() const override { return {}; }
    // Hands out as much as is asked for or left, whichever is less, and never waits, so the last
    // parameter is ignored. At the end it still returns true, with a count of 0; callers tell the
    // end by AtEnd.
    bool ReadData(char* buffer, unsigned length, int* bytesRead, int) override
    {
        const std::size_t count = std::min<std::size_t>(length, m_stream.size() - m_at);
        std::memcpy(buffer, m_stream.data() + m_at, count);
        m_at += count;
        *bytesRead = int(count);
        return true;
    }
    void Rewind() { m_at = 0; }
    bool AtEnd() const { return m_at == m_stream.size(); }

private:
    const std::vector<char>& m_stream;
    // Never passes m_stream.size(), which keeps the subtraction in ReadData from wrapping around.
    std::size_t m_at = 0;
};

void BM_BgLibPacketReader(benchmark::State& state)
{
    const std::vector<char> stream = GeneratedDongleStream();
    BgLibBenchStreamLine line(stream);
    // One reader serves all the iterations, so its construction is outside the timed loop, though
    // any allocation made from the first pass on is counted.
    BgLib::PacketReader reader;
    const std::atomic<bool> stop{false};
    long long packets = 0;
    const long long allocationsBefore = HeapAllocationCount();
    for (auto _ : state) {
        line.Rewind();
        // The pass ends when the line is drained or ReadPackets returns false. One call may
        // deliver several packets, so they are counted in the callback rather than per call.
        while (!line.AtEnd() && reader.ReadPackets(line, stop, [&](const quint8* packet, int size) {
            benchmark::DoNotOptimize(packet);
            benchmark::DoNotOptimize(size);
            ++packets;
        })) {
        }
    }
    // A total over all the iterations, not a figure per pass, whereas packets is reported per
    // second.
    state.counters["allocations"] = double(HeapAllocationCount() - allocationsBefore);
    state.counters["packets"] = benchmark::Counter(double(packets), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(BM_BgLibPacketReader)->Unit(benchmark::kMicrosecond);

void BM_MemcpyDongleStream(benchmark::State& state)
{
    const std::vector<char> stream = GeneratedDongleStream();
    std::vector<char> copy(stream.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, so that it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(BM_MemcpyDongleStream)->Unit(benchmark::kMicrosecond);

void BM_MemcpyDonglePacketReads(benchmark::State& state)
{
    const std::vector<char> stream = GeneratedDongleStream();
    // Room for a header and a payload of up to 2047 bytes.
    char packet[BgLib::HeaderSize + 0x7FF];
    for (auto _ : state) {
        // Runs while a whole header is left. Each step depends on the length just parsed, so the
        // packets are found one after the other, as a reader would.
        for (std::size_t at = 0; at + BgLib::HeaderSize <= stream.size();) {
            std::memcpy(packet, stream.data() + at, BgLib::HeaderSize);
            // Keeps the header's copy a write of its own, before its length is parsed and the
            // payload is copied behind it.
            benchmark::ClobberMemory();
            const int payload = BgLib::ParseHeader(reinterpret_cast<const quint8*>(packet)).payloadLength;
            // The copy is capped at what is left of the stream, so a length that reached past its
            // end would not be read beyond the vector.
            std::memcpy(packet + BgLib::HeaderSize, stream.data() + at + BgLib::HeaderSize,
                        std::min<std::size_t>(std::size_t(payload), stream.size() - at - BgLib::HeaderSize));
            benchmark::ClobberMemory();
            // Moves to the next header: a 2-byte payload advances by 4 + 2 = 6.
            at += std::size_t(BgLib::HeaderSize + payload);
        }
        benchmark::DoNotOptimize(packet);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(BM_MemcpyDonglePacketReads)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace BgLibReaderBenchmarks

// Cost of the Bluetooth module's packet layer per byte: the BCSP CRC by its
// nibble table and the SLIP encoding of a full download packet (8 + 1023
// payload bytes), against a plain bit-by-bit CRC of the same polynomial.
#include <benchmark/benchmark.h>

#include <vector>

#include "updates/protocols/BcspCodec.h"

namespace {

constexpr int kBcspBenchBytes = 1031;

std::vector<quint8> BcspBenchPayload()
{
    std::vector<quint8> bytes(kBcspBenchBytes);
    for (int i = 0; i < kBcspBenchBytes; ++i)
        bytes[std::size_t(i)] = quint8(i * 37 + 11);
    return bytes;
}

quint16 BitwiseCrc(const quint8* bytes, int count)
{
    quint16 crc = 0xFFFF;
    for (int i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return crc;
}

void BM_BcspNibbleCrc(benchmark::State& state)
{
    const std::vector<quint8> bytes = BcspBenchPayload();
    for (auto _ : state)
        benchmark::DoNotOptimize(Bcsp::Crc(bytes.data(), kBcspBenchBytes));
    state.SetBytesProcessed(state.iterations() * kBcspBenchBytes);
}
BENCHMARK(BM_BcspNibbleCrc);

void BM_BitwiseCrcYardstick(benchmark::State& state)
{
    const std::vector<quint8> bytes = BcspBenchPayload();
    for (auto _ : state)
        benchmark::DoNotOptimize(BitwiseCrc(bytes.data(), kBcspBenchBytes));
    state.SetBytesProcessed(state.iterations() * kBcspBenchBytes);
}
BENCHMARK(BM_BitwiseCrcYardstick);

void BM_BcspSlipFrame(benchmark::State& state)
{
    const std::vector<quint8> bytes = BcspBenchPayload();
    BcspPacket packet;
    packet.reliable = true;
    packet.channel = BcspPacket::kDfuChannel;
    packet.length = kBcspBenchBytes;
    std::copy(bytes.begin(), bytes.end(), packet.payload.begin());
    std::vector<quint8> frame;
    for (auto _ : state) {
        Bcsp::EncodeFrame(packet, frame);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetBytesProcessed(state.iterations() * kBcspBenchBytes);
}
BENCHMARK(BM_BcspSlipFrame);

}  // namespace

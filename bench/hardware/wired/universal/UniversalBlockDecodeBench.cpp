// The universal interface's 16-bit scan blocks: a full 64 KiB block of four
// entries (8,192 scans, the third and fourth aligned in time) decoded into
// volts per entry, beside a plain loop converting the same codes with the
// same calibration into one array.

#include "hardware/wired/universal/Nx630BlockDecoder.h"

#include "support/HeapAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace UniversalBlockDecodeBenchmarks {

namespace {

constexpr int Entries = 4;
constexpr int PayloadBytes = 65532;
constexpr int Codes = PayloadBytes / 2;

std::vector<std::uint8_t> ScanPayload()
{
    std::vector<std::uint8_t> payload(PayloadBytes);
    for (int i = 0; i < Codes; ++i) {
        const std::uint16_t code = std::uint16_t((i * 37) & 0x3FFF);
        payload[std::size_t(2 * i)] = std::uint8_t(code & 0xFF);
        payload[std::size_t(2 * i + 1)] = std::uint8_t(code >> 8);
    }
    return payload;
}

Nx630BlockDecoder::Settings FourEntries()
{
    Nx630BlockDecoder::Settings settings;
    settings.adc = Nx630Calibration::AdcScale::ForTestGain(true);
    for (int j = 0; j < Entries; ++j)
        settings.entries.push_back({4 + j, j % 2 ? 0.0021 : -0.0013, j == 0 ? 2.0 : 1.0});
    settings.spacing = 5e-6;
    settings.period = 1e-3;
    settings.channelCount = 52;
    return settings;
}

}  // namespace

static void BM_DecodeScanBlock(benchmark::State& state)
{
    const std::vector<std::uint8_t> payload = ScanPayload();
    Nx630BlockDecoder decoder;
    decoder.Configure(FourEntries());
    decoder.DecodeCodes(payload.data(), PayloadBytes);
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder.DecodeCodes(payload.data(), PayloadBytes));
        benchmark::DoNotOptimize(decoder.Values(Entries - 1)[0]);
    }
    state.counters["allocs_per_block"] =
        benchmark::Counter(static_cast<double>(HeapAllocationCount() - before) / state.iterations());
    state.SetItemsProcessed(state.iterations() * Codes);
}
BENCHMARK(BM_DecodeScanBlock)->Unit(benchmark::kMicrosecond);

// The conversion alone: base - code x span / 16,384 - offset, in code order.
static void BM_PlainCodeLoop(benchmark::State& state)
{
    const std::vector<std::uint8_t> payload = ScanPayload();
    const Nx630BlockDecoder::Settings settings = FourEntries();
    std::vector<double> volts(Codes);
    const double span = settings.adc.span / 16384.0;
    for (auto _ : state) {
        for (int i = 0; i < Codes; ++i) {
            const int code = payload[std::size_t(2 * i)] | payload[std::size_t(2 * i + 1)] << 8;
            volts[std::size_t(i)] = settings.adc.base - code * span - settings.entries[std::size_t(i % Entries)].offset;
        }
        benchmark::DoNotOptimize(volts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Codes);
}
BENCHMARK(BM_PlainCodeLoop)->Unit(benchmark::kMicrosecond);

}  // namespace UniversalBlockDecodeBenchmarks

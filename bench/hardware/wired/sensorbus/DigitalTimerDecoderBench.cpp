// The digital adapter's decoding of timer samples: a block of 4,096
// photogate frames (two counting inputs, five events each) and a block of
// 16,384 two-input records, decoded into a sink that only sums, against a
// plain loop that sums the same event values. Reports records per second
// and heap allocations per block.

#include "hardware/wired/sensorbus/digital/DigitalTimerDecoder.h"

#include "support/HeapAllocations.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace DigitalTimerDecoderBenchmarks {

namespace {

// Measures how fast timer samples are decoded and sets a bare summing loop over the same bytes
// beside it. Two builders make the blocks from fixed random seeds, so that each run sees the same
// input. One shared routine passes a block to the decoder, whose callbacks end in a sink that adds
// up what it is given; another walks the block at a fixed stride. Both report records per second
// under the same counter name, so the figures can be compared directly.
constexpr int kBeamletFrames = 4096;
constexpr int kTwoInputRecords = 16384;

class SummingOutput final : public IDigitalTimerOutput {
public:
    void OnTransition(double time, std::int32_t value, int input, std::int32_t kind) override
    {
        // The sum is taken from the left and starts with a double, so the integers are added as
        // doubles and cannot overflow.
        sum += time + value + input + kind;
    }
    void OnCountSample(int input, const std::uint8_t* twoBytes) override { sum += input + twoBytes[0]; }
    void OnOverflow() override {}
    void OnSpecialRecord(const std::uint8_t* fourBytes) override { sum += fourBytes[0]; }
    double sum = 0.0;
};

// Bit k of countingMask marks input k as counting: 0b0101 with four inputs marks 0 and 2.
DigitalTimerRecord MakeRecord(int inputs, int countingMask)
{
    DigitalTimerRecord record;
    record.inputs.resize(std::size_t(inputs));
    for (int k = 0; k < inputs; ++k)
        record.inputs[std::size_t(k)].counting = (countingMask & (1 << k)) != 0;
    record.ResetDecoding();
    return record;
}

// Counting inputs 0 and 2, then edges on inputs 1 and 3 and a time base.
std::vector<std::uint8_t> BeamletBlock()
{
    std::mt19937 random(266);
    std::vector<std::uint8_t> bytes;
    for (int f = 0; f < kBeamletFrames; ++f) {
        bytes.insert(bytes.end(), {0x00, std::uint8_t(random()), std::uint8_t(random())});
        for (int e = 0; e < DigitalTimerDecoder::kBeamletEventsPerFrame; ++e) {
            // Event 0 is always 0x10. Odd events get 0x06 or 0x07 and the later even ones 0x0E or
            // 0x0F, with the lowest bit random, so edges alternate between inputs 1 and 3.
            const std::uint8_t flags = e == 0 ? 0x10 : std::uint8_t(0x02 | ((e & 1) ? 0x04 : 0x0C) | (random() & 1));
            bytes.insert(bytes.end(), {flags, std::uint8_t(random()), std::uint8_t(random())});
        }
    }
    return bytes;
}

std::vector<std::uint8_t> TwoInputBlock()
{
    std::mt19937 random(1129);
    std::vector<std::uint8_t> bytes;
    for (int r = 0; r < kTwoInputRecords; ++r) {
        // The time grows by 50 per record and is stored low byte first: record 1000 has 50,000 =
        // 0xC350, stored as 50 C3 00 00. The last one, 819,150, is far from overflowing.
        const auto t = std::uint32_t(r * 50);
        bytes.insert(bytes.end(), {std::uint8_t(t), std::uint8_t(t >> 8), std::uint8_t(t >> 16), std::uint8_t(t >> 24),
                                   std::uint8_t(random() & 3), std::uint8_t(random()), std::uint8_t(random())});
    }
    return bytes;
}

void RunDecoder(benchmark::State& state, int timerId, int inputs, int countingMask,
                const std::vector<std::uint8_t>& block, int records)
{
    DigitalTimerRecord record = MakeRecord(inputs, countingMask);
    SummingOutput output;
    long long allocations = 0;
    for (auto _ : state) {
        // Each pass decodes the same block, so state left from the pass before must go first. The
        // reset is timed, but its allocations are not counted.
        record.ResetDecoding();
        const long long before = HeapAllocationCount();
        DigitalTimerDecoder::Decode(record, timerId, block.data(), int(block.size()), false, output);
        allocations += HeapAllocationCount() - before;
        benchmark::DoNotOptimize(output.sum);
    }
    // The library multiplies this by the iterations and divides by the time, so records is the
    // count of a single pass.
    state.counters["records_per_s"] = benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["allocs_per_block"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

// The same bytes walked by a loop that reads each event's value and sums.
void RunPlainLoop(benchmark::State& state, const std::vector<std::uint8_t>& block, int recordBytes, int valueOffset,
                  int records)
{
    for (auto _ : state) {
        double sum = 0.0;
        // Takes one little-endian 16-bit value per record, and the bound leaves out an incomplete
        // record at the end.
        for (std::size_t at = 0; at + std::size_t(recordBytes) <= block.size(); at += std::size_t(recordBytes))
            sum += block[at + std::size_t(valueOffset)] | (block[at + std::size_t(valueOffset) + 1] << 8);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["records_per_s"] = benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeBeamletBlock(benchmark::State& state)
{
    // The library may call this function several times while it settles the iteration count; being
    // static, the block is built once.
    static const std::vector<std::uint8_t> block = BeamletBlock();
    RunDecoder(state, 266, 4, 0b0101, block, kBeamletFrames);
}
BENCHMARK(BM_DecodeBeamletBlock);

void BM_PlainLoopBeamletBlock(benchmark::State& state)
{
    static const std::vector<std::uint8_t> block = BeamletBlock();
    // A frame is 3 + 5 * 3 = 18 bytes; offset 4 skips the three leading bytes and the first
    // event's flags.
    RunPlainLoop(state, block, 18, 4, kBeamletFrames);
}
BENCHMARK(BM_PlainLoopBeamletBlock);

void BM_DecodeTwoInputBlock(benchmark::State& state)
{
    static const std::vector<std::uint8_t> block = TwoInputBlock();
    RunDecoder(state, 1129, 2, 0, block, kTwoInputRecords);
}
BENCHMARK(BM_DecodeTwoInputBlock);

void BM_PlainLoopTwoInputBlock(benchmark::State& state)
{
    static const std::vector<std::uint8_t> block = TwoInputBlock();
    // Records are 7 bytes long, and offset 0 reads the low 16 bits of the time.
    RunPlainLoop(state, block, 7, 0, kTwoInputRecords);
}
BENCHMARK(BM_PlainLoopTwoInputBlock);

}  // namespace

}  // namespace DigitalTimerDecoderBenchmarks

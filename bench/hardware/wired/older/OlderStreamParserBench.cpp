// The larger older interface's sample stream as a poll takes it: 1 MiB of
// records (value records of five values, three analog entries and a
// two-value one, with edge and count records between them) read 2,048 bytes at a time into the parser and delivered to
// a sink that touches each block, against memcpy of the same bytes into the
// same buffer. Allocations while parsing are counted (none expected).

#include "hardware/wired/older/OlderStreamParser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/HeapAllocations.h"

namespace OlderStreamParserBenchmarks {

namespace {

constexpr std::size_t kStreamBytes = 1 << 20;
constexpr int kReadBytes = 2048;

// Takes the first value of each block and counts the samples. The figure
// is the parser's: a sum of every value would add a chain of additions as
// long as the stream, the consumer's work rather than the parser's.
class TouchingSink final : public OlderStreamSink {
public:
    void OnAnalogSamples(int, const double* values, int, int samples) override { Touch(values[0], samples); }
    void OnCountDifferences(int, const std::int32_t* differences, int samples) override
    {
        Touch(differences[0], samples);
    }
    void OnDigitalValues(int, const std::int16_t* raws, int samples) override { Touch(raws[0], samples); }
    void OnInputsChanged(unsigned changed, unsigned, double) override { Touch(changed, 1); }
    void OnCount(unsigned, std::uint16_t count) override { Touch(count, 1); }
    void OnOverflowMarker() override {}

    double sum = 0.0;
    long long samples = 0;

private:
    void Touch(double value, int count)
    {
        sum += value;
        samples += count;
    }
};

std::vector<std::uint8_t> Stream()
{
    std::vector<std::uint8_t> stream;
    stream.reserve(kStreamBytes + 16);
    for (int record = 0; stream.size() < kStreamBytes; ++record) {
        if (record % 16 == 15) {
            const std::uint8_t edge[] = {0x25, 0, 0, std::uint8_t(record >> 8), std::uint8_t(record)};
            const std::uint8_t count[] = {0x51, std::uint8_t(record >> 8), std::uint8_t(record), 0, 0, 0, 0};
            stream.insert(stream.end(), edge, edge + sizeof edge);
            stream.insert(stream.end(), count, count + sizeof count);
            continue;
        }
        stream.push_back(0x10);
        for (int entry = 0; entry < 5; ++entry) {
            stream.push_back(std::uint8_t(record >> 4));
            stream.push_back(std::uint8_t(record * 7 + entry));
        }
    }
    stream.resize(kStreamBytes);
    return stream;
}

// One pass of each side, apart so that callgrind can count them
// (--toggle-collect on these two names).
[[gnu::noinline]] void ParseWholeStream(const std::vector<std::uint8_t>& stream, OlderStreamParser& parser,
                                        OlderStreamSink& sink)
{
    parser.Restart();
    for (std::size_t at = 0; at < stream.size();) {
        const int chunk = std::min(parser.FreeCount(), int(std::min<std::size_t>(kReadBytes, stream.size() - at)));
        std::memcpy(parser.FreeSpace(), stream.data() + at, std::size_t(chunk));
        parser.Accept(chunk, sink);
        at += std::size_t(chunk);
    }
}

[[gnu::noinline]] void CopyWholeStream(const std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>& buffer)
{
    for (std::size_t at = 0; at < stream.size(); at += kReadBytes) {
        std::memcpy(buffer.data(), stream.data() + at, std::min<std::size_t>(kReadBytes, stream.size() - at));
        benchmark::ClobberMemory();
    }
}

void BM_ParseStream(benchmark::State& state)
{
    const std::vector<std::uint8_t> stream = Stream();
    OlderStreamParser parser;
    parser.SetEntries({{OlderStreamParser::EntryKind::Analog, 0, 1.0},
                       {OlderStreamParser::EntryKind::Analog, 1, 10.0},
                       {OlderStreamParser::EntryKind::Analog, 2, 100.0},
                       {OlderStreamParser::EntryKind::AnalogWithCurrent, 3, 1.0}});
    TouchingSink sink;
    const long long allocationsBefore = HeapAllocationCount();
    for (auto _ : state) {
        ParseWholeStream(stream, parser, sink);
        benchmark::DoNotOptimize(sink.sum);
    }
    state.counters["allocations"] = double(HeapAllocationCount() - allocationsBefore);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(BM_ParseStream);

void BM_MemcpyStream(benchmark::State& state)
{
    const std::vector<std::uint8_t> stream = Stream();
    std::vector<std::uint8_t> buffer(kReadBytes);
    for (auto _ : state) {
        CopyWholeStream(stream, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(BM_MemcpyStream);

}  // namespace

}  // namespace OlderStreamParserBenchmarks

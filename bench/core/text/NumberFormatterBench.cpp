// Cost of number text, which every table cell and meter pays per shown value:
// the formatter's default mode (2 fixed decimals) against std::to_chars of the
// same values.
#include <charconv>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"

namespace {

constexpr int kValueCount = 1000000;

// Measurement-like values: mostly a few digits before the point, some small.
const std::vector<double>& Values()
{
    // Built once, on the first call, and shared by the benchmarks here. The fixed seed repeats the
    // same values in each run, so timings stay comparable.
    static const std::vector<double> values = [] {
        std::mt19937_64 generator(42);
        std::uniform_real_distribution<double> magnitude(-2.0, 4.0);
        std::uniform_real_distribution<double> sign(-1.0, 1.0);
        std::vector<double> v(kValueCount);
        for (double& value : v) {
            // The exponent is uniform from -2 to 4, so sizes run from 0.01 to about 10000 and
            // about a third of them lie below 1; an exponent of 0.5 gives 3.16. The second draw
            // makes about half of the values negative.
            value = std::pow(10.0, magnitude(generator)) * (sign(generator) < 0 ? -1.0 : 1.0);
        }
        return v;
    }();
    return values;
}

// The texts the data engine assigns at start-up.
void PrepareNumberTexts()
{
    ZLocaleSettings::Instance().SetDecimalSeparator(QStringLiteral("."));
    NumberTextSymbols::Shared().AssignLibraryTexts();
    const ZNumberFormatter first;
    benchmark::DoNotOptimize(&first);
}

void BM_FormatterGetText(benchmark::State& state)
{
    PrepareNumberTexts();
    ZNumberFormatter formatter;
    for (auto _ : state) {
        for (const double value : Values()) {
            QString text = formatter.GetText(value);
            benchmark::DoNotOptimize(text.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_FormatterGetText)->Unit(benchmark::kMillisecond);

void BM_FormatDouble(benchmark::State& state)
{
    PrepareNumberTexts();
    for (auto _ : state) {
        for (const double value : Values()) {
            // Called without a formatter object, so no formatter state carries over from one value
            // to the next.
            QString text = ZNumberFormatter::FormatDouble(value, false, 2, false, true);
            benchmark::DoNotOptimize(text.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_FormatDouble)->Unit(benchmark::kMillisecond);

void BM_CachedText(benchmark::State& state)
{
    PrepareNumberTexts();
    ZNumberFormatter formatter;
    // Formats the value once before timing, so the loop measures only repeated requests for the
    // value this formatter handled last.
    formatter.GetText(Values().front());
    for (auto _ : state) {
        for (int i = 0; i < kValueCount; ++i) {
            QString text = formatter.GetText(Values().front());
            benchmark::DoNotOptimize(text.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_CachedText)->Unit(benchmark::kMillisecond);

void BM_ToChars(benchmark::State& state)
{
    // Ample for the longest text these values give: a sign, five digits, the point and two
    // decimals make 9 characters.
    char buffer[64];
    for (auto _ : state) {
        for (const double value : Values()) {
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
            // Both the end pointer and the characters count as used, or the conversion could be
            // dropped.
            benchmark::DoNotOptimize(result.ptr);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_ToChars)->Unit(benchmark::kMillisecond);

}  // namespace

// Cost of Savitzky-Golay weights and of smoothing a column with them, the
// per-point work of every smoothed column.
#include <array>
#include <cmath>

#include <benchmark/benchmark.h>

#include "core/numerics/SavitzkyGolay.h"
#include "core/numerics/SavitzkyGolaySmoother.h"

namespace {

constexpr int kMaxWindow = 51;

void BM_CentredWeights(benchmark::State& state)
{
    // Integer halving and 2 * half + 1 keep the window odd, with a middle point: argument 51 gives
    // half 25 and 51 weights, which fit the 52 slots of the buffer. A larger argument needs a
    // larger kMaxWindow.
    const int half = static_cast<int>(state.range(0)) / 2;
    std::array<double, kMaxWindow + 1> weights{};
    for (auto _ : state) {
        ComputeSavitzkyGolayCoefficients(weights, 2 * half + 1, half, half, 0, 4);
        benchmark::DoNotOptimize(weights.data());
    }
}
BENCHMARK(BM_CentredWeights)->Arg(5)->Arg(11)->Arg(25)->Arg(51);

void BM_SmoothColumn(benchmark::State& state)
{
    const int window = static_cast<int>(state.range(0));
    QVector<double> values(10000);
    for (int i = 0; i < values.size(); ++i)
        values[i] = std::sin(i * 0.01) + 0.1 * std::sin(i * 1.7);
    SavitzkyGolaySmoother smoother;
    smoother.Configure(window);
    for (auto _ : state) {
        double total = 0;
        for (int index = 0; index < values.size(); ++index) {
            // The bounds are found again for every index, so the time covers the windows at both
            // column ends as well as the full ones inside.
            int left = 0;
            int right = 0;
            smoother.ClipWindow(index, values.size(), left, right);
            total += smoother.SmoothAt(index, left, right, values);
        }
        benchmark::DoNotOptimize(total);
    }
    // An item is one smoothed point, 10000 per iteration.
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_SmoothColumn)->Arg(5)->Arg(11)->Arg(25)->Arg(51);

}  // namespace

// A graph cursor on sorted data: one interpolation request on 10^6 rows
// through the controller (answered on the calling thread), against
// std::lower_bound and the linear formula on plain vectors (latency ratio).

#include "data/bundles/search/ZInterpolationController.h"
#include "data/inputs/ZDataInput.h"
#include "data/values/ZDataValue.h"
#include "support/BenchData.h"
#include "support/BenchDataSetColumn.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace InterpolationBenchmarks {

namespace {

// Both benchmarks look up the same 1024 targets in the same sorted rows, one through the
// controller and one through plain vectors. SortedInputs holds the rows in both forms, filled from
// XAt and YAt, so the two sides can't drift apart. It is built on the first call of Inputs(),
// which each benchmark makes before its loop.
constexpr unsigned RowCount = 1000000;

// Must rise strictly with the row: the binary search needs sorted values, and the slope divides by
// the difference of two neighbours.
double XAt(unsigned row)
{
    return row * 0.01;
}

double YAt(unsigned row)
{
    return std::sin(row * 0.001);
}

std::unique_ptr<BenchData::BenchDataSetColumn> Column(bool independent)
{
    QVector<ZDataValue> times;
    QVector<ZDataValue> values;
    for (unsigned row = 0; row < RowCount; ++row) {
        times.append(ZDataValue(XAt(row)));
        values.append(ZDataValue(independent ? XAt(row) : YAt(row)));
    }
    // The data set and the column around it are given the same id, so that they agree on it.
    const QUuid id = QUuid::createUuid();
    return std::make_unique<BenchData::BenchDataSetColumn>(BenchData::MakeRecordedDataSet(times, values, id), id);
}

struct SortedInputs {
    SortedInputs() : xColumn(Column(true)), yColumn(Column(false)), x(nullptr), y(nullptr)
    {
        x.SetDataSource(xColumn.get(), xColumn->DataSetId(), false);
        y.SetDataSource(yColumn.get(), yColumn->DataSetId(), false);
        for (unsigned row = 0; row < RowCount; ++row) {
            xs.push_back(XAt(row));
            ys.push_back(YAt(row));
        }
    }
    // The columns are declared before the inputs bound to them, so they are destroyed after them.
    std::unique_ptr<BenchData::BenchDataSetColumn> xColumn;
    std::unique_ptr<BenchData::BenchDataSetColumn> yColumn;
    ZDataInput x;
    ZDataInput y;
    std::vector<double> xs;
    std::vector<double> ys;
};

SortedInputs& Inputs()
{
    static SortedInputs inputs;
    return inputs;
}

std::vector<double> Targets()
{
    std::mt19937 random(7);
    // The upper end, 9999.99, is excluded, so a target always has a row after it and the search
    // never returns the end.
    std::uniform_real_distribution<double> within(0.0, XAt(RowCount - 1));
    std::vector<double> targets(1024);
    for (double& target : targets)
        target = within(random);
    return targets;
}

// The controller's idle timer needs the application object, which the
// data-engine thread has.
void EnsureApplication()
{
    // Static because QCoreApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "kelvane_data_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QCoreApplication(argc, argv);
}

void BM_ControllerSortedRequest(benchmark::State& state)
{
    // Has to come before the controller is made, because of its idle timer.
    EnsureApplication();
    SortedInputs& inputs = Inputs();
    ZInterpolationController controller;
    const std::vector<double> targets = Targets();
    std::size_t next = 0;
    for (auto _ : state) {
        controller.RequestInterpolation(1, &inputs.y, &inputs.x, ZDataValue(targets[next++ % targets.size()]));
        benchmark::ClobberMemory();
    }
    // A worker would mean that the loop had timed the handing over of requests and not their
    // answers.
    if (controller.HasWorker())
        state.SkipWithError("sorted data went to the worker");
}

void BM_VectorLowerBound(benchmark::State& state)
{
    SortedInputs& inputs = Inputs();
    const std::vector<double> targets = Targets();
    std::size_t next = 0;
    for (auto _ : state) {
        const double x = targets[next++ % targets.size()];
        // Starting at the second row keeps b at 0 or above, even for a target of 0. For 0.025 the
        // search finds row 3 (0.03), b is row 2 (0.02), and y lies halfway between their values.
        const auto after = std::lower_bound(inputs.xs.begin() + 1, inputs.xs.end(), x);
        const std::size_t a = static_cast<std::size_t>(after - inputs.xs.begin());
        const std::size_t b = a - 1;
        const double y = inputs.ys[b] + (x - inputs.xs[b]) * ((inputs.ys[a] - inputs.ys[b]) / (inputs.xs[a] - inputs.xs[b]));
        benchmark::DoNotOptimize(y);
    }
}

}  // namespace

BENCHMARK(BM_ControllerSortedRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorLowerBound)->Unit(benchmark::kMicrosecond);

}  // namespace InterpolationBenchmarks

// A parameter column's block read through its reference cache against a
// numeric cache block read of the same size: 10,000 rows, one per run, each
// resolved through the parameter manager at read time.
#include <benchmark/benchmark.h>

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <cstdlib>

#include "data/parameters/ZDataParameterManager.h"
#include "data/parameters/ZParameterReferenceCache.h"
#include "data/storage/ZDataCache.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataValue.h"
#include "support/BenchData.h"
#include "support/BenchQuick.h"

namespace ParameterReferenceCacheBenchmarks {

namespace {

// Sized() decides the final number at run time, so the code below must use kRows and not assume
// 10,000.
const int kRows = BenchData::Sized(10000);
// The runs are filled and the reference cache is built with this same id; with different ids the
// cache would not refer to the masses set here.
const QUuid kMass(QStringLiteral("{5b1f1c52-0d44-4a4e-9d0f-2a7b3c9e6d11}"));

// The current manager with kRows runs in one trial, each holding a mass.
void MakeRuns()
{
    // The library may call a benchmark function several times. The runs from the first call are
    // kept, since building them again would add a second set with the same run numbers.
    if (ZDataParameterManager::Current() != nullptr)
        return;
    ZDataParameterManager::CreateCurrent();
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    manager->AddRunParameter(kMass, QStringLiteral("Mass"), 1);
    const QUuid trial = QUuid::createUuid();
    manager->EnsureTrial(trial);
    manager->SetDataParameterValue(trial, TrialNumberParameterID, 1, true, false);
    // Run numbers start at 1 and match the references that the parameter column stores.
    for (int run = 1; run <= kRows; ++run) {
        const QUuid id = QUuid::createUuid();
        manager->EnsureRun(id);
        manager->SetRunParameterValue(id, TrialIDParameterID, trial, true, false);
        manager->SetRunParameterValue(id, RunNumberParameterID, run, true, false);
        // Run 3 holds 1.5, the number the numeric cache stores in its third row, so both
        // benchmarks deal in the same values.
        manager->SetRunParameterValue(id, kMass, 0.5 * run, true, false);
    }
}

// Both caches are read through the same interface and loop, so a difference in time comes from the
// storage behind it.
void ReadAllRows(benchmark::State& state, const IDataStorage& cache)
{
    QVector<ZDataValue> values;
    for (auto _ : state) {
        // GetValues takes count as a variable, so it is set afresh before each read to ask for the
        // full block.
        unsigned count = kRows;
        if (cache.GetValues(0, count, values) != ZDataResultCode::NoError)
            std::abort();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ParameterColumnBlockRead(benchmark::State& state)
{
    BenchData::Staging();
    // The runs must exist before the rows are read, because a reference finds its value through
    // the manager.
    MakeRuns();
    ZParameterReferenceCache cache(kMass, 1014, 0);
    cache.SetDeleteFileOnClose(true);
    // A row stores a run number, not a mass: the third row holds reference 3, which leads to 1.5.
    for (int run = 1; run <= kRows; ++run)
        cache.AppendValue(ZDataValue(ZDataValue::Reference, run));
    ReadAllRows(state, cache);
}
BENCHMARK(BM_ParameterColumnBlockRead)->Unit(benchmark::kMicrosecond);

void BM_NumericColumnBlockRead(benchmark::State& state)
{
    BenchData::Staging();
    ZDataCache cache(0);
    cache.SetDeleteFileOnClose(true);
    for (int run = 1; run <= kRows; ++run)
        cache.AppendValue(ZDataValue(0.5 * run));
    ReadAllRows(state, cache);
}
BENCHMARK(BM_NumericColumnBlockRead)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace ParameterReferenceCacheBenchmarks

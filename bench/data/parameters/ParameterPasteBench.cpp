// A paste into the parameter table: 1,000 values for 10 run parameters of
// 100 runs (10 trials of 10 runs), each shown by a parameter column. The
// manager delivers the deferred changes one per timer turn; the time is
// until every change was delivered and the columns are quiet.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <cstdlib>
#include <memory>
#include <vector>

#include "data/bundles/selections/ZSelectionManager.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/parameters/ZDataParameterMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "support/BenchData.h"
#include "support/BenchApplication.h"
#include "support/BenchWorld.h"

namespace ParameterPasteBenchmarks {

namespace {

constexpr int kTrials = 10;
constexpr int kRunsPerTrial = 10;
constexpr int kColumns = 10;

// Timers need an application object; the benchmark main makes none.
void EnsureApplication()
{
    BenchData::Application();
}

void BM_ParameterPasteUntilQuiet(benchmark::State& state)
{
    EnsureApplication();
    BenchData::Staging();
    BenchData::LetTheWorldGo();
    ZDataRepository::Create();
    ZDataRepository* repository = ZDataRepository::Instance();
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    int run = 0;
    for (int trial = 1; trial <= kTrials; ++trial) {
        const QUuid trialID = repository->CreateTrial(static_cast<unsigned>(trial), QStringLiteral("T"));
        for (int i = 0; i < kRunsPerTrial; ++i) {
            const QUuid id = QUuid::createUuid();
            manager->EnsureRun(id);
            manager->SetRunParameterValue(id, TrialIDParameterID, trialID, true, false);
            manager->SetRunParameterValue(id, RunNumberParameterID, ++run, true, false);
        }
    }
    QList<QUuid> parameters;
    std::vector<std::unique_ptr<ZDataParameterMeasurement>> columns;
    for (int c = 0; c < kColumns; ++c) {
        parameters.append(QUuid::createUuid());
        manager->AddRunParameter(parameters.last(), QStringLiteral("P%1").arg(c), 1);
        columns.push_back(std::make_unique<ZDataParameterMeasurement>(1, parameters.last()));
    }
    double value = 0.0;
    for (auto _ : state) {
        for (const QUuid& parameter : parameters) {
            for (int r = 1; r <= run; ++r)
                manager->SetParameterValueByNumberDeferred(static_cast<uint>(r), parameter, value += 0.25);
        }
        while (manager->PendingValueChangeCount() > 0)
            QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kColumns * run);
    columns.clear();
    ZDataRepository::Destroy();
    delete ZSelectionManager::Instance();
}
BENCHMARK(BM_ParameterPasteUntilQuiet)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ParameterPasteBenchmarks

// A solution run's line changing under its concentration columns, over the
// real repository, parameter manager, experiment control and calculator with
// its threads, and a simulated spectrometer on the simulated USB bus.
//  - A solution run with 100 standard runs of 3 rows: the new line stored,
//    the 100 formulas rewritten, and the time until every column shows the
//    new concentrations.
//  - A solution run with one run of 10^5 rows: the same until its column's
//    last row shows them, beside a plain loop (A - b) / m over the same
//    doubles in memory.
// Each iteration flips between two lines so that every one rewrites and
// recomputes. Repetitions run interleaved (--benchmark_enable_random_
// interleaving); the times are real times.
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/controller/SpectrometryRunParameter.h"
#include "app/spectrometry/support/SpectrometryLibraries.h"
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"
#include "app/spectrometry/requests/SpectrometryViewModelFactory.h"
#include "app/bridge/JSONRPCInterface.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/FixedIdentifiers.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"
#include "support/BenchApplication.h"
#include "support/BenchData.h"
#include "support/BenchWorld.h"
#include "support/BenchQuick.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {


constexpr int kAbsorbanceSpectrumType = 1;
constexpr int kAbsorbanceAtWavelengthType = 6;
constexpr int kSolutionRunType = 2;
constexpr int kStandardRunType = 0;
constexpr double kSettleSeconds = 60.0;

// The two lines an iteration flips between: slope, intercept.
constexpr std::pair<double, double> kLines[] = {{0.5, 0.05}, {0.25, -0.1}};

// A solution run and its standard runs' columns with their absorbances.
struct BenchSolution {
    int solutionRun = 0;
    std::vector<QUuid> columns;
    std::vector<double> absorbances;
};

// The libraries as the engine's start makes them, the calculator, one
// simulated spectrometer plugged in and a started module.
class ConcentrationBenchEngine {
public:
    ConcentrationBenchEngine()
    {
        // The benchmark's thread stands in for the data-engine thread: the
        // calculator's workers deliver their results to its queue.
        BenchData::MainThreadQueue();
        SpectrometryTestSupport::StartSpectrometryLibraries(m_bus);
        SimulatedDevices::SpectrometerCalibrations::CalibrateLinearly(m_spectrometer, 400.0, 0.25);
        m_bus.Plug(m_spectrometer);
        QuarvoHardware::Instance()->PollForConnections();
        ZCalcManager::Create();
        ZCalcManager::Instance()->Reset();
        JSONRPCResponse reply;
        m_viewModel->HandleRequest(JsonObject{{"Function", 1}}, reply);
        m_controller = m_viewModel->GetController();
        if (m_controller == nullptr || !m_controller->GetMeasurementSourceId(kAbsorbanceAtWavelengthType, false, m_column))
            std::abort();
    }

    ~ConcentrationBenchEngine()
    {
        // The calculator's threads stop before the libraries they read.
        m_viewModel.reset();
        ZCalcManager::Destroy();
        SpectrometryTestSupport::StopSpectrometryLibraries();
    }
    ConcentrationBenchEngine(const ConcentrationBenchEngine&) = delete;
    ConcentrationBenchEngine& operator=(const ConcentrationBenchEngine&) = delete;

    SpectrometerController& Controller() const { return *m_controller; }

    int MakeRun(int measType, int runType, int solutionRun)
    {
        const int run = ZExperimentControl::Instance()->CreateRun();
        ZData::IRepositoryRunControl* runs = ZData::IRepository::Instance()->GetRunControl();
        runs->StartManualSampling(1, static_cast<unsigned>(run), QStringLiteral("Run %1").arg(run), 2);
        runs->StopManualSampling();
        SetParameter(run, Spectrometry::SpecMeasType, measType);
        SetParameter(run, Spectrometry::SpecRunType, runType);
        SetParameter(run, Spectrometry::SpecRunNum, run);
        if (solutionRun != 0)
            SetParameter(run, Spectrometry::SolnRunNum, solutionRun);
        ZData::IRepository::GetDataParameterManager()->SetRunParameterValueByRunNumber(
            static_cast<unsigned>(run), RunNameParameterID, QStringLiteral("Run %1").arg(run));
        return run;
    }

    // The absorbance values at times 0, 1, 2, ... as the recording writes them.
    void WriteAbsorbance(int run, const std::vector<double>& values) const
    {
        auto* dataSet = dynamic_cast<ZDataSet*>(Column(m_column)->FindDataSetByGroup(1, run));
        if (dataSet == nullptr)
            std::abort();
        for (std::size_t row = 0; row < values.size(); ++row)
            dataSet->WritePoint(static_cast<unsigned>(row), ZDataValue(static_cast<double>(row)),
                                ZDataValue(values[row]), true);
    }

    // A standard run of the solution with those absorbances and its
    // concentration column.
    QUuid AddStandard(int solutionRun, const std::vector<double>& values)
    {
        const int run = MakeRun(kAbsorbanceAtWavelengthType, kStandardRunType, solutionRun);
        WriteAbsorbance(run, values);
        const QUuid calculation =
            m_controller->CreateConcentrationCalculation(static_cast<unsigned>(solutionRun), static_cast<unsigned>(run));
        if (calculation.isNull())
            std::abort();
        return calculation;
    }

    static ZData::IDataMeasurement* Column(const QUuid& euid)
    {
        ZData::IDataMeasurement* column = ZData::IRepository::Instance()->GetSourceWithDataSets(euid);
        if (column == nullptr)
            std::abort();
        return column;
    }

    // The value of one row of the calculated column's data set, NaN when
    // absent.
    static double ValueAt(const QUuid& euid, unsigned row)
    {
        ZData::IDataMeasurement* column = Column(euid);
        ZData::IDataRead* read = column->GetDataRead(column->GetCurrentDataSetID());
        ZDataValue value;
        if (read == nullptr || row >= read->GetSampleCount() ||
            read->GetDependentValue(row, value) != ZDataResultCode::NoError || !value.IsPresent())
            return std::nan("");
        return value.ToDouble();
    }

    // Runs the event loop until every column reads the value at the row.
    static void Settle(const std::vector<QUuid>& columns, unsigned row, double expected)
    {
        QDeadlineTimer deadline(static_cast<qint64>(kSettleSeconds * 1000));
        std::size_t next = 0;
        while (next < columns.size()) {
            if (std::abs(ValueAt(columns[next], row) - expected) < 1e-9) {
                ++next;
                continue;
            }
            if (deadline.hasExpired()) {
                std::fprintf(stderr, "column %zu of %zu reads %g at row %u instead of %g\n", next, columns.size(),
                             ValueAt(columns[next], row), row, expected);
                std::abort();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // The solutions made so far, by their standards and rows.
    std::vector<std::pair<std::pair<int, int>, BenchSolution>> solutions;

private:
    void SetParameter(int run, Spectrometry::RunParameter parameter, const QVariant& value) const
    {
        if (ZData::IRepository::GetDataParameterManager()->SetRunParameterValueByRunNumber(
                static_cast<unsigned>(run), m_controller->GetRunParameterIds()[parameter], value) != 0)
            std::abort();
    }

    // An experiment's staging folder with its data folder: the module starts
    // only over one.
    BenchData::WorldStaging m_staging;
    Platform::SimulatedUsbBus m_bus;
    SimulatedDevices::SimulatedSpectrometer m_spectrometer{SpectrometerModels::Usb2000ProductId};
    std::unique_ptr<SpectrometryModuleViewModel> m_viewModel =
        std::make_unique<SpectrometryModuleViewModel>(QUuid::createUuid());
    SpectrometerController* m_controller = nullptr;
    QUuid m_column;
};

ConcentrationBenchEngine& ConcentrationEngine()
{
    return BenchData::TheWorld<ConcentrationBenchEngine>();
}

BenchSolution MakeSolution(int standards, int rows)
{
    ConcentrationBenchEngine& engine = ConcentrationEngine();
    BenchSolution solution;
    solution.solutionRun = engine.MakeRun(kAbsorbanceSpectrumType, kSolutionRunType, 0);
    engine.Controller().SetSolutionRunInfo(static_cast<unsigned>(solution.solutionRun), kLines[0].first,
                                           kLines[0].second, 0);
    for (int row = 0; row < rows; ++row)
        solution.absorbances.push_back(0.01 + 0.001 * (row % 997));
    for (int standard = 0; standard < standards; ++standard)
        solution.columns.push_back(engine.AddStandard(solution.solutionRun, solution.absorbances));
    return solution;
}

// One line change: stored, the formulas rewritten, every column recomputed
// (read at its last row). The milliseconds the rewrite took.
double ChangeLineAndSettle(const BenchSolution& solution, std::size_t line)
{
    QElapsedTimer rewrite;
    rewrite.start();
    SpectrometerController& controller = ConcentrationEngine().Controller();
    const auto [slope, intercept] = kLines[line];
    controller.SetSolutionRunInfo(static_cast<unsigned>(solution.solutionRun), slope, intercept, 0);
    controller.UpdateConcentrationCalculations(static_cast<unsigned>(solution.solutionRun));
    const double rewriteMs = static_cast<double>(rewrite.nsecsElapsed()) / 1e6;
    const double expected = (solution.absorbances.back() - intercept) / slope;
    ConcentrationBenchEngine::Settle(solution.columns, static_cast<unsigned>(solution.absorbances.size() - 1),
                                     expected);
    return rewriteMs;
}

void BM_ConcentrationLineChange(benchmark::State& state)
{
    std::vector<std::pair<std::pair<int, int>, BenchSolution>>& made = ConcentrationEngine().solutions;
    const std::pair<int, int> shape{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    auto found = std::find_if(made.begin(), made.end(), [&](const auto& entry) { return entry.first == shape; });
    if (found == made.end()) {
        made.emplace_back(shape, MakeSolution(shape.first, shape.second));
        found = std::prev(made.end());
        ChangeLineAndSettle(found->second, 0);
    }
    std::size_t line = 0;
    double rewriteMs = 0;
    for (auto _ : state) {
        line = 1 - line;
        rewriteMs += ChangeLineAndSettle(found->second, line);
    }
    state.counters["rows"] = static_cast<double>(shape.first) * shape.second;
    // Of each change, the milliseconds the line's storing and the formulas'
    // rewrite took before the recomputation.
    state.counters["rewrite ms"] = benchmark::Counter(rewriteMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ConcentrationLineChange)->Args({BenchData::Sized(100, 2), 3})->Args({1, BenchData::Sized(100000)})->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor: (A - b) / m over the same 10^5 doubles in memory.
void BM_ConcentrationPlainLoop(benchmark::State& state)
{
    std::vector<double> absorbances;
    for (int row = 0; row < state.range(0); ++row)
        absorbances.push_back(0.01 + 0.001 * (row % 997));
    std::vector<double> concentrations(absorbances.size());
    std::size_t line = 0;
    for (auto _ : state) {
        line = 1 - line;
        const auto [slope, intercept] = kLines[line];
        for (std::size_t row = 0; row < absorbances.size(); ++row)
            concentrations[row] = (absorbances[row] - intercept) / slope;
        benchmark::DoNotOptimize(concentrations.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConcentrationPlainLoop)->Arg(BenchData::Sized(100000))->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

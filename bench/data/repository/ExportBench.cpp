// ExportData of one run of 10^6 rows of a time and two value columns in the
// application's mode and as the simple table, beside the floor: the same
// doubles in shortest round-trip form with std::to_chars into one buffer and
// one write. The bundle refresh is measured on its own; the writing is the
// rest. The number texts are set up as the data engine sets them at start,
// so the cells are the ones a user's file holds ("0.00,20.00,101.30").
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <charconv>
#include <chrono>
#include <vector>

#include "core/events/ZDelegate.h"
#include "core/files/ApplicationFolders.h"
#include "core/text/EngineStartTexts.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/repository/ZDataRepository.h"
#include "data/repository/export/ZDataExport.h"
#include "data/storage/ZDataCache.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataValue.h"
#include "support/BenchMeasurementColumn.h"
#include "support/BenchWorld.h"
#include "support/ThreadClock.h"

namespace ExportBenchmarks {

namespace {

constexpr int kRows = 1000000;

IDataStorage* Numbers(double step, double start)
{
    auto* storage = new ZDataCache(0);
    storage->SetDeleteFileOnClose(true);
    for (int i = 0; i < kRows; ++i)
        storage->AppendValue(ZDataValue(start + step * i));
    return storage;
}

class Experiment {
public:
    QTemporaryDir folder;

    Experiment()
    {
        // The engine's start: the locale and the number texts, then the
        // library's own symbols; the formatters take the locale's decimal
        // separator, "." when the machine's locale gives none.
        ApplyEngineStartTexts(QStringLiteral("en-US"));
        NumberTextSymbols& symbols = NumberTextSymbols::Shared();
        symbols.AssignLibraryTexts();
        const QString separator = ZLocaleSettings::Instance().GetDecimalSeparator();
        symbols.decimalSeparator = separator.isEmpty() ? QStringLiteral(".") : separator;
        // The value caches keep their files in the staging folder, and a
        // deleted storage removes its file, as the engine sets at start.
        SetExperimentStagingPath(QDir(folder.path()));
        SetRemoveStorageFilesOnClose(true);
        CreateStagingSubfolders();
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        AddColumn(ZDataSourceType::Time, 0.01, 0.0, QStringLiteral("Time"));
        AddColumn(ZDataSourceType::SensorMeasurement, 0.001, 20.0, QStringLiteral("Temperature"));
        AddColumn(ZDataSourceType::SensorMeasurement, -0.002, 101.3, QStringLiteral("Pressure"));
        repository->RegisterRun(QUuid::createUuid(), 1, QStringLiteral("Run 1"));
    }
    ~Experiment() { ZDataRepository::Destroy(); }

    void AddColumn(int type, double step, double start, const QString& name)
    {
        auto* column = new BenchData::BenchMeasurementColumn(type);
        column->SetLongName(name);
        QUuid id;
        column->CreateDataSetWithStorages(id, 1, 1, QUuid::createUuid(), QStringLiteral("Run 1"), 1, false,
                                          Numbers(0.01, 0.0), Numbers(step, start), QString());
        repository->AddDataSource(column);
    }

    ZDataRepository* repository = nullptr;
};

Experiment& Shared()
{
    return BenchData::TheWorld<Experiment>();
}

// Times the stages of one export from its progress reports: the refresh
// from the start to the rows' range, the writing from there to the rows' end;
// both on the wall clock and in processor time of the exporting thread.
class StageClock : public ZEventHandlerHost {
public:
    void OnProgress(ZData::ZExportProgressEventArgs& args)
    {
        const auto now = std::chrono::steady_clock::now();
        const double processor = BenchData::ThreadMilliseconds();
        if (args.Stage == 0 && args.Kind == 1) {
            m_start = now;
            m_processorStart = processor;
        }
        if (args.Stage == 2 && args.Kind == 0) {
            refresh += std::chrono::duration<double, std::milli>(now - m_start).count();
            refreshProcessor += processor - m_processorStart;
            m_start = now;
            m_processorStart = processor;
        }
        if (args.Stage == 2 && args.Kind == 3) {
            writing += std::chrono::duration<double, std::milli>(now - m_start).count();
            writingProcessor += processor - m_processorStart;
        }
    }

    double refresh = 0.0;
    double writing = 0.0;
    double refreshProcessor = 0.0;
    double writingProcessor = 0.0;

private:
    std::chrono::steady_clock::time_point m_start;
    double m_processorStart = 0.0;
};

// The first data line of an exported file, to show which cells were timed.
void ReportFirstRow(benchmark::State& state, const QString& path, int titleLines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (int i = 0; i < titleLines; ++i)
        file.readLine();
    state.SetLabel(QString::fromUtf8(file.readLine()).trimmed().toStdString());
}

void ExportDataMode2(benchmark::State& state)
{
    Experiment& experiment = Shared();
    const QString path = QDir(experiment.folder.path()).filePath(QStringLiteral("export.csv"));
    StageClock clock;
    for (auto _ : state) {
        // The last export's bundles go as the repository's deferred pass
        // deletes them in the engine, outside the time of this one.
        state.PauseTiming();
        experiment.repository->OnDeferredDeleteTimer();
        state.ResumeTiming();
        ZDataExport exporter(false, true);
        exporter.IncludeDateTime = false;
        exporter.ExportProgress.AddHandler(
            ZOneArgDelegate<StageClock, StageClock, ZData::ZExportProgressEventArgs&>(&clock, &StageClock::OnProgress));
        benchmark::DoNotOptimize(exporter.ExportData(path, 2));
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["refresh_ms"] = clock.refresh / runs;
    state.counters["writing_ms"] = clock.writing / runs;
    state.counters["refresh_cpu_ms"] = clock.refreshProcessor / runs;
    state.counters["writing_cpu_ms"] = clock.writingProcessor / runs;
    state.SetItemsProcessed(state.iterations() * kRows * 3);
    ReportFirstRow(state, path, 1);
}
BENCHMARK(ExportDataMode2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The simple table: each data set's own rows, read one cell at a time.
void ExportDataMode1(benchmark::State& state)
{
    Experiment& experiment = Shared();
    const QString path = QDir(experiment.folder.path()).filePath(QStringLiteral("simple.csv"));
    const double processorStart = BenchData::ThreadMilliseconds();
    for (auto _ : state) {
        ZDataExport exporter(false, true);
        exporter.IncludeDateTime = false;
        benchmark::DoNotOptimize(exporter.ExportData(path, 1));
    }
    state.counters["cpu_ms"] =
        (BenchData::ThreadMilliseconds() - processorStart) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows * 3);
    ReportFirstRow(state, path, 2);
}
BENCHMARK(ExportDataMode1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bundles of the application's mode: built (each input bound, the
// bundle's own time column filled from the inputs' times), refreshed (the
// rows aligned by time), then deleted by the repository's deferred pass, as
// the engine does after each export.
void RefreshExportBundles(benchmark::State& state)
{
    ZDataRepository* repository = Shared().repository;
    double building = 0.0;
    double refreshing = 0.0;
    double deleting = 0.0;
    for (auto _ : state) {
        ZDataExport exporter(false, true);
        exporter.IncludeDateTime = false;
        QList<QUuid> euids;
        exporter.IdentifyAllDataMeasurements(euids);
        QList<ZData::IDataBundle*> bundles;
        const double start = BenchData::ThreadMilliseconds();
        exporter.BuildExportBundles(euids, {}, 2, bundles);
        const double built = BenchData::ThreadMilliseconds();
        benchmark::DoNotOptimize(exporter.UpdateExportBundles(bundles, kRows, false));
        const double refreshed = BenchData::ThreadMilliseconds();
        refreshing += refreshed - built;
        building += built - start;
        exporter.ReleaseExportBundles(bundles);
        repository->OnDeferredDeleteTimer();
        deleting += BenchData::ThreadMilliseconds() - refreshed;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["build_cpu_ms"] = building / runs;
    state.counters["refresh_cpu_ms"] = refreshing / runs;
    state.counters["delete_cpu_ms"] = deleting / runs;
}
BENCHMARK(RefreshExportBundles)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same values, shortest round trip, one buffer, one write.
void ToCharsFloor(benchmark::State& state)
{
    Experiment& experiment = Shared();
    const QString path = QDir(experiment.folder.path()).filePath(QStringLiteral("floor.csv"));
    std::vector<char> buffer(static_cast<std::size_t>(kRows) * 3 * 26);
    const double processorStart = BenchData::ThreadMilliseconds();
    for (auto _ : state) {
        char* out = buffer.data();
        char* const end = buffer.data() + buffer.size();
        for (int i = 0; i < kRows; ++i) {
            out = std::to_chars(out, end, 0.01 * i).ptr;
            *out++ = ',';
            out = std::to_chars(out, end, 20.0 + 0.001 * i).ptr;
            *out++ = ',';
            out = std::to_chars(out, end, 101.3 - 0.002 * i).ptr;
            *out++ = '\n';
        }
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(file.write(buffer.data(), out - buffer.data()));
    }
    state.counters["cpu_ms"] =
        (BenchData::ThreadMilliseconds() - processorStart) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows * 3);
}
BENCHMARK(ToCharsFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace ExportBenchmarks

// The spectrometry module's file operations over the real libraries with a
// simulated spectrometer: request 54 exporting 20 runs of absorbance and
// transmittance spectra of 3,840 pixels each from the solution page, beside
// the floor, the data library's ExportSpectra alone on the same columns and
// metadata; and the import of a generated stand-alone experiment (4 pages,
// 8 graphs with legends, 20 tools, 50 runs). No goal: the figures go in the
// issue's note. Run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving so that the cases interleave.
#include <benchmark/benchmark.h>

#include "app/bridge/workbook/WorkbookStaging.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"
#include "app/spectrometry/support/SpectrometryLibraries.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/repository/export/ZDataExport.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataValue.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"
#include "support/BenchApplication.h"
#include "support/BenchData.h"
#include "support/BenchWorld.h"
#include "support/BenchQuick.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <memory>
#include <string>

namespace {

// At a step of 0.1 from 400.0 the last of these points, index 3839, lies at 783.9.
constexpr int kSpectrumPixels = 3840;
// The exports ask for runs 1 up to this number, so it must not exceed kSpectrometryRecordedRuns.
// Both pairs of arguments keep to that: 20 against 50 and 2 against 3.
const int kSpectrometryExportedRuns = BenchData::Sized(20, 2);
// At least 3 are needed, because GeneratedStandaloneExperiment indexes the first three entries of
// runSets for its tools.
const int kSpectrometryRecordedRuns = BenchData::Sized(50, 3);
constexpr char kSpectrometryStateFile[] = "SpectrometryModule.json";

// A file that cannot be opened reads as empty bytes, the same as an empty file, so a size taken
// from the result is then 0.
QByteArray ReadBenchFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating matters because the import benchmark writes the same two paths before every
// iteration: a shorter text over a longer one would otherwise keep the old tail.
void WriteBenchFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The libraries, the module with its controller over the spectrometer and
// kSpectrometryRecordedRuns runs of both spectra: the world of these
// benchmarks.
struct SpectrometryWorld {
    // The order is fixed by what each step uses: the libraries start on the bus, the calibrated
    // spectrometer is plugged in and polled for, and only then does the module get its first
    // request. The recorded runs come last, since they need the column ids from the controller.
    SpectrometryWorld()
    {
        BenchData::MainThreadQueue();
        // Set before the libraries start, so that a reading of the variable from there on gives
        // the staging folder.
        qputenv("KELVANE_HOME", staging.path().toUtf8());
        SpectrometryTestSupport::StartSpectrometryLibraries(bus);
        SpectrometryTestSupport::CalibrateSpectrometer(spectrometer);
        bus.Plug(spectrometer);
        QuarvoHardware::Instance()->PollForConnections();
        JSONRPCResponse reply;
        // The controller is dereferenced right after this request, so the request has to come
        // first and has to leave the view model with a controller.
        viewModel->HandleRequest(JsonObject{{"Function", 1}}, reply);
        SpectrometerController& controller = *viewModel->GetController();
        QUuid absorbance;
        QUuid transmittance;
        controller.GetMeasurementSourceId(1, false, absorbance);
        controller.GetMeasurementSourceId(2, false, transmittance);
        ZData::IDataParameterControl& parameters = *ZData::IRepository::GetDataParameterManager();
        QVector<ZDataValue> wavelengths;
        QVector<ZDataValue> values;
        // One pair of vectors serves every run and both columns: wavelengths 400.0 to 783.9 and
        // values 0 to 3.839. All data sets thus hold the same points, and the runs differ only in
        // id, number and name.
        for (int i = 0; i < kSpectrumPixels; ++i) {
            wavelengths.append(ZDataValue(400.0 + 0.1 * i));
            values.append(ZDataValue(0.001 * i));
        }
        // Run numbers start at 1, as in the export benchmarks, which name their runs by number.
        for (int run = 1; run <= kSpectrometryRecordedRuns; ++run) {
            const QUuid runId = QUuid::createUuid();
            parameters.EnsureRun(runId);
            // The number is stored before the name because the next call finds the run by its
            // number, while this one finds it by its id.
            parameters.SetRunParameterValue(runId, RunNumberParameterID, QVariant(run), true, false);
            parameters.SetRunParameterValueByRunNumber(static_cast<unsigned>(run), RunNameParameterID,
                                                       QStringLiteral("Run %1").arg(run));
            for (const QUuid& column : {absorbance, transmittance}) {
                auto* measurement =
                    dynamic_cast<ZDataMeasurement*>(ZData::IRepository::Instance()->GetSourceWithDataSets(column));
                IDataStorage* independent = nullptr;
                IDataStorage* dependent = nullptr;
                // The two storages are handed back through the reference arguments and passed on
                // to the data set made next, so a new pair is made for each run and column.
                measurement->CreateStorages(6, 1, independent, dependent, 0.0, false);
                QUuid made;
                measurement->CreateDataSetWithStorages(made, 1, run, runId, QStringLiteral("Run %1").arg(run), 6,
                                                       false, independent, dependent, QString());
                // The id filled in by the creation finds the new data set, which takes all 3,840
                // points in one call.
                measurement->GetDataSetByID(made)->AppendPoints(wavelengths, values, true);
            }
            // Appended once per run, after both columns, so runSets[0] belongs to run 1 and the
            // list is as long as the number of recorded runs.
            runSets.append(runId);
        }
        absorbanceId = absorbance;
        transmittanceId = transmittance;
    }
    // The view model goes before the libraries it works on. The bus and the spectrometer are
    // members and are destroyed only after this body, so they still exist while the libraries
    // stop.
    ~SpectrometryWorld()
    {
        viewModel.reset();
        ViewModelHandler::DeleteInstance();
        SpectrometryTestSupport::StopSpectrometryLibraries();
    }
    // The destructor stops the libraries, so a copy would stop them a second time.
    SpectrometryWorld(const SpectrometryWorld&) = delete;
    SpectrometryWorld& operator=(const SpectrometryWorld&) = delete;

    // Declared first and therefore destroyed last: the folder outlives every other member.
    BenchData::WorldStaging staging;
    Platform::SimulatedUsbBus bus;
    SimulatedDevices::SimulatedSpectrometer spectrometer{SpectrometerModels::Usb2000ProductId};
    // Built before the constructor's body runs, hence before the libraries start. Its first
    // request waits until the spectrometer has been polled for.
    std::unique_ptr<SpectrometryModuleViewModel> viewModel =
        std::make_unique<SpectrometryModuleViewModel>(QUuid::createUuid());
    QUuid absorbanceId;
    QUuid transmittanceId;
    QList<QUuid> runSets;
};

// Each benchmark calls this ahead of its timed loop, so building the world does not count in the
// figures.
SpectrometryWorld& SpectrometryFilesWorld()
{
    return BenchData::TheWorld<SpectrometryWorld>();
}

// The exports pass all six, the import only the first five, without C. A change of order or length
// therefore also changes what the import gets.
const QStringList kSpectrometryHeadings = {"I", "A", "T", "F1", "F2", "C"};
// The request passes all four. The floor builds its header from entries 0 and 1 with a ready date
// between them, so these two positions must stay.
const QStringList kSpectrometryHeaderTexts = {"Spectra", "Third line", "", "yyyy-MM-dd"};
const QStringList kSpectrometryTitles = {"Wavelength", "Integration", "Scans", "Smoothing", "Slope",
                             "Intercept",  "Rate",        "Bandwidth", "%1 %2"};

void BM_ExportRequest(benchmark::State& state)
{
    SpectrometryWorld& world = SpectrometryFilesWorld();
    JsonArray runs;
    for (int run = 1; run <= kSpectrometryExportedRuns; ++run)
        runs.emplace_back(run);
    const auto list = [](const QStringList& texts) {
        JsonArray array;
        for (const QString& text : texts)
            array.emplace_back(text.toStdString());
        return array;
    };
    // Built once outside the loop, so an iteration times the handling of the request and the check
    // of its reply. Every iteration exports to the same file name.
    const JsonObject params{{"Function", 54},
                            {"runNumbers", runs},
                            {"measurementEUID", ""},
                            {"exportQCType", 0},
                            {"fileName", world.staging.filePath(QStringLiteral("request.csv")).toStdString()},
                            {"specMeasNames", list(kSpectrometryHeadings)},
                            {"metaDataStrings", list(kSpectrometryHeaderTexts)},
                            {"paramMetaDataNames", list(kSpectrometryTitles)}};
    for (auto _ : state) {
        JSONRPCResponse reply;
        world.viewModel->HandleRequest(params, reply);
        // The whole result is compared, so a reply with a further member beside success counts as
        // a failure too.
        if (reply.result != JsonValue(JsonObject{{"success", true}}))
            state.SkipWithError("the export failed");
    }
}
BENCHMARK(BM_ExportRequest)->Unit(benchmark::kMillisecond);

// The floor: the exporter alone on the columns and metadata the request
// hands it, made once.
void BM_ExportSpectraAlone(benchmark::State& state)
{
    SpectrometryWorld& world = SpectrometryFilesWorld();
    SpectrometerController& controller = *world.viewModel->GetController();
    QVector<int> runs;
    for (int run = 1; run <= kSpectrometryExportedRuns; ++run)
        runs << run;
    SpectrometryExportColumns found;
    // Collecting the columns and building the metadata happen before the loop. What
    // BM_ExportRequest takes beyond this benchmark is therefore the cost of that work and of the
    // request handling.
    controller.CollectSpectrumColumns(runs, QUuid(), 0, kSpectrometryHeadings, found);
    ExportMetadataTable metadata;
    controller.BuildRunMetadata(found.columnsPerRun, found.columns, metadata, kSpectrometryTitles);
    // The items point into found.columns, so that list must neither grow nor go away while the
    // loop runs.
    QList<ExportColumnItem*> items;
    for (ExportColumnItem& column : found.columns)
        items << &column;
    const QString path = world.staging.filePath(QStringLiteral("alone.csv"));
    const QStringList header = {kSpectrometryHeaderTexts[0], QStringLiteral("2026-01-01"), kSpectrometryHeaderTexts[1]};
    for (auto _ : state) {
        ZDataExport exporter;
        if (!exporter.ExportSpectra(path, ZDataExport::CsvKind, found.mode, items, header, metadata))
            state.SkipWithError("the export failed");
    }
}
BENCHMARK(BM_ExportSpectraAlone)->Unit(benchmark::kMillisecond);

// 4 pages (light, solution, concentration, time), two graphs each with a
// legend of all 50 runs and a second axis on the solution page, 20 tools.
QByteArray GeneratedStandaloneExperiment(const SpectrometryWorld& world)
{
    // Built once and appended to each of the four pages: with 50 recorded runs that makes 200 run
    // items in the document.
    QString legend = QStringLiteral("<RunLegend ComparsionMode=\"0\"><RunItems>");
    for (const QUuid& run : world.runSets)
        legend += QStringLiteral("<RunItem DataSetID=\"%1\" Selected=\"1\"/>").arg(run.toString());
    legend += QStringLiteral("</RunItems></RunLegend>");
    // A template: arg returns a new string and leaves this one unchanged, so each graph fills it
    // once with the absorbance column and once with the transmittance column.
    const QString axis = QStringLiteral("<ZLinearAxis><BundleInput BundleIndex=\"1\" BundleMeasID=\"%1\"/>"
                                        "<ZLinearAxisScaleValueController ZLASVCMinimumUnitValue=\"0\" "
                                        "ZLASVCMaximumUnitValue=\"1\"/></ZLinearAxis>");
    QString pages;
    int tools = 0;
    for (int page = 0; page < 4; ++page) {
        pages += QStringLiteral("<Page PageType=\"%1\" TabType=\"%2\" PageToolsShown=\"TRUE\">")
                     .arg(page)
                     .arg(page == 0 ? 3 : 0);
        for (int graph = 0; graph < 2; ++graph) {
            QString toolXml;
            // The first graph of a page gets three tools and the second two, which is 5 a page and
            // 20 over the four pages. The counter runs on across pages, so the limit of 20 is
            // reached just as the last graph is done.
            for (int t = 0; t < (graph == 0 ? 3 : 2) && tools < 20; ++t, ++tools)
                toolXml += QStringLiteral("<GraphSelectionTool LineGraphSelectionIndependentMinimum=\"400\" "
                                          "LineGraphSelectionIndependentMaximum=\"500\"><GraphToolElement "
                                          "TokenDataSetID=\"%1\"/></GraphSelectionTool>")
                               .arg(world.runSets[t].toString());
            // Every graph carries both axes, but only page 1 has SecondAxisEnabled set to TRUE.
            // The four texts go in through a single arg call, which replaces all places in one
            // pass and does not search the inserted XML for further place markers.
            pages += QStringLiteral("<PageDisplay PageDisplayType=\"0\"><LineGraph SecondAxisEnabled=\"%1\">"
                                    "<LineGraphPlotAreaElement><ZPlotArea><ZPlotAreaRenderSet><ZRenderSet>%2"
                                    "</ZRenderSet></ZPlotAreaRenderSet><ZPlotAreaRenderSet><ZRenderSet>%3"
                                    "</ZRenderSet></ZPlotAreaRenderSet></ZPlotArea></LineGraphPlotAreaElement>"
                                    "<PointletOwner><PlotArea>%4</PlotArea></PointletOwner></LineGraph></PageDisplay>")
                         .arg(page == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                              axis.arg(world.absorbanceId.toString()), axis.arg(world.transmittanceId.toString()),
                              toolXml);
        }
        pages += legend + QStringLiteral("</Page>");
    }
    return QStringLiteral("<SpectrometerExperiment><Workspace><Controller/><PageManager>%1</PageManager></Workspace>"
                          "<SnapshotManager/></SpectrometerExperiment>")
        .arg(pages)
        .toUtf8();
}

QByteArray GeneratedStandaloneModuleState()
{
    // Adjacent literals join into one JSON object, so the braces and brackets balance only across
    // all of them together.
    const std::string graph =
        R"({"viewModelID":"","InternalConfig":{},"RunVisibilityItems":{},"ToolManagerConfig":{"PlotAreaTools":[]},)"
        R"("PlotAreaConfigList":[{"InternalConfig":{},"IndependentAxisConfig":{"InternalConfig":)"
        R"({"CurrentMeasurementItem":{}}},"LeftAxisConfigList":[{"InternalConfig":{"CurrentMeasurementItem":{}}}],)"
        R"("RightAxisConfigList":[]}]})";
    // Opens two objects that stay open while the pages are added; the closing braces come with the
    // return. Each page can begin with a comma because specViewModelID already stands before it.
    std::string state = R"({"moduleState":{"specViewModelID":"")";
    for (const char* page : {"analyzeLightPageState", "analyzeSolutionPageState", "analyzeConcentrationPageState",
                             "analyzeTimePageState"})
        state += std::string(",\"") + page + R"(":{"graphConfig":)" + graph + R"(,"graphConfigAT":)" + graph +
                 R"(,"tabToolPanelShown":{"value":[[0,false]]}})";
    return QByteArray::fromStdString(state + "}}");
}

void BM_ImportExperiment(benchmark::State& state)
{
    // Fetched first because it starts the libraries and supplies the run and column ids that go
    // into the generated XML.
    SpectrometryWorld& world = SpectrometryFilesWorld();
    const QString folder = WorkbookStaging::ConfigFolder(WorkbookStaging::WorkbookFolderName());
    QDir().mkpath(folder);
    const QByteArray main = GeneratedStandaloneExperiment(world);
    const QByteArray moduleState = GeneratedStandaloneModuleState();
    // The import runs on a controller of its own, not on the one of the world's view model, and
    // this one is initialized once for all iterations.
    SpectrometerController controller(nullptr, QString());
    controller.InitializeNewModule();
    const QUuid moduleId = QUuid::createUuid();
    for (auto _ : state) {
        // Both input files are written anew before each import, outside the timing, so that every
        // iteration starts from the same bytes whatever the one before left in the folder.
        state.PauseTiming();
        WriteBenchFile(folder + QStringLiteral("/main.xml"), main);
        WriteBenchFile(folder + QLatin1Char('/') + QLatin1String(kSpectrometryStateFile), moduleState);
        ViewModelHandler::Instance()->DeleteNonPersistentViewModels();
        state.ResumeTiming();
        if (!controller.ImportSpectrometerExperiment(folder, QLatin1String(kSpectrometryStateFile), kSpectrometryHeadings.mid(0, 5), moduleId))
            state.SkipWithError("the import failed");
    }
    state.counters["main.xml KB"] = main.size() / 1024.0;
    // Read back after the loop, so this is the size of the state file as the last import left it,
    // not of the generated input.
    state.counters["written KB"] = ReadBenchFile(folder + QLatin1Char('/') + QLatin1String(kSpectrometryStateFile)).size() / 1024.0;
}
BENCHMARK(BM_ImportExperiment)->Unit(benchmark::kMillisecond);

}  // namespace

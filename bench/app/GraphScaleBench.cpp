// A graph's scale to fit, its pixel read and its live rescale over the real
// repository and bundles. Code 13 with error bars reads every point of the
// run, and code 7 walks every point of it into the 1920 pixel columns of the
// plot area, its axes fitted to the run first: both measured on a run of 10^6
// points of a slow and of a fast signal, keyed in (against an X column) and
// recorded into a built-in sensor's measurement (against time), beside a
// plain min/max loop over the same doubles in memory; the pixel read also
// reports the kept points per pixel column (a line keeps at most four), and
// is measured zoomed as well, X set to the run's last thousandth (the walk
// still visits every point; the reply holds the plot's points and the ones
// next to it). The
// live rescale handler, per data-changed event, on runs of 10^4 and 10^6
// points: it folds in only the new rows, so it must not grow with the run.
// Repetitions run interleaved (--benchmark_enable_random_interleaving).
// Everything runs on the main thread's queue, where the libraries live, as
// on the data-engine thread, so that the workers' results come back to it;
// the times are real times.
#include "AppBenchEngine.h"
#include "app/displays/graph/GraphViewModel.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataToken.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/QuarvoHardware.h"
#include "support/BenchApplication.h"
#include "support/BenchQuick.h"


#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kGraphType = 10;
// The long run's points.
const int kRunPoints = BenchData::Sized(1000000);

std::string BenchIdText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toStdString();
}

JsonValue BenchAsk(GraphViewModel& graph, const JsonObject& params)
{
    JSONRPCResponse reply;
    reply.result = true;
    graph.HandleRequest(params, reply);
    // A member is not moved by itself: without the move every reply of a
    // whole-run read would be copied once more here, which the page never does.
    return std::move(reply.result);
}

// How fast the run's values change: a slow signal crosses a pixel row every
// few columns, a fast one (a sound recording, say) sweeps its whole range
// within every column.
enum BenchSignal { kSlowSignal = 0, kFastSignal = 1 };

double SignalValue(int signal, int i)
{
    return signal == kFastSignal ? std::sin(i / 1.17) : std::sin(i / 1000.0);
}

const char* SignalName(int signal)
{
    return signal == kFastSignal ? "fast" : "slow";
}

// Where the run's values are: keyed into a user-entered column against an X
// column, or recorded into a sensor's measurement against time.
enum BenchSource { kKeyedIn = 0, kRecordedSensor = 1 };

const char* SourceName(int source)
{
    return source == kRecordedSensor ? "sensor" : "keyed-in";
}

// The X axis fitted to the whole run, or zoomed to its last thousandth.
enum BenchWindow { kFittedWindow = 0, kZoomedWindow = 1 };

const char* WindowName(int window)
{
    return window == kZoomedWindow ? "zoomed" : "fitted";
}

// The libraries with the computer's built-in sensors, a typed column per run
// length and signal (run 1 holds y = the signal's value at x = i), and a
// built-in sensor measurement per signal whose run 1 holds the signal's
// value at time i (one run length per signal: the first asked for).
class GraphBenchRepository {
public:
    // The X and Y columns of a run of the length.
    std::pair<ZData::IDataMeasurement*, ZData::IDataMeasurement*> Columns(int points, int signal)
    {
        auto& columns = m_columns[{points, signal}];
        if (columns.first == nullptr) {
            const QString suffix = QStringLiteral("%1 %2").arg(points).arg(QLatin1String(SignalName(signal)));
            columns.first = Column(QStringLiteral("X ") + suffix, points, [](int i) { return i; });
            columns.second = Column(QStringLiteral("Y ") + suffix, points,
                                    [signal](int i) { return SignalValue(signal, i); });
        }
        return columns;
    }
    // The tokens of the run's X and Y columns: a sensor's run against the
    // master time.
    std::pair<ZDataToken, ZDataToken> Tokens(int points, int signal, int source)
    {
        if (source == kKeyedIn) {
            const auto [x, y] = Columns(points, signal);
            return {x->GetDataToken(), y->GetDataToken()};
        }
        ZDataRepository* repository = ZDataRepository::Instance();
        ZData::IDataMeasurement*& sensor = m_sensors[signal];
        if (sensor == nullptr) {
            sensor = repository->GetSourceWithDataSets(VisibleSensorMeasurement(signal));
            if (sensor == nullptr) {
                std::fprintf(stderr, "GraphBenchRepository: no built-in sensor measurement for the run\n");
                return {};
            }
            AppBenchEngine::EnsureRunOne(sensor->GetEUID());
            AppBenchEngine::RecordRunOne(sensor->GetEUID(), Values(points, signal));
        }
        return {repository->GetMasterTimeToken(), sensor->GetDataToken()};
    }
    const std::vector<double>& Values(int points, int signal)
    {
        std::vector<double>& values = m_values[{points, signal}];
        for (int i = static_cast<int>(values.size()); i < points; ++i)
            values.push_back(SignalValue(signal, i));
        return values;
    }

private:
    // The built-in sensors' visible measurement of that position, whichever
    // run is made first, so that each signal always lands in the same one.
    static QUuid VisibleSensorMeasurement(int position)
    {
        int seen = 0;
        for (const Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors()) {
            for (const Drosk::IMeasurement* measurement : sensor->GetMeasurements()) {
                if (measurement->IsVisible() && seen++ == position)
                    return measurement->GetUuid();
            }
        }
        return QUuid();
    }
    template <class Value>
    ZData::IDataMeasurement* Column(const QString& name, int points, Value value)
    {
        ZDataRepository* repository = ZDataRepository::Instance();
        const ZDataToken token = repository->CreateUserEnteredMeasurementWithNewId(name, 1, true);
        auto* column = dynamic_cast<ZData::IDataMeasurement*>(repository->GetDataSource(token.GetEUID()));
        AppBenchEngine::EnsureRunOne(column->GetEUID());
        auto* run = dynamic_cast<ZDataSet*>(column->FindDataSetByGroup(1, 1));
        QVector<ZDataValue> xs;
        QVector<ZDataValue> ys;
        for (int i = 0; i < points; ++i) {
            xs.append(ZDataValue(static_cast<double>(i)));
            ys.append(ZDataValue(value(i)));
        }
        run->AppendPoints(xs, ys);
        return column;
    }

    std::map<std::pair<int, int>, std::pair<ZData::IDataMeasurement*, ZData::IDataMeasurement*>> m_columns;
    std::map<int, ZData::IDataMeasurement*> m_sensors;
    std::map<std::pair<int, int>, std::vector<double>> m_values;
};

GraphBenchRepository& Repository()
{
    return AppBenchEngine::OnComputerSensors<GraphBenchRepository>();
}

// A graph of one run of the length and signal: one Y axis in a 1920 x 1080
// area with error bars of 1 below and above, the interface aligned, its
// statistics computed and the axes fitted to it.
class GraphOfARun {
public:
    GraphOfARun(int points, int signal, int source, int window)
    {
        Make(points, signal, source);
        const bool ready = BenchData::RunEventsUntil([&] {
            ZData::IDataBundle2D* bundle = Interface();
            return bundle->GetPointCount() >= static_cast<unsigned>(points) &&
                   bundle->GetInputStatistics(1).State == 1;
        });
        if (!ready)
            std::fprintf(stderr, "GraphOfARun: the run of %d points was not aligned and counted in time\n", points);
        BenchAsk(*m_graph, ScaleToFitRequest());
        // Both runs lie at X = 0, 1, 2 ... (rows or seconds).
        if (window == kZoomedWindow)
            BenchAsk(*m_graph, JsonObject{{"Function", 5},
                                          {"AxisID", m_xAxisId},
                                          {"AxisBoundsMinimum", points * 0.999},
                                          {"AxisBoundsMaximum", static_cast<double>(points)}});
    }

    GraphViewModel& Graph() { return *m_graph; }
    ZData::IDataBundle2D* Interface()
    {
        return m_graph->GetDataInterface(QUuid::fromString(QString::fromStdString(m_interfaceId)));
    }
    // The whole run read into pixels from its start.
    JsonObject PixelReadRequest(int points) const
    {
        return JsonObject{{"Function", 7},
                          {"AxisID", m_axisId},
                          {"DataInterfaceID", m_interfaceId},
                          {"BeginDataIndex", 0},
                          {"LastPixelPoint", JsonObject{{"PointX", -1}, {"PointY", -1}}},
                          {"PixelPointCount", points}};
    }
    JsonObject ScaleToFitRequest() const
    {
        return JsonObject{{"Function", 13},
                          {"ActiveRunInterfaceID", ""},
                          {"ScaleToFitData", JsonArray{JsonObject{{"AxisID", m_axisId},
                                                                  {"DataInterfaceList", JsonArray{m_interfaceId}}}}}};
    }

private:
    void Make(int points, int signal, int source)
    {
        m_graph = std::make_unique<GraphViewModel>(QUuid::createUuid(), kGraphType);
        GraphViewModel& graph = *m_graph;
        const auto [x, y] = Repository().Tokens(points, signal, source);
        const std::string area = "{00000001-0000-4000-8000-000000000001}";
        BenchAsk(graph, JsonObject{{"Function", 39}, {"PlotAreaID", area}});
        BenchAsk(graph, JsonObject{{"Function", 41}, {"PlotAreaID", area}, {"XPixelOffset", 0}, {"YPixelOffset", 0},
                                   {"PixelHeight", 1080}, {"PixelWidth", 1920}});
        const JsonValue xAxis = BenchAsk(graph, JsonObject{{"Function", 1},
                                                           {"MeasurementEUID", BenchIdText(x.GetEUID())},
                                                           {"UnitType", x.GetUnitType()}});
        m_xAxisId = xAxis.AsObject().at("AxisID").AsString();
        const JsonValue axis =
            BenchAsk(graph, JsonObject{{"Function", 2}, {"MeasurementEUID", BenchIdText(y.GetEUID())},
                                       {"UnitType", y.GetUnitType()}, {"PlotAreaID", area}});
        m_axisId = axis.AsObject().at("AxisID").AsString();
        const JsonValue connected =
            BenchAsk(graph, JsonObject{{"Function", 4}, {"RunNumber", 1}, {"SpecialRunNumber", 0},
                                       {"AxisID", m_axisId}, {"MeasurementID", BenchIdText(y.GetEUID())}});
        m_interfaceId = connected.AsObject().at("DataInterfaceID").AsString();
        BenchAsk(graph, JsonObject{{"Function", 49}, {"MeasurementEUID", BenchIdText(y.GetEUID())},
                                   {"ErrorBarsEnabled", true}, {"ErrorBarType", 1}, {"ErrorValueBelow", 1.0},
                                   {"ErrorValueAbove", 1.0}, {"PercentErrorBelow", 0.0}, {"PercentErrorAbove", 0.0},
                                   {"ErrorBarRunsToInclude", JsonArray{}}});
    }

    std::unique_ptr<GraphViewModel> m_graph;
    std::string m_xAxisId;
    std::string m_axisId;
    std::string m_interfaceId;
};

// One graph per run length, signal, source and X window as long as the
// libraries: making one aligns the run. The graphs go before the columns
// they show.
struct GraphsOfRuns {
    std::map<std::tuple<int, int, int, int>, std::unique_ptr<GraphOfARun>> graphs;
};

GraphOfARun& GraphOf(int points, int signal = kSlowSignal, int source = kKeyedIn, int window = kFittedWindow)
{
    Repository();
    std::unique_ptr<GraphOfARun>& graph =
        AppBenchEngine::OnComputerSensors<GraphsOfRuns>().graphs[{points, signal, source, window}];
    if (!graph)
        graph = std::make_unique<GraphOfARun>(points, signal, source, window);
    return *graph;
}

// The pixel columns of the plot area a whole-run read can cross.
constexpr double kBenchPixelColumns = 1921.0;

// Code 13 with the error bars on the whole run.
void BM_GraphScaleToFitWithErrorBars(benchmark::State& state)
{
    GraphOfARun& graph = GraphOf(static_cast<int>(state.range(0)));
    const JsonObject request = graph.ScaleToFitRequest();
    for (auto _ : state)
        benchmark::DoNotOptimize(BenchAsk(graph.Graph(), request));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GraphScaleToFitWithErrorBars)->Arg(kRunPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

// Code 7 over the whole run: the points kept and the reply built.
void BM_GraphPixelReadOfTheRun(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const int signal = static_cast<int>(state.range(1));
    const int source = static_cast<int>(state.range(2));
    const int window = static_cast<int>(state.range(3));
    state.SetLabel(std::string(SourceName(source)) + " " + SignalName(signal) + " " + WindowName(window));
    GraphOfARun& graph = GraphOf(points, signal, source, window);
    const JsonObject request = graph.PixelReadRequest(points);
    std::size_t kept = 0;
    for (auto _ : state) {
        const JsonValue reply = BenchAsk(graph.Graph(), request);
        kept = reply.AsObject().at("XPixels").AsArray().size();
    }
    state.counters["kept_points"] = static_cast<double>(kept);
    state.counters["points_per_column"] = static_cast<double>(kept) / kBenchPixelColumns;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GraphPixelReadOfTheRun)
    ->Args({kRunPoints, kSlowSignal, kKeyedIn, kFittedWindow})
    ->Args({kRunPoints, kFastSignal, kKeyedIn, kFittedWindow})
    ->Args({kRunPoints, kSlowSignal, kRecordedSensor, kFittedWindow})
    ->Args({kRunPoints, kFastSignal, kRecordedSensor, kFittedWindow})
    ->Args({kRunPoints, kSlowSignal, kKeyedIn, kZoomedWindow})
    ->Args({kRunPoints, kFastSignal, kKeyedIn, kZoomedWindow})
    ->Args({kRunPoints, kSlowSignal, kRecordedSensor, kZoomedWindow})
    ->Args({kRunPoints, kFastSignal, kRecordedSensor, kZoomedWindow})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The bound: the error bars' ends of the same doubles in memory, min and max.
void BM_PlainErrorBarMinMax(benchmark::State& state)
{
    const int signal = static_cast<int>(state.range(1));
    state.SetLabel(SignalName(signal));
    const std::vector<double>& values = Repository().Values(static_cast<int>(state.range(0)), signal);
    for (auto _ : state) {
        double low = GraphLimits::Largest;
        double high = -GraphLimits::Largest;
        for (double y : values) {
            low = std::min(low, y - 1.0);
            high = std::max(high, y + 1.0);
        }
        benchmark::DoNotOptimize(low);
        benchmark::DoNotOptimize(high);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainErrorBarMinMax)
    ->Args({kRunPoints, kSlowSignal})
    ->Args({kRunPoints, kFastSignal})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One data-changed event of the last two rows that rescales at once
// (origin 5), as a live recording raises them.
void BM_GraphLiveRescalePerEvent(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    GraphOfARun& graph = GraphOf(points);
    ZData::IDataBundle2D* bundle = graph.Interface();
    ZData::ZBundleDataChangedEventArgs args(points - 2, points - 1, points - 1, 1, 5, 1, false);
    graph.Graph().OnDataInterfaceDataChanged(*bundle, args);
    for (auto _ : state)
        graph.Graph().OnDataInterfaceDataChanged(*bundle, args);
}
BENCHMARK(BM_GraphLiveRescalePerEvent)->Arg(BenchData::Sized(10000))->Arg(kRunPoints)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

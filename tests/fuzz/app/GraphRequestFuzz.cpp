// The params of a "ViewModelRequest" from outside, read as JSON, to a graph
// with two Y axes in one plot area and a data interface over a typed run of
// two columns, with a fit and a nearest-point search still running. The
// request must end in one reply (a request error counts as one) and leave
// the graph whole: every interface an axis lists, fits or has a box on is
// one the graph holds, every scale finite; completions that arrive later
// find their way or nothing.
#include "app/bridge/JSONRPCInterface.h"
#include "app/displays/graph/GraphViewModel.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/repository/ZDataRepository.h"
#include "fuzz/app/GraphFuzzSupport.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using GraphFuzzSupport::Ask;
using GraphFuzzSupport::IdText;

constexpr int kGraphViewModelType = 10;

// A typed column whose run 1 holds the values; null when the repository
// could not make it.
ZData::IDataMeasurement* TypedColumn(const QString& name, std::initializer_list<double> values)
{
    ZDataRepository* repository = ZDataRepository::Instance();
    const ZDataToken token = repository->CreateUserEnteredMeasurementWithNewId(name, 1, true);
    auto* column = dynamic_cast<ZData::IDataMeasurement*>(repository->GetDataSource(token.GetEUID()));
    if (column == nullptr)
        return nullptr;
    if (column->FindDataSetByGroup(1, 1) == nullptr && repository->GetRunControl() != nullptr) {
        repository->GetRunControl()->StartManualSampling(1, 1, QStringLiteral("Run 1"), 2);
        repository->GetRunControl()->StopManualSampling();
    }
    auto* run = dynamic_cast<ZDataSet*>(column->FindDataSetByGroup(1, 1));
    for (double value : values) {
        if (run != nullptr)
            run->AppendPoint(ZDataValue(static_cast<double>(run->GetSampleCount())), ZDataValue(value));
    }
    return column;
}

struct RecordedColumns {
    ZData::IDataMeasurement* x = nullptr;
    ZData::IDataMeasurement* y = nullptr;
};

const RecordedColumns& Columns()
{
    static const RecordedColumns columns = [] {
        ZDataRepository::Create();
        RecordedColumns made;
        made.x = TypedColumn(QStringLiteral("X"), {0.0, 1.0, 2.0, 3.0, 4.0});
        made.y = TypedColumn(QStringLiteral("Y"), {5.0, -1.0, 1e300, 2.5, 0.0});
        return made;
    }();
    return columns;
}

// Lets the workers' completions reach the graph for a moment.
void DeliverCompletions(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents();
}

// Two axes in one area over the run: the graph each input meets.
void Prepare(GraphViewModel& graph, const RecordedColumns& columns)
{
    const std::string area = "{00000001-0000-4000-8000-000000000001}";
    Ask(graph, JsonObject{{"Function", 39}, {"PlotAreaID", area}});
    Ask(graph, JsonObject{{"Function", 41}, {"PlotAreaID", area}, {"XPixelOffset", 2}, {"YPixelOffset", 3},
                          {"PixelHeight", 200}, {"PixelWidth", 400}});
    if (columns.x != nullptr)
        Ask(graph, JsonObject{{"Function", 1}, {"MeasurementEUID", IdText(columns.x->GetEUID())}, {"UnitType", 0}});
    std::string firstAxis;
    for (int axis = 0; axis < 2; ++axis) {
        JsonObject add{{"Function", 2}, {"UnitType", 0}, {"PlotAreaID", area}};
        if (columns.y != nullptr)
            add["MeasurementEUID"] = IdText(columns.y->GetEUID());
        const JsonValue made = Ask(graph, add);
        if (axis == 0 && made.IsObject())
            firstAxis = made.AsObject().at("AxisID").AsString();
    }
    Ask(graph, JsonObject{{"Function", 5}, {"AxisID", firstAxis}, {"AxisBoundsMinimum", -1.0},
                          {"AxisBoundsMaximum", 6.0}});
    if (columns.y == nullptr)
        return;
    const JsonValue connected = Ask(graph, JsonObject{{"Function", 4}, {"RunNumber", 1}, {"SpecialRunNumber", 0},
                                                      {"AxisID", firstAxis}, {"MeasurementID", IdText(columns.y->GetEUID())}});
    if (!connected.IsObject() || connected.AsObject().count("DataInterfaceID") == 0)
        return;
    const JsonValue interfaceId = connected.AsObject().at("DataInterfaceID");
    Ask(graph, JsonObject{{"Function", 17}, {"AxisID", firstAxis}, {"DataInterfaceID", interfaceId},
                          {"CurveFitType", 2}, {"LockYIntercept", false}});
    Ask(graph, JsonObject{{"Function", 8}, {"AxisID", firstAxis}, {"DataInterfaceID", interfaceId}, {"PointX", 1.0},
                          {"PointY", 1.0}});
    Ask(graph, JsonObject{{"Function", 9}, {"AxisID", firstAxis}, {"DataInterfaceID", interfaceId},
                          {"StartPointX", 0.5}, {"StartPointY", -2.0}, {"EndPointX", 3.5}, {"EndPointY", 3.0}});
}

// The names "first axis" and "connected" stand for the ids the graph made, so
// that inputs reach the axis and the interface over the run.
void PutMadeIds(const GraphViewModel& graph, JsonObject& params)
{
    const auto axis = params.find("AxisID");
    if (axis != params.end() && axis->second == JsonValue("first axis") && !graph.AxisInterfaces().isEmpty())
        axis->second = IdText(graph.AxisInterfaces().firstKey());
    const auto connected = params.find("DataInterfaceID");
    if (connected != params.end() && connected->second == JsonValue("connected") && !graph.DataInterfaceIds().isEmpty())
        connected->second = IdText(graph.DataInterfaceIds().first());
}

void CheckWhole(const GraphViewModel& graph)
{
    GraphFuzzSupport::CheckAxesWhole(graph);
    const QList<QUuid> held = graph.DataInterfaceIds();
    for (const QUuid& id : graph.CurveFitInterfaceIds() + graph.SelectionInterfaceIds()) {
        if (!held.contains(id))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const RecordedColumns& columns = Columns();
    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) != JsonReadError::None ||
        !params.IsObject())
        return 0;
    {
        GraphViewModel graph(QUuid::createUuid(), kGraphViewModelType);
        Prepare(graph, columns);
        PutMadeIds(graph, params.AsObject());
        Ask(graph, params.AsObject());
        CheckWhole(graph);
        DeliverCompletions(5);
        CheckWhole(graph);
    }
    ZDataRepository::Instance()->OnDeferredDeleteTimer();
    return 0;
}

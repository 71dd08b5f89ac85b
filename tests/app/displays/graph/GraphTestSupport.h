/*
 * Drives a graph view model through the JSON requests a page would send. A request goes in as
 * text, the free Ask parses it and hands it to the graph's HandleRequest, and the reply's result
 * comes back as a JsonValue to compare. GraphOverRepository makes and destroys the graph on the
 * engine thread of a started back end, and its own Ask runs the free one there. GraphReadingARun
 * then adds columns, X axis, plot area, area size, Y axis and bounds in that order, since the
 * later requests name what the earlier ones made. Tests call Connect, then WaitAligned, then Read.
 */
#pragma once

// A graph over the real repository, and one with two typed columns of run 1
// on one Y axis in a 100 x 50 area, for the graph's tests.
#include "app/displays/graph/GraphKeys.h"
#include "app/displays/graph/GraphViewModel.h"
#include "app/support/BackEndFixture.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/files/ApplicationFolders.h"
#include "app/viewmodels/RecordingViewModel.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"

#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace GraphTestSupport {

inline constexpr int kGraphType = 10;
inline constexpr double kLargest = std::numeric_limits<double>::max();

// Used for failure messages, and where the written form of a number matters, such as "2" against
// "2.7".
inline std::string WriteJsonText(const JsonValue& value)
{
    std::string text;
    WriteJson(value, text);
    return text;
}

// Requests and replies carry ids with braces, so comparing a reply's id as text depends on this
// form.
inline std::string IdText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toStdString();
}

// The graph with its push helpers open to the tests.
class OpenGraph final : public GraphViewModel {
public:
    using GraphViewModel::GraphViewModel;
    using GraphViewModel::PushAxisBoundsChanged;
    using GraphViewModel::PushAxisMeasurementChanged;
    using GraphViewModel::PushDataInterfacesDeleted;
};

// Runs on the caller's thread and lets an exception from HandleRequest through. The text has to be
// a JSON object.
inline JsonValue Ask(GraphViewModel& graph, const std::string& params)
{
    JSONRPCResponse reply;
    // A request whose handling leaves the result alone is therefore seen as true, which the tests
    // compare against.
    reply.result = true;
    graph.HandleRequest(ViewModelTestSupport::JsonOf(params).AsObject(), reply);
    return reply.result;
}

// A user-entered column with the values as run 1's rows.
inline ZData::IDataMeasurement* MakeUserColumn(ZData::IRepository& repository, const QString& name,
                                               const std::vector<double>& values)
{
    // The token only names the new source; the cast below gives null when that source is not a
    // measurement.
    const ZDataToken token = repository.CreateUserEnteredMeasurementWithNewId(name, 1, true);
    auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(repository.GetDataSource(token.GetEUID()));
    if (measurement == nullptr)
        return nullptr;
    ZData::IDataInfo* run = measurement->FindDataSetByGroup(2, 1);
    if (run == nullptr) {
        ZData::IRepositoryRunControl* runs = repository.GetRunControl();
        // Reached when the column has no set of group type 2 with number 1. The sampling ends
        // before the loop below appends the rows.
        runs->StartManualSampling(1, 1, QStringLiteral("Run 1"), 2);
        runs->StopManualSampling();
        run = measurement->FindDataSetByGroup(2, 1);
        if (run == nullptr)
            run = measurement->FindDataSetByGroup(1, 1);
    }
    auto* dataSet = dynamic_cast<ZDataSet*>(run);
    if (dataSet == nullptr)
        return nullptr;
    // X is the count before the append, so the values 1.0, 2.0, 2.01 become the points (0, 1.0),
    // (1, 2.0), (2, 2.01).
    for (double value : values)
        dataSet->AppendPoint(ZDataValue(static_cast<double>(dataSet->GetSampleCount())), ZDataValue(value));
    return measurement;
}

class GraphOverRepository : public AppTestSupport::BackEndFixture {
protected:
    bool WithDatasheets() const override { return true; }
    void SetUp() override
    {
        BackEndFixture::SetUp();
        // Recorded values live in caches in the staging folder's "data".
        SetExperimentStagingPath(QDir(m_staging.path()));
        CreateStagingSubfolders();
        // An ASSERT inside such a lambda leaves just the lambda, so the rest of SetUp still runs.
        OnEngine([this] {
            ASSERT_NE(ZData::IRepository::Instance(), nullptr);
            graph = std::make_unique<OpenGraph>(QUuid::createUuid(), kGraphType);
        });
    }
    void TearDown() override
    {
        // The graph goes on the engine thread and before the base takes down the back end it works
        // over.
        OnEngine([this] { graph.reset(); });
        BackEndFixture::TearDown();
    }
    ZData::IRepository& Repository() { return *ZData::IRepository::Instance(); }

    ZData::IDataMeasurement* UserColumn(const QString& name, const std::vector<double>& values)
    {
        return MakeUserColumn(Repository(), name, values);
    }
    JsonValue Ask(const std::string& params)
    {
        JsonValue result;
        // The free function has to be qualified, because the member Ask hides it. The result is
        // captured by reference, so this relies on OnEngine returning after the lambda has run.
        OnEngine([&] { result = GraphTestSupport::Ask(*graph, params); });
        return result;
    }

    // QTemporaryDir deletes its folder when the fixture is destroyed, which is after TearDown.
    QTemporaryDir m_staging;
    std::unique_ptr<OpenGraph> graph;
};

// A graph of two typed columns of run 1, one Y axis in a 100 x 50 area:
// X 0..10, Y 0..10.
class GraphReadingARun : public GraphOverRepository {
protected:
    // SetUp calls these two, so a derived fixture changes the data by overriding them.
    virtual std::vector<double> XValues() const { return {0.0, 1.0, 2.0, 3.0}; }
    virtual std::vector<double> YValues() const { return {1.0, 2.0, 2.01, 9.0}; }
    void SetUp() override
    {
        GraphOverRepository::SetUp();
        OnEngine([this] {
            column = UserColumn(QStringLiteral("Height"), YValues());
            ASSERT_NE(column, nullptr);
            xColumn = UserColumn(QStringLiteral("Width"), XValues());
            ASSERT_NE(xColumn, nullptr);
            const ZDataToken xToken = xColumn->GetDataToken();
            // The free Ask, because this code already runs inside OnEngine.
            GraphTestSupport::Ask(*graph, R"({"Function":1,"MeasurementEUID":")" + IdText(xToken.GetEUID()) +
                              R"(","UnitType":)" + std::to_string(xToken.GetUnitType()) + "}");
        });
        Ask(R"({"Function":39,"PlotAreaID":"{00000001-0000-4000-8000-000000000001}"})");
        // With both ranges 0..10 this size gives 10 pixels per unit on X and 5 on Y.
        Ask(R"({"Function":41,"XPixelOffset":0,"YPixelOffset":0,"PixelHeight":50,"PixelWidth":100,)"
            R"("PlotAreaID":"{00000001-0000-4000-8000-000000000001}"})");
        const JsonValue axis = Ask(R"({"Function":2,"MeasurementEUID":")" + IdText(column->GetEUID()) +
                                   R"(","UnitType":)" + std::to_string(column->GetDataToken().GetUnitType()) +
                                   R"(,"PlotAreaID":"{00000001-0000-4000-8000-000000000001}"})");
        ASSERT_TRUE(axis.IsObject());
        axisId = axis.AsObject().at(JsonKeys::AxisID).AsString();
        Ask(R"({"Function":5,"AxisID":")" + IdText(graph->XAxis().id) + R"(","AxisBoundsMinimum":0,"AxisBoundsMaximum":10})");
        Ask(R"({"Function":5,"AxisID":")" + axisId + R"(","AxisBoundsMinimum":0,"AxisBoundsMaximum":10})");
    }
    JsonValue Connect(const QUuid& euid, int run)
    {
        return Ask(R"({"Function":4,"RunNumber":)" + std::to_string(run) + R"(,"SpecialRunNumber":0,"AxisID":")" +
                   axisId + R"(","MeasurementID":")" + IdText(euid) + R"("})");
    }
    // A count of -1 reads to the end. lastX and lastY are the pixel the page before ended on.
    JsonValue Read(const std::string& interfaceId, int begin, int lastX, int lastY, int count)
    {
        return Ask(R"({"Function":7,"AxisID":")" + axisId + R"(","DataInterfaceID":")" + interfaceId +
                   R"(","BeginDataIndex":)" + std::to_string(begin) + R"(,"LastPixelPoint":{"PointX":)" +
                   std::to_string(lastX) + R"(,"PointY":)" + std::to_string(lastY) + R"(},"PixelPointCount":)" +
                   std::to_string(count) + R"(,"RunNumber":1})");
    }

    // The bundle aligns its inputs on the engine's queue: waits until it
    // holds the points.
    bool WaitAligned(const std::string& interfaceId, int points)
    {
        const QUuid id = QUuid::fromString(QString::fromStdString(interfaceId));
        for (int attempt = 0; attempt < 500; ++attempt) {
            // Stays below the wanted count while the interface is unknown, so a wrong id ends in
            // false after about five seconds.
            int aligned = -1;
            OnEngine([&] {
                if (ZData::IDataBundle2D* bundle = graph->GetDataInterface(id))
                    aligned = bundle->GetAlignedCount();
            });
            if (aligned >= points)
                return true;
            // Sleeps on the test's thread, which leaves the engine free to align.
            QThread::msleep(10);
        }
        return false;
    }

    ZData::IDataMeasurement* xColumn = nullptr;
    ZData::IDataMeasurement* column = nullptr;
    // The Y axis's id as the reply wrote it; Connect and Read put it into their requests.
    std::string axisId;
};

}  // namespace GraphTestSupport

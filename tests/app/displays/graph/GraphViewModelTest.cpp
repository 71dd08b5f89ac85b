// The graph view model over the real repository: its model and workbook
// list, the page's requests with their key rules, plot areas and axis
// scales, the pushes as the page decodes them, and a recorded run read as
// pixels.
#include "app/displays/graph/GraphKeys.h"
#include "app/displays/graph/GraphViewModel.h"
#include "app/support/BackEndFixture.h"
#include "app/displays/graph/GraphTestSupport.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "core/files/ApplicationFolders.h"
#include "app/viewmodels/RecordingViewModel.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/ZPhysicalQuantity.h"

#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using GraphTestSupport::Ask;
using GraphTestSupport::GraphOverRepository;
using GraphTestSupport::GraphReadingARun;
using GraphTestSupport::IdText;
using GraphTestSupport::kGraphType;
using GraphTestSupport::kLargest;
using GraphTestSupport::WriteJsonText;
using ViewModelTestSupport::JsonOf;

// JSON has no way to write NaN or an infinity, so a quantity has to become a finite number first.
// Empty, imaginary and NaN values count as 0, and the infinities are held at the largest double of
// their sign.
TEST(GraphModel, QuantitiesBecomeFiniteNumbers)
{
    ZPhysicalQuantity imaginary(2.0, 0);
    // The attribute decides, not the value: the 2.0 under it is ignored.
    imaginary.SetAttributes(ZDataValue::KindImaginary);
    const struct {
        const char* what;
        ZPhysicalQuantity quantity;
        double expected;
    } cases[] = {
        {"empty", ZPhysicalQuantity(), 0.0},
        {"imaginary", imaginary, 0.0},
        {"NaN", ZPhysicalQuantity(std::nan(""), 0), 0.0},
        {"+inf", ZPhysicalQuantity(std::numeric_limits<double>::infinity(), 0), kLargest},
        {"-inf", ZPhysicalQuantity(-std::numeric_limits<double>::infinity(), 0), -kLargest},
        {"plain", ZPhysicalQuantity(-3.25, 4), -3.25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuantityToFiniteDouble(c.quantity), c.expected) << c.what;
}

// Needs no back end: the graph is made on the test's own thread without a repository.
TEST(GraphModel, ANewGraphHasItsDefaultsAndItsOwnSelectionScope)
{
    GraphViewModel first(QUuid::createUuid(), kGraphType);
    // A second graph, so that two scope ids can be compared; graphs sharing a scope would share
    // their selection too.
    GraphViewModel second(QUuid::createUuid(), kGraphType);
    EXPECT_NE(first.SelectionScopeId(), second.SelectionScopeId());
    EXPECT_FALSE(first.SelectionScopeId().isNull());
    EXPECT_TRUE(first.IncludePending());
    EXPECT_TRUE(first.ScaleLiveData());
    EXPECT_FALSE(first.OriginLocked() || first.FitIncludesZero() || first.StatisticsEnabled() ||
                 first.InitialScaleToFitDisabled() || first.Initializing());
    EXPECT_EQ(first.GetOwnerName(), QStringLiteral("GraphViewModel"));
    EXPECT_FALSE(first.OwnerOptionA());
    EXPECT_TRUE(first.OwnerOptionB(QUuid()));
    const GraphAxis& x = first.XAxis();
    // The range starts inside out, with the minimum at the largest double and the maximum at its
    // negative. Such a range holds no value, and the first value compared with it becomes both
    // bounds. The data range below starts the same way.
    EXPECT_EQ(x.minimum, kLargest);
    EXPECT_EQ(x.maximum, -kLargest);
    EXPECT_EQ(x.dataMinimum.ToDouble(), kLargest);
    EXPECT_EQ(x.dataMaximum.ToDouble(), -kLargest);
    EXPECT_EQ(x.scale, 1.0);
    // Here -1 stands for "none yet", as 0 would be a valid count.
    EXPECT_EQ(x.scannedCount, -1);
    EXPECT_EQ(x.appliedQC, -1);
    EXPECT_TRUE(x.id.isNull());
}

TEST(GraphModel, TheYAxisListIsWrittenInIdOrderAndReadBackAsDefaultAxes)
{
    GraphViewModel graph(QUuid::createUuid(), kGraphType);
    const QUuid high("{ffffffff-0000-4000-8000-000000000001}");
    const QUuid low("{00000001-0000-4000-8000-000000000002}");
    // Each id given here comes out as a Y axis of the graph. The higher id goes in first, so the
    // order in the saved text is shown to come from the ids and not from the call.
    graph.RegisterDataInterfaces({high, low});
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("ViewModel"));
    document.appendChild(element);
    graph.SaveToXml(element);
    // An indent of -1 makes Qt write no line breaks or spaces between elements, so the text can be
    // compared whole.
    EXPECT_EQ(document.toString(-1).toStdString(),
              "<ViewModel><YAxisList><YAxisItem AxisID=\"{00000001-0000-4000-8000-000000000002}\"/>"
              "<YAxisItem AxisID=\"{ffffffff-0000-4000-8000-000000000001}\"/></YAxisList></ViewModel>");

    GraphViewModel empty(QUuid::createUuid(), kGraphType);
    QDomElement emptyElement = document.createElement(QStringLiteral("ViewModel"));
    empty.SaveToXml(emptyElement);
    // Holds whether the list element is there without children or not there at all, because a null
    // element has no child nodes either.
    EXPECT_EQ(emptyElement.firstChildElement(GraphKeys::YAxisList).childNodes().count(), 0);

    QDomDocument loaded;
    // Of the four children one yields an axis. An item without an AxisID, one with an empty AxisID
    // and an element of another name are passed over.
    loaded.setContent(QStringLiteral("<ViewModel><YAxisList><YAxisItem/><YAxisItem AxisID=\"\"/>"
                                     "<YAxisItem AxisID=\"{00000001-0000-4000-8000-000000000002}\"/>"
                                     "<Other AxisID=\"{00000003-0000-4000-8000-000000000002}\"/>"
                                     "</YAxisList></ViewModel>"));
    GraphViewModel reader(QUuid::createUuid(), kGraphType);
    // The reader already has this axis, with a plot area and an applied QC of 2, so that loading
    // has something to replace.
    reader.RegisterDataInterfaces({low});
    Ask(reader, R"({"Function":39,"PlotAreaID":"{00000009-0000-4000-8000-000000000009}"})");
    Ask(reader, R"({"Function":3,"AxisID":"{00000001-0000-4000-8000-000000000002}","MeasurementEUID":null,)"
                R"("UnitType":4,"PlotAreaID":"{00000009-0000-4000-8000-000000000009}","AppliedQC":2})");
    // Checked first, since the -1 expected after loading would prove nothing if the 2 had not been
    // stored.
    ASSERT_EQ(reader.YAxes().value(low).appliedQC, 2);
    // Loading does not merge: the axis with the same id is back at its defaults, -1 and no plot
    // area.
    reader.LoadFromXml(loaded.documentElement());
    EXPECT_EQ(reader.YAxes().keys(), QList<QUuid>{low});
    EXPECT_EQ(reader.YAxes().value(low).appliedQC, -1);
    EXPECT_TRUE(reader.YAxes().value(low).plotAreaId.isNull());
}

// The function code is truncated to an integer: 7.9 is handled as 7 and its error names 7, while
// -0.5 becomes 0 and does nothing. A code that is text or far too large is ignored as well. The
// first key found wrong decides the error, so the order in which the handlers check their keys is
// part of what the table fixes.
TEST(GraphRequests, KeysMissingOrOfAnotherTypeAnswerTheirErrors)
{
    // Bare members to splice into the requests. Neither the area nor the axis exists in a fresh
    // graph, which is why a request with sound keys ends in error 18 or 35 in many rows.
    const std::string area = R"("PlotAreaID":"{00000009-0000-4000-8000-000000000009}")";
    const std::string axis = R"("AxisID":"{00000001-0000-4000-8000-000000000002}")";
    const struct {
        // The whole request. A missing integer, a negative one and one beyond 32 bits, such as a
        // BeginDataIndex of 4294967296, share error 2000, while a missing BeginDataIndex has its
        // own, 9.
        std::string params;
        // The reply as JSON text. "true" is the value Ask puts in before the call, so it stands
        // for a request that answered nothing of its own.
        const char* expected;
    } cases[] = {
        {R"({"Function":6})", "true"},
        {R"({"Function":99})", "true"},
        {R"({"Function":"7"})", "true"},
        {R"({"Function":-0.5})", "true"},
        {R"({"Function":1e300})", "true"},
        {R"({"Function":7.9})", R"({"ConnectError":6,"ConnectErrorFunction":7})"},
        {R"({"Function":2,)" + area + "}", R"({"ConnectError":3,"ConnectErrorFunction":2})"},
        {R"({"Function":2,"UnitType":"4",)" + area + "}", R"({"ConnectError":3,"ConnectErrorFunction":2})"},
        {R"({"Function":2,"UnitType":4})", R"({"ConnectError":2000,"ConnectErrorFunction":2})"},
        {R"({"Function":3,"MeasurementEUID":null,"UnitType":4,"AppliedQC":1,)" + area + "}",
         R"({"ConnectError":6,"ConnectErrorFunction":3})"},
        {R"({"Function":3,"UnitType":4,"AppliedQC":1,)" + area + "," + axis + "}",
         R"({"ConnectError":2,"ConnectErrorFunction":3})"},
        {R"({"Function":3,"MeasurementEUID":null,"AppliedQC":1,)" + area + "," + axis + "}",
         R"({"ConnectError":3,"ConnectErrorFunction":3})"},
        {R"({"Function":3,"MeasurementEUID":5,"UnitType":4,"AppliedQC":1,)" + area + "," + axis + "}",
         R"({"ConnectError":0,"ConnectErrorFunction":3})"},
        {R"({"Function":3,"MeasurementEUID":null,"UnitType":4,)" + area + "," + axis + "}",
         R"({"ConnectError":0,"ConnectErrorFunction":3})"},
        {R"({"Function":4,"SpecialRunNumber":0,"MeasurementID":"x",)" + axis + "}",
         R"({"ConnectError":4,"ConnectErrorFunction":4})"},
        {R"({"Function":4,"RunNumber":1,"MeasurementID":"x",)" + axis + "}",
         R"({"ConnectError":2000,"ConnectErrorFunction":4})"},
        {R"({"Function":4,"RunNumber":1,"SpecialRunNumber":-1,"MeasurementID":"x",)" + axis + "}",
         R"({"ConnectError":2000,"ConnectErrorFunction":4})"},
        {R"({"Function":4,"RunNumber":0,"SpecialRunNumber":0,"MeasurementID":"x",)" + axis + "}",
         R"({"ConnectError":4,"ConnectErrorFunction":4})"},
        {R"({"Function":4,"RunNumber":1,"SpecialRunNumber":0,"MeasurementID":"x","AxisID":"bad"})",
         R"({"ConnectError":6,"ConnectErrorFunction":4})"},
        {R"({"Function":4,"RunNumber":1,"SpecialRunNumber":0,"MeasurementID":"x",)" + axis + "}",
         R"({"ConnectError":18,"ConnectErrorFunction":4})"},
        {R"({"Function":5,"AxisBoundsMinimum":0,"AxisBoundsMaximum":1})", R"({"ConnectError":6,"ConnectErrorFunction":5})"},
        {R"({"Function":5,"AxisBoundsMaximum":1,)" + axis + "}", R"({"ConnectError":19,"ConnectErrorFunction":5})"},
        {R"({"Function":5,"AxisBoundsMinimum":0,)" + axis + "}", R"({"ConnectError":20,"ConnectErrorFunction":5})"},
        {R"({"Function":5,"AxisBoundsMinimum":0,"AxisBoundsMaximum":1,)" + axis + "}",
         R"({"AxisID":"{00000001-0000-4000-8000-000000000002}"})"},
        {R"({"Function":7,"DataInterfaceID":"x","BeginDataIndex":0,"LastPixelPoint":{},"PixelPointCount":1})",
         R"({"ConnectError":6,"ConnectErrorFunction":7})"},
        {R"({"Function":7,"BeginDataIndex":0,"LastPixelPoint":{},"PixelPointCount":1,)" + axis + "}",
         R"({"ConnectError":1,"ConnectErrorFunction":7})"},
        {R"({"Function":7,"DataInterfaceID":"x","LastPixelPoint":{},"PixelPointCount":1,)" + axis + "}",
         R"({"ConnectError":9,"ConnectErrorFunction":7})"},
        {R"({"Function":7,"DataInterfaceID":"x","BeginDataIndex":0,"LastPixelPoint":[],"PixelPointCount":1,)" + axis + "}",
         R"({"ConnectError":10,"ConnectErrorFunction":7})"},
        {R"({"Function":7,"DataInterfaceID":"x","BeginDataIndex":0,"LastPixelPoint":{},)" + axis + "}",
         R"({"ConnectError":2000,"ConnectErrorFunction":7})"},
        {R"({"Function":7,"DataInterfaceID":"x","BeginDataIndex":-1,"LastPixelPoint":{},"PixelPointCount":1,)" + axis + "}",
         R"({"ConnectError":2000,"ConnectErrorFunction":7})"},
        {R"({"Function":7,"DataInterfaceID":"x","BeginDataIndex":4294967296,"LastPixelPoint":{},"PixelPointCount":1,)" +
             axis + "}",
         R"({"ConnectError":2000,"ConnectErrorFunction":7})"},
        {R"({"Function":7,"DataInterfaceID":"x","BeginDataIndex":0,"LastPixelPoint":{},"PixelPointCount":1,)" + axis + "}",
         R"({"ConnectError":18,"ConnectErrorFunction":7})"},
        {R"({"Function":35})", R"({"ConnectError":6,"ConnectErrorFunction":35})"},
        {R"({"Function":35,)" + axis + "}", "true"},
        {R"({"Function":39,"PlotAreaID":5})", R"({"ConnectError":35,"ConnectErrorFunction":39})"},
        {R"({"Function":39})", R"({"ConnectError":35,"ConnectErrorFunction":39})"},
        {R"({"Function":40})", R"({"ConnectError":35,"ConnectErrorFunction":40})"},
        {R"({"Function":40,"PlotAreaID":"not an id"})", R"({"ConnectError":35,"ConnectErrorFunction":40})"},
        {R"({"Function":40,"PlotAreaID":"{00000008-0000-4000-8000-000000000008}"})", "true"},
        {R"({"Function":41,"XPixelOffset":0,"YPixelOffset":0,"PixelHeight":1,"PixelWidth":1})",
         R"({"ConnectError":37,"ConnectErrorFunction":41})"},
        {R"({"Function":41,"XPixelOffset":-1,"YPixelOffset":0,"PixelHeight":1,"PixelWidth":1,)" + area + "}",
         R"({"ConnectError":37,"ConnectErrorFunction":41})"},
        {R"({"Function":41,"XPixelOffset":0,"YPixelOffset":0,"PixelHeight":-5,"PixelWidth":1,)" + area + "}",
         R"({"ConnectError":37,"ConnectErrorFunction":41})"},
        {R"({"Function":41,"XPixelOffset":0,"YPixelOffset":0,"PixelHeight":1,"PixelWidth":1,)" + area + "}",
         R"({"ConnectError":35,"ConnectErrorFunction":41})"},
        // Codes that do nothing here, and a code truncated to 0.
        {R"({"Function":-0.5})", "true"},
        {R"({"Function":6})", "true"},
        {R"({"Function":19})", "true"},
        {R"({"Function":22})", "true"},
        {R"({"Function":24})", "true"},
        {R"({"Function":26})", "true"},
        {R"({"Function":31})", "true"},
        {R"({"Function":34})", "true"},
        {R"({"Function":36})", "true"},
        {R"({"Function":44})", "true"},
        {R"({"Function":45})", "true"},
        {R"({"Function":47,"RunNumber":3})", "true"},
        {R"({"Function":53})", "true"},
        // Missing keys answer nothing, or their code's error.
        {R"({"Function":8,"DataInterfaceID":"x","PointX":1,"PointY":1})", "true"},
        {R"({"Function":8,"DataInterfaceID":"x","PointX":1,"PointY":"1",)" + axis + "}", "true"},
        {R"({"Function":8,"DataInterfaceID":"x","PointX":1,"PointY":1,)" + axis + "}", "{}"},
        {R"({"Function":9,"DataInterfaceID":"x","StartPointX":1,"StartPointY":1,"EndPointX":2,)" + axis + "}", "true"},
        {R"({"Function":9,"DataInterfaceID":"x","StartPointX":1,"StartPointY":1,"EndPointX":2,"EndPointY":2,)" + axis +
             "}",
         "{}"},
        {R"({"Function":10,)" + axis + "}", "true"},
        {R"({"Function":10,"DataInterfaceID":"x",)" + axis + "}", "{}"},
        {R"({"Function":11,"DataInterfaceID":"x"})", "true"},
        {R"({"Function":11,"DataInterfaceID":"x",)" + axis + "}", R"({"ConnectError":18,"ConnectErrorFunction":11})"},
        {R"({"Function":12,"DataInterfaceID":"x",)" + axis + "}", "{}"},
        {R"({"Function":13,"ActiveRunInterfaceID":""})", "true"},
        {R"({"Function":13,"ScaleToFitData":[],"ActiveRunInterfaceID":""})", "{}"},
        {R"({"Function":14,"DataInterfaceID":"x","BeginDataIndex":0,"RescaleIfOutOfBounds":false,"GetSlope":false,)" +
             axis + "}",
         "true"},
        {R"({"Function":15,"DataInterfaceID":"x","BeginDataIndex":1e300,"RescaleIfOutOfBounds":false,)"
         R"("GetSlope":false,"SearchForNext":true,)" +
             axis + "}",
         R"({"DataIndex":-1,"PointX":0,"PointY":0,"PointXStr":"","PointYStr":""})"},
        {R"({"Function":16,"DataInterfaceID":"x","StatisticsFlags":1,)" + axis + "}", "{}"},
        {R"({"Function":16,"DataInterfaceID":"x",)" + axis + "}", "true"},
        {R"({"Function":17,"DataInterfaceID":"x","CurveFitType":2,"LockYIntercept":false,)" + axis + "}", "{}"},
        {R"({"Function":17,"DataInterfaceID":"x","CurveFitType":1e12,"LockYIntercept":false,)" + axis + "}", "true"},
        {R"({"Function":17,"DataInterfaceID":"x","CurveFitType":2,)" + axis + "}", "true"},
        {R"({"Function":18,"AxisLocked":true})", R"({"ConnectError":6,"ConnectErrorFunction":18})"},
        {R"({"Function":18,)" + axis + "}", R"({"ConnectError":16,"ConnectErrorFunction":18})"},
        {R"({"Function":18,"AxisLocked":true,)" + axis + "}", R"({"ConnectError":18,"ConnectErrorFunction":18})"},
        {R"({"Function":23,"EnableStatistics":1})", "true"},
        {R"({"Function":27,"OriginLocked":"yes"})", R"({"ConnectError":17,"ConnectErrorFunction":27})"},
        {R"({"Function":27,"OriginLocked":true})", "{}"},
        {R"({"Function":28})", R"({"ConnectError":6,"ConnectErrorFunction":28})"},
        {R"({"Function":28,)" + axis + "}", R"({"ConnectError":18,"ConnectErrorFunction":28})"},
        {R"({"Function":29,"DataInterfaceID":"x","DeltaValueX":1})", "true"},
        {R"({"Function":29,"DataInterfaceID":"x","DeltaValueX":1,"DeltaValueY":1})", "{}"},
        {R"({"Function":30,"RunNumber":1,)" + axis + "}", "true"},
        {R"({"Function":37,"Initializing":false})", R"({"ConnectError":34,"ConnectErrorFunction":37})"},
        {R"({"Function":42,"DataInterfaceID":"x"})", "true"},
        {R"({"Function":42,"DataInterfaceID":"x","PointX":1})", "{}"},
        {R"({"Function":46,"DataInterfaceID":"x","IndependentValue":1,"RescaleIfOutOfBounds":false,)" + axis + "}",
         "{}"},
        {R"({"Function":48,"DataInterfaceID":"x"})", R"({"ConnectError":34,"ConnectErrorFunction":48})"},
        {R"({"Function":48,"DataInterfaceID":"x","SmoothingValue":3})", "true"},
        {R"({"Function":49,"MeasurementEUID":"x","ErrorBarsEnabled":true})", "true"},
        {R"({"Function":50,"ShowUnknown":false,"MeasurementEUID":"x","RunNumber":1,"IndMeasurementEUID":"x"})", "true"},
        {R"({"Function":52,"DataInterfaceID":"x","ExcludeDelete":0,)" + axis + "}", "true"},
    };
    for (const auto& c : cases) {
        // A new graph for each row, so that no row depends on what an earlier one has set, such as
        // the origin lock.
        GraphViewModel graph(QUuid::createUuid(), kGraphType);
        EXPECT_EQ(Ask(graph, c.params), JsonOf(c.expected)) << c.params;
    }
}

TEST(GraphRequests, SettingsFlagsAndTheSelectionScopeAreSetFromTheirKeys)
{
    // The flags are set against their defaults: statistics and the disabled first fit start as
    // false, the live scaling as true.
    GraphViewModel graph(QUuid::createUuid(), kGraphType);
    Ask(graph, R"({"Function":23,"EnableStatistics":true})");
    Ask(graph, R"({"Function":38,"DisableInitialScaleToFit":true})");
    Ask(graph, R"({"Function":51,"ScaleLiveData":false})");
    EXPECT_TRUE(graph.StatisticsEnabled());
    EXPECT_TRUE(graph.InitialScaleToFitDisabled());
    EXPECT_FALSE(graph.ScaleLiveData());

    // Read before the requests, to show that an empty SelectionScopeID keeps the graph's own scope
    // while a given id replaces it. The reply names the scope in force either way.
    const std::string scope = IdText(graph.SelectionScopeId());
    EXPECT_EQ(Ask(graph, R"({"Function":37,"Initializing":true,"SelectionScopeID":""})"),
              JsonOf(R"({"SelectionScopeID":")" + scope + R"("})"));
    EXPECT_TRUE(graph.Initializing());
    EXPECT_EQ(Ask(graph, R"({"Function":37,"Initializing":false,"SelectionScopeID":"{00000007-0000-4000-8000-000000000007}"})"),
              JsonOf(R"({"SelectionScopeID":"{00000007-0000-4000-8000-000000000007}"})"));

    // Error bars are read whole, and a run list with a wrong element is
    // refused before anything is stored.
    const std::string bars = R"({"Function":49,"MeasurementEUID":"{00000003-0000-4000-8000-000000000003}",)"
                             R"("ErrorBarsEnabled":true,"ErrorBarType":1,"ErrorValueBelow":1,"ErrorValueAbove":2,)"
                             R"("PercentErrorBelow":0,"PercentErrorAbove":0,"ErrorBarRunsToInclude":)";
    Ask(graph, bars + "[1,2]}");
    // Looked up under the id from the request; an id without stored options would give default
    // ones here.
    const ErrorBarOptions options = graph.ErrorBars().value(QUuid("{00000003-0000-4000-8000-000000000003}"));
    EXPECT_TRUE(options.enabled);
    EXPECT_EQ(options.errorValueAbove, 2.0);
    EXPECT_EQ(options.errorBarRunsToInclude, (QVector<int>{1, 2}));
    JSONRPCResponse reply;
    reply.result = true;
    // The 1 in front of the text "2" is fine by itself, so a list stored element by element would
    // be left half changed. The last check shows that it still holds 1 and 2.
    EXPECT_THROW(graph.HandleRequest(JsonOf(bars + R"([1,"2"]})").AsObject(), reply), ViewModelRequestError);
    // An interface list with an object in place of an id is refused in the same way, by throwing
    // and not by a ConnectError.
    EXPECT_THROW(graph.HandleRequest(JsonOf(R"({"Function":43,"StepDirection":1,"CurrentXValue":1,)"
                                            R"("DataInterfaceList":[{}]})")
                                         .AsObject(),
                                     reply),
                 ViewModelRequestError);
    EXPECT_EQ(graph.ErrorBars().value(QUuid("{00000003-0000-4000-8000-000000000003}")).errorBarRunsToInclude,
              (QVector<int>{1, 2}));
}

// Without an id the first request makes one up, and a second request of the same kind gets that id
// again. A request with an id replaces it.
TEST(GraphRequests, TheXAxisTakesTheGivenIdOrKeepsTheOneItGotFirst)
{
    GraphViewModel graph(QUuid::createUuid(), kGraphType);
    const JsonValue first = Ask(graph, R"({"Function":1})");
    ASSERT_TRUE(first.IsObject());
    const std::string made = first.AsObject().at(JsonKeys::AxisID).AsString();
    // A reply with the null id would also be an object with an AxisID, so the id itself is
    // checked.
    EXPECT_NE(made, IdText(QUuid()));
    EXPECT_EQ(Ask(graph, R"({"Function":1})"), first);
    EXPECT_EQ(Ask(graph, R"({"Function":1,"AxisID":"{00000005-0000-4000-8000-000000000005}"})"),
              JsonOf(R"({"AxisID":"{00000005-0000-4000-8000-000000000005}"})"));
}

TEST(GraphPlotAreas, TheFirstAreaHoldsTheXAxisAndAnAreaInUseStays)
{
    GraphViewModel graph(QUuid::createUuid(), kGraphType);
    // A null PlotAreaID is accepted and the graph makes up the id. A missing one or a number is
    // error 35.
    const JsonValue added = Ask(graph, R"({"Function":39,"PlotAreaID":null})");
    ASSERT_TRUE(added.IsObject());
    const QUuid first = QUuid::fromString(QString::fromStdString(added.AsObject().at(JsonKeys::PlotAreaID).AsString()));
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(graph.XAxis().plotAreaId, first);
    // The X axis stays with the area it got first; later areas do not take it over.
    Ask(graph, R"({"Function":39,"PlotAreaID":"{00000002-0000-4000-8000-000000000002}"})");
    EXPECT_EQ(graph.XAxis().plotAreaId, first);

    // A Y axis in the area is what keeps it from being removed.
    const JsonValue axis = Ask(graph, R"({"Function":2,"UnitType":4,"PlotAreaID":")" + IdText(first) + R"("})");
    ASSERT_TRUE(axis.IsObject());
    const std::string axisId = axis.AsObject().at(JsonKeys::AxisID).AsString();
    const std::string removeFirst = R"({"Function":40,"PlotAreaID":")" + IdText(first) + R"("})";
    // The refusal is error 36 and leaves the area in place, so the page can remove the axis and
    // ask again.
    EXPECT_EQ(Ask(graph, removeFirst), JsonOf(R"({"ConnectError":36,"ConnectErrorFunction":40})"));
    EXPECT_TRUE(graph.PlotAreas().contains(first));
    // Function 35 removes the Y axis. The X axis is still assigned to the area, but that does not
    // hold it: the same removal now answers true.
    Ask(graph, R"({"Function":35,"AxisID":")" + axisId + R"("})");
    EXPECT_EQ(Ask(graph, removeFirst), JsonValue(true));
    EXPECT_FALSE(graph.PlotAreas().contains(first));
}

class GraphScales : public testing::Test {
protected:
    void SetUp() override
    {
        // The X axis comes before the areas, and the first area added takes it in. The Y axes come
        // last because each names its area.
        Ask(graph, R"({"Function":1,"AxisID":"{0000000a-0000-4000-8000-00000000000a}"})");
        Ask(graph, R"({"Function":39,"PlotAreaID":"{00000001-0000-4000-8000-000000000001}"})");
        Ask(graph, R"({"Function":39,"PlotAreaID":"{00000002-0000-4000-8000-000000000002}"})");
        top = AddAxis("{00000001-0000-4000-8000-000000000001}");
        bottom = AddAxis("{00000002-0000-4000-8000-000000000002}");
    }
    // Function 2 makes up the axis id, so it has to be taken from the reply. No column is named; a
    // unit is enough to make an axis.
    QUuid AddAxis(const std::string& area)
    {
        const JsonValue reply = Ask(graph, R"({"Function":2,"UnitType":4,"PlotAreaID":")" + area + R"("})");
        return QUuid::fromString(QString::fromStdString(reply.AsObject().at(JsonKeys::AxisID).AsString()));
    }
    // Works for the X axis as well, since function 5 looks the axis up by its id alone.
    JsonValue Bounds(const QUuid& axis, double minimum, double maximum)
    {
        return Ask(graph, R"({"Function":5,"AxisID":")" + IdText(axis) + R"(","AxisBoundsMinimum":)" +
                              std::to_string(minimum) + R"(,"AxisBoundsMaximum":)" + std::to_string(maximum) + "}");
    }
    // The parameters run height before width. An ASSERT here ends just this helper, not the test
    // that called it.
    void Pixels(const std::string& area, int height, int width)
    {
        ASSERT_EQ(Ask(graph, R"({"Function":41,"XPixelOffset":0,"YPixelOffset":0,"PixelHeight":)" +
                                 std::to_string(height) + R"(,"PixelWidth":)" + std::to_string(width) +
                                 R"(,"PlotAreaID":")" + area + R"("})"),
                  JsonOf("{}"));
    }

    // Lives in the fixture without an engine, so the requests run directly on the test's thread.
    GraphViewModel graph{QUuid::createUuid(), kGraphType};
    QUuid top;
    QUuid bottom;
};

TEST_F(GraphScales, AnAreasSizeScalesOnlyTheAxesDrawnInIt)
{
    Bounds(top, 0, 10);
    Bounds(bottom, 0, 10);
    Bounds(graph.XAxis().id, 0, 100);
    // Scale is pixels per unit: 500 / 10 = 50 for the axis in this area, and 1000 / 100 = 10 for
    // X. The other axis has its bounds but its area has no size yet, so it keeps the starting
    // scale of 1.
    Pixels("{00000001-0000-4000-8000-000000000001}", 500, 1000);
    EXPECT_EQ(graph.YAxes().value(top).scale, 50.0);
    EXPECT_EQ(graph.XAxis().scale, 10.0);
    EXPECT_EQ(graph.YAxes().value(bottom).scale, 1.0);
    // 200 / 10 = 20 for the axis in the second area. The width of 300 changes nothing, because X
    // belongs to the first area.
    Pixels("{00000002-0000-4000-8000-000000000002}", 200, 300);
    EXPECT_EQ(graph.YAxes().value(top).scale, 50.0);
    EXPECT_EQ(graph.YAxes().value(bottom).scale, 20.0);
    EXPECT_EQ(graph.XAxis().scale, 10.0);
    // Bounds recompute the scale from the axis's own area.
    Bounds(top, 0, 5);
    // 500 pixels over 5 units.
    EXPECT_EQ(graph.YAxes().value(top).scale, 100.0);
}

TEST_F(GraphScales, AnEmptyOrInvertedRangeKeepsTheScaleItHad)
{
    // The area gets its size first, so the bounds that follow give a scale of 500 / 10 = 50 to
    // hold on to.
    Pixels("{00000001-0000-4000-8000-000000000001}", 500, 1000);
    Bounds(top, 0, 10);
    ASSERT_EQ(graph.YAxes().value(top).scale, 50.0);
    // 3..3 would divide by zero and 5..1 would give a negative scale. The bounds are stored as
    // asked, but the scale stays at 50, so pixels can still be worked out.
    for (const auto& [minimum, maximum] : {std::pair{3.0, 3.0}, std::pair{5.0, 1.0}}) {
        Bounds(top, minimum, maximum);
        EXPECT_EQ(graph.YAxes().value(top).minimum, minimum);
        EXPECT_EQ(graph.YAxes().value(top).scale, 50.0) << minimum << " " << maximum;
    }
}

TEST_F(GraphScales, BoundsNeedAKnownAreaAndMoveOnlyByMoreThanTheTolerance)
{
    // This graph has had no area added. Function 2 still makes an axis that names one.
    GraphViewModel bare(QUuid::createUuid(), kGraphType);
    const JsonValue made = Ask(bare, R"({"Function":2,"UnitType":4,"PlotAreaID":"{00000003-0000-4000-8000-000000000003}"})");
    const std::string axisId = made.AsObject().at(JsonKeys::AxisID).AsString();
    // The answer looks like success, with the axis id, although the bounds are not taken: the
    // minimum is still the starting value.
    EXPECT_EQ(Ask(bare, R"({"Function":5,"AxisID":")" + axisId + R"(","AxisBoundsMinimum":0,"AxisBoundsMaximum":1})"),
              JsonOf(R"({"AxisID":")" + axisId + R"("})"));
    EXPECT_EQ(bare.YAxes().first().minimum, kLargest);

    Bounds(top, 1.0, 2.0);
    // Each bound is taken by itself: the maximum goes to 2.5 while the minimum stays at 1.0.
    Ask(graph, R"({"Function":5,"AxisID":")" + IdText(top) + R"(","AxisBoundsMinimum":1.0000000000000001,"AxisBoundsMaximum":2.5})");
    EXPECT_EQ(graph.YAxes().value(top).minimum, 1.0);
    EXPECT_EQ(graph.YAxes().value(top).maximum, 2.5);
}

}  // namespace

namespace {

// A started engine with its real repository; the graph lives on the engine
// thread, and its pushes reach the test page.
TEST_F(GraphOverRepository, AxisPushesCarryRoundTripBoundsAndEscapedIds)
{
    // The ids sort a before b, which the order of the records below depends on.
    const QUuid a("{00000001-0000-4000-8000-00000000000a}");
    const QUuid b("{00000002-0000-4000-8000-00000000000b}");
    OnEngine([&] {
        // Given as b, a and received as a, b: the push lists its axes in id order. The values
        // 1e300 and 1e-7 have to come through exactly, which a fixed number of decimals could not
        // do. The range 0.5..1e-7 is inverted and passed on as it is.
        graph->PushAxisBoundsChanged({{b, {-2.5, 1e300}}, {a, {0.5, 1e-7}}});
    });
    const std::optional<AppTestSupport::DecodedEvent> bounds = m_page->WaitEvent(GraphKeys::AxisBoundsChanged);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_EQ(JsonValue(bounds->body),
              JsonOf(R"({"AxisBoundsChangedInfoList":[)"
                     R"({"AxisID":"{00000001-0000-4000-8000-00000000000a}","AxisBoundsMinimum":0.5,"AxisBoundsMaximum":1e-7},)"
                     R"({"AxisID":"{00000002-0000-4000-8000-00000000000b}","AxisBoundsMinimum":-2.5,"AxisBoundsMaximum":1e300}]})"));

    // Five pushes in one engine task. The bound that is no number, the empty interface list and
    // the null axis id send nothing, and the other two have to arrive.
    OnEngine([&] {
        graph->PushAxisBoundsChanged({{a, {std::nan(""), 1.0}}});
        graph->PushDataInterfacesDeleted(a, {});
        graph->PushDataInterfacesDeleted(QUuid(), {b});
        // The interfaces keep the order they were given in, b before a, unlike the axes of a
        // bounds push.
        graph->PushAxisMeasurementChanged(a, {b, a});
        graph->PushDataInterfacesDeleted(b, {a});
    });
    // The two events are awaited by name. The first deletion to arrive is the one for axis b,
    // which shows that the two before it were dropped.
    const std::optional<AppTestSupport::DecodedEvent> changed = m_page->WaitEvent(GraphKeys::AxisMeasurementChanged);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(JsonValue(changed->body),
              JsonOf(R"({"AxisID":"{00000001-0000-4000-8000-00000000000a}","DataInterfaces":[)"
                     R"("{00000002-0000-4000-8000-00000000000b}","{00000001-0000-4000-8000-00000000000a}"]})"));
    const std::optional<AppTestSupport::DecodedEvent> deleted = m_page->WaitEvent(GraphKeys::DataInterfacesDeleted);
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(JsonValue(deleted->body),
              JsonOf(R"({"AxisID":"{00000002-0000-4000-8000-00000000000b}","DataInterfaces":["{00000001-0000-4000-8000-00000000000a}"]})"));
    // The pushes that had nothing to say sent nothing.
    EXPECT_FALSE(m_page->WaitEvent(GraphKeys::AxisBoundsChanged, 100).has_value());
    EXPECT_FALSE(m_page->WaitEvent(GraphKeys::DataInterfacesDeleted, 100).has_value());
}

// Three Y axes A < B < C (by id) in one 100 x 100 area with the ranges
// 0..1, 0..2 and 0..3, on a graph whose pushes reach the page.
class GraphOriginLock : public GraphOverRepository {
protected:
    // The one area in which the three Y axes are drawn.
    static constexpr char kArea[] = "{00000001-0000-4000-8000-000000000001}";
    // The ids ascend from a to c. The expected pushes list their axes in this order, and c, as the
    // greatest, is the axis the others follow when none is locked.
    const std::string a = "{0000000a-0000-4000-8000-00000000000a}";
    const std::string b = "{0000000b-0000-4000-8000-00000000000b}";
    const std::string c = "{0000000c-0000-4000-8000-00000000000c}";

    void SetUp() override
    {
        GraphOverRepository::SetUp();
        Ask(R"({"Function":1,"AxisID":"{00000000-0000-4000-8000-0000000000f0}"})");
        Ask(std::string(R"({"Function":39,"PlotAreaID":")") + kArea + "\"}");
        // The conversion to std::string is needed because two character literals cannot be added
        // with +.
        Ask(std::string(R"({"Function":41,"XPixelOffset":0,"YPixelOffset":0,"PixelHeight":100,"PixelWidth":100,)") +
            R"("PlotAreaID":")" + kArea + "\"}");
        // Passed on before it is raised, so the maxima are 1 for a, 2 for b and 3 for c. Three
        // different ranges show which axis the others followed.
        double top = 1.0;
        for (const std::string& axis : {a, b, c}) {
            // Function 3 with an id the graph does not know yet makes the axis under that id,
            // where function 2 would choose one. That gives the fixture its fixed order.
            Ask(R"({"Function":3,"AxisID":")" + axis + R"(","MeasurementEUID":null,"UnitType":0,"AppliedQC":-1,)" +
                R"("PlotAreaID":")" + kArea + "\"}");
            Bounds(axis, 0.0, top++);
        }
    }
    JsonValue Bounds(const std::string& axis, double minimum, double maximum)
    {
        return Ask(R"({"Function":5,"AxisID":")" + axis + R"(","AxisBoundsMinimum":)" + std::to_string(minimum) +
                   R"(,"AxisBoundsMaximum":)" + std::to_string(maximum) + "}");
    }
    JsonValue Lock(const std::string& axis, bool locked)
    {
        return Ask(R"({"Function":18,"AxisID":")" + axis + R"(","AxisLocked":)" + (locked ? "true" : "false") + "}");
    }
    JsonValue OriginLock(bool locked)
    {
        // The lock of the whole graph. Lock above holds a single axis at its range; the tests
        // combine the two.
        return Ask(std::string(R"({"Function":27,"OriginLocked":)") + (locked ? "true" : "false") + "}");
    }
    std::pair<double, double> Range(const std::string& axis)
    {
        std::pair<double, double> range;
        OnEngine([&] {
            // A copy, taken on the engine thread. An unknown id would give a default axis with its
            // inside-out range, which no expectation here matches.
            const GraphAxis held = graph->YAxes().value(QUuid::fromString(QString::fromStdString(axis)));
            range = {held.minimum, held.maximum};
        });
        return range;
    }
    // The axes and ranges of the next "AxisBoundsChanged" push, as
    // "id min max" lines; empty when none comes.
    std::vector<std::string> NextPush(int timeoutMs = 5000)
    {
        std::vector<std::string> lines;
        const std::optional<AppTestSupport::DecodedEvent> pushed =
            m_page->WaitEvent(GraphKeys::AxisBoundsChanged, timeoutMs);
        if (!pushed)
            return lines;
        for (const JsonValue& record : pushed->body.at("AxisBoundsChangedInfoList").AsArray()) {
            const JsonObject& fields = record.AsObject();
            std::ostringstream line;
            // Written with the stream's default precision, as Line does. The two have to stay
            // alike, since the tests compare the texts.
            line << fields.at("AxisID").AsString() << ' ' << fields.at("AxisBoundsMinimum").AsNumber() << ' '
                 << fields.at("AxisBoundsMaximum").AsNumber();
            lines.push_back(line.str());
        }
        return lines;
    }
    // Writes an expected record in the form NextPush gives: the axis id, then 0 and 3 as "0 3".
    std::string Line(const std::string& axis, double minimum, double maximum)
    {
        std::ostringstream line;
        line << axis << ' ' << minimum << ' ' << maximum;
        return line.str();
    }
};

TEST_F(GraphOriginLock, TheAxisThePageMovesCarriesTheOtherUnlockedAxesWithIt)
{
    // On: the axes follow the greatest id, C; one push lists A and B.
    EXPECT_EQ(OriginLock(true), JsonOf("{}"));
    EXPECT_EQ(NextPush(), (std::vector<std::string>{Line(a, 0, 3), Line(b, 0, 3)}));

    // Moving A moves B and C; A itself is not pushed back.
    EXPECT_EQ(Bounds(a, 2, 8), JsonOf(R"({"AxisID":")" + a + R"("})"));
    EXPECT_EQ(NextPush(), (std::vector<std::string>{Line(b, 2, 8), Line(c, 2, 8)}));
    for (const std::string& axis : {a, b, c})
        EXPECT_EQ(Range(axis), (std::pair<double, double>{2, 8})) << axis;

    // A locked axis keeps its range.
    Lock(c, true);
    EXPECT_EQ(Bounds(b, -1, 1), JsonOf(R"({"AxisID":")" + b + R"("})"));
    EXPECT_EQ(NextPush(), (std::vector<std::string>{Line(a, -1, 1)}));
    EXPECT_EQ(Range(c), (std::pair<double, double>{2, 8}));

    // While the page initialises, and with the lock off, only the named axis
    // moves and nothing is pushed.
    Ask(R"({"Function":37,"Initializing":true,"SelectionScopeID":""})");
    // The origin lock is still on, but the page is initialising: A goes to 4..5 while B stays at
    // -1..1.
    Bounds(a, 4, 5);
    Ask(R"({"Function":37,"Initializing":false,"SelectionScopeID":""})");
    // Switching the lock off moves no axis by itself; the silence checked below covers this step
    // as well.
    OriginLock(false);
    Bounds(b, 6, 7);
    // One wait covers both moves, since a push from either would be returned here.
    EXPECT_EQ(NextPush(200), std::vector<std::string>());
    EXPECT_EQ(Range(a), (std::pair<double, double>{4, 5}));
    EXPECT_EQ(Range(b), (std::pair<double, double>{6, 7}));
    EXPECT_EQ(Range(c), (std::pair<double, double>{2, 8}));
}

TEST_F(GraphOriginLock, LockingAnAxisMakesItTheReferenceAndUnlockingFallsBackToTheLastAxis)
{
    // With the origin lock off, locking an axis gives the others nothing to follow, so no push
    // comes.
    Lock(a, true);
    EXPECT_EQ(NextPush(200), std::vector<std::string>());
    // On with A locked: A is the reference.
    OriginLock(true);
    EXPECT_EQ(NextPush(), (std::vector<std::string>{Line(b, 0, 1), Line(c, 0, 1)}));

    // B locked while on: the other unlocked axis takes B's range, A keeps its
    // own.
    Ask(R"({"Function":37,"Initializing":true,"SelectionScopeID":""})");
    // Sent while initialising so that B gets a range of its own without moving C, which would
    // otherwise follow at once.
    Bounds(b, 5, 6);
    Ask(R"({"Function":37,"Initializing":false,"SelectionScopeID":""})");
    // B becomes the reference although A was locked first. C is the one unlocked axis left and
    // takes 5..6, while A stays at 0..1.
    EXPECT_EQ(Lock(b, true), JsonOf("{}"));
    EXPECT_EQ(NextPush(), (std::vector<std::string>{Line(c, 5, 6)}));
    EXPECT_EQ(Range(a), (std::pair<double, double>{0, 1}));

    // A unlocked: B, still locked, stays the reference; once B is unlocked
    // too, the last axis, C, is.
    Lock(a, false);
    EXPECT_EQ(NextPush(), (std::vector<std::string>{Line(a, 5, 6)}));
    // C moves and A follows. B is locked and keeps 5..6, which gives the next step a difference to
    // show.
    Bounds(c, 1, 2);
    EXPECT_EQ(NextPush(), (std::vector<std::string>{Line(a, 1, 2)}));
    // With no axis locked, C is the reference at 1..2. B takes that range, and A already has it
    // and is not listed.
    Lock(b, false);
    EXPECT_EQ(NextPush(), (std::vector<std::string>{Line(b, 1, 2)}));
}

TEST_F(GraphReadingARun, ARunConnectsOnceAndAnUnknownColumnOrRunIsRefused)
{
    // Connecting the same run again gives the same reply, with the same interface and colour, so
    // the page can repeat the request without drawing the run twice.
    const JsonValue first = Connect(column->GetEUID(), 1);
    ASSERT_TRUE(first.IsObject()) << WriteJsonText(first);
    EXPECT_EQ(first.AsObject().at(JsonKeys::DataColor).AsString().size(), 7u);
    EXPECT_EQ(Connect(column->GetEUID(), 1), first);
    EXPECT_EQ(graph->DataInterfaceIds().size(), 1);
    // A column that does not exist is error 21, a run the column does not have is error 32.
    // Neither leaves an interface behind, as the count below shows.
    EXPECT_EQ(Connect(QUuid::createUuid(), 1), JsonOf(R"({"ConnectError":21,"ConnectErrorFunction":4})"));
    EXPECT_EQ(Connect(column->GetEUID(), 5), JsonOf(R"({"ConnectError":32,"ConnectErrorFunction":4})"));
    EXPECT_EQ(graph->DataInterfaceIds().size(), 1);
}

TEST_F(GraphReadingARun, TheRunIsReadAsPixelsAndContinuedFromTheLastPixel)
{
    const JsonValue connected = Connect(column->GetEUID(), 1);
    ASSERT_TRUE(connected.IsObject()) << WriteJsonText(connected);
    const std::string interfaceId = connected.AsObject().at(JsonKeys::DataInterfaceID).AsString();
    // The read below asks for the whole run, so the four rows have to be aligned first or it would
    // end early.
    ASSERT_TRUE(WaitAligned(interfaceId, 4));

    // X 0..3: columns trunc(10x + 0.5), rows
    // 50 - trunc(5y + 0.5).
    const JsonValue whole = Read(interfaceId, 0, 2147483647, 2147483647, -1);
    ASSERT_TRUE(whole.IsObject());
    const JsonObject& all = whole.AsObject();
    EXPECT_EQ(all.at(GraphKeys::XPixels), JsonOf("[0,10,20,30]")) << WriteJsonText(whole);
    // 1 gives 50 - 5 = 45, 2 gives 50 - 10 = 40, 2.01 gives 50 - trunc(10.55) = 40 and 9 gives 50
    // - 45 = 5. The two pixels in row 40 are both kept because their columns differ, 10 and 20.
    EXPECT_EQ(all.at(GraphKeys::YPixels), JsonOf("[45,40,40,5]"));
    EXPECT_EQ(all.at(GraphKeys::NextDataPointIndex), JsonValue(4));
    EXPECT_EQ(all.at(GraphKeys::MoreDataToGet), JsonValue(false));
    EXPECT_EQ(all.at(GraphKeys::PreRecording), JsonValue(false));
    EXPECT_EQ(all.at(JsonKeys::BeginDataIndex), JsonValue(0));
    EXPECT_EQ(all.at(JsonKeys::RunNumber), JsonValue(1));
    ASSERT_TRUE(all.count(JsonKeys::Statistics));
    // One set of statistics for each of the two inputs, X and Y.
    EXPECT_EQ(all.at(JsonKeys::Statistics).AsArray().size(), 2u);

    // Row 1 ended on pixel (10, 40). The page begins with that pixel, so the line continues from
    // it, and adds row 2 at column 20. One row was asked for, so the next is 3.
    const JsonValue next = Read(interfaceId, 2, 10, 40, 1);
    ASSERT_TRUE(next.IsObject());
    EXPECT_EQ(next.AsObject().at(GraphKeys::XPixels), JsonOf("[10,20]")) << WriteJsonText(next);
    EXPECT_EQ(next.AsObject().at(GraphKeys::NextDataPointIndex), JsonValue(3));
    // One point is left: it is still to come.
    EXPECT_EQ(next.AsObject().at(GraphKeys::MoreDataToGet), JsonValue(true));

    // Starts beyond the four rows: the answer is the given pixel alone, the next index stays at 9
    // and there are no statistics.
    const JsonValue past = Read(interfaceId, 9, 10, 40, 5);
    ASSERT_TRUE(past.IsObject());
    EXPECT_EQ(past.AsObject().at(GraphKeys::XPixels), JsonOf("[10]"));
    EXPECT_EQ(past.AsObject().at(GraphKeys::NextDataPointIndex), JsonValue(9));
    EXPECT_FALSE(past.AsObject().count(JsonKeys::Statistics));

    // The run number is echoed as the integer it was read as.
    const JsonValue fractional = Ask(R"({"Function":7,"AxisID":")" + axisId + R"(","DataInterfaceID":")" + interfaceId +
                                     R"(","BeginDataIndex":0,"LastPixelPoint":{"PointX":0,"PointY":0},)"
                                     R"("PixelPointCount":1,"RunNumber":2.7})");
    ASSERT_TRUE(fractional.IsObject()) << WriteJsonText(fractional);
    EXPECT_EQ(WriteJsonText(fractional.AsObject().at(JsonKeys::RunNumber)), "2");
}

// 4,000 points of a signal that sweeps its range within every pixel column
// of the 100-pixel plot area.
class GraphReadingAFastSignal : public GraphReadingARun {
protected:
    // 4,000 rows over 100 pixels make about 40 rows to a column.
    static constexpr int kPoints = 4000;
    std::vector<double> XValues() const override
    {
        std::vector<double> xs;
        // X runs from 0 to 9.9975. The last value falls on trunc(99.975 + 0.5) = 100, so both edge
        // columns, 0 and 100, hold rows.
        for (int i = 0; i < kPoints; ++i)
            xs.push_back(10.0 * i / kPoints);
        return xs;
    }
    std::vector<double> YValues() const override
    {
        std::vector<double> ys;
        // A full cycle takes about 7.35 rows, so a column of 40 rows sees more than five. The
        // values stay within 1..9, which is rows 45 to 5.
        for (int i = 0; i < kPoints; ++i)
            ys.push_back(5.0 + 4.0 * std::sin(i / 1.17));
        return ys;
    }
};

// The key has to be in the reply and hold an array of numbers; each is cut to an int.
std::vector<int> PixelNumbers(const JsonObject& reply, const char* key)
{
    std::vector<int> numbers;
    for (const JsonValue& value : reply.at(key).AsArray())
        numbers.push_back(static_cast<int>(value.AsNumber()));
    return numbers;
}

TEST_F(GraphReadingAFastSignal, AWholeRunComesBackAsAtMostFourPointsAColumnAndPagesOnFromTheLastPixel)
{
    const JsonValue connected = Connect(column->GetEUID(), 1);
    ASSERT_TRUE(connected.IsObject()) << WriteJsonText(connected);
    const std::string interfaceId = connected.AsObject().at(JsonKeys::DataInterfaceID).AsString();
    ASSERT_TRUE(WaitAligned(interfaceId, kPoints));

    // With rows 0 to 3999 on columns from 0 up, (-1, -1) is no pixel of the run, so the first
    // pixel kept is the run's own.
    const JsonValue whole = Read(interfaceId, 0, -1, -1, -1);
    ASSERT_TRUE(whole.IsObject());
    const std::vector<int> xs = PixelNumbers(whole.AsObject(), GraphKeys::XPixels);
    const std::vector<int> ys = PixelNumbers(whole.AsObject(), GraphKeys::YPixels);
    ASSERT_EQ(xs.size(), ys.size());
    // On a first read there is one attribute to each pixel.
    EXPECT_EQ(whole.AsObject().at(GraphKeys::XAttributes).AsArray().size(), xs.size());
    std::map<int, int> perColumn;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        ++perColumn[xs[i]];
        if (i > 0) {
            // Two neighbouring entries on one pixel would draw nothing more, so the reply must not
            // hold them.
            EXPECT_FALSE(xs[i] == xs[i - 1] && ys[i] == ys[i - 1]) << "at " << i;
        }
    }
    // Columns 0 to 100, each swept from near the top (row 5) to near the
    // bottom (row 45) of the signal's range.
    EXPECT_EQ(perColumn.size(), 101u);
    for (const auto& [pixelColumn, count] : perColumn)
        EXPECT_LE(count, 4) << "column " << pixelColumn;
    // The peak of 9 lies on row 50 - trunc(45.5) = 5. A reduction that took, say, every tenth row
    // could miss it, so this shows that the extremes survive.
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 50 - static_cast<int>(9.0 * 5 + 0.5));
    // The next index counts the rows read, not the pixels sent, so it is 4000 even though far
    // fewer came back.
    EXPECT_EQ(whole.AsObject().at(GraphKeys::NextDataPointIndex), JsonValue(kPoints));

    // Paged in the middle of a column: the next page starts at the pixel
    // the first one ended on and keeps within the same bound.
    const JsonValue first = Read(interfaceId, 0, -1, -1, 2010);
    ASSERT_TRUE(first.IsObject());
    const std::vector<int> firstXs = PixelNumbers(first.AsObject(), GraphKeys::XPixels);
    const std::vector<int> firstYs = PixelNumbers(first.AsObject(), GraphKeys::YPixels);
    EXPECT_EQ(first.AsObject().at(GraphKeys::NextDataPointIndex), JsonValue(2010));
    EXPECT_EQ(first.AsObject().at(GraphKeys::MoreDataToGet), JsonValue(true));
    // The row to go on from and the pixel reached go back together. Without the pixel the second
    // page could not begin where the line stopped.
    const JsonValue rest = Read(interfaceId, 2010, firstXs.back(), firstYs.back(), -1);
    ASSERT_TRUE(rest.IsObject());
    const std::vector<int> restXs = PixelNumbers(rest.AsObject(), GraphKeys::XPixels);
    const std::vector<int> restYs = PixelNumbers(rest.AsObject(), GraphKeys::YPixels);
    ASSERT_FALSE(restXs.empty());
    EXPECT_EQ(restXs.front(), firstXs.back());
    EXPECT_EQ(restYs.front(), firstYs.back());
    // The pixel carried over from the first page has no attribute in the second, which makes one
    // fewer than the pixels.
    EXPECT_EQ(rest.AsObject().at(GraphKeys::XAttributes).AsArray().size(), restXs.size() - 1);
    // The carried pixel is in both pages and is counted once. The split column may keep up to four
    // points on either side of the cut, hence the allowance of 4.
    EXPECT_LE(firstXs.size() + restXs.size() - 1, xs.size() + 4);
}

// A 20 s run at 10 kHz (200,001 samples of a slow signal, X in seconds),
// read zoomed into a 1000-pixel plot.
class GraphReadingADenseRun : public GraphReadingARun {
protected:
    // 20 s at 10,000 samples a second, plus one so that both 0 and 20.0 are included.
    static constexpr int kPoints = 200001;
    static constexpr int kPlotWidth = 1000;
    std::vector<double> XValues() const override
    {
        std::vector<double> xs;
        for (int i = 0; i < kPoints; ++i)
            xs.push_back(i / 10000.0);
        return xs;
    }

    // Used for the data and again by ExpectedPixels, so both work from the same doubles and round
    // to the same rows.
    static double SampleY(int i) { return 5.0 + 4.0 * std::sin(i / 5000.0); }
    std::vector<double> YValues() const override
    {
        std::vector<double> ys;
        for (int i = 0; i < kPoints; ++i)
            ys.push_back(SampleY(i));
        return ys;
    }

    // The pixels a read of X from minimum to maximum keeps, Y 0..10 over 50
    // rows: of each stretch of samples left or right of the plot's columns
    // (0 to 1000) its last, and its first when a line comes to it from a
    // pixel kept before; inside every sample, at most two to a column at
    // this density, less those on the pixel before.
    static std::vector<QPoint> ExpectedPixels(double minimum, double maximum)
    {
        // Pixels per second: a window of 0.1 s gives 10,000, which is one column to a sample.
        const double scale = kPlotWidth / (maximum - minimum);
        std::vector<QPoint> kept;
        // Drops a pixel equal to the one kept just before it. An equal pixel further back does not
        // count, since the line has moved away in between.
        auto keep = [&kept](QPoint pixel) {
            if (kept.empty() || kept.back() != pixel)
                kept.push_back(pixel);
        };
        // The side of the sample before: -1 left of the plot, 1 right of it, 0 inside. Starting at
        // 0 means that no stretch outside is open yet.
        int stretchSide = 0;
        QPoint stretchLast;
        for (int i = 0; i < kPoints; ++i) {
            // The cast cuts towards zero, so a position of -1.2 gives trunc(-0.7) = 0 and counts
            // as column 0. Only positions of -1.5 and below are left of the plot.
            const QPoint pixel(static_cast<int>((i / 10000.0 - minimum) * scale + 0.5),
                               50 - static_cast<int>(SampleY(i) * 5.0 + 0.5));
            const int side = pixel.x() < 0 ? -1 : pixel.x() > kPlotWidth ? 1 : 0;
            // The samples have just left a stretch outside. Its last pixel is where the line into
            // the plot comes from, so it is kept before the new one.
            if (side != stretchSide && stretchSide != 0)
                keep(stretchLast);
            // An outside pixel that begins a stretch is kept when something was kept before it,
            // because the line leaves the plot towards it. The stretch at the start of the run has
            // nothing before it, so its first pixel is not needed.
            if (side == 0 || (side != stretchSide && !kept.empty()))
                keep(pixel);
            stretchSide = side;
            stretchLast = pixel;
        }
        // The run ended outside, so no change of side has closed that stretch. For a window past
        // the run's end this is the one pixel kept.
        if (stretchSide != 0)
            keep(stretchLast);
        return kept;
    }
};

TEST_F(GraphReadingADenseRun, AZoomedReadKeepsThePlotsColumnsAndOnlyThePointsNextToThemOutside)
{
    const JsonValue connected = Connect(column->GetEUID(), 1);
    ASSERT_TRUE(connected.IsObject()) << WriteJsonText(connected);
    const std::string interfaceId = connected.AsObject().at(JsonKeys::DataInterfaceID).AsString();
    ASSERT_TRUE(WaitAligned(interfaceId, kPoints));
    // Widens the plot from the 100 pixels of the setup. The X bounds are set anew for each window
    // below, and Y keeps 0..10 over 50 rows.
    Ask(R"({"Function":41,"XPixelOffset":0,"YPixelOffset":0,"PixelHeight":50,"PixelWidth":1000,)"
        R"("PlotAreaID":"{00000001-0000-4000-8000-000000000001}"})");

    const struct {
        const char* what;
        double minimum;
        double maximum;
        // Columns 0 to 1000 count 1001 with both edges. Past the run's end the samples lie left of
        // the plot, so none of its columns is drawn.
        std::size_t plotColumnsDrawn;
    } windows[] = {
        {"the run's last tenth of a second", 19.9, 20.0, kPlotWidth + 1},
        {"a tenth of a second in the middle", 10.0, 10.1, kPlotWidth + 1},
        {"past the run's end", 25.0, 30.0, 0},
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.what);
        std::ostringstream bounds;
        // 17 significant digits bring a double back exactly, so the graph scales with the same
        // bounds that ExpectedPixels is given.
        bounds.precision(17);
        bounds << R"(,"AxisBoundsMinimum":)" << window.minimum << R"(,"AxisBoundsMaximum":)" << window.maximum << "}";
        // The character closes the id's quotes; the text in bounds begins with the comma that
        // follows it.
        Ask(R"({"Function":5,"AxisID":")" + IdText(graph->XAxis().id) + '"' + bounds.str());
        const JsonValue zoomed = Read(interfaceId, 0, -1, -1, -1);
        ASSERT_TRUE(zoomed.IsObject());
        const std::vector<int> xs = PixelNumbers(zoomed.AsObject(), GraphKeys::XPixels);
        const std::vector<int> ys = PixelNumbers(zoomed.AsObject(), GraphKeys::YPixels);
        ASSERT_EQ(xs.size(), ys.size());
        std::vector<QPoint> pixels;
        std::set<int> plotColumns;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            pixels.emplace_back(xs[i], ys[i]);
            // Pixels kept outside the plot are part of the comparison but not of the count of
            // drawn columns.
            if (xs[i] >= 0 && xs[i] <= kPlotWidth)
                plotColumns.insert(xs[i]);
        }
        EXPECT_EQ(pixels, ExpectedPixels(window.minimum, window.maximum));
        // Up to four points for each of the 1001 columns and two more, however many samples the
        // window leaves outside.
        EXPECT_LE(xs.size(), 4u * (kPlotWidth + 1) + 2);
        EXPECT_EQ(plotColumns.size(), window.plotColumnsDrawn);
        // The samples outside the window are passed over, not left for later: the read still
        // reaches the end of the run.
        EXPECT_EQ(zoomed.AsObject().at(GraphKeys::NextDataPointIndex), JsonValue(kPoints));
        EXPECT_EQ(zoomed.AsObject().at(GraphKeys::MoreDataToGet), JsonValue(false));
    }
}

TEST_F(GraphReadingARun, ChangingTheAxisColumnDropsItsInterfacesAndTellsThePage)
{
    const JsonValue connected = Connect(column->GetEUID(), 1);
    ASSERT_TRUE(connected.IsObject());
    const std::string interfaceId = connected.AsObject().at(JsonKeys::DataInterfaceID).AsString();
    // Taking the column away from the axis leaves its interface without a source, so the graph
    // drops it both from its own list and from the axis's.
    Ask(R"({"Function":3,"AxisID":")" + axisId + R"(","MeasurementEUID":null,"UnitType":1,"AppliedQC":-1,)"
        R"("PlotAreaID":"{00000001-0000-4000-8000-000000000001}"})");
    EXPECT_TRUE(graph->DataInterfaceIds().isEmpty());
    EXPECT_TRUE(graph->AxisInterfaces().isEmpty());
    // The push names the dropped interface, so the page knows which line to take away.
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent(GraphKeys::AxisMeasurementChanged);
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(JsonValue(pushed->body),
              JsonOf(R"({"AxisID":")" + axisId + R"(","DataInterfaces":[")" + interfaceId + R"("]})"));
    // The same column, unit and calculation again: nothing changed.
    EXPECT_EQ(Ask(R"({"Function":3,"AxisID":")" + axisId + R"(","MeasurementEUID":null,"UnitType":1,"AppliedQC":-1,)"
                  R"("PlotAreaID":"{00000001-0000-4000-8000-000000000001}"})"),
              JsonOf(R"({"AxisID":")" + axisId + R"(","MeasurementChanged":false,"UnitChanged":false,"QCChanged":false,)"
                     R"("AppliedQC":-1,"RunList":[],"RunDataGroupList":[]})"));
}


// Runs 1 and 2 of the two columns: X 0, 1, 2, 3 and 0.5, 1.5. The index and
// the further-value flag are the bundle's own answers, passed on as they are.
class GraphSteppingAcrossRuns : public GraphReadingARun {
protected:
    void SetUp() override
    {
        GraphReadingARun::SetUp();
        OnEngine([this] {
            ZData::IRepositoryRunControl* runs = Repository().GetRunControl();
            // The run is started and stopped so that both columns get a set for it. The rows are
            // then appended by hand.
            runs->StartManualSampling(1, 2, QStringLiteral("Run 2"), 2);
            runs->StopManualSampling();
            // X and Y rows are paired by position, which makes the points (0.5, 4) and (1.5, 6).
            AppendToRun(*xColumn, 2, {0.5, 1.5});
            AppendToRun(*column, 2, {4.0, 6.0});
        });
        // In this order interfaces[0] is run 1 and interfaces[1] is run 2; the tests rely on those
        // positions.
        for (int run : {1, 2}) {
            const JsonValue connected = Connect(column->GetEUID(), run);
            ASSERT_TRUE(connected.IsObject());
            interfaces.push_back(connected.AsObject().at(JsonKeys::DataInterfaceID).AsString());
        }
        ASSERT_TRUE(WaitAligned(interfaces[0], 4));
        ASSERT_TRUE(WaitAligned(interfaces[1], 2));
    }
    static void AppendToRun(ZData::IDataMeasurement& measurement, int run, const std::vector<double>& values)
    {
        // Group type 1 with the run's number finds the set of that run; the typed set outside runs
        // further down has type 2.
        auto* dataSet = dynamic_cast<ZDataSet*>(measurement.FindDataSetByGroup(1, run));
        ASSERT_NE(dataSet, nullptr);
        for (double value : values)
            dataSet->AppendPoint(ZDataValue(static_cast<double>(dataSet->GetSampleCount())), ZDataValue(value));
    }
    JsonValue Step(int direction, const std::vector<std::string>& ids, double current)
    {
        std::string list;
        // The first id opens with a quote and later ones with a comma and a quote, which gives
        // "a","b". An empty list leaves nothing between the brackets.
        for (const std::string& id : ids)
            list += (list.empty() ? "\"" : ",\"") + id + "\"";
        return Ask(R"({"Function":43,"StepDirection":)" + std::to_string(direction) + R"(,"DataInterfaceList":[)" +
                   list + R"(],"CurrentXValue":)" + std::to_string(current) + "}");
    }

    std::vector<std::string> interfaces;
};

TEST_F(GraphSteppingAcrossRuns, TheNearestNextValueOverEveryRunWins)
{
    const struct {
        int direction;
        double current;
        // When false, run 1 alone is in the request.
        bool bothRuns;
        double expected;
    } cases[] = {
        {1, 1.2, true, 1.5},
        {-1, 1.2, true, 1.0},
        {7, 1.2, true, 1.0},
        {1, 1.2, false, 2.0},
        {1, 0.7, true, 1.0},
        {-1, 0.7, true, 0.5},
    };
    for (const auto& c : cases) {
        std::vector<std::string> ids{interfaces[0]};
        if (c.bothRuns)
            ids.push_back(interfaces[1]);
        const JsonValue reply = Step(c.direction, ids, c.current);
        ASSERT_TRUE(reply.IsObject()) << c.direction << " " << c.current;
        const JsonObject& result = reply.AsObject();
        EXPECT_EQ(result.at(JsonKeys::NewXValue), JsonValue(c.expected)) << c.direction << " " << c.current;
        EXPECT_GE(result.at(JsonKeys::NewXIndex).AsNumber(), 0) << c.direction << " " << c.current;
        // The page shows this text beside the number, so a step that found a value has to supply
        // it.
        EXPECT_FALSE(result.at(JsonKeys::NewXStr).AsString().empty());
    }
}

TEST_F(GraphSteppingAcrossRuns, NothingMovesWithoutADirectionOrInterfacesAndAnUnknownOneIsRefused)
{
    // The value sent comes back with index -1 and no text, so a step that goes nowhere leaves the
    // page where it was.
    const JsonValue unchanged = JsonOf(R"({"NewXValue":1.2,"NewXStr":"","NewXIndex":-1,"HasNextValue":false})");
    EXPECT_EQ(Step(0, interfaces, 1.2), unchanged);
    EXPECT_EQ(Step(1, {}, 1.2), unchanged);
    // One unknown id refuses the whole request, although run 1 by itself could have answered it.
    EXPECT_EQ(Step(1, {interfaces[0], IdText(QUuid::createUuid())}, 1.2),
              JsonOf(R"({"ConnectError":25,"ConnectErrorFunction":43})"));
    // A missing list is error 38, while the empty list above is a valid request that moves
    // nothing.
    EXPECT_EQ(Ask(R"({"Function":43,"StepDirection":1,"CurrentXValue":1})"),
              JsonOf(R"({"ConnectError":38,"ConnectErrorFunction":43})"));
}

// A column typed outside runs keeps its rows in a set of its own group; a
// second connection of that set finds the first interface as for a run.
TEST_F(GraphReadingARun, ASetTypedOutsideRunsConnectsOnceToo)
{
    QUuid typed;
    // If the lambda stopped early this would stay 0, which is not accepted as a run number, and
    // the connection below would fail its check.
    int group = 0;
    OnEngine([&] {
        // The last argument is false here and true for the columns of the other fixtures, which
        // hold their rows by run.
        typed = Repository().CreateUserEnteredMeasurementWithNewId(QStringLiteral("Notes"), 1, false).GetEUID();
        auto* keyedIn = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(Repository().GetSourceWithDataSets(typed));
        ASSERT_NE(keyedIn, nullptr);
        // Set before the data set is created, so that the new set gets group type 2, as checked
        // below, and not the type of a run.
        keyedIn->SetDataSetsTrackRuns(false);
        QUuid created;
        ZData::IDataInfo* set = keyedIn->CreateNextDataSet(created, QStringLiteral("Set 1"));
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->GetDataGroupType(), 2);
        // The set's own number, which Connect then sends in the place of a run number.
        group = set->GetDataGroupNumber();
    });
    const JsonValue first = Connect(typed, group);
    // An error reply is an object too, so the interface id has to be present before the two
    // replies are compared.
    ASSERT_TRUE(first.IsObject() && first.AsObject().count(JsonKeys::DataInterfaceID) == 1) << WriteJsonText(first);
    EXPECT_EQ(Connect(typed, group), first);
    EXPECT_EQ(graph->DataInterfaceIds().size(), 1);
}

}  // namespace

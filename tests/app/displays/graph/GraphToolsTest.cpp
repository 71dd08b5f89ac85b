// The graph's point and selection tools, its scale to fit and its live
// rescale over the real repository, bundles, selection manager and workers.
#include "app/displays/graph/GraphTestSupport.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "platform/clock/SimulatedClock.h"

#include <cmath>

namespace {

using GraphTestSupport::GraphReadingARun;
using GraphTestSupport::IdText;
using GraphTestSupport::WriteJsonText;
using ViewModelTestSupport::JsonOf;

// y = (x + 1)² at x = 0..4, connected and aligned; both axes 0..10.
class GraphPointTools : public GraphReadingARun {
protected:
    std::vector<double> XValues() const override { return {0.0, 1.0, 2.0, 3.0, 4.0}; }
    // Rows 0 to 2 (1, 4, 9) lie within Y 0..10, rows 3 and 4 (16, 25) above it; the anchor test
    // and the live rescale build on that.
    std::vector<double> YValues() const override { return {1.0, 4.0, 9.0, 16.0, 25.0}; }
    void SetUp() override
    {
        GraphReadingARun::SetUp();
        // Needs the column and the axis id that the base's SetUp has just filled in.
        const JsonValue connected = Connect(column->GetEUID(), 1);
        ASSERT_TRUE(connected.IsObject()) << WriteJsonText(connected);
        interfaceId = connected.AsObject().at(JsonKeys::DataInterfaceID).AsString();
        // The tools address points by row, so the five rows have to be in the bundle before a test
        // asks for them.
        ASSERT_TRUE(WaitAligned(interfaceId, static_cast<int>(YValues().size())));
        // The alignment's own changes may have widened the axes already.
        SetBounds(IdText(graph->XAxis().id), 0, 10);
        SetBounds(axisId, 0, 10);
        // Takes a data change push left over from connecting off the page. The result is ignored,
        // as it does not matter whether one came.
        m_page->WaitEvent("DataInterfaceDataChanged", 200);
    }
    // std::to_string writes six decimals, so a bound finer than a millionth would reach the graph
    // rounded.
    void SetBounds(const std::string& axis, double minimum, double maximum)
    {
        Ask(R"({"Function":5,"AxisID":")" + axis + R"(","AxisBoundsMinimum":)" + std::to_string(minimum) +
            R"(,"AxisBoundsMaximum":)" + std::to_string(maximum) + "}");
    }
    // The request with the axis and interface ids in front of its own keys.
    JsonValue On(int function, const std::string& keys = "")
    {
        // The keys are bare JSON members without braces. On(12) sends just the function and the
        // two ids; a non-empty text is joined on with a comma.
        return Ask(R"({"Function":)" + std::to_string(function) + R"(,"AxisID":")" + axisId +
                   R"(","DataInterfaceID":")" + interfaceId + "\"" + (keys.empty() ? "" : "," + keys) + "}");
    }
    // A missing or non-numeric member gives NaN, which equals nothing, so the comparison in the
    // test fails with its message instead of the lookup failing first.
    static double Member(const JsonValue& result, const char* key)
    {
        return result.IsObject() && result.AsObject().count(key) != 0 && result.AsObject().at(key).IsNumber()
                   ? result.AsObject().at(key).AsNumber()
                   : std::nan("");
    }
    // The box on X from..to over every Y, applied once the selection
    // manager has searched it.
    void SelectX(double from, double to)
    {
        On(9, R"("StartPointX":)" + std::to_string(from) + R"(,"StartPointY":-1000,"EndPointX":)" +
                  std::to_string(to) + R"(,"EndPointY":1000)");
        // The selection takes effect after the request has answered, so a step sent without this
        // wait could still see the old one.
        ASSERT_TRUE(m_page->WaitEvent("SelectionUpdated").has_value());
    }
    // Polls for about three seconds. The bit counts as set when either coordinate of the point
    // carries it.
    bool WaitAttribute(int index, quint32 bit)
    {
        for (int attempt = 0; attempt < 300; ++attempt) {
            bool set = false;
            OnEngine([&] {
                ZDataValue x;
                ZDataValue y;
                ZData::IDataBundle2D* bundle = graph->GetDataInterface(InterfaceUuid());
                // GetPoint returns 0 when it has filled in x and y; the attributes are looked at
                // only then.
                set = bundle->GetPoint(static_cast<unsigned>(index), x, y) == 0 &&
                      ((x.GetAttributes() | y.GetAttributes()) & bit) != 0;
            });
            if (set)
                return true;
            QThread::msleep(10);
        }
        return false;
    }
    QUuid InterfaceUuid() const { return QUuid::fromString(QString::fromStdString(interfaceId)); }
    // Returns copies, so no reference to an axis leaves the engine thread.
    static std::pair<double, double> RangeOf(const GraphAxis& axis) { return {axis.minimum, axis.maximum}; }
    std::pair<double, double> YRange()
    {
        std::pair<double, double> range;
        // The fixture makes a single Y axis, so the first one is the one that axisId names.
        OnEngine([&] { range = RangeOf(graph->YAxes().first()); });
        return range;
    }
    std::pair<double, double> XRange()
    {
        std::pair<double, double> range;
        OnEngine([&] { range = RangeOf(graph->XAxis()); });
        return range;
    }

    std::string interfaceId;
};

// The fitted bounds come from a 5 % margin, and results such as 0.4 have no exact double, hence
// the tolerance.
void ExpectRange(const std::pair<double, double>& range, double minimum, double maximum)
{
    EXPECT_NEAR(range.first, minimum, 1e-9);
    EXPECT_NEAR(range.second, maximum, 1e-9);
}

// Index 0 has only a right neighbour: (4 - 1) / 1 = 3. Index 2 uses both: (16 - 4) / 2 = 6. Index
// 4 has only a left one: (25 - 16) / 1 = 9. The values are whole numbers, so exact comparison
// works.
TEST_F(GraphPointTools, SlopesAreOneSidedAtTheEndsAndCentredInside)
{
    const struct {
        int index;
        double slope;
    } cases[] = {{0, 3.0}, {2, 6.0}, {4, 9.0}};
    for (const auto& c : cases) {
        const JsonValue result = On(14, R"("BeginDataIndex":)" + std::to_string(c.index) +
                                            R"(,"RescaleIfOutOfBounds":false,"GetSlope":true,"SearchForNext":true)");
        EXPECT_EQ(Member(result, JsonKeys::DataIndex), c.index) << WriteJsonText(result);
        EXPECT_EQ(Member(result, "SlopeValue"), c.slope) << "index " << c.index;
    }
}

TEST_F(GraphPointTools, AnXValueMovesToItsIndexHeldAtTheEnds)
{
    // Values outside 0..4 are held at rows 0 and 4. Inside, the nearest row wins and a tie goes
    // up: 1.5 gives 2, 2.2 gives 2, 2.7 gives 3.
    const struct {
        double x;
        int index;
    } cases[] = {{-5.0, 0}, {99.0, 4}, {1.5, 2}, {2.2, 2}, {2.7, 3}, {0.0, 0}};
    for (const auto& c : cases) {
        const JsonValue result =
            On(46, R"("IndependentValue":)" + std::to_string(c.x) + R"(,"RescaleIfOutOfBounds":false)");
        EXPECT_EQ(Member(result, JsonKeys::DataIndex), c.index) << "x " << c.x << " " << WriteJsonText(result);
    }
    OnEngine([&] {
        ZData::IDataBundle2D& bundle = *graph->GetDataInterface(InterfaceUuid());
        // With the arguments 0 and 1 there is no answer for 0.5, shown by -1. With 0 and 4 the tie
        // at 3.5 goes up to 4, as 1.5 went to 2 above.
        EXPECT_EQ(graph->FindIndexOfValue(bundle, 0, 1, 0.5), -1);
        EXPECT_EQ(graph->FindIndexOfValue(bundle, 0, 4, 3.5), 4);
    });
}

TEST_F(GraphPointTools, StepsPassOverExcludedPointsAndTurnBackAtTheEnd)
{
    // Past the end: the last point, retried once.
    EXPECT_EQ(Member(On(14, R"("BeginDataIndex":10,"RescaleIfOutOfBounds":false,"GetSlope":false,)"
                            R"("SearchForNext":true)"),
                     JsonKeys::DataIndex),
              4);
    // The box holds x = 3 and x = 4, so rows 3 and 4 are the selected ones for the steps below.
    SelectX(2.5, 4.5);
    // The next selected point after 0, and the index itself when none is
    // before it.
    EXPECT_EQ(Member(On(15, R"("BeginDataIndex":0,"RescaleIfOutOfBounds":false,"GetSlope":false,)"
                            R"("SearchForNext":true)"),
                     JsonKeys::DataIndex),
              3);
    EXPECT_EQ(Member(On(15, R"("BeginDataIndex":2,"RescaleIfOutOfBounds":false,"GetSlope":false,)"
                            R"("SearchForNext":false)"),
                     JsonKeys::DataIndex),
              2);
    EXPECT_EQ(On(52, R"("ExcludeDelete":2)"), JsonValue(true));
    EXPECT_EQ(On(52, R"("ExcludeDelete":0)"), JsonValue(true));
    // The answer true does not show that the rows are marked yet, so the attribute itself is
    // awaited on both selected rows.
    ASSERT_TRUE(WaitAttribute(3, 0x20000));
    ASSERT_TRUE(WaitAttribute(4, 0x20000));
    // Going forward from 3 meets only excluded rows, 3 and 4, so the search turns round and ends
    // on row 2, whose Y is 9.
    const JsonValue turned = On(14, R"("BeginDataIndex":3,"RescaleIfOutOfBounds":false,"GetSlope":false,)"
                                    R"("SearchForNext":true)");
    EXPECT_EQ(Member(turned, JsonKeys::DataIndex), 2) << WriteJsonText(turned);
    EXPECT_EQ(Member(turned, JsonKeys::PointY), 9.0);
}

TEST_F(GraphPointTools, TheAnchorIsTheVisiblePointNearestTheMiddleOfX)
{
    const auto anchor = [&](bool last) {
        return Member(On(11, std::string(R"("GetLastIndex":)") + (last ? "true" : "false")), JsonKeys::DataIndex);
    };
    // Start 2 (the middle of rows 0..4 within X 0..10) is visible in Y 0..10.
    EXPECT_EQ(anchor(false), 2);
    // Only rows 0 and 1 are visible in Y 0..5: the nearer one before.
    SetBounds(axisId, 0, 5);
    EXPECT_EQ(anchor(false), 1);
    SetBounds(axisId, 100, 200);
    // None visible: the middle row.
    EXPECT_EQ(anchor(false), 2);
    // The last index is given although its Y of 25 lies outside 100..200, so visibility plays no
    // part here.
    EXPECT_EQ(anchor(true), 4);
    // The axis still shows 100..200, so this is the middle row 2 again, now with its Y of 9 and
    // its centred slope of 6.
    const JsonValue full = On(11, R"("GetSlope":true)");
    EXPECT_EQ(full.AsObject().at(JsonKeys::success), JsonValue(true));
    EXPECT_EQ(Member(full, "AnchorPointY"), 9.0);
    EXPECT_EQ(Member(full, "SlopeValue"), 6.0);

    // A well-formed id that the graph does not know. The table tells an empty id from an unknown
    // one: 6 and 18 for the axis, 1 and 25 for the interface.
    const std::string other = IdText(QUuid::createUuid());
    const struct {
        std::string params;
        int error;
    } errors[] = {
        {R"("AxisID":"","DataInterfaceID":")" + interfaceId + "\"", 6},
        {R"("AxisID":")" + other + R"(","DataInterfaceID":")" + interfaceId + "\"", 18},
        {R"("AxisID":")" + axisId + R"(","DataInterfaceID":"")", 1},
        {R"("AxisID":")" + axisId + R"(","DataInterfaceID":")" + other + "\"", 25},
    };
    for (const auto& c : errors)
        EXPECT_EQ(Ask(R"({"Function":11,)" + c.params + "}"),
                  JsonOf(R"({"ConnectError":)" + std::to_string(c.error) + R"(,"ConnectErrorFunction":11})"));
}

TEST_F(GraphPointTools, TheRangeListsItsEndsAndMiddle)
{
    // Five points have row 2 in the middle, where x = 2 and y = 9.
    EXPECT_EQ(On(12), JsonOf(R"({"NumberOfPoints":5,"StartPointX":0,"StartPointY":1,"EndPointX":4,"EndPointY":25,)"
                             R"("DataIndex":2,"AnchorPointX":2,"AnchorPointY":9})"));
    // An unknown interface gives an empty object here, where function 11 answers error 25 for it.
    EXPECT_EQ(Ask(R"({"Function":12,"AxisID":")" + axisId + R"(","DataInterfaceID":")" + IdText(QUuid::createUuid()) +
                  "\"}"),
              JsonOf("{}"));
}

TEST_F(GraphPointTools, SearchesInterpolationsAndSelectionsArePushedAsThePageReadsThem)
{
    // The request answers at once with an empty object, and the point found comes later as a push.
    // Nearest to (2.1, 9.2) is row 2 at (2, 9), which has rows on both sides.
    EXPECT_EQ(On(8, R"("PointX":2.1,"PointY":9.2)"), JsonOf("{}"));
    const std::optional<AppTestSupport::DecodedEvent> nearest = m_page->WaitEvent("NearestPointFound");
    ASSERT_TRUE(nearest.has_value());
    const JsonObject& found = nearest->body;
    EXPECT_EQ(found.at(GraphKeys::NextDataPointIndex).AsNumber(), 2);
    EXPECT_EQ(found.at(JsonKeys::PointX).AsNumber(), 2.0);
    EXPECT_EQ(found.at(JsonKeys::PointY).AsNumber(), 9.0);
    EXPECT_EQ(found.at("SlopeValue").AsNumber(), 6.0);
    EXPECT_EQ(found.at(JsonKeys::DataInterfaceID).AsString(), interfaceId);
    EXPECT_EQ(found.at("HasSmallerIndependentValue"), JsonValue(true));
    EXPECT_EQ(found.at("HasLargerIndependentValue"), JsonValue(true));

    EXPECT_EQ(Ask(R"({"Function":42,"DataInterfaceID":")" + interfaceId + R"(","PointX":1.5})"), JsonOf("{}"));
    const std::optional<AppTestSupport::DecodedEvent> interpolated = m_page->WaitEvent("InterpolatedResultsComplete");
    ASSERT_TRUE(interpolated.has_value());
    EXPECT_EQ(interpolated->body.at(JsonKeys::PointX).AsNumber(), 1.5);
    const JsonArray& values = interpolated->body.at("InterpolatedParams").AsArray();
    ASSERT_EQ(values.size(), 1u);
    // Halfway between (1, 4) and (2, 9): 4 + 0.5 * 5 = 6.5.
    EXPECT_EQ(values[0].AsObject().at("currentValue").AsNumber(), 6.5);

    // The box holds the rows at x = 1 and x = 2.
    On(9, R"("StartPointX":0.5,"StartPointY":-100,"EndPointX":2.5,"EndPointY":100)");
    // The manager reports the box as it searches it; the last report holds
    // the rows found.
    std::optional<AppTestSupport::DecodedEvent> selected;
    // Stops at the first report with rows, or when none comes within a second. If the fifth report
    // still has none, the check below fails on it.
    for (int report = 0; report < 5; ++report) {
        selected = m_page->WaitEvent("SelectionUpdated", 1000);
        if (!selected || selected->body.at("HasSelectedPoints") == JsonValue(true))
            break;
    }
    ASSERT_TRUE(selected.has_value());
    EXPECT_EQ(selected->body.at("HasSelectedPoints"), JsonValue(true));
    // The first point inside the box.
    EXPECT_EQ(selected->body.at("StartPointX").AsNumber(), 1.0);
    EXPECT_EQ(selected->body.at(JsonKeys::DataInterfaceID).AsString(), interfaceId);
    EXPECT_EQ(On(10), JsonOf("{}"));

    // A search that ends after its interface went away is not pushed.
    OnEngine([&] {
        // Search and removal share one engine task, so the interface is gone before the engine can
        // take up the end of the search.
        GraphTestSupport::Ask(*graph, R"({"Function":8,"AxisID":")" + axisId + R"(","DataInterfaceID":")" +
                                          interfaceId + R"(","PointX":0,"PointY":1})");
        graph->RemoveDataInterface(InterfaceUuid());
    });
    EXPECT_FALSE(m_page->WaitEvent("NearestPointFound", 300).has_value());
}

// y = x + 2 at x = 0..10, the run's statistics complete.
class GraphScalingToFit : public GraphPointTools {
protected:
    std::vector<double> XValues() const override
    {
        std::vector<double> xs;
        for (int i = 0; i <= 10; ++i)
            xs.push_back(i);
        return xs;
    }
    std::vector<double> YValues() const override
    {
        std::vector<double> ys;
        // X 0..10 gives Y 2..12. With Flat() true the eleven rows hold 5.0.
        for (double x : XValues())
            ys.push_back(Flat() ? 5.0 : x + 2.0);
        return ys;
    }
    virtual bool Flat() const { return false; }
    void SetUp() override
    {
        GraphPointTools::SetUp();
        // Waits up to about three seconds on the test's thread, and the assertion asks once more
        // afterwards.
        for (int attempt = 0; attempt < 300 && !StatisticsReady(); ++attempt)
            QThread::msleep(10);
        ASSERT_TRUE(StatisticsReady());
        // Drops a bounds push left from the setup, since the tests below count the pushes that a
        // fit causes.
        m_page->WaitEvent(GraphKeys::AxisBoundsChanged, 100);
    }
    bool StatisticsReady()
    {
        bool ready = false;
        OnEngine([&] {
            ZData::IDataBundle2D* bundle = graph->GetDataInterface(InterfaceUuid());
            // State 1 is what counts as complete, and it is needed for both inputs, X and Y.
            ready = bundle->GetInputStatistics(1).State == 1 && bundle->GetInputStatistics(0).State == 1;
        });
        return ready;
    }
    // Names one Y axis with one interface. The X axis is not in the request, yet it is fitted as
    // well.
    JsonValue Fit(const std::string& activeRun = "")
    {
        return Ask(R"({"Function":13,"ScaleToFitData":[{"AxisID":")" + axisId + R"(","DataInterfaceList":[")" +
                   interfaceId + R"("]}],"ActiveRunInterfaceID":")" + activeRun + "\"}");
    }
};

TEST_F(GraphScalingToFit, BothAxesTakeTheirDataWithFivePercentInOnePush)
{
    EXPECT_EQ(Fit(), JsonOf("{}"));
    // Y spans 2..12, and 5 % of 10 is 0.5 at each end: 1.5..12.5. X spans 0..10 and becomes
    // -0.5..10.5.
    ExpectRange(YRange(), 1.5, 12.5);
    ExpectRange(XRange(), -0.5, 10.5);
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent(GraphKeys::AxisBoundsChanged);
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(pushed->body.at("AxisBoundsChangedInfoList").AsArray().size(), 2u);
    // Nothing to change: no push.
    EXPECT_EQ(Fit(), JsonOf("{}"));
    EXPECT_FALSE(m_page->WaitEvent(GraphKeys::AxisBoundsChanged, 200).has_value());
}

TEST_F(GraphScalingToFit, ErrorBarsWidenTheRangeAndUnknownKindsDoNot)
{
    // Left open after the last key, so that each use adds the error bar type and the closing
    // brace.
    const std::string bars = R"({"Function":49,"MeasurementEUID":")" + IdText(column->GetEUID()) +
                             R"(","ErrorBarsEnabled":true,"ErrorValueBelow":1,"ErrorValueAbove":1,)"
                             R"("PercentErrorBelow":0,"PercentErrorAbove":0,"ErrorBarRunsToInclude":[],"ErrorBarType":)";
    Ask(bars + "7}");
    Fit();
    ExpectRange(YRange(), 1.5, 12.5);
    Ask(bars + "1}");
    Fit();
    // Type 1 with a value of 1 widens 2..12 to 1..13, and 5 % of 12 is 0.6: 0.4..13.6. Type 7
    // above left the plain 1.5..12.5.
    ExpectRange(YRange(), 0.4, 13.6);
}

TEST_F(GraphScalingToFit, TheActiveRunsSelectionDecidesItsArea)
{
    // The box itself is the area, not the rows in it: at x = 2 the run has y = 4, above the box. Y
    // 1..3 with 5 % of 2 gives 0.9..3.1, and X 2..4 gives 1.9..4.1.
    On(9, R"("StartPointX":2,"StartPointY":1,"EndPointX":4,"EndPointY":3)");
    ASSERT_TRUE(m_page->WaitEvent("SelectionUpdated").has_value());
    Fit(interfaceId);
    ExpectRange(YRange(), 0.9, 3.1);
    ExpectRange(XRange(), 1.9, 4.1);
}

// The only Y axis is locked, so the fit finds nothing to move and X stays at 0..10 too.
TEST_F(GraphScalingToFit, UnderTheOriginLockALockedAxisKeepsEverything)
{
    EXPECT_EQ(Ask(R"({"Function":27,"OriginLocked":true})"), JsonOf("{}"));
    EXPECT_EQ(Ask(R"({"Function":18,"AxisID":")" + axisId + R"(","AxisLocked":true})"), JsonOf("{}"));
    m_page->WaitEvent(GraphKeys::AxisBoundsChanged, 100);
    EXPECT_EQ(Fit(), JsonOf("{}"));
    ExpectRange(YRange(), 0, 10);
    ExpectRange(XRange(), 0, 10);
    EXPECT_FALSE(m_page->WaitEvent(GraphKeys::AxisBoundsChanged, 200).has_value());
    // Unlocked, the lock's common range is the data's.
    Ask(R"({"Function":18,"AxisID":")" + axisId + R"(","AxisLocked":false})");
    Fit();
    ExpectRange(YRange(), 1.5, 12.5);
}

TEST_F(GraphScalingToFit, AMalformedElementIsRefusedBeforeAnythingChanges)
{
    // In turn: an element that is no object, one without an axis, one without an interface list,
    // and one whose list holds a number.
    for (const std::string& list : {std::string(R"([5])"), std::string(R"([{"DataInterfaceList":[]}])"),
                                    R"([{"AxisID":")" + axisId + R"("}])",
                                    R"([{"AxisID":")" + axisId + R"(","DataInterfaceList":[7]}])"}) {
        OnEngine([&] {
            JSONRPCResponse reply;
            reply.result = true;
            // The exception is caught inside the engine task, so it does not leave the lambda.
            // This kind of fault throws and is not answered with a ConnectError.
            EXPECT_THROW(graph->HandleRequest(JsonOf(R"({"Function":13,"ActiveRunInterfaceID":"","ScaleToFitData":)" +
                                                     list + "}")
                                                  .AsObject(),
                                              reply),
                         ViewModelRequestError)
                << list;
        });
    }
    ExpectRange(YRange(), 0, 10);
}

class GraphScalingFlatData : public GraphScalingToFit {
protected:
    bool Flat() const override { return true; }
};

TEST_F(GraphScalingFlatData, EqualValuesCountAsARangeOfOne)
{
    // The run holds nothing but 5.0, a span of 0. Counted as 1 its 5 % is 0.05, which gives
    // 4.95..5.05.
    Fit();
    ExpectRange(YRange(), 4.95, 5.05);
}

// The live rescale with the process clock in the test's hands.
class GraphLiveRescale : public GraphPointTools {
protected:
    // Calls the graph's handler directly with made-up arguments, so the change happens at a moment
    // the test chooses and needs no new rows.
    void Change(int first, int last, int origin = 1)
    {
        ZData::ZBundleDataChangedEventArgs args(first, last, last, 1, origin, 1, false);
        OnEngine([&] {
            ZData::IDataBundle2D* bundle = graph->GetDataInterface(InterfaceUuid());
            graph->OnDataInterfaceDataChanged(*bundle, args);
        });
    }
    // Built with the fixture, so it is already in place when SetUp runs, and the tests move it by
    // hand.
    Platform::SimulatedClock clock{10'000'000'000};
};

TEST_F(GraphLiveRescale, NewDataWidenTheAxisAtMostEveryQuarterSecond)
{
    clock.AdvanceMilliseconds(1000);
    Change(0, 4);
    // 0..10 widened to 25 with 5 % of 0..25.
    ExpectRange(YRange(), 0.0, 26.25);
    SetBounds(axisId, 0, 10);
    // 100 ms after the last rescale is under the quarter second, so the axis keeps 0..10.
    clock.AdvanceMilliseconds(100);
    Change(0, 4);
    ExpectRange(YRange(), 0.0, 10.0);
    // An immediate change (origin 5) does not wait.
    Change(0, 4, 5);
    ExpectRange(YRange(), 0.0, 26.25);
    SetBounds(axisId, 0, 10);
    // 300 ms is past the quarter second, so an ordinary change rescales again.
    clock.AdvanceMilliseconds(300);
    Change(0, 4);
    ExpectRange(YRange(), 0.0, 26.25);
    // An ignored origin touches nothing.
    SetBounds(axisId, 0, 10);
    clock.AdvanceMilliseconds(300);
    // Enough time has passed, so it is origin 2 alone that keeps the axis as it was.
    Change(0, 4, 2);
    ExpectRange(YRange(), 0.0, 10.0);
}

TEST_F(GraphLiveRescale, DataChangesArePushedWhileIdle)
{
    // Empties the page of earlier data changes until 50 ms pass without one, so the push checked
    // below is the one that Change causes.
    while (m_page->WaitEvent("DataInterfaceDataChanged", 50).has_value()) {
    }
    Change(3, 4);
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent("DataInterfaceDataChanged");
    ASSERT_TRUE(pushed.has_value());
    // The change covers rows 3 and 4, but Count is 5, the size of the whole run.
    EXPECT_EQ(JsonValue(pushed->body),
              JsonOf(R"({"DataInterfaceID":")" + interfaceId + R"(","ModifiedData":0,"PreRecording":0,"Count":5})"));
}

}  // namespace

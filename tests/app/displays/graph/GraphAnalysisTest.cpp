// The graph's analysis over the real repository, fit engine and bundles:
// curve fits of the page's types with the pushed results as the page
// decodes them, the interface requests, the recording state and the live
// data pushes.
#include "app/displays/graph/GraphTestSupport.h"
#include "data/analysis/ZCurveFitParameter.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundleCurveFit.h"
#include "data/bundles/recovery/ZBundleRecoveryEventArgs.h"
#include "data/values/ZAdapterSettings.h"
#include "experiment/ExperimentControlEventArgs.h"
#include "experiment/ZExperimentControl.h"
#include "platform/clock/SimulatedClock.h"

#include <cmath>

namespace {

using GraphTestSupport::GraphReadingARun;
using GraphTestSupport::IdText;
using GraphTestSupport::WriteJsonText;
using ViewModelTestSupport::JsonOf;

// The rows y = 2x + 1 at x = 0..3.
class GraphFittingALine : public GraphReadingARun {
protected:
    // The rows are supplied through virtual methods, so a derived fixture changes the data by
    // overriding them, as GraphFittingASine does.
    std::vector<double> YValues() const override { return {1.0, 3.0, 5.0, 7.0}; }
    void SetUp() override
    {
        GraphReadingARun::SetUp();
        // Connects run 1 of the Y column; the id in the answer is what every later request and
        // lookup uses. The answer is an object only on success, so that is asserted before a
        // member is read.
        const JsonValue connected = Connect(column->GetEUID(), 1);
        ASSERT_TRUE(connected.IsObject()) << WriteJsonText(connected);
        interfaceId = connected.AsObject().at(JsonKeys::DataInterfaceID).AsString();
        // Waits until all four rows are paired, so that fits and statistics don't start on part of
        // the data.
        ASSERT_TRUE(WaitAligned(interfaceId, 4));
    }
    // Returns the immediate answer only, which echoes the type or holds an error. The fitted
    // values arrive later in a CurveFitComplete event that the test has to wait for.
    JsonValue Fit(int type, bool lockIntercept = false, bool midPoint = false)
    {
        return Ask(R"({"Function":17,"AxisID":")" + axisId + R"(","DataInterfaceID":")" + interfaceId +
                   R"(","CurveFitType":)" + std::to_string(type) + R"(,"LockYIntercept":)" +
                   (lockIntercept ? "true" : "false") + R"(,"GetMidPoint":)" + (midPoint ? "true" : "false") + "}");
    }
    QUuid InterfaceUuid() const { return QUuid::fromString(QString::fromStdString(interfaceId)); }
    // Null when the interface has no fit or is gone. The tests only compare this pointer and don't
    // follow it, because a later request can replace the fit behind it.
    ZData::IDataBundleCurveFit* CurrentFit()
    {
        ZData::IDataBundleCurveFit* fit = nullptr;
        OnEngine([&] { fit = graph->CurveFitOf(InterfaceUuid()); });
        return fit;
    }
    // Copies the list on the engine so that it can be examined outside it. It stays empty when
    // there is no fit.
    QVector<ZCurveFitParameter> StartParameters()
    {
        QVector<ZCurveFitParameter> parameters;
        OnEngine([&] {
            if (ZData::IDataBundleCurveFit* fit = graph->CurveFitOf(InterfaceUuid()))
                parameters = fit->GetParameters();
        });
        return parameters;
    }
    // The pushed entries as (currentValue, stringValue, uncertaintyValue).
    static std::vector<std::tuple<double, std::string, std::string>> Entries(const JsonObject& body)
    {
        std::vector<std::tuple<double, std::string, std::string>> entries;
        // Keeps the order of the push, which the tests check by position. The first entry of the
        // plain line, for example, has a value near 2 and the text "2.00".
        for (const JsonValue& entry : body.at("CurveFitParams").AsArray()) {
            const JsonObject& object = entry.AsObject();
            entries.emplace_back(object.at("currentValue").AsNumber(), object.at("stringValue").AsString(),
                                 object.at("uncertaintyValue").AsString());
        }
        return entries;
    }

    std::string interfaceId;
};

TEST_F(GraphFittingALine, ALineIsPushedSlopeFirstWithItsCorrelationAndError)
{
    EXPECT_EQ(Fit(2), JsonOf(R"({"CurveFitType":2})"));
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent("CurveFitComplete");
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(pushed->body.at("CurveFitSuccess"), JsonValue(true));
    EXPECT_EQ(pushed->body.at(JsonKeys::DataInterfaceID).AsString(), interfaceId);
    EXPECT_EQ(pushed->body.at("CurveFitXValueOffset").AsNumber(), 0.0);
    const auto entries = Entries(pushed->body);
    // Two parameters followed by two derived values. The parameters come in the reverse of the
    // fit's own order, where the intercept is at index 0 and the slope at index 1.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_NEAR(std::get<0>(entries[0]), 2.0, 1e-6);
    EXPECT_EQ(std::get<1>(entries[0]), "2.00");
    EXPECT_NEAR(std::get<0>(entries[1]), 1.0, 1e-6);
    EXPECT_EQ(std::get<1>(entries[1]), "1.00");
    // Correlation 1, residual error 0; derived values have no uncertainty.
    EXPECT_NEAR(std::get<0>(entries[2]), 1.0, 1e-9);
    EXPECT_NEAR(std::get<0>(entries[3]), 0.0, 1e-6);
    EXPECT_EQ(std::get<2>(entries[2]), "");
    EXPECT_EQ(std::get<2>(entries[3]), "");
}

TEST_F(GraphFittingALine, EachPageTypeStartsFromItsValuesAndFixedParameters)
{
    // The values and flags are in the fit's own parameter order, with one flag for each value.
    // Locking the intercept fixes index 0 of type 2 but changes nothing for type 3, while types 5,
    // 6 and 10 have a fixed parameter without being asked.
    const struct {
        int type;
        bool lockIntercept;
        std::vector<double> values;
        std::vector<bool> fixed;
    } cases[] = {
        {1, false, {0}, {false}},
        {2, false, {0, 1}, {false, false}},
        {2, true, {0, 1}, {true, false}},
        {3, true, {0, 0, 1}, {false, false, false}},
        {5, false, {0, 0, 0, 3}, {false, false, true, false}},
        {6, false, {0, 1, 0}, {false, false, true}},
        {10, false, {1, 1, 0, 0}, {false, false, false, true}},
        {14, false, {0, 1, 1, 0}, {false, false, false, false}},
        {18, false, {0, 1, 0.1}, {false, false, false}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Fit(c.type, c.lockIntercept), JsonOf("{\"CurveFitType\":" + std::to_string(c.type) + "}"));
        // The list the fit was given; a finished fit has replaced the values.
        QVector<ZCurveFitParameter> initial;
        // The fit is stopped before its parameters are read, so the list isn't taken from a fit
        // still at work.
        OnEngine([&] {
            if (ZData::IDataBundleCurveFit* fit = graph->CurveFitOf(InterfaceUuid()))
                fit->StopFit();
        });
        initial = StartParameters();
        // Must hold before the loop below, which uses the index of each parameter to look up its
        // expected flag.
        ASSERT_EQ(initial.size(), static_cast<int>(c.values.size())) << "type " << c.type;
        for (int i = 0; i < initial.size(); ++i)
            EXPECT_EQ(initial[i].fixed, c.fixed[static_cast<std::size_t>(i)]) << "type " << c.type << " p" << i;
    }
}

TEST_F(GraphFittingALine, AnInterceptHeldAtZeroFitsTheLineThroughTheOrigin)
{
    // With y = kx, least squares gives k = Σxy / Σx². The rows give 0·1 + 1·3 + 2·5 + 3·7 = 34 and
    // 0 + 1 + 4 + 9 = 14, so k is about 2.428571.
    Fit(2, true);
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent("CurveFitComplete");
    ASSERT_TRUE(pushed.has_value());
    const auto entries = Entries(pushed->body);
    ASSERT_GE(entries.size(), 2u);
    // Σxy / Σx² = 34 / 14 as the minimiser reaches it, pushed in full: six
    // digits would be off by 1e-6.
    EXPECT_NEAR(std::get<0>(entries[0]), 34.0 / 14.0, 1e-8);
    EXPECT_EQ(std::get<1>(entries[0]), "2.43");
    // Compared exactly, unlike the slope: a fixed parameter is not moved by the fit, so it is
    // still the 0 it started with.
    EXPECT_EQ(std::get<0>(entries[1]), 0.0);
}

TEST_F(GraphFittingALine, AQuadraticListsItsHighestCoefficientFirst)
{
    Fit(3);
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent("CurveFitComplete");
    ASSERT_TRUE(pushed.has_value());
    const auto entries = Entries(pushed->body);
    // Three coefficients and two error values. The rows lie on a line, so the quadratic
    // coefficient has to vanish and leave the slope 2 and the intercept 1.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_NEAR(std::get<0>(entries[0]), 0.0, 1e-6);
    EXPECT_NEAR(std::get<0>(entries[1]), 2.0, 1e-6);
    EXPECT_NEAR(std::get<0>(entries[2]), 1.0, 1e-6);
    // Not a straight line: the mean squared error, then its root.
    EXPECT_NEAR(std::get<0>(entries[3]), 0.0, 1e-9);
    // The tolerance is wider than for the mean squared error because this is its root: an error of
    // 1e-9 would already give about 3e-5 here.
    EXPECT_NEAR(std::get<0>(entries[4]), 0.0, 1e-4);
}

TEST_F(GraphFittingALine, AFitIsReplacedRemovedOrRefusedAndAnswersTheMidPoint)
{
    Fit(2);
    ZData::IDataBundleCurveFit* line = CurrentFit();
    ASSERT_NE(line, nullptr);
    // A second request for the same interface puts a new fit object in place of the first, which
    // the comparison of the pointers shows.
    EXPECT_EQ(Fit(16), JsonOf(R"({"CurveFitType":16})"));
    ZData::IDataBundleCurveFit* gaussian = CurrentFit();
    EXPECT_NE(gaussian, nullptr);
    EXPECT_NE(gaussian, line);

    // A type that is refused still takes the existing fit away: the Gaussian is gone afterwards,
    // not kept.
    EXPECT_EQ(Fit(19), JsonOf(R"({"ConnectError":22,"ConnectErrorFunction":17})"));
    EXPECT_EQ(CurrentFit(), nullptr);
    EXPECT_EQ(Fit(0), JsonOf(R"({"CurveFitType":0})"));
    // An unknown axis is answered with an empty object rather than an error code, unlike the
    // refused type above.
    EXPECT_EQ(Ask(R"({"Function":17,"AxisID":")" + IdText(QUuid::createUuid()) + R"(","DataInterfaceID":")" +
                  interfaceId + R"(","CurveFitType":2,"LockYIntercept":false})"),
              JsonOf("{}"));
    // The fits above that finished before they were replaced have pushed;
    // from here on only one fit runs.
    while (m_page->WaitEvent("CurveFitComplete", 300).has_value()) {
    }
    // The middle of four points is index 2.
    EXPECT_EQ(Fit(2, false, true), JsonOf(R"({"CurveFitType":2,"DataIndex":2,"PointX":2,"PointY":5})"));
    // A fit whose interface went away pushes nothing when it finishes: at
    // most the one push of a fit that finished before the removal.
    OnEngine([&] { graph->RemoveDataInterface(InterfaceUuid()); });
    // The fit is gone as soon as its interface is removed, even if its calculation has not
    // finished.
    EXPECT_EQ(CurrentFit(), nullptr);
    m_page->WaitEvent("CurveFitComplete", 300);
    EXPECT_FALSE(m_page->WaitEvent("CurveFitComplete", 300).has_value());
}

// y = 3·sin(2x) + 1 over four periods.
class GraphFittingASine : public GraphFittingALine {
protected:
    std::vector<double> XValues() const override
    {
        // 64 points at a spacing of 0.2 run from 0 to 12.6. The period of sin(2x) is π, so four
        // periods need about 12.57 and just fit.
        std::vector<double> xs;
        for (int i = 0; i < 64; ++i)
            xs.push_back(i * 0.2);
        return xs;
    }
    std::vector<double> YValues() const override
    {
        std::vector<double> ys;
        // Built from XValues so that both columns have the same length and each y belongs to its
        // own x.
        for (double x : XValues())
            ys.push_back(3.0 * std::sin(2.0 * x) + 1.0);
        return ys;
    }
};

TEST_F(GraphFittingASine, TheSineIsListedWithItsPeriodAndShift)
{
    // The inherited set-up waits for four aligned points only, so the test waits for the remaining
    // rows itself before fitting.
    ASSERT_TRUE(WaitAligned(interfaceId, 64));
    Fit(14);
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent("CurveFitComplete");
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(pushed->body.at("CurveFitSuccess"), JsonValue(true));
    const auto entries = Entries(pushed->body);
    ASSERT_EQ(entries.size(), 6u);
    // The sign is left open because a negative amplitude with a shift of half a period describes
    // the same curve: 3·sin(2x) equals -3·sin(2x + π).
    EXPECT_NEAR(std::fabs(std::get<0>(entries[0])), 3.0, 1e-4);
    // The period 2π / 2, not 6.28 / 2.
    EXPECT_NEAR(std::get<0>(entries[1]), 3.14159, 1e-4);
    // The period is calculated from a fitted parameter, so like the correlation and error of a
    // line it is pushed with an empty uncertainty.
    EXPECT_EQ(std::get<2>(entries[1]), "");
    EXPECT_NEAR(std::get<0>(entries[3]), 1.0, 1e-4);
}

TEST_F(GraphFittingALine, TheInterfaceRequestsAnswerTheirValuesAndErrors)
{
    EXPECT_EQ(Ask(R"({"Function":28,"AxisID":")" + axisId + R"("})"),
              JsonOf(R"({"RunList":[1],"RunDataGroupList":[1]})"));
    // An axis id that is unknown gives 18, while the request below without any axis id gives 6.
    EXPECT_EQ(Ask(R"({"Function":28,"AxisID":")" + IdText(QUuid::createUuid()) + R"("})"),
              JsonOf(R"({"ConnectError":18,"ConnectErrorFunction":28})"));
    EXPECT_EQ(Ask(R"({"Function":28})"), JsonOf(R"({"ConnectError":6,"ConnectErrorFunction":28})"));
    EXPECT_EQ(Ask(R"({"Function":30,"RunNumber":1,"AxisID":")" + axisId + R"("})"),
              JsonOf(R"({"DataInterfaceID":")" + interfaceId + R"("})"));
    // No interface shows run 2 on this axis. That is not an error, and the reply stays true.
    EXPECT_EQ(Ask(R"({"Function":30,"RunNumber":2,"AxisID":")" + axisId + R"("})"), JsonValue(true));
    // An unknown interface gets an empty object here, not an error code.
    EXPECT_EQ(Ask(R"({"Function":29,"DataInterfaceID":")" + IdText(QUuid::createUuid()) +
                  R"(","DeltaValueX":1,"DeltaValueY":2})"),
              JsonOf("{}"));
    const JsonValue deltas =
        Ask(R"({"Function":29,"DataInterfaceID":")" + interfaceId + R"(","DeltaValueX":1.5,"DeltaValueY":2})");
    ASSERT_TRUE(deltas.IsObject()) << WriteJsonText(deltas);
    // The deltas come back as display text although they were sent as numbers. Only the type is
    // checked, not the formatting.
    EXPECT_TRUE(deltas.AsObject().at("DeltaValueX").IsString());
    EXPECT_TRUE(deltas.AsObject().at("DeltaValueY").IsString());

    // Returns -1 when the input has no such settings, so an absent smoothing can be told from any
    // value that was set. Input 1 is the dependent one.
    const auto smoothing = [&] {
        ZAdapterSettings settings;
        bool present = false;
        OnEngine([&] { present = graph->GetDataInterface(InterfaceUuid())->GetInputAdapterSettings(1, 1010, settings); });
        return present ? settings.first.toInt() : -1;
    };
    EXPECT_EQ(Ask(R"({"Function":48,"DataInterfaceID":")" + interfaceId + R"(","SmoothingValue":7})"), JsonValue(true));
    EXPECT_EQ(smoothing(), 7);
    // A smoothing value of 1 removes the settings instead of storing a 1, which is why -1 is
    // expected next.
    Ask(R"({"Function":48,"DataInterfaceID":")" + interfaceId + R"(","SmoothingValue":1})");
    EXPECT_EQ(smoothing(), -1);
    // Leaving out the value is an error, not another way to switch smoothing off.
    EXPECT_EQ(Ask(R"({"Function":48,"DataInterfaceID":")" + interfaceId + R"("})"),
              JsonOf(R"({"ConnectError":34,"ConnectErrorFunction":48})"));
}

TEST_F(GraphFittingALine, TheActiveRunIsMadeOnceAndAShownRunStopsBeingFollowed)
{
    // Names the run by both of its columns. It is kept in a variable because the second request
    // has to be identical for the interface to be found again.
    const std::string request = R"({"Function":50,"ShowUnknown":false,"MeasurementEUID":")" + IdText(column->GetEUID()) +
                                R"(","RunNumber":1,"IndMeasurementEUID":")" + IdText(xColumn->GetEUID()) +
                                R"(","IndRunNumber":1})";
    const JsonValue first = Ask(request);
    ASSERT_TRUE(first.IsObject()) << WriteJsonText(first);
    ZData::IDataBundle* active = nullptr;
    OnEngine([&] { active = graph->ActiveRunInterface(); });
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(first.AsObject().at(JsonKeys::DataInterfaceID).AsString(), IdText(active->GetBundleId()));
    // The flag is the reverse of ShowUnknown in the request: sent as false it reads true here, and
    // after the last request, which sends true, it reads false even though that column is unknown.
    EXPECT_TRUE(graph->IncludePending());
    // Whether the graph follows the run is seen from the number of handlers on the bundle's
    // DataChanged event.
    const auto handlers = [&] {
        int count = 0;
        OnEngine([&] { count = active->DataChanged.HandlerCount(); });
        return count;
    };
    // Taken before the second request, so only the loss of one handler matters and not how many
    // others are attached.
    const int following = handlers();
    // The same run again: the same interface, no longer followed.
    EXPECT_EQ(Ask(request), first);
    EXPECT_EQ(handlers(), following - 1);
    // An unknown column leaves the interface as it is and the reply true.
    EXPECT_EQ(Ask(R"({"Function":50,"ShowUnknown":true,"MeasurementEUID":")" + IdText(QUuid::createUuid()) +
                  R"(","RunNumber":2,"IndMeasurementEUID":")" + IdText(xColumn->GetEUID()) + R"(","IndRunNumber":1})"),
              JsonValue(true));
    EXPECT_FALSE(graph->IncludePending());
}

TEST_F(GraphFittingALine, StatisticsAreListedAtOnceAndPushedForTheDependentInputOnly)
{
    bool ready = false;
    // Statistics are calculated in the background, so this polls up to 300 times with 10 ms
    // between tries, about three seconds, until the state is 1.
    for (int attempt = 0; attempt < 300 && !ready; ++attempt) {
        OnEngine([&] { ready = graph->GetDataInterface(InterfaceUuid())->GetInputStatistics(1).State == 1; });
        QThread::msleep(ready ? 0 : 10);
    }
    ASSERT_TRUE(ready);
    // The first call sends 0x0B, which is 1 + 2 + 8 and so asks for count, minimum and mean. The
    // rows 1, 3, 5 and 7 give a minimum of 1, a mean of 16 / 4 = 4 and a count of 4.
    const auto ask = [&](int pageBits) {
        return Ask(R"({"Function":16,"AxisID":")" + axisId + R"(","DataInterfaceID":")" + interfaceId +
                   R"(","StatisticsFlags":)" + std::to_string(pageBits) + "}");
    };
    // Page bits: 0x01 count, 0x02 minimum, 0x08 mean; lines in the order
    // minimum, mean, count.
    EXPECT_EQ(ask(0x0B), JsonOf(R"({"StatisticsList":["Min: 1","Mean: 4","Count: 4"],"StatisticsValues":[1,4,4]})"));
    // The result is taken from input 1 whatever the argument, so the raised events differ in their
    // input index alone and the index must decide whether the page is told.
    const auto raise = [&](int input) {
        ZData::ZDataStatsEventArgs args;
        OnEngine([&] {
            ZData::IDataBundle2D* bundle = graph->GetDataInterface(InterfaceUuid());
            args.result = bundle->GetInputStatistics(1);
            args.inputIndex = input;
            bundle->Statistics.Raise(*bundle, args);
        });
    };
    raise(0);
    EXPECT_FALSE(m_page->WaitEvent("StatisticsComplete", 200).has_value());
    // The push follows the flags last asked for. With only the mean requested, the minimum and
    // count of the earlier request must not appear.
    ask(0x08);
    raise(1);
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent("StatisticsComplete");
    ASSERT_TRUE(pushed.has_value());
    // Here the pushed list and value are plain strings, whereas the direct answer above holds an
    // array of lines and an array of numbers.
    EXPECT_EQ(JsonValue(pushed->body), JsonOf(R"({"StatisticsList":"Mean: 4","StatisticsValues":"4","DataInterfaceID":")" +
                                              interfaceId + R"("})"));
    // Nothing asked for and statistics not enabled: no push.
    ask(0x20);
    raise(1);
    EXPECT_FALSE(m_page->WaitEvent("StatisticsComplete", 200).has_value());
}

TEST_F(GraphFittingALine, RecordingStateChangesResetRangesAndTellThePageOfAStartFromWaiting)
{
    ZExperimentControl* control = nullptr;
    OnEngine([&] { control = ZExperimentControl::Instance(); });
    // Calls the graph's handler directly with the old and new state, so no real recording has to
    // be started or stopped.
    const auto change = [&](int from, int to) {
        ExperimentControls::ZExperimentControlEventArgs args(ZNumberedObjectID(), from, to, 1, 1, false);
        OnEngine([&] { graph->OnRecordingStateChanged(*control, args); });
    };
    // Both changes end in state 2, but only the one from state 1 is told to the page, so the
    // previous state decides.
    change(0, 2);
    EXPECT_FALSE(m_page->WaitEvent("RecordingStateChanged", 200).has_value());
    change(1, 2);
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent("RecordingStateChanged");
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(JsonValue(pushed->body), JsonOf(R"({"RecordingState":2,"PreviousRecordingState":1})"));

    change(2, 0);
    OnEngine([&] {
        const GraphAxis& y = graph->YAxes().first();
        EXPECT_EQ(y.scannedCount, -1);
        // An empty range is kept inverted, with the minimum at the largest value and the maximum
        // at its negative, so the first value scanned replaces both. The count of -1 goes with it
        // as the mark of an axis not yet scanned.
        EXPECT_EQ(y.dataMinimum.ToDouble(), GraphTestSupport::kLargest);
        EXPECT_EQ(graph->XAxis().dataMaximum.ToDouble(), -GraphTestSupport::kLargest);
    });
}

TEST_F(GraphFittingALine, ADeletedDependentDataSetRemovesTheInterfaceAndTellsThePage)
{
    // The first argument is the input index: 0 for the independent data set and 1 for the
    // dependent one. The two events are otherwise the same.
    ZData::ZInputDataSetDeletedEventArgs independent(0, QUuid(), nullptr, false);
    ZData::ZInputDataSetDeletedEventArgs dependent(1, QUuid(), nullptr, false);
    OnEngine([&] {
        ZData::IDataBundle2D* bundle = graph->GetDataInterface(InterfaceUuid());
        bundle->InputDataSetDeleted.Raise(*bundle, independent);
    });
    // Losing the independent data set leaves the interface in place, so its bundle can be looked
    // up again for the second event.
    EXPECT_EQ(graph->DataInterfaceIds().size(), 1);
    OnEngine([&] {
        ZData::IDataBundle2D* bundle = graph->GetDataInterface(InterfaceUuid());
        // The pointer is not used after this call, because the event makes the graph drop the
        // interface it belongs to.
        bundle->InputDataSetDeleted.Raise(*bundle, dependent);
    });
    EXPECT_TRUE(graph->DataInterfaceIds().isEmpty());
    // The link between the axis and the interface has to go too, or the axis would still refer to
    // an interface that no longer exists.
    EXPECT_TRUE(graph->AxisInterfaces().isEmpty());
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent(GraphKeys::DataInterfacesDeleted);
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(JsonValue(pushed->body),
              JsonOf(R"({"AxisID":")" + axisId + R"(","DataInterfaces":[")" + interfaceId + R"("]})"));
}

}  // namespace

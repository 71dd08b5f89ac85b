// The multi-meter over the real repository: a new meter's one bar, the
// refusals with their codes, bars bound to typed columns, the axis range
// that reads widen, and the pushes as the page decodes them.
#include "app/displays/meters/MeterFixture.h"
#include "app/displays/meters/MultiMeterViewModel.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZUnitsDatabase.h"
#include "support/FakeHardwareResources.h"
#include "support/LogCapture.h"

#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

using MeterTestSupport::MeterFixture;

// Written with braces and lower-case digits, the form IdText produces, so that answers can be
// compared with it as plain text.
const std::string kAxis = "{00000001-0000-4000-8000-0000000000a1}";

// Each test starts with a fresh meter that SetUp makes on the engine thread once the back end is
// running. The helpers build the request texts by hand, so a test can also send lists that do not
// match in length.
class MultiMeterTest : public MeterFixture {
protected:
    void SetUp() override
    {
        MeterFixture::SetUp();
        OnEngine([this] { meter = std::make_unique<MultiMeterViewModel>(QUuid::createUuid()); });
    }
    void TearDown() override
    {
        // The meter goes first, while the experiment control and the engine it was made on still
        // exist.
        OnEngine([this] { meter.reset(); });
        MeterFixture::TearDown();
    }
    JsonValue Ask(const std::string& params) { return MeterFixture::Ask(*meter, params); }
    std::string Ids(const std::vector<ZData::IDataMeasurement*>& columns)
    {
        std::string list;
        // The separator goes in front of every id but the first. Two columns give
        // ["{id1}","{id2}"], and an empty list gives [].
        for (ZData::IDataMeasurement* column : columns)
            list += (list.empty() ? "\"" : ",\"") + IdText(column->GetEUID()) + "\"";
        return "[" + list + "]";
    }
    // The ids and units arrive as finished JSON arrays, so one unit can be sent for several bars.
    // Run 0 is allowed too and is answered with the run actually used.
    JsonValue Connect(const std::string& ids, const std::string& units, int run, bool initialization = false)
    {
        return Ask(R"({"Function":6,"MeasurementIDList":)" + ids + R"(,"UnitTypeList":)" + units +
                   R"(,"RunNumber":)" + std::to_string(run) + R"(,"Initialization":)" +
                   (initialization ? "true" : "false") + "}");
    }
    // Function 1 first makes kAxis the meter's own axis; function 5 then sets the bounds under
    // that id. The answers are dropped, so a refusal would show only in the bounds a test checks
    // later.
    void SetBounds(double minimum, double maximum)
    {
        Ask(R"({"Function":1,"AxisID":")" + kAxis + R"("})");
        Ask(R"({"Function":5,"AxisID":")" + kAxis + R"(","AxisBoundsMinimum":)" + std::to_string(minimum) +
            R"(,"AxisBoundsMaximum":)" + std::to_string(maximum) + "}");
    }
    JsonValue Read() { return Ask(R"({"Function":7,"GetStatistics":false})"); }

    std::unique_ptr<MultiMeterViewModel> meter;
};

TEST_F(MultiMeterTest, ANewMeterReadsOneUnboundBar)
{
    // A new meter already has one bar. It carries the null id, the value 0 and empty texts, while
    // ConnectedBarIndex stays at -1 because nothing is bound.
    EXPECT_EQ(Read(), Json(R"({"MultiMeterDataValues":[{"MeasurementEUID":"{00000000-0000-0000-0000-000000000000}",)"
                           R"("YDataString":"","YDataValue":0,"YStatString":""}]})"));
    EXPECT_EQ(meter->GetOwnerName(), QStringLiteral("MultiMeterViewModel"));
    EXPECT_FALSE(meter->OwnerOptionA());
    EXPECT_TRUE(meter->OwnerOptionB(QUuid()));
    EXPECT_TRUE(meter->IsSaveable());
    EXPECT_EQ(meter->ConnectedBarIndex(), -1);
}

TEST_F(MultiMeterTest, MalformedRequestsAreRefusedWithTheirCodesAndChangeNothing)
{
    // Known bounds and a known axis id are set beforehand, so the checks after the loop can tell
    // that no refused request changed them.
    SetBounds(1, 2);
    // Most codes name the missing part: 6 the axis id, 19 the minimum, 20 the maximum, 4 the run
    // number, 3 the unit list, 11 GetStatistics and 16 AxisLocked. Code 18 means that the id is
    // not the meter's own axis. Code 2000 covers wrong types, values out of range, a missing id
    // list and a unit list that is empty or does not fit the ids, such as two units for three
    // bars. Function 18 differs in one point: an axis id that is a number counts as missing and
    // gives 6.
    const struct {
        const char* params;
        int error;
        int function;
    } cases[] = {
        {R"({"Function":5,"AxisBoundsMinimum":0,"AxisBoundsMaximum":1})", 6, 5},
        {R"({"Function":5,"AxisID":"x","AxisBoundsMaximum":1})", 19, 5},
        {R"({"Function":5,"AxisID":"x","AxisBoundsMinimum":0})", 20, 5},
        {R"({"Function":5,"AxisID":3,"AxisBoundsMinimum":0,"AxisBoundsMaximum":1})", 2000, 5},
        {R"({"Function":5,"AxisID":"x","AxisBoundsMinimum":"0","AxisBoundsMaximum":1})", 2000, 5},
        {R"({"Function":6,"MeasurementIDList":[],"UnitTypeList":[1]})", 4, 6},
        {R"({"Function":6,"MeasurementIDList":[],"RunNumber":1})", 3, 6},
        {R"({"Function":6,"UnitTypeList":[1],"RunNumber":1})", 2000, 6},
        {R"({"Function":6,"MeasurementIDList":[],"UnitTypeList":[1],"RunNumber":"1"})", 2000, 6},
        {R"({"Function":6,"MeasurementIDList":[],"UnitTypeList":[1],"RunNumber":1e300})", 2000, 6},
        {R"({"Function":6,"MeasurementIDList":[],"UnitTypeList":[],"RunNumber":1})", 2000, 6},
        {R"({"Function":6,"MeasurementIDList":["a","b","c"],"UnitTypeList":[1,2],"RunNumber":1})", 2000, 6},
        {R"({"Function":6,"MeasurementIDList":[7],"UnitTypeList":[1],"RunNumber":1})", 2000, 6},
        {R"({"Function":6,"MeasurementIDList":["a"],"UnitTypeList":["1"],"RunNumber":1})", 2000, 6},
        {R"({"Function":7})", 11, 7},
        {R"({"Function":7,"GetStatistics":1})", 2000, 7},
        {R"({"Function":7,"GetStatistics":true,"StatisticType":9})", 2000, 7},
        {R"({"Function":7,"GetStatistics":true,"StatisticType":-1})", 2000, 7},
        {R"({"Function":1,"AxisID":5})", 2000, 1},
        {R"({"Function":9,"AxisID":"x"})", 2000, 9},
        {R"({"Function":9,"Horizontal":1})", 2000, 9},
        {R"({"Function":18,"AxisLocked":true})", 6, 18},
        {R"({"Function":18,"AxisID":4,"AxisLocked":true})", 6, 18},
        {R"({"Function":18,"AxisID":"x"})", 16, 18},
        {R"({"Function":18,"AxisID":)" "\"{00000003-0000-4000-8000-000000000003}\"" R"(,"AxisLocked":true})", 18, 18},
    };
    for (const auto& c : cases) {
        const JsonValue answer = Ask(c.params);
        EXPECT_EQ(answer, Json(R"({"ConnectError":)" + std::to_string(c.error) + R"(,"ConnectErrorFunction":)" +
                               std::to_string(c.function) + "}"))
            << c.params << " answered " << JsonText(answer);
    }
    EXPECT_EQ(meter->AxisId(), QUuid::fromString(QString::fromStdString(kAxis)));
    EXPECT_EQ(meter->AxisMinimum(), 1.0);
    EXPECT_EQ(meter->AxisMaximum(), 2.0);
    EXPECT_FALSE(meter->AxisIsLocked());
    EXPECT_EQ(meter->BarCount(), 1);
}

TEST_F(MultiMeterTest, RefusalsOfConnectAndBoundsAreLoggedUnderTheirNames)
{
    // The capture has to exist before the requests are sent. The three refusals are treated
    // differently: connect is logged under the multi-meter's name, bounds under the graph's name,
    // and the lock request not at all.
    TestSupport::LogCapture log;
    Ask(R"({"Function":6,"UnitTypeList":[1],"RunNumber":1})");
    Ask(R"({"Function":5,"AxisBoundsMinimum":0,"AxisBoundsMaximum":1})");
    Ask(R"({"Function":18,"AxisLocked":true})");
    EXPECT_EQ(log.Count(QStringLiteral("MultiMeterViewModelFunction::ConnectBarToData Error: 2000")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("GraphViewModelFunction::SetAxisBounds Error: 6")), 1);
    EXPECT_FALSE(log.Contains(QStringLiteral("SetAxisLocked")));
}

TEST_F(MultiMeterTest, AxisRequestsKeepOrMakeTheIdAndOnlyTheMetersAxisLocks)
{
    // A null id asks the meter to make one. The new id must not be the null id, and the meter must
    // keep the same id it answers.
    const JsonValue made = Ask(R"({"Function":2,"AxisID":null})");
    ASSERT_TRUE(Member(made, "AxisID").IsString());
    EXPECT_NE(Member(made, "AxisID").AsString(), IdText(QUuid()));
    EXPECT_EQ(IdText(meter->AxisId()), Member(made, "AxisID").AsString());
    // An id that is given is taken over as it stands and replaces the one just made.
    EXPECT_EQ(Ask(R"({"Function":3,"AxisID":")" + kAxis + R"("})"), Json(R"({"AxisID":")" + kAxis + R"("})"));
    // The oriented axis is answered but not kept.
    const JsonValue oriented = Ask(R"({"Function":9,"Horizontal":false})");
    EXPECT_NE(Member(oriented, "AxisID").AsString(), kAxis);
    EXPECT_EQ(IdText(meter->AxisId()), kAxis);
    // The lock is accepted because kAxis is still the meter's axis; the oriented request before it
    // did not replace it. Any other id would be refused with 18.
    EXPECT_EQ(Ask(R"({"Function":18,"AxisID":")" + kAxis + R"(","AxisLocked":true})"), Json("{}"));
    EXPECT_TRUE(meter->AxisIsLocked());
    EXPECT_EQ(Ask(R"({"Function":13,"GenericIntValue":7.9})"), Json(R"({"GenericIntValue":7})"));
    // Only a number is echoed. A text in its place, an unknown function number and a function
    // given as text all leave true as the answer, which is also the value Ask presets.
    EXPECT_EQ(Ask(R"({"Function":13,"GenericIntValue":"7"})"), JsonValue(true));
    EXPECT_EQ(Ask(R"({"Function":99})"), JsonValue(true));
    EXPECT_EQ(Ask(R"({"Function":"6"})"), JsonValue(true));
}

TEST_F(MultiMeterTest, OneUnitServesEveryBarAndTheFirstBoundBarIsConnected)
{
    ZData::IDataMeasurement* a = UserColumn(QStringLiteral("A"), {1.0, 2.5});
    ZData::IDataMeasurement* b = UserColumn(QStringLiteral("B"), {4.0});
    // A column without rows can be bound like the others; it still counts as a bar.
    ZData::IDataMeasurement* c = UserColumn(QStringLiteral("C"), {});
    ASSERT_TRUE(a && b && c);
    const int unit = a->GetDataToken().GetUnitType();
    // A single unit is sent for three ids, and the loop over the bars below checks that each of
    // them got it.
    const JsonValue reply = Connect(Ids({a, b, c}), "[" + std::to_string(unit) + "]", 1);
    ASSERT_TRUE(reply.IsObject()) << JsonText(reply);
    EXPECT_EQ(Member(reply, "ConnectedIndex"), JsonValue(0));
    EXPECT_EQ(Member(reply, "UnitType"), JsonValue(unit));
    EXPECT_EQ(Member(reply, "RunNumber"), JsonValue(1));
    const JsonValue& infos = Member(reply, "MultiMeterDataInfoValues");
    ASSERT_TRUE(infos.IsArray());
    ASSERT_EQ(infos.AsArray().size(), 3u);
    EXPECT_EQ(Member(infos.AsArray()[0], "MeasurementEUID").AsString(), IdText(a->GetEUID()));
    // The answer to the connect already carries the current values: column B has the single row
    // 4.0.
    EXPECT_EQ(Member(infos.AsArray()[1], "YDataValue"), JsonValue(4.0));
    EXPECT_EQ(Member(infos.AsArray()[0], "MultiMeterDataColor").AsString().size(), 7u);
    EXPECT_EQ(meter->ConnectedBarIndex(), 0);
    OnEngine([&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(meter->Bar(i)->GetInputToken(0).GetUnitType(), unit) << i;
    });
    // The push names the column of the connected bar, here A at index 0.
    const std::optional<JsonObject> changed = NextPush("DataInterfaceMeasurementChanged");
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(JsonValue(*changed).AsObject().at("MeasurementEUID").AsString(), IdText(a->GetEUID()));

    const JsonValue values = Read();
    ASSERT_EQ(Member(values, "MultiMeterDataValues").AsArray().size(), 3u);
    // A bar shows the last row of its column, 2.5 of the rows 1.0 and 2.5.
    EXPECT_EQ(Member(Member(values, "MultiMeterDataValues").AsArray()[0], "YDataValue"), JsonValue(2.5));

    // Fewer ids unbind the surplus bars; the bundles stay and are all listed
    // when every bar is let go.
    Connect(Ids({b}), "[" + std::to_string(unit) + "]", 1);
    // BarCount follows the latest id list, while BundleCount does not shrink. Bar(2) therefore
    // still returns a bundle although only one bar is in use, and that bundle has the null id.
    EXPECT_EQ(meter->BarCount(), 1);
    EXPECT_EQ(meter->BundleCount(), 3);
    OnEngine([&] { EXPECT_TRUE(meter->Bar(2)->GetInputToken(0).GetEUID().isNull()); });
    // Function 17 unbinds every bar and lists all three bundles, not just the one bar that was in
    // use. An unbound bar answers with black as its colour.
    const JsonValue disconnected = Ask(R"({"Function":17})");
    EXPECT_EQ(Member(disconnected, "MultiMeterDataInfoValues").AsArray().size(), 3u);
    EXPECT_EQ(Member(disconnected, "ConnectedIndex"), JsonValue(-1));
    EXPECT_EQ(Member(Member(disconnected, "MultiMeterDataInfoValues").AsArray()[0], "MultiMeterDataColor"),
              JsonValue("#000000"));
    EXPECT_EQ(meter->ConnectedBarIndex(), -1);
}

TEST_F(MultiMeterTest, TheSameConnectTwiceKeepsTheBarsAndAnInitialisingOneTellsThePageAgain)
{
    ZData::IDataMeasurement* a = UserColumn(QStringLiteral("A"), {1.0});
    ASSERT_NE(a, nullptr);
    const std::string units = "[" + std::to_string(a->GetDataToken().GetUnitType()) + "]";
    // Run 0 names no particular run; the answer gives the run that was chosen, here 1.
    const JsonValue first = Connect(Ids({a}), units, 0);
    EXPECT_EQ(Member(first, "RunNumber"), JsonValue(1));
    // This push has to be taken off first, or it would be counted below as if the second connect
    // had sent it.
    ASSERT_TRUE(NextPush("DataInterfaceMeasurementChanged").has_value());
    // Repeating the request gives the same answer and no push. With Initialization set, the same
    // request sends one push again.
    EXPECT_EQ(Connect(Ids({a}), units, 0), first);
    EXPECT_EQ(CountPushes("DataInterfaceMeasurementChanged"), 0);
    Connect(Ids({a}), units, 0, true);
    EXPECT_EQ(CountPushes("DataInterfaceMeasurementChanged"), 1);
}

TEST_F(MultiMeterTest, ReadsWidenTheAxisAndPushOnlyWhileItIsUnlocked)
{
    ZData::IDataMeasurement* a = UserColumn(QStringLiteral("A"), {12.0});
    ASSERT_NE(a, nullptr);
    Connect(Ids({a}), "[" + std::to_string(a->GetDataToken().GetUnitType()) + "]", 1);
    // The bar's value is 12. Bounds of 0..10 grow to exactly 12, with no margin, and are pushed. A
    // locked axis widens just the same but sends no push, and 0..20 already holds the value. For
    // the reversed bounds 20..0, 12 lies below the minimum and above the maximum, and the range
    // ends as 12..13 rather than empty.
    const struct {
        double minimum;
        double maximum;
        bool locked;
        double expectedMinimum;
        double expectedMaximum;
        int pushes;
    } cases[] = {
        {0, 10, false, 0, 12, 1},
        {0, 10, true, 0, 12, 0},
        {0, 20, false, 0, 20, 0},
        {20, 0, false, 12, 13, 1},
    };
    for (const auto& c : cases) {
        // The bounds are set anew in each round, because the previous read may have widened them.
        // The third round does so while the lock of the second is still on, so function 5 has to
        // work on a locked axis as well.
        SetBounds(c.minimum, c.maximum);
        Ask(R"({"Function":18,"AxisID":")" + kAxis + R"(","AxisLocked":)" + (c.locked ? "true" : "false") + "}");
        // Clears pushes left over from setting the bounds and the lock, so that only the effect of
        // the read is counted.
        CountPushes("AxisBoundsChanged", 50);
        Read();
        EXPECT_EQ(meter->AxisMinimum(), c.expectedMinimum) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(meter->AxisMaximum(), c.expectedMaximum) << c.minimum << ".." << c.maximum;
        if (c.pushes == 1) {
            const std::optional<JsonObject> pushed = NextPush("AxisBoundsChanged");
            ASSERT_TRUE(pushed.has_value());
            // Both sides are compared as parsed values, so spacing and the way numbers are written
            // do not matter.
            EXPECT_EQ(JsonValue(*pushed),
                      Json(R"({"AxisBoundsChangedInfoList":[{"AxisID":")" + kAxis + R"(","AxisBoundsMinimum":)" +
                           JsonText(JsonValue(c.expectedMinimum)) + R"(,"AxisBoundsMaximum":)" +
                           JsonText(JsonValue(c.expectedMaximum)) + "}]}"));
        } else {
            EXPECT_EQ(CountPushes("AxisBoundsChanged"), 0);
        }
    }
}

// Lengths and temperatures in the units database while it lives; the
// database the engine had comes back afterwards.
class TemperatureUnits {
public:
    using EngineRunner = void (*)(const std::function<void()>&);

    // The substitute database has to be in place before Load runs, since Load reads the units from
    // it. A value in degF is the degC value times 1.8 plus 32.
    explicit TemperatureUnits(EngineRunner onEngine)
        : m_onEngine(onEngine),
          m_database(std::make_unique<TestSupport::FakeDatasheetDatabase>(QStringLiteral(R"(<Datasheets><Sensors/><Units>
            <UnitGroup ID="5" Tag="Length" Default="m"><Unit ID="0" Tag="m" Scale="1" Offset="0"/></UnitGroup>
            <UnitGroup ID="14" Tag="Temperature" Default="degC">
              <Unit ID="0" Tag="degC" Scale="1" Offset="0"/><Unit ID="1" Tag="degF" Scale="1.8" Offset="32"/>
            </UnitGroup></Units></Datasheets>)")))
    {
        m_onEngine([] { ZUnitsDatabase::Load(); });
    }
    ~TemperatureUnits()
    {
        // The substitute is removed by hand before the reload. Left to the member's own
        // destructor, it would go only after this body, and Load would read the substitute's units
        // once more.
        m_database.reset();
        m_onEngine([] { ZUnitsDatabase::Load(); });
    }

private:
    // A plain function pointer, so it takes a static function such as OnEngine but not a lambda
    // with captures.
    EngineRunner m_onEngine;
    std::unique_ptr<TestSupport::FakeDatasheetDatabase> m_database;
};

TEST_F(MultiMeterTest, AUnitOfTheSameGroupConvertsTheBoundsAndOfAnotherGroupLeavesThem)
{
    // The high byte is the group id and the low byte the unit id from the XML above: 0x0E is group
    // 14, Temperature, with 0 for degC and 1 for degF, and 0x05 is group 5, Length.
    constexpr int kCelsius = 0x0E00;
    constexpr int kFahrenheit = 0x0E01;
    constexpr int kMetre = 0x0500;
    // Lives until the end of the test body and so ends before TearDown, while the engine can still
    // reload the units.
    const TemperatureUnits units(&OnEngine);
    ZData::IDataMeasurement* a = UserColumn(QStringLiteral("A"), {20.0});
    ASSERT_NE(a, nullptr);
    const auto connectIn = [&](int unit) { Connect(Ids({a}), "[" + std::to_string(unit) + "]", 1); };

    // Locked: converted, not widened, and pushed.
    connectIn(kCelsius);
    // The bounds are set after the Celsius connect, so the next connect takes them as 0..100 degC.
    SetBounds(0, 100);
    Ask(R"({"Function":18,"AxisID":")" + kAxis + R"(","AxisLocked":true})");
    CountPushes("AxisBoundsChanged", 50);
    connectIn(kFahrenheit);
    // 0 * 1.8 + 32 is 32 and 100 * 1.8 + 32 is 212. The value of 20 degC, 68 degF, lies inside.
    EXPECT_DOUBLE_EQ(meter->AxisMinimum(), 32.0);
    EXPECT_DOUBLE_EQ(meter->AxisMaximum(), 212.0);
    const std::optional<JsonObject> pushed = NextPush("AxisBoundsChanged");
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(JsonValue(*pushed), Json(R"({"AxisBoundsChangedInfoList":[{"AxisID":")" + kAxis +
                                       R"(","AxisBoundsMinimum":32,"AxisBoundsMaximum":212}]})"));

    // Unlocked: 0..10 degF is -17.78..-12.22 degC; the bar's 20 degC lies
    // above, so the top grows to 20 and by 5 % of the new span.
    Ask(R"({"Function":18,"AxisID":")" + kAxis + R"(","AxisLocked":false})");
    // The meter is still in Fahrenheit here, so these bounds are degF until the next connect
    // converts them.
    SetBounds(0, 10);
    connectIn(kCelsius);
    // The new span is 20 + 17.7778 = 37.7778, and 5 % of it is 1.8889, which puts the top at
    // 21.8889. The bottom is only converted.
    EXPECT_NEAR(meter->AxisMinimum(), -17.7778, 1e-4);
    EXPECT_NEAR(meter->AxisMaximum(), 21.8889, 1e-4);
    // Conversion and widening together send a single push.
    EXPECT_EQ(CountPushes("AxisBoundsChanged"), 1);

    // Another group converts nothing and pushes nothing.
    connectIn(kMetre);
    EXPECT_NEAR(meter->AxisMaximum(), 21.8889, 1e-4);
    EXPECT_EQ(CountPushes("AxisBoundsChanged"), 0);
}

TEST_F(MultiMeterTest, StatisticsPushesCarryNineTextsAndTheBarIndex)
{
    OnEngine([&] {
        ZData::ZDataStatsEventArgs args;
        QList<ZPhysicalQuantity>& entries = args.result.Quantities;
        entries = ZDataStatsResult::DefaultQuantities();
        // Entry k gets 2.75 + k, except entry 6, which keeps its default and must come out as an
        // empty text.
        for (int k = 0; k < entries.size(); ++k) {
            if (k != 6)
                ZDataStatsResult::SetStatisticsEntry(entries, k, 2.75 + k);
        }
        // The handler is called directly with the bundle of bar 0, and the meter has to work out
        // the BarIndex of the push from that bundle.
        meter->OnBundleStatistics(*meter->Bar(0), args);
    });
    const std::optional<JsonObject> pushed = NextPush("StatisticsChanged");
    ASSERT_TRUE(pushed.has_value());
    const JsonValue body(*pushed);
    EXPECT_EQ(Member(body, "BarIndex"), JsonValue(0));
    const JsonValue& texts = Member(body, "Statistics");
    ASSERT_TRUE(texts.IsArray()) << JsonText(body);
    ASSERT_EQ(texts.AsArray().size(), 9u);
    // Entry 4 holds 6.75 and entry 8 holds 10.75. Their texts are rounded to whole numbers, 7 and
    // 11, not cut to 6 and 10.
    EXPECT_EQ(texts.AsArray()[4].AsString(), "7");
    EXPECT_EQ(texts.AsArray()[8].AsString(), "11");
    EXPECT_EQ(texts.AsArray()[6].AsString(), "");
    EXPECT_FALSE(texts.AsArray()[0].AsString().empty());
}

TEST_F(MultiMeterTest, EveryBundleIsSavedAndTheFirstOneIsLoadedBack)
{
    ZData::IDataMeasurement* a = UserColumn(QStringLiteral("A"), {1.0});
    ZData::IDataMeasurement* b = UserColumn(QStringLiteral("B"), {2.0});
    ASSERT_TRUE(a && b);
    Connect(Ids({a, b}), "[" + std::to_string(a->GetDataToken().GetUnitType()) + "]", 1);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("ViewModel"));
    document.appendChild(element);
    OnEngine([&] { meter->SaveToXml(element); });
    EXPECT_EQ(element.elementsByTagName(QStringLiteral("DataBundle")).size(), 2);

    std::unique_ptr<MultiMeterViewModel> loaded;
    OnEngine([&] {
        loaded = std::make_unique<MultiMeterViewModel>(QUuid::createUuid());
        // Two bundles are in the XML, but loading takes only the first. The new meter has one
        // bundle, bound to column A.
        loaded->LoadFromXml(element);
        EXPECT_EQ(loaded->BundleCount(), 1);
        EXPECT_EQ(loaded->Bar(0)->GetInputToken(0).GetEUID(), a->GetEUID());
        // Destroyed here on the engine thread, because the pointer itself is declared outside the
        // lambda and would otherwise free the meter on the test thread.
        loaded.reset();
    });
}

TEST_F(MultiMeterTest, TheRegistryMakesTheMetersOfTheirTypes)
{
    OnEngine([&] {
        const std::vector<std::pair<int, ViewModelFactory>> rows = BuiltInViewModelFactories();
        for (const int type : {5, 6, 12, 14}) {
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == type; });
            ASSERT_NE(row, rows.end()) << type;
            ASSERT_TRUE(row->second.make) << type;
            // Each made meter is destroyed at the end of its pass, still on the engine thread.
            const std::unique_ptr<ViewModelBase> made = row->second.make(QUuid::createUuid());
            ASSERT_NE(made, nullptr) << type;
            EXPECT_EQ(made->GetType(), type);
            // Of the four types only 12 reports itself as saveable.
            EXPECT_EQ(made->IsSaveable(), type == 12) << type;
        }
    });
}

}  // namespace

// The bar graph over the real repository: its axes set up with the shared
// default columns, bars and labels typed and read with their key rules,
// automatic labels for recorded values, the preview label a recording
// leaves, the ghost bar, extents, and the workbook element.
#include "app/displays/graph/BarGraphViewModel.h"
#include "app/displays/graph/GraphTestSupport.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/RecordingViewModel.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/ZNumberedObjectID.h"
#include "experiment/ExperimentControlEventArgs.h"
#include "experiment/ZExperimentControl.h"

#include <QtCore/QThread>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using GraphTestSupport::IdText;
using GraphTestSupport::WriteJsonText;
using ViewModelTestSupport::JsonOf;

// Ids the page would choose. kXAxis is kept as the X axis id, while kNoAxis belongs to no axis and
// no interface, so it serves both as the Y axis id that setup replaces and as the unknown id in
// error cases.
constexpr char kPlotArea[] = "{00000001-0000-4000-8000-0000000000b1}";
constexpr char kXAxis[] = "{00000001-0000-4000-8000-0000000000b2}";
constexpr char kNoAxis[] = "{00000001-0000-4000-8000-0000000000b3}";

// Gives a null value when the result is no object or lacks the key, so lookups can be nested
// without checks between them. A missing key and a key holding null look the same to the caller.
JsonValue Member(const JsonValue& result, const std::string& key)
{
    if (!result.IsObject() || !result.AsObject().contains(key))
        return JsonValue();
    return result.AsObject().at(key);
}

// The refusal as the page gets it: the function number that was asked and the error code.
// Comparing the whole object also proves that the reply holds nothing else.
JsonValue ConnectError(int function, int error)
{
    return JsonObject{{"ConnectError", error}, {"ConnectErrorFunction", function}};
}

// The bar graph with its interfaces open to the tests.
class OpenBars final : public BarGraphViewModel {
public:
    using BarGraphViewModel::BarGraphViewModel;
    using GraphViewModel::DataInterfaces;
};

// The result starts as true, so a request whose handler sets no result reads back as true; the
// tests for unanswered reads compare with that. It calls the handler directly and therefore
// belongs on the engine thread, where AskOn and MakeBars run it.
JsonValue AskBars(BarGraphViewModel& bars, const JsonObject& params)
{
    JSONRPCResponse reply;
    reply.result = true;
    bars.HandleRequest(params, reply);
    return reply.result;
}

// A bar graph beside the fixture's plain graph, with one plot area the page
// has sized. The shared default columns start afresh for every test.
class BarGraphTest : public GraphTestSupport::GraphOverRepository {
protected:
    // The base comes first because OnEngine needs the engine it sets up. PrepareForReset is called
    // on the new graph for its effect on the default column ids, which are static and would
    // otherwise carry over from an earlier test.
    void SetUp() override
    {
        GraphOverRepository::SetUp();
        OnEngine([this] {
            bars = MakeBars();
            bars->PrepareForReset();
        });
    }
    // Undoes SetUp in reverse: the shared ids are cleared and the graph is destroyed on the engine
    // while the base fixture still stands, and only then is the base torn down.
    void TearDown() override
    {
        OnEngine([this] {
            bars->PrepareForReset();
            bars.reset();
        });
        GraphOverRepository::TearDown();
    }
    // Call it inside OnEngine, since it creates the graph and sends its requests directly. It adds
    // the plot area first, then gives that area its size of 200 by 100 pixels. The replies are
    // dropped, so a failure here shows only in later requests.
    std::unique_ptr<OpenBars> MakeBars()
    {
        auto made = std::make_unique<OpenBars>(QUuid::createUuid());
        AskBars(*made, {{"Function", 39}, {"PlotAreaID", kPlotArea}});
        AskBars(*made, {{"Function", 41}, {"PlotAreaID", kPlotArea}, {"XPixelOffset", 0}, {"YPixelOffset", 0},
                        {"PixelHeight", 100}, {"PixelWidth", 200}});
        return made;
    }
    // Runs the request on the engine and hands the reply back to the test thread. The lambda
    // writes a local by reference, so this relies on OnEngine returning only after the lambda has
    // run.
    JsonValue AskOn(BarGraphViewModel& target, const JsonObject& params)
    {
        JsonValue result;
        OnEngine([&] { result = AskBars(target, params); });
        return result;
    }
    JsonValue AskBarGraph(const JsonObject& params) { return AskOn(*bars, params); }
    // Asks for a Y axis id that does not exist. Callers must take the Y axis id from the reply,
    // because the graph answers with that of a new axis.
    JsonValue SetUpAxes(BarGraphViewModel& target)
    {
        return AskOn(target, {{"Function", 32}, {"XAxisID", kXAxis}, {"YAxisID", kNoAxis}, {"PlotAreaID", kPlotArea}});
    }
    // Reads the column id of one measurement item in a setup reply. It gives a null id when the
    // item or its text is missing, so a test has to check isNull before it compares two ids.
    static QUuid EuidOfItem(const JsonValue& result, const std::string& item)
    {
        const JsonValue euid = Member(Member(result, item), "measurementEUID");
        return euid.IsString() ? QUuid::fromString(QString::fromStdString(euid.AsString())) : QUuid();
    }
    // A calculated column in the repository: its rows are recorded, not
    // typed. Engine thread.
    ZData::IDataMeasurement* RecordedColumn(const QString& name)
    {
        ZData::IDataMeasurement* column = Repository().CreateCalculationMeasurement(name);
        if (column != nullptr)
            Repository().AddDataSource(column);
        return column;
    }
    // Waits until the condition, checked on the engine, holds.
    bool WaitFor(const std::function<bool()>& condition)
    {
        // At most 300 tries with 10 ms between them, so about three seconds plus the time of the
        // checks. The sleep is on the test thread, which leaves the engine free to work off its
        // queue between two checks.
        for (int attempt = 0; attempt < 300; ++attempt) {
            bool met = false;
            OnEngine([&] { met = condition(); });
            if (met)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    // Created and destroyed on the engine thread. A test that makes further graphs resets them
    // through OnEngine as well.
    std::unique_ptr<OpenBars> bars;
};

// Axes set up with the default columns and one interface over run 1 of the
// typed value column.
class BarsOfTypedColumns : public BarGraphTest {
protected:
    // Builds the chain the typed bars need: axes with the default columns, then an interface from
    // run 1 of the value column to the new Y axis. The ids come from the replies, so a failed step
    // stops here with the reply's text instead of surfacing later as an odd error.
    void SetUp() override
    {
        BarGraphTest::SetUp();
        const JsonValue setUp = SetUpAxes(*bars);
        ASSERT_TRUE(Member(setUp, "YAxisID").IsString()) << WriteJsonText(setUp);
        // The id of the axis the graph made, not the kNoAxis that was sent; requests with the sent
        // id are refused as an unknown axis.
        yAxis = Member(setUp, "YAxisID").AsString();
        valueColumn = EuidOfItem(setUp, "YMeasurementItem");
        labelColumn = EuidOfItem(setUp, "XMeasurementItem");
        const JsonValue connected = AskBarGraph(
            {{"Function", 4}, {"RunNumber", 1}, {"SpecialRunNumber", 0}, {"AxisID", yAxis},
             {"MeasurementID", IdText(valueColumn)}});
        ASSERT_TRUE(Member(connected, "DataInterfaceID").IsString()) << WriteJsonText(connected);
        interfaceId = Member(connected, "DataInterfaceID").AsString();
    }
    // Types a label and a value into one row, both as text. Success is an empty object; a row that
    // may not be typed gives a DataError instead.
    JsonValue TypeBar(int row, const std::string& label, const std::string& value)
    {
        return AskBarGraph({{"Function", 21}, {"AxisID", yAxis}, {"DataInterfaceID", interfaceId},
                            {"DataIndex", row}, {"UEDStringValueX", label}, {"UEDStringValueY", value}});
    }
    // The index is a double because the page sends JSON numbers, which lets a test ask for a start
    // such as 3.9 or -5.
    JsonValue ReadBars(double begin)
    {
        return AskBarGraph(
            {{"Function", 7}, {"AxisID", yAxis}, {"DataInterfaceID", interfaceId}, {"BeginDataIndex", begin}});
    }
    // Counts the rows of the label bundle's input 0 on the engine. The -1 is no possible count, so
    // it would stand out if the lambda had not run.
    int LabelRows()
    {
        int rows = -1;
        OnEngine([&] { rows = static_cast<int>(bars->LabelBundle()->GetInputSampleCount(0u)); });
        return rows;
    }
    // Looks the interface up by the id the page knows. It touches the graph's own table, so call
    // it inside OnEngine or a WaitFor condition, as the tests here do.
    ZData::IDataBundle* Interface()
    {
        return bars->DataInterfaces().value(QUuid::fromString(QString::fromStdString(interfaceId)));
    }

    std::string yAxis;
    std::string interfaceId;
    QUuid valueColumn;
    QUuid labelColumn;
};

// The template must hold %1, since the numbered labels are made by replacing it; a %s left in the
// text would reach the page unreplaced.
TEST_F(BarGraphTest, IsAGraphThatStartsBarsAtZeroAndWaitsForThePageToScale)
{
    EXPECT_EQ(bars->GetType(), 11);
    EXPECT_TRUE(bars->FitIncludesZero());
    EXPECT_TRUE(bars->InitialScaleToFitDisabled());
    EXPECT_TRUE(bars->GhostBarVisible());
    OnEngine([&] { EXPECT_EQ(bars->GetOwnerName(), QStringLiteral("BarGraphViewModel")); });
    // A template with the program's placeholder, whatever the language.
    EXPECT_TRUE(bars->LabelTemplate().contains(QLatin1String("%1")));
    EXPECT_FALSE(bars->LabelTemplate().contains(QLatin1String("%s")));
}

TEST_F(BarGraphTest, TheRegistryMakesTheBarGraphForType11)
{
    std::unique_ptr<ViewModelBase> made;
    // An entry may have no maker, so the maker is tested before it is called. The object is then
    // made, and later destroyed, on the engine.
    for (auto& [type, factory] : BuiltInViewModelFactories()) {
        if (type == 11 && factory.make)
            OnEngine([&] { made = factory.make(QUuid::createUuid()); });
    }
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<BarGraphViewModel*>(made.get()), nullptr);
    OnEngine([&] { made.reset(); });
}

// The default columns belong to the class, not to one graph: a second graph set up beside the
// first gets the same two ids. After a reset through any one graph, the next setup makes new
// columns.
TEST_F(BarGraphTest, BarGraphsSetUpOneAfterTheOtherShareTheDefaultColumnsUntilAReset)
{
    const JsonValue first = SetUpAxes(*bars);
    const QUuid label = EuidOfItem(first, "XMeasurementItem");
    const QUuid value = EuidOfItem(first, "YMeasurementItem");
    ASSERT_FALSE(label.isNull()) << WriteJsonText(first);
    ASSERT_FALSE(value.isNull());
    EXPECT_NE(label, value);
    EXPECT_EQ(Member(first, "XAxisID"), JsonValue(std::string(kXAxis)));
    // The asked Y axis has no column: a new axis shows the shared column.
    EXPECT_NE(Member(first, "YAxisID"), JsonValue(std::string(kNoAxis)));
    // The graph's own X axis must show the same column that the reply named, or the page and the
    // engine would work on different labels.
    EXPECT_EQ(bars->XAxis().token.GetEUID(), label);
    EXPECT_TRUE(bars->XAxis().absoluteMargins);
    EXPECT_NE(bars->LabelBundle(), nullptr);
    // Both names come from the string table or the built-in texts.
    EXPECT_NE(Member(Member(first, "XMeasurementItem"), "name"), JsonValue(std::string()));

    // Made without a PrepareForReset, unlike the fixture's graph, because that call would drop the
    // very ids this step expects to find again.
    std::unique_ptr<OpenBars> second;
    OnEngine([&] { second = MakeBars(); });
    const JsonValue again = SetUpAxes(*second);
    EXPECT_EQ(EuidOfItem(again, "XMeasurementItem"), label);
    EXPECT_EQ(EuidOfItem(again, "YMeasurementItem"), value);

    std::unique_ptr<OpenBars> third;
    OnEngine([&] {
        // Resetting the second graph clears the ids although the first is still alive, which shows
        // that the state is shared. The third graph is made only afterwards and so starts without
        // default columns.
        second->PrepareForReset();
        second.reset();
        third = MakeBars();
    });
    EXPECT_TRUE(BarGraphViewModel::DefaultLabelColumn().isNull());
    const JsonValue afterReset = SetUpAxes(*third);
    EXPECT_NE(EuidOfItem(afterReset, "XMeasurementItem"), label);
    EXPECT_NE(EuidOfItem(afterReset, "YMeasurementItem"), value);
    OnEngine([&] { third.reset(); });
}

// Takes one id at a time out of a valid request, or replaces it with a number. A missing id and
// one of the wrong type give the same error 2.
TEST_F(BarGraphTest, SettingUpTheAxesNeedsAllThreeIds)
{
    const JsonObject full{{"Function", 32}, {"XAxisID", kXAxis}, {"YAxisID", kNoAxis}, {"PlotAreaID", kPlotArea}};
    for (const char* key : {"XAxisID", "YAxisID", "PlotAreaID"}) {
        for (const JsonValue& replacement : {JsonValue(), JsonValue(3.0)}) {
            SCOPED_TRACE(testing::Message() << key << " " << WriteJsonText(replacement));
            JsonObject params = full;
            // Null in the list stands for leaving the key out; it is never sent as a null value.
            if (replacement.IsNull())
                params.erase(key);
            else
                params[key] = replacement;
            EXPECT_EQ(AskBarGraph(params), ConnectError(32, 2));
        }
    }
    // None of the six refused requests may leave a default column behind, so the check of the ids
    // has to come before any column is made.
    EXPECT_TRUE(BarGraphViewModel::DefaultLabelColumn().isNull());
}

// Three bars and a fourth label without a value are read from several start indexes. The reply
// runs to the last label, not to the last value, so the fourth row appears with the value 0.0 and
// an empty text.
TEST_F(BarsOfTypedColumns, TypedBarsReadBackFromTheStartIndexWithNextIndexZero)
{
    EXPECT_EQ(TypeBar(0, "Red", "1.5"), JsonValue(JsonObject{}));
    EXPECT_EQ(TypeBar(1, "Green", "-2"), JsonValue(JsonObject{}));
    EXPECT_EQ(TypeBar(2, "Blue", "40"), JsonValue(JsonObject{}));
    // A label the user typed without a bar value yet.
    OnEngine([&] { bars->LabelBundle()->SetInputStringAtIndex(0, 3, ZDataValue(3.0), QStringLiteral("Grey")); });
    // A typed value need not have reached the interface when the request returns, so the test
    // waits until input 1 holds the three values before it reads.
    ASSERT_TRUE(WaitFor([&] { return Interface()->GetInputSampleCount(1) >= 3; }));

    // A start of 3.9 is cut to 3 and leaves only the last row; -5 is taken as 0 and gives four
    // rows; 4 and 100 lie past the four labels and give empty lists, not an error.
    const struct {
        double begin;
        std::vector<double> values;
    } cases[] = {
        {0, {1.5, -2.0, 40.0, 0.0}}, {2, {40.0, 0.0}}, {3.9, {0.0}}, {4, {}}, {100, {}}, {-5, {1.5, -2.0, 40.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.begin);
        const JsonValue read = ReadBars(c.begin);
        ASSERT_TRUE(Member(read, "YDataValues").IsArray()) << WriteJsonText(read);
        ASSERT_TRUE(Member(read, "YDataStrings").IsArray());
        const JsonArray values = Member(read, "YDataValues").AsArray();
        const JsonArray texts = Member(read, "YDataStrings").AsArray();
        ASSERT_EQ(values.size(), c.values.size()) << WriteJsonText(read);
        ASSERT_EQ(texts.size(), c.values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i].AsNumber(), c.values[i]) << i;
        // Each non-empty read ends with the row "Grey", which has no typed value, so its text is
        // empty while its number is 0.0.
        if (!texts.empty()) {
            EXPECT_EQ(texts.back(), JsonValue(std::string()));
        }
        // The next index is 0 for whatever start was asked, even for 100, so it can't be used to
        // tell how far a read got.
        EXPECT_EQ(Member(read, "NextDataPointIndex"), JsonValue(0.0));
    }
    EXPECT_EQ(AskBarGraph({{"Function", 31}}),
              JsonOf(R"({"XDataStrings":["Red","Green","Blue","Grey"]})"));
}

// Two kinds of failure differ here: a wrong axis or an unusable start index leaves the result at
// the true that AskBars put there, while an unknown interface on a valid axis gets error 25.
TEST_F(BarsOfTypedColumns, ReadingBarsAnswersItsErrorsOrNothing)
{
    const struct {
        const char* what;
        JsonObject params;
        JsonValue expected;
    } cases[] = {
        {"axis that is no Y axis", {{"AxisID", kXAxis}, {"DataInterfaceID", interfaceId}, {"BeginDataIndex", 0}},
         JsonValue(true)},
        {"no begin index", {{"AxisID", yAxis}, {"DataInterfaceID", interfaceId}}, JsonValue(true)},
        {"begin index as text", {{"AxisID", yAxis}, {"DataInterfaceID", interfaceId}, {"BeginDataIndex", "0"}},
         JsonValue(true)},
        {"unknown interface", {{"AxisID", yAxis}, {"DataInterfaceID", kNoAxis}, {"BeginDataIndex", 0}},
         ConnectError(7, 25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JsonObject params = c.params;
        params["Function"] = 7;
        EXPECT_EQ(AskBarGraph(params), c.expected);
    }
}

// Function 2 adds only a Y axis, so the graph can have a working interface and still lack a label
// column. Reading bars and reading labels then both fail with 26, each under its own function
// number.
TEST_F(BarGraphTest, WithoutALabelColumnBarsAndLabelsCannotBeRead)
{
    // A Y axis and an interface, but the X axis never got a column.
    const JsonValue axis = AskBarGraph({{"Function", 2}, {"UnitType", 0}, {"PlotAreaID", kPlotArea}});
    ASSERT_TRUE(Member(axis, "AxisID").IsString()) << WriteJsonText(axis);
    ZData::IDataMeasurement* values = nullptr;
    // The column has data, so the refusal can't come from an empty value column.
    OnEngine([&] { values = UserColumn(QStringLiteral("Heights"), {1.0, 2.0}); });
    ASSERT_NE(values, nullptr);
    const JsonValue connected = AskBarGraph({{"Function", 4}, {"RunNumber", 1}, {"SpecialRunNumber", 0},
                                             {"AxisID", Member(axis, "AxisID")},
                                             {"MeasurementID", IdText(values->GetEUID())}});
    ASSERT_TRUE(Member(connected, "DataInterfaceID").IsString()) << WriteJsonText(connected);
    const JsonValue read = AskBarGraph({{"Function", 7}, {"AxisID", Member(axis, "AxisID")},
                                        {"DataInterfaceID", Member(connected, "DataInterfaceID")},
                                        {"BeginDataIndex", 0}});
    EXPECT_EQ(read, ConnectError(7, 26)) << WriteJsonText(read);
    EXPECT_EQ(AskBarGraph({{"Function", 31}}), ConnectError(31, 26));
    // While the page lays the graph out, an empty list.
    AskBarGraph({{"Function", 37}, {"Initializing", true}, {"SelectionScopeID", IdText(QUuid())}});
    EXPECT_EQ(AskBarGraph({{"Function", 31}}), JsonOf(R"({"XDataStrings":[]})"));
}

// When several keys are wrong, the first check decides: without axis and index the answer is 6,
// and without index and label it is 27. For the axis and the interface a wrong type counts as
// missing; for the index and the two texts it gives 0 instead of 27 or 29.
TEST_F(BarsOfTypedColumns, TypingABarChecksItsKeysInOrder)
{
    const JsonObject full{{"Function", 21}, {"AxisID", yAxis}, {"DataInterfaceID", interfaceId},
                          {"DataIndex", 0}, {"UEDStringValueX", "A"}, {"UEDStringValueY", "1"}};
    const struct {
        const char* what;
        std::vector<std::pair<std::string, JsonValue>> changes;  // null removes the key
        int error;
    } cases[] = {
        {"no axis", {{"AxisID", JsonValue()}}, 6},
        {"axis as a number", {{"AxisID", JsonValue(1.0)}}, 6},
        {"no axis and no index", {{"AxisID", JsonValue()}, {"DataIndex", JsonValue()}}, 6},
        {"no index", {{"DataIndex", JsonValue()}}, 27},
        {"no index and no label", {{"DataIndex", JsonValue()}, {"UEDStringValueX", JsonValue()}}, 27},
        {"no label", {{"UEDStringValueX", JsonValue()}}, 29},
        {"no value", {{"UEDStringValueY", JsonValue()}}, 29},
        {"no interface", {{"DataInterfaceID", JsonValue()}}, 1},
        {"interface as a number", {{"DataInterfaceID", JsonValue(2.0)}}, 1},
        {"index as text", {{"DataIndex", JsonValue("0")}}, 0},
        {"label as a number", {{"UEDStringValueX", JsonValue(5.0)}}, 0},
        {"value as a boolean", {{"UEDStringValueY", JsonValue(true)}}, 0},
    };
    // Starts from the valid request for each case, so the changes of one case can't leak into the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JsonObject params = full;
        for (const auto& [key, value] : c.changes) {
            if (value.IsNull())
                params.erase(key);
            else
                params[key] = value;
        }
        EXPECT_EQ(AskBarGraph(params), ConnectError(21, c.error));
    }
    // A refused request must stop before it writes: after twelve of them the label column is still
    // empty.
    EXPECT_EQ(LabelRows(), 0);
}

// Two labels are typed first, so rows 0 and 1 are held and row 2 is the one after. The order of
// the cases matters: index 3 is refused only while there are two labels, so it has to run before
// the case that adds the third.
TEST_F(BarsOfTypedColumns, ABarIsTypedOnlyIntoARowHeldOrTheOneAfter)
{
    ASSERT_EQ(TypeBar(0, "A", "1"), JsonValue(JsonObject{}));
    ASSERT_EQ(TypeBar(1, "B", "2"), JsonValue(JsonObject{}));
    // The indexes -1, 3, 2147483647 and 1e300 are refused alike, the last one because it fits no
    // integer. An unknown axis or interface gives the same DataError 2, not a ConnectError, since
    // the keys themselves are well formed.
    const struct {
        const char* what;
        JsonObject params;
        JsonValue expected;
    } cases[] = {
        {"two rows past the labels", {{"DataIndex", 3}}, JsonOf(R"({"DataError":2})")},
        {"far past the labels", {{"DataIndex", 2147483647.0}}, JsonOf(R"({"DataError":2})")},
        {"beyond the integers", {{"DataIndex", 1e300}}, JsonOf(R"({"DataError":2})")},
        {"negative", {{"DataIndex", -1}}, JsonOf(R"({"DataError":2})")},
        {"unknown axis", {{"AxisID", kNoAxis}}, JsonOf(R"({"DataError":2})")},
        {"unknown interface", {{"DataInterfaceID", kNoAxis}}, JsonOf(R"({"DataError":2})")},
        {"the row after the last", {{"DataIndex", 2}}, JsonValue(JsonObject{})},
        {"a row held", {{"DataIndex", 0}}, JsonValue(JsonObject{})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JsonObject params{{"Function", 21}, {"AxisID", yAxis}, {"DataInterfaceID", interfaceId},
                          {"DataIndex", 0}, {"UEDStringValueX", "C"}, {"UEDStringValueY", "3"}};
        for (const auto& [key, value] : c.params)
            params[key] = value;
        EXPECT_EQ(AskBarGraph(params), c.expected);
    }
    // Row 2 was added and row 0 overwritten, both with "C", while "B" in row 1 is untouched. A
    // refused case that had written anyway would show here as a further or changed label.
    EXPECT_EQ(AskBarGraph({{"Function", 31}}), JsonOf(R"({"XDataStrings":["C","B","C"]})"));
}

// The event names the graph as its sender and has an empty body, so the page learns only that
// labels changed and has to ask for them.
TEST_F(BarsOfTypedColumns, EveryLabelChangeTellsThePage)
{
    TypeBar(0, "A", "1");
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent("XAxisLabelsUpdated");
    ASSERT_TRUE(pushed.has_value());
    EXPECT_TRUE(pushed->body.empty());
    EXPECT_EQ(pushed->sender, IdText(bars->GetID()));
}

// The fixture already uses run 1, so the first answer is 2. Asking is not a mere query: the second
// request gives 3 although nothing was typed into run 2.
TEST_F(BarsOfTypedColumns, TheNextRunIsANewDataSetOfTheTypedValueColumn)
{
    EXPECT_EQ(AskBarGraph({{"Function", 33}}), JsonOf(R"({"RunNumber":2})"));
    EXPECT_EQ(AskBarGraph({{"Function", 33}}), JsonOf(R"({"RunNumber":3})"));
}

// Two refusals apart: with no Y axis at all the error is 21, and with an axis over a calculated
// column it is 4, because its rows are not typed and no new run can be started for them.
TEST_F(BarGraphTest, TheNextRunNeedsAYAxisOverATypedColumn)
{
    EXPECT_EQ(AskBarGraph({{"Function", 33}}), ConnectError(33, 21));
    ZData::IDataMeasurement* calculated = nullptr;
    OnEngine([&] { calculated = RecordedColumn(QStringLiteral("Doubled")); });
    ASSERT_NE(calculated, nullptr);
    AskBarGraph({{"Function", 2}, {"UnitType", 0}, {"PlotAreaID", kPlotArea},
                 {"MeasurementEUID", IdText(calculated->GetEUID())}});
    EXPECT_EQ(AskBarGraph({{"Function", 33}}), ConnectError(33, 4));
}

// The cases run in order on one graph. The bar is hidden first, so a 1 or "true" that was wrongly
// read as a boolean would make it visible again; only the last case, a real true, does so.
TEST_F(BarsOfTypedColumns, TheGhostBarTakesABooleanOnly)
{
    const struct {
        const char* what;
        JsonObject params;
        JsonValue expected;
        bool visibleAfter;
    } cases[] = {
        {"hide", {{"GhostBarVisible", false}}, JsonValue(JsonObject{}), false},
        {"number", {{"GhostBarVisible", 1}}, ConnectError(36, 33), false},
        {"text", {{"GhostBarVisible", "true"}}, ConnectError(36, 33), false},
        {"missing", {}, ConnectError(36, 33), false},
        {"show", {{"GhostBarVisible", true}}, JsonValue(JsonObject{}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JsonObject params = c.params;
        params["Function"] = 36;
        EXPECT_EQ(AskBarGraph(params), c.expected);
        EXPECT_EQ(bars->GhostBarVisible(), c.visibleAfter);
    }
}

// The X axis is first narrowed to 0 to 2 so that the five labels don't fit. Sending true must
// widen it even though the ghost bar is already visible by default.
TEST_F(BarsOfTypedColumns, ShowingTheGhostBarWidensTheXAxisPastTheLastLabel)
{
    for (int row = 0; row < 5; ++row)
        ASSERT_EQ(TypeBar(row, "L" + std::to_string(row), "1"), JsonValue(JsonObject{}));
    AskBarGraph({{"Function", 5}, {"AxisID", kXAxis}, {"AxisBoundsMinimum", 0}, {"AxisBoundsMaximum", 2}});
    AskBarGraph({{"Function", 36}, {"GhostBarVisible", true}});
    // Five labels and the absolute margin of one bar.
    EXPECT_DOUBLE_EQ(bars->XAxis().maximum, 6.0);
    const std::optional<AppTestSupport::DecodedEvent> pushed = m_page->WaitEvent("AxisBoundsChanged");
    EXPECT_TRUE(pushed.has_value());
}

// The rows hold -5, 5, 15, 25 and 35, from row * 10 - 5. Text labels have no numeric X, so X runs
// over the row numbers 0 to 4, and a visible ghost bar takes the next one, 5.
TEST_F(BarsOfTypedColumns, ExtentsOfATextLabelColumnCountTheGhostBar)
{
    for (int row = 0; row < 5; ++row)
        ASSERT_EQ(TypeBar(row, "L" + std::to_string(row), std::to_string(row * 10 - 5)), JsonValue(JsonObject{}));
    // The extent is taken from the interface's rows, so the five labels must have arrived there
    // first.
    ASSERT_TRUE(WaitFor([&] { return Interface()->GetInputSampleCount(0) == 5; }));
    for (const bool ghost : {true, false}) {
        SCOPED_TRACE(ghost);
        AskBarGraph({{"Function", 36}, {"GhostBarVisible", ghost}});
        ZDataValue xMinimum, xMaximum, yMinimum, yMaximum;
        OnEngine([&] { bars->GetDataInterfaceExtent(Interface(), 0, 4, xMinimum, xMaximum, yMinimum, yMaximum); });
        EXPECT_DOUBLE_EQ(xMinimum.ToDouble(), 0.0);
        EXPECT_DOUBLE_EQ(xMaximum.ToDouble(), ghost ? 5.0 : 4.0);
        // The numbers typed as bar values widen Y.
        EXPECT_DOUBLE_EQ(yMinimum.ToDouble(), -5.0);
        EXPECT_DOUBLE_EQ(yMaximum.ToDouble(), 35.0);
    }
    ZDataValue xMinimum, xMaximum, yMinimum, yMaximum;
    // First row 3 after last row 2 is an empty range. The X extent comes back inverted, with the
    // largest number as minimum and its negative as maximum, so that taking the minimum and
    // maximum with a real extent leaves the real one unchanged.
    OnEngine([&] { bars->GetDataInterfaceExtent(Interface(), 3, 2, xMinimum, xMaximum, yMinimum, yMaximum); });
    EXPECT_DOUBLE_EQ(xMinimum.ToDouble(), GraphTestSupport::kLargest);
    EXPECT_DOUBLE_EQ(xMaximum.ToDouble(), -GraphTestSupport::kLargest);
}

// A controller whose current run the test chooses.
class RunSevenControl final : public ZExperimentControl {
public:
    // Run 7 is the run that BarsOfARecordedRun records, so a stop reported through this control
    // concerns the interfaces that read it.
    ZNumberedObjectID GetCurrentRunId() const override { return ZNumberedObjectID(QStringLiteral("Run"), 7); }
};

// Beside the typed bars, two Y axes over one calculated column whose run 7
// holds three recorded values: two interfaces read the recorded run.
class BarsOfARecordedRun : public BarsOfTypedColumns {
protected:
    // The data set for run 7 is made before the interfaces are connected, so both bind to an
    // existing run. The values are appended only afterwards, as they would be during a recording.
    void SetUp() override
    {
        BarsOfTypedColumns::SetUp();
        OnEngine([&] {
            recorded = RecordedColumn(QStringLiteral("Recorded"));
            ASSERT_NE(recorded, nullptr);
            recorded->GetOrCreateDataSet(1, 7, QUuid());
            ASSERT_NE(recorded->FindDataSetByGroup(1, 7), nullptr);
        });
        // Two axes with one interface each over the same run: this is what lets the tests tell a
        // change made once for the recording from one made once per interface.
        for (int axis = 0; axis < 2; ++axis) {
            const JsonValue added = AskBarGraph({{"Function", 2}, {"UnitType", recorded->GetDataToken().GetUnitType()},
                                                 {"PlotAreaID", kPlotArea},
                                                 {"MeasurementEUID", IdText(recorded->GetEUID())}});
            ASSERT_TRUE(Member(added, "AxisID").IsString()) << WriteJsonText(added);
            const JsonValue connected = AskBarGraph({{"Function", 4}, {"RunNumber", 7}, {"SpecialRunNumber", 0},
                                                     {"AxisID", Member(added, "AxisID")},
                                                     {"MeasurementID", IdText(recorded->GetEUID())}});
            ASSERT_TRUE(Member(connected, "DataInterfaceID").IsString()) << WriteJsonText(connected);
        }
        // The run records while the bars show it; each interface tells the
        // bar graph of its new rows as it aligns them.
        OnEngine([&] {
            // AppendPoint and RemovePendingValues are reached through ZDataSet, not through the
            // interface that the lookup returns, hence the cast.
            auto* run = dynamic_cast<ZDataSet*>(recorded->FindDataSetByGroup(1, 7));
            ASSERT_NE(run, nullptr);
            run->AppendPoint(ZDataValue(0.0), ZDataValue(4.0));
            run->AppendPoint(ZDataValue(1.0), ZDataValue(5.0));
            // The preview bar: the sensor's newest value, not kept yet.
            ZDataValue preview(6.0);
            // Adds the Pending flag to the attributes the value already has. RemovePendingValues
            // later drops this third row and leaves the two kept ones.
            preview.SetAttributes(preview.GetAttributes() | ZDataValue::Pending);
            run->AppendPoint(ZDataValue(2.0), preview);
            // Tells the graph directly, once for each of its interfaces, including the one over
            // the typed column. The repeated notices for rows 0 to 2 must not add labels more than
            // once.
            for (ZData::IDataBundle* dataInterface : bars->DataInterfaces().values()) {
                ZData::ZBundleDataChangedEventArgs aligned(0, 2, 2, ZData::ZBundleDataChangedEventArgs::RowsAligned,
                                                           1, 0, false);
                bars->OnDataInterfaceDataChanged(*dataInterface, aligned);
            }
        });
    }
    // The recording ends: the preview value goes, then the state is idle.
    void StopRecording()
    {
        // Both steps run in one visit to the engine. By the time the graph hears of the stop the
        // run has two rows while the labels still number three, which is the surplus it has to
        // remove.
        OnEngine([&] {
            if (auto* run = dynamic_cast<ZDataSet*>(recorded->FindDataSetByGroup(1, 7)))
                run->RemovePendingValues();
            RunSevenControl control;
            ExperimentControls::ZExperimentControlEventArgs stopped(ZNumberedObjectID(), 2, 0, 1, 1, false);
            bars->OnRecordingStateChanged(control, stopped);
        });
    }
    JsonValue Labels() { return AskBarGraph({{"Function", 31}}); }

    ZData::IDataMeasurement* recorded = nullptr;
};

// Numbering starts at 1, so row 0 gets the template with 1 and row 2 the template with 3. There
// are three labels although two interfaces reported the same three rows.
TEST_F(BarsOfARecordedRun, RecordedValuesBeyondTheLabelsGetNumberedLabels)
{
    ASSERT_TRUE(WaitFor([&] { return bars->LabelBundle()->GetInputSampleCount(0u) >= 3; }));
    // Works on a copy, because replace changes the string it is called on.
    const QString first = QString(bars->LabelTemplate()).replace(QLatin1String("%1"), QLatin1String("1"));
    const QString third = QString(bars->LabelTemplate()).replace(QLatin1String("%1"), QLatin1String("3"));
    const JsonValue labels = Labels();
    ASSERT_TRUE(Member(labels, "XDataStrings").IsArray()) << WriteJsonText(labels);
    const JsonArray texts = Member(labels, "XDataStrings").AsArray();
    ASSERT_EQ(texts.size(), 3u) << WriteJsonText(labels);
    EXPECT_EQ(texts[0], JsonValue(first.toStdString()));
    EXPECT_EQ(texts[2], JsonValue(third.toStdString()));
}

// Three labels become two. Removing one label for each interface on the run would leave only one.
TEST_F(BarsOfARecordedRun, StoppingTheRecordingRemovesThePreviewLabelOnceForAllInterfaces)
{
    ASSERT_TRUE(WaitFor([&] { return bars->LabelBundle()->GetInputSampleCount(0u) >= 3; }));
    StopRecording();
    // Two interfaces read the run, yet only the preview's label goes.
    EXPECT_EQ(LabelRows(), 2) << WriteJsonText(Labels());
    // Nothing was added since: a second stop deletes nothing.
    StopRecording();
    EXPECT_EQ(LabelRows(), 2);
}

// Row 2 is the preview's label. Typing over it makes it the user's own, so the stop must keep it,
// although the recorded value it stood for is gone. The typed value 8 goes to run 1 and not to the
// recorded run.
TEST_F(BarsOfARecordedRun, ALabelTheUserTypedOverThePreviewLabelStays)
{
    ASSERT_TRUE(WaitFor([&] { return bars->LabelBundle()->GetInputSampleCount(0u) >= 3; }));
    ASSERT_EQ(TypeBar(2, "Mine", "8"), JsonValue(JsonObject{}));
    StopRecording();
    EXPECT_EQ(LabelRows(), 3);
    const JsonValue labels = Labels();
    ASSERT_TRUE(Member(labels, "XDataStrings").IsArray()) << WriteJsonText(labels);
    EXPECT_EQ(Member(labels, "XDataStrings").AsArray().back(), JsonValue(std::string("Mine")));
}

// A stop counts only when an interface reads the control's current run. Here none does, so the
// three labels stay, but the stop still ends the graph's memory of which label was the preview's.
TEST_F(BarsOfARecordedRun, AStopWithoutAnInterfaceOnTheCurrentRunKeepsTheLabels)
{
    ASSERT_TRUE(WaitFor([&] { return bars->LabelBundle()->GetInputSampleCount(0u) >= 3; }));
    OnEngine([&] {
        ZExperimentControl control;  // its current run is not 7
        ExperimentControls::ZExperimentControlEventArgs stopped(ZNumberedObjectID(), 2, 0, 1, 1, false);
        bars->OnRecordingStateChanged(control, stopped);
    });
    // The labels are unchanged, yet the graph now treats them as settled. The stop for run 7 that
    // follows would have removed one had it come first.
    EXPECT_EQ(LabelRows(), 3);
    // The labels of that recording are no longer the preview's.
    StopRecording();
    EXPECT_EQ(LabelRows(), 3);
}

// Connects to run 8 while the column has no data set, then makes the data set and connects again.
// The second request must return the same interface, now bound to the run, and not add a second
// one.
TEST_F(BarGraphTest, AnInterfaceConnectedBeforeItsRunWasRecordedTakesTheRun)
{
    ZData::IDataMeasurement* recorded = nullptr;
    OnEngine([&] { recorded = RecordedColumn(QStringLiteral("Later")); });
    ASSERT_NE(recorded, nullptr);
    const JsonValue added = AskBarGraph({{"Function", 2}, {"UnitType", recorded->GetDataToken().GetUnitType()},
                                         {"PlotAreaID", kPlotArea}, {"MeasurementEUID", IdText(recorded->GetEUID())}});
    const JsonValue axis = Member(added, "AxisID");
    // Returns only the interface id, or null if the connection was refused, so two calls can be
    // compared directly.
    const auto connect = [&](int run) {
        return Member(AskBarGraph({{"Function", 4}, {"RunNumber", run}, {"SpecialRunNumber", 0}, {"AxisID", axis},
                                   {"MeasurementID", IdText(recorded->GetEUID())}}),
                      "DataInterfaceID");
    };
    // The column has no data set yet: connected all the same, without one.
    const JsonValue early = connect(8);
    ASSERT_TRUE(early.IsString());
    OnEngine([&] { recorded->GetOrCreateDataSet(1, 8, QUuid()); });
    EXPECT_EQ(connect(8), early);
    ZData::IDataInfo* bound = nullptr;
    OnEngine([&] {
        const QUuid earlyId = QUuid::fromString(QString::fromStdString(early.AsString()));
        // Follows the interface's input 1 to the data set behind it. Any missing link leaves bound
        // null, so the check below fails cleanly instead of the engine following a null pointer.
        ZData::IDataBundle* bundle = bars->DataInterfaces().value(earlyId);
        ZData::IDataRead* upstream = bundle == nullptr ? nullptr : bundle->GetInputUpstream(1);
        bound = upstream == nullptr ? nullptr : upstream->GetDataInfo();
    });
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetDataGroupNumber(), 8);
}

// Saves the two shared ids and loads them back from several forms of the element. An id that is
// empty or absent in the element leaves the current one as it is.
TEST_F(BarGraphTest, TheWorkbookHoldsTheSharedColumnsAndNoAxisList)
{
    SetUpAxes(*bars);
    const QUuid label = BarGraphViewModel::DefaultLabelColumn();
    const QUuid value = BarGraphViewModel::DefaultValueColumn();
    ASSERT_FALSE(label.isNull());
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("ViewModel"));
    document.appendChild(element);
    OnEngine([&] { bars->SaveToXml(element); });
    // Exactly two children, one for each shared column; together with the missing YAxisList this
    // shows that the bar graph adds nothing else to its element.
    EXPECT_EQ(element.childNodes().count(), 2);
    const auto saved = [&element](const char* elementName, const char* attributeName) {
        return element.firstChildElement(QLatin1String(elementName)).attribute(QLatin1String(attributeName));
    };
    EXPECT_EQ(saved("DefaultMeasurementEUIDX", "MeasEUIDX"), label.toString(QUuid::WithBraces));
    EXPECT_EQ(saved("DefaultMeasurementEUIDY", "MeasEUIDY"), value.toString(QUuid::WithBraces));
    EXPECT_TRUE(element.firstChildElement(QStringLiteral("YAxisList")).isNull());

    // An id for which no column was made. The load takes it over all the same, so it is a value
    // that can only have come from the element.
    const QUuid otherValue = QUuid::createUuid();
    const struct {
        const char* what;
        QString xml;
        QUuid labelAfter;
        QUuid valueAfter;
    } cases[] = {
        {"both saved", "<ViewModel>" + QString(
             "<DefaultMeasurementEUIDX MeasEUIDX=\"%1\"/><DefaultMeasurementEUIDY MeasEUIDY=\"%2\"/>")
             .arg(label.toString(QUuid::WithBraces), value.toString(QUuid::WithBraces)) + "</ViewModel>",
         label, value},
        {"empty label attribute", QString("<ViewModel><DefaultMeasurementEUIDX MeasEUIDX=\"\"/>"
                                          "<DefaultMeasurementEUIDY MeasEUIDY=\"%1\"/></ViewModel>")
                                      .arg(otherValue.toString(QUuid::WithBraces)),
         label, otherValue},
        {"no elements", "<ViewModel/>", label, otherValue},
        {"attribute missing", "<ViewModel><DefaultMeasurementEUIDY/></ViewModel>", label, otherValue},
    };
    // Clears the ids left by SetUpAxes, so that the first document has to restore them. Without
    // this step the row "both saved" would pass even if loading did nothing.
    OnEngine([&] { bars->PrepareForReset(); });
    OnEngine([&] {
        QDomDocument first;
        first.setContent(cases[0].xml);
        bars->LoadFromXml(first.documentElement());
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnEngine([&] {
            QDomDocument loaded;
            ASSERT_TRUE(loaded.setContent(c.xml));
            bars->LoadFromXml(loaded.documentElement());
        });
        EXPECT_EQ(BarGraphViewModel::DefaultLabelColumn(), c.labelAfter);
        EXPECT_EQ(BarGraphViewModel::DefaultValueColumn(), c.valueAfter);
    }
}

}  // namespace

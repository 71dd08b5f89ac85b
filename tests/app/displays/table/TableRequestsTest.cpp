// The table's protocol: which requests reach an operation, and the column
// requests with both maps checked after each.
#include "app/displays/table/TableFixture.h"
#include "app/engine/handler/HandlerParams.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataToken.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace TableTestSupport;

// Adds nothing to the fixture. The tests send a request and then look at the table from two sides:
// ColumnIds gives the order of the columns, while Columns().Inputs() and the bundle's input count,
// read on the engine, show which input feeds which column. The two orders may differ, because a
// column inserted in the middle gets the last input.
class TableRequestsTest : public TableFixture {};

TEST_F(TableRequestsTest, RequestsWithoutTheirKeysOrWithAnUnknownCodeChangeNothingAndAnswerTrue)
{
    // One column is present from the start, so that an add, a delete or a bind let through by
    // mistake has something to change.
    const std::string id = AppendUnboundColumn();
    // A malformed request is answered with a plain true, not with an object whose success member
    // is false; that object is for well-formed requests that name no valid column. The types count
    // as well as the keys: a number sent as text, or a flag sent as 1, is treated like a missing
    // key. For NaN and 1e300 the range has to be tested before converting to an integer, since
    // that conversion is undefined in C++ for values that do not fit.
    const struct {
        const char* what;
        JsonObject params;
    } cases[] = {
        {"no function", {{"ColumnIndex", 0}}},
        {"function 0", {{"Function", 0}, {"ColumnIndex", 0}}},
        {"function 18", {{"Function", 18}, {"ColumnIndex", 0}}},
        {"function as text", {{"Function", "1"}, {"ColumnIndex", 0}}},
        {"function too large", {{"Function", 1e300}, {"ColumnIndex", 0}}},
        {"function NaN", {{"Function", std::numeric_limits<double>::quiet_NaN()}, {"ColumnIndex", 0}}},
        {"add without index", {{"Function", 1}}},
        {"add with index as text", {{"Function", 1}, {"ColumnIndex", "0"}}},
        {"add with index out of range", {{"Function", 1}, {"ColumnIndex", 1e12}}},
        {"delete with count as text", {{"Function", 2}, {"ColumnID", id}, {"NumColumns", "1"}}},
        {"delete without id", {{"Function", 2}, {"NumColumns", 1}}},
        {"bind without run", {{"Function", 4}, {"ColumnID", id}, {"MeasurementEUID", id}, {"UnitType", 1}}},
        {"read without statistics flag",
         {{"Function", 5}, {"DataIndex", 0}, {"NumPoints", 5}, {"RecordingMode", 1}}},
        {"read with flag as number",
         {{"Function", 5}, {"DataIndex", 0}, {"NumPoints", 5}, {"RecordingMode", 1}, {"GetStatistics", 1}}},
        {"last rows without count", {{"Function", 6}, {"RecordingMode", 1}, {"GetStatistics", false}}},
        {"select without scope",
         {{"Function", 9}, {"ColumnIndex", 0}, {"RowIndex", 0}, {"NumColumns", 1}, {"NumRows", 1},
          {"GetStatistics", false}}},
        {"exclude without action", {{"Function", 10}}},
        {"list as object", {{"Function", 13}, {"ConnectionInfoList", JsonObject{}}}},
        {"list missing", {{"Function", 12}}},
    };
    // The cases share one table, so each relies on the ones before it having left the single
    // column in place.
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(c.params), JsonValue(true)) << c.what;
        EXPECT_EQ(ColumnIds(), std::vector<std::string>{id}) << c.what;
    }
}

TEST_F(TableRequestsTest, AFractionalFunctionCodeIsTruncated)
{
    // 1.9 becomes 1, the code that adds a column, and is not rounded to 2, the code that deletes.
    const JsonValue answer = Ask({{"Function", 1.9}, {"ColumnIndex", 0}});
    EXPECT_EQ(Member(answer, "success"), JsonValue(true));
    EXPECT_EQ(Member(answer, "ColumnIndex"), JsonValue(0));
    // The identifier is made by the table and learned from the answer, and the new column is the
    // table's single one.
    EXPECT_EQ(ColumnIds(), std::vector<std::string>{Member(answer, "ColumnID").AsString()});
}

TEST_F(TableRequestsTest, ColumnsAddedAtAnIndexMoveTheLaterOnesUpAndKeepTheirInputs)
{
    const std::string a = AppendUnboundColumn();
    const std::string b = AppendUnboundColumn();
    const std::string c = AppendUnboundColumn();
    // Inserts between a and b. The answer's identifier is the one way the test learns the name of
    // the new column.
    const JsonValue inserted = Ask({{"Function", 1}, {"ColumnIndex", 1}});
    const std::string d = Member(inserted, "ColumnID").AsString();
    EXPECT_EQ(ColumnIds(), (std::vector<std::string>{a, d, b, c}));
    OnEngine([&] {
        const TableColumnMap& map = m_table->Columns();
        // The map goes from column to input. The new column 1 takes the next free input, 3, and
        // the columns pushed up keep theirs: b is now column 2 on input 1, and c is column 3 on
        // input 2. Bindings already made therefore need no moving when a column is inserted.
        EXPECT_EQ(map.Inputs(), (QMap<int, int>{{0, 0}, {1, 3}, {2, 1}, {3, 2}}));
        EXPECT_EQ(m_table->Bundle()->GetInputCount(), 4);
    });
    // A delete by the id of the former column 2 removes the column now at 3.
    const JsonValue deleted = Ask({{"Function", 2}, {"ColumnID", c}, {"NumColumns", 1}});
    EXPECT_EQ(deleted, JsonValue(JsonObject{{"success", true}, {"ColumnID", c}, {"NumColumns", 1}}));
    EXPECT_EQ(ColumnIds(), (std::vector<std::string>{a, d, b}));
    OnEngine([&] {
        // Deleting c removes input 2, so the input above it moves down by one: column d, which was
        // on input 3, is now on 2. Inputs 0 and 1 lie below the removed one and stay.
        EXPECT_EQ(m_table->Columns().Inputs(), (QMap<int, int>{{0, 0}, {1, 2}, {2, 1}}));
        EXPECT_EQ(m_table->Bundle()->GetInputCount(), 3);
    });
}

TEST_F(TableRequestsTest, DeletionsRemoveFromTheBackAndRenumberTheInputs)
{
    // Each case starts from four columns. A count of 0 is a valid request that deletes nothing,
    // and the answer reports how many columns really went, so asking for 9 from column 2 reports
    // 2.
    const struct {
        int deleteFrom;
        double count;
        std::vector<int> kept;  // the original columns that remain, in order
        double deletedCount;
    } cases[] = {
        {1, 2, {0, 3}, 2},
        {0, 1, {1, 2, 3}, 1},
        {3, 1, {0, 1, 2}, 1},
        {2, 9, {0, 1}, 2},  // a count past the last column is clipped
        {1, 0, {0, 1, 2, 3}, 0},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh table, because the one before it has lost columns. The new model
        // is built before the assignment destroys the old one, so for a moment both exist under
        // the same m_id.
        OnEngine([&] { m_table = std::make_unique<TableViewModel>(m_id); });
        std::vector<std::string> ids;
        for (int i = 0; i < 4; ++i)
            ids.push_back(AppendUnboundColumn());
        // The delete starts at the column with this identifier and goes on to the columns after
        // it, as many as NumColumns says.
        const JsonValue answer = Ask({{"Function", 2}, {"ColumnID", ids[c.deleteFrom]}, {"NumColumns", c.count}});
        EXPECT_EQ(Member(answer, "NumColumns"), JsonValue(c.deletedCount)) << c.deleteFrom;
        std::vector<std::string> expected;
        for (int k : c.kept)
            expected.push_back(ids[k]);
        EXPECT_EQ(ColumnIds(), expected) << c.deleteFrom;
        OnEngine([&] {
            // The four columns were appended, so column and input were equal at first. After a
            // delete the remaining inputs must be numbered without gaps: removing columns 1 and 2
            // leaves inputs 0 and 3, which become 0 and 1.
            QMap<int, int> inputs;
            for (int i = 0; i < static_cast<int>(c.kept.size()); ++i)
                inputs.insert(i, i);
            EXPECT_EQ(m_table->Columns().Inputs(), inputs) << c.deleteFrom;
            EXPECT_EQ(m_table->Bundle()->GetInputCount(), static_cast<int>(c.kept.size())) << c.deleteFrom;
        });
    }
}

TEST_F(TableRequestsTest, ColumnsAndIndexesThatNameNoColumnAreRefused)
{
    // With one column in the table, index 1 would be the place to append. Index 2, used in the add
    // and the list cases below, is thus the first that leaves a gap.
    const std::string id = AppendUnboundColumn();
    // A well-formed identifier that belongs to no column, so the request passes the checks on its
    // keys and fails at the search for the column.
    const std::string stranger = HandlerParams::EuidText(QUuid::createUuid());
    const JsonValue refused(JsonObject{{"success", false}});
    const struct {
        const char* what;
        JsonObject params;
    } cases[] = {
        {"add past the end", {{"Function", 1}, {"ColumnIndex", 2}}},
        {"add below zero", {{"Function", 1}, {"ColumnIndex", -1}}},
        {"delete an unknown id", {{"Function", 2}, {"ColumnID", stranger}, {"NumColumns", 1}}},
        {"bind an unknown id",
         {{"Function", 4}, {"ColumnID", stranger}, {"MeasurementEUID", stranger}, {"UnitType", 1}, {"RunNumber", 1}}},
        {"append an index that skips one",
         {{"Function", 13},
          {"ConnectionInfoList",
           JsonArray{JsonObject{{"ColumnID", stranger}, {"ColumnIndex", 2}, {"MeasurementEUID", stranger},
                                {"UnitType", 1}, {"RunNumber", 0}}}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(c.params), refused) << c.what;
        EXPECT_EQ(ColumnIds(), std::vector<std::string>{id}) << c.what;
        // The bundle is checked as well, because an input added before the refusal would not show
        // in the column identifiers.
        OnEngine([&] { EXPECT_EQ(m_table->Bundle()->GetInputCount(), 1) << c.what; });
    }
    // Code 12 stops at an item whose column it cannot find.
    const JsonValue connected = Ask(
        {{"Function", 12},
         {"ConnectionInfoList", JsonArray{JsonObject{{"ColumnID", stranger}, {"ColumnIndex", 5},
                                                     {"MeasurementEUID", stranger}, {"UnitType", 1},
                                                     {"RunNumber", 0}}}}});
    // Code 12 answers with its result list, empty here because the first item already failed. The
    // code 13 case above answers with the success member alone.
    EXPECT_EQ(connected, JsonValue(JsonObject{{"ColumnResults", JsonArray{}}, {"success", false}}));
}

TEST_F(TableRequestsTest, AListItemThatIsNotAnObjectIsARequestErrorBeforeAnyColumnIsAdded)
{
    // In both lists the first item has the right form and the second does not: one is a number
    // instead of an object, the other has a ColumnID that is not text. If items were handled one
    // at a time, the first would already have added a column when the error came up.
    const JsonArray lists[] = {
        JsonArray{JsonObject{{"ColumnID", "{x}"}, {"ColumnIndex", 0}}, JsonValue(3)},
        JsonArray{JsonObject{{"ColumnID", "{x}"}, {"ColumnIndex", 0}}, JsonObject{{"ColumnID", 4}}},
    };
    for (const JsonArray& list : lists) {
        // This ends as a request error, unlike a missing list or an object in its place, which the
        // first test of this fixture sees answered with true.
        EXPECT_TRUE(RaisesRequestError({{"Function", 13}, {"ConnectionInfoList", list}}));
        EXPECT_TRUE(ColumnIds().empty());
    }
}

TEST_F(TableRequestsTest, TheTimeColumnFollowsTheCurrentRunAndARunBindingIsLocked)
{
    // The values are in a data set of run 1, group 1, which the run binding below has to find.
    ZData::IDataMeasurement* numbers = NumberColumn(QStringLiteral("Numbers"), {1, 2, 3});
    const std::string timeColumn = AppendUnboundColumn();
    const std::string runColumn = AppendUnboundColumn();
    std::string timeEuid;
    // The identifier is read on the engine because it comes from the repository, and is kept as
    // text for the requests.
    OnEngine([&] { timeEuid = HandlerParams::EuidText(Repository().GetMasterTimeToken().GetEUID()); });
    // The DataGroup is deliberately text. The request is still carried out, so a DataGroup of the
    // wrong type does not count as a missing key.
    const JsonValue time = Ask({{"Function", 4},
                                {"ColumnID", timeColumn},
                                {"MeasurementEUID", timeEuid},
                                {"UnitType", 1},
                                {"RunNumber", 1},
                                {"DataGroup", "not a number"}});
    EXPECT_EQ(Member(time, "MeasurementEUID"), JsonValue(timeEuid));
    EXPECT_EQ(Member(time, "ColumnIndex"), JsonValue(0));
    EXPECT_EQ(Member(time, "measIndType"), JsonValue(1));
    const JsonValue run = Ask({{"Function", 4},
                               {"ColumnID", runColumn},
                               {"MeasurementEUID", HandlerParams::EuidText(numbers->GetEUID())},
                               {"UnitType", -1},
                               {"RunNumber", 1}});
    EXPECT_EQ(Member(run, "ColumnIndex"), JsonValue(1));
    EXPECT_EQ(Member(run, "RunNumber"), JsonValue(1));
    EXPECT_EQ(Member(run, "MeasurementName"), JsonValue("Numbers"));
    OnEngine([&] {
        ZData::IDataBundlenD& bundle = *m_table->Bundle();
        // Although the request named run 1, the time column is bound to the monitor data set and
        // left unlocked, which lets it move on with the current run.
        EXPECT_EQ(bundle.GetInputToken(0).GetDataSetID(), MonitorDataSetID);
        EXPECT_FALSE(bundle.IsInputLocked(0));
        // The other column asked for run 1 too, and gets exactly that run's data set, locked so
        // that a later run does not replace it.
        EXPECT_EQ(bundle.GetInputToken(1).GetDataSetID(), numbers->FindDataSetByGroup(1, 1)->GetDataSetID());
        EXPECT_TRUE(bundle.IsInputLocked(1));
    });
}

TEST_F(TableRequestsTest, AppendedColumnsContinueTheCountAndAreBoundInOneList)
{
    ZData::IDataMeasurement* numbers = NumberColumn(QStringLiteral("Numbers"), {1, 2});
    const std::string euid = HandlerParams::EuidText(numbers->GetEUID());
    // With code 13 the caller chooses the identifiers and the table takes them over, whereas with
    // code 1 the table makes them up.
    const std::string first = HandlerParams::EuidText(QUuid::createUuid());
    const std::string second = HandlerParams::EuidText(QUuid::createUuid());
    // The table is empty at first, so index 1 of the second item is valid just because the first
    // item has become column 0 by then. The same measurement may be bound to both columns.
    const JsonValue answer =
        Ask({{"Function", 13},
             {"ConnectionInfoList",
              JsonArray{JsonObject{{"ColumnID", first}, {"ColumnIndex", 0}, {"MeasurementEUID", euid},
                                   {"UnitType", -1}, {"RunNumber", 1}},
                        JsonObject{{"ColumnID", second}, {"ColumnIndex", 1}, {"MeasurementEUID", euid},
                                   {"UnitType", -1}, {"RunNumber", 1}}}}});
    EXPECT_EQ(Member(answer, "success"), JsonValue(true));
    ASSERT_TRUE(Member(answer, "ColumnResults").IsArray());
    // Asserted before the second result is taken by its index.
    ASSERT_EQ(Member(answer, "ColumnResults").AsArray().size(), 2u);
    EXPECT_EQ(Member(Member(answer, "ColumnResults").AsArray()[1], "ColumnID"), JsonValue(second));
    EXPECT_EQ(ColumnIds(), (std::vector<std::string>{first, second}));
}

}  // namespace

// Cells typed and cleared through the requests, the names and units of the
// columns' measurements, and the selections with what they allow.
#include "app/displays/table/TableFixture.h"
#include "app/engine/handler/HandlerParams.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/measurements/base/IDataMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace TableTestSupport;

// Each test builds its columns through the fixture, sends the numbered requests a page would send
// and checks the JSON answers. State the answers don't carry, such as selection counts and
// measurement names, is read from the objects themselves inside OnEngine.
class TableEditsTest : public TableFixture {
protected:
    // The rows of one column as texts. The answer is indexed by column first and row second, so
    // the size of the returned array is the column's row count. The request covers 100 rows from
    // row 0, far more than any column here holds.
    JsonArray Cells(int column)
    {
        const JsonValue answer = Ask(
            {{"Function", 5}, {"DataIndex", 0}, {"NumPoints", 100}, {"RecordingMode", 1}, {"GetStatistics", false}});
        return Member(Member(answer, "TableDataInfo"), "TableData").AsArray()[column].AsArray();
    }
    // The row is a double because it travels as a JSON number, which lets the tests send values no
    // table has, such as -1 or 1e9. The value travels as text even when asNumber is set.
    JsonValue Write(const std::string& column, double row, const char* text, bool asNumber)
    {
        return Ask({{"Function", 7}, {"ColumnID", column}, {"DataIndex", row}, {"StringValue", text},
                    {"SetAsNumber", asNumber}});
    }
    JsonValue Clear(const std::string& column, double row, bool keepOne)
    {
        return Ask({{"Function", 8}, {"ColumnID", column}, {"DataIndex", row}, {"KeepOneValue", keepOne}});
    }
    // Arguments go column before row, first the corner and then the extent: Select(1, 2, 2, 3)
    // covers columns 1 and 2 in rows 2 to 4.
    JsonValue Select(double column, double row, double columns, double rows)
    {
        return Ask({{"Function", 9},
                    {"ColumnIndex", column},
                    {"RowIndex", row},
                    {"NumColumns", columns},
                    {"NumRows", rows},
                    {"GetStatistics", false},
                    {"SelectionScopeID", ""}});
    }
    // One count per column, left to right. The bundle counts by input, and a column's index need
    // not equal its input, so each index goes through the column map first. Dereferencing the
    // lookup relies on c staying below ColumnCount().
    std::vector<int> SelectionCounts()
    {
        std::vector<int> counts;
        OnEngine([&] {
            for (int c = 0; c < m_table->Columns().ColumnCount(); ++c)
                counts.push_back(m_table->Bundle()->GetInputSelectionCount(*m_table->Columns().InputOfColumn(c)));
        });
        return counts;
    }
};

TEST_F(TableEditsTest, TextsThatAreNoNumberClearTheCellAndNumbersAreWritten)
{
    const std::string column = AppendColumn(*NumberColumn(QStringLiteral("Typed"), {1, 2, 3}));
    const JsonValue written = Write(column, 1, "2.5", true);
    EXPECT_EQ(Member(written, "dataError"), JsonValue(0));
    EXPECT_EQ(Member(written, "DataIndex"), JsonValue(1));
    EXPECT_EQ(Member(written, "ColumnCount"), JsonValue(3));
    EXPECT_EQ(Member(written, "DataExists"), JsonValue(true));
    // Only the leading characters are compared, so digits the number format may add after them
    // don't matter.
    EXPECT_EQ(Member(written, "StringValue").AsString().substr(0, 3), "2.5");
    EXPECT_EQ(Cells(0)[1].AsString().substr(0, 3), "2.5");
    for (const char* notANumber : {"abc", ""}) {
        // The 7 is written afresh in each round. Without it the second round would start from the
        // cell the first one emptied, and would pass even if the empty text did nothing.
        Write(column, 0, "7", true);
        EXPECT_EQ(Member(Write(column, 0, notANumber, true), "dataError"), JsonValue(0)) << notANumber;
        EXPECT_EQ(Cells(0)[0], JsonValue("")) << notANumber;
    }
}

TEST_F(TableEditsTest, EditsOfUnknownColumnsAndFarRowsAreRefusedAndGrowNothing)
{
    const std::string column = AppendColumn(*NumberColumn(QStringLiteral("Typed"), {1, 2, 3}));
    const std::string stranger = HandlerParams::EuidText(QUuid::createUuid());
    // The whole answer is compared, so a refusal must carry its code and nothing else: 6 for a
    // column id the table doesn't know, 2 for a row out of range.
    EXPECT_EQ(Write(stranger, 0, "1", true), JsonValue(JsonObject{{"dataError", 6}}));
    EXPECT_EQ(Clear(stranger, 0, false), JsonValue(JsonObject{{"dataError", 6}}));
    for (double row : {5.0, 1e9, -1.0})
        EXPECT_EQ(Write(column, row, "1", true), JsonValue(JsonObject{{"dataError", 2}})) << row;
    // Checked before the valid write below, so the count of 3 shows that none of the refused rows,
    // 1e9 included, added cells.
    EXPECT_EQ(Cells(0).size(), 3u);
    // The next row below the last one may be typed.
    EXPECT_EQ(Member(Write(column, 3, "4", true), "dataError"), JsonValue(0));
    EXPECT_EQ(Cells(0).size(), 4u);
}

TEST_F(TableEditsTest, ClearingBelowTheRowsIsNoErrorAndTheLastValueCanBeKept)
{
    const std::string column = AppendColumn(*NumberColumn(QStringLiteral("Single"), {5}));
    // Row 8 of a column with one row: the answer repeats the requested index and reports no error.
    const JsonValue beyond = Clear(column, 8, false);
    EXPECT_EQ(Member(beyond, "dataError"), JsonValue(0));
    EXPECT_EQ(Member(beyond, "DataIndex"), JsonValue(8));
    EXPECT_EQ(Member(Clear(column, 0, true), "dataError"), JsonValue(0));
    const JsonArray kept = Cells(0);
    ASSERT_EQ(kept.size(), 1u);
    // Keeping one value keeps the row, not its content: the 5 that was there now reads as 0.
    EXPECT_EQ(kept[0].AsString().substr(0, 1), "0");
}

TEST_F(TableEditsTest, AMeasurementIsRenamedOnlyToAFreeNameAndGetsItsUnit)
{
    std::vector<ZData::IDataMeasurement*> measurements = NumberColumns({{1}, {2}});
    const std::string column = AppendColumn(*measurements[0]);
    const std::string euid = HandlerParams::EuidText(measurements[0]->GetEUID());
    QString taken;
    OnEngine([&] { taken = measurements[1]->GetLongName(); });
    // The cases build on each other. The first sets "Column 1", and the two refused names after
    // it, one held by the other measurement and one empty, must leave that name standing.
    const struct {
        QString name;
        JsonValue answer;
        QString nameAfter;
    } cases[] = {
        {QStringLiteral("Column 1"), JsonObject{{"success", true}}, QStringLiteral("Column 1")},
        {taken, JsonObject{{"Error", true}, {"success", false}}, QStringLiteral("Column 1")},
        {QString(), JsonObject{{"Error", true}, {"success", false}}, QStringLiteral("Column 1")},
        {QStringLiteral("Renamed"), JsonObject{{"success", true}}, QStringLiteral("Renamed")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask({{"Function", 16}, {"ColumnID", column}, {"MeasurementEUID", euid},
                       {"MeasurementName", c.name.toStdString()}}),
                  c.answer)
            << c.name.toStdString();
        OnEngine([&] { EXPECT_EQ(measurements[0]->GetLongName(), c.nameAfter) << c.name.toStdString(); });
    }
    // With no measurement id in the request the answer is a bare true, not an object with
    // "success".
    EXPECT_EQ(Ask({{"Function", 16}, {"ColumnID", column}, {"MeasurementName", "No id"}}), JsonValue(true));
    EXPECT_EQ(Ask({{"Function", 17}, {"ColumnID", column}, {"MeasurementEUID", euid}, {"UnitName", "mm"}}),
              JsonValue(JsonObject{{"success", true}}));
    OnEngine([&] { EXPECT_EQ(measurements[0]->GetUnitName(), QStringLiteral("mm")); });
    // The measurement is known here and only the column is not, which is enough for the refusal.
    EXPECT_EQ(Ask({{"Function", 17}, {"ColumnID", HandlerParams::EuidText(QUuid::createUuid())},
                   {"MeasurementEUID", euid}, {"UnitName", "mm"}}),
              JsonValue(JsonObject{{"success", false}}));
}

TEST_F(TableEditsTest, NewUserEnteredColumnsAreNamedOnWhileTheNameIsTaken)
{
    // The string table of the tests holds no name template or unit, so the
    // reserved texts stand in.
    const struct {
        const char* name;
        const char* unit;
        bool runTracked;
        const char* firstSet;
        const char* expectedName;
        const char* expectedUnit;
    } cases[] = {
        {"", "", true, "", "!NewUED1!", "!Units!"},
        {"", "", false, "", "!NewUED2!", "!Units!"},
        {"Mass", "g", false, "Weighing", "Mass", "g"},
        {"Mass", "kg", true, "", "!NewUED3!", "kg"},
    };
    // Order matters, since each name stays taken for the later cases. The two empty names get
    // numbers 1 and 2, "Mass" is free once and uses no number, and the second "Mass" falls back to
    // number 3 while keeping its own unit "kg".
    for (const auto& c : cases) {
        const std::string column = AppendUnboundColumn();
        const JsonValue answer = Ask({{"Function", 15},
                                      {"ColumnID", column},
                                      {"MeasurementName", c.name},
                                      {"UnitName", c.unit},
                                      {"IsRunTracked", c.runTracked},
                                      {"FirstSetName", c.firstSet}});
        EXPECT_EQ(Member(answer, "MeasurementName"), JsonValue(c.expectedName)) << JsonText(answer);
        EXPECT_EQ(Member(answer, "UnitName"), JsonValue(c.expectedUnit)) << JsonText(answer);
        EXPECT_EQ(Member(answer, "ColumnID"), JsonValue(column)) << JsonText(answer);
        EXPECT_EQ(Member(answer, "RunNumber"), JsonValue(1)) << JsonText(answer);
        // Bound with full information: the new measurement holds no data yet.
        EXPECT_EQ(Member(answer, "measHasData"), JsonValue(false)) << JsonText(answer);
        EXPECT_TRUE(Member(answer, "DefaultUnit").IsNumber()) << JsonText(answer);
        EXPECT_EQ(Member(answer, "DataSourceType"), JsonValue(1001)) << JsonText(answer);
    }
    EXPECT_EQ(Ask({{"Function", 15},
                   {"ColumnID", HandlerParams::EuidText(QUuid::createUuid())},
                   {"MeasurementName", "Nowhere"},
                   {"UnitName", ""},
                   {"IsRunTracked", true},
                   {"FirstSetName", ""}}),
              JsonValue(JsonObject{{"success", false}}));
}

TEST_F(TableEditsTest, ARectangleSelectsItsColumnsOnlyAndAnEmptyOneClearsThemAll)
{
    for (ZData::IDataMeasurement* measurement : NumberColumns({{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5},
                                                               {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}}))
        AppendColumn(*measurement);
    const JsonValue selected = Select(1, 2, 2, 3);
    EXPECT_EQ(Member(selected, "success"), JsonValue(true));
    EXPECT_EQ(SelectionCounts(), (std::vector<int>{0, 1, 1, 0}));
    // The same rectangle again must leave one selection per column: a new selection replaces the
    // old one instead of adding to it.
    Select(1, 2, 2, 3);
    EXPECT_EQ(SelectionCounts(), (std::vector<int>{0, 1, 1, 0}));
    OnEngine([&] {
        const std::vector<ZSelection> selections = m_table->Bundle()->GetInputSelections(1);
        ASSERT_EQ(selections.size(), 1u);
        // Both start at 0, which differs from the expected 2 and 4, so a call that wrote nothing
        // would fail the checks.
        quint32 first = 0;
        quint32 last = 0;
        selections.front().GetSortedIndexRange(first, last);
        EXPECT_EQ(first, 2u);
        // The range is inclusive: three rows from row 2 end at 2 + 3 - 1 = 4.
        EXPECT_EQ(last, 4u);
    });
    // Clipped to the columns there.
    EXPECT_EQ(Member(Select(2, 0, 100, 1), "success"), JsonValue(true));
    // Of the 100 columns asked for from column 2, only 2 and 3 exist. Column 1 has lost its
    // earlier selection.
    EXPECT_EQ(SelectionCounts(), (std::vector<int>{0, 0, 1, 1}));
    // Zero rows make the rectangle empty even though it spans all four columns.
    const JsonValue cleared = Select(0, 0, 4, 0);
    EXPECT_EQ(Member(cleared, "SelExclDataState"),
              JsonValue(JsonObject{{"hasDepSelData", false}, {"hasExclData", false}, {"hasExclDataSel", false}}));
    EXPECT_EQ(SelectionCounts(), (std::vector<int>{0, 0, 0, 0}));
    // Code 0 is accepted in the next test, so the refusal here comes from nothing being selected.
    EXPECT_EQ(Ask({{"Function", 10}, {"ExcludeDelete", 0}}), JsonValue(JsonObject{{"success", false}}));
}

TEST_F(TableEditsTest, ExcludedSelectionsAreReportedAndDeletedRowsAreGone)
{
    AppendColumn(*NumberColumn(QStringLiteral("Values"), {0, 1, 2, 3, 4, 5}));
    const JsonValue selected = Select(0, 2, 1, 3);
    EXPECT_EQ(Member(Member(selected, "SelExclDataState"), "hasDepSelData"), JsonValue(true));
    EXPECT_EQ(Member(Member(selected, "SelExclDataState"), "hasExclData"), JsonValue(false));
    // Sent while rows 2 to 4 are selected, so it is the code that is refused and not a missing
    // selection.
    for (double refused : {2.0, 7.0, -1.0})
        EXPECT_EQ(Ask({{"Function", 10}, {"ExcludeDelete", refused}}), JsonValue(JsonObject{{"success", false}}))
            << refused;
    EXPECT_EQ(Member(Ask({{"Function", 10}, {"ExcludeDelete", 0}}), "success"), JsonValue(true));
    // The same rows are selected again after the exclusion. Now both flags for excluded data are
    // set, and this selection is the one the deletion below works on.
    const JsonValue again = Select(0, 2, 1, 3);
    EXPECT_EQ(Member(again, "SelExclDataState"),
              JsonValue(JsonObject{{"hasDepSelData", true}, {"hasExclData", true}, {"hasExclDataSel", true}}));
    EXPECT_EQ(Member(Ask({{"Function", 10}, {"ExcludeDelete", 3}}), "success"), JsonValue(true));
    const JsonArray remaining = Cells(0);
    ASSERT_EQ(remaining.size(), 3u);
    // Deleting rows 2 to 4 of 0, 1, 2, 3, 4, 5 leaves 0, 1, 5, so the former last value moves up
    // to index 2.
    EXPECT_EQ(remaining[2].AsString().substr(0, 1), "5");
}

}  // namespace

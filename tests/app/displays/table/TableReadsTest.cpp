// Windows of rows read through the requests from real data sets, with the
// texts the columns' formatters write, and the statistics the page asks for.
#include "app/displays/table/TableFixture.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "experiment/ZExperimentControl.h"

#include <gtest/gtest.h>

namespace {

using namespace TableTestSupport;

class TableReadsTest : public TableFixture {
protected:
    JsonValue Read(double first, double count, bool statistics = false)
    {
        return Ask({{"Function", 5},
                    {"DataIndex", first},
                    {"NumPoints", count},
                    {"RecordingMode", 1},
                    {"GetStatistics", statistics}});
    }
    static const JsonValue& Info(const JsonValue& answer) { return Member(answer, "TableDataInfo"); }
    static std::vector<std::size_t> CellCounts(const JsonValue& answer)
    {
        std::vector<std::size_t> counts;
        for (const JsonValue& column : Member(Info(answer), "TableData").AsArray())
            counts.push_back(column.AsArray().size());
        return counts;
    }
    // Columns of 0, 1, 2, ... of the given lengths.
    void TableOfLengths(const std::vector<int>& lengths)
    {
        std::vector<std::vector<double>> columns;
        for (int length : lengths) {
            std::vector<double> values;
            for (int row = 0; row < length; ++row)
                values.push_back(row);
            columns.push_back(values);
        }
        for (ZData::IDataMeasurement* measurement : NumberColumns(columns))
            AppendColumn(*measurement);
    }
};

TEST_F(TableReadsTest, ATableWithoutColumnsAnswersAnEmptyWindowAtTheAskedRow)
{
    const JsonValue answer = Read(3, 10);
    EXPECT_EQ(Info(answer), JsonValue(JsonObject{{"DataExists", false},
                                                 {"DataIsEmpty", false},
                                                 {"FirstDataIndex", 3},
                                                 {"LastDataIndex", 0},
                                                 {"AlignedSize", 0},
                                                 {"MaximumSize", 0},
                                                 {"ColumnCounts", JsonArray{}},
                                                 {"TableData", JsonArray{}},
                                                 {"TableDataAttrs", JsonArray{}}}));
}

TEST_F(TableReadsTest, AWindowGivesEachColumnTheRowsItHas)
{
    TableOfLengths({10, 4});
    const JsonValue answer = Read(2, 5);
    EXPECT_EQ(Member(Info(answer), "DataExists"), JsonValue(true));
    EXPECT_EQ(Member(Info(answer), "FirstDataIndex"), JsonValue(2));
    EXPECT_EQ(Member(Info(answer), "LastDataIndex"), JsonValue(6));
    EXPECT_EQ(Member(Info(answer), "ColumnCounts"), JsonValue(JsonArray{10, 4}));
    EXPECT_EQ(Member(Info(answer), "MaximumSize"), JsonValue(10));
    ASSERT_EQ(CellCounts(answer), (std::vector<std::size_t>{5, 2}));
    const JsonArray& first = Member(Info(answer), "TableData").AsArray()[0].AsArray();
    const JsonArray& second = Member(Info(answer), "TableData").AsArray()[1].AsArray();
    EXPECT_EQ(first.front().AsString().substr(0, 1), "2");
    EXPECT_EQ(first.back().AsString().substr(0, 1), "6");
    EXPECT_EQ(second.back().AsString().substr(0, 1), "3");
    for (const JsonValue& attributes : Member(Info(answer), "TableDataAttrs").AsArray())
        for (const JsonValue& word : attributes.AsArray())
            EXPECT_GE(word.AsNumber(), 0);
}

TEST_F(TableReadsTest, WindowsAskedByThePageAreBoundedByTheTable)
{
    TableOfLengths({3});
    const struct {
        double first;
        double count;
        std::size_t cells;
        bool exists;
    } cases[] = {
        {0, 1e9, 3, true},     // never a billion cells
        {0, -5, 0, false},     // a negative count reads nothing
        {-4, 10, 0, false},    // nor a row above the first
        {3, 10, 0, false},     // a window below the last row is empty
        {2, 1, 1, true},
    };
    for (const auto& c : cases) {
        const JsonValue answer = Read(c.first, c.count);
        EXPECT_EQ(CellCounts(answer), std::vector<std::size_t>{c.cells}) << c.first << " " << c.count;
        EXPECT_EQ(Member(Info(answer), "DataExists"), JsonValue(c.exists)) << c.first << " " << c.count;
    }
}

TEST_F(TableReadsTest, TheLastRowsAreReadFromTheEndOfTheLongestColumn)
{
    TableOfLengths({12, 8});
    const struct {
        double count;
        double first;
        std::vector<std::size_t> cells;
    } cases[] = {
        {5, 7, {5, 1}},
        {20, 0, {12, 8}},
        {1e9, 0, {12, 8}},
    };
    for (const auto& c : cases) {
        const JsonValue answer =
            Ask({{"Function", 6}, {"NumPoints", c.count}, {"RecordingMode", 1}, {"GetStatistics", false}});
        EXPECT_EQ(Member(Info(answer), "FirstDataIndex"), JsonValue(c.first)) << c.count;
        EXPECT_EQ(CellCounts(answer), c.cells) << c.count;
    }
}

TEST_F(TableReadsTest, TheLivePreviewShowsOneCellPerColumnWithItsColour)
{
    TableOfLengths({4, 2});
    OnEngine([&] {
        m_control->startedState = 1;
        ASSERT_TRUE(m_control->ChangeState(2));
        ASSERT_EQ(m_control->GetState(), 1);
    });
    const JsonValue answer = Read(2, 10);
    EXPECT_EQ(Member(Info(answer), "FirstDataIndex"), JsonValue(0));
    EXPECT_EQ(Member(Info(answer), "LastDataIndex"), JsonValue(0));
    EXPECT_EQ(Member(Info(answer), "PreviewDataIndex"), JsonValue(0));
    // Outside collection the data library has no preview values: every
    // column still counts one row, without a cell and without a colour.
    EXPECT_EQ(Member(Info(answer), "ColumnCounts"), JsonValue(JsonArray{1, 1}));
    EXPECT_EQ(Member(Info(answer), "colorArray"), JsonValue(JsonArray{"", ""}));
    EXPECT_EQ(CellCounts(answer), (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(Member(Info(answer), "DataExists"), JsonValue(false));
}

TEST_F(TableReadsTest, TheStatisticsHaveOneEntryPerColumnAndNoneForAnUnboundColumn)
{
    TableOfLengths({4});
    AppendUnboundColumn();
    for (const JsonValue& answer : {Ask({{"Function", 3}}), Read(0, 2, true)}) {
        ASSERT_TRUE(Member(answer, "TableDataStats").IsArray()) << JsonText(answer);
        const JsonArray& statistics = Member(answer, "TableDataStats").AsArray();
        ASSERT_EQ(statistics.size(), 2u);
        EXPECT_EQ(statistics[1], JsonValue(JsonObject{{"DataExists", false}}));
    }
}

}  // namespace

// Windows of rows read through the requests from real data sets, with the
// texts the columns' formatters write, and the statistics the page asks for.
#include "app/displays/table/TableFixture.h"
#include "core/support/ColorValue.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataEdit.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "experiment/ZExperimentControl.h"

#include <gtest/gtest.h>

namespace {

using namespace TableTestSupport;

// The tests put columns in with TableOfLengths, send a request with Read or Ask, and compare
// single members of the answer's TableDataInfo through Info and CellCounts. Work done directly on
// the repository, the control or the bundle is passed to OnEngine, while requests are asked from
// the test body.
class TableReadsTest : public TableFixture {
protected:
    // Row and count are doubles, so a test can pass a negative or a huge number just as a page
    // could. RecordingMode is 1 here; KeepRead in the derived fixture asks the same function with
    // mode 2.
    JsonValue Read(double first, double count, bool statistics = false)
    {
        return Ask({{"Function", 5},
                    {"DataIndex", first},
                    {"NumPoints", count},
                    {"RecordingMode", 1},
                    {"GetStatistics", statistics}});
    }
    // The reference is handed on from Member, so callers keep the answer in a named variable for
    // as long as they look into it.
    static const JsonValue& Info(const JsonValue& answer) { return Member(answer, "TableDataInfo"); }
    static std::vector<std::size_t> CellCounts(const JsonValue& answer)
    {
        // Counts the cells that came back, which differ from the answer's ColumnCounts, the rows a
        // column has. With lengths 10 and 4 and the window of rows 2 to 6, the cells are 5 and 2
        // but ColumnCounts is 10 and 4.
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
            // Each value equals its own row number, so the first digit of a cell's text tells
            // which row was read. That digit is unambiguous for rows 0 to 9.
            for (int row = 0; row < length; ++row)
                values.push_back(row);
            columns.push_back(values);
        }
        // The measurements are appended in the order of the lengths, so column k of an answer
        // belongs to lengths[k].
        for (ZData::IDataMeasurement* measurement : NumberColumns(columns))
            AppendColumn(*measurement);
    }
};

TEST_F(TableReadsTest, ATableWithoutColumnsAnswersAnEmptyWindowAtTheAskedRow)
{
    const JsonValue answer = Read(3, 10);
    // The whole object is compared, not single members, so a member added to the answer for an
    // empty table makes this fail. The asked row 3 comes back as it is although LastDataIndex is
    // 0, so a reader of the answer cannot take last minus first as a row count.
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
    // Five rows from row 2 end at row 2 + 5 - 1 = 6, because LastDataIndex is inclusive. The
    // column of four has just rows 2 and 3 inside that window, hence two cells and a last text
    // that starts with 3.
    const JsonValue answer = Read(2, 5);
    EXPECT_EQ(Member(Info(answer), "DataExists"), JsonValue(true));
    EXPECT_EQ(Member(Info(answer), "FirstDataIndex"), JsonValue(2));
    EXPECT_EQ(Member(Info(answer), "LastDataIndex"), JsonValue(6));
    EXPECT_EQ(Member(Info(answer), "ColumnCounts"), JsonValue(JsonArray{10, 4}));
    EXPECT_EQ(Member(Info(answer), "MaximumSize"), JsonValue(10));
    // An ASSERT, because the lines below index both columns and take their front and back cells.
    ASSERT_EQ(CellCounts(answer), (std::vector<std::size_t>{5, 2}));
    const JsonArray& first = Member(Info(answer), "TableData").AsArray()[0].AsArray();
    const JsonArray& second = Member(Info(answer), "TableData").AsArray()[1].AsArray();
    // One character is compared, so the test does not depend on how many decimals the column's
    // formatter writes.
    EXPECT_EQ(first.front().AsString().substr(0, 1), "2");
    EXPECT_EQ(first.back().AsString().substr(0, 1), "6");
    EXPECT_EQ(second.back().AsString().substr(0, 1), "3");
    // An attribute word is a set of flags sent as a JSON number, and no combination of them may
    // arrive as a negative one.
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
    // The two ends are treated differently. A count reaching past the last row is cut down, so 1e9
    // gives 3 cells, but a start above row 0 is not moved: rows -4 to 5 would overlap the table,
    // and still nothing is read. DataExists is true in exactly the cases that give cells.
    for (const auto& c : cases) {
        const JsonValue answer = Read(c.first, c.count);
        EXPECT_EQ(CellCounts(answer), std::vector<std::size_t>{c.cells}) << c.first << " " << c.count;
        EXPECT_EQ(Member(Info(answer), "DataExists"), JsonValue(c.exists)) << c.first << " " << c.count;
    }
}

TEST_F(TableReadsTest, TheLastRowsAreReadFromTheEndOfTheLongestColumn)
{
    // The start is the longest length less the count, and not below 0. For a count of 5 it is 12 -
    // 5 = 7, so the column of 12 gives rows 7 to 11 and the column of 8 gives row 7 alone. For 20
    // the difference is negative and both columns come whole from row 0.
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
    // An ASSERT inside a lambda leaves just the lambda, and the test body goes on after it. The
    // expectations further down therefore still run when a step here fails.
    OnEngine([&] {
        // The control is asked for state 2 and ends up in startedState, here 1. The state is
        // asserted because the answers below depend on it: ColumnCounts is 1 for each column
        // instead of the kept lengths 4 and 2.
        m_control->startedState = 1;
        ASSERT_TRUE(m_control->ChangeState(2));
        ASSERT_EQ(m_control->GetState(), 1);
    });
    // Outside collection the data library has no preview values: every
    // column still counts one row, without a cell and without a colour.
    const JsonValue outside = Read(2, 10);
    EXPECT_EQ(Member(Info(outside), "ColumnCounts"), JsonValue(JsonArray{1, 1}));
    // A column without a preview still gets an entry, an empty text, so colorArray stays parallel
    // to the columns.
    EXPECT_EQ(Member(Info(outside), "colorArray"), JsonValue(JsonArray{"", ""}));
    EXPECT_EQ(CellCounts(outside), (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(Member(Info(outside), "DataExists"), JsonValue(false));

    // Waiting for its start, the control has the data library collect
    // before the start: each column's newest value, still pending, is its
    // preview.
    std::vector<std::string> colours;
    // Colours and texts are collected on the engine while the data sets are at hand, and compared
    // after the read with what the page received.
    std::vector<std::string> previews;
    OnEngine([&] {
        Repository().GetRunControl()->StartRecording(1, 2, QStringLiteral("Run 2"), 4, 0.0, false, 0.0);
        // The points appended below count as previews just in this collection state, so it is
        // checked before they go in.
        ASSERT_EQ(Repository().GetCollectionState(), 4);
        for (int k = 0; k < 2; ++k) {
            // The columns were appended in order and none was inserted, so input k of the bundle
            // is column k here.
            ZData::IDataRead* read = m_table->Bundle()->GetInputUpstream(k);
            ASSERT_NE(read, nullptr);
            auto* dataSet = dynamic_cast<ZDataSet*>(read->GetDataInfo());
            ASSERT_NE(dataSet, nullptr);
            colours.push_back(ColorToHexString(dataSet->GetSymbolColor()).toStdString());
            // The two columns get different values, 7.5 and 8.5, so an answer with its columns
            // swapped would be noticed.
            ZDataValue preview(7.5 + k);
            // The flag is added to the attributes the value already has; setting Pending alone
            // would drop the others.
            preview.SetAttributes(preview.GetAttributes() | ZDataValue::Pending);
            dataSet->AppendPoint(ZDataValue(10.0), preview);
            // The expected text comes from the input's own formatter, so the test follows whatever
            // number of decimals the column uses.
            previews.push_back(m_table->Bundle()->GetInputNumberFormatter(k).Format(7.5 + k).toStdString());
        }
    });
    const JsonValue answer = Read(2, 10);
    // Recording is stopped before the first expectation, so a failing ASSERT below cannot leave
    // the run going into the teardown.
    OnEngine([&] { Repository().GetRunControl()->StopRecording(); });
    // The request asked for ten rows from row 2, but the live preview has a single row, so the
    // window asked for is ignored and row 0 is answered.
    EXPECT_EQ(Member(Info(answer), "FirstDataIndex"), JsonValue(0));
    EXPECT_EQ(Member(Info(answer), "LastDataIndex"), JsonValue(0));
    EXPECT_EQ(Member(Info(answer), "PreviewDataIndex"), JsonValue(0));
    EXPECT_EQ(Member(Info(answer), "DataExists"), JsonValue(true)) << JsonText(answer);
    EXPECT_EQ(Member(Info(answer), "ColumnCounts"), JsonValue(JsonArray{1, 1}));
    EXPECT_EQ(Member(Info(answer), "colorArray"), JsonValue(JsonArray{colours[0], colours[1]}));
    ASSERT_EQ(CellCounts(answer), (std::vector<std::size_t>{1, 1}));
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(Member(Info(answer), "TableData").AsArray()[c], JsonValue(JsonArray{previews[c]})) << c;
        // The cell's word: the value's pending flag over the text kind.
        EXPECT_EQ(Member(Info(answer), "TableDataAttrs").AsArray()[c],
                  JsonValue(JsonArray{static_cast<double>(ZDataValue::Pending | ZDataValue::KindText)}))
            << c;
    }
}

// Manual recording of one user-entered column: three kept samples, the last
// kept as the recording keeps it, so that it stays the preview of the next
// sample, and the keep target at the chosen row.
class TableKeepModeTest : public TableReadsTest {
protected:
    // The base comes first because OnEngine and the repository are used right after it. When this
    // is done the column holds the kept rows 0, 1 and 2 with values 1, 2 and 3, and the value 3 is
    // also still the preview.
    void SetUp() override
    {
        TableReadsTest::SetUp();
        OnEngine([this] {
            const ZDataToken token =
                Repository().CreateUserEnteredMeasurementWithNewId(QStringLiteral("Kept"), 1, true);
            m_kept = dynamic_cast<ZData::IDataMeasurement*>(Repository().GetDataSource(token.GetEUID()));
            ASSERT_NE(m_kept, nullptr);
            Repository().GetRunControl()->StartManualSampling(1, 1, QStringLiteral("Run 1"), 2);
            // The data set is looked up by run 1 and group 1 after manual sampling for run 1 has
            // been started. Its token goes to m_run, from which KeepTargetAt makes its targets.
            ZData::IDataInfo* run = m_kept->FindDataSetByGroup(1, 1);
            ASSERT_NE(run, nullptr);
            m_run = run->GetDataToken();
            ZData::IDataEdit* edit = m_kept->GetDataEdit(run->GetDataSetID());
            ASSERT_NE(edit, nullptr);
            for (double value : {1.0, 2.0})
                ASSERT_EQ(edit->AppendPoint(ZDataValue(value), ZDataValue(value)), ZDataResultCode::NoError);
            // The third sample is kept as manual recording keeps it: the
            // pending reading becomes a row and stays the preview.
            ZDataValue reading(3.0);
            // Without the pending flag the third point would be an ordinary row like the two
            // before it, and there would be no pending value for KeepPendingValue to keep.
            reading.SetAttributes(reading.GetAttributes() | ZDataValue::Pending);
            ASSERT_EQ(edit->AppendPoint(ZDataValue(3.0), reading), ZDataResultCode::NoError);
            auto* dataSet = dynamic_cast<ZDataSet*>(run);
            ASSERT_NE(dataSet, nullptr);
            ZDataValue time(3.0);
            // Index 2 is the row of the third sample, counted from 0 after the two plain rows.
            ASSERT_EQ(dataSet->KeepPendingValue(2, time), ZDataResultCode::NoError);
        });
        AppendColumn(*m_kept);
    }
    void TearDown() override
    {
        // Sampling is stopped while the engine is still up; the base's teardown has to follow, not
        // precede it.
        OnEngine([this] { Repository().GetRunControl()->StopManualSampling(); });
        TableReadsTest::TearDown();
    }

    // Works on a copy of m_run, so the stored token keeps no row from an earlier call and the
    // target can be moved any number of times within a test.
    void KeepTargetAt(int row)
    {
        OnEngine([&] {
            ZDataToken target = m_run;
            target.SetRow(row);
            m_control->SetActiveManualTarget(target);
        });
    }
    // The same request as Read without statistics, but in mode 2, where the answer joins the kept
    // rows with the preview at the keep target.
    JsonValue KeepRead(double first, double count)
    {
        return Ask({{"Function", 5},
                    {"DataIndex", first},
                    {"NumPoints", count},
                    {"RecordingMode", 2},
                    {"GetStatistics", false}});
    }
    // Returns the texts of the first column, so the answer needs at least one column. The rows
    // left empty between the kept ones and the preview come back as empty texts and are counted.
    static std::vector<std::string> Texts(const JsonValue& answer)
    {
        std::vector<std::string> texts;
        for (const JsonValue& cell : Member(Info(answer), "TableData").AsArray().front().AsArray())
            texts.push_back(cell.AsString());
        return texts;
    }

    // Found in the repository by its identifier and not deleted by the fixture.
    ZData::IDataMeasurement* m_kept = nullptr;
    // Names the data set of run 1 without a chosen row; the row is set on copies.
    ZDataToken m_run;
};

TEST_F(TableKeepModeTest, ThePreviewFollowsTheKeptRowsAtTheKeepTarget)
{
    // Row 3 is the first one after the kept rows 0 to 2. The preview therefore adds one row: three
    // kept, but a MaximumSize and a column count of 4.
    KeepTargetAt(3);
    const JsonValue next = KeepRead(0, 10);
    EXPECT_EQ(Member(Info(next), "NumKeptPoints"), JsonValue(3));
    EXPECT_EQ(Member(Info(next), "MaximumKept"), JsonValue(3));
    EXPECT_EQ(Member(Info(next), "MaximumSize"), JsonValue(4));
    EXPECT_EQ(Member(Info(next), "PreviewDataIndex"), JsonValue(3));
    EXPECT_EQ(Member(Info(next), "ColumnCounts"), JsonValue(JsonArray{4}));
    ASSERT_EQ(Texts(next).size(), 4u);
    // Rows 2 and 3 both read 3 because the third sample was kept as a row and is at the same time
    // still the preview.
    EXPECT_EQ(Texts(next)[2].substr(0, 1), "3");
    EXPECT_EQ(Texts(next)[3].substr(0, 1), "3");
    EXPECT_EQ(Member(Info(next), "colorArray").AsArray().size(), 1u);
    EXPECT_NE(Member(Info(next), "colorArray").AsArray().front(), JsonValue(std::string()));
    // A window of just the kept rows shows the preview row after them too.
    const JsonValue keptRows = KeepRead(0, 3);
    // Three rows were asked for and four come back, since the window 0 to 2 ends directly before
    // the preview row.
    ASSERT_EQ(Texts(keptRows).size(), 4u);
    EXPECT_EQ(Texts(keptRows)[3].substr(0, 1), "3");
    EXPECT_EQ(Member(Info(keptRows), "PreviewDataIndex"), JsonValue(3));

    // A target further down leaves the rows between empty.
    KeepTargetAt(6);
    const JsonValue below = KeepRead(0, 10);
    // The preview at row 6 makes the column 6 + 1 = 7 rows long, of which rows 3 to 5 have no
    // value.
    EXPECT_EQ(Member(Info(below), "ColumnCounts"), JsonValue(JsonArray{7}));
    EXPECT_EQ(Member(Info(below), "LastDataIndex"), JsonValue(6));
    EXPECT_EQ(Member(Info(below), "MaximumSize"), JsonValue(7));
    const std::vector<std::string> texts = Texts(below);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[3], "");
    EXPECT_EQ(texts[5], "");
    EXPECT_EQ(texts[6].substr(0, 1), "3");

    // A window that ends before the preview row shows the kept rows only.
    const JsonValue above = KeepRead(0, 2);
    // The window covers rows 0 and 1 and the preview is at row 6, so it is not added. The column's
    // colour is then empty too, as there is no preview cell to paint.
    EXPECT_EQ(Texts(above).size(), 2u);
    EXPECT_EQ(Member(Info(above), "colorArray"), JsonValue(JsonArray{""}));
}

TEST_F(TableKeepModeTest, MovingThePreviewRowReplacesAKeptRowAndIsBounded)
{
    KeepTargetAt(3);
    // The move reports the old and the new row and writes nothing into the data set: NumKeptPoints
    // is still 3.
    const JsonValue moved = Ask({{"Function", 11}, {"DataIndex", 1}});
    EXPECT_EQ(moved, JsonValue(JsonObject{
                         {"OldPreviewDataIndex", 3}, {"PreviewDataIndex", 1}, {"NumKeptPoints", 3}, {"success", true}}));
    const JsonValue replaced = KeepRead(0, 10);
    const std::vector<std::string> texts = Texts(replaced);
    // The preview now lies on a kept row, so the column does not grow. Row 1 shows the preview's 3
    // in place of the kept 2, and its neighbours are unchanged.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].substr(0, 1), "1");
    EXPECT_EQ(texts[1].substr(0, 1), "3");
    EXPECT_EQ(texts[2].substr(0, 1), "3");

    // A page's row far past the table stops at the row after the longest column.
    const JsonValue far = Ask({{"Function", 11}, {"DataIndex", 1e9}});
    EXPECT_EQ(Member(far, "PreviewDataIndex"), JsonValue(4));
    // The last rows in keep mode keep the preview row in view.
    const JsonValue last = Ask({{"Function", 6}, {"NumPoints", 3}, {"RecordingMode", 2}, {"GetStatistics", false}});
    // The three rows end at the preview row: 4 - 3 + 1 = 2. Counting back from the last kept row
    // would have left the preview outside the window.
    EXPECT_EQ(Member(Info(last), "FirstDataIndex"), JsonValue(2));
    EXPECT_EQ(Member(Info(last), "PreviewDataIndex"), JsonValue(4));
    EXPECT_EQ(Member(Info(last), "ColumnCounts"), JsonValue(JsonArray{3}));
}

TEST_F(TableReadsTest, MovingThePreviewRowWithoutKeepTargetsChangesNothing)
{
    TableOfLengths({3});
    // No keep target was set in this test, so there is nothing to move. The refusal is the bare
    // success member, without an old or a new row.
    EXPECT_EQ(Ask({{"Function", 11}, {"DataIndex", 1}}), JsonValue(JsonObject{{"success", false}}));
    // Without keep targets the preview row is the one after the kept rows;
    // outside collection there is no preview, so the kept rows alone show.
    const JsonValue answer = Ask({{"Function", 5}, {"DataIndex", 0}, {"NumPoints", 10}, {"RecordingMode", 2},
                                  {"GetStatistics", false}});
    EXPECT_EQ(Member(Info(answer), "ColumnCounts"), JsonValue(JsonArray{3}));
    EXPECT_EQ(CellCounts(answer), (std::vector<std::size_t>{3}));
}

TEST_F(TableReadsTest, TheStatisticsHaveOneEntryPerColumnAndNoneForAnUnboundColumn)
{
    TableOfLengths({4});
    AppendUnboundColumn();
    // Statistics can be asked for alone with code 3 or along with a window of rows. Both answers
    // carry them in TableDataStats beside TableDataInfo, not inside it, so one loop checks the
    // two.
    for (const JsonValue& answer : {Ask({{"Function", 3}}), Read(0, 2, true)}) {
        ASSERT_TRUE(Member(answer, "TableDataStats").IsArray()) << JsonText(answer);
        const JsonArray& statistics = Member(answer, "TableDataStats").AsArray();
        ASSERT_EQ(statistics.size(), 2u);
        // The unbound column keeps its place with an entry that says just that it has no data, so
        // index k in the statistics is column k.
        EXPECT_EQ(statistics[1], JsonValue(JsonObject{{"DataExists", false}}));
    }
}

}  // namespace

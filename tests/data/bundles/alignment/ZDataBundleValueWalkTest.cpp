#include "data/bundles/base/BundleTestSupport.h"

#include "data/bundles/search/ZInterpolationSearch.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/EditTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputCursor.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtCore/QVector>

#include <array>
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// Alignment by value over columns longer than the blocks it reads at a time:
// every row of the master falls between two rows of the other input, so each
// cell is an interpolation, and some need the last row of one block and the
// first of the next.
namespace ZDataBundleValueWalkTests {

namespace {

using namespace BundleTests;

// Two blocks and a half of the alignment's reads.
constexpr int MasterRows = 2 * static_cast<int>(ZDataInputCursor::BlockLength) + 5000;

// Values no straight line through two neighbouring rows predicts: a cell
// taken from the wrong rows shows.
double ValueOfRow(int row)
{
    return static_cast<double>((row * 37) % 101);
}

// Slices the alignment ends after a few hundred rows, or one that never
// ends before the rows do.
enum class Slicing { Unbounded, Sliced };

void AlignBundle(TestBundle& bundle, Slicing slicing)
{
    if (slicing == Slicing::Unbounded) {
        bundle.ProcessPendingChanges();
        return;
    }
    // Each slice walks 512 rows: slices end inside blocks and at their ends.
    bundle.SetSliceClock(std::make_unique<SteppingClock>(1.0));
    for (int steps = 0; steps < 1000 && !bundle.GetChangeQueue().IsEmpty(); ++steps)
        bundle.AlignStep();
}

// A bundle aligned by value over columns of timed rows.
class TimedColumnsTest : public BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        bundle->ZDataBundle::SetAlignmentMode(3);
    }

    // A column with row 0 at time 0 and row k > 0 at time k + offset.
    InputTests::FakeMeasurement* AddTimedColumn(int rows, double offset)
    {
        InputTests::FakeMeasurement* column = AddColumn(1);  // time 0, value 0
        QVector<ZDataValue> times;
        QVector<ZDataValue> values;
        for (int row = 1; row < rows; ++row) {
            times.append(ZDataValue(row + offset));
            values.append(ZDataValue(ValueOfRow(row)));
        }
        EXPECT_EQ(column->DataSet(column->currentDataSet)->AppendPoints(times, values), ZDataResultCode::NoError);
        return column;
    }
};

class ValueWalkTest : public TimedColumnsTest, public ::testing::WithParamInterface<Slicing> {
protected:
    void Align() { AlignBundle(*bundle, GetParam()); }

    // Input 1 over a column of those rows, then the alignment to the end
    // of the master's rows.
    void AddInputOfRowsAndAlign(const QVector<ZDataValue>& times, const QVector<ZDataValue>& values)
    {
        InputTests::FakeMeasurement* other = AddColumn(0);
        ASSERT_EQ(other->DataSet(other->currentDataSet)->AppendPoints(times, values), ZDataResultCode::NoError);
        AddInputFor(*other);
        Align();
        ASSERT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), MasterRows - 1);
    }

    // Each cell of input 1, to the bit, is the input's own interpolation at
    // the master's time (row 0 at 0, row k > 0 at k + 0.5); counts the cells
    // marked interpolated.
    void ExpectCellsAreTheInputsOwnInterpolation(int& interpolated)
    {
        ZDataInput& input = *bundle->GetInput(1);
        interpolated = 0;
        for (int row = 0; row < MasterRows; ++row) {
            ZDataValue cell;
            ASSERT_EQ(bundle->GetInputValue(1, row, cell), 0) << "row " << row;
            ZDataValue expected;
            input.SetInterpolationHint(-1);
            ASSERT_EQ(InterpolateInputValue(expected, input, ZDataValue(row == 0 ? 0.0 : row + 0.5)),
                      ZDataResultCode::NoError);
            if (!expected.IsValid())
                expected = ZDataValue();  // a cell that cannot be computed stays empty
            ASSERT_EQ(cell.GetAttributes(), expected.GetAttributes()) << "row " << row;
            ASSERT_EQ(std::bit_cast<quint64>(cell.GetStoredValue()),
                      std::bit_cast<quint64>(expected.GetStoredValue()))
                << "row " << row;
            interpolated += (cell.GetAttributes() & ZDataValue::Interpolated) != 0 ? 1 : 0;
        }
    }
};

TEST_P(ValueWalkTest, CellsBetweenTwoBlocksAreInterpolatedFromTheirNeighbours)
{
    // The master (added first, fewer rows) sits half a period after the
    // other input's rows; row 0 of both is at time 0.
    AddInputFor(*AddTimedColumn(MasterRows, 0.5));
    AddInputFor(*AddTimedColumn(MasterRows + 1, 0.0));
    Align();
    ASSERT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), MasterRows - 1);

    ZDataValue value;
    ASSERT_EQ(bundle->GetInputValue(1, 0, value), 0);
    EXPECT_EQ(value.ToDouble(), 0.0);
    EXPECT_EQ(value.GetAttributes() & ZDataValue::Interpolated, 0u);
    for (int row = 1; row < MasterRows; ++row) {
        ASSERT_EQ(bundle->GetInputValue(1, row, value), 0) << "row " << row;
        const double lower = ValueOfRow(row);
        const double upper = ValueOfRow(row + 1);
        ASSERT_DOUBLE_EQ(value.ToDouble(), lower + 0.5 * (upper - lower)) << "row " << row;
        ASSERT_NE(value.GetAttributes() & ZDataValue::Interpolated, 0u) << "row " << row;
        ASSERT_EQ(bundle->GetInputValue(0, row, value), 0) << "row " << row;
        ASSERT_EQ(value.ToDouble(), ValueOfRow(row)) << "row " << row;
    }
}

// Irregular times starting after the master's first, values carrying flags
// and a few empty ones: each cell the walk takes from its blocks is, to the
// bit, the input's own interpolation at the master's time, the first one
// extrapolated.
TEST_P(ValueWalkTest, CellsTakenFromTheBlocksAreTheInputsOwnInterpolation)
{
    // Without a common length the walk goes on past the rows it cannot
    // compute.
    bundle->SetCommonLengthMode(0);
    AddInputFor(*AddTimedColumn(MasterRows, 0.5));
    QVector<ZDataValue> times;
    QVector<ZDataValue> values;
    for (int row = 0; row <= MasterRows; ++row) {
        times.append(ZDataValue(row + 0.2 + 0.25 * std::sin(row)));
        const quint32 flags = row % 7 == 0 ? ZDataValue::Selected | ZDataValue::NegatedSquare : 0;
        values.append(row % 50 == 25 ? ZDataValue() : ZDataValue(flags, ValueOfRow(row + 1) / 3.0));
    }
    AddInputOfRowsAndAlign(times, values);

    int interpolated = 0;
    ExpectCellsAreTheInputsOwnInterpolation(interpolated);
    EXPECT_GT(interpolated, MasterRows / 2);
}

// Times that carry a flag the cells keep, in one block of the other input
// and not in the next: the walk must not take the flagged block for plain
// numbers, nor the plain one for flagged; either way each cell is the
// input's own interpolation, flags and bits.
TEST_P(ValueWalkTest, CellsOfBlocksWithAndWithoutFlaggedTimesAreTheInputsOwnInterpolation)
{
    AddInputFor(*AddTimedColumn(MasterRows, 0.5));
    // Flagged times in the first block and at the end; the blocks between
    // hold plain numbers.
    const std::vector<int> flaggedRows = {3, 4, MasterRows - 10};
    QVector<ZDataValue> times;
    QVector<ZDataValue> values;
    for (int row = 0; row <= MasterRows; ++row) {
        const bool flagged = std::find(flaggedRows.begin(), flaggedRows.end(), row) != flaggedRows.end();
        times.append(ZDataValue(flagged ? ZDataValue::Excluded : 0u, row + 0.25));
        values.append(ZDataValue(ValueOfRow(row + 1)));
    }
    AddInputOfRowsAndAlign(times, values);

    int interpolated = 0;
    ExpectCellsAreTheInputsOwnInterpolation(interpolated);
    EXPECT_EQ(interpolated, MasterRows);
    for (const int row : flaggedRows) {
        ZDataValue cell;
        ASSERT_EQ(bundle->GetInputValue(1, row, cell), 0);
        EXPECT_NE(cell.GetAttributes() & ZDataValue::Excluded, 0u) << "row " << row;
    }
}

// An edit that unsorts the master's column after the walk has read it, in
// the block its cursor still holds: aligned again, the row moved has the
// other input's own interpolation at the master's new time (to the bit), and
// every other row keeps its cell; nothing the first walk read of the
// column's order or values is used again.
TEST_P(ValueWalkTest, AnEditThatUnsortsTheMastersColumnAfterTheWalkIsSeen)
{
    InputTests::FakeMeasurement* master = AddTimedColumn(MasterRows, 0.5);
    AddInputFor(*master);
    AddInputFor(*AddTimedColumn(MasterRows + 1, 0.0));
    Align();
    ASSERT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), MasterRows - 1);
    std::vector<ZDataValue> before(MasterRows);
    for (int row = 0; row < MasterRows; ++row)
        ASSERT_EQ(bundle->GetInputValue(1, row, before[static_cast<std::size_t>(row)]), 0) << "row " << row;

    // A row of the last block moves below the fifty rows before it.
    const int moved = MasterRows - 2000;
    const double movedTime = moved - 49.75;
    ASSERT_EQ(master->DataSet(master->currentDataSet)->SetPoint(moved, ZDataValue(movedTime), ZDataValue(7.0)),
              ZDataResultCode::NoError);
    Align();
    ASSERT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), MasterRows - 1);

    ZDataInput& other = *bundle->GetInput(1);
    for (int row = 0; row < MasterRows; ++row) {
        ZDataValue cell;
        ASSERT_EQ(bundle->GetInputValue(1, row, cell), 0) << "row " << row;
        ZDataValue expected = before[static_cast<std::size_t>(row)];
        if (row == moved) {
            other.SetInterpolationHint(-1);
            ASSERT_EQ(InterpolateInputValue(expected, other, ZDataValue(movedTime)), ZDataResultCode::NoError);
            ASSERT_NE(std::bit_cast<quint64>(expected.GetStoredValue()),
                      std::bit_cast<quint64>(before[static_cast<std::size_t>(row)].GetStoredValue()));
        }
        ASSERT_EQ(cell.GetAttributes(), expected.GetAttributes()) << "row " << row;
        ASSERT_EQ(std::bit_cast<quint64>(cell.GetStoredValue()), std::bit_cast<quint64>(expected.GetStoredValue()))
            << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Slices, ValueWalkTest, ::testing::Values(Slicing::Unbounded, Slicing::Sliced));

// An edit of a sample an aligned bundle was made from: which column, what is
// done at which row, and how far the sample's time moves (the time of a row
// set, inserted or appended is the time of the row given moved so).
struct SampleEdit {
    enum class Column { Master, Other };
    enum class Kind { Set, Insert, Remove, Append };
    const char* name;
    Column column;
    Kind kind;
    int row;
    double timeShift;
};

void PrintTo(const SampleEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

// Realigned after an edit of a sample, a bundle has the cells a fresh
// alignment over the edited columns makes, in every row: the cells the
// edited sample was one of the two neighbours of as well as the one it gave
// exactly. The master has times 0, 1, 2 ...; the other input has every
// fourth of them, its other rows half a period earlier, so its cells are
// exact matches and interpolations in turn.
class RealignAfterEditTest : public TimedColumnsTest,
                             public ::testing::WithParamInterface<std::tuple<Slicing, SampleEdit>> {
protected:
    static double OtherTime(int row) { return row % 4 == 0 ? row : row - 0.5; }

    InputTests::FakeMeasurement* AddOtherColumn(int rows)
    {
        InputTests::FakeMeasurement* column = AddColumn(0);
        QVector<ZDataValue> times;
        QVector<ZDataValue> values;
        for (int row = 0; row < rows; ++row) {
            times.append(ZDataValue(OtherTime(row)));
            values.append(ZDataValue(ValueOfRow(row + 3) / 3.0));
        }
        EXPECT_EQ(column->DataSet(column->currentDataSet)->AppendPoints(times, values), ZDataResultCode::NoError);
        return column;
    }

    static ZDataResultCode Apply(const SampleEdit& edit, ZDataSet& data)
    {
        const auto row = static_cast<unsigned>(edit.row);
        ZDataValue time;
        if (const ZDataResultCode read = data.GetIndependentValue(row, time); read != ZDataResultCode::NoError)
            return read;
        const ZDataValue movedTime(time.ToDouble() + edit.timeShift);
        const ZDataValue value(1000.0 + edit.row);
        switch (edit.kind) {
        case SampleEdit::Kind::Set:
            return data.SetPoint(row, movedTime, value);
        case SampleEdit::Kind::Insert:
            return data.InsertPoint(row, movedTime, value);
        case SampleEdit::Kind::Remove:
            return data.RemovePoint(row);
        case SampleEdit::Kind::Append:
            return data.AppendPoint(movedTime, value);
        }
        return ZDataResultCode::InvalidIndex;
    }
};

TEST_P(RealignAfterEditTest, EveryRowHasTheCellsOfAFreshAlignment)
{
    const auto& [slicing, edit] = GetParam();
    InputTests::FakeMeasurement* master = AddTimedColumn(MasterRows, 0.0);
    InputTests::FakeMeasurement* other = AddOtherColumn(MasterRows + 1);
    const std::array<InputTests::FakeMeasurement*, 2> columns{master, other};
    for (InputTests::FakeMeasurement* column : columns)
        AddInputFor(*column);
    AlignBundle(*bundle, slicing);
    ASSERT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), MasterRows - 1);

    InputTests::FakeMeasurement& edited = edit.column == SampleEdit::Column::Master ? *master : *other;
    const qsizetype changesBefore = owner.changes.size();
    ASSERT_EQ(Apply(edit, *edited.DataSet(edited.currentDataSet)), ZDataResultCode::NoError);
    AlignBundle(*bundle, slicing);
    // Live recording appends all the time: an append realigns none of the
    // rows aligned before it, as none was made from the new sample.
    if (edit.kind == SampleEdit::Kind::Append) {
        for (qsizetype i = changesBefore; i < owner.changes.size(); ++i)
            EXPECT_GE(owner.changes[i].FirstIndex, MasterRows) << "change " << i;
    }

    TestBundle fresh(&owner);
    fresh.ZDataBundle::SetAlignmentMode(3);
    for (InputTests::FakeMeasurement* column : columns)
        fresh.AddInput(ZDataToken(column->GetEUID(), column->currentDataSet, column->GetDataSourceType(), -1));
    fresh.ProcessPendingChanges();
    const int lastRow = fresh.ZDataBundle::GetLastAlignedIndex();
    ASSERT_GE(lastRow, MasterRows - 2);
    ASSERT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), lastRow);
    for (int input = 0; input < 2; ++input) {
        for (int row = 0; row <= lastRow; ++row) {
            ZDataValue cell;
            ZDataValue expected;
            ASSERT_EQ(bundle->GetInputValue(input, row, cell), fresh.GetInputValue(input, row, expected))
                << "input " << input << " row " << row;
            ASSERT_EQ(cell.GetAttributes(), expected.GetAttributes()) << "input " << input << " row " << row;
            ASSERT_EQ(std::bit_cast<quint64>(cell.GetStoredValue()), std::bit_cast<quint64>(expected.GetStoredValue()))
                << "input " << input << " row " << row << ": " << cell.ToDouble() << " for " << expected.ToDouble();
        }
    }
}

using Column = SampleEdit::Column;
using Kind = SampleEdit::Kind;
// Rows 23000 .. 23003 of the other input: an exact match (time 23000) and
// three rows half a period before the master's times.
const SampleEdit SampleEdits[] = {
    {"MasterFirstRowLater", Column::Master, Kind::Set, 0, 0.25},
    {"MasterRowEarlier", Column::Master, Kind::Set, 23000, -0.25},
    {"MasterRowLater", Column::Master, Kind::Set, 23000, 0.25},
    {"MasterLastRowEarlier", Column::Master, Kind::Set, MasterRows - 1, -0.25},
    {"MasterInsert", Column::Master, Kind::Insert, 23000, -0.5},
    {"MasterRemoval", Column::Master, Kind::Remove, 23000, 0.0},
    {"OtherFirstRowEarlier", Column::Other, Kind::Set, 0, -0.5},
    {"OtherFirstRowLater", Column::Other, Kind::Set, 0, 0.25},
    {"OtherExactRowEarlier", Column::Other, Kind::Set, 23000, -0.25},
    {"OtherExactRowLater", Column::Other, Kind::Set, 23000, 0.25},
    {"OtherRowEarlier", Column::Other, Kind::Set, 23002, -0.25},
    {"OtherRowLaterPastTheMastersTime", Column::Other, Kind::Set, 23002, 0.75},
    {"OtherLastRowEarlier", Column::Other, Kind::Set, MasterRows, -0.25},
    {"OtherInsertAtTheFirstRow", Column::Other, Kind::Insert, 0, -0.5},
    {"OtherInsert", Column::Other, Kind::Insert, 23002, -0.25},
    {"OtherRemovalOfAnExactRow", Column::Other, Kind::Remove, 23000, 0.0},
    {"OtherRemoval", Column::Other, Kind::Remove, 23002, 0.0},
    {"OtherRemovalOfTheFirstRow", Column::Other, Kind::Remove, 0, 0.0},
    {"MasterAppend", Column::Master, Kind::Append, MasterRows - 1, 1.0},
    {"OtherAppend", Column::Other, Kind::Append, MasterRows, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Edits, RealignAfterEditTest,
                         ::testing::Combine(::testing::Values(Slicing::Unbounded, Slicing::Sliced),
                                            ::testing::ValuesIn(SampleEdits)),
                         [](const ::testing::TestParamInfo<RealignAfterEditTest::ParamType>& info) {
                             const bool sliced = std::get<0>(info.param) == Slicing::Sliced;
                             return std::string(std::get<1>(info.param).name) + (sliced ? "Sliced" : "");
                         });

// Outside a collection a burst bundle keeps one output per input, as any
// other bundle: the rows of a recorded run show as each slice aligns them.
TEST_F(BundleTest, ABurstBundleOutsideACollectionShowsTheRowsEachSliceAligns)
{
    for (int i = 0; i < 2; ++i) {
        auto* column = new InputTests::FakeMeasurement();
        repository->AddDataSource(column);
        column->currentDataSet =
            column->AdoptDataSet(TestSupport::MakeEditDataSet(TestSupport::CountingSegments({3000})));
        ASSERT_EQ(AddInputFor(*column), i);
    }
    bundle->SetAlignmentMode(ZDataBundle::ByTimeInput);
    bundle->SetBurstMode(1);
    ASSERT_EQ(bundle->GetCollectionState().state, 0);
    bundle->SetSliceClock(std::make_unique<SteppingClock>(1.0));
    bundle->AlignStep();
    ASSERT_FALSE(bundle->GetChangeQueue().IsEmpty()) << "one slice does not reach the end";
    ZDataInput& input = *bundle->GetInput(1);
    ASSERT_GT(input.GetSampleCount(), 0u);
    ASSERT_LT(input.GetSampleCount(), 3000u);
    for (unsigned row = 0; row < input.GetSampleCount(); row += 97) {
        ZDataValue value;
        ASSERT_EQ(input.GetDependentValue(row, value), ZDataResultCode::NoError) << row;
        EXPECT_EQ(value.ToDouble(), 10.0 * row) << row;
    }
    for (int steps = 0; steps < 100 && !bundle->GetChangeQueue().IsEmpty(); ++steps)
        bundle->AlignStep();
    EXPECT_EQ(input.GetSampleCount(), 3000u);
}

}  // namespace

}  // namespace ZDataBundleValueWalkTests

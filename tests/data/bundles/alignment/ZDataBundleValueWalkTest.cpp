#include "data/bundles/base/BundleTestSupport.h"

#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInputCursor.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtCore/QVector>

#include <memory>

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

class ValueWalkTest : public BundleTest, public ::testing::WithParamInterface<Slicing> {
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

    void Align()
    {
        if (GetParam() == Slicing::Unbounded) {
            bundle->ProcessPendingChanges();
            return;
        }
        // Each slice walks 512 rows: slices end inside blocks and at their
        // ends.
        bundle->SetSliceClock(std::make_unique<SteppingClock>(1.0));
        for (int steps = 0; steps < 1000 && !bundle->GetChangeQueue().IsEmpty(); ++steps)
            bundle->AlignStep();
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

INSTANTIATE_TEST_SUITE_P(Slices, ValueWalkTest, ::testing::Values(Slicing::Unbounded, Slicing::Sliced));

}  // namespace

}  // namespace ZDataBundleValueWalkTests

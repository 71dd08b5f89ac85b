/*
 * Checks how an input answers reads: from a block of rows it loads and keeps, from the adapter
 * chain, or from its output once it has one. A spy placed above the data-set adapter notes the
 * start of each block load and counts the searches, so the tests can tell an answer given from
 * held rows from one fetched again. The bound columns mostly hold the independent value i and the
 * dependent value 10·i in row i, which makes a wrong row visible by its number. Change and frame
 * notices decide when held rows are dropped. Later tests cover texts, emptiness, frames, units,
 * live capability and fill notices.
 */
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZSmoothAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/inputs/InputTestSupport.h"
#include "data/measurements/single/FakeSingleValueSource.h"
#include "data/values/DataCodeNames.h"
#include "data/values/UnitTestUnits.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ZDataInputReadsTests {

namespace {

using namespace InputTests;
using Code = ZDataResultCode;

// Sits between the data-set adapter and the input: records where every
// dependent block read of the chain started, fails reads when told, and
// raises change notices as the data set would.
class ReadSpy final : public ZDataAdapter {
public:
    ReadSpy() : ZDataAdapter(20) {}

    qint32 GetAdapterType() const override { return ZDataAdapterType::QuickCalculation; }

    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override
    {
        // Recorded before the failure is decided, so a load that fails appears in the list too.
        blockStarts.push_back(first);
        return failWith != Code::NoError ? failWith : ZDataAdapter::GetDependentValues(first, count, values);
    }
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override
    {
        // Searches are counted but not failed: failWith applies to block reads only.
        ++searches;
        return ZDataAdapter::FindIndexForValue(independent, index, dependent);
    }

    // Raises a notice without touching the data, so a test can see what the notice alone does to
    // the held rows.
    void Notify(qint32 kind)
    {
        ZData::ZDataChangedEventArgs args(0, 0, kind, false, false, false, false);
        RaiseDataChanged(args);
    }

    // Mutable because the reads that record here are const overrides.
    mutable std::vector<unsigned> blockStarts;
    mutable int searches = 0;
    Code failWith = Code::NoError;
};

class ReadTest : public InputTest {
protected:
    // Binds an ordered column of count points with the spy in its chain.
    void Bind(int count)
    {
        // The source is set first and the spy added after it, which puts the spy between the
        // data-set adapter and the input. Each call adds a new data set and a new spy with its
        // counts at zero.
        input.SetDataSource(&measurement, measurement.AddDataSet(count), false);
        spy = new ReadSpy();
        input.AddUpstreamAdapter(spy);
    }

    Code Read(int index, double& value)
    {
        ZDataValue read;
        const Code code = input.ReadDependentValueAtIndex(index, read);
        // Converted even when the read failed, so callers compare the value only after checking
        // the code.
        value = read.ToDouble();
        return code;
    }

    ZDataInput input{&owner};
    // Points to the spy of the latest Bind; earlier spies are not tracked.
    ReadSpy* spy = nullptr;
};

TEST_F(ReadTest, AnIndexLoadsTheBlockStartingAHundredBeforeIt)
{
    struct Step {
        int index;
        std::vector<unsigned> blockStarts;  // the loads so far
    };
    // From index 100 on a block starts a hundred rows earlier, so 150 loads from 50; below that it
    // starts at the index itself, so 99 loads from 99. A block holds 10,000 rows: from 0 it serves
    // 9999 but not 10000, which loads from 9900. Stepping back to 9950 stays inside, while 9899
    // lies one row before the start and loads from 9799.
    const std::vector<std::vector<Step>> walks = {
        {{50, {50}}},
        {{150, {50}}, {160, {50}}, {20000, {50, 19900}}},
        {{0, {0}}, {9999, {0}}, {10000, {0, 9900}}, {9950, {0, 9900}}, {9899, {0, 9900, 9799}}},
        {{99, {99}}, {100, {99}}, {98, {99, 98}}},
    };
    for (const std::vector<Step>& walk : walks) {
        Bind(30000);
        for (const Step& step : walk) {
            double value = 0.0;
            ASSERT_EQ(Read(step.index, value), Code::NoError) << step.index;
            EXPECT_EQ(value, 10.0 * step.index);
            EXPECT_EQ(spy->blockStarts, step.blockStarts) << "after index " << step.index;
        }
        // Unbinds before the next walk, so that it starts with no block left from this one.
        input.SetDataSource(nullptr, QUuid(), false);
    }
}

// Interpolation reads rows 0 and 1 for every value it computes while it walks
// the column: those rows must not pull the block back to the start.
TEST_F(ReadTest, TheFirstRowsStayHeldAfterTheBlockMovesOn)
{
    Bind(30000);
    ZDataValue value;
    ASSERT_EQ(input.ReadDependentValueAtIndex(0, value), Code::NoError);
    ASSERT_EQ(input.ReadDependentValueAtIndex(20000, value), Code::NoError);
    // Row 20000 lies outside the block at 0 and moves it to 19900; rows 0 and 1 are no longer in
    // it.
    EXPECT_EQ(spy->blockStarts, (std::vector<unsigned>{0, 19900}));
    for (int index : {0, 1}) {
        ASSERT_EQ(input.ReadDependentValueAtIndex(index, value), Code::NoError) << index;
        EXPECT_EQ(value.ToDouble(), 10.0 * index) << index;
        ASSERT_EQ(input.ReadIndependentValueAtIndex(index, value), Code::NoError) << index;
        EXPECT_EQ(value.ToDouble(), static_cast<double>(index)) << index;
    }
    ASSERT_EQ(input.ReadDependentValueAtIndex(20001, value), Code::NoError);
    EXPECT_EQ(spy->blockStarts, (std::vector<unsigned>{0, 19900})) << "the walked block stayed";
    // Row 2 is not among the kept rows and costs a load, starting at 2 since the index is below a
    // hundred.
    ASSERT_EQ(input.ReadDependentValueAtIndex(2, value), Code::NoError);
    EXPECT_EQ(spy->blockStarts, (std::vector<unsigned>{0, 19900, 2})) << "only the first rows are kept";

    // A change empties the kept rows with the block: they are read again.
    spy->Notify(3);
    // Row 1 is read without row 0 having been asked for again, so the new load starts at 1.
    ASSERT_EQ(input.ReadDependentValueAtIndex(1, value), Code::NoError);
    EXPECT_EQ(spy->blockStarts, (std::vector<unsigned>{0, 19900, 2, 1}));
}

TEST_F(ReadTest, IndependentValuesComeFromTheSameBlock)
{
    Bind(500);
    ZDataValue value;
    // Asking for the independent value loads both kinds: the dependent value of row 200 then comes
    // from the same block, which starts at 250 - 100 = 150.
    ASSERT_EQ(input.ReadIndependentValueAtIndex(250, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 250.0);
    ASSERT_EQ(input.ReadDependentValueAtIndex(200, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 2000.0);
    EXPECT_EQ(spy->blockStarts, std::vector<unsigned>{150});
    EXPECT_EQ(input.ReadDependentValueAtIndex(500, value), Code::InvalidIndex) << "past the end of the column";
    // A negative index is reported in the same way as one past the end.
    EXPECT_EQ(input.ReadDependentValueAtIndex(-1, value), Code::InvalidIndex);
}

TEST_F(ReadTest, AppendsKeepTheBlockOtherChangesEmptyIt)
{
    Bind(500);
    ZDataValue value;
    ASSERT_EQ(input.ReadDependentValueAtIndex(10, value), Code::NoError);
    ZDataValue last;
    ASSERT_EQ(input.GetLastIndependentValue(last), Code::NoError);
    EXPECT_EQ(last.ToDouble(), 499.0);

    // A real append, not the spy's notice, so the path from the data set to the input is covered
    // as well; the owner hears of it as kind 1.
    measurement.DataSet(input.GetDataInfo()->GetDataSetID())->AppendPoint(Real(500.0), Real(5000.0));
    EXPECT_EQ(owner.changeKinds.last(), 1);
    ASSERT_EQ(input.ReadDependentValueAtIndex(11, value), Code::NoError);
    EXPECT_EQ(spy->blockStarts.size(), 1u) << "an append keeps the block";
    ASSERT_EQ(input.GetLastIndependentValue(last), Code::NoError);
    EXPECT_EQ(last.ToDouble(), 500.0) << "but forgets the last independent value";

    // No data changes here: the notice by itself is enough to cost the next read a load.
    spy->Notify(3);
    ASSERT_EQ(input.ReadDependentValueAtIndex(11, value), Code::NoError);
    EXPECT_EQ(spy->blockStarts.size(), 2u) << "any other change empties the block";
}

// The bundle switches its inputs to the alignment's access mode and back at
// every step: each mode keeps the block it read for the next time it is back.
TEST_F(ReadTest, EachAccessModeKeepsItsBlockAcrossSwitches)
{
    Bind(30000);
    struct Step {
        int mode;
        int index;
        Code code;
        std::vector<unsigned> blockStarts;  // the loads so far
    };
    // Mode 0 loads from 50, and mode 1 loads from 50 again because it has a block of its own.
    // Index 160 is then free in both. Moving mode 1 to 19900 leaves the block of mode 0 at 50, so
    // 151 needs no load. In mode 5 the attempt still reaches the spy, which adds a last 50, but
    // the read fails and the other modes go on from their blocks.
    const std::vector<Step> steps = {
        {0, 150, Code::NoError, {50}},
        {1, 150, Code::NoError, {50, 50}},
        {0, 160, Code::NoError, {50, 50}},
        {1, 160, Code::NoError, {50, 50}},
        {2, 20000, Code::NoError, {50, 50, 19900}},
        {0, 150, Code::NoError, {50, 50, 19900}},
        {2, 20001, Code::NoError, {50, 50, 19900}},
        {1, 20000, Code::NoError, {50, 50, 19900, 19900}},
        {0, 151, Code::NoError, {50, 50, 19900, 19900}},
        // Without an access every read fails, and the modes' blocks stay.
        {5, 150, Code::NoDataConnection, {50, 50, 19900, 19900, 50}},
        {0, 152, Code::NoError, {50, 50, 19900, 19900, 50}},
        {1, 20002, Code::NoError, {50, 50, 19900, 19900, 50}},
    };
    for (const Step& step : steps) {
        input.SetReadAccessMode(step.mode);
        double value = 0.0;
        ASSERT_EQ(Read(step.index, value), step.code) << "mode " << step.mode << " index " << step.index;
        // The value means nothing after a failed read, so it is compared for successful ones only.
        if (step.code == Code::NoError) {
            EXPECT_EQ(value, 10.0 * step.index) << "mode " << step.mode << " index " << step.index;
        }
        EXPECT_EQ(spy->blockStarts, step.blockStarts) << "after mode " << step.mode << " index " << step.index;
    }
}

// An edit made while another mode reads empties the block of every mode: the
// mode read before sees the edit when it is back.
TEST_F(ReadTest, AnEditInOneModeIsSeenInTheModeReadBefore)
{
    struct Case {
        const char* edit;
        std::function<void(ZDataSet&)> apply;
        int index;
        double value;  // the dependent value at index after the edit
        double last;   // the last independent value after it
    };
    // Removing row 10 moves row 11 into its place, hence 110 at index 10, while the last
    // independent value stays 499. The append is checked at its new row 500 and moves the last
    // value to 500.
    const std::vector<Case> cases = {
        {"a changed value", [](ZDataSet& set) { set.SetPoint(10, Real(10.0), Real(-1.0)); }, 10, -1.0, 499.0},
        {"an appended point", [](ZDataSet& set) { set.AppendPoint(Real(500.0), Real(-5.0)); }, 500, -5.0, 500.0},
        {"a removed point", [](ZDataSet& set) { set.RemovePoint(10); }, 10, 110.0, 499.0},
    };
    for (const Case& c : cases) {
        Bind(500);
        ZDataSet& set = *measurement.DataSet(input.GetDataInfo()->GetDataSetID());
        ZDataValue value;
        ZDataValue last;
        // Both modes read first, so each has a block and a last value that could be stale. The
        // loop ends in mode 1, the mode in which the edit is then made.
        for (int mode : {0, 1}) {
            input.SetReadAccessMode(mode);
            ASSERT_EQ(input.ReadDependentValueAtIndex(10, value), Code::NoError) << c.edit;
            ASSERT_EQ(input.GetLastIndependentValue(last), Code::NoError) << c.edit;
        }
        c.apply(set);
        // Mode 0, which was not active during the edit, is looked at first.
        for (int mode : {0, 1}) {
            input.SetReadAccessMode(mode);
            ASSERT_EQ(input.ReadDependentValueAtIndex(c.index, value), Code::NoError) << c.edit << " mode " << mode;
            EXPECT_EQ(value.ToDouble(), c.value) << c.edit << " mode " << mode;
            ASSERT_EQ(input.GetLastIndependentValue(last), Code::NoError) << c.edit << " mode " << mode;
            EXPECT_EQ(last.ToDouble(), c.last) << c.edit << " mode " << mode;
        }
        input.SetDataSource(nullptr, QUuid(), false);
    }
}

// A frame starting empties the live segment, and one ending becomes the
// completed segment, without a change notice: every mode reads afresh.
TEST_F(ReadTest, FrameNoticesEmptyTheBlockOfEveryMode)
{
    // Each notice gets a binding of its own, so a second pair of loads cannot be owed to the
    // notice tested before it.
    for (const bool started : {true, false}) {
        Bind(500);
        ZDataValue value;
        for (int mode : {0, 1}) {
            input.SetReadAccessMode(mode);
            ASSERT_EQ(input.ReadDependentValueAtIndex(10, value), Code::NoError);
        }
        ASSERT_EQ(spy->blockStarts.size(), 2u);
        if (started)
            spy->RaiseFillStarted();
        else
            spy->RaiseFillCompleted();
        // Each mode must load once more: two loads before the notice and two after make four.
        for (int mode : {0, 1}) {
            input.SetReadAccessMode(mode);
            ASSERT_EQ(input.ReadDependentValueAtIndex(10, value), Code::NoError);
        }
        EXPECT_EQ(spy->blockStarts.size(), 4u) << (started ? "fill started" : "fill completed");
        input.SetDataSource(nullptr, QUuid(), false);
    }
}

TEST_F(ReadTest, TheFirstAndLastIndependentValuesAreKeptUntilAChange)
{
    Bind(40);
    ZDataValue value;
    ASSERT_EQ(input.GetFirstIndependentValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 0.0);
    // Shifts the independent values by 5 without adding rows: the first goes from 0 to 5 and the
    // last from 39 to 44.
    measurement.DataSet(input.GetDataInfo()->GetDataSetID())->SetIndependentDataOffset(5.0, false);
    // The offset's notice is a change: both are read again.
    ASSERT_EQ(input.GetFirstIndependentValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 5.0);
    ASSERT_EQ(input.GetLastIndependentValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 44.0);
}

TEST_F(ReadTest, ALoadThatFailsBeyondTheEndKeepsTheBlockAnyOtherFailureEmptiesIt)
{
    Bind(500);
    ZDataValue value;
    ASSERT_EQ(input.ReadDependentValueAtIndex(20, value), Code::NoError);
    // The load is tried at 900 - 100 = 800 and finds nothing, as the column has 500 rows. Such a
    // miss says nothing about the rows already held, so they stay.
    EXPECT_EQ(input.ReadDependentValueAtIndex(900, value), Code::InvalidIndex);
    ASSERT_EQ(input.ReadDependentValueAtIndex(21, value), Code::NoError);
    EXPECT_EQ(spy->blockStarts, (std::vector<unsigned>{20, 800})) << "the block stayed";

    spy->failWith = Code::StorageBufferError;
    EXPECT_EQ(input.ReadDependentValueAtIndex(700, value), Code::StorageBufferError);
    spy->failWith = Code::NoError;
    // Row 21 was held before the storage error; now it costs a load from 21, which shows that the
    // error cleared the block.
    ASSERT_EQ(input.ReadDependentValueAtIndex(21, value), Code::NoError);
    EXPECT_EQ(spy->blockStarts, (std::vector<unsigned>{20, 800, 600, 21})) << "the block was emptied";
}

TEST_F(ReadTest, AnUnorderedColumnIsReadFromTheChainEachTime)
{
    // Rows still read as 10 times their index, but the column is not ordered, and the input then
    // loads no block for it.
    input.SetDataSource(&measurement, measurement.AddDataSet(300, 5), false);
    spy = new ReadSpy();
    input.AddUpstreamAdapter(spy);
    ZDataValue value;
    ASSERT_EQ(input.ReadDependentValueAtIndex(7, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 70.0);
    // An empty list means that the value came by a single read, not by a block.
    EXPECT_TRUE(spy->blockStarts.empty());
}

TEST_F(ReadTest, SearchesByValueAreAnsweredFromTheBlock)
{
    Bind(30000);
    struct Case {
        double value;
        Code code;
        int index;
        // Running totals, not counts per case, so the order of the cases matters.
        int searches;  // chain searches so far
        std::size_t loads;
    } cases[] = {
        {120.0, Code::NoError, 120, 1, 1},
        {5000.0, Code::NoError, 5000, 1, 1},
        {120.5, Code::ValueNotFound, 0, 1, 1},
        {25000.0, Code::NoError, 25000, 2, 2},
        {24950.0, Code::NoError, 24950, 2, 2},
        // A value the column lacks loads the block where it would be, and
        // the next values between its rows are answered from that block.
        {15000.5, Code::ValueNotFound, 0, 3, 3},
        {15002.5, Code::ValueNotFound, 0, 3, 3},
        {15003.0, Code::NoError, 15003, 3, 3},
        // Before the first value: its block is loaded once; the first value
        // it holds answers the next ones without a search.
        {-3.0, Code::ValueNotFound, 0, 4, 4},
        {-2.0, Code::ValueNotFound, 0, 4, 4},
        {7.0, Code::NoError, 7, 4, 4},
    };
    for (const Case& c : cases) {
        int index = -7;
        ZDataValue dependent;
        EXPECT_EQ(input.FindIndexForValue(ZDataValue(c.value), index, dependent), c.code) << c.value;
        // On ValueNotFound neither the index nor the dependent value is compared; the 0 in those
        // rows is a filler.
        if (c.code == Code::NoError) {
            EXPECT_EQ(index, c.index) << c.value;
            EXPECT_EQ(dependent.ToDouble(), 10.0 * c.index) << c.value;
        }
        EXPECT_EQ(spy->searches, c.searches) << c.value;
        EXPECT_EQ(spy->blockStarts.size(), c.loads) << c.value;
    }
}

// A walk ahead of a column's data: once its last value is known, values past
// it are not searched in the chain, until an append brings new rows.
TEST_F(ReadTest, ValuesPastTheKnownLastValueAreNotSearched)
{
    Bind(300);
    ZDataValue last;
    // Reading the last value makes it known to the input without loading a block, as the empty
    // list below confirms.
    ASSERT_EQ(input.GetLastIndependentValue(last), Code::NoError);
    ASSERT_EQ(last.ToDouble(), 299.0);
    int index = -7;
    ZDataValue dependent;
    for (double value : {299.5, 300.0, 1000.0})
        EXPECT_EQ(input.FindIndexForValue(ZDataValue(value), index, dependent), Code::ValueNotFound) << value;
    // With 299 known to be the last value of an ordered column, 299.5 and beyond can be refused
    // without asking the chain.
    EXPECT_EQ(spy->searches, 0);
    EXPECT_TRUE(spy->blockStarts.empty());

    // No row is really appended, so the value is still not found; what differs is that the chain
    // is asked again.
    spy->Notify(ZDataChangeKind::Appended);
    EXPECT_EQ(input.FindIndexForValue(ZDataValue(299.5), index, dependent), Code::ValueNotFound);
    EXPECT_EQ(spy->searches, 1) << "an append forgets the last value";
}

// A bundle's single-row read answers what GetDependentValue answers: for an
// ordered column from the read block, for any other from the chain, and from
// the output once there is one.
TEST_F(ReadTest, ARowReadAloneIsTheDependentValueOfTheRow)
{
    // Both variables start at the same value, so the comparison also covers what a failed read
    // leaves in them, not just the code.
    const auto expectSameAsDependentValue = [&](unsigned row) {
        ZDataValue alone(7.0);
        ZDataValue expected(7.0);
        EXPECT_EQ(input.GetRowValue(row, alone), input.GetDependentValue(row, expected)) << "row " << row;
        EXPECT_EQ(alone.GetAttributes(), expected.GetAttributes()) << "row " << row;
        EXPECT_EQ(alone.GetStoredValue(), expected.GetStoredValue()) << "row " << row;
    };
    Bind(20000);
    // Row 0 loads from 0 and serves the rows up to 9999. Row 10000 loads from 9900, and 19999, one
    // row past that block, from 19899. The rows 20000 and 25000 are past the end and try 19900 and
    // 24900 in vain.
    for (unsigned row : {0u, 1u, 150u, 9999u, 10000u, 19999u, 20000u, 25000u})
        expectSameAsDependentValue(row);
    ZDataValue value;
    // Row 200 loads from 100, and that block holds every further row of the loop, so 8,800 reads
    // add one load.
    for (unsigned row = 200; row < 9000; ++row)
        ASSERT_EQ(input.GetRowValue(row, value), Code::NoError);
    // One block read serves every row it holds (the two loads past the end
    // find nothing there); GetDependentValue reads the chain row by row.
    EXPECT_EQ(spy->blockStarts, (std::vector<unsigned>{0, 9900, 19899, 19900, 24900, 100}));

    // Unbound first, then bound to an unordered column, for which both reads must go to the chain;
    // row 300 is one past its end.
    input.SetDataSource(nullptr, QUuid(), false);
    input.SetDataSource(&measurement, measurement.AddDataSet(300, 5), false);
    for (unsigned row : {7u, 299u, 300u})
        expectSameAsDependentValue(row);

    // From here the output answers: row 0 names sample 5, row 1 holds -1.0 itself, and row 2 is
    // past its end.
    input.EnsureReferenceCache(false);
    input.QueueWriteReference(Real(0.0), 5);
    input.QueueWrite(Real(-1.0));
    input.FlushWriteCache();
    for (unsigned row : {0u, 1u, 2u})
        expectSameAsDependentValue(row);
    ASSERT_EQ(input.GetRowValue(1, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), -1.0) << "the output's row";
}

// Runs of rows read through the read cache go on past the end of the block
// it holds (the next block is loaded for the rest) and stop at the column's
// end, each row as it reads alone.
TEST_F(ReadTest, ARunOfRowsReadsOnAcrossTheEndOfTheHeldBlock)
{
    constexpr unsigned Block = ZDataInputReadCache::BlockLength;
    Bind(static_cast<int>(2 * Block + 50));
    ZDataValue value;
    // Puts the held block at row 0, the position from which the first run is meant to cross into
    // the next one.
    ASSERT_EQ(input.GetRowValue(0, value), Code::NoError);
    const struct {
        unsigned first;
        unsigned count;
        unsigned read;
    } runs[] = {
        {Block - 10, 30, 30},           // from the block held at 0 into the next one
        {Block - 200, 10, 10},          // behind the block now held: a load of its own
        {2 * Block - 5, 10, 10},        // the next block boundary
        {2 * Block + 40, 20, 10},       // up to the column's end
        {2 * Block + 50, 5, 0},         // past it
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.first);
        // Filled with a present value, so that a row emptied by the call differs from one it never
        // touched.
        std::vector<ZDataValue> values(run.count, ZDataValue(-1.0));
        // The return value is the number of rows read, counted from the first; a run cut short is
        // not an error.
        ASSERT_EQ(input.GetDependentValueRun(run.first, run.count, values.data()), run.read);
        for (unsigned i = 0; i < run.read; ++i) {
            ZDataValue alone;
            ASSERT_EQ(input.GetRowValue(run.first + i, alone), Code::NoError);
            EXPECT_EQ(values[i].GetAttributes(), alone.GetAttributes()) << "row " << run.first + i;
            EXPECT_EQ(values[i].GetStoredValue(), 10.0 * (run.first + i)) << "row " << run.first + i;
        }
        // The row at which the run stopped is checked, not the ones after it.
        if (run.read < run.count) {
            EXPECT_FALSE(values[run.read].IsPresent()) << "the row that failed is emptied";
        }
    }
}

TEST_F(ReadTest, WithAnOutputReadsComeFromItAndSearchesAreRefused)
{
    Bind(20);
    input.EnsureReferenceCache(false);
    input.QueueWriteReference(Real(0.0), 5);
    input.QueueWrite(Real(-1.0));
    input.FlushWriteCache();

    // Two rows were written to the output, against the 20 of the bound column.
    EXPECT_EQ(input.GetSampleCount(), 2u);
    EXPECT_EQ(input.GetCommittedSampleCount(), 2u);
    unsigned visible = 0;
    unsigned committed = 0;
    // This call looks past the output to the chain, unlike the two counts above it.
    input.GetSampleCounts(visible, committed);
    EXPECT_EQ(visible, 20u) << "the chain's counts";
    ZDataValue value;
    unsigned index = 0;
    // Output rows are in the order they were written, not found by independent value; the input
    // refuses all three kinds of search while it has an output.
    EXPECT_EQ(input.FindIndexForValue(ZDataValue(3.0), index, value), Code::InvalidOperation);
    EXPECT_EQ(input.LookUpValue(ZDataValue(3.0), value), Code::InvalidOperation);
    ZStringDataValue text;
    EXPECT_EQ(input.FindIndexForValueText(ZDataValue(3.0), index, text), Code::InvalidOperation);

    QVector<ZDataValue> values;
    // The count goes in as the number wanted and comes back as the number found: five asked for,
    // two there.
    unsigned count = 5;
    ASSERT_EQ(input.GetDependentValues(0, count, values), Code::NoError);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(values[0].ToDouble(), 50.0);
    EXPECT_EQ(values[1].ToDouble(), -1.0);
    ASSERT_EQ(input.GetLastDependentValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), -1.0);

    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(1);
    formatter.SetFixedDecimals(2);
    input.SetNumberFormatter(formatter, false);
    // Row 0 is a reference to sample 5, so the text is that of the resolved value 50.0 and not of
    // the stored index.
    ASSERT_EQ(input.GetDependentValueText(0, text), Code::NoError);
    EXPECT_EQ(text.GetText(), formatter.FormatToText(50.0));
}

TEST_F(ReadTest, TextsAreReadByTheSourcesValueType)
{
    ZDataInput unbound(&owner);
    ZStringDataValue text;
    EXPECT_EQ(unbound.GetDependentValueText(0, text), Code::NoDataConnection);

    // An adapter alone gives the input a chain but no source, so the value type is unknown and the
    // code changes from NoDataConnection to InvalidIndex.
    unbound.AddUpstreamAdapter(new ReadSpy());
    EXPECT_EQ(unbound.GetDependentValueText(0, text), Code::InvalidIndex) << "no source";

    Bind(10);
    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(1);
    formatter.SetFixedDecimals(3);
    input.SetNumberFormatter(formatter, false);
    ASSERT_EQ(input.GetDependentValueText(4, text), Code::NoError);
    EXPECT_EQ(text.GetText(), formatter.FormatToText(40.0));
    QVector<ZStringDataValue> texts;
    unsigned count = 3;
    // Three texts from row 1 on are those of rows 1 to 3, so the last one is the text of 30.0.
    ASSERT_EQ(input.GetDependentValueTexts(1, count, texts), Code::NoError);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[2].GetText(), formatter.FormatToText(30.0));
    ASSERT_EQ(input.GetLastDependentValueText(text), Code::NoError);
    EXPECT_EQ(text.GetText(), formatter.FormatToText(90.0));

    // Changed on the source after binding; it takes effect at once, so the type is looked up at
    // each read and not kept from the time of binding.
    measurement.valueType = 7;
    EXPECT_EQ(input.GetDependentValueText(4, text), Code::InvalidIndex) << "an unknown value type";
}

TEST_F(ReadTest, EnteredValuesHoldAValueAtEveryExistingIndex)
{
    FakeMeasurement entered(ZDataSourceType::UserEnteredData);
    FakeCalculation calculation;
    struct Case {
        const char* name;
        FakeMeasurement* column;
        int referenceFlags;
        bool countsEveryIndex;
    } cases[] = {
        {"user entered", &entered, 0, true},
        {"calculation over entered values", &calculation, 0x800081, true},
        {"other calculation", &calculation, 0x000001, false},
    };
    for (const Case& c : cases) {
        // Set before the column is bound, and put anew for each case because two of them share the
        // calculation.
        calculation.referenceFlags = c.referenceFlags;
        ZDataInput column(&owner);
        column.SetDataSource(c.column, c.column->AddDataSet(5), false);
        // Clears rows 1 to 3 of five, exactly the block that is then asked about: the plain
        // calculation reports it as empty, the other two as holding values.
        ASSERT_EQ(column.ClearRange(1, 3), Code::NoError);
        bool empty = true;
        unsigned count = 3;
        ASSERT_EQ(column.IsBlockEmpty(1, count, empty), Code::NoError) << c.name;
        EXPECT_EQ(empty, !c.countsEveryIndex) << c.name;
        if (c.countsEveryIndex) {
            // Only rows that exist count as filled: 5 is one past the last row, so it is refused
            // instead of being called not empty.
            EXPECT_EQ(column.IsBlockEmpty(5, count, empty), Code::InvalidIndex) << c.name;
        }
    }
}

TEST_F(ReadTest, TheFrameIsTheFrameAdaptersWhenBothEndsAreSet)
{
    Bind(30);
    // Starting from 7, the results show that the call overwrites all three even when there is no
    // frame: -1, 0 and 0.0.
    int first = 7;
    int count = 7;
    double start = 7.0;
    input.GetFrameRange(first, count, start);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(start, 0.0);
    EXPECT_FALSE(input.HasFrameAdapter());

    auto* frame = new FakeFrameAdapter();
    frame->SetFrameStartValue(2.5);
    frame->first = 10;
    // The pointer is kept after the adapter joins the chain, so its last index can be set later;
    // the next call picks it up.
    input.AddUpstreamAdapter(frame);
    EXPECT_TRUE(input.HasFrameAdapter());
    input.GetFrameRange(first, count, start);
    EXPECT_EQ(first, -1) << "the last index is not set";

    frame->last = 19;
    input.GetFrameRange(first, count, start);
    EXPECT_EQ(first, 10);
    // Both ends belong to the frame: 19 - 10 + 1 = 10 rows.
    EXPECT_EQ(count, 10);
    EXPECT_EQ(start, 2.5);
}

TEST_F(ReadTest, RangesAreShownInTheInputsUnit)
{
    AdapterTests::UnitTestUnits units;
    // The limits are given in the column's own unit, metres, and come out in centimetres: 1 to 2
    // as 100 to 200, and the display range -1 to 3 as -100 to 300.
    measurement.typicalMinimum = Real(1.0);
    measurement.typicalMaximum = Real(2.0);
    measurement.SetDefaultMinimumDisplayValue(-1.0);
    measurement.SetDefaultMaximumDisplayValue(3.0);
    Bind(10);
    auto* converter = new ZUnitConverterAdapter();
    converter->GetConverter().SetBaseUnit(AdapterTests::Metre);
    converter->GetConverter().SetConverterUnit(AdapterTests::Centimetre);
    input.AddUpstreamAdapter(converter);

    ZDataValue minimum;
    ZDataValue maximum;
    ASSERT_EQ(input.GetTypicalRange(minimum, maximum), Code::NoError);
    EXPECT_DOUBLE_EQ(minimum.ToDouble(), 100.0);
    EXPECT_DOUBLE_EQ(maximum.ToDouble(), 200.0);
    ASSERT_EQ(input.GetDefaultDisplayRange(minimum, maximum), Code::NoError);
    EXPECT_DOUBLE_EQ(minimum.ToDouble(), -100.0);
    EXPECT_DOUBLE_EQ(maximum.ToDouble(), 300.0);

    // With one end of the range missing the whole range is undefined.
    measurement.typicalMinimum = ZDataValue();
    EXPECT_EQ(input.GetTypicalRange(minimum, maximum), Code::UndefinedResult);

    // A single value is its own range, so both ends are 4. The source is declared before the input
    // bound to it and so outlives it.
    TestSupport::FakeSingleValueSource constant;
    constant.SetValue(Real(4.0));
    ZDataInput constantInput(&owner);
    constantInput.SetDataSource(&constant, QUuid(), false);
    ASSERT_EQ(constantInput.GetTypicalRange(minimum, maximum), Code::NoError);
    EXPECT_EQ(minimum.ToDouble(), 4.0);
    EXPECT_EQ(maximum.ToDouble(), 4.0);

    ZDataInput unbound(&owner);
    EXPECT_EQ(unbound.GetTypicalRange(minimum, maximum), Code::NoDataConnection);
    EXPECT_EQ(unbound.GetDefaultDisplayRange(minimum, maximum), Code::NoDataConnection);
}

TEST_F(ReadTest, AnEvenColumnIsLiveCapableUnlessAnAdapterHoldsLiveDataBack)
{
    AdapterTests::UnitTestUnits units;
    input.SetDataSource(&measurement, measurement.AddEvenDataSet(20, 2.0), false);
    EXPECT_EQ(input.GetSamplePeriod(), 1.0);
    // Checked before any adapter is added, to show that the column itself does not hold live data
    // back.
    EXPECT_TRUE(input.IsLiveCapable());
    EXPECT_EQ(input.GetRegularValueInterval(), 2.0);

    auto* converter = new ZUnitConverterAdapter();
    converter->GetConverter().SetBaseUnit(AdapterTests::Celsius);
    converter->GetConverter().SetConverterUnit(AdapterTests::Fahrenheit);
    input.AddUpstreamAdapter(converter);
    // Two degrees Celsius of spacing are 2 * 1.8 = 3.6 Fahrenheit. Converted as a temperature it
    // would be 35.6.
    EXPECT_DOUBLE_EQ(input.GetRegularValueInterval(), 3.6) << "a spacing converts without the unit offset";

    // Smoothing ends the live capability, and the regular interval then reads as 0 although the
    // column is still evenly spaced.
    input.AddUpstreamAdapter(new ZSmoothAdapter(49));
    EXPECT_FALSE(input.IsLiveCapable());
    EXPECT_EQ(input.GetRegularValueInterval(), 0.0);
}

TEST_F(ReadTest, TheIndependentVariableIsTheMeasurementsForTheBoundDataSet)
{
    measurement.independentSource = QUuid::createUuid();
    measurement.independentVariableType = 2;
    ZDataInput column(&owner);
    QUuid sourceId;
    // With nothing bound the type is 0, and the input does not count as time-based.
    EXPECT_EQ(column.GetIndependentVariable(sourceId), 0);
    EXPECT_FALSE(column.IsTimeIndependent());

    // Bound without a data set, the input takes the type and the source id that were set on the
    // measurement.
    column.SetDataSource(&measurement, QUuid(), false);
    EXPECT_EQ(column.GetIndependentVariable(sourceId), 2);
    EXPECT_EQ(sourceId, measurement.independentSource);
    EXPECT_FALSE(column.IsTimeIndependent());
    EXPECT_FALSE(column.HasTimeIndependentVariable());

    // The data set brings its own type 1, which takes the place of the measurement's 2 and makes
    // the column time-based.
    column.SetDataSource(&measurement, measurement.AddDataSet(3, 1), false);
    EXPECT_EQ(column.GetIndependentVariable(sourceId), 1);
    EXPECT_TRUE(column.IsTimeIndependent());
    EXPECT_TRUE(column.HasTimeIndependentVariable());
}

TEST_F(ReadTest, FillNoticesReachTheBundle)
{
    Bind(5);
    spy->RaiseFillStarted();
    EXPECT_FALSE(input.IsFillComplete());
    spy->RaiseFillCompleted();
    EXPECT_TRUE(input.IsFillComplete());
    // The whole list is compared, so each notice must reach the owner exactly once and in this
    // order.
    EXPECT_EQ(owner.notices, (QStringList{QStringLiteral("LiveStarted"), QStringLiteral("LiveStopped")}));
}

}  // namespace

}  // namespace ZDataInputReadsTests

/*
 * The tests bind columns to a bundle, let it align them and compare the rows it announces and the
 * values it returns with numbers worked out by hand. Binding a column or calling QueueChange fills
 * a change queue, which ProcessPendingChanges, AlignStep or UpdateData then works off, while the
 * fixture's owner records the change and progress events raised on the way. Several tests
 * therefore clear the owner's records after binding, so that only the step under test is counted.
 * ValueAlignmentTest repeats the pattern in alignment mode 3, where rows are matched by time, and
 * swaps in slice clocks to control or observe how far one step gets.
 */
#include "data/bundles/base/BundleTestSupport.h"

#include "data/datasets/DataSetTestSupport.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace ZDataBundleTests {

namespace {

using namespace BundleTests;

// Passed as the last row of a queued change, it leaves the range without a fixed end, where a
// number such as 9 closes it.
constexpr unsigned Open = ZBundleChangeRecord::Open;

// Calls qualified with ZDataBundle:: run the base class's member without virtual dispatch, so an
// override in the test bundle cannot answer in its place. The last aligned index starts at -1
// because 0 already means that one row is aligned.
TEST_F(BundleTest, StartsWithTheDocumentedDefaults)
{
    EXPECT_EQ(bundle->ZDataBundle::GetGenericTokenMode(), 1);
    EXPECT_EQ(bundle->ZDataBundle::GetAllInputTrackingMode(), 3);
    EXPECT_EQ(bundle->ZDataBundle::GetAlignmentMode(), 1);
    EXPECT_EQ(bundle->ZDataBundle::GetCommonLengthMode(), 1);
    EXPECT_DOUBLE_EQ(bundle->GetValueTolerance(), 1e-8);
    EXPECT_DOUBLE_EQ(bundle->GetSliceBudget(), 10.0);
    EXPECT_FALSE(bundle->IsChangeTimerActive());
    EXPECT_TRUE(bundle->ZDataBundle::IsAlignmentIdle());
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), -1);
    EXPECT_FALSE(bundle->ZDataBundle::GetBundleId().isNull());
}

// AddInput returns the index of the new input. A null identifier is a request for an input without
// a source, so it succeeds, unlike an identifier that names no known column.
TEST_F(BundleTest, AddInputWithANullEuidAddsAnUnboundInput)
{
    EXPECT_EQ(bundle->AddInput(ZDataToken()), 0);
    EXPECT_EQ(bundle->AddInput(ZDataToken()), 1);
    EXPECT_TRUE(bundle->InputHasNoSource(1));
}

TEST_F(BundleTest, AddInputOfAnUnknownSourceAddsNothing)
{
    EXPECT_EQ(bundle->AddInput(ZDataToken(QUuid::createUuid(), QUuid(), 1000, -1)), -1);
    EXPECT_EQ(bundle->ZDataBundle::GetInputCount(), 0);
}

TEST_F(BundleTest, BindingWithoutADataSetTakesTheColumnsCurrentOne)
{
    auto* column = AddColumn(5);
    // The token names a column but carries a null data set identifier, so the bundle has to fill
    // in the column's current data set while binding.
    const int i = bundle->AddInput(ZDataToken(column->GetEUID(), QUuid(), 1000, -1));
    ASSERT_EQ(i, 0);
    EXPECT_EQ(bundle->GetInputToken(0).GetDataSetID(), column->currentDataSet);
    EXPECT_EQ(bundle->GetInputSampleCount(0), 5);
}

TEST_F(BundleTest, TheRunSelectorChangesOnlyTheDataSet)
{
    auto* column = AddColumn(5);
    const QUuid second = column->AddDataSet(3);
    ASSERT_EQ(AddInputFor(*column), 0);
    // RunSelectorEuid is not bound as a column: the input keeps its own column and takes over only
    // the data set of the token. Bound like any other token, it would replace the column's
    // identifier, which the next check would notice.
    bundle->SetInputSource(0, ZDataToken(ZDataBundle::RunSelectorEuid, second, 0, -1));
    EXPECT_EQ(bundle->GetInputToken(0).GetEUID(), column->GetEUID());
    EXPECT_EQ(bundle->GetInputToken(0).GetDataSetID(), second);
}

TEST_F(BundleTest, AnIndexColumnWithoutADataSetTakesItsFixedDataSet)
{
    auto* column = new InputTests::FakeMeasurement(1006);
    column->AddDataSet(4, 2, ZDataBundle::IndexColumnDataSet);
    // The current data set is deliberately a different one with two rows. If the ordinary rule for
    // a token without a data set were applied here, the input would end up on this one and the
    // test would fail.
    column->currentDataSet = column->AddDataSet(2);
    repository->AddDataSource(column);
    ASSERT_EQ(bundle->AddInput(ZDataToken(column->GetEUID(), QUuid(), 1006, -1)), 0);
    EXPECT_EQ(bundle->GetInputToken(0).GetDataSetID(), ZDataBundle::IndexColumnDataSet);
}

// Modes 3 and 2 both count as locked and mode 0 as unlocked. LockInput returns to 3 whatever
// locked mode was set before, so the 2 set in between is lost.
TEST_F(BundleTest, TrackingModesFollowLockAndUnlock)
{
    bundle->AddInput(ZDataToken());
    EXPECT_EQ(bundle->GetInputTrackingMode(0), 3);
    bundle->UnlockInput(0);
    EXPECT_FALSE(bundle->IsInputLocked(0));
    bundle->SetInputTrackingMode(0, 2);
    EXPECT_TRUE(bundle->IsInputLocked(0));
    bundle->LockInput(0);
    EXPECT_EQ(bundle->GetInputTrackingMode(0), 3);
    EXPECT_EQ(bundle->ZDataBundle::SetAllInputsTracking(true), 1);
    EXPECT_EQ(bundle->GetInputTrackingMode(0), 0);
    EXPECT_FALSE(bundle->ZDataBundle::IsAllInputLocked());
    bundle->ZDataBundle::SetAllInputsTracking(false);
    EXPECT_TRUE(bundle->ZDataBundle::IsAllInputLocked());
}

TEST_F(BundleTest, ABadInputIndexGetsTheAnswerOfItsFamily)
{
    bundle->AddInput(ZDataToken());
    ZDataValue value;
    ZStringDataValue text;
    const int codeInvalid = static_cast<int>(ZDataResultCode::InputIndexInvalid);
    // With a single input only index 0 is good: 1 is the first index past the end, -1 lies below
    // the range and 7 well beyond it. The answers are not uniform: value reads return an error
    // code, counts return 0, and readiness is true although the other questions say that there is
    // no source.
    for (int bad : {1, -1, 7}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(bundle->GetInputValue(bad, 0, value), codeInvalid);
        EXPECT_EQ(bundle->GetInputValueText(bad, 0, text), codeInvalid);
        EXPECT_EQ(bundle->GetInputSampleCount(bad), 0);
        EXPECT_TRUE(bundle->InputHasNoSource(bad));
        EXPECT_TRUE(bundle->IsInputSourceReady(bad));
        EXPECT_FALSE(bundle->IsInputLocked(bad));
        EXPECT_FALSE(bundle->InputHasSource(bad));
        EXPECT_FALSE(bundle->InputHasDataSetSource(bad));
        EXPECT_EQ(bundle->GetInputTrackingMode(bad), 0);
        EXPECT_EQ(bundle->GetInputUnitID(bad), -1);
        EXPECT_EQ(bundle->GetInputSourceType(bad), 0);
        EXPECT_TRUE(bundle->GetInputToken(bad).GetEUID().isNull());
        // Neither call has a result to check here. That they left the bundle alone shows in the
        // input count after the loop, which must still be 1.
        bundle->LockInput(bad);
        bundle->RemoveInput(bad);
    }
    EXPECT_EQ(bundle->ZDataBundle::GetInputCount(), 1);
}

TEST_F(BundleTest, AlignsByIndexToTheShortestInput)
{
    AddInputFor(*AddColumn(10));
    AddInputFor(*AddColumn(4));
    owner.changes.clear();
    bundle->ProcessPendingChanges();
    // The columns have 10 and 4 rows and common length is on, so alignment stops with the shorter
    // one: four aligned rows, the last at index 3. The owner hears of exactly that range, 0 to 3.
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 3);
    EXPECT_EQ(bundle->ZDataBundle::GetAlignedCount(), 4);
    ASSERT_FALSE(owner.changes.isEmpty());
    EXPECT_EQ(owner.changes.last().FirstIndex, 0);
    EXPECT_EQ(owner.changes.last().LastIndex, 3);
    EXPECT_EQ(owner.changes.last().Reason, 1);
    EXPECT_FALSE(bundle->IsChangeTimerActive());
}

TEST_F(BundleTest, WithoutCommonLengthTheLongestInputDecidesTheAnnouncedRows)
{
    bundle->ZDataBundle::SetCommonLengthMode(0);
    AddInputFor(*AddColumn(10));
    AddInputFor(*AddColumn(4));
    owner.changes.clear();
    bundle->ProcessPendingChanges();
    ASSERT_FALSE(owner.changes.isEmpty());
    EXPECT_EQ(owner.changes.last().FirstIndex, 0);
    EXPECT_EQ(owner.changes.last().LastIndex, 9);
    // The announced range and the aligned index part ways here: rows 0 to 9 are announced because
    // the longer input has them, while the aligned index stays at 3, the last row that both inputs
    // have.
    EXPECT_EQ(owner.changes.last().AlignedIndex, 3);
}

TEST_F(BundleTest, AnInputWithoutDataSetLeavesNothingAligned)
{
    bundle->AddInput(ZDataToken());
    // The change is queued by hand so that there is work to process. An input without a data set
    // offers no rows, so the pass ends with nothing aligned and nothing announced.
    bundle->QueueChange(0, Open, 5, 0, Open, 0);
    bundle->ProcessPendingChanges();
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), -1);
    EXPECT_TRUE(owner.changes.isEmpty());
}

TEST_F(BundleTest, RemovedRowsAreHandledBeforeEarlierChanges)
{
    AddInputFor(*AddColumn(10));
    bundle->ProcessPendingChanges();
    ASSERT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 9);
    owner.changes.clear();
    // The change to the whole range is queued first and the removal of rows 6 to 9 second, yet the
    // removal is reported first. It takes the aligned index back to 5, the row before the removed
    // ones. The column itself still has ten rows, so rows 6 to 9 are then aligned again and
    // announced with reason 1.
    bundle->QueueChange(0, Open, 2, 0, Open, 0);
    bundle->QueueChange(6, 9, 1, 4, Open, 0);
    bundle->ProcessPendingChanges();
    ASSERT_GE(owner.changes.size(), 2);
    EXPECT_EQ(owner.changes[0].Reason, 4);
    EXPECT_EQ(owner.changes[0].FirstIndex, 6);
    EXPECT_EQ(owner.changes[0].AlignedIndex, 5);
    EXPECT_EQ(owner.changes[1].Reason, 1);
    EXPECT_EQ(owner.changes[1].FirstIndex, 6);
    EXPECT_EQ(owner.changes[1].LastIndex, 9);
}

TEST_F(BundleTest, ResetReportsTheDroppedRowsAndQueuesItsKind)
{
    AddInputFor(*AddColumn(6));
    bundle->ProcessPendingChanges();
    owner.changes.clear();
    // The first argument is the kind of change queued for the realignment, checked below as 5. Six
    // rows were aligned, so the report ends at row 5; its AlignedIndex is 6, the number of dropped
    // rows, and not the last row kept as in a removal. The timer runs because the queued change
    // still waits to be processed.
    bundle->ResetAlignment(5, 0, true);
    ASSERT_EQ(owner.changes.size(), 1);
    EXPECT_EQ(owner.changes[0].Reason, 4);
    EXPECT_EQ(owner.changes[0].LastIndex, 5);
    EXPECT_EQ(owner.changes[0].AlignedIndex, 6);
    ASSERT_EQ(bundle->GetChangeQueue().Size(), 1);
    EXPECT_EQ(bundle->GetChangeQueue().At(0).kind, 5);
    EXPECT_TRUE(bundle->IsChangeTimerActive());
}

TEST_F(BundleTest, AResetOfKindZeroQueuesNothing)
{
    AddInputFor(*AddColumn(6));
    bundle->ProcessPendingChanges();
    // Kind 0 drops the alignment without asking for a new one. The bundle is then idle although no
    // row is aligned, so being idle must not be read as being aligned.
    bundle->ResetAlignment(0, 0, false);
    EXPECT_TRUE(bundle->GetChangeQueue().IsEmpty());
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), -1);
    EXPECT_TRUE(bundle->ZDataBundle::IsAlignmentIdle());
}

TEST_F(BundleTest, ModeZeroQueuesNothing)
{
    AddInputFor(*AddColumn(6));
    // The queue is worked off first, so that the final check concerns only the change queued after
    // the mode became 0.
    bundle->ProcessPendingChanges();
    bundle->ZDataBundle::SetAlignmentMode(0);
    bundle->QueueChange(0, Open, 2, 0, Open, 0);
    EXPECT_TRUE(bundle->GetChangeQueue().IsEmpty());
}

TEST_F(BundleTest, UpdateDataAlignsAOneRowBundle)
{
    bundle->BeginUpdate();
    AddInputFor(*AddColumn(1));
    AddInputFor(*AddColumn(1));
    bundle->EndUpdate(true);
    // Both inputs were bound inside one update that left no queued change, so the alignment
    // checked below is the work of UpdateData alone. One row is the smallest case: the last
    // aligned index is 0, which must not be confused with the -1 of an unaligned bundle.
    ASSERT_TRUE(bundle->GetChangeQueue().IsEmpty());
    owner.changes.clear();
    bundle->ZDataBundle::UpdateData(1000, false);
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 0);
    ASSERT_EQ(owner.changes.size(), 1);
    EXPECT_EQ(owner.changes[0].ChangeKind, 8);
    EXPECT_TRUE(owner.progress.isEmpty());
}

TEST_F(BundleTest, UpdateDataReportsProgressFromTenThousandRows)
{
    bundle->BeginUpdate();
    AddInputFor(*AddColumn(25000));
    bundle->EndUpdate(true);
    // The 25000 rows are walked as chunks of 10000, 10000 and 5000. Progress is reported because
    // the second argument is true; the one-row test passes false and expects no report.
    bundle->ZDataBundle::UpdateData(1 << 30, true);
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 24999);
    ASSERT_GE(owner.progress.size(), 4);
    EXPECT_EQ(owner.progress.first().phase, 0);
    EXPECT_EQ(owner.progress.first().value, 4);  // two full chunks and a part
    EXPECT_EQ(owner.progress.last().phase, 3);
}

// Two time-based sensor columns align by the time input.
class ValueAlignmentTest : public BundleTest {
protected:
    // Runs before a test body binds a column, so inputs are added with mode 3 already in force.
    // The mode is only a request: when an input is indexed by row, the effective mode falls back
    // to 1.
    void SetUp() override
    {
        BundleTest::SetUp();
        bundle->ZDataBundle::SetAlignmentMode(3);
    }
};

TEST_F(ValueAlignmentTest, ACanceledCompleteAlignmentKeepsTheRowsAlignedSoFar)
{
    bundle->BeginUpdate();
    AddInputFor(*AddColumn(25000));
    AddInputFor(*AddColumn(25000));
    bundle->EndUpdate(true);
    // Aligned by time, each chunk aligns its own rows. The first report
    // comes before any chunk, the second after the first.
    owner.cancelAtStep = 2;
    bundle->ZDataBundle::UpdateData(1 << 30, true);
    // One chunk of 10000 rows was finished when the second report canceled the run, so rows 0 to
    // 9999 stay aligned. A canceled run still closes its progress with an End event, and the later
    // run completes the remaining rows up to 24999.
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 9999);
    ASSERT_FALSE(owner.progress.isEmpty());
    EXPECT_EQ(owner.progress.last().phase, ZData::ZProgressEventArgs::End);

    // A request outside a run is not kept for the next one.
    bundle->CancelUpdateData();
    bundle->ZDataBundle::UpdateData(1 << 30, true);
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 24999);
}

// The complete alignment after a queued realignment: the realignment aligns
// every row, and the chunks queued behind it walk none of them again.
class CompleteAfterRealignmentTest : public ValueAlignmentTest, public ::testing::WithParamInterface<int> {};

TEST_P(CompleteAfterRealignmentTest, WalksEveryRowOnceAndKeepsTheLastAlignedRow)
{
    bundle->ZDataBundle::SetCommonLengthMode(GetParam());
    auto clock = std::make_unique<CountingClock>();
    // The pointer is taken before the clock is moved into the bundle. Moving a unique_ptr does not
    // move the object, so the count can still be read here while the bundle holds the clock.
    CountingClock* looks = clock.get();
    bundle->SetSliceClock(std::move(clock));
    AddInputFor(*AddColumn(25000));
    AddInputFor(*AddColumn(25000));
    // The test means nothing without a realignment waiting in the queue, which is why the columns
    // are bound without BeginUpdate and EndUpdate. A second walk over the rows would look at the
    // clock more often than SliceClockLooks expects for 25000 rows.
    ASSERT_FALSE(bundle->GetChangeQueue().IsEmpty());
    bundle->ZDataBundle::UpdateData(1 << 30, false);
    EXPECT_EQ(looks->looks, static_cast<long long>(SliceClockLooks(25000).size()));
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 24999);
    EXPECT_TRUE(bundle->GetChangeQueue().IsEmpty());
}

// Both columns have the same length, so the expected rows are the same with common length off (0)
// and on (1).
INSTANTIATE_TEST_SUITE_P(CommonLength, CompleteAfterRealignmentTest, ::testing::Values(0, 1));

TEST_F(ValueAlignmentTest, TwoTimeInputsAlignByValue)
{
    AddInputFor(*AddColumn(12));
    AddInputFor(*AddColumn(12));
    EXPECT_EQ(bundle->GetEffectiveAlignmentMode(), 3);
    EXPECT_EQ(bundle->GetTimeInputCount(), 2);
    ASSERT_NE(bundle->GetMasterInput(), nullptr);
    bundle->ProcessPendingChanges();
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 11);
    ZDataValue value;
    ASSERT_EQ(bundle->GetInputValue(1, 5, value), 0);
    EXPECT_DOUBLE_EQ(value.GetStoredValue(), 50.0);
}

// A time column sampled every interval seconds from start (0.4 s from 0 unless
// told), its values counting firstValue, firstValue + 1, ...
class SpacedColumn final : public InputTests::FakeMeasurement {
public:
    // The first storage holds the sample times and the second the values. With the defaults and a
    // count of 12, the times are 0, 0.4, 0.8 up to 4.4 seconds and the values 0, 1, 2 up to 11.
    explicit SpacedColumn(unsigned count, double interval = 0.4, double start = 0.0, double firstValue = 0.0)
        : m_id(QUuid::createUuid()),
          m_dataSet(std::make_unique<ZDataSet>(m_id, 1, 4095, false, 1,
                                               TestSupport::IntervalStorage(interval, count, start),
                                               TestSupport::IntervalStorage(1.0, count, firstValue), nullptr))
    {
        currentDataSet = m_id;
    }

    ZData::IDataRead* GetDataRead(const QUuid& id) override { return Find(id); }
    ZData::IDataInfo* GetDataSet(const QUuid& id) override { return Find(id); }
    // Returns a new adapter over the data set that the column keeps owning, or null for another
    // identifier. The adapter is given a raw pointer, so the column has to outlive its use.
    ZDataSetAdapter* CreateDataSetAdapter(const QUuid& id) override
    {
        return Find(id) != nullptr ? new ZDataSetAdapter(m_dataSet.get()) : nullptr;
    }

private:
    ZDataSet* Find(const QUuid& id) const { return id == m_id ? m_dataSet.get() : nullptr; }

    // Members are initialized in the order of their declaration. This one must stay above
    // m_dataSet, whose construction already reads it.
    QUuid m_id;
    std::unique_ptr<ZDataSet> m_dataSet;
};

TEST_F(ValueAlignmentTest, AValueBetweenTwoSamplesIsInterpolatedAndMarked)
{
    AddInputFor(*AddColumn(5));
    auto* spaced = new SpacedColumn(12);
    repository->AddDataSource(spaced);
    AddInputFor(*spaced);
    ASSERT_EQ(bundle->GetMasterInput(), bundle->GetInput(0));
    bundle->ProcessPendingChanges();
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 4);
    ZDataValue value;
    ASSERT_EQ(bundle->GetInputValue(1, 1, value), 0);
    // Row 1 of the master lies at 1.0 s, halfway between the samples at 0.8 s (value 2) and 1.2 s
    // (value 3), which gives 2.5 and sets the flag. Row 2 lies at 2.0 s, exactly on sample 5, so
    // its value is taken as it is and stays unmarked.
    EXPECT_NEAR(value.GetStoredValue(), 2.5, 1e-9);
    EXPECT_NE(value.GetFlags() & ZDataValue::Interpolated, 0u);
    ASSERT_EQ(bundle->GetInputValue(1, 2, value), 0);
    EXPECT_NEAR(value.GetStoredValue(), 5.0, 1e-9);
    EXPECT_EQ(value.GetFlags() & ZDataValue::Interpolated, 0u);
}

// Without common length, an input whose value cannot be interpolated at a
// row (a single sample: no line to draw) leaves that row empty; its later
// cells stay in the rows of their own times, as do the other inputs' cells.
TEST_F(ValueAlignmentTest, ACellThatCannotBeInterpolatedLeavesTheLaterCellsInTheirRows)
{
    bundle->ZDataBundle::SetCommonLengthMode(0);
    AddInputFor(*AddColumn(10));
    auto* single = new SpacedColumn(1, 1.0, 5.0, 7.0);  // time 5, value 7
    repository->AddDataSource(single);
    AddInputFor(*single);
    AddInputFor(*AddColumn(10));
    ASSERT_EQ(bundle->GetMasterInput(), bundle->GetInput(0));
    bundle->ProcessPendingChanges();
    ZDataValue value;
    // A row counts as empty if its read fails or if it yields an invalid value; the test accepts
    // either.
    for (int row = 0; row < 5; ++row) {
        const int code = bundle->GetInputValue(1, row, value);
        EXPECT_TRUE(code != 0 || !value.IsValid()) << "row " << row << " holds " << value.ToDouble();
    }
    ASSERT_EQ(bundle->GetInputValue(1, 5, value), 0);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 7.0);
    EXPECT_EQ(value.GetFlags() & ZDataValue::Interpolated, 0u);
    // Rows 0 to 5 make six output rows. If the empty cells were skipped instead of kept, the value
    // 7 would move up to row 0 and the count would be 1.
    EXPECT_EQ(bundle->GetInput(1)->GetOutputRowCount(), 6u);
    for (int row = 0; row < 10; ++row) {
        ZDataValue master;
        ASSERT_EQ(bundle->GetInputValue(0, row, master), 0);
        ASSERT_EQ(bundle->GetInputValue(2, row, value), 0);
        EXPECT_DOUBLE_EQ(value.ToDouble(), master.ToDouble()) << "row " << row;
    }
}

// A run of an input's rows reads each row exactly as a read of the row alone
// does and stops at the first row whose read fails; it reads nothing without
// rows to read, for a bad input or from a negative row.
void ExpectRunsReadAsSingleRowsDo(ZData::IDataBundle& face, int rows)
{
    const int inputs = face.GetInputCount();
    for (int i = 0; i < inputs; ++i) {
        // Starts at -1 and goes past the end, so that a negative start, the last row and rows
        // beyond it are all tried; a count of rows + 2 overruns the end from row 0 as well.
        for (int first = -1; first <= rows + 1; ++first) {
            for (int count : {-1, 0, 1, 3, rows + 2}) {
                // A count of -1 is raised to 0 before the conversion to an unsigned size, which
                // would otherwise be huge. The extra slot keeps the buffer non-empty, so data()
                // points to a real element even when nothing is to be read.
                std::vector<ZDataValue> run(static_cast<std::size_t>(std::max(count, 0)) + 1);
                const int read = face.GetInputValueRun(i, first, count, run.data());
                int readable = 0;
                for (; readable < count; ++readable) {
                    ZDataValue alone;
                    if (face.GetInputValue(i, first + readable, alone) != 0)
                        break;
                    // Slots past the returned count were not delivered by the run and are not
                    // compared. The comparison by bytes covers the flags and the rest of the
                    // value, not just its number.
                    if (readable < read) {
                        EXPECT_EQ(std::memcmp(&alone, &run[static_cast<std::size_t>(readable)], sizeof alone), 0)
                            << "input " << i << " row " << first + readable;
                    }
                }
                EXPECT_EQ(read, first < 0 ? 0 : readable) << "input " << i << " from " << first << " count " << count;
            }
        }
    }
    ZDataValue slot;
    EXPECT_EQ(face.GetInputValueRun(inputs, 0, 1, &slot), 0);
    EXPECT_EQ(face.GetInputValueRun(-1, 0, 1, &slot), 0);
}

TEST_F(ValueAlignmentTest, ARunOfAlignedRowsReadsTheOutputAsRowsReadAlone)
{
    bundle->ZDataBundle::SetCommonLengthMode(0);
    AddInputFor(*AddColumn(10));
    auto* single = new SpacedColumn(1, 1.0, 5.0, 7.0);
    repository->AddDataSource(single);
    AddInputFor(*single);
    ASSERT_EQ(bundle->GetMasterInput(), bundle->GetInput(0));
    bundle->ProcessPendingChanges();
    // Makes sure that the runs below read stored output and not the adapter chain. The single
    // sample at 5 s leaves earlier rows empty, so the runs cover empty and filled rows alike.
    ASSERT_TRUE(bundle->GetInput(1)->HasOutput());
    ExpectRunsReadAsSingleRowsDo(*bundle, bundle->GetAlignedCount());
}

TEST_F(BundleTest, ARunOfRowsReadsTheChainAsRowsReadAlone)
{
    AddInputFor(*AddColumn(6));
    AddInputFor(*AddColumn(3));
    // Nothing has been processed, so the input has no output yet and its rows come through the
    // chain. The second column ends after three rows, which makes longer runs stop early.
    ASSERT_FALSE(bundle->GetInput(1)->HasOutput());
    ExpectRunsReadAsSingleRowsDo(*bundle, 6);
}

// A slice clock that never runs out and, at each look, notes how many
// aligned rows the second input's reference cache holds.
class CacheWatchingClock final : public ISliceClock {
public:
    explicit CacheWatchingClock(ZDataBundle& bundle) : m_bundle(bundle) {}

    void Start() override {}
    void Stop() override {}
    // Returning 0 means that no time seems to pass, so the slice does not end for lack of it. Each
    // call also takes a reading from input 1, so the bundle must have two inputs before it aligns
    // with this clock.
    double ElapsedMilliseconds() const override
    {
        held.push_back(m_bundle.GetInput(1)->GetOutputRowCount());
        return 0.0;
    }

    mutable std::vector<unsigned> held;

private:
    ZDataBundle& m_bundle;
};

// Storing aligned cells costs the slice time: they reach the reference
// caches while the slice runs, a few hundred rows at a time, not all at its
// end where the clock no longer looks.
TEST_F(ValueAlignmentTest, AlignedCellsAreStoredWhileTheSliceRuns)
{
    AddInputFor(*AddColumn(2000));
    AddInputFor(*AddColumn(2000));
    auto clock = std::make_unique<CacheWatchingClock>(*bundle);
    CacheWatchingClock* watching = clock.get();
    bundle->SetSliceClock(std::move(clock));
    bundle->AlignStep();
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 1999);
    const std::vector<unsigned> looks = SliceClockLooks(2000);
    // The clock stands still, so a single step aligns all 2000 rows. At every look the cache must
    // already hold the rows walked so far; cells stored only at the end would show up as smaller
    // counts.
    ASSERT_EQ(watching->held.size(), looks.size());
    for (std::size_t look = 0; look < looks.size(); ++look)
        ASSERT_EQ(watching->held[look], looks[look]) << "look " << look;
}

TEST_F(ValueAlignmentTest, AnInputIndexedByRowAlignsByIndex)
{
    AddInputFor(*AddColumn(12));
    AddInputFor(*AddColumn(12, 2));
    EXPECT_EQ(bundle->GetEffectiveAlignmentMode(), 1);
}

TEST_F(ValueAlignmentTest, TheSliceBudgetGrowsWhileSlicesAreShortAndIsResetWhenDone)
{
    // Each look costs 30 ms: a slice of 10 ms ends after its first row, one
    // of 40 ms after its second.
    bundle->SetSliceClock(std::make_unique<SteppingClock>(30.0));
    AddInputFor(*AddColumn(1000));
    AddInputFor(*AddColumn(1000));
    // The budget starts at 10 and doubles after each short slice. At 30 ms a look, budgets of 10
    // and 20 are both spent after one row, while 40 lasts for two looks (30, then 60), so the
    // third step moves from row 1 to row 3.
    bundle->AlignStep();
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 0);
    EXPECT_DOUBLE_EQ(bundle->GetSliceBudget(), 20.0);
    bundle->AlignStep();
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 1);
    EXPECT_DOUBLE_EQ(bundle->GetSliceBudget(), 40.0);
    bundle->AlignStep();
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 3);
    EXPECT_DOUBLE_EQ(bundle->GetSliceBudget(), 80.0);
    // Even a spent budget lets one row through per step, as the first step showed, so the loop
    // comes to an end. When the work is done the budget is set to 50, not to the 10 of a new
    // bundle.
    while (!bundle->GetChangeQueue().IsEmpty())
        bundle->AlignStep();
    EXPECT_EQ(bundle->ZDataBundle::GetLastAlignedIndex(), 999);
    EXPECT_DOUBLE_EQ(bundle->GetSliceBudget(), 50.0);
    EXPECT_TRUE(bundle->ZDataBundle::IsAlignmentIdle());
}

}  // namespace

}  // namespace ZDataBundleTests

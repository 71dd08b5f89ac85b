/*
 * Drives a table bundle through excluding, including, deleting and undoing rows, through
 * selections, and through queries about inputs that are being filled. Most tests add columns with
 * editable data sets, edit by input index, let the table process its pending changes and then read
 * rows back through the inputs. Edits given as lists share one pattern: entries that name no input
 * are skipped, the code returned is that of the last entry, and what succeeded forms one undo
 * group. A randomised test checks these rules against a plain model of the rows.
 */
#include "data/bundles/kinds/BundleKindsTestSupport.h"
#include "data/bundles/selections/SelectionTestSupport.h"
#include "data/bundles/kinds/ZDataBundlenD.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/datasets/EditTestSupport.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/base/FakeReplayControl.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QVector>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace BundleTests;

// Each test gets a fresh table on the base fixture's owner. The table is made after the base
// set-up and released before the base teardown, since it uses what the base provides.
class BundlenDTest : public BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        table = std::make_unique<ZDataBundlenD>(&owner);
    }
    void TearDown() override
    {
        table.reset();
        BundleTest::TearDown();
    }
    // An input on a new column with an editable data set of count rows.
    int AddEditableInput(int count)
    {
        // The column goes to the repository first, because the token refers to it by id. The
        // returned index is the table's, and is 0 for the first input.
        auto* column = new InputTests::FakeMeasurement();
        AddEditableDataSet(*column, count);
        repository->AddDataSource(column);
        const int i = table->AddInput(ZDataToken(column->GetEUID(), column->currentDataSet, 1000, -1));
        // Lets the table take in the new input before a test reads or edits its rows.
        table->ProcessPendingChanges();
        return i;
    }
    std::vector<bool> ExcludedRows(int i) { return ExcludedRowsOf(*table->GetInput(i)); }
    std::vector<double> Values(int i)
    {
        // Reads the input's rows as the table sees them. In the editable data sets row r has the
        // value 10 * r, so the list shows which rows are left. A failed read and an input without
        // rows both give an empty list.
        const ZDataInput* input = table->GetInput(i);
        unsigned count = input->GetSampleCount();
        QVector<ZDataValue> values;
        std::vector<double> numbers;
        if (count == 0 || input->GetDependentValues(0, count, values) != ZDataResultCode::NoError)
            return numbers;
        for (const ZDataValue& value : values)
            numbers.push_back(value.ToDouble());
        return numbers;
    }

    std::unique_ptr<ZDataBundlenD> table;
};

TEST_F(BundlenDTest, ANewTableHasNoInputsAndScopedSelections)
{
    EXPECT_EQ(table->GetInputCount(), 0);
    EXPECT_EQ(table->GetMaxSampleCount(true), 0u);
    EXPECT_TRUE(table->GetScopedSelections());
    EXPECT_EQ(static_cast<const IBundleDetail&>(*table).GetBundleKind(), 2);
    // With nothing to undo the two calls differ: undoing an exclusion reports an error code,
    // undoing a deletion returns 0. A caller cannot tell from UndoDelete alone whether anything
    // was restored.
    EXPECT_EQ(table->UndoExclude(), CodeNumber(ZDataResultCode::TransactionIDNotFound));
    EXPECT_EQ(table->UndoDelete(), 0);

    auto* column = AddColumn(4);
    // This helper adds to another bundle of the fixture and not to the table, which is why the
    // table's own first input below gets index 0 again.
    EXPECT_EQ(AddInputFor(*column), 0);
    EXPECT_EQ(table->AddInput(ZDataToken(column->GetEUID(), column->currentDataSet, 1000, -1)), 0);
    // The same column and data set may be added twice; the second becomes an input of its own.
    EXPECT_EQ(table->AddInput(ZDataToken(column->GetEUID(), column->currentDataSet, 1000, -1)), 1);
    EXPECT_EQ(table->GetInputCount(), 2);
    // The selection code itself sees the setting: only scoped selections are
    // refreshed, input by input.
    EXPECT_EQ(table->RefreshSelections(), 2);
}

TEST_F(BundlenDTest, GroupedExclusionKeepsTheEditsThatSucceeded)
{
    const int i = AddEditableInput(6);
    ASSERT_EQ(i, 0);
    // An empty list succeeds and records no group, so a later undo does not use up a step on
    // nothing.
    EXPECT_EQ(table->ExcludeRanges({}), 0);
    EXPECT_EQ(table->GetExclusionUndoDepth(), 0);

    // Input 1 does not exist, but the last range is valid, so the call returns 0 and the failure
    // of the first range goes unreported.
    const int code = table->ExcludeRanges({{1, 0, 1, false}, {0, 2, 3, false}});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(table->GetExclusionUndoDepth(), 1);
    EXPECT_EQ(ExcludedRows(0), std::vector<bool>({false, false, true, true, false, false}));
    // Now the bad range comes last and its code is returned, although row 4 has been excluded. An
    // error code therefore does not mean that nothing changed, and the depth grows to 2.
    EXPECT_EQ(table->ExcludeRanges({{0, 4, 4, false}, {5, 0, 1, false}}),
              CodeNumber(ZDataResultCode::InputIndexInvalid));
    EXPECT_EQ(table->GetExclusionUndoDepth(), 2);

    // Undo takes back the newest group alone: row 4 is included again, while rows 2 and 3 stay
    // excluded.
    EXPECT_EQ(table->UndoExclude(), 0);
    EXPECT_EQ(ExcludedRows(0), std::vector<bool>({false, false, true, true, false, false}));
    EXPECT_EQ(table->IncludeRanges({{0, 2, 2, false}}), 0);
    EXPECT_EQ(ExcludedRows(0), std::vector<bool>({false, false, false, true, false, false}));
    EXPECT_EQ(table->UndoInclude(), 0);
    EXPECT_EQ(ExcludedRows(0), std::vector<bool>({false, false, true, true, false, false}));
}

TEST_F(BundlenDTest, IncludingListedInputsSkipsIndexesThatNameNone)
{
    AddEditableInput(4);
    ASSERT_EQ(table->ExcludeRanges({{0, 0, 3, false}}), 0);
    // Index 7 names no input and is skipped, and the code is that of the last entry, input 0. With
    // -1 in last place below, the same rule returns an error.
    EXPECT_EQ(table->IncludeInputsData({7, 0}), 0);
    EXPECT_EQ(ExcludedRows(0), std::vector<bool>(4, false));
    EXPECT_EQ(table->IncludeInputsData({0, -1}), CodeNumber(ZDataResultCode::InputIndexInvalid));
}

TEST_F(BundlenDTest, DeletionsOfExcludedRowsAreUndoneButPlainRangeDeletionsAreNot)
{
    AddEditableInput(6);
    // No row is excluded yet, so nothing is deleted and no undo group is recorded.
    EXPECT_EQ(table->DeleteExcludedData({0}), 0);
    EXPECT_EQ(table->GetDeletionUndoDepth(), 0);

    ASSERT_EQ(table->ExcludeRanges({{0, 1, 2, false}}), 0);
    // Rows 1 and 2, with values 10 and 20, go. The entry 3 names no input and does not stop the
    // deletion on input 0.
    EXPECT_EQ(table->DeleteExcludedData({3, 0}), 0);
    // Deletions and their undo change the number of rows, so pending changes are processed before
    // the values are read.
    table->ProcessPendingChanges();
    EXPECT_EQ(Values(0), std::vector<double>({0, 30, 40, 50}));
    EXPECT_EQ(table->UndoDelete(), 0);
    table->ProcessPendingChanges();
    EXPECT_EQ(Values(0), std::vector<double>({0, 10, 20, 30, 40, 50}));

    // Deleting a plain range removes rows 0 and 1 without recording a group. The UndoDelete that
    // follows finds nothing, returns 0 and brings no rows back.
    EXPECT_EQ(table->DeleteInputDataRange(0, 0, 1), 0);
    table->ProcessPendingChanges();
    EXPECT_EQ(table->UndoDelete(), 0);
    table->ProcessPendingChanges();
    EXPECT_EQ(Values(0), std::vector<double>({20, 30, 40, 50}));
    EXPECT_EQ(table->DeleteInputDataRange(2, 0, 1), CodeNumber(ZDataResultCode::InputIndexInvalid));
}

TEST_F(BundlenDTest, TheLatestValueNeedsACollectionBeforeAValidIndex)
{
    ZDataValue value(3.0);
    QString text = QStringLiteral("old");
    // Index 9 is invalid as well, yet the code is ValueNotFound: whether a collection is running
    // is decided before the index is looked at. On failure the value keeps its old 3.0, while the
    // text is emptied.
    EXPECT_EQ(table->GetInputLatestValue(9, value), CodeNumber(ZDataResultCode::ValueNotFound));
    EXPECT_DOUBLE_EQ(value.ToDouble(), 3.0);
    EXPECT_EQ(table->GetInputLatestValueText(9, text), CodeNumber(ZDataResultCode::ValueNotFound));
    EXPECT_TRUE(text.isEmpty());
}

// Random grouped exclusions, inclusions and deletions, with bad indexes,
// undone newest first (as a user undoes them), against a plain model of
// each input's rows.
TEST_F(BundlenDTest, EditsAndUndoFollowAPlainModelOfTheRows)
{
    struct Row {
        double value;
        bool excluded;
    };
    using Rows = std::vector<Row>;
    // One undoable step: which undo call takes it back, and a full copy of the model from before
    // it. Restoring a whole copy is right because steps are undone strictly newest first.
    struct Done {
        bool deletion;
        std::vector<Rows> before;
    };
    constexpr int Inputs = 3;
    std::vector<Rows> model(Inputs);
    for (int i = 0; i < Inputs; ++i) {
        ASSERT_EQ(AddEditableInput(12), i);
        for (int r = 0; r < 12; ++r)
            model[static_cast<std::size_t>(i)].push_back({10.0 * r, false});
    }
    std::vector<Done> history;
    // The fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(20261215);
    // Gives 0 to bound - 1. The bound must be above zero, because it is the divisor. The plain
    // remainder is used since the standard distributions may differ between libraries.
    auto pick = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };

    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE(step);
        // 0 excludes, 1 includes, 2 deletes the excluded rows and 3 undoes, so half of the steps
        // on average change exclusion flags.
        const int action = pick(4);
        if (action <= 1) {
            // Exclude or include a few ranges, some on inputs that do not exist.
            QList<ZBundleIndexRange> ranges;
            // The copy has to be taken before the loop, which updates the model while it builds
            // the ranges.
            Done done{false, model};
            bool anyEdit = false;
            for (int k = 0, n = 1 + pick(3); k < n; ++k) {
                // One value past the last input is allowed on purpose, to produce ranges that name
                // no input.
                const int i = pick(Inputs + 1);
                Rows* rows = i < Inputs ? &model[static_cast<std::size_t>(i)] : nullptr;
                // An input whose rows have all been deleted gets no range, since pick cannot
                // choose from zero rows.
                if (rows != nullptr && rows->empty())
                    continue;
                const int size = rows != nullptr ? static_cast<int>(rows->size()) : 4;
                const int first = pick(size);
                // Keeps the range inside the input: with 12 rows and first = 9, last is 9, 10 or
                // 11.
                const int last = first + pick(size - first);
                ranges.append({i, first, last, false});
                if (rows == nullptr)
                    continue;
                // A range on a real input counts as an edit even if its rows already had that
                // state, because the table records a group for it all the same.
                anyEdit = true;
                for (int r = first; r <= last; ++r)
                    (*rows)[static_cast<std::size_t>(r)].excluded = action == 0;
            }
            const int code = action == 0 ? table->ExcludeRanges(ranges) : table->IncludeRanges(ranges);
            // The list can be empty if each pick met an emptied input. Otherwise the code depends
            // on the last range alone, whatever happened to the ones before it.
            if (!ranges.isEmpty()) {
                EXPECT_EQ(code, ranges.last().inputIndex < Inputs ? 0 : CodeNumber(ZDataResultCode::InputIndexInvalid));
            }
            // Ranges that all name a nonexistent input leave no group, so nothing is pushed and
            // the next undo must take back an older step.
            if (anyEdit)
                history.push_back(done);
        } else if (action == 2) {
            // The first index can be 3 or 4, which do not exist. The second is always valid, so
            // the expected code is 0. Both may name the same input, and then the second pass finds
            // nothing left to remove.
            const QList<int> inputs = {pick(Inputs + 2), pick(Inputs)};
            Done done{true, model};
            bool anyDeleted = false;
            for (int i : inputs) {
                if (i >= Inputs)
                    continue;
                Rows& rows = model[static_cast<std::size_t>(i)];
                const auto kept = std::remove_if(rows.begin(), rows.end(), [](const Row& row) { return row.excluded; });
                // Compared before the erase, which invalidates the iterator. If no row goes, the
                // table records no group and the model must not either.
                anyDeleted = anyDeleted || kept != rows.end();
                rows.erase(kept, rows.end());
            }
            EXPECT_EQ(table->DeleteExcludedData(inputs), 0);
            if (anyDeleted)
                history.push_back(done);
        } else if (history.empty()) {
            EXPECT_EQ(table->UndoExclude(), CodeNumber(ZDataResultCode::TransactionIDNotFound));
            EXPECT_EQ(table->UndoDelete(), 0);
        } else {
            // Inclusions are taken back with UndoExclude too, so exclusions and inclusions share
            // one undo history.
            const Done& last = history.back();
            EXPECT_EQ(last.deletion ? table->UndoDelete() : table->UndoExclude(), 0);
            // The model is copied back before pop_back, because last refers to the element being
            // removed.
            model = last.before;
            history.pop_back();
        }
        table->ProcessPendingChanges();
        for (int i = 0; i < Inputs; ++i) {
            std::vector<double> values;
            std::vector<bool> excluded;
            for (const Row& row : model[static_cast<std::size_t>(i)]) {
                values.push_back(row.value);
                excluded.push_back(row.excluded);
            }
            // These are ASSERTs and not EXPECTs: once table and model differ, each later step
            // would fail as well and hide the first cause.
            ASSERT_EQ(Values(i), values) << "input " << i;
            ASSERT_EQ(ExcludedRows(i), excluded) << "input " << i;
        }
    }
}

// ---- Selections ----

// A table whose task hooks the test can run.
class HookedTable final : public ZDataBundlenD {
public:
    using ZDataBundlenD::ZDataBundlenD;
    using ZDataBundlenD::HandleSelectionAdded;
    using ZDataBundlenD::HandleSelectionRemoved;
};

class TableSelectionsTest : public BundlenDTest {
protected:
    // Adds a selection scope to the base fixture. It is set on the table after the base set-up has
    // created it, and each test gets a new scope id.
    void SetUp() override
    {
        BundlenDTest::SetUp();
        table->SetSelectionScope(scope);
    }
    ZData::IDataBundle& Face() { return *table; }
    QUuid scope = QUuid::createUuid();
};

TEST_F(TableSelectionsTest, ExcludingSelectedRowsSkipsIndexesThatNameNoInput)
{
    AddEditableInput(6);
    AddEditableInput(6);
    // Asking for rows 1 to 3 of input 0 creates the selection that the calls below act on. Input 1
    // gets none.
    const ZSelection rows = Face().GetInputSelection(0, 1, 3);
    EXPECT_EQ(rows.GetOwnerBundle(), table.get());
    EXPECT_EQ(table->ExcludeSelectedData({}), 0);
    EXPECT_EQ(table->GetExclusionUndoDepth(), 0);

    EXPECT_EQ(table->ExcludeSelectedData({9, 0, 1}), 0) << "input 1 has no selection: nothing to do";
    EXPECT_EQ(ExcludedRows(0), std::vector<bool>({false, true, true, true, false, false}));
    EXPECT_EQ(ExcludedRows(1), std::vector<bool>(6, false));
    // Three listed inputs, one of them nonexistent and one without a selection, still make a
    // single group.
    EXPECT_EQ(table->GetExclusionUndoDepth(), 1);
    EXPECT_EQ(table->ExcludeSelectedData({0, -1}), CodeNumber(ZDataResultCode::InputIndexInvalid))
        << "the code of the last entry";
    EXPECT_EQ(table->GetExclusionUndoDepth(), 2) << "the edit that succeeded is one group";
    // With no valid entry at all there is an error code and no group, so the depth stays at 2.
    EXPECT_EQ(table->ExcludeSelectedData({4}), CodeNumber(ZDataResultCode::InputIndexInvalid));
    EXPECT_EQ(table->GetExclusionUndoDepth(), 2);

    // Two groups were recorded, the second over rows that were already excluded, so two undos are
    // needed to get back to the start.
    EXPECT_EQ(table->UndoExclude(), 0);
    EXPECT_EQ(table->UndoExclude(), 0);
    EXPECT_EQ(ExcludedRows(0), std::vector<bool>(6, false));
}

// A table aligned by time: a column sampled twice a second next to one
// sampled once a second. A selection of table rows holds the fast column's
// own rows at those times, and every edit of the selection takes those rows.
TEST_F(TableSelectionsTest, SelectedRowsOfAFasterColumnAreItsRowsAtTheSelectedTimes)
{
    // The qualified name calls the base class version directly, whatever the table itself declares
    // under that name.
    table->ZDataBundle::SetAlignmentMode(3);
    AddEditableInput(6);
    auto* fast = new InputTests::FakeMeasurement();
    TestSupport::SegmentPoints points;
    // Eleven points from 0 to 5 s in steps of 0.5 s, with values 100 to 110, so the point at time
    // t has the value 100 + 2t.
    for (int k = 0; k <= 10; ++k) {
        points.independent.push_back(0.5 * k);
        points.dependent.push_back(100.0 + k);
    }
    fast->currentDataSet = fast->AdoptDataSet(TestSupport::MakeEditDataSet({points}));
    repository->AddDataSource(fast);
    ASSERT_EQ(table->AddInput(ZDataToken(fast->GetEUID(), fast->currentDataSet, 1000, -1)), 1);
    table->ProcessPendingChanges();
    // Read from the stored data set and not through the table, because the table shows the fast
    // column at its row times and would hide points between them, such as 103 at 1.5 s.
    auto* stored = dynamic_cast<ZDataSet*>(fast->GetDataSet(fast->currentDataSet));
    ASSERT_NE(stored, nullptr);
    const auto storedPoints = [&](bool excludedOnly) {
        std::vector<double> values;
        for (const TestSupport::PointRead& point : TestSupport::ReadPoints(*stored)) {
            if (!excludedOnly || (point.dependent.GetAttributes() & ZDataValue::Excluded) != 0)
                values.push_back(point.dependent.ToDouble());
        }
        return values;
    };

    // Table rows 1 and 2 are the times 1 s and 2 s: the fast column's
    // values 102 to 104.
    Face().GetInputSelection(1, 1, 2);
    // The range from 1 s to 2 s covers the points at 1, 1.5 and 2 s. Taking table rows 1 and 2 as
    // the column's own row numbers would have excluded 101 and 102 instead.
    ASSERT_EQ(table->ExcludeSelectedData({1}), 0);
    EXPECT_EQ(storedPoints(true), std::vector<double>({102, 103, 104}));
    ASSERT_EQ(table->UndoExclude(), 0);
    EXPECT_EQ(storedPoints(true), std::vector<double>());

    ASSERT_EQ(table->DeleteSelectedData({1}), 0);
    table->ProcessPendingChanges();
    EXPECT_EQ(storedPoints(false), std::vector<double>({100, 101, 105, 106, 107, 108, 109, 110}))
        << "only the selected times go";
}

TEST_F(TableSelectionsTest, SelectedDeletionsTakeTheWholeRangeOrItsExcludedRows)
{
    AddEditableInput(6);
    Face().GetInputSelection(0, 1, 4);
    ASSERT_EQ(table->ExcludeRanges({{0, 2, 2, false}}), 0);

    // The selection covers rows 1 to 4, but just row 2 in it is excluded, so a single row, value
    // 20, goes.
    EXPECT_EQ(table->DeleteExcludedSelectedData({5, 0}), 0);
    table->ProcessPendingChanges();
    EXPECT_EQ(Values(0), std::vector<double>({0, 10, 30, 40, 50}));
    EXPECT_EQ(table->UndoDelete(), 0);
    table->ProcessPendingChanges();
    EXPECT_EQ(Values(0), std::vector<double>({0, 10, 20, 30, 40, 50}));

    EXPECT_EQ(table->DeleteSelectedData({0}), 0);
    table->ProcessPendingChanges();
    EXPECT_EQ(Values(0), std::vector<double>({0, 50})) << "excluded rows inside the selection go too";
    // Input 3 does not exist; the call still returns 0 and adds no group. The depth of 1 belongs
    // to the selected deletion before it, so that one can be undone, unlike a plain range
    // deletion.
    EXPECT_EQ(table->DeleteSelectedData({3}), 0);
    EXPECT_EQ(table->GetDeletionUndoDepth(), 1);
}

TEST_F(TableSelectionsTest, AnUpdatedOrAppliedSelectionNamesTheTable)
{
    AddEditableInput(4);
    ZSelection selection = SelectionTests::RowSelection(table->GetInput(0)->GetSourceToken(), 0, 1);
    // The selection is built outside the table. Passing it in must write the table into it as its
    // owner, since the caller's own object is checked afterwards.
    Face().UpdateSelection(0, selection, 0);
    EXPECT_EQ(selection.GetOwnerBundle(), table.get());

    ZSelection applied = SelectionTests::RowSelection(table->GetInput(0)->GetSourceToken(), 1, 2);
    table->ApplyInputSelection(0, applied);
    EXPECT_EQ(applied.GetOwnerBundle(), table.get());
    EXPECT_FALSE(table->GetInput(0)->GetSelectionId().isNull()) << "the input got its set first";
}

TEST_F(BundlenDTest, ATaskIsPassedOnOnceForEveryInputOnTheSelectedColumn)
{
    HookedTable hooked(&owner);
    // The table gets three inputs on two columns: 0 and 2 share one, and 1 uses the other.
    auto* shared = AddColumn(4);
    auto* other = AddColumn(4);
    const ZDataToken sharedToken(shared->GetEUID(), shared->currentDataSet, shared->GetDataSourceType(), -1);
    hooked.AddInput(sharedToken);
    hooked.AddInput(ZDataToken(other->GetEUID(), other->currentDataSet, other->GetDataSourceType(), -1));
    hooked.AddInput(sharedToken);
    int added = 0;
    int removed = 0;
    struct Counter : ZEventHandlerHost {
        int* count;
        void On(ZData::IDataBundle&, ZData::ZSelectionEventArgs&) { ++*count; }
    } addedCounter, removedCounter;
    // The pointers have no initial value, so they are set before the handlers are attached and an
    // event can reach them.
    addedCounter.count = &added;
    removedCounter.count = &removed;
    using Delegate = ZTwoArgDelegate<Counter, Counter, ZData::IDataBundle&, ZData::ZSelectionEventArgs&>;
    ZData::IDataBundle& face = hooked;
    face.SelectionAdded.AddHandler(Delegate(&addedCounter, &Counter::On));
    face.SelectionRemoved.AddHandler(Delegate(&removedCounter, &Counter::On));

    ZData::ZSelectionEventArgs args(SelectionTests::RowSelection(sharedToken, 0, 1), ZSelection());
    hooked.HandleSelectionAdded(args);
    hooked.HandleSelectionRemoved(args);
    // One task on the shared column is raised once for input 0 and once for input 2, and not for
    // input 1, which makes two events.
    EXPECT_EQ(added, 2);
    EXPECT_EQ(removed, 2);
}

// How an input's data set is being filled, and what the table then says.
struct CollectionCase {
    const char* state;
    // Puts the data set into the state under test. A plain function pointer is enough because the
    // lambdas capture nothing; the clock is passed in for the replay case.
    void (*fill)(ZDataSet& dataSet, TestSupport::FakeReplayControl& clock);
    // Expected for both IsInputCollecting and IsInputLive, which must agree.
    bool collecting;
    bool timedFill;
    // Growing is the widest of the three: recording, monitoring and a replay timer each set it,
    // although monitoring sets neither of the others.
    bool growing;
};

TEST_F(BundlenDTest, AnInputsCollectionStateIsItsAttachedDataSets)
{
    const CollectionCase cases[] = {
        {"idle", [](ZDataSet&, TestSupport::FakeReplayControl&) {}, false, false, false},
        {"recorded into", [](ZDataSet& set, TestSupport::FakeReplayControl&) { set.SetLive(true); }, true, false,
         true},
        {"monitored", [](ZDataSet& set, TestSupport::FakeReplayControl&) { set.SetMonitoring(true); }, false, false,
         true},
        {"filled by a replay timer",
         [](ZDataSet& set, TestSupport::FakeReplayControl& clock) { set.AttachTimer(&clock); }, false, true, true},
    };
    ZData::IDataBundlenD& face = *table;
    // Declared outside the loop so that it outlives its attachment to a data set, which is ended
    // by DetachTimer in each round.
    TestSupport::FakeReplayControl clock;
    for (const CollectionCase& c : cases) {
        SCOPED_TRACE(c.state);
        auto* column = new InputTests::FakeMeasurement();
        column->currentDataSet = column->AddDataSet(5);
        repository->AddDataSource(column);
        const int i = table->AddInput(ZDataToken(column->GetEUID(), column->currentDataSet, 1000, -1));
        ZDataSet& dataSet = *column->DataSet(column->currentDataSet);
        // The state is changed after the input was added, so the queries must read the data set as
        // it is now and not as it was then.
        c.fill(dataSet, clock);
        const auto u = static_cast<unsigned>(i);
        EXPECT_EQ(face.IsInputCollecting(u), c.collecting);
        EXPECT_EQ(face.IsInputLive(u), c.collecting);
        EXPECT_EQ(face.IsInputTimedFill(u), c.timedFill);
        EXPECT_EQ(face.IsInputDataSetGrowing(i), c.growing);
        EXPECT_EQ(face.IsAnyInputGrowing(), c.growing) << "the only input";

        // Detaching affects what the input can see and not the data set: once attached again, the
        // timed fill is reported as before.
        table->SetInputsDetached(true);
        EXPECT_FALSE(face.IsInputCollecting(u)) << "a detached input reads no data set";
        EXPECT_FALSE(face.IsInputTimedFill(u));
        table->SetInputsDetached(false);
        EXPECT_EQ(face.IsInputTimedFill(u), c.timedFill);

        // One past the last input is answered with false by all three queries instead of failing.
        EXPECT_FALSE(face.IsInputCollecting(u + 1));
        EXPECT_FALSE(face.IsInputTimedFill(u + 1));
        EXPECT_FALSE(face.IsInputDataSetGrowing(i + 1));
        dataSet.DetachTimer();
        // Each round removes its input, so the next case is again the sole input and
        // IsAnyInputGrowing depends on it alone.
        table->RemoveInput(i);
    }
    EXPECT_FALSE(face.IsAnyInputGrowing()) << "no inputs";
}

}  // namespace

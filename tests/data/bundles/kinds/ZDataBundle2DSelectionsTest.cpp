/*
 * Exercises selections on a two-input bundle: row ranges, value ranges, boxes built from an X half
 * and a Y half, event relaying, and excluding or deleting selected rows. Tests mostly bind two
 * columns through the fixture, process the pending changes and then set a selection scope. From
 * there they ask the bundle for an input's selection and check the result again in the sets held
 * by the shared selection manager. The search for the rows inside a box runs in a worker of the Y
 * input's set and answers through the event loop, so a test that needs the answer must pump events
 * first.
 */
#include "data/bundles/kinds/BundleKindsTestSupport.h"
#include "data/bundles/selections/SelectionTestSupport.h"
#include "data/bundles/kinds/ZDataBundle2D.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionScope.h"
#include "data/bundles/selections/ZSelectionSet.h"
#include "data/bundles/selections/ZSelectionThread.h"

#include "data/inputs/ZDataInput.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace ZDataBundle2DSelectionsTests {

namespace {

using namespace BundleTests;
using namespace SelectionTests;

// Reads currentDataSet at the moment of the call, so the column must have its data set chosen
// before a token is made from it.
ZDataToken TokenOf(InputTests::FakeMeasurement& column)
{
    return ZDataToken(column.GetEUID(), column.currentDataSet, column.GetDataSourceType(), -1);
}

// Records the five selection events of a bundle face.
class FaceSelectionLog final : public ZEventHandlerHost {
public:
    // Subscribes at once, so create the log just before the calls under test; whatever the bundle
    // raises earlier is not recorded.
    explicit FaceSelectionLog(ZData::IDataBundle& face)
    {
        face.SelectionAdded.AddHandler(Plain(&FaceSelectionLog::OnAdded));
        // The updated event has its own argument type, so its delegate is spelled out here instead
        // of going through Plain, which takes only handlers of plain selection events.
        face.SelectionUpdated.AddHandler(
            ZTwoArgDelegate<FaceSelectionLog, FaceSelectionLog, ZData::IDataBundle&,
                            ZData::ZSelectionUpdatedEventArgs&>(this, &FaceSelectionLog::OnUpdated));
        face.SelectionActivated.AddHandler(Plain(&FaceSelectionLog::OnActivated));
        face.SelectionDeactivated.AddHandler(Plain(&FaceSelectionLog::OnDeactivated));
        face.SelectionRemoved.AddHandler(Plain(&FaceSelectionLog::OnRemoved));
    }

    // Both lists grow together in Note, so entry i of kinds and entry i of senders describe the
    // same event.
    QStringList kinds;
    QList<ZData::IDataBundle*> senders;

private:
    using PlainDelegate =
        ZTwoArgDelegate<FaceSelectionLog, FaceSelectionLog, ZData::IDataBundle&, ZData::ZSelectionEventArgs&>;
    // Takes a member function pointer, so the four handlers with the same signature share one
    // delegate type. A handler with other arguments does not compile here.
    PlainDelegate Plain(void (FaceSelectionLog::*method)(ZData::IDataBundle&, ZData::ZSelectionEventArgs&))
    {
        return PlainDelegate(this, method);
    }
    // Keeps the sender's address only. Tests compare it for identity and do not read through it,
    // which lets them prove that the event names the bundle itself.
    void Note(const char* kind, ZData::IDataBundle& sender)
    {
        kinds.append(QString::fromLatin1(kind));
        senders.append(&sender);
    }
    void OnAdded(ZData::IDataBundle& sender, ZData::ZSelectionEventArgs&) { Note("added", sender); }
    void OnUpdated(ZData::IDataBundle& sender, ZData::ZSelectionUpdatedEventArgs&) { Note("updated", sender); }
    void OnActivated(ZData::IDataBundle& sender, ZData::ZSelectionEventArgs&) { Note("activated", sender); }
    void OnDeactivated(ZData::IDataBundle& sender, ZData::ZSelectionEventArgs&) { Note("deactivated", sender); }
    void OnRemoved(ZData::IDataBundle& sender, ZData::ZSelectionEventArgs&) { Note("removed", sender); }
};

// A graph whose task hooks the test can run.
class HookedPair final : public ZDataBundle2D {
public:
    using ZDataBundle2D::ZDataBundle2D;
    using ZDataBundle2D::HandleSelectionActivated;
    using ZDataBundle2D::HandleSelectionAdded;
    using ZDataBundle2D::HandleSelectionDeactivated;
    using ZDataBundle2D::HandleSelectionRemoved;
    using ZDataBundle2D::HandleSelectionUpdated;
};

// A graph of two counting columns of 20 rows (x and y ten times the row,
// independent value the row), following one selection scope.
class Pair2DSelectionsTest : public BundleTest {
protected:
    // The base runs first because the bundle is built on its owner. The columns are created here
    // but not bound, so a test can still choose its own binding.
    void SetUp() override
    {
        BundleTest::SetUp();
        pair = std::make_unique<HookedPair>(&owner);
        x = AddColumn(20);
        y = AddColumn(20);
    }
    // Takes down in the reverse order of SetUp: the bundle goes while the owner it was built on is
    // still set up.
    void TearDown() override
    {
        pair.reset();
        BundleTest::TearDown();
    }
    // Binds, aligns, then follows the scope, in that order, so selections are made on inputs whose
    // rows are already aligned. Since both columns hold ten times the row, a value range of 30 to
    // 60 means rows 3 to 6.
    void BindAndFollowScope()
    {
        pair->SetInputSource(0, TokenOf(*x));
        pair->SetInputSource(1, TokenOf(*y));
        pair->ProcessPendingChanges();
        pair->SetSelectionScope(scope);
    }
    // Binds two editable columns of count rows aligned row by row.
    void BindEditable(int count)
    {
        // Chosen before the inputs are bound, so that row i of one column pairs with row i of the
        // other and a test can name rows directly.
        pair->SetAlignmentMode(ZDataBundle::ByIndex);
        for (int i = 0; i < 2; ++i) {
            // These columns are new ones; the fixture's x and y stay unbound. Tests reach them
            // through pair->GetInput instead.
            auto* column = new InputTests::FakeMeasurement();
            // Must come before TokenOf, which reads the column's current data set.
            AddEditableDataSet(*column, count);
            repository->AddDataSource(column);
            pair->SetInputSource(i, TokenOf(*column));
        }
        pair->ProcessPendingChanges();
        pair->SetSelectionScope(scope);
    }
    ZSelectionManager& Manager() { return *ZSelectionManager::Instance(); }
    // Dereferences the lookup, so call it only after the bundle has been given the scope.
    ZSelectionScope& Scope() { return *Manager().FindScope(scope); }
    ZData::IDataBundle& Face() { return *pair; }
    // Looks the set up anew on each call by the input's current selection id. The result can be
    // null, so tests that go on to use the set assert it first.
    ZSelectionSet* SetOf(int input) { return Manager().FindSelectionSet(pair->GetInput(input)->GetSelectionId()); }
    // Input i's own selection as a row range, stored through the bundle.
    ZSelection RowsOf(int i, int first, int last) { return Face().GetInputSelection(i, first, last); }
    // Input i's selection made a value range by the caller, as a graph does
    // while a box is drawn: the set does not hold it yet.
    ZSelection DrawnBox(int i, double low, double high)
    {
        // The local selection keeps the id of the input's own selection and only its range is
        // changed here. That mismatch with the stored one is what makes SetSelectionPair see a new
        // box.
        ZSelection box = Face().GetInputSelection(i);
        box.SetValueRange(ZDataValue(low), ZDataValue(high));
        return box;
    }
    void RunTasks()
    {
        while (pair->GetQueuedTaskCount() > 0)
            pair->RunNextTask();
    }

    std::unique_ptr<HookedPair> pair;
    InputTests::FakeMeasurement* x = nullptr;
    InputTests::FakeMeasurement* y = nullptr;
    // A fresh id for each test, since gtest builds a new fixture every time. Selections another
    // test left in the shared manager are therefore not found under this scope.
    QUuid scope = QUuid::createUuid();
};

// ---- Selection points ----

struct RowSummaryCase {
    // begin and end are passed on as given and may be reversed; start and stop are the sorted rows
    // expected back. The anchor is the middle row rounded down: for 2 and 7 it is 9 / 2 = 4.
    quint32 begin;
    quint32 end;
    qint32 start;
    qint32 stop;
    qint32 anchor;
};

// Each point of the summary carries a row and both column values. For rows 2 to 6 the start is
// (20, 20), the end (60, 60) and the anchor, row 4, is (40, 40); giving the range as 6 to 2 yields
// the same.
TEST_F(Pair2DSelectionsTest, ARowSelectionCarriesItsEndAndMiddlePoints)
{
    BindAndFollowScope();
    SelectionEventLog<ZSelectionScope> log(Scope());
    const RowSummaryCase cases[] = {
        {3, 3, 3, 3, 3},
        {2, 6, 2, 6, 4},
        {6, 2, 2, 6, 4},
        {2, 7, 2, 7, 4},
    };
    for (const RowSummaryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end);
        // Without this, an update that raised nothing would pass on the summary of the case
        // before.
        log.events.clear();
        ZSelection selection = Face().GetInputSelection(1);
        selection.SetIndexRange(c.begin, c.end);
        Face().UpdateSelection(1, selection, 0);
        ASSERT_FALSE(log.events.empty());
        // The last event is the one raised by the update, so events that fetching the selection
        // may raise do not matter. The reference points into the log and is used up before the
        // next clear.
        const ZSelectionSummary& summary = log.events.back().summary;
        EXPECT_EQ(summary.pointCount, 1);
        EXPECT_EQ(summary.startIndex, c.start);
        EXPECT_EQ(summary.endIndex, c.stop);
        EXPECT_EQ(summary.anchorIndex, c.anchor);
        EXPECT_DOUBLE_EQ(summary.startX.ToDouble(), 10.0 * c.start);
        EXPECT_DOUBLE_EQ(summary.startY.ToDouble(), 10.0 * c.start);
        EXPECT_DOUBLE_EQ(summary.endX.ToDouble(), 10.0 * c.stop);
        EXPECT_DOUBLE_EQ(summary.endY.ToDouble(), 10.0 * c.stop);
        EXPECT_DOUBLE_EQ(summary.anchorX.ToDouble(), 10.0 * c.anchor);
        EXPECT_DOUBLE_EQ(summary.anchorY.ToDouble(), 10.0 * c.anchor);
        // The stored range is sorted too: the case 6 to 2 must read back with a low row of 2.
        EXPECT_EQ(Manager().GetSelection(selection.GetId()).GetLowIndex(), static_cast<quint32>(c.start))
            << "the set holds the selection";
    }
}

TEST_F(Pair2DSelectionsTest, RowsAreMappedOnceAndNeverWhenAlignedByRow)
{
    BindAndFollowScope();
    ZSelection selection = RowsOf(1, 2, 5);
    EXPECT_TRUE(selection.IsIndexMapped()) << "aligned by time: mapped on the first update";
    // Sets the flag by hand so the second update surely starts from a mapped selection, even when
    // the expectation above has failed. Rows 2 to 5 must then come through unchanged; mapping them
    // again could move them.
    selection.SetIndexMapped(true);
    Face().UpdateSelection(1, selection, 0);
    EXPECT_EQ(selection.GetLowIndex(), 2u);
    EXPECT_EQ(selection.GetHighIndex(), 5u);

    // The new mode takes effect once the pending changes are processed. With rows paired by number
    // there is nothing to translate, so the flag stays false and row 3 remains row 3.
    pair->SetAlignmentMode(ZDataBundle::ByIndex);
    pair->ProcessPendingChanges();
    ZSelection byRow = RowsOf(1, 3, 6);
    EXPECT_FALSE(byRow.IsIndexMapped());
    EXPECT_EQ(byRow.GetLowIndex(), 3u);
}

// Rows 50 to 60 lie beyond the 20 rows of the column, so reading the start point fails. The update
// then logs the error, resets the caller's selection to a default one and stores nothing.
TEST_F(Pair2DSelectionsTest, AnUnreadableStartRowEndsAsTheDefaultSelection)
{
    BindAndFollowScope();
    SelectionEventLog<ZSelectionScope> log(Scope());
    pair->SetAlignmentMode(ZDataBundle::ByIndex);
    pair->ProcessPendingChanges();
    TestSupport::LogCapture capture;
    ZSelection selection = Face().GetInputSelection(1);
    // Saved beforehand because the failed update clears the id in the caller's object, and the set
    // is still to be asked for it.
    const QUuid id = selection.GetId();
    selection.SetIndexRange(50, 60);
    Face().UpdateSelection(1, selection, 0);

    // Matched literally, so this text must equal the bundle's log message character for character.
    EXPECT_TRUE(capture.Contains(
        "ZDataBundle2D::UpdateSelection: Error getting data values for index type selection start point: errorr = "));
    EXPECT_EQ(selection.GetType(), ZSelection::None);
    EXPECT_TRUE(selection.GetId().isNull());
    EXPECT_NE(Manager().GetSelection(id).GetType(), ZSelection::IndexRange) << "the rows never reached the set";
}

TEST_F(Pair2DSelectionsTest, AValueSelectionPassesUnchangedWithAnEmptySummary)
{
    BindAndFollowScope();
    SelectionEventLog<ZSelectionScope> log(Scope());
    // Passing two values stores the range straight away. No rows are looked up, which is why the
    // summary counts no points.
    ZSelection selection = Face().GetInputSelection(1, ZDataValue(10.0), ZDataValue(50.0));
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back().summary.pointCount, 0);
    EXPECT_EQ(selection.GetType(), ZSelection::ValueRange);
    EXPECT_EQ(selection.GetOwnerBundle(), pair.get());
    ZDataValue low, high;
    Manager().GetSelection(selection.GetId()).GetSortedValueRange(low, high);
    EXPECT_DOUBLE_EQ(low.ToDouble(), 10.0);
    EXPECT_DOUBLE_EQ(high.ToDouble(), 50.0);
}

TEST_F(Pair2DSelectionsTest, WithoutAScopeThereIsNoInputSelection)
{
    // No scope has been set yet: the input has a column, but a request for its selection gives one
    // with a null id and the list is empty.
    pair->SetInputSource(1, TokenOf(*y));
    EXPECT_TRUE(Face().GetInputSelection(1, 2, 3).GetId().isNull());
    EXPECT_TRUE(Face().GetInputSelections(1).empty());
    pair->SetSelectionScope(scope);
    // With a scope in place an input number outside 0 and 1 still gives a null id rather than
    // failing.
    EXPECT_TRUE(Face().GetInputSelection(7).GetId().isNull());
}

TEST_F(Pair2DSelectionsTest, SelectAllCoversEverythingOfX)
{
    BindAndFollowScope();
    ZSelection selection;
    ZSelection other;
    // Fills both arguments. The first one is X's selection, stored under X's selection id; of the
    // second only the owner is checked here.
    pair->SelectAll(selection, other);
    EXPECT_EQ(selection.GetType(), ZSelection::Everything);
    EXPECT_EQ(selection.GetOwnerBundle(), pair.get());
    EXPECT_EQ(other.GetOwnerBundle(), pair.get());
    EXPECT_EQ(Manager().GetSelection(selection.GetId()).GetType(), ZSelection::Everything);
    EXPECT_EQ(selection.GetId(), pair->GetXInput()->GetSelectionId());
}

// ---- Boxes ----

TEST_F(Pair2DSelectionsTest, AnInactiveHalfWithdrawsThePair)
{
    BindAndFollowScope();
    ZSelection xBox = Face().GetInputSelection(0, ZDataValue(20.0), ZDataValue(80.0));
    ZSelection yBox = Face().GetInputSelection(1, ZDataValue(30.0), ZDataValue(60.0));
    ZSelectionSet* xSet = SetOf(0);
    ZSelectionSet* ySet = SetOf(1);
    ASSERT_NE(xSet, nullptr);
    ASSERT_NE(ySet, nullptr);
    // Puts the runs in by hand, so no search is needed. The boxes cover rows 2 to 8 and 3 to 6,
    // which overlap in rows 3 to 6; each set then holds its box and one run.
    ySet->AddSelection(RunOf(yBox, 3, 6), false);
    xSet->AddSelection(RunOf(xBox, 3, 6), false);
    SelectionEventLog<ZSelectionSet> yLog(*ySet);
    // Gives the last selection a value, so the check below can tell that withdrawing the pair
    // resets it.
    pair->SetLastSelection(xBox);

    // Changes the local copy alone. SetSelectionPair has to carry the inactive state into the set,
    // drop the runs of both halves and leave the two boxes themselves.
    yBox.SetActive(false);
    pair->SetSelectionPair(0, xBox, 1, yBox, false);
    EXPECT_EQ(ySet->GetSelectionCount(), 1) << "the worker's runs are gone";
    EXPECT_FALSE(ySet->GetSelection(yBox.GetId()).IsActive());
    EXPECT_EQ(xSet->GetSelectionCount(), 1);
    EXPECT_TRUE(xSet->HasSelection(xBox.GetId()));
    EXPECT_EQ(pair->GetLastSelection().GetType(), ZSelection::None);
    EXPECT_TRUE(yLog.Kinds().contains("activation"));
    // Passes both when the set has no worker and when it has one that is idle.
    EXPECT_FALSE(ySet->GetWorker() != nullptr && ySet->GetWorker()->IsRunning());
}

// A box counts as unchanged when both sets already hold an equivalent one. The first call gets
// there only after its search has answered, so the wait in between is part of the setup.
TEST_F(Pair2DSelectionsTest, AnUnchangedBoxStartsTheSearchOnlyOnce)
{
    BindAndFollowScope();
    ZSelection xBox = DrawnBox(0, 20.0, 80.0);
    ZSelection yBox = DrawnBox(1, 30.0, 60.0);
    pair->SetSelectionPair(0, xBox, 1, yBox, false);
    ZSelectionSet* xSet = SetOf(0);
    ZSelectionSet* ySet = SetOf(1);
    ASSERT_NE(ySet, nullptr);
    ASSERT_NE(ySet->GetWorker(), nullptr) << "the first box is searched";
    // The search's answer stores the box in both sets.
    ASSERT_TRUE(TestSupport::ProcessEventsUntil(
        [&] { return ySet->ContainsEquivalent(yBox) && xSet->ContainsEquivalent(xBox); }));
    // Stopped so that IsRunning is false before the second call; otherwise a search still running
    // could not be told from a restarted one.
    ySet->GetWorker()->Stop();
    ASSERT_FALSE(ySet->GetWorker()->IsRunning());

    pair->SetSelectionPair(0, xBox, 1, yBox, false);
    EXPECT_FALSE(ySet->GetWorker()->IsRunning()) << "the same box again: no search";
    pair->SetSelectionPair(0, xBox, 1, yBox, true);
    EXPECT_TRUE(ySet->GetWorker()->IsRunning()) << "forced";
    ySet->GetWorker()->Stop();
}

TEST_F(Pair2DSelectionsTest, ABoxWithoutIdsGetsTheInputsSelections)
{
    BindAndFollowScope();
    ZSelection xBox = ValueSelection(pair->GetXInput()->GetSourceToken(), 20.0, 80.0);
    ZSelection yBox = ValueSelection(pair->GetYInput()->GetSourceToken(), 30.0, 60.0);
    // With null ids the halves belong to no stored selection. The call writes the inputs' own
    // selection ids back into the caller's two objects and attaches both inputs.
    xBox.SetId(QUuid());
    yBox.SetId(QUuid());
    pair->SetSelectionPair(0, xBox, 1, yBox, true);
    EXPECT_EQ(xBox.GetId(), pair->GetXInput()->GetSelectionId());
    EXPECT_EQ(yBox.GetId(), pair->GetYInput()->GetSelectionId());
    ASSERT_NE(SetOf(1), nullptr);
    EXPECT_NE(SetOf(1)->GetWorker(), nullptr);
    EXPECT_TRUE(pair->GetYInput()->IsSelectionAttached());
    EXPECT_TRUE(pair->GetXInput()->IsSelectionAttached());
}

// The rows inside a box, as the internal runs of a set.
std::vector<std::pair<quint32, quint32>> RunsOf(const ZSelectionSet& set, const QUuid& parent)
{
    // Returns low and high rows, both inclusive, in the order the set lists them.
    std::vector<ZSelection> selections;
    set.GetSelections(selections);
    std::vector<std::pair<quint32, quint32>> runs;
    for (const ZSelection& selection : selections) {
        // Leaves out the box itself, which is not internal, and runs that belong to another
        // parent.
        if (selection.IsInternal() && selection.GetParentId() == parent)
            runs.emplace_back(selection.GetLowIndex(), selection.GetHighIndex());
    }
    return runs;
}

TEST_F(Pair2DSelectionsTest, TheSearchOfABoxStoresItsRunsInBothInputsSets)
{
    BindAndFollowScope();
    ZSelection xBox = DrawnBox(0, 20.0, 80.0);
    ZSelection yBox = DrawnBox(1, 30.0, 60.0);
    pair->SetSelectionPair(0, xBox, 1, yBox, false);
    ZSelectionSet* xSet = SetOf(0);
    ZSelectionSet* ySet = SetOf(1);
    ASSERT_NE(xSet, nullptr);
    ASSERT_NE(ySet, nullptr);
    // The answer reaches the two sets one after the other.
    ASSERT_TRUE(TestSupport::ProcessEventsUntil(
        [&] { return !RunsOf(*ySet, yBox.GetId()).empty() && !RunsOf(*xSet, xBox.GetId()).empty(); }));

    // X from 20 to 80 covers rows 2 to 8 and Y from 30 to 60 covers rows 3 to 6. Only rows 3 to 6
    // satisfy both, and as neighbours they form a single run.
    const std::vector<std::pair<quint32, quint32>> rows{{3u, 6u}};
    EXPECT_EQ(RunsOf(*ySet, yBox.GetId()), rows);
    EXPECT_EQ(RunsOf(*xSet, xBox.GetId()), rows);
    EXPECT_TRUE(ySet->HasSelection(yBox.GetId()));
    EXPECT_EQ(Manager().GetSelection(yBox.GetId()).GetLowIndex(), 3u) << "the box's own selection spans its rows";
    EXPECT_EQ(Manager().GetSelection(yBox.GetId()).GetHighIndex(), 6u);
}

TEST_F(Pair2DSelectionsTest, ATimeAxisRangeIsKeptInTheLastSelectionAndListedForX)
{
    auto* time = new InputTests::FakeMeasurement(ZDataSourceType::Time);
    // AddDataSet returns the new id, which has to be stored in currentDataSet before TokenOf is
    // called.
    time->currentDataSet = time->AddDataSet(20);
    repository->AddDataSource(time);
    pair->SetInputSource(0, TokenOf(*time));
    pair->SetInputSource(1, TokenOf(*y));
    pair->ProcessPendingChanges();
    pair->SetSelectionScope(scope);
    // Another display's set on the time column: X's own list stays empty.
    Manager().CreateSelection(pair->GetXInput()->GetSourceToken(), scope);
    // Made directly from a token rather than by the input, so no set of X holds it. The bundle
    // keeps it as its last selection, and that is where the list for X finds it.
    ZSelection xBox = ValueSelection(pair->GetXInput()->GetSourceToken(), 2.0, 5.0);
    ZSelection yBox = Face().GetInputSelection(1, ZDataValue(0.0), ZDataValue(100.0));

    pair->SetSelectionPair(0, xBox, 1, yBox, false);
    EXPECT_EQ(pair->GetLastSelection().GetId(), xBox.GetId());
    const std::vector<ZSelection> listed = Face().GetInputSelections(0);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front().GetId(), xBox.GetId());
    EXPECT_TRUE(Face().GetInputSelections(1).size() >= 1u);

    // The random id matches no selection. Deleting on X still clears the last selection, and with
    // it the only entry listed for X.
    Face().DeleteSelection(0, QUuid::createUuid());
    EXPECT_EQ(pair->GetLastSelection().GetType(), ZSelection::None);
    EXPECT_TRUE(Face().GetInputSelections(0).empty());
}

TEST_F(Pair2DSelectionsTest, SyncingRestartsTheSearchOfTheInputsFirstBoxes)
{
    BindAndFollowScope();
    // Asking for value selections stores both halves but starts no search, as the null worker
    // below confirms. SyncValueSelections is what pairs them up.
    ZSelection xBox = Face().GetInputSelection(0, ZDataValue(20.0), ZDataValue(80.0));
    ZSelection yBox = Face().GetInputSelection(1, ZDataValue(30.0), ZDataValue(60.0));
    ZSelectionSet* ySet = SetOf(1);
    ASSERT_NE(ySet, nullptr);
    EXPECT_EQ(ySet->GetWorker(), nullptr);
    pair->SyncValueSelections();
    ASSERT_NE(ySet->GetWorker(), nullptr);
    // The worker on Y's set carries both halves: GetSelection(false) is the Y box and
    // GetSelection(true) the X box.
    EXPECT_EQ(ySet->GetWorker()->GetSelection(false).GetId(), yBox.GetId());
    EXPECT_EQ(ySet->GetWorker()->GetSelection(true).GetId(), xBox.GetId());
}

TEST_F(Pair2DSelectionsTest, SelectingValueRangesStoresBothHalvesAndSearchesTheBox)
{
    BindAndFollowScope();
    ZSelection xBox;
    ZSelection yBox;
    // The halves are handled separately: X is stored although the other half names input 5, which
    // leaves yBox with its null id.
    pair->SelectValueRanges(0, ZDataValue(20.0), ZDataValue(80.0), xBox, 5, ZDataValue(30.0), ZDataValue(60.0),
                            yBox);
    EXPECT_EQ(xBox.GetType(), ZSelection::ValueRange);
    EXPECT_EQ(xBox.GetOwnerBundle(), pair.get());
    EXPECT_TRUE(yBox.GetId().isNull()) << "input 5 names no input";
    ASSERT_NE(SetOf(0), nullptr);
    EXPECT_EQ(SetOf(0)->GetWorker(), nullptr) << "no search without both halves";

    pair->SelectValueRanges(0, ZDataValue(20.0), ZDataValue(80.0), xBox, 1, ZDataValue(30.0), ZDataValue(60.0),
                            yBox);
    EXPECT_EQ(yBox.GetId(), pair->GetYInput()->GetSelectionId());
    ZDataValue low, high;
    Manager().GetSelection(yBox.GetId()).GetSortedValueRange(low, high);
    EXPECT_DOUBLE_EQ(low.ToDouble(), 30.0);
    EXPECT_DOUBLE_EQ(high.ToDouble(), 60.0);
    ASSERT_NE(SetOf(1), nullptr);
    ASSERT_NE(SetOf(1)->GetWorker(), nullptr);
    EXPECT_EQ(SetOf(1)->GetWorker()->GetSelection(true).GetId(), xBox.GetId());
    // Ends the search here, so it is not left running while the fixture is torn down.
    SetOf(1)->GetWorker()->Stop();
}

TEST_F(Pair2DSelectionsTest, AnActivationIsRelayedToTheScope)
{
    BindAndFollowScope();
    SelectionEventLog<ZSelectionScope> log(Scope());
    ZSelection box = Face().GetInputSelection(1, ZDataValue(30.0), ZDataValue(60.0));
    // Fetching the box raises events of its own; dropping them leaves just the activation to
    // compare.
    log.events.clear();
    pair->RaiseSelectionActivation(box);
    ASSERT_EQ(log.Kinds(), QStringList({"activation"}));
    EXPECT_EQ(log.events[0].selection.GetId(), box.GetId());
}

TEST_F(Pair2DSelectionsTest, RemovingThePairRemovesBothSets)
{
    BindAndFollowScope();
    ZSelection xBox = Face().GetInputSelection(0, ZDataValue(20.0), ZDataValue(80.0));
    ZSelection yBox = Face().GetInputSelection(1, ZDataValue(30.0), ZDataValue(60.0));
    // Removes the whole sets, not only the two boxes, so neither id leads to a set any more.
    pair->RemoveSelectionPair(xBox.GetId(), yBox.GetId());
    EXPECT_EQ(Manager().FindSelectionSet(xBox.GetId()), nullptr);
    EXPECT_EQ(Manager().FindSelectionSet(yBox.GetId()), nullptr);
}

// ---- Task hooks ----

struct TaskCase {
    // raised is how often each event is expected: once for every input that reads the selected
    // data, so twice when X and Y share a column.
    const char* name;
    bool xOnTheSelectedColumn;
    bool selectionOnY;
    int raised;
};

TEST_F(Pair2DSelectionsTest, ATaskIsPassedOnOncePerInputOnTheSelectionsData)
{
    const TaskCase cases[] = {
        {"Y's column", false, true, 1},
        {"both inputs on it", true, true, 2},
        {"another column", false, false, 0},
    };
    for (const TaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new graph for each case, without a scope. The hooks are called directly, so only the
        // match between the selection's data and the inputs decides what is raised.
        HookedPair graph(&owner);
        graph.SetInputSource(0, TokenOf(c.xOnTheSelectedColumn ? *y : *x));
        graph.SetInputSource(1, TokenOf(*y));
        FaceSelectionLog log(graph);
        ZSelection selection = RowSelection(TokenOf(c.selectionOnY ? *y : *x), 1, 2);
        // The selection was made on x, which input 0 reads in this case. Swapping in a random
        // column id while keeping the data set id shows that a matching data set alone is not
        // enough.
        if (!c.selectionOnY)
            selection.SetDataToken(ZDataToken(QUuid::createUuid(), x->currentDataSet, 1000, -1));
        ZData::ZSelectionEventArgs args(selection, ZSelection());
        ZData::ZSelectionUpdatedEventArgs updated(selection, ZSelection(), ZSelectionSummary());
        graph.HandleSelectionAdded(args);
        graph.HandleSelectionUpdated(updated);
        graph.HandleSelectionActivated(args);
        graph.HandleSelectionDeactivated(args);
        graph.HandleSelectionRemoved(args);
        QStringList expected;
        // The kinds follow the order of the hook calls above, each repeated raised times in a row:
        // two inputs give added, added, updated, updated and so on.
        for (const char* kind : {"added", "updated", "activated", "deactivated", "removed"}) {
            for (int k = 0; k < c.raised; ++k)
                expected.append(QString::fromLatin1(kind));
        }
        EXPECT_EQ(log.kinds, expected);
        for (ZData::IDataBundle* sender : log.senders)
            EXPECT_EQ(sender, static_cast<ZData::IDataBundle*>(&graph));
    }
}

// ---- Exclusion, inclusion and deletion ----

std::vector<bool> Excluded(const ZDataBundle2D& pair, int input)
{
    return ExcludedRowsOf(*pair.GetInput(input));
}

TEST_F(Pair2DSelectionsTest, ExcludingSelectedRowsMarksTheSelectionsAndUndoesAsOneGroup)
{
    BindEditable(6);
    // Having nothing selected is not an error: the call returns 0 and records no undo group.
    EXPECT_EQ(pair->ExcludeSelectedData(), 0) << "nothing selected";
    EXPECT_EQ(pair->GetExclusionUndoDepth(), 0);

    // The return values are dropped on purpose; the calls matter because they store the selections
    // in the inputs' sets.
    RowsOf(0, 1, 2);
    RowsOf(1, 3, 4);
    ASSERT_NE(pair->FindInputSelectionSet(*pair->GetInput(1)), nullptr);
    EXPECT_FALSE(pair->HasExcludedSelection());
    EXPECT_TRUE(pair->HasIncludedSelectedData());

    // One call covers both inputs, rows 1 and 2 of X and rows 3 and 4 of Y, and records one group.
    // A single undo therefore clears both.
    EXPECT_EQ(pair->ExcludeSelectedData(), 0);
    EXPECT_EQ(Excluded(*pair, 0), std::vector<bool>({false, true, true, false, false, false}));
    EXPECT_EQ(Excluded(*pair, 1), std::vector<bool>({false, false, false, true, true, false}));
    EXPECT_EQ(pair->GetExclusionUndoDepth(), 1);
    EXPECT_TRUE(pair->HasExcludedSelection());
    EXPECT_FALSE(pair->HasIncludedSelectedData());

    EXPECT_EQ(pair->UndoExclude(), 0);
    EXPECT_EQ(Excluded(*pair, 0), std::vector<bool>(6, false));
    EXPECT_EQ(Excluded(*pair, 1), std::vector<bool>(6, false));
}

TEST_F(Pair2DSelectionsTest, InternalSelectionsAreIncludedAgain)
{
    BindEditable(6);
    ZSelection main = RowsOf(1, 0, 5);
    ZSelectionSet* set = pair->FindInputSelectionSet(*pair->GetInput(1));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(pair->ExcludeSelectedData(), 0);
    // The main selection still spans all six excluded rows, yet including touches only the rows of
    // this internal run, 2 and 3, and clears the run's flag afterwards.
    ZSelection run = RunOf(main, 2, 3);
    run.SetContainsExcluded(true);
    set->AddSelection(run, false);

    EXPECT_EQ(pair->IncludeSelectedData(), 0);
    EXPECT_EQ(Excluded(*pair, 1), std::vector<bool>({true, true, false, false, true, true}));
    EXPECT_FALSE(set->GetSelection(run.GetId()).ContainsExcluded());
    // One group comes from the exclusion and one from the inclusion; including does not take the
    // earlier group back.
    EXPECT_EQ(pair->GetExclusionUndoDepth(), 2);
}

TEST_F(Pair2DSelectionsTest, DeletionsTakeTheRowsOfInternalSelections)
{
    BindEditable(6);
    ZSelection main = RowsOf(1, 0, 5);
    ZSelectionSet* set = pair->FindInputSelectionSet(*pair->GetInput(1));
    ASSERT_NE(set, nullptr);
    // The main selection covers every row, but deletion works from internal selections only, so
    // nothing is removed and no undo group appears.
    EXPECT_EQ(pair->DeleteSelectedData(), 0) << "no internal selection yet";
    EXPECT_EQ(pair->GetDeletionUndoDepth(), 0);

    set->AddSelection(RunOf(main, 1, 4), false);
    QUuid block;
    ASSERT_EQ(pair->GetInput(1)->ExludeData(block, 1, 2), ZDataResultCode::NoError);
    // Removes rows that are both selected and excluded: the run covers 1 to 4 and the exclusion 1
    // and 2, so 6 - 2 = 4 rows remain.
    EXPECT_EQ(pair->DeleteExcludedSelectedData(), 0);
    pair->ProcessPendingChanges();
    EXPECT_EQ(pair->GetInput(1)->GetSampleCount(), 4u) << "rows 1 and 2 were excluded";
    EXPECT_EQ(pair->GetDeletionUndoDepth(), 1);
    EXPECT_EQ(pair->UndoDelete(), 0);
    pair->ProcessPendingChanges();
    EXPECT_EQ(pair->GetInput(1)->GetSampleCount(), 6u);

    // The counterpart of the call above: of the run's rows it takes those not excluded, 3 and 4.
    // The undo in between must have brought rows 1 and 2 back as excluded, or four rows would go.
    EXPECT_EQ(pair->DeleteSelectedData(), 0);
    pair->ProcessPendingChanges();
    EXPECT_EQ(pair->GetInput(1)->GetSampleCount(), 4u) << "rows 3 and 4 were not excluded";
}

TEST_F(Pair2DSelectionsTest, RestoredRowsAreSearchedForTheBoxesAgain)
{
    BindEditable(6);
    ZSelection xBox = Face().GetInputSelection(0, ZDataValue(0.0), ZDataValue(40.0));
    ZSelection yBox = Face().GetInputSelection(1, ZDataValue(10.0), ZDataValue(30.0));
    QUuid block;
    // Rows 4 and 5 are excluded and then deleted, which by itself starts no search; the null
    // worker below is the baseline for the undo.
    ASSERT_EQ(pair->GetInput(1)->ExludeData(block, 4, 5), ZDataResultCode::NoError);
    ASSERT_EQ(pair->DeleteExcludedData(), 0);
    pair->ProcessPendingChanges();
    ZSelectionSet* ySet = SetOf(1);
    ASSERT_NE(ySet, nullptr);
    EXPECT_EQ(ySet->GetWorker(), nullptr);

    EXPECT_EQ(pair->UndoDelete(), 0);
    // The search starts during or before this step. It needs the restored rows aligned, so the
    // worker is asserted only afterwards.
    pair->ProcessPendingChanges();
    ASSERT_NE(ySet->GetWorker(), nullptr) << "the boxes are searched once the restored rows are aligned";
    EXPECT_EQ(ySet->GetWorker()->GetSelection(false).GetId(), yBox.GetId());
    EXPECT_EQ(ySet->GetWorker()->GetSelection(true).GetId(), xBox.GetId());
    ySet->GetWorker()->Stop();
}

}  // namespace

}  // namespace ZDataBundle2DSelectionsTests

/*
 * Tests how a data bundle follows the selections of a scope. Selections live in sets held by the
 * manager; a change in a set reaches the bundle as a scope event, which attaches or removes the
 * input's selection adapter at once and queues a task, and running that task calls the kind's
 * hook. Some tests go in through the manager, others call the bundle's scope handlers directly to
 * control the events. Further groups check the row runs collected from an input, the stopping of a
 * worker and the answers given through IDataBundle.
 */
#include "data/bundles/base/BundleTestSupport.h"
#include "data/bundles/selections/SelectionTestSupport.h"
#include "data/bundles/selections/SelectionWorkerSupport.h"
#include "data/bundles/kinds/ZDataBundle1D.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionThread.h"
#include "data/inputs/ZDataInput.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

namespace {

using namespace SelectionTests;

// A bundle kind that records what its selection hooks were given.
class SelectionBundle final : public BundleTests::TestBundle {
public:
    using TestBundle::TestBundle;

    // Hook names in call order; comparing the list before and after the tasks run tells immediate
    // calls from queued ones.
    QStringList hooks;

protected:
    void HandleSelectionAdded(ZData::ZSelectionEventArgs&) override { hooks.append("added"); }
    void HandleSelectionUpdated(ZData::ZSelectionUpdatedEventArgs&) override { hooks.append("updated"); }
    void HandleSelectionActivated(ZData::ZSelectionEventArgs&) override { hooks.append("activated"); }
    void HandleSelectionDeactivated(ZData::ZSelectionEventArgs&) override { hooks.append("deactivated"); }
    void HandleSelectionRemoved(ZData::ZSelectionEventArgs&) override { hooks.append("removed"); }
};

class BundleSelectionsTest : public BundleTests::BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        kind = std::make_unique<SelectionBundle>(&owner);
        column = AddColumn(20);
        token = ZDataToken(column->GetEUID(), column->currentDataSet, column->GetDataSourceType(), -1);
    }
    void TearDown() override
    {
        // The bundle is bound to the base fixture's column and owner, so it has to go before they
        // do.
        kind.reset();
        BundleTest::TearDown();
    }

    ZSelectionManager& Manager() { return *ZSelectionManager::Instance(); }
    int AddInput() { return kind->AddInput(token); }
    // Runs every queued task, one per tick.
    void RunTasks()
    {
        // Stands in for the task timer, and also runs tasks that were queued by earlier ones.
        while (kind->GetQueuedTaskCount() > 0)
            kind->RunNextTask();
    }
    ZSelection RowsOnTheColumn(quint32 first, quint32 last) const
    {
        // Needs an input at index 0: the rows match it because they carry its own source token.
        return RowSelection(kind->GetInput(0)->GetSourceToken(), first, last);
    }

    std::unique_ptr<SelectionBundle> kind;
    InputTests::FakeMeasurement* column = nullptr;
    ZDataToken token;
    // Fresh ids for each test, so no test meets a scope that another one used.
    QUuid scopeA = QUuid::createUuid();
    QUuid scopeB = QUuid::createUuid();
};

TEST_F(BundleSelectionsTest, SettingTheSameScopeAgainSubscribesNothingTwice)
{
    kind->SetSelectionScope(scopeA);
    // The repeat must leave the subscriptions alone; a second handler would handle each scope
    // event twice.
    kind->SetSelectionScope(scopeA);
    ZSelectionScope* scope = Manager().FindScope(scopeA);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->SelectionUpdated.HandlerCount(), 1);
    EXPECT_EQ(scope->SelectionRemoved.HandlerCount(), 1);
    EXPECT_EQ(kind->GetSelectionScopeId(), scopeA);
}

TEST_F(BundleSelectionsTest, MovingToAnotherScopeReappliesItsSelections)
{
    AddInput();
    kind->SetSelectionScope(scopeA);
    EXPECT_FALSE(kind->GetInput(0)->IsSelectionAttached());
    // This set is made from outside in scope B, so it is not the input's own; only with scoped
    // selections on may the input take it up.
    Manager().CreateSelection(kind->GetInput(0)->GetSourceToken(), scopeB);
    kind->SetSelectionScope(scopeB);
    EXPECT_FALSE(kind->GetInput(0)->IsSelectionAttached()) << "another input's set needs scoped selections";
    kind->SetScopedSelections(true);
    // The scope is changed twice with the switch now on, so that entering B applies its selections
    // anew.
    kind->SetSelectionScope(scopeA);
    kind->SetSelectionScope(scopeB);
    EXPECT_TRUE(kind->GetInput(0)->IsSelectionAttached()) << "scope B holds a set for the input's column";
    // Leaving scope A must take the handlers off, or its events would still reach the bundle.
    EXPECT_EQ(Manager().FindScope(scopeA)->SelectionUpdated.HandlerCount(), 0);
    kind->SetSelectionScope(scopeA);
    EXPECT_FALSE(kind->GetInput(0)->IsSelectionAttached());
}

TEST_F(BundleSelectionsTest, ASelectionMatchingTwoInputsQueuesTwoTasks)
{
    AddInput();
    AddInput();
    kind->SetSelectionScope(scopeA);
    // Asking for the id creates the input's set if it has none, so this call is also setup.
    const QUuid id = kind->GetInputSelectionSetId(0);
    ZSelectionSet* set = Manager().FindSelectionSet(id);
    ASSERT_NE(set, nullptr);
    // Both inputs read the same column, so one selection matches two inputs; the adapters are
    // attached before the first task runs.
    set->AddSelection(RowsOnTheColumn(2, 5), true);
    EXPECT_EQ(kind->GetQueuedTaskCount(), 2);
    EXPECT_TRUE(kind->IsTaskTimerActive());
    EXPECT_TRUE(kind->GetInput(0)->IsSelectionAttached());
    EXPECT_TRUE(kind->GetInput(1)->IsSelectionAttached());
    kind->RunNextTask();
    EXPECT_EQ(kind->hooks, QStringList({"added"})) << "one task per tick";
    kind->RunNextTask();
    EXPECT_EQ(kind->hooks, QStringList({"added", "added"}));
    EXPECT_FALSE(kind->IsTaskTimerActive()) << "the timer runs only while tasks wait";
}

TEST_F(BundleSelectionsTest, RepeatedWithdrawalsQueueOnceAndAdditionsEveryTime)
{
    AddInput();
    kind->SetSelectionScope(scopeA);
    ZSelectionScope& scope = *Manager().FindScope(scopeA);
    // Three equal removals leave one waiting task, while equal additions are not merged: 1 + 3 = 4
    // tasks. Each removal also calls its hook at once, which makes 3 immediate calls and 1 queued
    // one.
    ZData::ZSelectionEventArgs removal(RowsOnTheColumn(1, 2), ZSelection());
    for (int i = 0; i < 3; ++i)
        kind->OnScopeSelectionRemoved(scope, removal);
    EXPECT_EQ(kind->GetQueuedTaskCount(), 1);
    ZData::ZSelectionEventArgs addition(RowsOnTheColumn(1, 2), ZSelection());
    for (int i = 0; i < 3; ++i)
        kind->OnScopeSelectionAdded(scope, addition);
    EXPECT_EQ(kind->GetQueuedTaskCount(), 4);
    RunTasks();
    EXPECT_EQ(kind->hooks.count("added"), 3);
    EXPECT_EQ(kind->hooks.count("removed"), 1 + 3) << "plus the immediate calls: the scope holds no set";
}

TEST_F(BundleSelectionsTest, ActivationChangesQueueTheirHooks)
{
    AddInput();
    kind->SetSelectionScope(scopeA);
    ZSelectionScope& scope = *Manager().FindScope(scopeA);
    // Built active, so it queues the first hook; the two equal deactivations then merge into one
    // task.
    ZSelection selection = RowsOnTheColumn(1, 2);
    ZData::ZSelectionEventArgs active(selection, ZSelection());
    kind->OnScopeActivationChanged(scope, active);
    selection.SetActive(false);
    ZData::ZSelectionEventArgs inactive(selection, ZSelection());
    kind->OnScopeActivationChanged(scope, inactive);
    kind->OnScopeActivationChanged(scope, inactive);
    RunTasks();
    EXPECT_EQ(kind->hooks, QStringList({"activated", "deactivated"}));
}

TEST_F(BundleSelectionsTest, AnUpdatedRowRangeResetsTheLastSelectionAndAValueRangeNot)
{
    AddInput();
    kind->SetSelectionScope(scopeA);
    ZSelectionScope& scope = *Manager().FindScope(scopeA);
    // Serves as a marker: the bundle keeps it through a change of values and forgets it, leaving a
    // null id, when a row range changes. The updated hook is queued in both cases.
    const ZSelection kept = ValueSelection(token, 1, 2);
    kind->SetLastSelection(kept);
    ZData::ZSelectionUpdatedEventArgs values(ValueSelection(token, 3, 4), ZSelection(), ZSelectionSummary());
    kind->OnScopeSelectionUpdated(scope, values);
    EXPECT_EQ(kind->GetLastSelection().GetId(), kept.GetId());
    ZData::ZSelectionUpdatedEventArgs rows(RowsOnTheColumn(1, 2), ZSelection(), ZSelectionSummary());
    kind->OnScopeSelectionUpdated(scope, rows);
    EXPECT_TRUE(kind->GetLastSelection().GetId().isNull());
    RunTasks();
    EXPECT_EQ(kind->hooks, QStringList({"updated", "updated"}));
}

TEST_F(BundleSelectionsTest, RemovingTheLastSelectionTakesTheAdapterOut)
{
    AddInput();
    kind->SetSelectionScope(scopeA);
    const QUuid id = kind->GetInputSelectionSetId(0);
    // This is a copy; its new range takes effect only when UpdateSelection stores it.
    ZSelection rows = Manager().GetSelection(id);
    rows.SetIndexRange(1, 3);
    kind->UpdateSelection(0, rows, 0);
    ASSERT_TRUE(kind->GetInput(0)->IsSelectionAttached());
    ASSERT_TRUE(kind->InputHasActiveSelection(0));
    RunTasks();
    // The update's own hooks are cleared away, so that the list below holds removals alone.
    kind->hooks.clear();

    // Through the manager: the set's events run while it is deleted, then
    // the scope's; the scope's removal calls the hook at once as well.
    kind->DeleteSelection(0, id);
    EXPECT_FALSE(kind->GetInput(0)->IsSelectionAttached());
    EXPECT_EQ(kind->hooks, QStringList({"removed"}));
    RunTasks();
    EXPECT_EQ(kind->hooks, QStringList({"removed", "removed"})) << "queued once: the two removals are equal";
    EXPECT_FALSE(kind->InputHasActiveSelection(0));
    // An index without an input answers false.
    EXPECT_FALSE(kind->InputHasActiveSelection(5));
}

TEST_F(BundleSelectionsTest, TheHoldersFaceStoresAndDeletesAnInputsSelection)
{
    AddInput();
    ZData::IDataBundle& face = *kind;
    face.SetSelectionScope(scopeA);
    EXPECT_EQ(kind->GetSelectionScopeId(), scopeA);
    const QUuid id = kind->GetInputSelectionSetId(0);
    ZSelection rows = Manager().GetSelection(id);
    rows.SetIndexRange(2, 4);
    face.UpdateSelection(0, rows, 0);
    EXPECT_TRUE(face.InputHasActiveSelection(0));
    EXPECT_TRUE(kind->GetInput(0)->IsSelectionAttached());

    face.DeleteSelection(0, id);
    EXPECT_FALSE(face.InputHasActiveSelection(0));
    EXPECT_FALSE(kind->GetInput(0)->IsSelectionAttached());
    // A null id leaves the bundle without a scope.
    face.SetSelectionScope(QUuid());
    EXPECT_TRUE(kind->GetSelectionScopeId().isNull());
}

TEST_F(BundleSelectionsTest, ExcludedRunsAreCollectedInChunks)
{
    InputTests::FakeMeasurement* big = AddColumn(250000);
    const int i = kind->AddInput(ZDataToken(big->GetEUID(), big->currentDataSet, big->GetDataSourceType(), -1));
    ZDataInput& input = *kind->GetInput(i);
    QUuid transaction;
    // Rows 99990 to 100010 lie across the chunk border at 100000 and come back as two runs, 10 and
    // 11 rows long, since runs are not joined between chunks. The second range reaches the last
    // row, 249999, so a run still open at the end of the data has to be closed.
    ASSERT_EQ(input.ExludeData(transaction, 99990, 100010), ZDataResultCode::NoError);
    QUuid late;
    ASSERT_EQ(input.ExludeData(late, 249998, 249999), ZDataResultCode::NoError);
    std::vector<ZBundleIndexRange> ranges;
    kind->CollectExcludedRanges(input, ranges);
    EXPECT_EQ(ranges, (std::vector<ZBundleIndexRange>{{i, 99990, 99999, true},
                                                      {i, 100000, 100010, true},
                                                      {i, 249998, 249999, true}}));
}

TEST_F(BundleSelectionsTest, SelectedRunsFollowTheInputsSelections)
{
    AddInput();
    kind->SetSelectionScope(scopeA);
    ZDataInput& input = *kind->GetInput(0);
    QUuid transaction;
    // Selected are 2 to 8 and the internal run 10 to 11, with 4 to 5 excluded. Taking the
    // exclusion out splits the first selection into 2 to 3 and 6 to 8. CollectSelectionRanges pays
    // no attention to exclusions, and its last argument narrows it to internal runs.
    ASSERT_EQ(input.ExludeData(transaction, 4, 5), ZDataResultCode::NoError);
    const QUuid id = kind->GetInputSelectionSetId(0);
    ZSelection rows = Manager().GetSelection(id);
    rows.SetIndexRange(2, 8);
    kind->UpdateSelection(0, rows, 0);
    Manager().FindSelectionSet(id)->AddSelection(RunOf(rows, 10, 11), false);

    std::vector<ZBundleIndexRange> excluded, included, all, internal;
    kind->CollectExcludedSelectedRanges(input, excluded, false);
    kind->CollectIncludedSelectedRanges(input, included, false);
    kind->CollectSelectionRanges(input, all, false);
    kind->CollectSelectionRanges(input, internal, true);
    EXPECT_EQ(excluded, (std::vector<ZBundleIndexRange>{{0, 4, 5, false}}));
    EXPECT_EQ(included, (std::vector<ZBundleIndexRange>{{0, 2, 3, false}, {0, 6, 8, false}, {0, 10, 11, false}}));
    EXPECT_EQ(all, (std::vector<ZBundleIndexRange>{{0, 2, 8, false}, {0, 10, 11, false}}));
    EXPECT_EQ(internal, (std::vector<ZBundleIndexRange>{{0, 10, 11, false}}));
}

TEST_F(BundleSelectionsTest, AWorkerReadingAnInputIsStoppedBeforeTheInputGoes)
{
    AddColumn(1);
    InputTests::FakeMeasurement* big = AddColumn(200000);
    const ZDataToken bigToken(big->GetEUID(), big->currentDataSet, big->GetDataSourceType(), -1);
    kind->AddInput(bigToken);
    kind->AddInput(bigToken);
    kind->SetSelectionScope(scopeA);
    const QUuid xId = kind->GetInputSelectionSetId(0);
    const QUuid yId = kind->GetInputSelectionSetId(1);
    ZSelection x = Manager().GetSelection(xId);
    ZSelection y = Manager().GetSelection(yId);
    x.SetValueRange(ZDataValue(0.0), ZDataValue(1e9));
    y.SetValueRange(ZDataValue(0.0), ZDataValue(1e9));
    // Results stay with the test: this thread has no queue to take them.
    ZSelectionSet& ySet = *Manager().FindSelectionSet(yId);
    // The worker belongs to y's set and is put in before the update starts, so that its results go
    // to a completion sharing the collector's state.
    ySet.SetWorker(std::make_unique<ZSelectionThread>(Manager()));
    ZSelectionThread* worker = ySet.GetWorker();
    ResultCollector collector;
    worker->SetCompletion(collector.Clone());
    Manager().StartSelectionUpdate(x, y, kind->GetInput(0), kind->GetInput(1));
    // Guards the point of the test: if the scan of 200000 rows had ended already, the check after
    // RemoveInput would prove nothing.
    ASSERT_TRUE(worker->IsRunning());
    // The worker reads through the input, so removal has to wait for the thread to end and not
    // merely ask it to stop.
    kind->RemoveInput(1);
    EXPECT_FALSE(worker->IsRunning()) << "stopped and ended before the input was unbound";
}

TEST_F(BundleSelectionsTest, TheBundleHasSelectionsOnceAnInputHasASetInItsScopeOrKeepsItsOwn)
{
    ZData::IDataBundle& face = *kind;
    face.SetSelectionScope(scopeA);
    EXPECT_FALSE(face.HasSelections()) << "no inputs";
    AddInput();
    EXPECT_FALSE(face.HasSelections());
    Manager().CreateSelection(token, scopeB);
    EXPECT_FALSE(face.HasSelections()) << "a set of the column in another scope";
    // The assertion changes state too: asking for the id makes the set that the next line looks
    // for.
    ASSERT_FALSE(kind->GetInputSelectionSetId(0).isNull());
    EXPECT_TRUE(face.HasSelections()) << "the input's set in the bundle's scope";
    // In a scope without sets of the column, the input's own set still holds
    // its selection.
    face.SetSelectionScope(QUuid::createUuid());
    EXPECT_TRUE(face.HasSelections());
}

TEST_F(BundleSelectionsTest, KindsWithoutSelectionsAnswerNoneThroughTheFaceToo)
{
    // A set of the column under no scope, where a bundle without a scope looks.
    Manager().CreateSelection(token, QUuid());
    ASSERT_TRUE(Manager().HasSelectionSets(token, QUuid()));
    AddInput();
    EXPECT_TRUE(static_cast<ZData::IDataBundle&>(*kind).HasSelections());

    ZDataBundle1D single(&owner);
    single.SetInputSource(0, token);
    // Shows the input is bound to the column that has a set, so the false answer comes from the
    // bundle kind and not from a missing source.
    ASSERT_EQ(single.GetTheInput()->GetDataSource(), static_cast<ZData::IDataSource*>(column));
    EXPECT_FALSE(static_cast<ZData::IDataBundle&>(single).HasSelections());
}

TEST_F(BundleSelectionsTest, TheFaceCountsAnInputsSelectionsAndKnowsTheActiveOnes)
{
    AddInput();
    ZData::IDataBundle& face = *kind;
    face.SetSelectionScope(scopeA);
    EXPECT_EQ(face.GetInputSelectionCount(0), 0) << "no set yet";
    const QUuid id = kind->GetInputSelectionSetId(0);
    EXPECT_EQ(face.GetInputSelectionCount(0), 1) << "the set starts with its empty main selection";
    EXPECT_FALSE(face.IsInputSelectionActive(id, 0)) << "no selection adapter follows the set yet";

    ZSelection rows = Manager().GetSelection(id);
    rows.SetIndexRange(2, 6);
    face.UpdateSelection(0, rows, 0);
    // The run joins the main selection in the same set, so the count becomes 1 + 1 = 2.
    Manager().FindSelectionSet(id)->AddSelection(RunOf(rows, 10, 11), false);
    EXPECT_EQ(face.GetInputSelectionCount(0), 2);
    // An index without an input counts 0 and, below, has no active selection.
    EXPECT_EQ(face.GetInputSelectionCount(3), 0);
    EXPECT_TRUE(face.IsInputSelectionActive(id, 0));
    EXPECT_FALSE(face.IsInputSelectionActive(QUuid::createUuid(), 0));
    EXPECT_FALSE(face.IsInputSelectionActive(id, 3));

    EXPECT_TRUE(face.ApplySelection(rows));
    EXPECT_FALSE(face.ApplySelection(RowSelection(token, 1, 2))) << "an id the manager holds no set under";
    face.DeleteSelection(0, id);
    // The copy still carries its old id, but the manager no longer holds a set under it.
    EXPECT_FALSE(face.ApplySelection(rows));
    EXPECT_FALSE(face.IsInputSelectionActive(id, 0));
}

TEST_F(BundleSelectionsTest, ARowRangeIsAskedOfOneSetOrOfTheWholeScope)
{
    AddInput();
    AddInput();
    kind->SetSelectionScope(scopeA);
    const QUuid own = kind->GetInputSelectionSetId(0);
    const QUuid other = kind->GetInputSelectionSetId(1);
    ZSelection rows = Manager().GetSelection(other);
    rows.SetIndexRange(4, 9);
    kind->UpdateSelection(1, rows, 0);
    ZData::IDataBundle& face = *kind;
    const ZDataToken source = kind->GetInput(0)->GetSourceToken();

    struct Case {
        bool scoped;
        QUuid id;
        int first;
        int last;
        int selected;
    };
    // The stored range is 4 to 9 in the other input's set. Without scoped selections only the set
    // of the given id is asked, so the own id finds nothing; with them the scope's other sets on
    // the column are searched too. The asked rows must lie wholly inside, ends included: 4 to 9
    // counts, 8 to 12 does not.
    const Case cases[] = {
        {false, own, 5, 7, 0},   {false, other, 5, 7, 1}, {false, other, 4, 9, 1},
        {false, other, 8, 12, 0}, {true, own, 5, 7, 1},   {true, own, 8, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scoped " << c.scoped << ", rows " << c.first << ".." << c.last);
        kind->SetScopedSelections(c.scoped);
        EXPECT_EQ(face.SelectRange(source, c.id, c.first, c.last), c.selected);
        EXPECT_EQ(face.IndicesInSameSelection(source, c.id, c.last, c.first), c.selected == 1) << "either order";
    }
    EXPECT_FALSE(face.IndicesInSameSelection(source, other, -1, 5)) << "no previous row";
    // The last case left scoped selections on, so this call too searches the scope.
    EXPECT_EQ(face.SelectRange(SomeToken(), own, 5, 7), 0) << "no set of the scope on another column";
}

TEST_F(BundleSelectionsTest, RefreshingRemakesTheAdaptersOnlyForScopedSelections)
{
    AddInput();
    AddInput();
    ZData::IDataBundle& face = *kind;
    face.SetSelectionScope(scopeA);
    EXPECT_EQ(face.RefreshSelections(), 0);
    EXPECT_FALSE(kind->GetInput(0)->IsSelectionAttached());

    kind->SetScopedSelections(true);
    // The result counts the inputs gone through; the 0 without scoped selections means the
    // adapters were left alone.
    EXPECT_EQ(face.RefreshSelections(), 2);
    EXPECT_TRUE(kind->GetInput(0)->IsSelectionAttached()) << "scoped: an adapter even without a set";
    EXPECT_TRUE(kind->GetInput(1)->IsSelectionAttached());

    kind->SetScopedSelections(false);
    EXPECT_EQ(face.RefreshSelections(), 0);
    EXPECT_TRUE(kind->GetInput(0)->IsSelectionAttached()) << "left as it was";

    // Without a scope the adapters only go.
    kind->SetScopedSelections(true);
    face.SetSelectionScope(QUuid());
    // Attached by hand, so that there is an adapter to remove while the bundle has no scope. The
    // result is 2 again although both inputs end without an adapter.
    kind->EnsureSelectionAdapter(*kind->GetInput(0), nullptr);
    ASSERT_TRUE(kind->GetInput(0)->IsSelectionAttached());
    EXPECT_EQ(face.RefreshSelections(), 2);
    EXPECT_FALSE(kind->GetInput(0)->IsSelectionAttached());
    EXPECT_FALSE(kind->GetInput(1)->IsSelectionAttached());
}

}  // namespace

/*
 * Checks ZSelectionManager through its public calls: sets are made in scopes, looked up by id or
 * token, updated, shifted for deleted rows, restored and removed. Most tests drive a manager owned
 * by the fixture, with one registered scope, and name a set by the id that CreateSelection
 * returned. Event logs attached to a scope or a set show which of the two hears about a change.
 * Two tests add threads: one reads sets by id while they are removed, the other races for the
 * shared instance, which it destroys before and after.
 */
#include "data/bundles/selections/SelectionTestSupport.h"
#include "data/bundles/selections/ZSelectionManager.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace SelectionTests;

// GoogleTest builds a new fixture for each test, so no sets or scopes carry over. scopeId is
// declared after manager but is still initialised before the constructor body runs, so AddScope
// gets the real id.
class SelectionManagerTest : public ::testing::Test {
protected:
    SelectionManagerTest() { manager.AddScope(scopeId); }

    // Dereferences without a check, which holds because the constructor has registered scopeId.
    ZSelectionScope& Scope() { return *manager.FindScope(scopeId); }
    // The set's main selection made a row range.
    ZSelection StoreRows(const QUuid& id, quint32 first, quint32 last)
    {
        // Starting from the stored copy keeps the id, and the update finds the selection to
        // replace by that id.
        ZSelection selection = manager.GetSelection(id);
        selection.SetIndexRange(first, last);
        // The flags are force and raise. With both false the set's own listeners hear nothing,
        // while the scope still gets an "updated" event, so tests that log the scope must allow
        // for it.
        manager.UpdateSelection(selection, false, false, ZSelectionSummary());
        return selection;
    }

    ZSelectionManager manager;
    QUuid scopeId = QUuid::createUuid();
    ZDataToken token = SomeToken();
};

TEST_F(SelectionManagerTest, CreateSelectionMakesASetHoldingAnEmptyActiveSelection)
{
    const QUuid id = manager.CreateSelection(token, scopeId);
    ZSelectionSet* set = manager.FindSelectionSet(id);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetKey().GetToken().ToByteArray(), token.ToByteArray());
    const ZSelection selection = manager.GetSelection(id);
    // The set and its main selection share one id, which is why the same id works for both
    // lookups.
    EXPECT_EQ(selection.GetId(), id);
    EXPECT_TRUE(selection.IsActive());
    EXPECT_EQ(selection.GetType(), ZSelection::None);
    EXPECT_EQ(manager.GetScopeIdOfSelection(id), scopeId);
    // Unknown ids are answered with a null id or a selection whose id is null, and callers test
    // for that.
    EXPECT_TRUE(manager.GetScopeIdOfSelection(QUuid::createUuid()).isNull());
    EXPECT_TRUE(manager.GetSelection(QUuid::createUuid()).GetId().isNull());
}

TEST_F(SelectionManagerTest, ScopesAreMadeOnceAndFound)
{
    ZSelectionScope* scope = manager.FindScope(scopeId);
    ASSERT_NE(scope, nullptr);
    // Adding a known scope again must keep the existing object, since listeners are attached to
    // that object.
    manager.AddScope(scopeId);
    EXPECT_EQ(manager.FindScope(scopeId), scope);
    EXPECT_FALSE(manager.HasScope(QUuid::createUuid()));
    EXPECT_EQ(manager.FindScope(QUuid::createUuid()), nullptr);
}

TEST_F(SelectionManagerTest, FindOrRegisterLeavesAPlaceholderForAnUnknownToken)
{
    const QUuid placeholder = QUuid::createUuid();
    // The call returns nullptr but still records the placeholder id with its scope. That is why
    // the scope lookup below succeeds while the set lookup does not.
    EXPECT_EQ(manager.FindOrRegisterSelectionSet(placeholder, SomeToken(), scopeId), nullptr);
    EXPECT_EQ(manager.FindSelectionSet(placeholder), nullptr);
    EXPECT_EQ(manager.GetScopeIdOfSelection(placeholder), scopeId);

    const QUuid id = manager.CreateSelection(token, scopeId);
    ZDataToken otherType = token;
    otherType.SetDataSourceType(1007);
    EXPECT_EQ(manager.FindOrRegisterSelectionSet(QUuid::createUuid(), otherType, scopeId),
              manager.FindSelectionSet(id))
        << "the source type is not compared";
    // Sharing the EUID and the data set id is not enough for a match.
    ZDataToken otherUnit(token.GetEUID(), token.GetDataSetID(), 1000, 6);
    EXPECT_EQ(manager.FindOrRegisterSelectionSet(QUuid::createUuid(), otherUnit, scopeId), nullptr);
    EXPECT_EQ(manager.FindOrRegisterSelectionSet(QUuid::createUuid(), token, QUuid::createUuid()), nullptr);
}

TEST_F(SelectionManagerTest, FindSelectionSetsListsTheMatchingSetsOfTheScope)
{
    const QUuid first = manager.CreateSelection(token, scopeId);
    const QUuid second = manager.CreateSelection(token, scopeId);
    // Two decoys: the right token in another scope, and another token in the right scope. Neither
    // may appear in the result.
    manager.CreateSelection(token, QUuid::createUuid());
    manager.CreateSelection(SomeToken(), scopeId);
    const std::vector<ZSelectionSet*> sets = manager.FindSelectionSets(token, scopeId);
    ASSERT_EQ(sets.size(), 2u);
    // The ids are random, so the expected order has to be worked out at run time.
    const bool firstSortsFirst = first < second;
    EXPECT_EQ(sets[0], manager.FindSelectionSet(firstSortsFirst ? first : second)) << "in id order";
    EXPECT_TRUE(manager.HasSelectionSets(token, scopeId));
    EXPECT_FALSE(manager.HasSelectionSets(SomeToken(), scopeId));
}

TEST_F(SelectionManagerTest, UpdateRaisesTheScopeEventEvenWithoutAChange)
{
    // The log is attached before the set is made, so the single "updated" expected below also
    // shows that creation raises nothing on the scope.
    SelectionEventLog<ZSelectionScope> scopeLog(Scope());
    const QUuid id = manager.CreateSelection(token, scopeId);
    SelectionEventLog<ZSelectionSet> setLog(*manager.FindSelectionSet(id));
    const ZSelection selection = manager.GetSelection(id);
    manager.UpdateSelection(selection, false, false, ZSelectionSummary());
    EXPECT_TRUE(setLog.events.empty());
    ASSERT_EQ(scopeLog.Kinds(), QStringList({"updated"}));
    EXPECT_EQ(scopeLog.events[0].previous.GetId(), id);

    const ZSelection rows = StoreRows(id, 4, 8);
    EXPECT_EQ(manager.GetSelection(id).GetHighIndex(), 8u);
    EXPECT_EQ(scopeLog.Kinds(), QStringList({"updated", "updated"}));
    EXPECT_TRUE(setLog.events.empty()) << "raise false";
    EXPECT_FALSE(manager.GetSelection(id) != rows);
}

TEST_F(SelectionManagerTest, UpdateAddsAMissingRowRangeAndForcesItsUpdate)
{
    const QUuid id = manager.CreateSelection(token, scopeId);
    ZSelectionSet& set = *manager.FindSelectionSet(id);
    SelectionEventLog<ZSelectionSet> setLog(set);
    ZSelection rows = manager.GetSelection(id);
    // Empties the set while the manager still knows its id. The copy in rows was taken beforehand
    // and keeps the id needed for the update.
    set.Clear();
    rows.SetIndexRange(1, 3);
    // Force is passed as false, yet "updated" follows "added": the manager adds the missing row
    // range first and then forces the update itself.
    manager.UpdateSelection(rows, false, true, ZSelectionSummary());
    EXPECT_EQ(setLog.Kinds(), QStringList({"added", "updated"}));
}

TEST_F(SelectionManagerTest, RemoveDeletesTheSetAndTellsTheScope)
{
    SelectionEventLog<ZSelectionScope> scopeLog(Scope());
    const QUuid id = manager.CreateSelection(token, scopeId);
    StoreRows(id, 1, 2);
    // Drops the "updated" event that StoreRows caused, so only the removal is counted.
    scopeLog.events.clear();
    manager.RemoveSelection(id);
    EXPECT_EQ(manager.FindSelectionSet(id), nullptr);
    ASSERT_EQ(scopeLog.Kinds(), QStringList({"removed"}));
    // The event carries the selection as last stored, rows 1 to 2, although the set is already
    // gone when the test looks at it.
    EXPECT_EQ(scopeLog.events[0].selection.GetHighIndex(), 2u);
    manager.RemoveSelection(id);
    EXPECT_EQ(scopeLog.Kinds(), QStringList({"removed"})) << "the scope is unknown once the entry is gone";
}

TEST_F(SelectionManagerTest, ActivationChangesAreRelayedToTheScope)
{
    SelectionEventLog<ZSelectionScope> scopeLog(Scope());
    const QUuid id = manager.CreateSelection(token, scopeId);
    // The selection itself is unchanged; the manager uses it to find the scope and passes the
    // event on.
    manager.RaiseActivationChanged(manager.GetSelection(id));
    EXPECT_EQ(scopeLog.Kinds(), QStringList({"activation"}));
}

// A row range before and after the deletion. When kept is false the shifted bounds are not
// compared.
struct ShiftCase {
    quint32 low;
    quint32 high;
    bool kept;
    quint32 shiftedLow;
    quint32 shiftedHigh;
};

TEST_F(SelectionManagerTest, DeletedRowsShiftCutAndRemoveRowRangesAndComeBack)
{
    // Rows 10 to 20 are deleted, both ends included, which makes 11 rows. 30..40 moves to 19..29.
    // 15..40 loses its start, so it begins at 10 and ends at 40 - 11 = 29. 5..40 is cut to the
    // part before the deletion, 5..9. 12..18 lies wholly inside and is removed, and 2..8 lies
    // before it and stays.
    const ShiftCase cases[] = {
        {30, 40, true, 19, 29},
        {15, 40, true, 10, 29},
        {5, 40, true, 5, 9},
        {12, 18, false, 0, 0},
        {2, 8, true, 2, 8},
    };
    const QUuid id = manager.CreateSelection(token, scopeId);
    ZSelectionSet& set = *manager.FindSelectionSet(id);
    // Removes the empty selection made with the set, leaving only the ranges under test.
    set.Clear();
    std::vector<ZSelection> originals;
    for (const ShiftCase& c : cases) {
        originals.push_back(RowSelection(token, c.low, c.high));
        set.AddSelection(originals.back(), false);
    }
    // A value range has no rows to shift, so it must survive the deletion.
    const ZSelection values = ValueSelection(token, 0, 100);
    set.AddSelection(values, false);

    const QUuid restoreId = manager.ShiftSelectionsForDeletedRows(scopeId, 10, 20, id);
    ASSERT_FALSE(restoreId.isNull());
    for (std::size_t i = 0; i < originals.size(); ++i) {
        SCOPED_TRACE(i);
        const ZSelection now = set.GetSelection(originals[i].GetId());
        // A selection that is no longer in the set comes back with a null id, which is how removal
        // is detected.
        EXPECT_EQ(!now.GetId().isNull(), cases[i].kept);
        if (cases[i].kept) {
            EXPECT_EQ(now.GetLowIndex(), cases[i].shiftedLow);
            EXPECT_EQ(now.GetHighIndex(), cases[i].shiftedHigh);
        }
    }
    EXPECT_FALSE(set.GetSelection(values.GetId()).GetId().isNull());

    // Restoring covers moved, cut and removed ranges alike, so 12..18 must be back under its old
    // id as well.
    manager.RestoreShiftedSelections(restoreId);
    for (const ZSelection& original : originals) {
        const ZSelection now = set.GetSelection(original.GetId());
        EXPECT_EQ(now.GetLowIndex(), original.GetLowIndex());
        EXPECT_EQ(now.GetHighIndex(), original.GetHighIndex());
    }
}

TEST_F(SelectionManagerTest, ShiftIgnoresUnsetOrReversedRowsAndUnknownSets)
{
    const QUuid id = manager.CreateSelection(token, scopeId);
    EXPECT_TRUE(manager.ShiftSelectionsForDeletedRows(scopeId, ZSelection::NoIndex, 4, id).isNull());
    EXPECT_TRUE(manager.ShiftSelectionsForDeletedRows(scopeId, 5, 4, id).isNull());
    EXPECT_TRUE(manager.ShiftSelectionsForDeletedRows(scopeId, 1, 4, QUuid::createUuid()).isNull());
    EXPECT_FALSE(manager.ShiftSelectionsForDeletedRows(scopeId, 1, 4, id).isNull())
        << "a record is kept even when nothing moved";
    // Unknown and null restore ids are ignored, so a caller may pass on the null id of a shift
    // that was refused.
    manager.RestoreShiftedSelections(QUuid::createUuid());
    manager.RestoreShiftedSelections(QUuid());
    EXPECT_EQ(manager.GetSelection(id).GetType(), ZSelection::None);
}

TEST_F(SelectionManagerTest, RestoreFindsItsOwnRecordNotTheNewest)
{
    const QUuid first = manager.CreateSelection(token, scopeId);
    const QUuid second = manager.CreateSelection(SomeToken(), QUuid::createUuid());
    StoreRows(first, 30, 40);
    StoreRows(second, 30, 40);
    // Ten deleted rows move 30 to 20 in the first set; the five deleted below move 30 to 25 in the
    // second. The different distances show which record a restore has used.
    const QUuid firstRestore = manager.ShiftSelectionsForDeletedRows(scopeId, 0, 9, first);
    const QUuid secondRestore = manager.ShiftSelectionsForDeletedRows(scopeId, 0, 4, second);
    ASSERT_EQ(manager.GetSelection(first).GetLowIndex(), 20u);
    ASSERT_EQ(manager.GetSelection(second).GetLowIndex(), 25u);

    // The first display undoes its older deletion.
    manager.RestoreShiftedSelections(firstRestore);
    EXPECT_EQ(manager.GetSelection(first).GetLowIndex(), 30u);
    EXPECT_EQ(manager.GetSelection(second).GetLowIndex(), 25u) << "the other display keeps its shift";
    // The first record is already spent, so this must not fall back to the second set's record.
    manager.RestoreShiftedSelections(firstRestore);
    EXPECT_EQ(manager.GetSelection(second).GetLowIndex(), 25u) << "a record is used once";
    manager.RestoreShiftedSelections(secondRestore);
    EXPECT_EQ(manager.GetSelection(second).GetLowIndex(), 30u);
}

TEST_F(SelectionManagerTest, PointQuestionsAskEveryMatchingSetOfTheScope)
{
    const QUuid first = manager.CreateSelection(token, scopeId);
    const QUuid second = manager.CreateSelection(token, scopeId);
    const QUuid elsewhere = manager.CreateSelection(token, QUuid::createUuid());
    // Rows 0, 1 and 3 are selected in this scope. The set in the other scope also covers row 2, so
    // a true answer for row 2 would mean the scope was ignored.
    StoreRows(first, 0, 1);
    StoreRows(second, 3, 3);
    StoreRows(elsewhere, 0, 4);
    EXPECT_TRUE(manager.IsPointSelected(token, scopeId, 3, ZDataValue(1.0)));
    EXPECT_FALSE(manager.IsPointSelected(token, scopeId, 2, ZDataValue(1.0)));
    EXPECT_FALSE(manager.IsPointSelected(SomeToken(), scopeId, 0, ZDataValue(1.0)));

    QVector<ZDataValue> block(5, ZDataValue(1.0));
    // With addOnly true the marks of several sets add up: rows 0 and 1 from the first, row 3 from
    // the second.
    manager.MarkSelectedValues(token, scopeId, 0, block, true);
    std::vector<bool> marks;
    for (const ZDataValue& value : block)
        marks.push_back((value.GetAttributes() & ZDataValue::Selected) != 0);
    EXPECT_EQ(marks, std::vector<bool>({true, true, false, true, false}));

    EXPECT_TRUE(manager.IsIndexRangeSelected(token, scopeId, 0, 1));
    // Row 2 is missing between the two sets, so 1..3 is not covered.
    EXPECT_FALSE(manager.IsIndexRangeSelected(token, scopeId, 1, 3));
    // Asked by id, a set answers whatever scope it belongs to.
    EXPECT_TRUE(manager.IsIndexRangeInSelection(elsewhere, 1, 3));
    EXPECT_FALSE(manager.IsIndexRangeInSelection(QUuid::createUuid(), 1, 3));
}

TEST_F(SelectionManagerTest, OneSetIsAskedByItsIdUnderTheLock)
{
    const QUuid id = manager.CreateSelection(token, scopeId);
    StoreRows(id, 1, 2);
    EXPECT_TRUE(manager.IsPointInSelectionSet(id, 2, ZDataValue(1.0)));
    EXPECT_FALSE(manager.IsPointInSelectionSet(id, 3, ZDataValue(1.0)));
    EXPECT_FALSE(manager.IsPointInSelectionSet(QUuid::createUuid(), 2, ZDataValue(1.0)));

    QVector<ZDataValue> block(4, ZDataValue(1.0));
    // Row 0 lies outside the stored rows 1..2, so its old mark has to be cleared.
    block[0].SetAttributes(block[0].GetAttributes() | ZDataValue::Selected);
    ASSERT_TRUE(manager.MarkSelectedValuesOfSet(id, 0, block));
    std::vector<bool> marks;
    for (const ZDataValue& value : block)
        marks.push_back((value.GetAttributes() & ZDataValue::Selected) != 0);
    EXPECT_EQ(marks, std::vector<bool>({false, true, true, false})) << "the set's own marks replace old ones";
    QVector<ZDataValue> untouched(2, ZDataValue(1.0));
    untouched[0].SetAttributes(untouched[0].GetAttributes() | ZDataValue::Selected);
    // False means there is no such set. The block must then be left as it was, including marks
    // made earlier.
    EXPECT_FALSE(manager.MarkSelectedValuesOfSet(QUuid::createUuid(), 0, untouched));
    EXPECT_NE(untouched[0].GetAttributes() & ZDataValue::Selected, 0u);
}

TEST_F(SelectionManagerTest, ASetRemovedWhileReadersAskByIdIsNeverUsedAfterwards)
{
    // Readers ask by id while the engine thread makes and removes sets; run
    // under ThreadSanitizer or AddressSanitizer this shows a set used after
    // its removal.
    std::atomic<bool> done{false};
    // Filled before the reader starts and not changed afterwards, so both threads can read it
    // without a lock.
    std::vector<QUuid> ids;
    for (int k = 0; k < 8; ++k)
        ids.push_back(manager.CreateSelection(token, scopeId));
    std::thread reader([&] {
        QVector<ZDataValue> block(16, ZDataValue(1.0));
        while (!done.load()) {
            for (const QUuid& id : ids) {
                manager.IsPointInSelectionSet(id, 3, ZDataValue(1.0));
                manager.MarkSelectedValuesOfSet(id, 0, block);
            }
        }
    });
    // Rounds 0 to 7 remove the eight sets. The later rounds repeat the removal for ids already
    // gone, while the reader goes on asking for the same ids.
    for (int round = 0; round < 200; ++round) {
        const int k = round % 8;
        manager.RemoveSelection(ids[static_cast<std::size_t>(k)]);
        // EXPECT rather than ASSERT matters here: an ASSERT would leave the function before join,
        // and destroying a joinable std::thread ends the program.
        EXPECT_FALSE(manager.IsPointInSelectionSet(ids[static_cast<std::size_t>(k)], 3, ZDataValue(1.0)));
    }
    done = true;
    reader.join();
}

TEST_F(SelectionManagerTest, ResetDeletesTheSetsAndKeepsTheScopes)
{
    const QUuid id = manager.CreateSelection(token, scopeId);
    manager.Reset();
    EXPECT_EQ(manager.FindSelectionSet(id), nullptr);
    // Scopes outlive the reset, so new sets can be made in them without registering them again.
    EXPECT_TRUE(manager.HasScope(scopeId));
}

TEST_F(SelectionManagerTest, SavingWritesTheIdOfTheLastScope)
{
    const QUuid other = QUuid::createUuid();
    manager.AddScope(other);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("SelectionManager"));
    manager.SaveToXml(element);
    EXPECT_EQ(element.attributes().count(), 1);
    // Only one scope id is written even with two scopes. It is the greater one in QUuid order,
    // chosen at run time because the ids are random.
    EXPECT_EQ(element.attribute(QStringLiteral("SelectionScopeID")),
              (scopeId < other ? other : scopeId).toString(QUuid::WithBraces));

    ZSelectionManager empty;
    QDomElement emptyElement = document.createElement(QStringLiteral("SelectionManager"));
    empty.SaveToXml(emptyElement);
    EXPECT_EQ(emptyElement.attributes().count(), 0);
    // Loading reports success although the scope named in the element is not added.
    EXPECT_TRUE(empty.LoadFromXml(element));
    EXPECT_FALSE(empty.HasScope(scopeId)) << "loading restores nothing";
}

// Uses no fixture, because the instance is shared by the whole process.
TEST(SelectionManagerInstanceTest, MadeOnceOnFirstUseFromAnyThreadAndDestroyed)
{
    // Drops an instance made earlier, so that the first use really happens in the threads below.
    ZSelectionManager::Destroy();
    ZSelectionManager* seen[4] = {};
    std::vector<std::thread> threads;
    // Each thread writes its own array slot, and the slots are read only after join, so they need
    // no lock. Capturing slot by reference is valid because it refers to the array element, not to
    // something local to the loop pass.
    for (ZSelectionManager*& slot : seen)
        threads.emplace_back([&slot] { slot = ZSelectionManager::Instance(); });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (ZSelectionManager* manager : seen)
        EXPECT_EQ(manager, seen[0]);
    ZSelectionManager::Destroy();
    // Only non-null is checked, since a new instance may get the address of the destroyed one.
    ZSelectionManager* next = ZSelectionManager::Instance();
    EXPECT_NE(next, nullptr);
    ZSelectionManager::Destroy();
}

}  // namespace

/*
 * Checks the adapter that sets or clears the Selected mark on values read through it. It finds a
 * selection set through the selection manager, either the one stored under its own key or, in
 * any-set mode, the sets of its scope, and asks it about the row being read. The fakes record the
 * row and the flag they were asked with. The last test holds a read open in another thread to show
 * that further reads give up waiting for the lock.
 */
#include "data/adapters/FakeSelections.h"
#include "data/adapters/FakeSourceAdapter.h"
#include "data/adapters/ZSelectionAdapter.h"

#include <gtest/gtest.h>

#include <thread>

namespace ZSelectionAdapterTests {

namespace {

using namespace AdapterTests;
using Code = ZDataResultCode;

bool IsMarked(const ZDataValue& value)
{
    return (value.GetAttributes() & ZDataValue::Selected) != 0;
}

class SelectionTest : public ::testing::Test {
protected:
    SelectionTest()
        : source({0.0, 1.0, 2.0, 3.0, 4.0}),
          key(QUuid::createUuid()),
          scope(QUuid::createUuid()),
          token(QUuid::createUuid(), QUuid::createUuid(), 1000, 0),
          selection(key, token, scope)
    {
        // Every source value starts out marked, so an unmarked result proves that the adapter
        // cleared the mark and did not just pass the value on.
        for (ZDataValue& value : source.dependent)
            value = Number(value.ToDouble(), ZDataValue::Selected);
        selection.SetUpstream(&source);
    }
    ~SelectionTest() override { selection.RemoveFromChain(); }

    // Reads all five rows in one block, since block reads ask the set in a different way from
    // single reads.
    std::vector<bool> MarksOfBlock()
    {
        QVector<ZDataValue> values;
        unsigned count = 5;
        EXPECT_EQ(selection.GetDependentValues(0, count, values), Code::NoError);
        std::vector<bool> marks;
        for (const ZDataValue& value : values)
            marks.push_back(IsMarked(value));
        return marks;
    }

    FakeSourceAdapter source;
    QUuid key;
    QUuid scope;
    ZDataToken token;
    ZSelectionAdapter selection;
};

TEST_F(SelectionTest, WithoutASetTheMarkIsCleared)
{
    // The manager is not handed to the adapter, which finds it by itself, so it must exist before
    // the first read.
    FakeSelectionManager manager;
    ZDataValue value;
    ASSERT_EQ(selection.GetDependentValue(2, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 2.0);
    EXPECT_FALSE(IsMarked(value));
    EXPECT_EQ(MarksOfBlock(), std::vector<bool>(5, false));
}

TEST_F(SelectionTest, WithTheManagerMadeOnFirstUseTheMarkIsCleared)
{
    // Removes any manager left from before, so that the read has to get along without a prepared
    // one; the call at the end keeps the one made here from reaching other tests.
    ZSelectionManager::Destroy();
    ZDataValue value;
    ASSERT_EQ(selection.GetDependentValue(2, value), Code::NoError);
    EXPECT_FALSE(IsMarked(value));
    EXPECT_EQ(MarksOfBlock(), std::vector<bool>(5, false));
    ZSelectionManager::Destroy();
}

TEST_F(SelectionTest, MarksThePointsOfTheInputsOwnSet)
{
    FakeSelectionManager manager;
    // The set covers rows 1 and 2, both included, so row 1 is marked and row 3 is not.
    FakeSelectionSet set(1, 2);
    manager.sets.insert(key, &set);
    ZDataValue value;
    ASSERT_EQ(selection.GetDependentValue(1, value), Code::NoError);
    EXPECT_TRUE(IsMarked(value));
    EXPECT_EQ(set.lastRow, 1);
    ASSERT_EQ(selection.GetDependentValue(3, value), Code::NoError);
    EXPECT_FALSE(IsMarked(value));

    EXPECT_EQ(MarksOfBlock(), (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(set.lastFirstRow, 0);
    // Without add-only the set decides the mark both ways, so rows 0, 3 and 4 lose the mark they
    // had from the source.
    EXPECT_FALSE(set.lastAddOnly);
}

TEST_F(SelectionTest, AsksTheRowOfEachRead)
{
    FakeSelectionManager manager;
    FakeSelectionSet set(0, 4);
    manager.sets.insert(key, &set);
    ZDataValue value;
    unsigned index = 0;
    ASSERT_EQ(selection.FindIndexForValue(Number(3.0), index, value), Code::NoError);
    EXPECT_EQ(set.lastRow, 3);
    EXPECT_TRUE(IsMarked(value));
    ASSERT_EQ(selection.GetLastDependentValue(value), Code::NoError);
    EXPECT_EQ(set.lastRow, 4);
    // A lookup by value has no row to offer. The set is asked with -1 and the mark is cleared,
    // although the set covers every row.
    ASSERT_EQ(selection.LookUpValue(Number(2.0), value), Code::NoError);
    EXPECT_EQ(set.lastRow, -1);
    EXPECT_FALSE(IsMarked(value));
}

TEST_F(SelectionTest, AnySetModeAsksEverySetOfTheScope)
{
    FakeSelectionManager manager;
    FakeSelectionSet ownSet(0, 4);
    FakeSelectionSet scopeSets(3, 3);
    manager.sets.insert(key, &ownSet);
    manager.scopeOfAllSets = scope;
    manager.allSetsOfTheScope = &scopeSets;
    // From here the adapter's own set no longer counts: it covers rows 0 to 4, yet row 1 reads
    // unmarked because the scope's sets hold only row 3.
    selection.SetAnySetMode(true);

    ZDataValue value;
    ASSERT_EQ(selection.GetDependentValue(3, value), Code::NoError);
    EXPECT_TRUE(IsMarked(value));
    EXPECT_EQ(manager.lastToken.GetEUID(), token.GetEUID());
    ASSERT_EQ(selection.GetDependentValue(1, value), Code::NoError);
    EXPECT_FALSE(IsMarked(value));

    // The sets add marks up: the block's marks from upstream stay.
    EXPECT_EQ(MarksOfBlock(), std::vector<bool>(5, true));
    EXPECT_TRUE(scopeSets.lastAddOnly);
    EXPECT_EQ(scopeSets.lastFirstRow, 0);
}

TEST_F(SelectionTest, PassesUpstreamErrorsUnmarked)
{
    FakeSelectionManager manager;
    source.failWith = Code::InvalidIndex;
    // The value goes in marked and must come out that way: on an upstream error the adapter does
    // not touch it.
    ZDataValue value = Number(9.0, ZDataValue::Selected);
    EXPECT_EQ(selection.GetDependentValue(0, value), Code::InvalidIndex);
    EXPECT_TRUE(IsMarked(value));
    ZSelectionAdapter unlinked(key, token, scope);
    EXPECT_EQ(unlinked.GetDependentValue(0, value), Code::NoDataConnection);
    EXPECT_EQ(unlinked.GetAdapterType(), 1002);
    EXPECT_EQ(unlinked.GetAdapterSettings().rank, 10);
}

TEST(ZSelectionAdapter, AReadWaitsAtMostOneSecondForTheLock)
{
    BlockingSourceAdapter source({1.0, 2.0});
    ZSelectionAdapter selection(QUuid::createUuid(), ZDataToken(), QUuid::createUuid());
    selection.SetUpstream(&source);
    source.blocking = true;
    Code heldCode = Code::UndefinedResult;
    std::thread holder([&] {
        ZDataValue value;
        heldCode = selection.GetDependentValue(0, value);
    });
    // Waits until the other thread is inside the source, and so holds the adapter's lock; without
    // this the reads below might get in first.
    ASSERT_TRUE(source.entered.tryAcquire(1, 30000));
    // Only later reads are affected; the holder is already inside and stays there until it is
    // released.
    source.blocking = false;

    ZDataValue value;
    // The read returns UndefinedResult after its wait and does not hang. The block read takes the
    // same lock and ends the same way.
    EXPECT_EQ(selection.GetDependentValue(1, value), Code::UndefinedResult);
    QVector<ZDataValue> values;
    unsigned count = 2;
    EXPECT_EQ(selection.GetDependentValues(0, count, values), Code::UndefinedResult);

    source.release.release();
    holder.join();
    EXPECT_EQ(heldCode, Code::NoError);
    // Once the holder has left, reads work again, so a timed-out wait leaves no lock behind.
    EXPECT_EQ(selection.GetDependentValue(1, value), Code::NoError);
    selection.RemoveFromChain();
}

}  // namespace

}  // namespace ZSelectionAdapterTests

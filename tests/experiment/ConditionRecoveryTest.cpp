// A condition whose watched column is deleted lets go of it and turns
// inactive; undoing the deletion gives it the column and its test settings
// back.
#include "experiment/ConditionRig.h"

#include "experiment/ExperimentControlResult.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ZCondition.h"

#include <memory>

namespace ConditionRecoveryTests {

using ExperimentTestSupport::ConditionRig;

// Counts the condition's change events from construction on. Tests set count back to 0 to look at
// one step by itself.
class RecoveryChangeCounter : public ZEventHandlerHost {
public:
    explicit RecoveryChangeCounter(Conditions::ICondition& condition)
    {
        condition.Changed.AddHandler(
            ZTwoArgDelegate<RecoveryChangeCounter, RecoveryChangeCounter, Conditions::ICondition&,
                            Conditions::ZConditionEventArgs&>(this, &RecoveryChangeCounter::OnChanged));
    }
    int count = 0;

private:
    void OnChanged(Conditions::ICondition&, Conditions::ZConditionEventArgs&) { ++count; }
};

// Two columns the user may delete (entered data) and a condition watching
// the first with settings to recover.
class ConditionRecoveryTest : public ConditionRig {
protected:
    // The rig goes first because it provides the repository. Columns are kept by id, since the
    // tests delete them and bring them back. A failed assertion in here makes GoogleTest skip the
    // test body, so tests can rely on a condition that is active and watching the first column.
    void SetUp() override
    {
        ConditionRig::SetUp();
        first = repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("First"), 1, true).GetEUID();
        second = repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Second"), 1, true).GetEUID();
        condition = std::make_unique<ZCondition>();
        ASSERT_EQ(condition->SetDataSource(first), ExperimentControls::Ok);
        condition->SetBehavior(Conditions::BehaviorIsBelow);
        condition->SetThreshold(ZPhysicalQuantity(2.5, ExperimentTestSupport::Centimetres));
        condition->SetKeepPreData(true);
        condition->SetDataLengths({ZDuration(0.2, UnitIds::Seconds), ZDuration(3.0, UnitIds::Seconds)});
        condition->SetActive(true);
    }
    // The condition goes before the rig's own teardown, as it still listens to columns of the
    // rig's repository.
    void TearDown() override
    {
        condition.reset();
        ConditionRig::TearDown();
    }

    QUuid first;
    QUuid second;
    std::unique_ptr<ZCondition> condition;
};

TEST_F(ConditionRecoveryTest, UndoingTheDeletionRestoresColumnAndSettings)
{
    RecoveryChangeCounter changes(*condition);
    // The second argument true makes the deletion one that can be undone. The condition reports
    // its loss of the column and its deactivation as one change, and remembers its settings at
    // depth 1.
    ASSERT_TRUE(repository->DeleteDataSource(first, true));
    EXPECT_FALSE(condition->IsActive());
    EXPECT_TRUE(condition->GetDataSourceId().isNull());
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(condition->GetRecoveryDepth(), 1);

    // Settings changed meanwhile are replaced by those of the deletion.
    condition->SetBehavior(Conditions::BehaviorIsAbove);
    // The edit just above is not part of the undo, so the counter starts again. The undo itself
    // then raises two changes.
    changes.count = 0;
    ASSERT_TRUE(repository->UndeleteDataSource(first));
    EXPECT_EQ(condition->GetDataSourceId(), first);
    EXPECT_TRUE(condition->IsActive());
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(condition->GetBehavior(), Conditions::BehaviorIsBelow);
    EXPECT_DOUBLE_EQ(condition->GetThreshold().ToDouble(), 2.5);
    EXPECT_EQ(condition->GetThreshold().GetUnit(), 0);
    EXPECT_TRUE(condition->GetKeepPreData());
    EXPECT_DOUBLE_EQ(condition->GetDataLengths().preDataLength.ToDouble(), 0.2);
    EXPECT_DOUBLE_EQ(condition->GetDataLengths().postDataLength.ToDouble(), 3.0);
    // A successful undo uses up the remembered entry, so the depth goes back from 1 to 0.
    EXPECT_EQ(condition->GetRecoveryDepth(), 0);

    // It watches the column again: a second deletion is remembered too.
    ASSERT_TRUE(repository->DeleteDataSource(first, true));
    EXPECT_EQ(condition->GetRecoveryDepth(), 1);
    EXPECT_FALSE(condition->IsActive());
}

TEST_F(ConditionRecoveryTest, APreDataLengthInAnotherUnitComesBackInSeconds)
{
    // 200 ms is 200 / 1000 = 0.2 s. The length keeps its meaning across delete and undo but not
    // its unit, so later code must read the unit and not assume the one that was set.
    condition->SetDataLengths({ZDuration(200.0, UnitIds::Milliseconds), ZDuration(3.0, UnitIds::Seconds)});
    ASSERT_TRUE(repository->DeleteDataSource(first, true));
    ASSERT_TRUE(repository->UndeleteDataSource(first));
    const ZDuration preData = condition->GetDataLengths().preDataLength;
    EXPECT_EQ(preData.GetUnit(), UnitIds::Seconds);
    EXPECT_DOUBLE_EQ(preData.ToDouble(), 0.2);
}

// The condition compares the deleted column's id with its own. Without that, deleting any column
// would switch it off.
TEST_F(ConditionRecoveryTest, AColumnNotWatchedChangesNothing)
{
    RecoveryChangeCounter changes(*condition);
    ASSERT_TRUE(repository->DeleteDataSource(second, true));
    EXPECT_TRUE(condition->IsActive());
    EXPECT_EQ(condition->GetDataSourceId(), first);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(condition->GetRecoveryDepth(), 0);
}

// Each deletion of a watched column adds an entry with that column and the settings of that
// moment. Undoing works from the top: the entry for the second column, with IsAbove, has to go
// before the one for the first, with IsBelow, can respond.
TEST_F(ConditionRecoveryTest, DeletionsStackAndOnlyTheTopListens)
{
    ASSERT_TRUE(repository->DeleteDataSource(first, true));
    ASSERT_EQ(condition->SetDataSource(second), ExperimentControls::Ok);
    condition->SetBehavior(Conditions::BehaviorIsAbove);
    ASSERT_TRUE(repository->DeleteDataSource(second, true));
    EXPECT_EQ(condition->GetRecoveryDepth(), 2);

    // The first column's undo reaches nobody while the second listens.
    ASSERT_TRUE(repository->UndeleteDataSource(first));
    EXPECT_TRUE(condition->GetDataSourceId().isNull());
    // The first column is deleted again so that it can be undone later. The condition watches
    // nothing now, so this adds no entry: after the next undo the depth is 2 - 1 = 1.
    ASSERT_TRUE(repository->DeleteDataSource(first, true));

    ASSERT_TRUE(repository->UndeleteDataSource(second));
    EXPECT_EQ(condition->GetDataSourceId(), second);
    EXPECT_EQ(condition->GetBehavior(), Conditions::BehaviorIsAbove);
    EXPECT_EQ(condition->GetRecoveryDepth(), 1);

    // The first listener listens again.
    ASSERT_TRUE(repository->UndeleteDataSource(first));
    EXPECT_EQ(condition->GetDataSourceId(), first);
    EXPECT_EQ(condition->GetBehavior(), Conditions::BehaviorIsBelow);
    EXPECT_EQ(condition->GetRecoveryDepth(), 0);
}

TEST_F(ConditionRecoveryTest, AFinalDeletionCannotBeRecovered)
{
    ASSERT_TRUE(repository->DeleteDataSource(first, true));
    // The argument false makes the deletion final, which also ends the chance to undo the earlier
    // one. The remembered entry stays at depth 1, so a depth above 0 does not promise that an undo
    // will come.
    ASSERT_TRUE(repository->DeleteDataSource(first, false));
    EXPECT_FALSE(repository->UndeleteDataSource(first));
    EXPECT_FALSE(condition->IsActive());
    EXPECT_TRUE(condition->GetDataSourceId().isNull());
    EXPECT_EQ(condition->GetRecoveryDepth(), 1);
}

}  // namespace ConditionRecoveryTests

// The soft-trigger adapter below a column of values sampled every 0.5 s:
// testing while armed, firing at the first usable passing sample, holding
// notices back until then.
#include "experiment/ScriptedValuesAdapter.h"
#include "experiment/triggers/AdapterNoticeRecorder.h"
#include "experiment/triggers/SoftTriggerAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ConditionTesters.h"
#include "experiment/conditions/ZCondition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using ExperimentTestSupport::AdapterNoticeRecorder;
using ExperimentTestSupport::ScriptedValuesAdapter;

// A trigger that passes values above its level and records the times it
// was fired with.
class AboveLevelTrigger final : public ZCondition {
public:
    explicit AboveLevelTrigger(double level)
        : m_tester(ConditionTester::Make(Conditions::BehaviorIsAbove, ZDataValue(level)))
    {
    }
    bool Test(const ZDataValue& value) override
    {
        // Counted before the verdict, so failing samples count too, while a sample the adapter
        // skips leaves the number as it was.
        ++tested;
        return m_tester->Test(value);
    }
    void Fire(double value) override
    {
        fired.append(value);
        ZCondition::Fire(value);
    }

    int tested = 0;
    QVector<double> fired;

private:
    std::unique_ptr<ConditionTester> m_tester;
};

// The number is handed over along with the mark, so Excluded(9.0) would beat a level of 5.0 if
// only the number were looked at.
ZDataValue Excluded(double value)
{
    return ZDataValue(ZDataValue::Excluded, value);
}

// Members are destroyed in reverse order. The adapter points at the trigger and the column, and
// the recorder at the adapter, so each must stay declared below what it refers to.
class SoftTriggerAdapterTest : public ::testing::Test {
protected:
    SoftTriggerAdapterTest() { adapter.SetUpstream(&column); }
    // This body runs before any member is destroyed, so the adapter unlinks while the column and
    // the recorder still exist.
    ~SoftTriggerAdapterTest() override { adapter.RemoveFromChain(); }

    ScriptedValuesAdapter column;
    AboveLevelTrigger trigger{5.0};
    SoftTriggerAdapter adapter{&trigger};
    AdapterNoticeRecorder recorder{adapter};
};

TEST_F(SoftTriggerAdapterTest, FiresAtTheFirstUsableSampleThatPassesAndLetsThatNoticeThrough)
{
    adapter.Arm();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Index 4 holds the first usable value above 5.0, and 4 x 0.5 s gives the firing time 2.0.
    // Only 1.0 and 6.0 reach the trigger; 7.0 would pass too, but comes after the firing.
    column.Append({ZDataValue(1.0), ZDataValue(nan), Excluded(9.0), ZDataValue(), ZDataValue(6.0), ZDataValue(7.0)});
    ASSERT_EQ(trigger.fired.size(), 1);
    EXPECT_EQ(trigger.fired[0], 2.0);
    // The unusable samples are never asked about, nor those after the firing.
    EXPECT_EQ(trigger.tested, 2);
    EXPECT_FALSE(adapter.IsArmed());
    EXPECT_TRUE(adapter.IsPassing());
    ASSERT_EQ(recorder.changes.size(), 1);
    // The notice goes through with its whole range, not cut down to start at the firing sample.
    EXPECT_EQ(recorder.changes[0].firstIndex, 0);
    EXPECT_EQ(recorder.changes[0].lastIndex, 5);
}

TEST_F(SoftTriggerAdapterTest, WhileArmedNoticesAreHeldBackUntilASamplePasses)
{
    adapter.Arm();
    column.Append({ZDataValue(1.0), ZDataValue(2.0)});
    column.Append({Excluded(8.0)});
    EXPECT_TRUE(recorder.changes.isEmpty());
    EXPECT_TRUE(trigger.fired.isEmpty());
    // These are indices 3 and 4, so 5.5 fires at 4 x 0.5 = 2.0 s. The notice starts at 3: the
    // ranges held back earlier are not added to it.
    column.Append({ZDataValue(3.0), ZDataValue(5.5)});
    ASSERT_EQ(trigger.fired.size(), 1);
    EXPECT_EQ(trigger.fired[0], 2.0);
    ASSERT_EQ(recorder.changes.size(), 1);
    EXPECT_EQ(recorder.changes[0].firstIndex, 3);
}

TEST_F(SoftTriggerAdapterTest, AfterFiringEveryNoticePassesUntilArmedAgain)
{
    adapter.Arm();
    column.Append({ZDataValue(6.0)});
    column.Append({ZDataValue(7.0)});
    column.Append({ZDataValue(1.0)});
    EXPECT_EQ(trigger.fired.size(), 1);
    EXPECT_EQ(trigger.tested, 1);
    EXPECT_EQ(recorder.changes.size(), 3);

    // Armed again, 1.0 at index 3 fails and its notice is held, so the count stays at three. Then
    // 8.0 at index 4 fires at 2.0 s and brings the fourth.
    adapter.Arm();
    column.Append({ZDataValue(1.0)});
    EXPECT_EQ(recorder.changes.size(), 3);
    column.Append({ZDataValue(8.0)});
    ASSERT_EQ(trigger.fired.size(), 2);
    EXPECT_EQ(trigger.fired[1], 2.0);
    EXPECT_EQ(recorder.changes.size(), 4);
}

TEST_F(SoftTriggerAdapterTest, ABuiltAdapterTestsNothingAndPassesNothing)
{
    // 6.0 would pass the level, so a zero count comes from the missing Arm and not from the value.
    column.Append({ZDataValue(6.0)});
    EXPECT_EQ(trigger.tested, 0);
    EXPECT_TRUE(recorder.changes.isEmpty());
    // Reads are never filtered.
    EXPECT_EQ(adapter.GetSampleCount(), 1u);
    ZDataValue value;
    ASSERT_EQ(adapter.GetDependentValue(0, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.ToDouble(), 6.0);
}

TEST_F(SoftTriggerAdapterTest, ChangesWithoutARangeAreNotTested)
{
    adapter.Arm();
    column.Append({ZDataValue(6.0)});
    // The passing 6.0 is still at index 0, so testing it for either announcement would raise the
    // count above one.
    adapter.Arm();
    column.Announce(-1, -1);
    column.Announce(0, -1);
    EXPECT_EQ(trigger.tested, 1);
    EXPECT_EQ(recorder.changes.size(), 1);
}

TEST(SoftTriggerAdapterLinkTest, AnAdapterWhoseTriggerIsGoneTouchesNothing)
{
    ScriptedValuesAdapter column;
    auto trigger = std::make_unique<AboveLevelTrigger>(5.0);
    SoftTriggerAdapter adapter(trigger.get());
    adapter.SetUpstream(&column);
    adapter.Arm();
    // The adapter was given a plain pointer, so it has to let go before the trigger is freed on
    // the next line.
    adapter.DetachTrigger();
    trigger.reset();
    column.Append({ZDataValue(9.0)});
    // 9.0 is above the level, so an adapter still armed shows that nothing was tested.
    EXPECT_TRUE(adapter.IsArmed());
    EXPECT_FALSE(adapter.IsPassing());
    adapter.RemoveFromChain();
}

TEST(SoftTriggerAdapterFaceTest, DescribesItselfAndTellsWhenDestroyed)
{
    // Declared outside the inner block, so the handler's target outlives the adapter whose
    // destruction calls it.
    struct Watcher : ZEventHandlerHost {
        int destroyed = 0;
        void On(SoftTriggerAdapter&) { ++destroyed; }
    } watcher;
    {
        SoftTriggerAdapter adapter(nullptr);
        const ZAdapterSettings settings = adapter.GetAdapterSettings();
        EXPECT_EQ(settings.adapterType, ZDataAdapterType::SoftTrigger);
        EXPECT_EQ(settings.rank, SoftTriggerAdapter::Rank);
        EXPECT_FALSE(settings.third.isValid());
        EXPECT_FALSE(adapter.IsArmed());
        EXPECT_FALSE(adapter.IsPassing());
        adapter.Destroyed.AddHandler(
            ZOneArgDelegate<Watcher, Watcher, SoftTriggerAdapter&>(&watcher, &Watcher::On));
    }
    EXPECT_EQ(watcher.destroyed, 1);
}

}  // namespace

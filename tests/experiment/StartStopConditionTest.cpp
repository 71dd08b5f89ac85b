// Start and stop conditions: the level they arm with, the private bundle's
// tester adapter and its scan of each change, and how they follow their
// source's unit and replacement.
#include "experiment/ConditionRig.h"
#include "experiment/ScriptedValuesAdapter.h"

#include "data/bundles/base/IDataBundle.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ConditionTesterAdapter.h"
#include "experiment/conditions/ZStartStopCondition.h"

#include <QtXml/QDomDocument>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ExperimentTestSupport::ConditionRig;
using ExperimentTestSupport::ScriptedValuesAdapter;

// Every value the condition fired with.
class FiringLog : public ZEventHandlerHost {
public:
    explicit FiringLog(Conditions::ICondition& condition)
    {
        condition.Triggered.AddHandler(ZTwoArgDelegate<FiringLog, FiringLog, Conditions::ICondition&,
                                                       Conditions::ZConditionTriggeredEventArgs&>(
            this, &FiringLog::OnTriggered));
    }
    // Holds the value the event carried. With the rig's timed samples this is the time of the
    // sample that passed; with the scripted values, which have no times, it is the sample's own
    // value.
    std::vector<double> times;

private:
    void OnTriggered(Conditions::ICondition&, Conditions::ZConditionTriggeredEventArgs& args)
    {
        times.push_back(args.value.ToDouble());
    }
};

// How often an adapter raised its change below itself.
class DataChangedCounter : public ZEventHandlerHost {
public:
    // Listens on the adapter's own event, which is what anything chained below it would receive.
    explicit DataChangedCounter(ZDataAdapter& adapter)
    {
        adapter.DataChanged.AddHandler(
            ZTwoArgDelegate<DataChangedCounter, DataChangedCounter, ZData::IDataRead&, ZData::ZDataChangedEventArgs&>(
                this, &DataChangedCounter::OnChanged));
    }
    int count = 0;

private:
    void OnChanged(ZData::IDataRead&, ZData::ZDataChangedEventArgs&) { ++count; }
};

// Sets the condition up without arming it. A condition turns inactive when it fires, so the
// activation here also makes a used one ready for its next Arm.
void Prepare(ZStartStopCondition& condition, int behavior, double threshold, double offset = 0.0)
{
    condition.SetBehavior(behavior);
    condition.SetThreshold(ZPhysicalQuantity(threshold, 0));
    condition.SetOffset(ZPhysicalQuantity(offset, 0));
    condition.SetActive(true);
}

// The value constructor takes the flags first and the value second; this helper turns the order
// round so that the lists below read value first.
ZDataValue Marked(double value, quint32 flags)
{
    return ZDataValue(flags, value);
}

TEST(StartStopConditionTest, IsAlwaysOneShotAndAnswersFalseWithoutATester)
{
    ZStopCondition condition;
    EXPECT_TRUE(condition.IsOneShot());
    EXPECT_EQ(condition.SetOneShot(false), ExperimentControls::NotSupported);
    EXPECT_TRUE(condition.IsOneShot());
    EXPECT_FALSE(condition.Test(ZDataValue(1.0)));
    // Even an active condition with the immediate behaviour gets no tester from Arm when no data
    // source was set, and Test then answers false.
    Prepare(condition, Conditions::BehaviorImmediate, 0.0);
    condition.Arm();
    EXPECT_EQ(condition.GetTester(), nullptr);
    EXPECT_FALSE(condition.Test(ZDataValue(1.0)));
    EXPECT_FALSE(condition.GetUseHardwareTriggering());
    EXPECT_TRUE(condition.SetUseHardwareTriggering(true));
    EXPECT_TRUE(condition.GetUseHardwareTriggering());
}

TEST(StartStopConditionTest, SavesAndCopiesTheHardwareTriggeringFlag)
{
    ZStartCondition condition;
    condition.SetUseHardwareTriggering(true);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("StartCondition"));
    condition.SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("UseHardwareTriggering")), QStringLiteral("1"));
    EXPECT_EQ(element.attribute(QStringLiteral("OneShot")), QStringLiteral("1"));
    // The setter refuses to turn one-shot off, so the attribute is altered in the XML to reach
    // that state by loading.
    element.setAttribute(QStringLiteral("OneShot"), 0);
    ZStartCondition loaded;
    loaded.LoadFromXml(element);
    EXPECT_TRUE(loaded.GetUseHardwareTriggering());
    // A saved OneShot is still read in.
    EXPECT_FALSE(loaded.IsOneShot());
    // The copy is made into a stop condition on purpose: CopyFrom also takes over the kind, so the
    // object answers as a start condition afterwards.
    ZStopCondition copy;
    copy.CopyFrom(loaded);
    EXPECT_TRUE(copy.GetUseHardwareTriggering());
    EXPECT_TRUE(copy.IsStartCondition());
}

// A start's offset names its threshold's time; older workbooks wrote it in
// the unit the time was typed in. Any other offset is read as written.
TEST(StartStopConditionTest, ALoadedStartOffsetIsReadInTheUnitThatMakesItTheThresholdsTime)
{
    // An offset is replaced when some time unit turns it into the threshold: 1500 ms is 1.5 s. The
    // match allows for six written digits, as 1.66667 min is 100.0002 s and still counts as 100.
    // It is no looser than that: 1502 ms is 1.502 s and stays 1502.
    const struct {
        bool isStart;
        const char* threshold;
        const char* offset;
        double expected;
    } cases[] = {
        {true, "1.5", "1500", 1.5},       // milliseconds
        {true, "1.5", "1.5", 1.5},        // seconds
        {true, "0.002", "2000", 0.002},   // microseconds
        {true, "100", "1.66667", 100.0},  // minutes, in six digits
        {true, "7200", "2", 7200.0},      // hours
        {true, "5", "1", 1.0},            // an offset of its own
        {true, "1.5", "1502", 1502.0},    // no unit makes it the threshold
        {true, "0", "0", 0.0},
        {false, "1.5", "1500", 1500.0},   // a stop's offset is its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.isStart ? "start " : "stop ") + c.threshold + " " + c.offset);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("Condition"));
        element.setAttribute(QStringLiteral("Threshold"), QString::fromLatin1(c.threshold));
        element.setAttribute(QStringLiteral("Offset"), QString::fromLatin1(c.offset));
        std::unique_ptr<ZStartStopCondition> loaded;
        if (c.isStart)
            loaded = std::make_unique<ZStartCondition>();
        else
            loaded = std::make_unique<ZStopCondition>();
        ASSERT_TRUE(loaded->LoadFromXml(element));
        // This comparison allows a few units in the last place. For the minutes case it passes
        // with the threshold's own 100, and would fail with the product 100.0002.
        EXPECT_DOUBLE_EQ(loaded->GetOffset().ToDouble(), c.expected);
        EXPECT_DOUBLE_EQ(loaded->GetThreshold().ToDouble(), QString::fromLatin1(c.threshold).toDouble());
    }
}

// The adapter alone, below a chain top that holds scripted values.
class TesterAdapterTest : public ::testing::Test {
protected:
    // The rig and its source are left out here: the condition is armed without a source, and its
    // adapter is made and hung below the scripted values by hand. The level is 2.5, as the offset
    // is zero.
    void SetUp() override
    {
        Prepare(condition, Conditions::BehaviorIsAbove, 2.5);
        condition.Arm();
        adapter.reset(condition.CreateTesterAdapter());
        adapter->SetUpstream(&values);
    }
    // Takes the adapter off the chain while both ends still exist. The members are destroyed in
    // reverse order, adapter first and values after it, so neither finds a link to the other by
    // then.
    void TearDown() override { adapter->RemoveFromChain(); }

    // Has to be declared before the log, whose initialiser subscribes to this condition.
    ZStartCondition condition;
    FiringLog fired{condition};
    ScriptedValuesAdapter values;
    std::unique_ptr<ConditionTesterAdapter> adapter;
};

TEST_F(TesterAdapterTest, SkipsWhatCannotBeComparedAndFiresOnceAtTheFirstPass)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    ZDataValue imaginary(3.0);
    imaginary.SetAttributes(ZDataValue::KindImaginary);
    // Four of the skipped entries would pass a plain test against 2.5 or carry a number that does:
    // the excluded 5.0, the imaginary 3.0 and the 5.0 with the other flag among them. NaN and the
    // empty value cannot be compared. The plain 3.0 fires, and 4.0 in the same change no longer
    // does.
    values.Append({ZDataValue(1.0), Marked(5.0, ZDataValue::Excluded), ZDataValue(NaN), ZDataValue(), imaginary,
                   Marked(5.0, 0x10000000), ZDataValue(3.0), ZDataValue(4.0)});
    EXPECT_EQ(fired.times, std::vector<double>{3.0});
    // Firing switches the condition off and drops its tester. This is why 9.0, delivered next and
    // well above the level, adds no entry.
    EXPECT_FALSE(condition.IsActive());
    EXPECT_EQ(condition.GetTester(), nullptr);
    values.Append({ZDataValue(9.0)});
    EXPECT_EQ(fired.times, std::vector<double>{3.0});
    EXPECT_EQ(adapter->GetAdapterType(), 1008);
    EXPECT_EQ(adapter->GetRank(), 45u);
}

TEST_F(TesterAdapterTest, IgnoresRemovalsAndPassesNothingDown)
{
    // 9.0 is above the level of 2.5, so the silence is due to the kind of change passed as the
    // second argument and not to the value.
    values.Append({ZDataValue(9.0)}, 4);
    EXPECT_TRUE(fired.times.empty());
    EXPECT_TRUE(condition.IsActive());
    DataChangedCounter below(*adapter);
    // A value below the level leaves the condition active. The adapter still takes the change in
    // without handing it to what hangs below.
    values.Append({ZDataValue(1.0)});
    EXPECT_EQ(below.count, 0);
}

TEST(TesterAdapterLinkTest, AnAdapterOutlivingItsConditionTouchesNothing)
{
    ScriptedValuesAdapter values;
    std::unique_ptr<ConditionTesterAdapter> adapter;
    {
        // The inner scope destroys the condition while its adapter stays linked to the values, so
        // the next change reaches an adapter that has no condition to ask.
        ZStartCondition condition;
        Prepare(condition, Conditions::BehaviorNone, 0.0);
        condition.Arm();
        adapter.reset(condition.CreateTesterAdapter());
        adapter->SetUpstream(&values);
    }
    DataChangedCounter below(*adapter);
    values.Append({ZDataValue(1.0)});
    // Nothing goes further down from an adapter whose condition has gone.
    EXPECT_EQ(below.count, 0);
    // The type has to be answered without the condition's help, as it has been destroyed by now.
    EXPECT_EQ(adapter->GetAdapterType(), 1008);
    adapter->RemoveFromChain();
}

// Works on the rig's real column and repository. Arming with that source makes the condition build
// a private bundle, where the tests above placed the adapter themselves.
class ArmedConditionTest : public ConditionRig {};

TEST_F(ArmedConditionTest, TheLevelIsThresholdLessOffsetInTheSourcesBaseUnit)
{
    ZStartCondition condition;
    ASSERT_EQ(condition.SetDataSource(SourceId()), ExperimentControls::Ok);
    Prepare(condition, Conditions::BehaviorIsAbove, 5.0, 1.0);
    condition.Arm();
    ASSERT_NE(condition.GetTester(), nullptr);
    // Threshold 5.0 less offset 1.0 gives 4.0. The tester holds this one number, so samples are
    // compared without looking at the offset again.
    EXPECT_EQ(condition.GetTester()->GetLevel().ToDouble(), 4.0);
    condition.Disarm();

    // Shown in centimetres, the column's samples stay in metres.
    column->SetDefaultUnit(ExperimentTestSupport::Centimetres);
    // The threshold is read in the displayed unit, so 150 cm has to become 1.5 m. Left at 150, the
    // level would be a hundred times too high for samples kept in metres.
    Prepare(condition, Conditions::BehaviorIsAbove, 150.0, 0.0);
    condition.Arm();
    ASSERT_NE(condition.GetTester(), nullptr);
    EXPECT_DOUBLE_EQ(condition.GetTester()->GetLevel().ToDouble(), 1.5);
}

TEST_F(ArmedConditionTest, TheFirstPassingSampleOfTheCurrentRunFiresWithItsTime)
{
    // The recording starts before the condition is armed, so that the delivered samples belong to
    // the current run.
    Record();
    ZStartCondition condition;
    ASSERT_EQ(condition.SetDataSource(SourceId()), ExperimentControls::Ok);
    // With a level of 2.95 the samples 1.0 and 2.0 fail and 3.0, taken at time 1.0, is the first
    // to pass. The log must hold the time 1.0 and not the value 3.0; the sample at 1.5 passes too
    // but comes after the firing.
    Prepare(condition, Conditions::BehaviorIsAbove, 2.95);
    FiringLog fired(condition);
    condition.Arm();
    ASSERT_NE(condition.GetConditionBundle(), nullptr);
    Deliver({{0.0, 1.0}, {0.5, 2.0}});
    EXPECT_TRUE(fired.times.empty());
    Deliver({{1.0, 3.0}, {1.5, 4.0}});
    EXPECT_EQ(fired.times, std::vector<double>{1.0});
    EXPECT_FALSE(condition.IsActive());
    // Firing also lets go of the private bundle, so the sample delivered afterwards has no way to
    // the condition.
    EXPECT_EQ(condition.GetConditionBundle(), nullptr);
    Deliver({{2.0, 5.0}});
    EXPECT_EQ(fired.times, std::vector<double>{1.0});
}

TEST_F(ArmedConditionTest, ADisarmWhileInactiveKeepsTheBundleForTheNextArm)
{
    ZStopCondition condition;
    condition.SetDataSource(SourceId());
    Prepare(condition, Conditions::BehaviorIsBelow, 1.0);
    condition.Arm();
    ZData::IDataBundle* bundle = condition.GetConditionBundle();
    ASSERT_NE(bundle, nullptr);
    // The order matters: by the time of the Disarm the condition is inactive already, and the
    // bundle and tester are then kept.
    condition.SetActive(false);
    condition.Disarm();
    EXPECT_EQ(condition.GetConditionBundle(), bundle);
    EXPECT_NE(condition.GetTester(), nullptr);
    Prepare(condition, Conditions::BehaviorIsAbove, 7.0);
    condition.Arm();
    // The same bundle is used again, but its tester must not keep the old level: it now compares
    // against 7.0 where it had 1.0.
    EXPECT_EQ(condition.GetConditionBundle(), bundle);
    EXPECT_EQ(condition.GetTester()->GetLevel().ToDouble(), 7.0);
}

TEST_F(ArmedConditionTest, AConditionDestroyedWhileItsBundleAwaitsDeletionIsNotReached)
{
    Record();
    {
        // Goes out of scope while armed, without a Disarm, so its bundle is released by the
        // destructor.
        ZStartCondition condition;
        condition.SetDataSource(SourceId());
        Prepare(condition, Conditions::BehaviorNone, 0.0);
        condition.Arm();
        ASSERT_NE(condition.GetConditionBundle(), nullptr);
    }
    // The released bundle still exists until the repository's timer runs;
    // a live condition on the same source shows the samples got through.
    ZStartCondition witness;
    witness.SetDataSource(SourceId());
    // The sample 1.0 is above 0.5, so the witness is sure to fire when the delivery gets through.
    // Without it, a delivery that reached nobody would pass this test as well.
    Prepare(witness, Conditions::BehaviorIsAbove, 0.5);
    witness.Arm();
    FiringLog fired{witness};
    Deliver({{0.25, 1.0}});
    EXPECT_EQ(fired.times, std::vector<double>{0.25});
}

TEST_F(ArmedConditionTest, FollowsTheSourcesUnitAndItsReplacement)
{
    ZStopCondition condition;
    condition.SetDataSource(SourceId());
    condition.SetThreshold(ZPhysicalQuantity(1.5, 0));
    condition.SetOffset(ZPhysicalQuantity(0.2, 0));
    // Changing the unit on the column is enough, as the condition follows its source. The
    // threshold goes from 1.5 to 150 and keeps its unit id, while the offset is not converted.
    column->SetDefaultUnit(ExperimentTestSupport::Centimetres);
    EXPECT_DOUBLE_EQ(condition.GetThreshold().ToDouble(), 150.0);
    EXPECT_EQ(condition.GetThreshold().GetUnit(), 0);
    EXPECT_DOUBLE_EQ(condition.GetOffset().ToDouble(), 0.2);

    TestSupport::FakeHardwareMeasurement other{&sensor};
    auto* replacement = new ZSensorMeasurement(other.uuid);
    // The replacement is given its hardware and added to the repository first, because
    // ReplaceDataSource names both sources by id. The condition then reports the new id without
    // SetDataSource being called again.
    ASSERT_TRUE(replacement->AttachHardwareMeasurement(&other));
    repository->AddDataSource(replacement);
    repository->ReplaceDataSource(SourceId(), other.uuid, 0);
    EXPECT_EQ(condition.GetDataSourceId(), other.uuid);
    // The repository outlives this test's hardware measurement.
    replacement->DetachHardwareMeasurement();
}

}  // namespace

#include <gtest/gtest.h>

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/bundles/base/IBundleDetail.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/inputs/InputTestSupport.h"
#include "data/inputs/ZDataInput.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "experiment/conditions/ZCondition.h"
#include "experiment/triggers/SoftTriggerAdapter.h"
#include "experiment/triggers/ZFrameAdapter.h"
#include "experiment/triggers/ZFrameControl.h"
#include "support/EventLoop.h"

#include <QtCore/QCoreApplication>

namespace FrameControlTests {

// A soft trigger passing values above 35: the counting columns' sample 4
// (value 40) is the first.
class AboveLevelTrigger final : public ZCondition {
public:
    bool Test(const ZDataValue& value) override { return value.ToDouble() > 35.0; }
};

// A notice of samples first to last arriving, as collection raises it.
void Arrive(ZDataAdapter& adapter, int first, int last)
{
    ZData::ZDataChangedEventArgs args;
    args.firstIndex = first;
    args.lastIndex = last;
    args.fromCollection = true;
    adapter.RaiseDataChanged(args);
}

class FrameCompleteCounter : public ZEventHandlerHost {
public:
    explicit FrameCompleteCounter(ZFrameControl& control)
    {
        control.FrameComplete.AddHandler(
            ZOneArgDelegate<FrameCompleteCounter, FrameCompleteCounter, ZFrameControl&>(this, &FrameCompleteCounter::On));
    }
    int count = 0;
    bool armedWhenRaised = false;
    ZFrameControl* control = nullptr;

private:
    void On(ZFrameControl& sender)
    {
        ++count;
        armedWhenRaised = sender.GetTriggerAdapter() != nullptr && sender.GetTriggerAdapter()->IsArmed();
    }
};

// A run's pair (the time column against a sensor column, both over time)
// and a bundle over a column whose independent variable is not time.
class FrameControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        time = Add(new InputTests::FakeMeasurement(ZDataSourceType::Time));
        sensor = Add(new InputTests::FakeMeasurement(ZDataSourceType::SensorMeasurement));
        other = Add(new InputTests::FakeMeasurement(ZDataSourceType::SensorMeasurement));
        time->currentDataSet = time->AddDataSet(20);
        sensor->currentDataSet = sensor->AddDataSet(20);
        other->currentDataSet = other->AddDataSet(20, 2);
        pair = repository->CreateBundle2D(nullptr);
        pair->SetInputSource(0, TokenOf(*time));
        pair->SetInputSource(1, TokenOf(*sensor));
        single = repository->CreateBundle1D(nullptr);
        single->SetInputSource(0, TokenOf(*other));
    }
    void TearDown() override
    {
        control.reset();
        ZDataRepository::Destroy();
    }
    InputTests::FakeMeasurement* Add(InputTests::FakeMeasurement* column)
    {
        repository->AddDataSource(column);
        return column;
    }
    static ZDataToken TokenOf(InputTests::FakeMeasurement& column)
    {
        return ZDataToken(column.GetEUID(), column.currentDataSet, column.GetDataSourceType(), -1);
    }
    IBundleDetail& Detail(ZData::IDataBundle* bundle) const { return *repository->GetBundleDetail(bundle); }
    ZFrameAdapter* FrameAdapterOn(ZData::IDataBundle* bundle, int input) const
    {
        return static_cast<ZFrameAdapter*>(
            Detail(bundle).GetInput(input)->FindAdapterOfType(ZDataAdapterType::Frame, true));
    }
    SoftTriggerAdapter* TriggerAdapterOn(ZData::IDataBundle* bundle, int input) const
    {
        return static_cast<SoftTriggerAdapter*>(
            Detail(bundle).GetInput(input)->FindAdapterOfType(ZDataAdapterType::SoftTrigger, true));
    }

    // The columns' caches live in a staging folder of their own.
    TestSupport::StagingFolder staging;
    ZDataRepository* repository = nullptr;
    InputTests::FakeMeasurement* time = nullptr;
    InputTests::FakeMeasurement* sensor = nullptr;
    InputTests::FakeMeasurement* other = nullptr;
    ZData::IDataBundle2D* pair = nullptr;
    ZData::IDataBundle1D* single = nullptr;
    AboveLevelTrigger trigger;
    std::unique_ptr<ZFrameControl> control = std::make_unique<ZFrameControl>();
};

TEST_F(FrameControlTest, TimeBasedInputsGetFrameAdaptersTheTimeColumnsRelative)
{
    control->AddDataBundle(pair);
    control->AddDataBundle(single);
    control->AddDataBundle(pair);
    control->AddDataBundle(nullptr);
    ASSERT_EQ(control->GetFrameAdapters().size(), 2);
    ASSERT_NE(FrameAdapterOn(pair, 0), nullptr);
    ASSERT_NE(FrameAdapterOn(pair, 1), nullptr);
    EXPECT_TRUE(FrameAdapterOn(pair, 0)->IsRelative());
    EXPECT_FALSE(FrameAdapterOn(pair, 1)->IsRelative());
    EXPECT_EQ(FrameAdapterOn(single, 0), nullptr);
}

TEST_F(FrameControlTest, BurstModeFollowsRegistration)
{
    control->SetBurstMode(2);
    control->AddDataBundle(pair);
    EXPECT_EQ(Detail(pair).GetBurstMode(), 2);
    control->SetBurstMode(3);
    EXPECT_EQ(Detail(pair).GetBurstMode(), 3);
    control->RemoveDataBundle(pair);
    EXPECT_EQ(Detail(pair).GetBurstMode(), 0);
    EXPECT_EQ(FrameAdapterOn(pair, 0), nullptr);
    EXPECT_TRUE(control->GetFrameAdapters().isEmpty());
}

// The frame cycle: the trigger opens a frame on every adapter; once all are
// filled, on the next turn of the event loop, the trigger adapter is armed
// again and FrameComplete is raised once.
TEST_F(FrameControlTest, FrameCompleteFollowsTheLastFilledFrameOnTheNextTurn)
{
    FrameCompleteCounter complete(*control);
    control->AddDataBundle(pair);
    control->SetTrigger(pair, 1, &trigger);
    SoftTriggerAdapter* armed = TriggerAdapterOn(pair, 1);
    ASSERT_NE(armed, nullptr);
    EXPECT_EQ(control->GetTriggerAdapter(), armed);
    EXPECT_TRUE(armed->IsArmed());

    // The sensor's samples arrive; the fourth passes and fires the trigger
    // at its time, which opens a frame (0 before, 10 after) on both inputs.
    // The same notice fills the sensor's frame (4 to 14).
    Arrive(*armed, 0, 19);
    EXPECT_FALSE(armed->IsArmed());
    ZFrameAdapter* timeFrame = FrameAdapterOn(pair, 0);
    ZFrameAdapter* sensorFrame = FrameAdapterOn(pair, 1);
    EXPECT_DOUBLE_EQ(timeFrame->GetTriggerValue(), 4.0);
    EXPECT_DOUBLE_EQ(sensorFrame->GetTriggerValue(), 4.0);
    EXPECT_TRUE(timeFrame->IsOpen());
    EXPECT_FALSE(sensorFrame->IsOpen());
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count, 0);

    // The time column's samples fill the last open frame.
    Arrive(*timeFrame, 0, 19);
    EXPECT_FALSE(timeFrame->IsOpen());
    EXPECT_EQ(complete.count, 0) << "never inside the data notices";
    EXPECT_FALSE(armed->IsArmed());
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count, 1);
    EXPECT_TRUE(complete.armedWhenRaised);
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count, 1);
}

TEST_F(FrameControlTest, FrameLengthsReachTheAdaptersBeforeAndAfterTheyAreMade)
{
    control->SetFrameLengths(1.0, 2.0);
    control->AddDataBundle(pair);
    control->SetTrigger(pair, 1, &trigger);
    Arrive(*TriggerAdapterOn(pair, 1), 0, 19);
    int first = 0;
    int last = 0;
    FrameAdapterOn(pair, 1)->GetFrameRange(first, last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 6);
    control->SetFrameLengths(0.0, 1.0);
    FrameAdapterOn(pair, 1)->GetFrameRange(first, last);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 5);
}

TEST_F(FrameControlTest, RemovingTheTriggerBundleRemovesTheTriggerAdapter)
{
    control->AddDataBundle(pair);
    control->AddDataBundle(single);
    control->SetTrigger(pair, 1, &trigger);
    ASSERT_NE(TriggerAdapterOn(pair, 1), nullptr);
    control->RemoveDataBundle(pair);
    EXPECT_EQ(TriggerAdapterOn(pair, 1), nullptr);
    EXPECT_EQ(control->GetTriggerAdapter(), nullptr);
    EXPECT_FALSE(control->HasTrigger());
    // The trigger no longer reaches the control.
    trigger.Fire(1.0);
}

TEST_F(FrameControlTest, SwitchingOffAndOnAgainAttachesOnlyWithARecordedTrigger)
{
    control->AddDataBundle(pair);
    control->SetTrigger(pair, 1, &trigger);
    control->SetEnabled(false);
    EXPECT_EQ(FrameAdapterOn(pair, 0), nullptr);
    EXPECT_EQ(TriggerAdapterOn(pair, 1), nullptr);
    EXPECT_FALSE(control->HasTrigger());
    control->SetEnabled(true);
    EXPECT_EQ(FrameAdapterOn(pair, 0), nullptr);
    EXPECT_EQ(TriggerAdapterOn(pair, 1), nullptr);

    // A trigger set while off is recorded without adapters, and installed
    // with them when switched on.
    control->SetEnabled(false);
    control->SetTrigger(pair, 1, &trigger);
    EXPECT_EQ(TriggerAdapterOn(pair, 1), nullptr);
    control->SetEnabled(true);
    EXPECT_NE(FrameAdapterOn(pair, 0), nullptr);
    EXPECT_NE(TriggerAdapterOn(pair, 1), nullptr);
    EXPECT_TRUE(TriggerAdapterOn(pair, 1)->IsArmed());
}

TEST_F(FrameControlTest, AnInputTheBundleLacksRecordsTheTriggerWithoutAnAdapter)
{
    control->AddDataBundle(pair);
    control->SetTrigger(pair, 5, &trigger);
    EXPECT_TRUE(control->HasTrigger());
    EXPECT_EQ(control->GetTriggerAdapter(), nullptr);
    control->ClearTrigger();
    EXPECT_FALSE(control->HasTrigger());
}

// Deleting the control takes its adapters out of the chains; the bundles
// then delete nothing of it.
TEST_F(FrameControlTest, DestroyingTheControlLeavesCleanChains)
{
    control->AddDataBundle(pair);
    control->SetTrigger(pair, 1, &trigger);
    control.reset();
    EXPECT_EQ(FrameAdapterOn(pair, 0), nullptr);
    EXPECT_EQ(TriggerAdapterOn(pair, 1), nullptr);
    EXPECT_EQ(Detail(pair).GetBurstMode(), 0);
    trigger.Fire(2.0);
}

// A bundle destroyed under the control takes its adapters with it.
TEST_F(FrameControlTest, ABundleDestroyedFirstIsForgotten)
{
    control->AddDataBundle(pair);
    control->SetTrigger(pair, 1, &trigger);
    repository->DeleteBundle(pair);
    pair = nullptr;
    // The repository deletes released bundles on its timer.
    TestSupport::ProcessEventsUntil([this] { return control->GetFrameAdapters().isEmpty(); }, 5000);
    EXPECT_TRUE(control->GetFrameAdapters().isEmpty());
    EXPECT_FALSE(control->HasTrigger());
    trigger.Fire(3.0);
}

}  // namespace FrameControlTests

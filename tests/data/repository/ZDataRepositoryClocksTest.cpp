/*
 * Exercises the columns that supply time and wavelength: the master wavelength, the data timer
 * with its client, and the numbered clock timer columns. The end-limit tests drive the timer by
 * hand and let CheckEndLimits decide when a collection with a time limit has reached its end.
 * Where time has to pass, a simulated clock replaces real waiting, so the elapsed time is what the
 * test sets.
 */
#include "data/repository/ZDataRepository.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/clocks/FakeTimeSync.h"
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/measurements/clocks/ZClockTimerMeasurement.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/measurements/independent/ZWavelengthMeasurement.h"
#include "data/repository/RepositoryFixture.h"
#include "data/storage/StagingFolder.h"
#include "platform/clock/SimulatedClock.h"

#include <gtest/gtest.h>

namespace {

using RepositoryClocksTest = TestSupport::RepositoryTest;

TEST_F(RepositoryClocksTest, MakesTheWavelengthAndDataTimerColumns)
{
    ZData::IDataSource* wavelength = repository->GetDataSource(ZWavelengthMeasurement::MasterEUID);
    ASSERT_NE(wavelength, nullptr);
    EXPECT_TRUE(wavelength->IsHidden());
    EXPECT_EQ(repository->GetMasterWavelengthToken().GetEUID(), ZWavelengthMeasurement::MasterEUID);
    ZDataTimer* timer = repository->GetDataTimerObject();
    ASSERT_NE(timer, nullptr);
    // Timer, data timer interface and replay control are one object seen through different faces,
    // so a change made through one shows in the others.
    EXPECT_EQ(repository->GetDataTimer(), static_cast<ZData::IDataTimer*>(timer));
    EXPECT_EQ(repository->GetReplayControl(), static_cast<ZData::IDataReplayControl*>(timer));
    EXPECT_EQ(timer->GetUseCount(), 1);

    TestSupport::FakeTimeSync sync;
    repository->AddDataTimerClient(nullptr);
    repository->AddDataTimerClient(&sync);
    EXPECT_EQ(timer->GetTimeSync(), &sync);
    repository->RemoveDataTimerClient(&sync);
    EXPECT_EQ(timer->GetTimeSync(), nullptr);
}

TEST_F(RepositoryClocksTest, EndOfTheCollectionWaitsForEveryColumnWithAnEndLimit)
{
    ZDataTimer* timer = repository->GetDataTimerObject();
    timer->SetRecordingState(QUuid::createUuid(), 1, 1, 1, 0.0, false, 10.0, true);
    timer->SetEndReached(false);
    // The test adds no column with an end limit, so there is nothing to wait for and the first
    // check sets the flag.
    repository->CheckEndLimits();
    EXPECT_TRUE(timer->IsEndReached());
}

TEST_F(RepositoryClocksTest, ALimitedRecordingHoldsTheClockOnePeriodShortUntilEveryColumnReachedTheEnd)
{
    TestSupport::StagingFolder staging;
    Platform::SimulatedClock clock(1'000'000'000'000);
    ZDataTimer* timer = repository->GetDataTimerObject();
    // The flag is left set by the stop of the recording before.
    timer->SetRecordingState(QUuid::createUuid(), 1, 1, 1, 0.0, false, 10.0, true);
    timer->StopRecordingAt(10.0);
    ASSERT_TRUE(timer->IsEndReached());

    repository->StartRecording(1, 1, QString(), 1, 0.0, false, 10.0);
    EXPECT_FALSE(timer->IsEndReached());
    repository->OnSourceReady(nullptr);
    // Eleven seconds pass the limit of 10.0, yet the time line stops at 9.95, one period of 0.05
    // before it. The final value appears once CheckEndLimits finds no column still short of the
    // end.
    clock.AdvanceMilliseconds(11'000);
    timer->OnTimerElapsed();
    const ZDataSet* timeLine = timer->GetDataSetByID(timer->GetTimeLineID());
    ASSERT_NE(timeLine, nullptr);
    EXPECT_NEAR(TestSupport::IndependentValues(*timeLine).back(), 9.95, 1e-9);
    repository->CheckEndLimits();
    EXPECT_NEAR(TestSupport::IndependentValues(*timeLine).back(), 10.0, 1e-9);
    repository->StopRecording();
}

TEST_F(RepositoryClocksTest, ClockTimerColumnsAreNumberedAcrossResets)
{
    const ZDataToken first = repository->CreateClockTimerMeasurement(true, false);
    auto* column = dynamic_cast<ZClockTimerMeasurement*>(repository->GetDataSource(first.GetEUID()));
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->TracksRuns());
    EXPECT_FALSE(column->UsesFixedLengthDataSets());
    const QString name = column->GetLongName();
    ASSERT_TRUE(name.startsWith(QStringLiteral("!UserClockTime ")));
    // The prefix is 15 characters long and the name ends in one exclamation mark, so 16 characters
    // are not digits: in a name of 17 characters, mid takes one digit from position 15.
    const int number = name.mid(15, name.size() - 16).toInt();
    // toInt gives 0 for text that is not a number, so this also rejects a name in a wrong form.
    EXPECT_GE(number, 1);

    repository->Reset();
    const ZDataToken second = repository->CreateClockTimerMeasurement(false, true);
    EXPECT_EQ(repository->GetDataSource(second.GetEUID())->GetLongName(),
              QStringLiteral("!UserClockTime %1!").arg(number + 1));
}

}  // namespace

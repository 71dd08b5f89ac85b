/*
 * Checks how a time column builds its own data sets from the source columns it follows. Runs of
 * different sources belong together when they carry the same id, and the column keeps a run under
 * that id holding the merged values. Adding an association, or new data in a followed run, updates
 * the column's run at once, unless a batch, deferred events or suspension holds this back. The
 * fixture owns the column and the repository owns the sources, so the column has to go first. The
 * later tests cover recording, the timer flag and destruction.
 */
#include "data/measurements/independent/ZIndependentMeasurement.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"
#include "data/measurements/base/MeasurementTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QVariant>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using TestSupport::IndependentValues;

class IndependentMeasurementTest : public TestSupport::IndependentColumnTest {
protected:
    void SetUp() override
    {
        // The base class goes first because it sets up the repository, and the column is made
        // after it.
        IndependentColumnTest::SetUp();
        time = std::make_unique<ZTimeMeasurement>(QUuid::createUuid(), false);
    }
    // The column goes before the sources it follows.
    void TearDown() override
    {
        time.reset();
        IndependentColumnTest::TearDown();
    }

    // The column is given the token of the source, not the source itself. When no batch is open,
    // the column has its data sets as soon as this returns.
    void Follow(TestSupport::FakeDataMeasurement& source) { time->AddAssociation(source.GetDataToken()); }

    std::unique_ptr<ZTimeMeasurement> time;
    // Giving this id to runs of several sources makes them inputs of the same run in the column.
    const QUuid run = QUuid::createUuid();
};

TEST_F(IndependentMeasurementTest, RecordedRunsAreMergedIntoTheirSortedUnion)
{
    auto* slow = AddSource();
    auto* fast = AddSource();
    AddRun(*slow, run, 1, {0.0, 0.1, 0.2});
    // 0.1 + 4e-10 is within the tolerance of 1e-9 from the 0.1 of the first source, so the two
    // become one row. The vectors are compared exactly, which also shows that the 0.1 of the
    // source added first is kept.
    AddRun(*fast, run, 1, {0.0, 0.05, 0.1 + 4e-10});
    Follow(*slow);
    Follow(*fast);
    ZDataSet* own = time->GetDataSetByID(run);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->HasUniformIndependentInterval());
    EXPECT_EQ(IndependentValues(*own), (std::vector<double>{0.0, 0.05, 0.1, 0.2}));
    // The merged steps differ, so there is no common period and the answer is 0.
    EXPECT_DOUBLE_EQ(time->GetSamplePeriod(), 0.0);
    EXPECT_DOUBLE_EQ(time->GetMergeTolerance(), 1e-9);
}

// Two live inputs: an interval storage when one period is a whole multiple of
// the other, else explicit values.
TEST_F(IndependentMeasurementTest, TheStorageFollowsThePeriodsOfLiveInputs)
{
    struct Case {
        double first;
        double second;
        bool interval;
    };
    // 0.2 is twice 0.1 and 0.3 is three times 0.1, but 0.25 is two and a half times 0.1, so that
    // pair needs explicit values. The compatible pairs take the smaller period, 0.1.
    for (const Case& c : {Case{0.1, 0.2, true}, Case{0.1, 0.25, false}, Case{0.1, 0.3, true}}) {
        SCOPED_TRACE(testing::Message() << c.first << " / " << c.second);
        auto* a = AddSource(true);
        auto* b = AddSource(true);
        // Sources of earlier passes stay in the repository, so each pass uses a new id to keep
        // their runs apart.
        const QUuid id = QUuid::createUuid();
        AddRun(*a, id, 1, {0.0, c.first, 2 * c.first}, c.first);
        AddRun(*b, id, 1, {0.0, c.second, 2 * c.second}, c.second);
        // A column of its own for each pass, destroyed at the end of the pass while its sources
        // still exist.
        auto column = std::make_unique<ZTimeMeasurement>(QUuid::createUuid(), false);
        column->AddAssociation(a->GetDataToken());
        column->AddAssociation(b->GetDataToken());
        ZDataSet* own = column->GetDataSetByID(id);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->HasUniformIndependentInterval(), c.interval);
        EXPECT_DOUBLE_EQ(column->GetSamplePeriod(), c.interval ? 0.1 : 0.0);
        const std::vector<double> values = IndependentValues(*own);
        // back() on an empty vector is undefined, so an empty result has to end the test here.
        ASSERT_FALSE(values.empty());
        EXPECT_NEAR(values.back(), 2 * c.second, 1e-9);
    }
}

TEST(IndependentPeriodsTest, OnlyWholeMultiplesOfUsablePeriodsAreCompatible)
{
    struct Case {
        double a;
        double b;
        bool compatible;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // In double arithmetic 0.3 / 0.1 is slightly less than 3 and 0.7 / 0.1 slightly less than 7,
    // so the check has to allow for rounding and cannot ask for an exact whole number. The larger
    // period may come first or second. Zero, negative, infinite and NaN periods are refused.
    for (const Case& c : {Case{0.1, 0.1, true}, Case{0.1, 0.2, true}, Case{0.3, 0.1, true}, Case{0.1, 0.25, false},
                          Case{0.1, 0.7, true}, Case{0.0, 0.1, false}, Case{0.1, 0.0, false}, Case{-0.1, 0.2, false},
                          Case{0.1, infinity, false}, Case{0.1, std::nan(""), false}}) {
        EXPECT_EQ(ZIndependentMeasurement::ArePeriodsCompatible(c.a, c.b), c.compatible) << c.a << " / " << c.b;
    }
}

TEST_F(IndependentMeasurementTest, TheResolutionIsTheSmallestIntervalAndTheMergeToleranceStaysAtMost1e9)
{
    auto* source = AddSource(true);
    AddRun(*source, run, 1, {0.0, 0.1, 0.2}, 0.1);
    Follow(*source);
    EXPECT_DOUBLE_EQ(time->ComputeResolution(), 0.1);
    // The tolerance does not grow with the resolution: even with steps of 0.1 it stays at 1e-9.
    EXPECT_DOUBLE_EQ(time->GetMergeTolerance(), 1e-9);

    auto* recorded = AddSource();
    AddRun(*recorded, QUuid::createUuid(), 2, {0.0, 0.3});
    Follow(*recorded);
    // The second source is not live and its run has no period. Its values are 0.3 apart, yet the
    // resolution drops to 1e-8, so for such a source it is not taken from the spacing of the
    // values.
    EXPECT_DOUBLE_EQ(time->ComputeResolution(), 1e-8);
}

TEST_F(IndependentMeasurementTest, NewValuesAreAppendedInsertedOrSkippedWithoutDuplicates)
{
    auto* source = AddSource();
    ZDataSet* associated = AddRun(*source, run, 1, {0.0, 0.2});
    Follow(*source);
    ZDataSet* own = time->GetDataSetByID(run);
    ASSERT_NE(own, nullptr);
    // Both values lie after the last one, 0.2, which is the plain append case.
    ASSERT_EQ(associated->AppendPoints(TestSupport::Values({0.4, 0.6}), TestSupport::Values({0.4, 0.6}), true),
              ZDataResultCode::NoError);
    EXPECT_EQ(IndependentValues(*own), (std::vector<double>{0.0, 0.2, 0.4, 0.6}));

    auto* other = AddSource();
    // The run starts empty under the same id, so following its source changes nothing yet and the
    // values arrive later as new data.
    ZDataSet* second = AddRun(*other, run, 1, {});
    Follow(*other);
    // This covers the other two cases: 0.1 and 0.5 are inserted between existing values, and 0.2
    // is skipped because it is already there.
    ASSERT_EQ(second->AppendPoints(TestSupport::Values({0.1, 0.2, 0.5}), TestSupport::Values({0.1, 0.2, 0.5}), true),
              ZDataResultCode::NoError);
    EXPECT_EQ(IndependentValues(*own), (std::vector<double>{0.0, 0.1, 0.2, 0.4, 0.5, 0.6}));
}

TEST_F(IndependentMeasurementTest, AFailedReadKeepsThePlacedValuesAndIsAnswered)
{
    auto* followed = AddSource();
    AddRun(*followed, run, 1, {0.0, 0.2});
    Follow(*followed);
    ZDataSet* own = time->GetDataSetByID(run);
    ASSERT_NE(own, nullptr);
    auto* other = AddSource();
    // This source is not followed and its run has another id, so nothing is merged by itself and
    // the calls below are the sole cause of any change.
    ZDataSet* associated = AddRun(*other, QUuid::createUuid(), 1, {0.0, 0.1, 0.2, 0.3});
    TestSupport::LogCapture log;
    // The range reaches past the associated values, so the second block's
    // read fails after the first block was placed.
    const unsigned past = ZIndependentMeasurement::BlockSize + 10;
    // The error is returned although part of the range has been merged. 0.1 and 0.3 are in place,
    // while 0.0 and 0.2 were there before.
    EXPECT_EQ(time->MergeAssociatedRange(own, associated, 0, past), ZDataResultCode::InvalidIndex);
    EXPECT_TRUE(log.Contains(QStringLiteral("ZIndependentMeasurement::MergeAssociatedRange:")));
    EXPECT_EQ(IndependentValues(*own), (std::vector<double>{0.0, 0.1, 0.2, 0.3}));
    // The window was read again from the data set: a later merge carries on.
    ZDataSet* later = AddRun(*other, QUuid::createUuid(), 2, {0.25, 0.4});
    // The end of the range is inclusive: 0 to 1 covers both 0.25 and 0.4.
    EXPECT_EQ(time->MergeAssociatedRange(own, later, 0, 1), ZDataResultCode::NoError);
    EXPECT_EQ(IndependentValues(*own), (std::vector<double>{0.0, 0.1, 0.2, 0.25, 0.3, 0.4}));
}

TEST_F(IndependentMeasurementTest, AssociationsAreRefusedForColumnsThatCannotGiveTimeValues)
{
    auto* calculation = AddSource();
    calculation->type = ZDataSourceType::UserEnteredData;
    // A refusal raises no error; it shows only in the association count.
    Follow(*calculation);
    EXPECT_EQ(time->GetAssociationCount(), 0);

    auto* dateTime = Add<ZTimeMeasurement>(QUuid::createUuid(), true);
    time->AddAssociation(dateTime->GetDataToken());
    EXPECT_EQ(time->GetAssociationCount(), 0) << "a master follows no time column";

    // Built with the first column as its third argument, and local to the test, so it is gone
    // before the fixture destroys that column.
    ZTimeMeasurement follower(QUuid::createUuid(), false, time.get());
    follower.AddAssociation(dateTime->GetDataToken());
    EXPECT_EQ(follower.GetAssociationCount(), 0) << "a time column never follows a date-time column";

    // An ordinary source is still accepted after the refusals, so they depend on the column
    // offered and leave the follower as it was.
    auto* sensor = AddSource();
    Follow(*sensor);
    EXPECT_EQ(time->GetAssociationCount(), 1);
}

TEST_F(IndependentMeasurementTest, ADeletedSourceReleasesItsAssociation)
{
    auto* source = AddSource();
    AddRun(*source, run, 1, {0.0, 0.1});
    Follow(*source);
    ASSERT_EQ(time->GetAssociationCount(), 1);
    repository->ScheduleDataSourceDeletion(source);
    // Scheduling only queues the deletion. Calling the timer handler directly carries it out
    // without waiting for an event loop, and the source pointer must not be used after it.
    repository->OnDeferredDeleteTimer();
    EXPECT_EQ(time->GetAssociationCount(), 0);
}

TEST_F(IndependentMeasurementTest, SuspendingDeletesTheDataSetsAndResumingRebuildsThem)
{
    auto* source = AddSource();
    AddRun(*source, run, 1, {0.0, 0.1});
    Follow(*source);
    time->SuspendDataSets(true);
    // The column's own sets are gone while suspended, including the live one, but the source keeps
    // its data, from which they are rebuilt below.
    EXPECT_EQ(time->GetDataSetByID(run), nullptr);
    EXPECT_EQ(time->GetLiveDataSet(), nullptr);
    time->SuspendDataSets(false);
    // The set is looked up again after resuming; a pointer kept from before the suspension could
    // not be relied on.
    ASSERT_NE(time->GetDataSetByID(run), nullptr);
    EXPECT_EQ(IndependentValues(*time->GetDataSetByID(run)), (std::vector<double>{0.0, 0.1}));
}

TEST_F(IndependentMeasurementTest, ABatchSynchronisesOnceAtItsEnd)
{
    auto* source = AddSource();
    AddRun(*source, run, 1, {0.0, 0.1});
    time->BeginBatchUpdate();
    Follow(*source);
    // Inside the batch the association is noted, but the run is not built until the batch ends.
    EXPECT_EQ(time->GetDataSetByID(run), nullptr);
    time->EndBatchUpdate();
    EXPECT_NE(time->GetDataSetByID(run), nullptr);
}

TEST_F(IndependentMeasurementTest, DeferredUndeletesOfOneDataSetAreQueuedOnce)
{
    auto* source = AddSource();
    AddRun(*source, run, 1, {0.0, 0.1});
    Follow(*source);
    time->DeleteDataSet(run, true);
    ASSERT_EQ(time->GetDataSetByID(run), nullptr);
    // The log is attached after the deletion, so it holds what happens from here on and the
    // comparison below can ask for a single line.
    TestSupport::DataSetEventLog events(*time);
    time->BeginDeferredEvents();
    time->UndeleteDataSet(run);
    // The second request finds the first still waiting and must not lead to a second notice. The
    // set stays out of reach until the flush.
    time->UndeleteDataSet(run);
    EXPECT_EQ(time->GetDataSetByID(run), nullptr);
    time->FlushDeferredEvents();
    ASSERT_NE(time->GetDataSetByID(run), nullptr);
    EXPECT_EQ(events.lines, QStringList{QStringLiteral("Undeleted ") + events.Name(run)});
    EXPECT_EQ(IndependentValues(*time->GetDataSetByID(run)), (std::vector<double>{0.0, 0.1}));
}

}  // namespace

namespace {

TEST_F(IndependentMeasurementTest, RecordingIntoAFollowedRunMakesItTheRecordingDataSet)
{
    auto* source = AddSource(true);
    AddRun(*source, run, 1, {0.0, 0.1, 0.2}, 0.1);
    time->BeginBatchUpdate();
    Follow(*source);
    // No followed source has a run with this new id, so there is no data set to record into and
    // the recording set stays null.
    time->SetRecordingState(QUuid::createUuid(), 1, 9, 3, 0.0, false, 0.0, true);
    EXPECT_EQ(time->GetRecordingDataSet(), nullptr) << "a run no association follows changes nothing more";
    time->EndBatchUpdate();

    time->SetRecordingState(run, 1, 1, 3, 0.0, false, 0.0, true);
    ZDataSet* recording = time->GetRecordingDataSet();
    // Recording uses the run already built from the source and does not make another one under the
    // same id.
    ASSERT_EQ(recording, time->GetDataSetByID(run));
    EXPECT_TRUE(recording->IsLive());
    EXPECT_TRUE(time->IsLive());
    QVariant mode;
    ZDataRepository::GetDataParameterManager()->GetRunParameterValue(mode, MonitorDataSetID, ModeParameterID);
    // The 3 passed as the fourth argument above can be read back as this run parameter.
    EXPECT_EQ(mode.toInt(), 3);

    // Stopping clears the recording set and also the live flag of the run, while the run itself
    // remains.
    time->StopRecordingAt(0.0);
    EXPECT_EQ(time->GetRecordingDataSet(), nullptr);
    EXPECT_FALSE(recording->IsLive());
}

// Notes the run's timer flag at each change while the column rebuilds it.
class TimerFlagLog final : public ZEventHandlerHost {
public:
    // The flag is already down again when the update returns, so it has to be sampled from inside
    // the change notice.
    void Watch(ZDataSet& dataSet)
    {
        dataSet.DataSetChanged.AddHandler(
            ZTwoArgDelegate<TimerFlagLog, TimerFlagLog, ZDataSet&, ZData::ZDataChangedEventArgs&>(
                this, &TimerFlagLog::OnChanged));
    }
    QList<bool> flags;

private:
    void OnChanged(ZDataSet& dataSet, ZData::ZDataChangedEventArgs&) { flags.append(dataSet.IsMonitoring()); }
};

TEST_F(IndependentMeasurementTest, TheTimerFlagIsRaisedWhileASetIsRebuiltAndForARunThatDoesNotCollect)
{
    auto* source = AddSource();
    AddRun(*source, run, 1, {0.0, 0.1});
    Follow(*source);
    ZDataSet* own = time->GetDataSetByID(run);
    ASSERT_NE(own, nullptr);
    TimerFlagLog log;
    log.Watch(*own);
    // A second input rebuilds the column's run from both.
    auto* other = AddSource();
    AddRun(*other, run, 1, {0.05, 0.2});
    Follow(*other);
    // The pointer taken before the second input is still good here: the run is refilled in place,
    // not replaced by a new set.
    ASSERT_EQ(IndependentValues(*own), (std::vector<double>{0.0, 0.05, 0.1, 0.2}));
    EXPECT_TRUE(log.flags.contains(true)) << "raised while the values are written";
    EXPECT_FALSE(own->IsMonitoring()) << "and lowered after the update";

    // The last argument is false here and true in the recording test above. The run still becomes
    // the recording set, but it gets the timer flag instead of the live flag.
    time->SetRecordingState(run, 1, 1, 3, 0.0, false, 0.0, false);
    ASSERT_EQ(time->GetRecordingDataSet(), own);
    EXPECT_TRUE(own->IsMonitoring()) << "a run that does not collect follows a clock";
    EXPECT_FALSE(own->IsLive());
    ZDataSet* live = time->GetLiveDataSet();
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->IsLive()) << "the live data set records whatever the run does";
    time->StopRecordingAt(0.0);
}

TEST_F(IndependentMeasurementTest, AColumnDestroyedInsideABatchStillAnnouncesAndFreesItsDataSets)
{
    auto* source = AddSource();
    AddRun(*source, run, 1, {0.0, 0.1});
    Follow(*source);
    ASSERT_NE(time->GetDataSetByID(run), nullptr);
    // The counter is declared outside the block, so it is still there to be read after the column
    // and the log are gone.
    TestSupport::DataSetDestructionCounter counter;
    counter.Watch(*time->GetDataSetByID(run));
    {
        TestSupport::DataSetEventLog events(*time);
        // The deferral is never flushed. Destroying the column must deliver the deletion notice
        // all the same, or listeners would keep a set that no longer exists.
        time->BeginDeferredEvents();
        // The name is fetched while the column and its run still exist, as it is needed after the
        // column has gone.
        const QString name = events.Name(run);
        time.reset();
        EXPECT_TRUE(events.lines.contains(QStringLiteral("Deleted ") + name + QStringLiteral(" gone")))
            << events.lines.join(QLatin1Char(',')).toStdString();
    }
    // Exactly one destruction: zero would mean a leaked set.
    EXPECT_EQ(counter.destroyed, 1);
}

// Two seconds of a 1e-12 s interval would not fit the reservation count.
TEST_F(IndependentMeasurementTest, EmptyInputsWithATinyIntervalGetABoundedExplicitStorage)
{
    auto* a = AddSource(true);
    auto* b = AddSource(false);
    // The run has no values but does have a period. Two seconds divided by 1e-12 s is 2e12 steps,
    // far above the 4294967295 that a 32-bit unsigned number can hold.
    AddRun(*a, run, 1, {}, 1e-12);
    AddRun(*b, run, 1, {}, 1e-12);
    Follow(*a);
    Follow(*b);
    ZDataSet* own = time->GetDataSetByID(run);
    ASSERT_NE(own, nullptr);
    // The two periods are equal and would normally allow an interval storage, so it is their tiny
    // size that leads to explicit values here.
    EXPECT_FALSE(own->HasUniformIndependentInterval());
    EXPECT_EQ(own->GetSampleCount(), 0u);
}

}  // namespace

/*
 * Checks the clock that drives both data collection and the replay of recorded runs. The fixture
 * records runs into a fake master column, attaches the clock to them and moves a simulated clock
 * by hand; an event log notes what the replay clock announces and in which order. The clock keeps
 * its times in one time line, which collection and replay share. Besides its own timer it can be
 * driven by a time source registered as a client or by a hardware sensor whose samples arrive on
 * another thread. Several tests therefore remove clients, join threads or detach hardware before
 * their local fakes go out of scope.
 */
#include "data/measurements/clocks/ZDataTimer.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/FakeDataMeasurement.h"
#include "data/measurements/clocks/FakeTimeSync.h"
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/RepositoryFixture.h"
#include "data/repository/SensorListSummaryHardware.h"
#include "data/storage/StagingFolder.h"
#include "data/values/FixedIdentifiers.h"
#include "hardware/api/FakeHardwareMeasurement.h"
#include "support/FakeHardwareResources.h"
#include "platform/clock/SimulatedClock.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtXml/QDomDocument>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace ZDataTimerTests {

namespace {

// Marks a recording without an end limit; it is also the stop time that leaves the recorded times
// uncut.
constexpr double kNoLimit = std::numeric_limits<double>::max();

// Writes the replay clock's events: "started", "paused", "speed <e>",
// "time <t>", "volume <v> <muted>".
class ReplayEventLog : public ZEventHandlerHost {
public:
    // The handlers point to this object, so the log has to be dropped before the timer whose
    // events it hears.
    explicit ReplayEventLog(ZData::IDataReplayControl& control)
    {
        using Plain = ZOneArgDelegate<ReplayEventLog, ReplayEventLog, ZData::IDataReplayControl&>;
        control.ZDataReplayStarted.AddHandler(Plain(this, &ReplayEventLog::OnStarted));
        control.ZDataReplayPaused.AddHandler(Plain(this, &ReplayEventLog::OnPaused));
        control.ZDataReplaySpeedChanged.AddHandler(Plain(this, &ReplayEventLog::OnSpeed));
        control.ZDataReplayTimeUpdated.AddHandler(
            ZTwoArgDelegate<ReplayEventLog, ReplayEventLog, ZData::IDataReplayControl&,
                            ZData::ZDataReplayTimeUpdatedEventArgs&>(this, &ReplayEventLog::OnTime));
        control.ZDataReplayVolumeChanged.AddHandler(
            ZTwoArgDelegate<ReplayEventLog, ReplayEventLog, ZData::IDataReplayControl&,
                            ZData::ZDataReplayVolumeChangedEventArgs&>(this, &ReplayEventLog::OnVolume));
    }

    // One entry per event in the order raised, so comparing the whole list also shows that no
    // unexpected event came in between.
    QStringList lines;

private:
    void OnStarted(ZData::IDataReplayControl&) { lines.append(QStringLiteral("started")); }
    void OnPaused(ZData::IDataReplayControl&) { lines.append(QStringLiteral("paused")); }
    void OnSpeed(ZData::IDataReplayControl& control)
    {
        // The event carries no exponent, so it is read back from the control, which must hold the
        // new value by the time it raises the event.
        lines.append(QStringLiteral("speed %1").arg(control.GetSpeedExponent()));
    }
    void OnTime(ZData::IDataReplayControl&, ZData::ZDataReplayTimeUpdatedEventArgs& args)
    {
        // Rounded to whole milliseconds, so a time such as 0.10000000000000003 is written as "time
        // 0.1" and the lists can be compared as text.
        lines.append(QStringLiteral("time %1").arg(std::round(args.time.ToDouble() * 1000.0) / 1000.0));
    }
    void OnVolume(ZData::IDataReplayControl&, ZData::ZDataReplayVolumeChangedEventArgs& args)
    {
        // The muted flag is written as 1 or 0.
        lines.append(QStringLiteral("volume %1 %2").arg(args.volume).arg(args.muted));
    }
};

// Gives each test a timer built on an empty master column, a simulated clock and a list of summary
// sensors that starts out empty. No run is attached yet; tests for replay call Attach first.
class DataTimerTest : public TestSupport::RepositoryTest {
protected:
    // The data caches map their files there.
    TestSupport::StagingFolder staging;
    void SetUp() override
    {
        RepositoryTest::SetUp();
        clock = std::make_unique<Platform::SimulatedClock>(1'000'000'000'000);
        master = Add<TestSupport::FakeDataMeasurement>();
        master->type = 1002;
        // The timer takes its master column at construction, so the column has to be added to the
        // repository before.
        timer = std::make_unique<ZDataTimer>(master);
        repository->SetSummaryHardware(&summaryHardware);
    }
    void TearDown() override
    {
        // The log hears the timer's events and the timer uses the clock, so they are released in
        // that order. The repository gives up its pointer to the summary hardware before its own
        // teardown.
        log.reset();
        timer.reset();
        clock.reset();
        repository->SetSummaryHardware(nullptr);
        RepositoryTest::TearDown();
    }

    // A recorded run whose master time data set holds the times from 0 to
    // last in steps, recorded at the given sample period.
    QUuid RecordRun(double last, double step, double recordedPeriod = 0.0)
    {
        const QUuid runId = QUuid::createUuid();
        // Each run gets the next number, and the master's data set below is filed under the same
        // one, so several runs in a test do not collide.
        repository->RegisterRun(runId, ++runs, QString());
        const QUuid made = master->Add(ZDataMeasurement::RunGroupType, int(runs), runId);
        // Tests that need this data set again look it up in the master by the run id.
        ZDataSet* times = master->GetDataSetByID(made);
        QVector<ZDataValue> values;
        // The small margin keeps the last time when rounding puts it just above the limit: 10.0 s
        // in steps of 0.05 s must give 201 values, not 200.
        for (int i = 0; i * step <= last + 1e-9; ++i)
            values.append(ZDataValue(i * step));
        times->AppendPoints(values, values, true);
        // With the default of 0.0 no sample period is stored for the run, which leaves it to the
        // test to set rates or do without.
        if (recordedPeriod > 0.0)
            SetRates(runId, {{QStringLiteral("sensor"), recordedPeriod}});
        return runId;
    }
    // Sensor columns bound to the hardware measurements, in order; fewer
    // when a binding fails.
    std::vector<ZSensorMeasurement*> AddSensorColumns(std::vector<TestSupport::FakeHardwareMeasurement*> hardware)
    {
        std::vector<ZSensorMeasurement*> columns;
        for (TestSupport::FakeHardwareMeasurement* measurement : hardware) {
            auto* column = Add<ZSensorMeasurement>(QUuid::createUuid());
            // A failed binding ends the loop, so the vector comes back short. Callers check its
            // size before they rely on the order of the columns.
            if (!column->AttachHardwareMeasurement(measurement))
                break;
            columns.push_back(column);
        }
        return columns;
    }
    // The fake hardware goes before the repository deletes the columns.
    void RemoveSensorColumns(const std::vector<ZSensorMeasurement*>& columns)
    {
        for (ZSensorMeasurement* column : columns) {
            column->DetachHardwareMeasurement();
            repository->DeleteDataSource(column->GetEUID(), false);
        }
    }
    // The map holds sample periods in seconds by sensor name; the clock derives its replay step
    // from them when the run is attached, so rates must be set before that.
    void SetRates(const QUuid& runId, const QVariantMap& rates)
    {
        ZDataRepository::GetDataParameterManager()->SetRunParameterValue(runId, RatesParameterID, rates, true, false);
    }
    void Attach(const QUuid& runId)
    {
        // The log is made after attaching, so it holds the events of the test's own commands and
        // not those of the attachment.
        timer->AttachReplayTimer(runId, nullptr);
        log = std::make_unique<ReplayEventLog>(*timer);
    }
    void Tick(double milliseconds)
    {
        // Moves the time first, so that the callback sees the new time.
        clock->AdvanceMilliseconds(milliseconds);
        timer->OnTimerElapsed();
    }
    std::vector<double> TimeLine() const
    {
        // Looks the time line up by id on each call, which also works after a test has replaced
        // the timer.
        return TestSupport::IndependentValues(*timer->GetDataSetByID(timer->GetTimeLineID()));
    }
    void ExpectRange(double start, double end) const
    {
        // The timer fills both values through the arguments; the end is compared with the same
        // margin as the start.
        ZDataValue first;
        ZDataValue last;
        timer->GetReplayRange(first, last);
        EXPECT_NEAR(first.ToDouble(), start, 1e-9);
        EXPECT_NEAR(last.ToDouble(), end, 1e-9);
    }

    std::unique_ptr<Platform::SimulatedClock> clock;
    // The sensors the data summary lists; the clock follows only those.
    TestSupport::SensorListSummaryHardware summaryHardware;
    TestSupport::FakeDataMeasurement* master = nullptr;
    std::unique_ptr<ZDataTimer> timer;
    std::unique_ptr<ReplayEventLog> log;
    unsigned runs = 0;
};

TEST_F(DataTimerTest, IsAHiddenColumnWithOnePermanentTimeLine)
{
    EXPECT_EQ(timer->GetDataSourceType(), 1004);
    EXPECT_EQ(timer->GetMeasurementName(), QStringLiteral("!DataTimer!"));
    EXPECT_FALSE(timer->IsVisible());
    EXPECT_TRUE(timer->HasRecordedValues());
    EXPECT_DOUBLE_EQ(timer->GetPeriod(), ZDataTimer::DefaultPeriod);
    ASSERT_EQ(timer->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1);
    const ZDataSet* timeLine = timer->GetDataSetByID(timer->GetTimeLineID());
    ASSERT_NE(timeLine, nullptr);
    EXPECT_EQ(timeLine->GetDataGroupType(), ZDataTimer::TimeLineGroup);
    EXPECT_EQ(timeLine->GetDataGroupNumber(), ZDataTimer::TimeLineNumber);
    // The time line already serves as the recording data set before a recording has started.
    EXPECT_EQ(timer->GetRecordingDataSet(), timeLine);
}

TEST_F(DataTimerTest, CollectsEveryFiftyMillisecondsIntoTheSameTimeLine)
{
    const ZDataSet* timeLine = timer->GetDataSetByID(timer->GetTimeLineID());
    // The second pass shows that a new recording empties the time line and begins at 0.0 again,
    // while the data set object stays the same for whoever holds a pointer to it.
    for (int recording = 0; recording < 2; ++recording) {
        timer->SetRecordingState(QUuid::createUuid(), 1, 5, 1, 0.0, false, kNoLimit, true);
        EXPECT_DOUBLE_EQ(timer->GetPeriod(), ZDataTimer::CollectionPeriod);
        EXPECT_EQ(timer->GetTimerInterval(), 50);
        Tick(50);
        Tick(50);
        EXPECT_EQ(TimeLine(), (std::vector<double>{0.0, 0.05, 0.1}));
        timer->StopRecordingAt(kNoLimit);
        EXPECT_EQ(timer->GetDataSetByID(timer->GetTimeLineID()), timeLine);
    }
}

TEST_F(DataTimerTest, StopsOnePeriodShortOfTheEndLimitUntilEverySourceReachedIt)
{
    // The end limit is 10.0 s at a step of 0.05 s. After 11 s the clock has passed it, but the
    // time line waits at 9.95, and a further second changes nothing.
    timer->SetRecordingState(QUuid::createUuid(), 1, 5, 1, 0.0, false, 10.0, true);
    timer->SetEndReached(false);
    Tick(11'000);
    EXPECT_NEAR(TimeLine().back(), 9.95, 1e-9);
    Tick(1'000);
    EXPECT_NEAR(TimeLine().back(), 9.95, 1e-9);
    // Reporting the end adds the last step at once, without another tick.
    timer->SetEndReached(true);
    EXPECT_NEAR(TimeLine().back(), 10.0, 1e-9);
}

TEST_F(DataTimerTest, TimedFillStartsAtMinusTheStartOffset)
{
    timer->SetRecordingState(QUuid::createUuid(), 1, 5, 1, 2.0, false, kNoLimit, true);
    // The fill covers the 2 s before the start: 2.0 / 0.05 gives 40 steps, so 41 values from -2.0
    // to 0.0, and the current time ends at 0.0.
    timer->BeginTimedFill(2.0, 0.05, 1, kNoLimit);
    const std::vector<double> times = TimeLine();
    ASSERT_EQ(times.size(), 41u);
    EXPECT_NEAR(times.front(), -2.0, 1e-9);
    EXPECT_NEAR(times.back(), 0.0, 1e-9);
    ZDataValue now;
    timer->GetCurrentTime(now);
    EXPECT_NEAR(now.ToDouble(), 0.0, 1e-9);
}

TEST_F(DataTimerTest, ReplayRangeAndStepComeFromTheRun)
{
    Attach(RecordRun(10.0, 0.05, 0.05));
    EXPECT_TRUE(timer->IsReady());
    EXPECT_TRUE(timer->IsReplayActive());
    // The range begins one step before the first sample, so the first step forward shows the
    // sample at 0.0 instead of skipping it.
    ExpectRange(-0.05, 10.0);
    EXPECT_DOUBLE_EQ(timer->GetPeriod(), 0.05);
    EXPECT_DOUBLE_EQ(timer->GetReplayStartTime(), 0.0);
    EXPECT_NEAR(timer->GetReplayTime(), -0.05, 1e-9);

    timer->SetSpeedExponent(1);
    // The first tick goes from -0.05 to 0.0. The second moves 0.1 s in 50 ms of wall time, which
    // is double speed at exponent 1.
    timer->Play(0, 0);
    Tick(50);
    EXPECT_NEAR(timer->GetReplayTime(), 0.0, 1e-9);
    Tick(50);
    EXPECT_NEAR(timer->GetReplayTime(), 0.1, 1e-9);
    EXPECT_EQ(log->lines, (QStringList{"speed 1", "started", "time 0", "time 0.1"}));
}

TEST_F(DataTimerTest, TheReplayEndsShowingTheLastSampleWhenItLiesBetweenTwoSteps)
{
    // 41 samples every 0.137 s end at 5.48 s, between steps of 0.1 s.
    const QUuid runId = RecordRun(5.48, 0.137, 0.137);
    Attach(runId);
    ZDataSet* times = master->GetDataSetByID(runId);
    // From here the run shows just the samples up to the replay time. At 1.0 s these are 0.0 to
    // 0.959, eight of them, as the ninth lies at 1.096.
    times->AttachTimer(timer.get());
    timer->Seek(1.0);
    ASSERT_EQ(times->GetSampleCount(), 8u) << "the run follows the clock";

    ZDataValue start;
    ZDataValue end;
    timer->GetReplayRange(start, end);
    // The end is rounded up from 5.48 to the next step at 5.5. A range that ended at 5.4 would
    // leave the last sample hidden.
    EXPECT_NEAR(end.ToDouble(), 5.5, 1e-9);
    timer->GoToEnd();
    EXPECT_EQ(times->GetSampleCount(), 41u);
    timer->Rewind();
    timer->SetSpeedExponent(4);
    timer->Play(0, 0);
    // One second at exponent 4 is enough to run past 5.5 s, so the replay pauses by itself;
    // reaching the end by playing must show as many samples as GoToEnd does.
    Tick(1'000);
    EXPECT_FALSE(timer->IsPlaying());
    EXPECT_EQ(times->GetSampleCount(), 41u);
    // The data set belongs to the master and the timer to the fixture, so the link is cut before
    // either goes away.
    times->DetachTimer();
}

TEST_F(DataTimerTest, BrokenRecordedRatesFallBackToTheDefaultStep)
{
    struct Case {
        QVariantMap rates;
        double step;
    };
    // Zero, negative and NaN periods are skipped one by one: a usable 0.02 beside a zero is still
    // taken, and 0.1 applies when none is left.
    const std::vector<Case> cases = {
        {{{"a", 0.0}, {"b", std::nan("")}}, 0.1},
        {{{"a", 0.0}, {"b", 0.02}}, 0.02},
        {{{"a", -1.0}}, 0.1},
    };
    for (const Case& c : cases) {
        const QUuid runId = RecordRun(1.0, 0.1);
        SetRates(runId, c.rates);
        timer->AttachReplayTimer(runId, nullptr);
        EXPECT_DOUBLE_EQ(timer->GetPeriod(), c.step);
        ZDataValue first;
        ZDataValue last;
        timer->GetReplayRange(first, last);
        // The start of the range follows the chosen step, for example -0.02 for the second case,
        // since the first sample lies at 0.0.
        EXPECT_NEAR(first.ToDouble(), -c.step, 1e-9);
        timer->DetachReplayTimer();
    }
}

TEST_F(DataTimerTest, HighestSpeedExponentFollowsTheRunLength)
{
    struct Case {
        double first;
        double last;
        int highest;
    };
    // The top speed grows with the length of the run but does not drop below 4 for the short ones,
    // nor for the run whose times all lie below zero.
    for (const Case& c : {Case{0.0, 30.0, 4}, Case{0.0, 3600.0, 6}, Case{0.0, 36000.0, 9}, Case{-5.0, -1.0, 4}}) {
        // Step and length are equal, so the run holds just two times, 0 and the length.
        const QUuid runId = RecordRun(c.last - c.first, c.last - c.first);
        // Shift the two recorded times to the case's range.
        ZDataSet* times = master->GetDataSetByID(runId);
        // The old times are cleared first, because the new ones may start below them, as -5.0
        // does.
        times->ReplaceAllValues({}, {});
        times->AppendPoints({ZDataValue(c.first), ZDataValue(c.last)}, {ZDataValue(c.first), ZDataValue(c.last)},
                            true);
        timer->AttachReplayTimer(runId, nullptr);
        int lowest = 0;
        int highest = 0;
        timer->GetSpeedExponentRange(lowest, highest);
        EXPECT_EQ(lowest, -4);
        EXPECT_EQ(highest, c.highest) << c.last;
        // Out-of-range requests stay inside it.
        timer->SetSpeedExponent(50);
        // Requests are held at the nearest end of the range, not refused.
        EXPECT_EQ(timer->GetSpeedExponent(), c.highest);
        timer->SetSpeedExponent(-50);
        EXPECT_EQ(timer->GetSpeedExponent(), -4);
        timer->DetachReplayTimer();
        // Detaching sets the speed back to normal, so the next run does not start with the
        // exponent of the last one.
        EXPECT_EQ(timer->GetSpeedExponent(), 0);
    }
}

TEST_F(DataTimerTest, EndOfReplayPausesOrLoops)
{
    for (bool looping : {false, true}) {
        // The log is tied to the old timer and must go before that one is replaced.
        log.reset();
        timer = std::make_unique<ZDataTimer>(master);
        Attach(RecordRun(1.0, 0.05, 0.05));
        timer->SetLooping(looping);
        timer->Play(0, 0);
        // One tick of 5 s overshoots the 1 s run. The position is held at the end, so "time 1" is
        // announced before the clock pauses or jumps back to the start of the range.
        Tick(5'000);
        SCOPED_TRACE(looping ? "looping" : "not looping");
        if (looping) {
            EXPECT_EQ(log->lines, (QStringList{"started", "time 1", "time -0.05"}));
            EXPECT_TRUE(timer->IsPlaying());
            EXPECT_TRUE(timer->IsTimerActive());
        } else {
            EXPECT_EQ(log->lines, (QStringList{"started", "time 1", "paused"}));
            EXPECT_FALSE(timer->IsPlaying());
        }
    }
}

TEST_F(DataTimerTest, StepsSeekAndRewind)
{
    Attach(RecordRun(1.0, 0.05, 0.05));
    // The replay rests at -0.05 after attaching, so the first step lands on 0.0.
    timer->StepForward();
    EXPECT_NEAR(timer->GetReplayTime(), 0.0, 1e-9);
    timer->StepForward();
    EXPECT_NEAR(timer->GetReplayTime(), 0.05, 1e-9);
    timer->StepBack();
    EXPECT_NEAR(timer->GetReplayTime(), 0.0, 1e-9);
    // At the first step a step back rewinds instead of going below the start.
    timer->StepBack();
    EXPECT_NEAR(timer->GetReplayTime(), -0.05, 1e-9);
    // Back at the start of the range no recorded time has been reached yet, so the time line holds
    // no values.
    EXPECT_TRUE(TimeLine().empty());

    timer->Seek(0.5);
    EXPECT_NEAR(timer->GetReplayTime(), 0.5, 1e-9);
    // A target below the range is dropped: the position stays at 0.5, and the event list below has
    // no entry for it.
    timer->Seek(-3.0);
    EXPECT_NEAR(timer->GetReplayTime(), 0.5, 1e-9);
    timer->GoToEnd();
    EXPECT_NEAR(timer->GetReplayTime(), 1.0, 1e-9);
    EXPECT_EQ(log->lines,
              (QStringList{"time 0", "time 0.05", "time 0", "time -0.05", "time 0.5", "time 1"}));
}

TEST_F(DataTimerTest, SeekBeyondTheEndWaitsUntilTheEndGrows)
{
    const QUuid runId = RecordRun(10.0, 0.05, 0.05);
    Attach(runId);
    // The run ends at 10.0, so the position and the log stay unchanged, but the request is
    // remembered.
    timer->Seek(12.0);
    EXPECT_NEAR(timer->GetReplayTime(), -0.05, 1e-9);
    EXPECT_TRUE(log->lines.isEmpty());

    TestSupport::FakeTimeSync sync;
    sync.endTime = 15.0;
    sync.resolution = 0.05;
    // The time source reports an end of 15.0, which stretches the range past 12.0, and the waiting
    // seek is then carried out without another call.
    timer->AddClient(&sync);
    EXPECT_EQ(timer->GetTimeSync(), &sync);
    ExpectRange(-0.05, 15.0);
    EXPECT_NEAR(timer->GetReplayTime(), 12.0, 1e-9);
    // The source is a local object, so it has to be unregistered before the test ends.
    timer->RemoveClient(&sync);
    EXPECT_EQ(timer->GetTimeSync(), nullptr);
}

TEST_F(DataTimerTest, FollowsTheTimeSourceInStepsOfAtLeastFiftyMilliseconds)
{
    TestSupport::FakeTimeSync coarse;
    coarse.resolution = 0.1;
    TestSupport::FakeTimeSync fine;
    fine.resolution = 0.01;
    timer->AddClient(&coarse);
    timer->AddClient(&fine);
    // Both clients stay registered, but the one with the finer resolution, 0.01 against 0.1, sets
    // the time.
    EXPECT_EQ(timer->GetTimeSync(), &fine);
    EXPECT_TRUE(timer->QueryTimeSync(3, 3));

    Attach(RecordRun(10.0, 0.05, 0.05));
    fine.MoveTo(1.0);
    EXPECT_NEAR(timer->GetReplayTime(), 1.0, 1e-9);
    // 1.03 is 0.03 s past the last accepted time of 1.0 and is ignored. 1.06 is 0.06 s past it and
    // is taken as it stands, not rounded to a step of 0.05.
    fine.MoveTo(1.03);
    EXPECT_NEAR(timer->GetReplayTime(), 1.0, 1e-9);
    fine.MoveTo(1.06);
    EXPECT_NEAR(timer->GetReplayTime(), 1.06, 1e-9);
    // Every client hears the playback commands.
    timer->Play(0, 0);
    EXPECT_TRUE(coarse.commands.contains(QStringLiteral("play")));
    EXPECT_TRUE(fine.commands.contains(QStringLiteral("play")));
    timer->RemoveClient(&fine);
    timer->RemoveClient(&coarse);
}

TEST_F(DataTimerTest, ClientWithAnOffsetIsChosenOverFinerOnes)
{
    TestSupport::FakeTimeSync fine;
    fine.resolution = 0.001;
    TestSupport::FakeTimeSync offset;
    offset.resolution = 0.5;
    // Even NaN counts as having an offset, and that outweighs resolution: this client is chosen at
    // 0.5 against 0.001.
    offset.offset = std::nan("");
    timer->AddClient(&fine);
    timer->AddClient(&offset);
    EXPECT_EQ(timer->GetTimeSync(), &offset);
    timer->RemoveClient(&offset);
    // Removing the chosen client makes the timer pick again among those that remain.
    EXPECT_EQ(timer->GetTimeSync(), &fine);
    timer->RemoveClient(&fine);
}

TEST_F(DataTimerTest, VolumeAndMuteEventsOnlyOnChange)
{
    log = std::make_unique<ReplayEventLog>(*timer);
    // The volume is 50 from the start, so setting it again raises no event. Volume and muting work
    // without an attached run.
    timer->SetVolume(50.0);
    EXPECT_TRUE(log->lines.isEmpty());
    timer->SetMuted(true);
    timer->SetMuted(true);
    timer->SetVolume(20.0);
    // The second mute is silent as nothing changed, while a new volume is announced even when
    // muted.
    EXPECT_EQ(log->lines, (QStringList{"volume 50 1", "volume 20 1"}));
}

TEST_F(DataTimerTest, CommandsWithoutAReplayDoNothing)
{
    log = std::make_unique<ReplayEventLog>(*timer);
    timer->Play(0, 0);
    timer->StepForward();
    timer->Seek(1.0);
    timer->Rewind();
    timer->SetSpeedExponent(2);
    EXPECT_FALSE(timer->IsPlaying());
    // The speed request is dropped, not kept for a later replay, and the range reads as 0 to 0.
    EXPECT_EQ(timer->GetSpeedExponent(), 0);
    EXPECT_TRUE(log->lines.isEmpty());
    ExpectRange(0.0, 0.0);
}

TEST_F(DataTimerTest, RunWithoutTimesOrTimeSourceIsNotReady)
{
    const QUuid runId = QUuid::createUuid();
    // This run id has no times in the master and no client offers any. Attaching alone makes the
    // replay active, but IsReady stays false and Play has no effect.
    timer->AttachReplayTimer(runId, nullptr);
    EXPECT_TRUE(timer->IsReplayActive());
    EXPECT_FALSE(timer->IsReady());
    timer->Play(0, 0);
    EXPECT_FALSE(timer->IsPlaying());
}

TEST_F(DataTimerTest, XmlHoldsOnlyThePeriodAndTheSourceAttributes)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Timer"));
    timer->SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("PeriodIsDouble")), QStringLiteral("TRUE"));
    EXPECT_EQ(element.attribute(QStringLiteral("Period")), QStringLiteral("0.1"));
    // The time line is working data and is not written with the column.
    EXPECT_TRUE(element.firstChildElement(QStringLiteral("DataSet")).isNull());
    element.setAttribute(QStringLiteral("Period"), QStringLiteral("0"));
    // A stored period of 0 is ignored, so the timer keeps the 0.1 it had.
    timer->LoadFromXml(element);
    EXPECT_DOUBLE_EQ(timer->GetPeriod(), 0.1);
}

TEST_F(DataTimerTest, FollowsTheFastestSensorWhoseSamplesCrossToItsThread)
{
    TestSupport::FakeInterface interface;
    TestSupport::FakeSensor slow;
    TestSupport::FakeSensor fast;
    for (TestSupport::FakeSensor* sensor : {&slow, &fast})
        sensor->interface = &interface;
    slow.samplePeriod = 0.1;
    fast.samplePeriod = 0.02;
    summaryHardware.sensors = {&slow, &fast};
    TestSupport::FakeHardwareMeasurement slowHardware{&slow};
    TestSupport::FakeHardwareMeasurement fastHardware{&fast};
    fastHardware.samplePeriod = 0.02;
    std::vector<ZSensorMeasurement*> columns;
    for (TestSupport::FakeHardwareMeasurement* hardware : {&slowHardware, &fastHardware}) {
        columns.push_back(Add<ZSensorMeasurement>(QUuid::createUuid()));
        ASSERT_TRUE(columns.back()->AttachHardwareMeasurement(hardware));
    }

    timer->SetRecordingState(QUuid::createUuid(), 1, 5, 1, 0.0, false, kNoLimit, true);
    ASSERT_TRUE(timer->IsFollowingSensor());
    EXPECT_DOUBLE_EQ(timer->GetPeriod(), 0.02);
    // The sensor's samples drive the clock now, so its own timer stays out of use until the
    // recording stops.
    EXPECT_FALSE(timer->UsesOwnTimer());

    // Pairs of time and value: 1.0 at 0.48 s and 2.0 at 0.5 s. The count of 2 passed below is the
    // number of pairs, and the time line must end at the later time, 0.5.
    const double samples[] = {0.48, 1.0, 0.5, 2.0};
    std::thread polling([&] {
        Drosk::ZNewDataEventArgs args(samples, 2, &fastHardware);
        fastHardware.NewData.Raise(fastHardware, args);
    });
    // Joining first makes sure the samples were raised before the checks, so an empty time line
    // means that they are still queued and not that they are late.
    polling.join();
    // Nothing moves on the polling thread; the time arrives with the queue.
    EXPECT_TRUE(TimeLine().empty());
    // Runs the queued deliveries on this thread, which stands in for the event loop.
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(TimeLine().empty());
    EXPECT_NEAR(TimeLine().back(), 0.5, 1e-9);

    timer->StopRecordingAt(kNoLimit);
    EXPECT_FALSE(timer->IsFollowingSensor());
    // The fake hardware goes before the repository deletes the columns.
    for (ZSensorMeasurement* column : columns)
        column->DetachHardwareMeasurement();
}

TEST_F(DataTimerTest, TheFollowedSensorKeepsDeliveringWhileRecordingsStartAndStop)
{
    TestSupport::FakeInterface interface;
    TestSupport::FakeSensor sensor;
    sensor.interface = &interface;
    sensor.samplePeriod = 0.02;
    summaryHardware.sensors = {&sensor};
    TestSupport::FakeHardwareMeasurement hardware{&sensor};
    hardware.samplePeriod = 0.02;
    auto* column = Add<ZSensorMeasurement>(QUuid::createUuid());
    ASSERT_TRUE(column->AttachHardwareMeasurement(&hardware));

    std::atomic<bool> stop{false};
    // Raises samples without a pause while the main thread adds and removes the handler, so starts
    // and stops fall at arbitrary points of a delivery.
    std::thread polling([&] {
        double samples[] = {0.0, 1.0};
        while (!stop.load()) {
            samples[0] += 0.02;
            Drosk::ZNewDataEventArgs args(samples, 1, &hardware);
            hardware.NewData.Raise(hardware, args);
        }
    });
    for (int recording = 0; recording < 200; ++recording) {
        timer->SetRecordingState(QUuid::createUuid(), 1, 5, 1, 0.0, false, kNoLimit, true);
        ASSERT_TRUE(timer->IsFollowingSensor());
        QCoreApplication::sendPostedEvents();
        timer->StopRecordingAt(kNoLimit);
        // Stopping must take the handler off at once, even while the other thread is raising the
        // event; a handler left over would add up with each recording.
        ASSERT_EQ(hardware.NewData.HandlerCount(), 0);
    }
    // The thread uses the local hardware object, so it is joined before the column is detached.
    // Deliveries still queued then arrive with no recording running and must not make the clock
    // follow the sensor again.
    stop = true;
    polling.join();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(timer->IsFollowingSensor());
    column->DetachHardwareMeasurement();
}

TEST_F(DataTimerTest, AnOnBoardSensorIsFollowedOnlyWhenNoOtherSensorCanBe)
{
    // The datasheet group that marks a sensor type as on board in the cases below.
    constexpr int kOnBoardGroup = 22;
    struct Case {
        const char* name;
        bool fastFirst;
        bool fastOnBoard;
        bool slowOnBoard;
        double followedPeriod;
    };
    // The order of binding varies as well, so the choice cannot rest on which column comes first.
    // An on-board sensor gives way to a slower one, 0.05 against 0.02, and speed decides again
    // when both are on board.
    const Case cases[] = {
        {"no on-board sensor: the faster", true, false, false, 0.02},
        {"the faster on board, listed first", true, true, false, 0.05},
        {"the faster on board, listed last", false, true, false, 0.05},
        {"both on board: the faster", false, true, true, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh, empty database per case, so a group entry from one case does not carry over to
        // the next.
        TestSupport::FakeDatasheetDatabase datasheets(QStringLiteral("<Datasheets/>"));
        TestSupport::FakeInterface interface;
        TestSupport::FakeSensor fast;
        TestSupport::FakeSensor slow;
        // The types must differ, because groups hold sensor types: with a shared type, putting one
        // sensor on board would do the same to the other.
        fast.typeId = 2051;
        slow.typeId = 30;
        fast.samplePeriod = 0.02;
        slow.samplePeriod = 0.05;
        if (c.fastOnBoard)
            datasheets.AddSensorToGroup(fast.typeId, kOnBoardGroup);
        if (c.slowOnBoard)
            datasheets.AddSensorToGroup(slow.typeId, kOnBoardGroup);
        TestSupport::FakeHardwareMeasurement fastHardware{&fast};
        TestSupport::FakeHardwareMeasurement slowHardware{&slow};
        fastHardware.samplePeriod = fast.samplePeriod;
        slowHardware.samplePeriod = slow.samplePeriod;
        for (TestSupport::FakeSensor* sensor : {&fast, &slow})
            sensor->interface = &interface;
        summaryHardware.sensors = {&fast, &slow};
        const auto order = c.fastFirst ? std::vector{&fastHardware, &slowHardware}
                                       : std::vector{&slowHardware, &fastHardware};
        const std::vector<ZSensorMeasurement*> columns = AddSensorColumns(order);
        ASSERT_EQ(columns.size(), 2u);

        timer->SetRecordingState(QUuid::createUuid(), 1, 5, 1, 0.0, false, kNoLimit, true);
        EXPECT_TRUE(timer->IsFollowingSensor());
        EXPECT_DOUBLE_EQ(timer->GetPeriod(), c.followedPeriod);

        timer->StopRecordingAt(kNoLimit);
        // The hardware fakes end with this pass of the loop, so their columns are detached and
        // deleted while they still exist.
        RemoveSensorColumns(columns);
    }
}

TEST_F(DataTimerTest, OnlySensorsTheDataSummaryListsWithVisibleColumnsAreFollowed)
{
    struct Case {
        const char* name;
        bool fastListed;
        bool fastEnabled;
        bool fastColumnVisible;
        double followedPeriod;
    };
    // Each of the last three cases takes away one condition from the faster sensor, and the clock
    // must then fall back to the slower one at 0.05.
    const Case cases[] = {
        {"both listed: the faster", true, true, true, 0.02},
        {"the faster not listed by the hardware", false, true, true, 0.05},
        {"the faster switched off by the experiment", true, false, true, 0.05},
        {"the faster's column not visible", true, true, false, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::FakeInterface interface;
        TestSupport::FakeSensor fast;
        TestSupport::FakeSensor slow;
        fast.samplePeriod = 0.02;
        slow.samplePeriod = 0.05;
        for (TestSupport::FakeSensor* sensor : {&fast, &slow})
            sensor->interface = &interface;
        summaryHardware.sensors = {&slow};
        if (c.fastListed)
            summaryHardware.sensors.prepend(&fast);
        // The summary hardware belongs to the fixture and outlives a case, so the entries of the
        // case before are cleared.
        summaryHardware.disabled.clear();
        if (!c.fastEnabled)
            summaryHardware.disabled.append(&fast);
        TestSupport::FakeHardwareMeasurement fastHardware{&fast};
        TestSupport::FakeHardwareMeasurement slowHardware{&slow};
        fastHardware.samplePeriod = fast.samplePeriod;
        slowHardware.samplePeriod = slow.samplePeriod;
        const std::vector<ZSensorMeasurement*> columns = AddSensorColumns({&fastHardware, &slowHardware});
        ASSERT_EQ(columns.size(), 2u);
        // The first column belongs to the faster sensor, as the columns come back in the order of
        // the hardware passed in.
        columns.front()->SetVisible(c.fastColumnVisible);

        timer->SetRecordingState(QUuid::createUuid(), 1, 5, 1, 0.0, false, kNoLimit, true);
        EXPECT_TRUE(timer->IsFollowingSensor());
        EXPECT_DOUBLE_EQ(timer->GetPeriod(), c.followedPeriod);

        timer->StopRecordingAt(kNoLimit);
        RemoveSensorColumns(columns);
    }
}

TEST_F(DataTimerTest, WithoutSensorsInTheDataSummaryTheClockKeepsItsOwnTimer)
{
    TestSupport::FakeInterface interface;
    TestSupport::FakeSensor fast;
    fast.interface = &interface;
    fast.samplePeriod = 0.02;
    TestSupport::FakeHardwareMeasurement hardware{&fast};
    hardware.samplePeriod = 0.02;
    auto* column = Add<ZSensorMeasurement>(QUuid::createUuid());
    ASSERT_TRUE(column->AttachHardwareMeasurement(&hardware));
    // The column is bound and its sensor is fast enough to follow, but with no summary hardware
    // there is no list to find it in, so the clock runs on its own timer.
    repository->SetSummaryHardware(nullptr);

    timer->SetRecordingState(QUuid::createUuid(), 1, 5, 1, 0.0, false, kNoLimit, true);
    EXPECT_FALSE(timer->IsFollowingSensor());
    EXPECT_TRUE(timer->UsesOwnTimer());

    timer->StopRecordingAt(kNoLimit);
    column->DetachHardwareMeasurement();
}

}  // namespace

}  // namespace ZDataTimerTests

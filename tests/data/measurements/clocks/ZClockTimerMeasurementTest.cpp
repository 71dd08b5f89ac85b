/*
 * Checks the column that turns elapsed clock time into evenly spaced time values, with a simulated
 * clock in place of real waiting. The fixture makes a column, starts a recording and then delivers
 * ticks by hand; each tick moves the clock and calls the column's timer callback, after which the
 * tests compare the recorded values with a regular grid. Other tests push times straight into the
 * column, build data sets of a fixed length without a recording, or save and load the settings as
 * XML. StartRecording and Tick work on the current column, so MakeColumn has to come first.
 */
#include "data/measurements/clocks/ZClockTimerMeasurement.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/measurements/base/ZDataReplayTimeUpdatedEventArgs.h"
#include "data/repository/RepositoryFixture.h"
#include "platform/clock/SimulatedClock.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace ZClockTimerMeasurementTests {

namespace {

// Used both as the end limit of a recording and as the time to stop at, so that neither one cuts
// off values.
constexpr double kNoLimit = std::numeric_limits<double>::max();

// A clock-timer column recording run 1 on the simulated clock; ticks are
// delivered by hand after the clock was moved.
class ClockTimerTest : public TestSupport::RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The clock starts at a large reading, yet the tests expect recordings to begin at 0.0, so
        // the column's times count from the start of the recording and not from the clock's zero.
        clock = std::make_unique<Platform::SimulatedClock>(1'000'000'000'000);
    }
    void TearDown() override
    {
        // The column goes first, while the clock it was timed by and the repository still exist.
        column.reset();
        clock.reset();
        RepositoryTest::TearDown();
    }

    // Replaces the column of an earlier call and destroys it, so references and data set pointers
    // taken from that one must not be used afterwards. Tests with several cases call this per case
    // to start without old values.
    ZClockTimerMeasurement& MakeColumn(bool tracksRuns = true, bool fixedLength = false)
    {
        column = std::make_unique<ZClockTimerMeasurement>(QUuid::createUuid(), tracksRuns, fixedLength);
        return *column;
    }
    // Returns the data set being recorded, or null when the column does not track runs. State 1 is
    // a plain recording; the preview test passes 2. Each call within a test uses the same run id.
    ZDataSet* StartRecording(int state = 1)
    {
        column->SetRecordingState(runId, ZDataMeasurement::RunGroupType, 1, state, 0.0, false, kNoLimit, true);
        return column->GetRecordingDataSet();
    }
    void Tick(double milliseconds)
    {
        // The clock has to move before the callback runs, because the callback works out the due
        // values from the time it finds there.
        clock->AdvanceMilliseconds(milliseconds);
        column->OnTimerElapsed();
    }
    // Dereferences the recording data set, so it needs a started recording on a column that tracks
    // runs.
    std::vector<double> Times() const { return TestSupport::IndependentValues(*column->GetRecordingDataSet()); }

    std::unique_ptr<Platform::SimulatedClock> clock;
    std::unique_ptr<ZClockTimerMeasurement> column;
    QUuid runId = QUuid::createUuid();
};

void ExpectGrid(const std::vector<double>& times, double start, double period, std::size_t count)
{
    // A wrong count ends this helper before the loop, but the calling test goes on. Expected
    // values are computed as start plus index times period, so no rounding error adds up along the
    // grid.
    ASSERT_EQ(times.size(), count);
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], start + double(i) * period, 1e-9) << "value " << i;
}

TEST(ClockTimerConversions, MillisecondsRoundHalfAwayFromZeroAndSaturate)
{
    struct Case {
        double seconds;
        qint32 milliseconds;
    };
    // 0.0625 s is exactly 62.5 ms, a true half, so it shows the direction of rounding: 63 and -63.
    // 1e10 s would be 1e13 ms, far above the qint32 limit of 2,147,483,647, and is held at that
    // limit. NaN has no nearest limit and gives 0.
    const Case cases[] = {
        {0.1, 100},
        {0.0625, 63},
        {-0.0625, -63},
        {0.0004, 0},
        {1e10, std::numeric_limits<qint32>::max()},
        {-1e10, std::numeric_limits<qint32>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<qint32>::max()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZClockTimerBase::SecondsToMilliseconds(c.seconds), c.milliseconds) << c.seconds;
}

TEST_F(ClockTimerTest, TimerIntervalFollowsThePeriodButNeverBelowFiftyMilliseconds)
{
    struct Case {
        double period;
        int interval;
    };
    // A period of 0.01 s would ask for a 10 ms timer and is raised to 50 ms; the longer periods
    // pass through, with 62.5 ms rounded to 63.
    for (const Case& c : {Case{0.1, 100}, Case{0.01, 50}, Case{0.0625, 63}, Case{2.5, 2500}}) {
        MakeColumn();
        column->SetPeriod(c.period);
        StartRecording();
        EXPECT_EQ(column->GetTimerInterval(), c.interval) << c.period;
        EXPECT_TRUE(column->IsTimerActive());
        column->StopRecordingAt(kNoLimit);
        EXPECT_FALSE(column->IsTimerActive());
    }
}

TEST_F(ClockTimerTest, TicksAppendTheValuesThatBecameDue)
{
    struct Case {
        const char* what;
        double period;
        std::vector<double> tickDelays;
        std::size_t count;
    };
    // With a period of 0.1 s the last value equals the elapsed time: 0.0 and 0.1 after 100 ms.
    // With 0.01 s the first 50 ms tick already reaches 0.09, ahead of the clock, and the second
    // reaches 0.14. In the stall case 2.5 s have passed, which gives 0.0 to 2.5 in steps of 0.5.
    const std::vector<Case> cases = {
        {"first tick gives the start and one period", 0.1, {100}, 2},
        {"one more value per later tick", 0.1, {100, 100, 100}, 4},
        {"a short period gives ten values on the first 50 ms tick", 0.01, {50}, 10},
        {"and about five on each later one", 0.01, {50, 50}, 15},
        {"an early tick appends nothing", 0.5, {500, 200}, 2},
        {"a stall of 2 s catches up in one tick", 0.5, {500, 2000}, 6},
    };
    for (const Case& c : cases) {
        MakeColumn();
        column->SetPeriod(c.period);
        ASSERT_NE(StartRecording(), nullptr);
        for (double delay : c.tickDelays)
            Tick(delay);
        SCOPED_TRACE(c.what);
        ExpectGrid(Times(), 0.0, c.period, c.count);
    }
}

TEST_F(ClockTimerTest, TickCostDoesNotGrowWithTheValuesHeld)
{
    MakeColumn();
    column->SetPeriod(0.001);
    ZDataSet* dataSet = StartRecording();
    // A long run: one tick of a day's wall time.
    Tick(86'400'000.0);
    ASSERT_GE(dataSet->GetSampleCount(), 86'400'000u);
    // Still interval storages: the values are computed, not stored.
    EXPECT_TRUE(dataSet->HasUniformDependentInterval());
    // The first tick reached one period short of the elapsed 86,400.05 s;
    // the next 50 ms add fifty values.
    Tick(50);
    ZDataValue last;
    ASSERT_EQ(dataSet->GetLastDependentValue(last), ZDataResultCode::NoError);
    EXPECT_NEAR(last.ToDouble(), 86'400.099, 1e-6);
}

TEST_F(ClockTimerTest, PreviewedRecordingAppendsPendingValues)
{
    MakeColumn();
    // State 2 makes the column report a replay while it records. Its new values count as samples
    // at once but are not yet committed, hence the two different counts below.
    ZDataSet* dataSet = StartRecording(2);
    ASSERT_NE(dataSet, nullptr);
    EXPECT_TRUE(column->IsReplaying());
    Tick(100);
    EXPECT_EQ(dataSet->GetSampleCount(), 2u);
    EXPECT_LT(dataSet->GetCommittedSampleCount(), dataSet->GetSampleCount());
}

TEST_F(ClockTimerTest, ColumnWithoutRunsIgnoresRecording)
{
    MakeColumn(false);
    // Without run tracking the request must leave no trace: no data set, and a column that is not
    // running.
    EXPECT_EQ(StartRecording(), nullptr);
    EXPECT_FALSE(column->IsRunning());
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
}

TEST_F(ClockTimerTest, PushedValueBelowTheLastCutsBackRecoverably)
{
    MakeColumn();
    ZDataSet* dataSet = StartRecording();
    Tick(100);
    Tick(300);
    ASSERT_EQ(dataSet->GetSampleCount(), 5u);

    // The data set holds 0.0 to 0.4. Pushing 0.2 drops 0.3 and 0.4 and keeps the pushed time
    // itself, which leaves three values.
    ZData::ZDataReplayTimeUpdatedEventArgs back{ZDataValue(0.2)};
    column->OnClockTick(back);
    ExpectGrid(Times(), 0.0, 0.1, 3);
    // The cut values must stay restorable, whether as deleted blocks or as a transaction; either
    // form is accepted.
    EXPECT_TRUE(dataSet->HasDeletedBlocks() || dataSet->HasTransactions());

    // The same value again changes nothing.
    column->OnClockTick(back);
    ExpectGrid(Times(), 0.0, 0.1, 3);

    // A push ahead of the last value fills the gap on the grid: 0.3 to 0.6 are appended, which
    // makes seven values.
    ZData::ZDataReplayTimeUpdatedEventArgs forward{ZDataValue(0.6)};
    column->OnClockTick(forward);
    ExpectGrid(Times(), 0.0, 0.1, 7);
}

TEST_F(ClockTimerTest, PushWithoutTruncationHoldsTheClockUntilTheWallClockCatchesUp)
{
    MakeColumn();
    ZDataSet* dataSet = StartRecording();
    Tick(100);
    Tick(300);
    ASSERT_EQ(dataSet->GetSampleCount(), 5u);  // 0.0 .. 0.4

    // False keeps the values above 0.1 and only sets the time back. After 200 ms the time is 0.3,
    // still below the last value 0.4; after 400 ms it is 0.5, which becomes the sixth value.
    column->AdvanceToValue(ZDataValue(0.1), false);
    EXPECT_EQ(dataSet->GetSampleCount(), 5u);
    // Held for 0.3 s: ticks before then append nothing.
    Tick(200);
    EXPECT_EQ(dataSet->GetSampleCount(), 5u);
    Tick(200);
    EXPECT_EQ(dataSet->GetSampleCount(), 6u);
}

TEST_F(ClockTimerTest, UnusablePeriodsAreIgnored)
{
    MakeColumn();
    for (double period : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()}) {
        // SetPeriod returns true even though it drops the value, so callers cannot use the result
        // to tell whether the period was taken.
        EXPECT_TRUE(column->SetPeriod(period));
        EXPECT_DOUBLE_EQ(column->GetPeriod(), ZClockTimerMeasurement::DefaultPeriod) << period;
    }
}

TEST_F(ClockTimerTest, FixedLengthDataSetsAreNumberedAndKeepTheirEndWhenThePeriodChanges)
{
    MakeColumn(false, true);
    QUuid id;
    // The placeholder takes the group number, here 1. A length of 1.0 s at the default period
    // gives eleven values because both ends are included.
    column->CreateFixedLengthDataSet(id, QStringLiteral("Timer %1"), 1.0);
    ZDataSet* dataSet = column->GetDataSetByID(id);
    ASSERT_NE(dataSet, nullptr);
    EXPECT_EQ(dataSet->GetName(), QStringLiteral("Timer 1"));
    EXPECT_EQ(dataSet->GetDataGroupNumber(), 1);
    EXPECT_EQ(dataSet->GetDataGroupType(), ZClockTimerMeasurement::FixedLengthGroupType);
    EXPECT_EQ(column->GetNextGroupNumber(), 2);
    EXPECT_EQ(dataSet->GetSampleCount(), 11u);

    column->SetPeriod(0.1);
    EXPECT_EQ(dataSet->GetSampleCount(), 11u);
    // The end at 1.0 s is kept and the count adapts: 0.0, 0.25, 0.5, 0.75 and 1.0.
    column->SetPeriod(0.25);
    ExpectGrid(TestSupport::IndependentValues(*dataSet), 0.0, 0.25, 5);
    EXPECT_DOUBLE_EQ(column->GetResolution(), 1e-8);

    QUuid second;
    column->CreateFixedLengthDataSet(second, QStringLiteral("Plain"));
    ASSERT_NE(column->GetDataSetByID(second), nullptr);
    EXPECT_EQ(column->GetDataSetByID(second)->GetName(), QStringLiteral("Plain"));
}

TEST_F(ClockTimerTest, ColumnTrackingRunsMakesNoFixedLengthDataSet)
{
    MakeColumn(true, true);
    const QUuid untouched = QUuid::createUuid();
    QUuid id = untouched;
    // Run tracking takes precedence over the fixed length flag. The id passed in is left as it
    // was, so a caller that starts with a null id can see that nothing was made.
    column->CreateFixedLengthDataSet(id, QStringLiteral("Timer %1"), 1.0);
    EXPECT_EQ(id, untouched);
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
    EXPECT_DOUBLE_EQ(column->GetResolution(), ZClockTimerMeasurement::DefaultPeriod);
}

TEST_F(ClockTimerTest, XmlKeepsThePeriodAndReadsTheMillisecondForm)
{
    MakeColumn(false, true);
    column->SetPeriod(0.25);
    QUuid id;
    column->CreateFixedLengthDataSet(id, QStringLiteral("T%1"), 0.5);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Column"));
    column->SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("PeriodIsDouble")), QStringLiteral("TRUE"));
    EXPECT_EQ(element.attribute(QStringLiteral("Period")), QStringLiteral("0.25"));
    EXPECT_EQ(element.attribute(QStringLiteral("NextGroupNumber")), QStringLiteral("2"));

    ZClockTimerMeasurement loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_DOUBLE_EQ(loaded.GetPeriod(), 0.25);
    EXPECT_FALSE(loaded.TracksRuns());
    EXPECT_TRUE(loaded.UsesFixedLengthDataSets());
    EXPECT_EQ(loaded.GetNextGroupNumber(), 2);
    EXPECT_EQ(loaded.GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1);

    // Without the flag, or with it set to FALSE, the period is read as milliseconds: 250 becomes
    // 0.25 s and 1500 becomes 1.5 s. With TRUE it is read as seconds.
    struct Case {
        const char* periodIsDouble;
        const char* period;
        double expected;
    };
    // A missing or zero period keeps the load constructor's period.
    for (const Case& c : {Case{nullptr, "250", 0.25}, Case{nullptr, nullptr, 1.0}, Case{"TRUE", "0", 1.0},
                          Case{"TRUE", "nan", 1.0}, Case{"FALSE", "1500", 1.5}}) {
        // All cases share one element, so both attributes are cleared first; otherwise a case that
        // leaves one out would read the value of the case before.
        element.removeAttribute(QStringLiteral("PeriodIsDouble"));
        element.removeAttribute(QStringLiteral("Period"));
        if (c.periodIsDouble != nullptr)
            element.setAttribute(QStringLiteral("PeriodIsDouble"), QString::fromLatin1(c.periodIsDouble));
        if (c.period != nullptr)
            element.setAttribute(QStringLiteral("Period"), QString::fromLatin1(c.period));
        ZClockTimerMeasurement legacy;
        legacy.LoadFromXml(element);
        EXPECT_DOUBLE_EQ(legacy.GetPeriod(), c.expected) << (c.period != nullptr ? c.period : "missing");
    }
}

}  // namespace

}  // namespace ZClockTimerMeasurementTests

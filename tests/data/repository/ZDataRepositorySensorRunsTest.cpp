// What the repository answers and does over real sensor columns and their
// runs: the replay clock's wait for first data, the data-group look-ups.
#include "data/repository/SensorColumnsFixture.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QList>

#include <cfloat>
#include <vector>

namespace TestSupport {
namespace {

// A column whose wait for its first data the test sets, with a data group
// of its own.
class WaitingColumn final : public TestColumn {
public:
    using ZDataSource::SetReady;
    using ZDataSource::SetWaitingForReady;
    // Answers with the field, so each test can give a column its own group type or leave it
    // without one.
    int GetDefaultDataGroupType() const override { return dataGroupType; }

    int dataGroupType = NoDataGroupType;
};

class SensorRunsTest : public SensorColumnsTest {
protected:
    void SetUp() override
    {
        SensorColumnsTest::SetUp();
        timer = repository->GetDataTimerObject();
        ASSERT_NE(timer, nullptr);
        // On its own timer: a clock following a sensor ticks with its data.
        timer->SetFreeRunning(true);
    }

    // Hands over four doubles with a count of 2: the count is of pairs, not of single numbers. One
    // block is enough to make a waiting column ready.
    static void DeliverBlock(FakeHardwareMeasurement& measurement)
    {
        const double block[] = {0.0, 1.0, 0.1, 2.0};
        measurement.Deliver(block, 2);
    }

    ZDataTimer* timer = nullptr;
};

TEST_F(SensorRunsTest, ALimitedRecordingStartsTheClockWhenTheLastColumnHasData)
{
    // The limit of 5.0 is what makes the clock wait. With DBL_MAX, as in the next test, it runs
    // from the start.
    repository->StartRecording(1, 1, QString(), 1, 0.0, false, 5.0);
    for (ZSensorMeasurement* column : columns) {
        EXPECT_TRUE(column->IsWaitingForReady());
        EXPECT_FALSE(column->IsReady());
    }
    EXPECT_FALSE(timer->IsTimerActive());

    DeliverBlock(force);
    // One column with data is not enough: the clock stays still until the second one has reported
    // as well.
    EXPECT_TRUE(columns[0]->IsReady());
    EXPECT_FALSE(columns[1]->IsReady());
    EXPECT_FALSE(timer->IsTimerActive());

    DeliverBlock(position);
    EXPECT_TRUE(columns[1]->IsReady());
    EXPECT_TRUE(timer->IsTimerActive());
    repository->StopRecording();
}

TEST_F(SensorRunsTest, AnUnlimitedRecordingRunsTheClockAtOnceAndKeepsItRunning)
{
    repository->StartRecording(1, 1, QString(), 1, 0.0, false, DBL_MAX);
    EXPECT_TRUE(timer->IsTimerActive());
    DeliverBlock(force);
    DeliverBlock(position);
    EXPECT_TRUE(timer->IsTimerActive());
    repository->StopRecording();
    EXPECT_FALSE(timer->IsTimerActive());
}

TEST_F(SensorRunsTest, AHarvestWaitsForNoData)
{
    std::vector<Drosk::ISensor*> sensors{&sensor};
    repository->StartHarvest(QVector<Drosk::ISensor*>(sensors.begin(), sensors.end()), 2, QString());
    for (ZSensorMeasurement* column : columns)
        EXPECT_FALSE(column->IsWaitingForReady());
    repository->StopRecording();
}

TEST_F(SensorRunsTest, OnlyTheLastWaitingColumnToReportStartsTheClock)
{
    // The state is set on the timer directly, with a limit of 10.0, and the clock is then halted.
    // No StartRecording is involved, so only OnSourceReady can set the clock going.
    timer->SetRecordingState(QUuid::createUuid(), 1, 1, 1, 0.0, false, 10.0, true);
    timer->SetRunning(false);
    ASSERT_FALSE(timer->IsTimerActive());
    auto* first = Add<WaitingColumn>();
    auto* second = Add<WaitingColumn>();
    first->SetWaitingForReady(true);
    second->SetWaitingForReady(true);

    // The flag is set before the report, so that the repository, when called, finds this column
    // ready and only the second still waiting.
    first->SetReady(true);
    repository->OnSourceReady(first);
    EXPECT_FALSE(timer->IsTimerActive());
    second->SetReady(true);
    repository->OnSourceReady(second);
    EXPECT_TRUE(timer->IsTimerActive());
    // With nobody waiting every call keeps it running.
    repository->OnSourceReady(second);
    EXPECT_TRUE(timer->IsTimerActive());
    // The recording was begun on the timer itself, so it is ended there and not through
    // StopRecording.
    timer->StopRecordingAt(DBL_MAX);
}

TEST_F(SensorRunsTest, DataGroupLookUpsAnswerFromTheRunDataSets)
{
    repository->StartRecording(1, 3, QString(), 1, 0.0, false, DBL_MAX);
    // Read while the run still records, since it is the current run that is asked for.
    const QUuid run = repository->GetCurrentRunId();
    DeliverBlock(force);
    repository->StopRecording();
    const QUuid sensorColumn = columns[0]->GetEUID();
    auto* grouped = Add<WaitingColumn>();
    grouped->dataGroupType = 9;
    auto* ungrouped = Add<WaitingColumn>();

    EXPECT_EQ(repository->GetDataSetIdForGroup(sensorColumn, 1, 3), run);
    EXPECT_TRUE(repository->GetDataSetIdForGroup(sensorColumn, 1, 4).isNull());
    EXPECT_TRUE(repository->GetDataSetIdForGroup(QUuid::createUuid(), 1, 3).isNull());

    // A token's group comes from its run data set if the column has one, here type 1 and number 3.
    // The column of another kind answers with its own type 9 and number -1. An unknown column, or
    // a sensor column without that data set, gives 4095 and -1.
    const struct {
        ZDataToken token;
        int type;
        int number;
        const char* what;
    } tokens[] = {
        {ZDataToken(sensorColumn, run, 1000, -1), 1, 3, "a run data set"},
        {ZDataToken(sensorColumn, QUuid::createUuid(), 1000, -1), 4095, -1, "a data set the column lacks"},
        {ZDataToken(grouped->GetEUID(), QUuid(), 1001, -1), 9, -1, "another kind: its own type"},
        {ZDataToken(QUuid::createUuid(), run, 1000, -1), 4095, -1, "an unknown column"},
    };
    for (const auto& c : tokens) {
        // No row expects 0 for either value, so a call that left its outputs untouched would fail.
        int type = 0;
        int number = 0;
        repository->GetDataGroupOfToken(c.token, type, number);
        EXPECT_EQ(type, c.type) << c.what;
        EXPECT_EQ(number, c.number) << c.what;
    }

    const struct {
        QUuid euid;
        QList<int> types;
        const char* what;
    } sources[] = {
        {sensorColumn, {1}, "the types of its data sets"},
        {grouped->GetEUID(), {9}, "its own type"},
        {ungrouped->GetEUID(), {}, "no data group"},
        {QUuid::createUuid(), {}, "an unknown column"},
    };
    for (const auto& c : sources) {
        // Starts with an entry no row expects: the call must replace the list, not append to it,
        // and must empty it even for an unknown column.
        QList<int> types{42};
        repository->GetDataGroupsOfSource(c.euid, types);
        EXPECT_EQ(types, c.types) << c.what;
    }
}

// A follower time column made for a display while a run records (a graph
// opened mid-run) records into that run like the columns that were there at
// the start, and stops with them: its run data set is not left marked live.
TEST_F(SensorRunsTest, AFollowerMadeDuringARecordingStopsWithTheRun)
{
    repository->StartRecording(1, 1, QString(), 1, 0.0, false, DBL_MAX);
    const QUuid run = repository->GetCurrentRunId();
    DeliverBlock(force);
    auto* follower = dynamic_cast<ZIndependentMeasurement*>(
        repository->CreateIndependentMeasurement(ZData::IIndependentMeasurement::TimeKind, nullptr));
    ASSERT_NE(follower, nullptr);
    // The token names the running run's data set. Tied to it, the follower must hold a live set
    // under the same run id, and that set must be the one it records into.
    follower->AddAssociation(ZDataToken(columns[0]->GetEUID(), run, ZDataSourceType::SensorMeasurement, -1));
    ZDataSet* set = follower->GetDataSetByID(run);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->IsLive());
    EXPECT_EQ(follower->GetRecordingDataSet(), set);

    repository->StopRecording();
    // The set itself outlives the stop: it loses its live mark, and the follower lets go of it as
    // its recording set.
    EXPECT_FALSE(set->IsLive());
    EXPECT_EQ(follower->GetRecordingDataSet(), nullptr);
}

}  // namespace
}  // namespace TestSupport

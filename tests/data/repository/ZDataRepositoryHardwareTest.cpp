/*
 * Raises hardware events on a fake device and checks what the repository does to its registry in
 * response. An event carries a measurement; the column factory supplies its EUID and its column,
 * and records which columns are attached. The tests compare that record with the live and deleted
 * columns of the repository. Events can also come from another thread: an addition then waits in
 * the queue of the repository's thread, while a query waits a limited time for an answer. Queued
 * work runs only while the test processes events.
 */
#include "data/repository/RepositoryFixture.h"
#include "data/repository/RunColumns.h"

#include "data/repository/IHardwareColumns.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/api/IDrosk.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <atomic>
#include <thread>

namespace TestSupport {
namespace {

// Stands for a hardware measurement; the repository only passes it on.
struct FakeMeasurement {
    QUuid euid = QUuid::createUuid();
    // False makes MakeSensorColumn return null, which plays a measurement that no column can be
    // made for.
    bool attachable = true;
    // The result is only a handle: no IMeasurement object lies behind it, so nothing may be called
    // through it. It has to go back through From before any member is read.
    Drosk::IMeasurement* Face() { return reinterpret_cast<Drosk::IMeasurement*>(this); }
    static FakeMeasurement* From(Drosk::IMeasurement* m) { return reinterpret_cast<FakeMeasurement*>(m); }
};

// Makes logging sensor columns and records attach and detach calls.
class FakeHardwareColumns final : public IHardwareColumns {
public:
    QUuid GetMeasurementEuid(Drosk::IMeasurement* m) const override { return FakeMeasurement::From(m)->euid; }
    ZDataSource* MakeSensorColumn(Drosk::IMeasurement* m) override
    {
        // Returns before anything is recorded, so a refused measurement leaves no entry in
        // attached.
        if (!FakeMeasurement::From(m)->attachable)
            return nullptr;
        // The column takes the measurement's EUID, which is what lets the tests find it with
        // FindDataSource(m.euid).
        auto* column = new RunColumn(QStringLiteral("S"), log, ZDataSourceType::SensorMeasurement, true,
                                     GetMeasurementEuid(m));
        attached[column] = m;
        return column;
    }
    bool AttachMeasurement(ZDataSource* column, Drosk::IMeasurement* m) override
    {
        // One entry per column: attaching another measurement replaces the earlier one.
        attached[column] = m;
        return true;
    }
    void DetachMeasurement(ZDataSource* column) override { attached.remove(column); }
    void RaiseSensorMeasurementEvent(ZDataSource*) override { log.append(QStringLiteral("sensor event")); }
    Drosk::IMeasurement* GetHardwareMeasurement(ZDataSource* column) const override
    {
        return attached.value(column, nullptr);
    }
    // Ignores the sensor asked about and answers with the list the test filled in.
    QList<QUuid> GetSensorMeasurementEuids(Drosk::ISensor*) const override { return sensorEuids; }

    QStringList log;
    QHash<ZDataSource*, Drosk::IMeasurement*> attached;
    QList<QUuid> sensorEuids;
};

class HardwareEventsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        repository->BindHardware(&hardware, &columns);
    }
    void Add(FakeMeasurement& m, bool reconnected = false)
    {
        // These arguments die when the function returns, yet the repository may act on the event
        // later from its queue. What it needs afterwards must be taken from them during the event.
        Drosk::MeasurementAddedEventArgs args(m.Face(), reconnected);
        hardware.MeasurementAdded.Raise(hardware, args);
    }
    void Remove(FakeMeasurement& m, bool kept)
    {
        Drosk::MeasurementRemovedEventArgs args(m.Face(), kept);
        hardware.MeasurementRemoved.Raise(hardware, args);
    }
    bool Query(FakeMeasurement& m)
    {
        Drosk::MeasurementQueryEventArgs args(m.Face());
        hardware.MeasurementQuery.Raise(hardware, args);
        // The handler answers by writing into the arguments, so the answer can be read only once
        // Raise has returned.
        return args.answer;
    }
    // Runs the repository's thread's queue until the condition holds.
    template <class Condition>
    bool ProcessUntil(Condition condition)
    {
        QElapsedTimer clock;
        clock.start();
        // Gives up after about 5000 ms, so an event that never arrives fails the test and does not
        // hang it. The condition is evaluated once more at the end, so one met in the last pass
        // still counts.
        while (!condition() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    FakeDrosk hardware;
    FakeHardwareColumns columns;
};

TEST_F(HardwareEventsTest, AMeasurementKeptAwayGetsItsOldColumnBackWhenReconnected)
{
    FakeMeasurement m;
    Add(m);
    ZDataSource* column = repository->FindDataSource(m.euid);
    ASSERT_NE(column, nullptr);
    // Deletion by hand is refused while the measurement is attached, and the steps below rely on
    // the column still being there.
    EXPECT_FALSE(repository->DeleteDataSource(m.euid, true));

    Remove(m, true);
    EXPECT_EQ(repository->FindDeletedDataSource(m.euid), column);
    EXPECT_FALSE(columns.attached.contains(column));

    // The pointer is compared, not just the EUID, so a new column made under the same EUID would
    // fail here.
    Add(m, true);
    EXPECT_EQ(repository->FindDataSource(m.euid), column);
    EXPECT_TRUE(columns.attached.contains(column));

    // This column reports no data sets, so a removal for good takes it out of both the live and
    // the deleted list.
    Remove(m, false);
    EXPECT_EQ(repository->FindDataSource(m.euid), nullptr);
    EXPECT_EQ(repository->FindDeletedDataSource(m.euid), nullptr);
}

TEST_F(HardwareEventsTest, AMeasurementRemovedForGoodLeavesAColumnHoldingARunAsARecordedColumn)
{
    struct Case {
        const char* what;
        int dataSets;
        bool staysListed;
    };
    const Case cases[] = {
        {"a recorded run", 1, true},
        {"nothing recorded", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new measurement brings a new EUID, so the column that stays listed after the first row
        // cannot be found in the second.
        FakeMeasurement m;
        Add(m);
        auto* column = static_cast<RunColumn*>(repository->FindDataSource(m.euid));
        ASSERT_NE(column, nullptr);
        // Set by hand to stand for recorded runs; nothing is recorded here.
        column->dataSetCount = c.dataSets;

        Remove(m, false);
        // Only addresses are compared, so the check does not need the column to exist after its
        // removal.
        EXPECT_EQ(repository->FindDataSource(m.euid) == column, c.staysListed);
        EXPECT_EQ(repository->FindDeletedDataSource(m.euid), nullptr);
        // The measurement is about to be freed: the recorded column no
        // longer reads it.
        if (c.staysListed) {
            EXPECT_FALSE(columns.attached.contains(column));
        }
    }
}

// One live column per EUID: a measurement that arrives for a live column of
// its EUID (a recorded column kept without its measurement, a measurement
// shown again, a sensor that announces its measurements once more) takes
// that column or none, never a second.
TEST_F(HardwareEventsTest, AMeasurementForALiveColumnOfItsEuidMakesNoSecondColumn)
{
    enum class Before { KeptWithoutMeasurement, BoundToIt, BoundToAnother };
    struct Case {
        const char* what;
        Before before;
        // False means the column must keep the measurement it already has.
        bool arrivingIsBound;
    };
    const Case cases[] = {
        {"a recorded column kept without its measurement", Before::KeptWithoutMeasurement, true},
        {"the same measurement announced again", Before::BoundToIt, true},
        {"a column fed by another measurement of the EUID", Before::BoundToAnother, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMeasurement first;
        Add(first);
        auto* column = static_cast<RunColumn*>(repository->FindDataSource(first.euid));
        ASSERT_NE(column, nullptr);
        // Lets the column survive the removal for good in the first row. With 0 it would be
        // dropped, and the arrival would make a new column instead of taking this one.
        column->dataSetCount = 1;
        FakeMeasurement arriving;
        // Two separate measurement objects share one EUID, so the attached pointer tells which of
        // them the column took.
        arriving.euid = first.euid;
        FakeMeasurement* announced = &arriving;
        if (c.before == Before::KeptWithoutMeasurement)
            Remove(first, false);
        else if (c.before == Before::BoundToIt)
            announced = &first;
        // Taken after the removal in the first row, so the comparison measures the arrival alone.
        const qsizetype sources = repository->GetDataSources().size();

        Add(*announced);
        EXPECT_EQ(repository->GetDataSources().size(), sources);
        EXPECT_EQ(repository->FindDataSource(first.euid), column);
        // Row by row the column ends up with arriving, with first because it was announced again,
        // and with first because the arrival was turned away.
        EXPECT_EQ(columns.attached.value(column), c.arrivingIsBound ? announced->Face() : first.Face());
    }
}

TEST_F(HardwareEventsTest, ColumnsLetGoOfTheManagersMeasurementsWhenItGoes)
{
    FakeMeasurement kept;
    FakeMeasurement removed;
    Add(kept);
    Add(removed);
    Remove(removed, true);
    // The kept removal has already detached one column, so one attachment is left for
    // UnbindHardware to release.
    ASSERT_EQ(columns.attached.size(), 1);
    repository->UnbindHardware();
    EXPECT_TRUE(columns.attached.isEmpty());
    // Unbinding detaches the column but does not delete it.
    EXPECT_NE(repository->FindDataSource(kept.euid), nullptr);
}

TEST_F(HardwareEventsTest, AMeasurementThatCannotBeAttachedLeavesNoColumn)
{
    FakeMeasurement m;
    m.attachable = false;
    Add(m);
    // The deleted list is checked as well, since a column put aside there would not show in the
    // live lookup.
    EXPECT_EQ(repository->GetDeletedDataSource(m.euid), nullptr);
    EXPECT_EQ(repository->FindDataSource(m.euid), nullptr);
}

TEST_F(HardwareEventsTest, RemovalQueriesRefuseColumnsInUseOrHoldingDataSets)
{
    FakeMeasurement unknown;
    // Without a column there is nothing to protect, so the answer is yes.
    EXPECT_TRUE(Query(unknown));
    FakeMeasurement m;
    Add(m);
    auto* column = static_cast<RunColumn*>(repository->FindDataSource(m.euid));
    EXPECT_TRUE(Query(m));
    column->IncrementUseCount();
    EXPECT_FALSE(Query(m));
    // Lowered again so that the next refusal rests on the data set alone.
    column->DecrementUseCount();
    column->dataSetCount = 1;
    EXPECT_FALSE(Query(m));

    // The first id has no column and would be allowed; the second holds a data set. One refusal
    // among a sensor's measurements is enough to refuse the whole sensor.
    columns.sensorEuids = {unknown.euid, m.euid};
    Drosk::SensorQueryEventArgs sensorQuery(nullptr);
    hardware.SensorQuery.Raise(hardware, sensorQuery);
    EXPECT_FALSE(sensorQuery.answer);
}

TEST_F(HardwareEventsTest, EventsFromAnotherThreadChangeTheRegistryOnlyOnTheRepositorysThread)
{
    FakeMeasurement m;
    std::atomic<bool> raised{false};
    std::thread poller([&] {
        Add(m);
        raised = true;
    });
    // This thread sits in join and runs no queue, so Add must return without waiting for it; a
    // blocking hand-over would deadlock here.
    poller.join();
    EXPECT_TRUE(raised);
    // Nothing changed while this thread did not run its queue.
    EXPECT_EQ(repository->FindDataSource(m.euid), nullptr);
    EXPECT_TRUE(ProcessUntil([&] { return repository->FindDataSource(m.euid) != nullptr; }));

    // A query from the poller is answered here while this thread runs its
    // queue.
    auto* column = static_cast<RunColumn*>(repository->FindDataSource(m.euid));
    column->dataSetCount = 1;
    // -1 means not answered yet, 0 is a refusal and 1 a consent.
    std::atomic<int> answer{-1};
    std::thread asker([&] { answer = Query(m) ? 1 : 0; });
    // The queue has to run before the join. Joining first would leave the question unanswered
    // until the wait ran out.
    EXPECT_TRUE(ProcessUntil([&] { return answer.load() != -1; }));
    asker.join();
    EXPECT_EQ(answer.load(), 0);
}

TEST_F(HardwareEventsTest, AQueryWhileTheRepositorysThreadWaitsOnTheHardwareTimesOutWithFalse)
{
    FakeMeasurement m;
    Add(m);
    repository->SetQueryWaitMilliseconds(50);
    // Starts as true so that the false must come from the query. The column is unused and holds no
    // data sets, so an answer given by this thread would be true; false can only mean that the
    // wait ended.
    bool answer = true;
    // This thread blocks on the poller, as a data-engine call into the
    // hardware would: the query must not wait for it.
    std::thread asker([&] { answer = Query(m); });
    asker.join();
    EXPECT_FALSE(answer);
    // The late question runs harmlessly and the column stays.
    QCoreApplication::processEvents();
    EXPECT_NE(repository->FindDataSource(m.euid), nullptr);
}

}  // namespace
}  // namespace TestSupport

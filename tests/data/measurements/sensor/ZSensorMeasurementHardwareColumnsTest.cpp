// The repository's hardware handlers over real sensor columns: the hardware
// raises its measurement events and the registry gains, hides, shows and
// drops sensor columns bound to the hardware measurements.
#include "data/measurements/sensor/ZSensorMeasurementHardwareColumns.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/measurements/sensor/SensorMeasurementFixture.h"
#include "hardware/api/FakeDrosk.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <atomic>
#include <thread>

namespace TestSupport {
namespace {

// Counts a column's connection notices.
struct ConnectionNotices : ZEventHandlerHost {
    // The handlers keep the address of this object, so it has to stay where it was built while the
    // column can still raise.
    explicit ConnectionNotices(ZSensorMeasurement& column)
    {
        using Delegate = ZTwoArgDelegate<ConnectionNotices, ConnectionNotices, ZData::ISensorMeasurement&,
                                         ZData::ZSensorMeasurementEventArgs&>;
        column.ZSensorConnected.AddHandler(Delegate(this, &ConnectionNotices::OnConnected));
        column.ZSensorDisconnected.AddHandler(Delegate(this, &ConnectionNotices::OnDisconnected));
    }
    void OnConnected(ZData::ISensorMeasurement&, ZData::ZSensorMeasurementEventArgs&) { lines.append("on"); }
    void OnDisconnected(ZData::ISensorMeasurement&, ZData::ZSensorMeasurementEventArgs&) { lines.append("off"); }
    // Texts in order of arrival, so a test can check the sequence and that nothing was raised
    // twice.
    QStringList lines;
};

class SensorHardwareEvents : public SensorMeasurementFixture {
protected:
    // From here on an event raised on the fake hardware reaches the repository's handlers, which
    // make and bind columns through the columns member.
    SensorHardwareEvents() { repository.BindHardware(&drosk, &columns); }
    // The columns go before the hardware measurements they are bound to.
    ~SensorHardwareEvents() override
    {
        // Unbinding comes first so that no hardware event is handled while columns are removed.
        // The loop is needed because the repository is a base class member and outlives second and
        // elsewhere. It names all three measurements, added or not, so both calls must accept an
        // id without a column.
        repository.UnbindHardware();
        for (const FakeHardwareMeasurement* m : {&hardware, &second, &elsewhere}) {
            repository.MarkDataSourceDeleted(m->uuid, false);
            repository.RemoveDeletedDataSource(m->uuid);
        }
    }

    void Add(FakeHardwareMeasurement& m, bool reconnected = false)
    {
        Drosk::MeasurementAddedEventArgs args(&m, reconnected);
        drosk.MeasurementAdded.Raise(drosk, args);
    }
    // With kept true the column moves to the deleted ones and can come back; with false neither
    // lookup finds it afterwards.
    void Remove(FakeHardwareMeasurement& m, bool kept)
    {
        Drosk::MeasurementRemovedEventArgs args(&m, kept);
        drosk.MeasurementRemoved.Raise(drosk, args);
    }
    // The handlers write their verdict into the event arguments, so it must be settled when Raise
    // returns, also when the question comes from another thread.
    bool MayRemove(FakeHardwareMeasurement& m)
    {
        Drosk::MeasurementQueryEventArgs args(&m);
        drosk.MeasurementQuery.Raise(drosk, args);
        return args.answer;
    }
    bool MayRemove(FakeSensor& s)
    {
        Drosk::SensorQueryEventArgs args(&s);
        drosk.SensorQuery.Raise(drosk, args);
        return args.answer;
    }
    // Finds live columns; a hidden one gives null here and is reached through
    // FindDeletedDataSource.
    ZSensorMeasurement* ColumnOf(const FakeHardwareMeasurement& m) const
    {
        return dynamic_cast<ZSensorMeasurement*>(repository.FindDataSource(m.uuid));
    }
    template <class Condition>
    static bool ProcessUntil(Condition condition)
    {
        // Runs this thread's event queue in slices of up to 10 ms until the condition holds or 5
        // seconds are over. The condition is asked once more at the end, so one met by the last
        // slice still counts.
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    FakeDrosk drosk;
    ZSensorMeasurementHardwareColumns columns;
    // A second measurement of the sensor, and one of another sensor.
    FakeHardwareMeasurement second{&sensor};
    FakeSensor other;
    FakeHardwareMeasurement elsewhere{&other};
};

TEST_F(SensorHardwareEvents, AnAddedMeasurementGetsABoundSensorColumnThatComesBackAfterAKeptRemoval)
{
    Add(hardware);
    ZSensorMeasurement* column = ColumnOf(hardware);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetHardwareMeasurement(), &hardware);
    EXPECT_EQ(column->GetLongName(), hardware.name);
    EXPECT_EQ(column->GetSymbolName(), hardware.symbol);

    // Subscribed after the column was bound, so the single "on" expected below comes from the mask
    // change and not from the binding.
    ConnectionNotices notices(*column);
    Drosk::MeasurementEventArgs changed(&hardware);
    drosk.MeasurementMaskChanged.Raise(drosk, changed);
    EXPECT_EQ(notices.lines, QStringList{"on"});

    Remove(hardware, true);
    EXPECT_EQ(repository.FindDataSource(hardware.uuid), nullptr);
    EXPECT_EQ(repository.FindDeletedDataSource(hardware.uuid), column);
    EXPECT_EQ(column->GetHardwareMeasurement(), nullptr) << "a hidden column lets go of the hardware";

    // The second argument marks the measurement as reconnected; the column pointer from before the
    // removal must be the one found again.
    Add(hardware, true);
    EXPECT_EQ(ColumnOf(hardware), column) << "the old column, not a new one";
    EXPECT_EQ(column->GetHardwareMeasurement(), &hardware);

    Remove(hardware, false);
    EXPECT_EQ(repository.FindDataSource(hardware.uuid), nullptr);
    EXPECT_EQ(repository.FindDeletedDataSource(hardware.uuid), nullptr);
}

TEST_F(SensorHardwareEvents, AShownMeasurementBindsItsHiddenColumnAgain)
{
    Add(hardware);
    ZSensorMeasurement* column = ColumnOf(hardware);
    ASSERT_NE(column, nullptr);
    Remove(hardware, true);
    ASSERT_EQ(column->GetHardwareMeasurement(), nullptr);

    // This time no added event is raised: the shown event alone has to bring the column back and
    // bind it.
    Drosk::MeasurementEventArgs shown(&hardware);
    drosk.MeasurementShown.Raise(drosk, shown);
    EXPECT_EQ(ColumnOf(hardware), column);
    EXPECT_EQ(column->GetHardwareMeasurement(), &hardware);
}

TEST_F(SensorHardwareEvents, RemovalQueriesRefuseTheSensorWhoseColumnHoldsARun)
{
    Add(hardware);
    Add(second);
    Add(elsewhere);
    EXPECT_TRUE(MayRemove(hardware));
    EXPECT_TRUE(MayRemove(sensor));

    ZSensorMeasurement* column = ColumnOf(second);
    ASSERT_NE(column, nullptr);
    // The run is stopped at once, but its data set remains. It is the stored run that refuses the
    // removal, not a recording in progress. The sensor is refused because one of its two columns
    // holds a run, although the other is free.
    column->SetRecordingState(QUuid::createUuid(), ZDataMeasurement::RunGroupType, 1, 1, 0.0, false, 0.0, true);
    column->StopRecording();
    EXPECT_TRUE(MayRemove(hardware)) << "only the column with the run is held";
    EXPECT_FALSE(MayRemove(second));
    EXPECT_FALSE(MayRemove(sensor));
    EXPECT_TRUE(MayRemove(other));

    // A column no longer bound to the sensor no longer holds it.
    Remove(second, true);
    EXPECT_TRUE(MayRemove(sensor));
}

TEST_F(SensorHardwareEvents, ASensorConnectingOrPutBackIsHeardByItsLiveColumnsOnly)
{
    Add(hardware);
    Add(second);
    Add(elsewhere);
    ConnectionNotices first(*ColumnOf(hardware));
    // The listener must be attached before the removal, since ColumnOf answers null for a hidden
    // column.
    ConnectionNotices hidden(*ColumnOf(second));
    ConnectionNotices unrelated(*ColumnOf(elsewhere));
    Remove(second, true);

    Drosk::SensorEventArgs args(&sensor);
    drosk.SensorConnected.Raise(drosk, args);
    // The second event is a reattachment, yet "off" is expected: the notice follows the connection
    // state at that moment, not the kind of event.
    sensor.connected = false;
    drosk.SensorReattached.Raise(drosk, args);
    EXPECT_EQ(first.lines, (QStringList{"on", "off"}));
    EXPECT_TRUE(hidden.lines.isEmpty()) << "a hidden column is not bound to the sensor";
    EXPECT_TRUE(unrelated.lines.isEmpty());
}

TEST_F(SensorHardwareEvents, ASensorChangeGivesItsColumnsTheirChannelTexts)
{
    interface.channelText = QStringLiteral("CH 7");
    Add(hardware);
    Add(second);
    Add(elsewhere);
    // The texts change after the columns were bound, so the columns still hold the earlier ones
    // until the name event. An empty text falls back to the interface's "CH 7", while the other
    // sensor's column keeps "1" instead of taking "9".
    hardware.channelText = QStringLiteral("3");
    second.channelText.clear();
    elsewhere.channelText = QStringLiteral("9");

    Drosk::SensorEventArgs args(&sensor);
    drosk.SensorNameChanged.Raise(drosk, args);
    EXPECT_EQ(ColumnOf(hardware)->GetChannelIDName(), QStringLiteral("3"));
    EXPECT_EQ(ColumnOf(second)->GetChannelIDName(), QStringLiteral("CH 7")) << "the interface's text without its own";
    EXPECT_EQ(ColumnOf(elsewhere)->GetChannelIDName(), QStringLiteral("1")) << "another sensor's column is left";
    // Both measurements of one kind now sit on other channels.
    EXPECT_TRUE(ColumnOf(hardware)->GetShowChannelIDName());
    EXPECT_TRUE(ColumnOf(second)->GetShowChannelIDName());
}

TEST_F(SensorHardwareEvents, AMeasurementAddedOnThePollingThreadIsBoundOnTheRepositorysThread)
{
    // The poller is joined before this thread runs its queue, so the column cannot exist yet. The
    // event arguments lived on the poller's stack and are gone by the time the binding is done.
    std::thread poller([this] { Add(hardware); });
    poller.join();
    EXPECT_EQ(ColumnOf(hardware), nullptr) << "nothing changes before this thread runs its queue";
    ASSERT_TRUE(ProcessUntil([this] { return ColumnOf(hardware) != nullptr; }));
    EXPECT_EQ(ColumnOf(hardware)->GetHardwareMeasurement(), &hardware);

    // The sensor query from the poller is answered here while this thread
    // runs its queue; a time-out would answer false, so the wait is generous
    // for slow (instrumented) builds.
    repository.SetQueryWaitMilliseconds(5000);
    // Stays at -1 until answered, so a refusal (0) can be told from no answer yet. It is atomic
    // because the asker writes it while this thread polls.
    std::atomic<int> answer{-1};
    std::thread asker([this, &answer] { answer = MayRemove(sensor) ? 1 : 0; });
    // This thread must run its queue before it joins: the asker waits for an answer that is given
    // here, and joining first would leave both waiting until the query times out.
    EXPECT_TRUE(ProcessUntil([&answer] { return answer.load() != -1; }));
    asker.join();
    EXPECT_EQ(answer.load(), 1);
}

}  // namespace
}  // namespace TestSupport

/*
 * Raises hardware events on fakes and checks what the shim makes of them: its sensor and
 * measurement records, its digital port count and the messages it sends to the page. A
 * disconnection may first wait in a queue that a timer empties, so those tests either fire the
 * timer by hand or run the event loop. The thread tests check that an event raised on another
 * thread is handled on the thread that built the shim, or is dropped when that thread has no
 * queue. Messages pile up in the fake page, so tests clear them before the step they want to
 * check.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/engine/shim/ShimFakes.h"
#include "app/engine/PostAndWait.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZTimer.h"
#include "hardware/api/FakeHardwareMeasurement.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <thread>

namespace {

using ShimTestSupport::FakeShimChannel;
using ShimTestSupport::FakeShimInterface;
using ShimTestSupport::FakeShimSensor;
using ShimTestSupport::ShimFixture;

using ShimTestSupport::kAnalog;
using ShimTestSupport::kDigital;

class ShimSensorEvents : public ShimFixture {};

// ---- Sensor records ----

struct SensorRecordCase {
    int id;
    // Chooses the event that introduces the sensor: SensorConnected when true, SensorAdded when
    // false.
    bool byConnection;
    bool configured;
    int pairingState;
};

TEST_F(ShimSensorEvents, RecordsTakeTheirStateFromTheIdAndTheEvent)
{
    // The id decides whether a record starts configured: 1000 does, while 221, 1129, 266 and 2055
    // do not. The event matters for the pairing state: 221 gets 0 when added but -1 when
    // connected, and 1000 gets -1 either way.
    const SensorRecordCase cases[] = {
        {221, false, false, 0},  {1129, false, false, 0}, {266, false, false, 0}, {2055, false, false, 0},
        {1000, false, true, -1}, {221, true, false, -1},  {2055, true, false, -1}, {1000, true, true, -1},
    };
    for (const SensorRecordCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.byConnection ? " connected" : " added"));
        FakeShimSensor sensor(c.id);
        sensor.name = QStringLiteral("Own");
        // The sensor is not put in the hardware's list, so the event alone must be enough to
        // create the record.
        hardware.Raise(c.byConnection ? hardware.SensorConnected : hardware.SensorAdded, sensor);
        ASSERT_EQ(shim->GetSensorRecords().size(), 1);
        const QLSSensor& record = *shim->GetSensorRecords().first();
        EXPECT_EQ(record.sensor, &sensor);
        EXPECT_EQ(record.configured, c.configured);
        EXPECT_EQ(record.pairingState, c.pairingState);
        // The registry's name ("sensor" and the id for these) comes first.
        EXPECT_EQ(record.name, "sensor" + std::to_string(c.id));
        EXPECT_EQ(record.partner, nullptr);
        EXPECT_EQ(record.timerType, 0);
        // The removal empties the record list again, which the size check of the next case relies
        // on. The record reference must not be used after it.
        hardware.Raise(hardware.SensorRemoved, sensor);
        EXPECT_TRUE(shim->GetSensorRecords().isEmpty());
    }
}

TEST_F(ShimSensorEvents, ASensorKeepsOneRecordAndEveryChangeTellsThePageWhetherItCanZero)
{
    FakeShimSensor sensor(1000);
    hardware.AddSensor(sensor);
    hardware.Raise(hardware.SensorAdded, sensor);
    // Two messages are expected from three announcements: AddSensor sends the first, the repeated
    // SensorAdded sends none and the connection sends the second.
    hardware.Raise(hardware.SensorConnected, sensor);
    EXPECT_EQ(shim->GetSensorRecords().size(), 1);
    // A second addition of a recorded sensor does nothing.
    EXPECT_EQ(Bodies("SensorsAreZeroable"), std::vector<std::string>(2, "isZeroable:0"));

    struct ZeroableCase {
        bool supports, connected, on;
        const char* body;
    };
    // Support, connection and being turned on must all hold for isZeroable:1. The other three rows
    // take away one condition at a time.
    for (const ZeroableCase& c : {ZeroableCase{true, true, true, "isZeroable:1"},
                                  ZeroableCase{false, true, true, "isZeroable:0"},
                                  ZeroableCase{true, false, true, "isZeroable:0"},
                                  ZeroableCase{true, true, false, "isZeroable:0"}}) {
        ClearEvents();
        sensor.supportsZero = c.supports;
        sensor.connected = c.connected;
        sensor.turnedOn = c.on;
        hardware.Raise(c.on ? hardware.SensorTurnedOn : hardware.SensorTurnedOff, sensor);
        EXPECT_EQ(Bodies("SensorsAreZeroable"), std::vector<std::string>{c.body});
    }
    // A removal of an unknown sensor still tells the page.
    ClearEvents();
    // It shares the id 1000 with the recorded sensor but is a different object that was never
    // added, so no record belongs to it.
    FakeShimSensor unknown(1000);
    hardware.Raise(hardware.SensorRemoved, unknown);
    EXPECT_EQ(Bodies("SensorsAreZeroable").size(), 1u);
}

TEST_F(ShimSensorEvents, ARemovedRecordIsNoLongerAnyonesPartner)
{
    FakeShimSensor gate(266);
    FakeShimSensor other(2055);
    hardware.AddSensor(gate);
    hardware.AddSensor(other);
    // Both pointers are fetched before the records are linked, because the lookup by uuid stops
    // returning a record once it has a partner.
    QLSSensor* gateRecord = shim->FindSensorRecord(gate.uuid);
    QLSSensor* otherRecord = shim->FindSensorRecord(other.uuid);
    ASSERT_TRUE(gateRecord && otherRecord);
    otherRecord->partner = gateRecord;
    // A gate that joined a combined sensor is not found by its uuid.
    EXPECT_EQ(shim->FindSensorRecord(other.uuid), nullptr);

    // Removing the gate must also clear the pointer in the other record, which would otherwise
    // refer to a record that has left the list. With the pointer cleared, the lookup finds the
    // same record again.
    hardware.Raise(hardware.SensorRemoved, gate);
    ASSERT_EQ(shim->GetSensorRecords().size(), 1);
    EXPECT_EQ(shim->GetSensorRecords().first()->partner, nullptr);
    EXPECT_EQ(shim->FindSensorRecord(other.uuid), otherRecord);
}

// ---- Disconnections ----

class ShimDisconnections : public ShimFixture {
protected:
    // A sensor on the channel of a fresh interface of type 5, known to the
    // manager.
    FakeShimSensor& Attach(int id, int channelType)
    {
        // Interfaces and sensors are held by pointer, so the references handed out stay valid when
        // a later call makes the vectors grow.
        interfaces.push_back(std::make_unique<FakeShimInterface>(5, &hardware));
        FakeShimInterface& interface = *interfaces.back();
        sensors.push_back(std::make_unique<FakeShimSensor>(id));
        FakeShimSensor& sensor = *sensors.back();
        // The sensor gets its channel before the hardware announces it, so its place is already
        // set when the shim hears of it.
        interface.Place(sensor, interface.AddChannel(1, channelType));
        hardware.AddSensor(sensor);
        return sensor;
    }
    // As the shim's timer does when it fires.
    void FireRemovalTimer()
    {
        // The shim gets a throwaway timer and empty arguments, so a test can run the removal
        // without waiting for the real interval.
        ZTimer timer(true);
        ZTimerElapsedEventArgs elapsed(0);
        shim->OnTimerElapsed(timer, elapsed);
    }
    // Sums over the interfaces the test still holds, so clearing that vector also sets the count
    // back to zero.
    int Removals() const
    {
        int count = 0;
        for (const auto& interface : interfaces)
            count += interface->removedOn.size();
        return count;
    }

    std::vector<std::unique_ptr<FakeShimInterface>> interfaces;
    std::vector<std::unique_ptr<FakeShimSensor>> sensors;
};

TEST_F(ShimDisconnections, SensorsThatMayNotWaitLoseTheirRecordAtOnce)
{
    struct DisconnectCase {
        const char* what;
        int channelType;
        bool locked;
        bool onInterface;
        // Expected outcome: true when the record stays and a removal is pending until the timer
        // fires.
        bool waits;
    };
    // Waiting takes a digital port, unlocked sensors and an interface. The first row has all three
    // and each later row breaks one of them.
    for (const DisconnectCase& c : {DisconnectCase{"digital port", kDigital, false, true, true},
                                    DisconnectCase{"analog port", kAnalog, false, true, false},
                                    DisconnectCase{"locked", kDigital, true, true, false},
                                    DisconnectCase{"no interface", kDigital, false, false, false}}) {
        SCOPED_TRACE(c.what);
        shim->SetSensorsLocked(c.locked);
        FakeShimSensor& sensor = Attach(1000, c.channelType);
        // The pointer is cleared after Attach, so the sensor was added normally and lacks its
        // interface only when the disconnection arrives.
        if (!c.onInterface)
            sensor.interface = nullptr;
        ClearEvents();
        hardware.Raise(hardware.SensorDisconnected, sensor);
        EXPECT_EQ(shim->FindSensorRecord(sensor.uuid) != nullptr, c.waits);
        EXPECT_EQ(shim->IsRemovalPending(), c.waits);
        EXPECT_EQ(Bodies("SensorsAreZeroable").size(), 1u);
        // The sensor stays on its interface until the timer.
        EXPECT_EQ(Removals(), 0);
        // For the cases that do not wait, the queue is empty and the timer must leave the removal
        // count at 0.
        FireRemovalTimer();
        EXPECT_EQ(Removals(), c.waits ? 1 : 0);
        EXPECT_EQ(shim->FindSensorRecord(sensor.uuid), nullptr);
        // The shim has no record of the sensor by now, so the fakes can be destroyed. The
        // hardware's list is emptied with them, as it would otherwise keep pointers to destroyed
        // sensors.
        interfaces.clear();
        sensors.clear();
        hardware.sensors.clear();
    }
}

TEST_F(ShimDisconnections, TwoDisconnectionsAHundredMillisecondsApartGoInOneRunAfterHalfASecond)
{
    FakeShimSensor& first = Attach(1000, kDigital);
    FakeShimSensor& second = Attach(1000, kDigital);
    // The clock starts before the first disconnection, because the half second is measured from
    // that one and not from the second.
    QElapsedTimer clock;
    clock.start();
    hardware.Raise(hardware.SensorDisconnected, first);
    TestSupport::ProcessEventsFor(100);
    hardware.Raise(hardware.SensorDisconnected, second);
    EXPECT_EQ(Removals(), 0);
    // The loop stops at the first sign of a removal, so finding both removals right after it means
    // that they came in one run.
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([this] { return Removals() > 0; }, 3000));
    // Both in the same run, which the second disconnection did not delay.
    EXPECT_EQ(Removals(), 2);
    // The bound lies 50 ms below the half second, so a timer that fires slightly early does not
    // fail the test.
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_TRUE(shim->GetSensorRecords().isEmpty());
    EXPECT_FALSE(shim->IsRemovalPending());
}

TEST_F(ShimDisconnections, AQueuedSensorThatIsGoneIsDropped)
{
    FakeShimSensor& sensor = Attach(1000, kDigital);
    hardware.Raise(hardware.SensorDisconnected, sensor);
    // The sensor leaves the hardware's list while it is still queued. The run must then skip it,
    // leave its interface alone and still end the pending state.
    hardware.sensors.clear();
    FireRemovalTimer();
    EXPECT_EQ(Removals(), 0);
    EXPECT_FALSE(shim->IsRemovalPending());
}

// ---- Measurements ----

TEST_F(ShimSensorEvents, OnlyMeasurementsThatDeliverDataAreKept)
{
    FakeShimSensor sensor(1000);
    hardware.AddSensor(sensor);
    TestSupport::FakeHardwareMeasurement streaming;
    streaming.owner = &sensor;
    streaming.name = QStringLiteral("Own measurement");
    TestSupport::FakeHardwareMeasurement silent;
    silent.owner = &sensor;
    // A measurement that does not stream gets no record, so two additions leave one.
    silent.streams = false;
    for (TestSupport::FakeHardwareMeasurement* measurement : {&streaming, &silent}) {
        Drosk::MeasurementAddedEventArgs added(measurement, false);
        hardware.MeasurementAdded.Raise(hardware, added);
    }
    ASSERT_EQ(shim->GetMeasurementRecords().size(), 1);
    const QLSMeasurement& record = *shim->GetMeasurementRecords().first();
    EXPECT_EQ(record.measurement, &streaming);
    // The registry's name comes first.
    EXPECT_EQ(record.name, "sensor1000:measurement1");
    // Same unit: no conversion.
    EXPECT_EQ(record.unitScale, 1.0);
    EXPECT_EQ(record.unitOffset, 0.0);
    EXPECT_EQ(shim->FindMeasurementRecord(sensor.uuid, streaming.uuid), &record);
    EXPECT_EQ(shim->FindMeasurementRecordById(sensor.uuid, streaming.id), &record);
    // The measurement's uuid is right here, but it must be paired with the uuid of its own sensor.
    EXPECT_EQ(shim->FindMeasurementRecord(QUuid::createUuid(), streaming.uuid), nullptr);

    Drosk::MeasurementRemovedEventArgs removed(&streaming, false);
    hardware.MeasurementRemoved.Raise(hardware, removed);
    EXPECT_TRUE(shim->GetMeasurementRecords().isEmpty());
}

// ---- Configuration requests ----

TEST_F(ShimSensorEvents, AnAdapterRequestNamesTheSensorEscaped)
{
    FakeShimSensor sensor(1128);
    sensor.name = QStringLiteral("Gate \"A\" \\ 'B'");
    hardware.AddSensor(sensor);
    hardware.Raise(hardware.SensorConfigurationRequested, sensor);
    EXPECT_EQ(Bodies("AdapterConfigurationRequested"),
              std::vector<std::string>{"ID:1128, name:\"Gate \\\"A\\\" \\\\ \\'B\\'\", EUID:'" +
                                       sensor.uuid.toString(QUuid::WithBraces).toStdString() + "'"});
}

TEST_F(ShimSensorEvents, AGateJoiningAnotherGatesCombinedSensorRaisesNoEvent)
{
    FakeShimSensor leader(266);
    FakeShimSensor joining(2055);
    hardware.AddSensor(leader);
    hardware.AddSensor(joining);
    QLSSensor* leaderRecord = shim->FindSensorRecord(leader.uuid);
    // The leader's combined sensor: a record of its own.
    FakeShimSensor combined(266);
    hardware.AddSensor(combined);
    // Giving the leader a partner by hand sets up the state of a gate that already belongs to a
    // combined sensor.
    leaderRecord->partner = shim->FindSensorRecord(combined.uuid);
    QLSSensor* joiningRecord = shim->FindSensorRecord(joining.uuid);
    ClearEvents();

    // The joining gate's request is handled inside the shim: its pairing state changes but the
    // page is not asked to configure anything.
    hardware.Raise(hardware.SensorConfigurationRequested, joining);
    EXPECT_TRUE(Bodies("AdapterConfigurationRequested").empty());
    // Gate linking is not available yet, so the gate is left unlinked.
    EXPECT_EQ(joiningRecord->pairingState, 3);
    EXPECT_EQ(joiningRecord->partner, nullptr);
}

// ---- Channels ----

TEST_F(ShimSensorEvents, DigitalChannelsAreCountedOrOfferedForConfiguration)
{
    struct ChannelCase {
        int interfaceType;
        int index;
        int channelType;
        bool holdsSensor;
        // Expected digital port count while the channel is connected.
        int count;
        // Expected message to the page, or null when none may be sent.
        const char* body;
    };
    // Digital ports 6 and 7 of interface type 22 are counted. Its port 2 and the port on type 3
    // are offered to the page instead. Types 1 and 2, a port that holds a sensor and an analog
    // port lead to neither.
    const ChannelCase cases[] = {
        {22, 6, kDigital, false, 1, nullptr},
        {22, 7, kDigital, false, 1, nullptr},
        {22, 2, kDigital, false, 0, "digital: true, channelIndex: 2, channelType: 1"},
        {3, 1, kDigital, false, 0, "digital: true, channelIndex: 1, channelType: 1"},
        {2, 1, kDigital, false, 0, nullptr},
        {1, 1, kDigital, false, 0, nullptr},
        {5, 1, kDigital, true, 0, nullptr},
        {22, 6, kAnalog, false, 0, nullptr},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interfaceType << " " << c.index << " " << c.channelType);
        FakeShimInterface interface(c.interfaceType, &hardware);
        FakeShimChannel& channel = interface.AddChannel(c.index, c.channelType);
        FakeShimSensor sensor(1000);
        if (c.holdsSensor)
            interface.Place(sensor, channel);
        ClearEvents();
        hardware.Raise(hardware.ChannelConnected, channel);
        EXPECT_EQ(shim->GetDigitalPortCount(), c.count);
        EXPECT_EQ(Bodies("ChannelConfigurationRequested"),
                  c.body ? std::vector<std::string>{c.body} : std::vector<std::string>{});
        // A counted port takes the count from 1 back to 0, and a port that was not counted must
        // not push it below 0.
        hardware.Raise(hardware.ChannelDisconnected, channel);
        EXPECT_EQ(shim->GetDigitalPortCount(), 0);
    }
}

// ---- Threads ----

TEST(ShimThreads, AnEventFromAnotherThreadIsHandledOnTheShimsThread)
{
    AppTestSupport::FakePage page;
    ShimTestSupport::ShimHardware hardware;
    WinThreadWithMessageQueue engine;
    engine.GetQueue()->Start(QThread::InheritPriority);
    std::unique_ptr<QuarvoLibShim> shim;
    // The shim belongs to the thread that constructs it, so it is built on the engine's thread and
    // not on the test's.
    ASSERT_TRUE(PostAndWait(&engine, [&] { shim = std::make_unique<QuarvoLibShim>(hardware); }));

    FakeShimSensor sensor(1000);
    hardware.Raise(hardware.SensorAdded, sensor);
    int records = -1;
    // The question joins the queue behind the posted event, so the answer already includes the
    // record.
    ASSERT_TRUE(PostAndWait(&engine, [&] { records = shim->GetSensorRecords().size(); }));
    EXPECT_EQ(records, 1);
    // The query is answered in place.
    Drosk::SensorQueryEventArgs query(&sensor);
    hardware.SensorQuery.Raise(hardware, query);
    EXPECT_FALSE(query.answer);

    // The shim is destroyed on its own thread, and the test then waits for that thread to end
    // before the engine goes out of scope.
    ASSERT_TRUE(PostQuitAndWait(&engine, [&] { shim.reset(); }));
    engine.GetQueue()->GetThread()->wait();
}

TEST_F(ShimSensorEvents, AnEventFromAnotherThreadWaitsForTheShimsThread)
{
    FakeShimSensor sensor(1000);
    std::thread raiser([&] { hardware.Raise(hardware.SensorAdded, sensor); });
    raiser.join();
    // The raising thread has finished, but this thread has not run its event loop since, so the
    // event is still waiting.
    EXPECT_TRUE(shim->GetSensorRecords().isEmpty());
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([this] { return shim->GetSensorRecords().size() == 1; }));
}

TEST(ShimThreads, AnEventForAShimWhoseThreadHasNoQueueIsDropped)
{
    AppTestSupport::FakePage page;
    ShimTestSupport::ShimHardware hardware;
    std::unique_ptr<QuarvoLibShim> shim;
    // The thread that builds the shim has no message queue and has ended by the time the event is
    // raised, so the event has nowhere to go.
    std::thread owner([&] { shim = std::make_unique<QuarvoLibShim>(hardware); });
    owner.join();
    // Capturing starts before the event is raised, or the message about the drop would be missed.
    TestSupport::LogCapture log;
    FakeShimSensor sensor(1000);
    hardware.Raise(hardware.SensorAdded, sensor);
    EXPECT_TRUE(shim->GetSensorRecords().isEmpty());
    EXPECT_EQ(log.Count(QStringLiteral("QuarvoLibShim::PostToHomeThread: a hardware event from another thread was "
                                       "dropped")),
              1);
}

}  // namespace

/*
 * Checks how the shim chooses channels for new sensors and how it brings sensors back after a
 * reset. The first half asks for sensors directly, by port code or through an adapter's record,
 * and reads from the fake interface which channels were used. The second half follows the stashes:
 * RebuildChannelMap notes the sensors and their places, Reset clears the hardware, and a later
 * connect or configuration event makes a sensor from its stash. The rebuild therefore has to come
 * before the reset. Both halves use interfaces owned by the fixture, while the hardware holds only
 * bare pointers to them.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/engine/shim/ShimFakes.h"

#include <QtXml/QDomDocument>

namespace {

using ShimTestSupport::FakeShimChannel;
using ShimTestSupport::FakeShimConstant;
using ShimTestSupport::FakeShimInterface;
using ShimTestSupport::FakeShimOutput;
using ShimTestSupport::FakeShimSensor;
using ShimTestSupport::ShimFixture;
using ShimTestSupport::kAnalog;
using ShimTestSupport::kDigital;

// Owns the interfaces that a test adds, so they stay alive until the shim has been torn down.
class ShimChannels : public ShimFixture {
protected:
    // A type-22 interface with eight channels, 0 to 7: 2 and 3 analog, 6
    // and 7 digital, known to the hardware.
    FakeShimInterface& AddMultiPort()
    {
        // Each interface sits in its own allocation, so references returned earlier stay valid
        // when the vector grows.
        m_interfaces.push_back(std::make_unique<FakeShimInterface>(22, &hardware));
        FakeShimInterface& interface = *m_interfaces.back();
        for (int index = 0; index < 8; ++index)
            interface.AddChannel(index, index == 2 || index == 3 ? kAnalog : kDigital);
        // This only lists the interface and raises no event. A test that needs the shim to react
        // raises InterfaceConnected or ChannelConnected itself.
        hardware.interfaces.append(&interface);
        return interface;
    }
    // Channel numbers start at 1 here, not at 0 as on the multi-port interface: channels[0] has
    // index 1. Expected indexes in the adapter tests are therefore one higher than the positions
    // in the vector.
    FakeShimInterface& AddAdapter(int channels)
    {
        m_interfaces.push_back(std::make_unique<FakeShimInterface>(1, &hardware));
        FakeShimInterface& adapter = *m_interfaces.back();
        for (int index = 0; index < channels; ++index)
            adapter.AddChannel(index + 1, kDigital);
        hardware.interfaces.append(&adapter);
        return adapter;
    }
    // The base class goes first, while the interfaces its hardware points at still exist. Clearing
    // them earlier would leave dangling pointers during the teardown.
    void TearDown() override
    {
        ShimFixture::TearDown();
        m_interfaces.clear();
    }
    std::vector<std::unique_ptr<FakeShimInterface>> m_interfaces;
};

// ---- Ports of the multi-port interface ----

TEST_F(ShimChannels, PortCodesPickTheirChannels)
{
    QUuid created;
    // No interface has been added yet, so even a code that works below is refused.
    EXPECT_FALSE(shim->ConfigureChannelAsSensor(98, 20000, -1, created));
    FakeShimInterface& interface = AddMultiPort();
    const struct {
        const char* what;
        int code;
        bool sixBusy;
        bool answer;
        QVector<int> on;
    } cases[] = {
        {"first analog", 98, false, true, {2}},
        {"second analog", 99, false, true, {3}},
        {"digital from 6", 198, false, true, {6}},
        {"digital with 6 busy", 198, true, true, {7}},
        {"unknown code", 97, false, false, {}},
    };
    for (const auto& c : cases) {
        FakeShimSensor busy(1129, &interface);
        // With channel 6 taken, code 198 moves on to the next digital channel, 7.
        if (c.sixBusy)
            interface.Place(busy, *interface.channels[6]);
        // The interface serves all cases, so the list is emptied to make entry 0 belong to the
        // current one. When nothing is made, value(0) gives an empty list, which matches the
        // unknown code's expectation.
        interface.madeOn.clear();
        created = QUuid();
        EXPECT_EQ(shim->ConfigureChannelAsSensor(c.code, 20000, 100, created), c.answer) << c.what;
        EXPECT_EQ(interface.madeOn.value(0), c.on) << c.what;
        EXPECT_EQ(created.isNull(), !c.answer) << c.what;
        for (const auto& channel : interface.channels)
            channel->sensor = nullptr;
        // The channels were freed first because the busy sensor is a local of this pass and would
        // leave a dangling pointer on channel 6.
        shim->Reset();
        // The interface is listed again after the reset so that the next case can find it.
        hardware.interfaces = {&interface};
    }
    // Code 99 succeeded above, so the failure here comes from the interface refusing to make the
    // sensor.
    interface.refusesSensors = true;
    EXPECT_FALSE(shim->ConfigureChannelAsSensor(99, 20000, -1, created));
}

TEST_F(ShimChannels, GateChannelsFollowTheBeamletAttribute)
{
    FakeShimInterface& adapter = AddAdapter(4);
    FakeShimSensor gate(266, &adapter);
    QuarvoLibShim::PlacedChannels candidates;
    // Each candidate pairs a channel with its position from 0, while the channel's own index
    // starts at 1.
    for (int i = 0; i < 4; ++i)
        candidates.append({adapter.channels[static_cast<std::size_t>(i)].get(), i});
    // The attribute names positions and the expectation lists channel indexes, so "0,2" with two
    // inputs gives 1 and 3. An attribute with more entries than inputs, such as "1,2" for one,
    // gives the same result as none, and so does the descending "2,1". Four inputs find no choice
    // even though there are four candidates.
    const struct {
        const char* beamlet;  // null: no attribute
        int inputs;
        QVector<int> indexes;
    } cases[] = {{nullptr, 1, {1}}, {"2", 1, {3}}, {"1,2", 1, {1}}, {nullptr, 2, {1, 2}},
                 {"0,2", 2, {1, 3}}, {"2,1", 2, {1, 2}}, {nullptr, 3, {1, 2, 3}}, {nullptr, 4, {}}};
    for (const auto& c : cases) {
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("Sensor"));
        // A null entry leaves the attribute off the element altogether, which is not the same as
        // setting it to an empty text.
        if (c.beamlet != nullptr)
            element.setAttribute(QStringLiteral("BeamletChannels"), QString::fromLatin1(c.beamlet));
        QVector<Drosk::IInterfaceChannel*> chosen;
        Drosk::ISensor* otherGate = nullptr;
        // Success is expected exactly when the case lists channels; the empty list marks the one
        // refusal.
        EXPECT_EQ(shim->SelectGateChannels(gate, element, candidates, c.inputs, chosen, otherGate),
                  !c.indexes.isEmpty())
            << (c.beamlet ? c.beamlet : "none") << " " << c.inputs;
        QVector<int> indexes;
        for (const Drosk::IInterfaceChannel* channel : chosen)
            indexes.append(channel->GetIndex());
        EXPECT_EQ(indexes, c.indexes) << (c.beamlet ? c.beamlet : "none") << " " << c.inputs;
        EXPECT_EQ(otherGate, nullptr);
    }
}

TEST_F(ShimChannels, AnAdapterSensorPairsTheGatesAndReleasesThePlainDigitalRecords)
{
    FakeShimInterface& adapter = AddAdapter(3);
    // The gate takes two channels, indexes 1 and 2, and the other gate takes the third. The plain
    // sensor belongs to the adapter but sits on no channel.
    FakeShimSensor gate(266, &adapter);
    adapter.Place(gate, *adapter.channels[0]);
    adapter.Place(gate, *adapter.channels[1]);
    FakeShimSensor otherGate(2055, &adapter);
    adapter.Place(otherGate, *adapter.channels[2]);
    FakeShimSensor plain(1128, &adapter);
    for (FakeShimSensor* sensor : {&gate, &otherGate, &plain})
        hardware.AddSensor(*sensor);
    QLSSensor* gateRecord = shim->FindSensorRecord(gate.uuid);
    ASSERT_NE(gateRecord, nullptr);
    QUuid created;
    // Without the gate on a channel of the adapter nothing is made.
    adapter.channels[0]->sensor = nullptr;
    adapter.channels[1]->sensor = nullptr;
    // The record alone is not enough: the gate must be found on a channel of its adapter.
    EXPECT_FALSE(shim->ConfigureAdapterAsSensor(*gateRecord, 2000, -1, false, created));
    adapter.channels[0]->sensor = &gate;
    adapter.channels[1]->sensor = &gate;

    ASSERT_TRUE(shim->ConfigureAdapterAsSensor(*gateRecord, 2000, -1, false, created));
    ASSERT_EQ(adapter.made.size(), 1u);
    // The new sensor goes on index 1, the first channel the gate holds, so the gate's own channels
    // count as available to it.
    EXPECT_EQ(adapter.madeOn.value(0), QVector<int>{1});
    EXPECT_EQ(created, adapter.made[0]->uuid);
    QLSSensor* madeRecord = shim->FindSensorRecord(created);
    ASSERT_NE(madeRecord, nullptr);
    EXPECT_EQ(gateRecord->partner, madeRecord);
    EXPECT_EQ(gateRecord->pairingState, 1);
    // The gate's record still exists and points to its partner, but a search by uuid no longer
    // finds it. Code that needs the paired gate has to keep the pointer or go through the pairing.
    EXPECT_EQ(shim->FindSensorRecord(gate.uuid), nullptr);
    EXPECT_EQ(shim->FindSensorRecord(otherGate.uuid)->pairingState, 3);
    // The plain digital sensor's record is gone from every list.
    EXPECT_EQ(shim->FindSensorRecord(plain.uuid), nullptr);
    for (const QLSSensor* record : shim->GetSensorRecords())
        EXPECT_NE(record->sensor, &plain);

    FakeShimSensor notAdapter(2000);
    // This sensor was built without an interface, so there is no adapter to configure.
    hardware.AddSensor(notAdapter);
    EXPECT_FALSE(shim->ConfigureAdapterAsSensor(*shim->FindSensorRecord(notAdapter.uuid), 2000, -1, false, created));
}

// The gate's record goes with the gate while the sensor is made on its
// channels: configuring must not write through it afterwards.
TEST_F(ShimChannels, AGateRemovedForTheNewSensorLeavesNoRecordBehind)
{
    FakeShimInterface& adapter = AddAdapter(3);
    // Here the fake clears the chosen channels before placing the new sensor, so the gate is
    // removed in the middle of the configure call.
    adapter.clearsChosenChannels = true;
    FakeShimSensor gate(266, &adapter);
    adapter.Place(gate, *adapter.channels[0]);
    adapter.Place(gate, *adapter.channels[1]);
    FakeShimSensor otherGate(2055, &adapter);
    adapter.Place(otherGate, *adapter.channels[2]);
    for (FakeShimSensor* sensor : {&gate, &otherGate})
        hardware.AddSensor(*sensor);
    QLSSensor* gateRecord = shim->FindSensorRecord(gate.uuid);
    ASSERT_NE(gateRecord, nullptr);
    QUuid created;
    ASSERT_TRUE(shim->ConfigureAdapterAsSensor(*gateRecord, 2000, -1, false, created));
    ASSERT_EQ(adapter.made.size(), 1u);
    EXPECT_EQ(created, adapter.made[0]->uuid);
    // The records are looked up afresh from here on. The gateRecord pointer must not be used after
    // the call, because its record went with the gate.
    QLSSensor* madeRecord = shim->FindSensorRecord(created);
    ASSERT_NE(madeRecord, nullptr);
    // Nothing claims the gone gate, and the other gate stands aside.
    for (const QLSSensor* record : shim->GetSensorRecords()) {
        EXPECT_NE(record->sensor, &gate);
        EXPECT_EQ(record->partner, nullptr);
    }
    EXPECT_EQ(shim->FindSensorRecord(otherGate.uuid)->pairingState, 3);
}

TEST_F(ShimChannels, ASensorWhoseChannelsAreAllUnpluggedWaitsForItsChannel)
{
    FakeShimInterface& adapter = AddAdapter(2);
    FakeShimSensor timer(1129, &adapter);
    adapter.Place(timer, *adapter.channels[0]);
    // The sensor's only channel is unplugged, which is what puts its record on the wait list when
    // configuring fails.
    adapter.channels[0]->plugged = false;
    hardware.AddSensor(timer);
    QLSSensor* record = shim->FindSensorRecord(timer.uuid);
    QUuid created;
    // The timer's own channel holds it, so no free channel is found.
    EXPECT_FALSE(shim->ConfigureAdapterAsSensor(*record, 2000, -1, false, created));
    EXPECT_EQ(shim->GetChannelWaitList(), QList<QLSSensor*>{record});

    // The channel connects while it holds the timer: the record is settled.
    adapter.channels[0]->plugged = true;
    hardware.Raise(hardware.ChannelConnected, *adapter.channels[0]);
    EXPECT_TRUE(shim->GetChannelWaitList().isEmpty());
    // The wait list is empty by now, so a second channel has nothing to place.
    EXPECT_FALSE(shim->PlacePendingSensor(*adapter.channels[1]));
}

TEST_F(ShimChannels, OutputSensorsOfAWorkbook)
{
    FakeShimInterface interface(1051, &hardware);
    // The two channels have indexes 4 and 5. The voltage sensor occupies the first, and the second
    // stays free for the sensor made later.
    FakeShimChannel& voltageChannel = interface.AddChannel(4, 4);
    interface.AddChannel(5, 4);
    FakeShimOutput& output = interface.AddOutput(1);
    output.interface = &interface;
    FakeShimSensor voltage(20300, &interface);
    FakeShimConstant first(1, 0.0);
    voltage.measurements = {&first};
    interface.Place(voltage, voltageChannel);

    // Sensor 20300 is already on channel 4, so it is switched in place: it becomes inactive and
    // its measurement is disabled.
    shim->RestoreOutputSensor(output, 20300, 4, false);
    EXPECT_EQ(voltage.active, QList<bool>{false});
    EXPECT_FALSE(first.IsEnabled());
    // Sensor 20305 does not exist yet and is wanted off, so none is made. The same call with true
    // makes it on channel 5.
    shim->RestoreOutputSensor(output, 20305, 5, false);
    EXPECT_TRUE(interface.made.empty());
    shim->RestoreOutputSensor(output, 20305, 5, true);
    ASSERT_EQ(interface.made.size(), 1u);
    EXPECT_EQ(interface.made[0]->id, 20305);
    EXPECT_EQ(interface.madeOn.value(0), QVector<int>{5});
    // There is no channel 9 on this interface, so the count of made sensors stays at 1.
    shim->RestoreOutputSensor(output, 20305, 9, true);
    EXPECT_EQ(interface.made.size(), 1u);
}

// ---- Stashes ----

class ShimStashes : public ShimChannels {};

TEST_F(ShimStashes, AnAnalogSensorComesBackOnItsPortWhenTheInterfaceConnects)
{
    FakeShimInterface& before = AddMultiPort();
    FakeShimSensor analog(20000, &before);
    analog.group6 = true;
    analog.supportsGain = true;
    analog.gain = 2;
    before.Place(analog, *before.channels[3]);
    hardware.AddSensor(analog);
    shim->RebuildChannelMap();
    ASSERT_EQ(shim->GetChannelMap().size(), 1);
    // The stash is copied out of the map, so its fields can be checked without holding a reference
    // into the shim.
    const QuarvoLibShim::SensorStash stash = shim->GetChannelMap().first().stashes.value(0);
    EXPECT_EQ(stash.channelKind, 22);
    EXPECT_EQ(stash.channelIndex, 3);
    EXPECT_EQ(stash.gainIndex0, 2);
    EXPECT_FALSE(stash.adapterPlacement);
    shim->Reset();

    // The interface after the reset is another object of the same type.
    FakeShimInterface& after = AddMultiPort();
    // A refused attempt must keep the stash. The map still has its entry after the first event,
    // and the second event can then succeed and use it up.
    after.refusesSensors = true;
    after.madeSupportGain = true;
    hardware.Raise(hardware.InterfaceConnected, after);
    EXPECT_EQ(shim->GetChannelMap().size(), 1);
    after.refusesSensors = false;
    hardware.Raise(hardware.InterfaceConnected, after);
    ASSERT_EQ(after.made.size(), 1u);
    EXPECT_EQ(after.madeOn.value(0), QVector<int>{3});
    // The gain travels through the stash: 2 on the old sensor, 2 in the stash and 2 on the sensor
    // made after the reset.
    EXPECT_EQ(after.made[0]->gain, 2);
    EXPECT_TRUE(shim->GetChannelMap().isEmpty());
}

TEST_F(ShimStashes, ADigitalSensorComesBackOnTheDigitalPortAndIsUsedUp)
{
    FakeShimInterface& before = AddMultiPort();
    FakeShimSensor timer(23001, &before);
    FakeShimConstant spacing(100, 0.015);
    timer.constants = {&spacing};
    before.Place(timer, *before.channels[6]);
    hardware.AddSensor(timer);
    shim->RebuildChannelMap();
    ASSERT_EQ(shim->GetChannelMap().size(), 1);
    EXPECT_TRUE(shim->GetChannelMap().first().stashes.value(0).digital);
    // The constants are stored by value, so the spacing of 0.015 is kept apart from the old
    // sensor's own constant.
    EXPECT_EQ(shim->GetChannelMap().first().stashes.value(0).constantValues, QVector<double>{0.015});
    shim->Reset();

    FakeShimInterface& after = AddMultiPort();
    // For the digital stash the connecting channel is the trigger, and the sensor returns to
    // channel 6, where it was. No configuration request goes out, because the stash already
    // settled the channel.
    hardware.Raise(hardware.ChannelConnected, *after.channels[6]);
    ASSERT_EQ(after.made.size(), 1u);
    EXPECT_EQ(after.made[0]->id, 23001);
    EXPECT_EQ(after.madeOn.value(0), QVector<int>{6});
    EXPECT_TRUE(shim->GetChannelMap().isEmpty());
    EXPECT_TRUE(Bodies("ChannelConfigurationRequested").empty());
}

TEST_F(ShimStashes, AnAdapterStashIsUsedUpEvenWhenItFails)
{
    FakeShimInterface& before = AddAdapter(2);
    FakeShimSensor first(1129, &before);
    before.Place(first, *before.channels[0]);
    FakeShimSensor second(1128, &before);
    before.Place(second, *before.channels[1]);
    hardware.AddSensor(first);
    hardware.AddSensor(second);
    shim->RebuildChannelMap();
    ASSERT_EQ(shim->GetChannelMap().size(), 1);
    // The map has one entry for the interface, and that entry has one stash for each of its two
    // sensors.
    ASSERT_EQ(shim->GetChannelMap().first().stashes.size(), 2);
    EXPECT_TRUE(shim->GetChannelMap().first().stashes.value(0).adapterPlacement);
    shim->Reset();

    // The adapter's sensor asks to be configured; its only channel holds
    // it, so no sensor can be made there: the first stash is gone anyway.
    FakeShimInterface& after = AddAdapter(1);
    FakeShimSensor asking(1129, &after);
    after.Place(asking, *after.channels[0]);
    hardware.AddSensor(asking);
    // The request tries the stash for 1129 and removes it although nothing could be made, which
    // leaves only 1128. The request is not passed on either, as the empty list of bodies shows.
    hardware.Raise(hardware.SensorConfigurationRequested, asking);
    EXPECT_TRUE(after.made.empty());
    ASSERT_EQ(shim->GetChannelMap().size(), 1);
    ASSERT_EQ(shim->GetChannelMap().first().stashes.size(), 1);
    EXPECT_EQ(shim->GetChannelMap().first().stashes.value(0).sensorId, 1128);
    EXPECT_TRUE(Bodies("AdapterConfigurationRequested").empty());
}

TEST_F(ShimStashes, PruningAfterTheRestoreAndRebuildingTwice)
{
    FakeShimInterface& interface = AddAdapter(3);
    FakeShimSensor gate(266, &interface);
    interface.Place(gate, *interface.channels[0]);
    FakeShimSensor timer(221, &interface);
    interface.Place(timer, *interface.channels[1]);
    hardware.AddSensor(gate);
    hardware.AddSensor(timer);
    shim->RebuildChannelMap();
    ASSERT_EQ(shim->GetChannelMap().first().stashes.size(), 2);
    // A rebuild starts over instead of adding to the map: there are still two stashes, not four.
    shim->RebuildChannelMap();
    ASSERT_EQ(shim->GetChannelMap().size(), 1);
    EXPECT_EQ(shim->GetChannelMap().first().stashes.size(), 2);

    // The restore brings the timer back: only its own stash stays.
    shim->PruneChannelMap();
    ASSERT_EQ(shim->GetChannelMap().size(), 1);
    ASSERT_EQ(shim->GetChannelMap().first().stashes.size(), 1);
    EXPECT_EQ(shim->GetChannelMap().first().stashes.value(0).sensorId, 221);

    // With the timer out of the hardware's list, the next rebuild stashes only the gate. It also
    // brings back 266, which the pruning had dropped, so the map follows the hardware's present
    // sensors and not its own earlier content.
    hardware.sensors = {&gate};
    shim->RebuildChannelMap();
    ASSERT_EQ(shim->GetChannelMap().first().stashes.size(), 1);
    EXPECT_EQ(shim->GetChannelMap().first().stashes.value(0).sensorId, 266);
}

}  // namespace

/*
 * Drives the binding of sensors to interface channels and checks who owns a sensor after it is
 * attached, removed, replaced, detached or read in again. A rig supplies scripted interfaces, a
 * fake manager and a datasheet database; the tests act through the rig or the interface, then
 * compare channel pointers, the manager's two holding places (detached and unconnected) and its
 * log. The log is compared as a whole list in many places, so the order of notifications is part
 * of what is fixed. It accumulates, which is why tests clear it just before the step they measure.
 * The later fixture reaches the same state by letting a channel report a sensor id.
 */
#include "hardware/sensors/QuarvoInterface.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using InterfaceTestSupport::FakeUsbDriver;
using InterfaceTestSupport::InterfaceRig;
using InterfaceTestSupport::ScriptedInterface;

namespace SensorAttachmentTests {

// The channel is dereferenced unchecked, so the index must name an existing channel. A null result
// therefore means an empty channel, not a missing one.
QuarvoSensor* SensorOn(const ScriptedInterface& interface, int channel)
{
    return interface.GetChannel(channel)->GetSensor();
}

class SensorAttachmentTest : public testing::Test {
protected:
    InterfaceRig rig;
    // The rig has to be declared first, because members are initialised in declaration order and
    // this reference comes out of it. The tests treat this interface as having channels 0 to 3.
    ScriptedInterface& box = rig.Add(5);
};

// Attaching answers null here although it succeeds: id 700 lands in the channel's probe id, and no
// sensor object comes into being.
TEST_F(SensorAttachmentTest, AProbeIdMarksTheChannelAndMakesNoSensor)
{
    EXPECT_EQ(rig.Attach(box, 1, 700), nullptr);
    EXPECT_EQ(box.GetChannel(1)->GetProbeId(), 700);
    EXPECT_EQ(SensorOn(box, 1), nullptr);
    // The filter matches substrings, so it rules out SensorAdded as well as SensorsChanged and
    // OnSensorsChanged.
    EXPECT_TRUE(rig.manager.log.filter(QStringLiteral("Sensor")).isEmpty());
}

TEST_F(SensorAttachmentTest, ATwoInputSensorTakesTheFollowingDigitalChannel)
{
    // Sensor 20 needs two inputs. Asked for on channel 2, it also takes channel 3, and the two
    // channels get input indexes 0 and 1 in that order.
    QuarvoSensor* gate = rig.Attach(box, 2, 20);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(SensorOn(box, 2), gate);
    EXPECT_EQ(SensorOn(box, 3), gate);
    EXPECT_EQ(box.GetChannel(2)->GetInputIndex(), 0);
    EXPECT_EQ(box.GetChannel(3)->GetInputIndex(), 1);
    EXPECT_EQ(gate->GetChannels(), (std::vector<Drosk::IInterfaceChannel*>{box.GetChannel(2), box.GetChannel(3)}));
    EXPECT_EQ(gate->GetQuarvoInterface(), &box);
    // Comparing the full list fixes both the order and the absence of further entries: the change
    // is announced first, and the sampling period is assigned last, once the sensor has been
    // added.
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("OnSensorsChanged 20 0"), QStringLiteral("SensorAdded 20"),
                           QStringLiteral("SensorsChanged 20"), QStringLiteral("SensorPeriodAssigned 20")}));
}

TEST_F(SensorAttachmentTest, PairingFailuresChangeNothing)
{
    TestSupport::LogCapture log;
    // This sensor must survive the failures below; the last check of the test looks for it on
    // channel 0.
    rig.Attach(box, 0, 10);
    rig.manager.log.clear();
    // A second input for channel 3 would have to be channel 4, which does not exist. The empty log
    // afterwards shows that the attempt ends before the manager is told anything.
    EXPECT_EQ(rig.Attach(box, 3, 20), nullptr) << "no channel after the last";
    EXPECT_EQ(rig.manager.log, QStringList());

    // Channel 0 before channel 1 is not digital: a sensor on channel 3 and
    // one on 0 stay.
    ScriptedInterface& older = rig.Add(9);
    // The partner channel is occupied before the failing attempt, so the test can tell whether the
    // sensor on it was evicted before the pairing was checked. It must still be there afterwards.
    QuarvoSensor* onFirst = rig.Attach(older, 1, 10);
    rig.manager.log.clear();
    EXPECT_EQ(rig.Attach(older, 0, 20), nullptr);
    EXPECT_EQ(log.Count(QStringLiteral("AddSensor: channel index 1 is not digital")), 1);
    EXPECT_EQ(SensorOn(older, 1), onFirst);
    EXPECT_EQ(rig.manager.log, QStringList());

    // An id without a datasheet has to be rejected before the channel is cleared. Otherwise a
    // mistaken id would cost the user the sensor already attached.
    EXPECT_EQ(rig.Attach(box, 0, 4242), nullptr);
    EXPECT_EQ(log.Count(QStringLiteral("AddSensor: Could not find datasheet for sensor 4242")), 1);
    EXPECT_NE(SensorOn(box, 0), nullptr) << "the sensor already there stays";
}

TEST_F(SensorAttachmentTest, TheDigitalAdapterPairsChannelsTwoByTwo)
{
    ScriptedInterface& adapter = rig.Add(1);
    // Pairs start at even channels on this interface: asking for channel 1 gives 0 and 1, where
    // the following-channel rule would have given 1 and 2. Asking for channel 2 gives 2 and 3.
    QuarvoSensor* odd = rig.Attach(adapter, 1, 20);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->GetChannels(),
              (std::vector<Drosk::IInterfaceChannel*>{adapter.GetChannel(0), adapter.GetChannel(1)}));
    QuarvoSensor* even = rig.Attach(adapter, 2, 20);
    ASSERT_NE(even, nullptr);
    EXPECT_EQ(even->GetChannels(),
              (std::vector<Drosk::IInterfaceChannel*>{adapter.GetChannel(2), adapter.GetChannel(3)}));
}

TEST_F(SensorAttachmentTest, IdZeroClearsTheChannelByDeletingOrParking)
{
    rig.Attach(box, 0, 10);
    EXPECT_EQ(rig.Attach(box, 0, 0), nullptr);
    EXPECT_EQ(SensorOn(box, 0), nullptr);
    // With deletion not refused, the cleared sensor goes to the detached collection.
    EXPECT_EQ(rig.manager.detached.size(), 1u) << "removed with its data kept";
    EXPECT_EQ(rig.manager.log.back(), QStringLiteral("OnSensorsChanged 0 0"));

    QuarvoSensor* refused = rig.Attach(box, 1, 11);
    // The same request now ends differently: when the manager refuses deletion, the sensor moves
    // to the unconnected list and a disconnection is logged. The channel is empty in both cases.
    rig.manager.refuseDeletion = true;
    EXPECT_EQ(rig.Attach(box, 1, 0), nullptr);
    EXPECT_EQ(SensorOn(box, 1), nullptr);
    EXPECT_EQ(rig.manager.unconnected, std::vector<QuarvoSensor*>{refused});
    EXPECT_TRUE(rig.manager.log.contains(QStringLiteral("SensorDisconnected 11")));
}

TEST_F(SensorAttachmentTest, AOneInputSensorOnHalfATwoInputSensorClearsBothChannels)
{
    // Sensor 20 spans channels 2 and 3. Putting a sensor on channel 3 must evict it from both, or
    // channel 2 would go on pointing at a sensor that has lost one of its inputs.
    rig.Attach(box, 2, 20);
    // The refusal is in force just for the attach, so the evicted sensor is parked in the
    // unconnected list, where its id can be inspected.
    rig.manager.refuseDeletion = true;
    QuarvoSensor* thermo = rig.Attach(box, 3, 10);
    rig.manager.refuseDeletion = false;
    ASSERT_NE(thermo, nullptr);
    EXPECT_EQ(SensorOn(box, 2), nullptr);
    EXPECT_EQ(SensorOn(box, 3), thermo);
    ASSERT_EQ(rig.manager.unconnected.size(), 1u);
    EXPECT_EQ(rig.manager.unconnected[0]->GetId(), 20);
}

TEST_F(SensorAttachmentTest, AGroupSixSensorOnAnOlderAnalogChannelBecomesDigital)
{
    ScriptedInterface& older = rig.Add(9);
    ASSERT_NE(rig.Attach(older, 0, 30), nullptr);
    // The manager records the element it was asked to build from. The size is asserted because the
    // next statement indexes the list.
    ASSERT_EQ(rig.manager.createdFrom.size(), 1);
    const QDomElement sent = rig.manager.createdFrom[0].documentElement();
    QDomElement first = sent.firstChildElement();
    // This is the element directly after the first one. The checks show the rewrite: the first
    // measurement's data size drops to 0, while this one becomes RawDigital with size 8 and loses
    // its Inputs attribute.
    QDomElement fourth = first.nextSiblingElement();
    EXPECT_EQ(first.attribute(QStringLiteral("DataSize")), QStringLiteral("0"));
    EXPECT_EQ(fourth.attribute(QStringLiteral("Type")), QStringLiteral("RawDigital"));
    EXPECT_EQ(fourth.attribute(QStringLiteral("DataSize")), QStringLiteral("8"));
    EXPECT_FALSE(fourth.hasAttribute(QStringLiteral("Inputs")));

    // The rewrite must be made on a copy. If it reached the database's element, the size here
    // would read 0 instead of 2, and later attachments of sensor 30 elsewhere would inherit it.
    QDomElement stored;
    ASSERT_TRUE(rig.database.GetSensorElement(30, stored));
    EXPECT_EQ(stored.firstChildElement().attribute(QStringLiteral("DataSize")), QStringLiteral("2"))
        << "the database keeps its own element";
    // Channel 1 of the same interface receives the unaltered element, with size 2, so the rewrite
    // depends on the channel and not just on the interface and the sensor.
    ASSERT_NE(rig.Attach(older, 1, 30), nullptr);
    EXPECT_EQ(rig.manager.createdFrom[1].documentElement().firstChildElement().attribute(QStringLiteral("DataSize")),
              QStringLiteral("2"))
        << "only on the analog kind";
}

TEST_F(SensorAttachmentTest, AnUnconnectedSensorOfTheIdIsReused)
{
    // Refusing deletion while the channel is cleared is what puts the sensor into the unconnected
    // list, the place from which it is later reused.
    rig.manager.refuseDeletion = true;
    QuarvoSensor* parked = rig.Attach(box, 0, 10);
    rig.Attach(box, 0, 0);
    rig.manager.refuseDeletion = false;
    ASSERT_EQ(rig.manager.unconnected.size(), 1u);
    // The flag is set by hand so that its clearing on reuse can be observed.
    parked->SetDetached(true);
    FakeUsbDriver driver(QStringLiteral("USB:1"), 1);
    box.usbDriver = &driver;
    rig.manager.log.clear();
    // Reuse has to return the same object and take it off the unconnected list. Left in both
    // places, one sensor would be attached and parked at once.
    EXPECT_EQ(rig.Attach(box, 1, 10), parked);
    EXPECT_TRUE(rig.manager.unconnected.empty()) << "a sensor is in one place";
    EXPECT_FALSE(parked->IsDetached());
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("OnSensorsChanged 10 0"), QStringLiteral("SensorAdded 10"),
                           QStringLiteral("SensorsChanged 10"), QStringLiteral("SensorConnected 10")}));

    rig.manager.refuseDeletion = true;
    rig.Attach(box, 1, 0);
    rig.manager.refuseDeletion = false;
    // The third argument asks for a restore. Sensor 10 is parked again at this point, so a
    // matching object is available and is passed over on purpose.
    QuarvoSensor* restored = box.AddSensorToChannel(box.GetChannel(2), 10, true);
    EXPECT_NE(restored, parked) << "restoring builds a new sensor";
    // The driver is a local object while the interface belongs to the fixture and lives longer, so
    // the pointer is dropped before the driver goes out of scope.
    box.usbDriver = nullptr;
}

TEST_F(SensorAttachmentTest, SensorsSharingTheRateHaveItResetWithTheNewOne)
{
    QuarvoSensor* first = rig.Attach(box, 0, 10);
    // This scripts which sensors the interface reports as sharing a rate. Attaching sensor 11 then
    // assigns a period to 10 first and to 11 after it.
    box.rateLinked = {first};
    rig.manager.log.clear();
    rig.Attach(box, 1, 11);
    EXPECT_EQ(rig.manager.Entries(QStringLiteral("SensorPeriodAssigned")),
              (QStringList{QStringLiteral("SensorPeriodAssigned 10"), QStringLiteral("SensorPeriodAssigned 11")}));
    EXPECT_EQ(first->GetSampleRate(false), first->GetSampleRate(true));
    rig.manager.log.clear();
    // Removing sensor 11 resets the rate of the one left behind, so the log holds an entry for 10
    // and none for 11.
    EXPECT_TRUE(box.RemoveSensor(box.GetChannel(1), false, false, nullptr));
    EXPECT_EQ(rig.manager.Entries(QStringLiteral("SensorPeriodAssigned")),
              QStringList{QStringLiteral("SensorPeriodAssigned 10")})
        << "the removed sensor itself is not reset";
    box.rateLinked.clear();
}

TEST_F(SensorAttachmentTest, RemoveSensorKeepsParksOrDeletes)
{
    QuarvoSensor* kept = rig.Attach(box, 2, 20);
    rig.manager.log.clear();
    // Sensor 20 was attached at channel 2 but is removed through channel 3: naming either of its
    // channels releases both. With these flags it is kept, and the detached record remembers its
    // two channels.
    EXPECT_TRUE(box.RemoveSensor(box.GetChannel(3), true, false, nullptr));
    EXPECT_EQ(SensorOn(box, 2), nullptr);
    EXPECT_EQ(SensorOn(box, 3), nullptr);
    ASSERT_EQ(rig.manager.detached.count(kept), 1u);
    EXPECT_EQ(rig.manager.detached[kept].size(), 2) << "both channels recorded";
    EXPECT_EQ(rig.manager.log, (QStringList{QStringLiteral("OnSensorsChanged 0 20"), QStringLiteral("SensorRemoved 20"),
                                            QStringLiteral("SensorsChanged 20")}));

    QuarvoSensor* parked = rig.Attach(box, 0, 10);
    // The probe id is set first, so that the 0 read after the removal proves it was cleared.
    // Without this it might have been 0 all along.
    box.GetChannel(0)->RestoreProbe(700, QStringLiteral("Probe"));
    // Here the third argument is true, and the sensor goes to the unconnected list with its
    // measurements intact, not to the detached record as above.
    EXPECT_TRUE(box.RemoveSensor(box.GetChannel(0), true, true, box.GetChannel(0)));
    EXPECT_EQ(rig.manager.unconnected, std::vector<QuarvoSensor*>{parked});
    EXPECT_EQ(parked->GetMeasurementList(true).size(), 1u) << "the unconnected keep their data";
    EXPECT_EQ(box.GetChannel(0)->GetProbeId(), 0);

    rig.Attach(box, 1, 11);
    EXPECT_TRUE(box.RemoveSensor(box.GetChannel(1), false, false, nullptr));
    EXPECT_EQ(SensorOn(box, 1), nullptr);
    // Repeating the call that just succeeded answers false, so a caller can tell an empty channel
    // from a completed removal.
    EXPECT_FALSE(box.RemoveSensor(box.GetChannel(1), false, false, nullptr)) << "an empty channel";
    // This channel carries index 0 and points to the box, but it is not one of the channel objects
    // the box hands out. Removal through it answers false.
    QuarvoInterfaceChannel stranger(0, &box);
    EXPECT_FALSE(box.RemoveSensor(&stranger, false, false, nullptr));
}

TEST_F(SensorAttachmentTest, DetachClearsTheProbeOfEveryChannelAndReattachBindsAgain)
{
    QuarvoSensor* gate = rig.Attach(box, 2, 20);
    box.GetChannel(2)->RestoreProbe(700, QStringLiteral("a"));
    box.GetChannel(3)->RestoreProbe(701, QStringLiteral("b"));
    // The detach is requested through channel 2 alone, yet the probe ids of both channels, 700 and
    // 701, are back to 0.
    EXPECT_TRUE(box.DetachSensor(box.GetChannel(2), true));
    EXPECT_EQ(box.GetChannel(2)->GetProbeId(), 0);
    EXPECT_EQ(box.GetChannel(3)->GetProbeId(), 0);
    // The sensor keeps its interface while detached. Reattaching relies on that, since a sensor
    // belonging to another interface is turned away below.
    EXPECT_EQ(gate->GetQuarvoInterface(), &box) << "kept for a later reattach";

    rig.manager.log.clear();
    // The channels are passed in reverse on purpose; the sensor ends up with 2 before 3.
    // Reattaching also removes its detached record and logs a single change, without the
    // SensorAdded entry of a first attachment.
    EXPECT_TRUE(box.ReattachSensor(gate, {box.GetChannel(3), box.GetChannel(2)}));
    EXPECT_EQ(gate->GetChannels(), (std::vector<Drosk::IInterfaceChannel*>{box.GetChannel(2), box.GetChannel(3)}))
        << "in the interface's order";
    // A first attachment would give this channel input index 1, as its place within the sensor.
    // After reattaching, the index is 3, its place on the interface.
    EXPECT_EQ(box.GetChannel(3)->GetInputIndex(), 3) << "the channel's position";
    EXPECT_EQ(rig.manager.detached.count(gate), 0u);
    EXPECT_EQ(rig.manager.log, QStringList{QStringLiteral("SensorsChanged 20")});

    ScriptedInterface& other = rig.Add(5);
    EXPECT_FALSE(other.ReattachSensor(gate, {other.GetChannel(0)})) << "another interface's sensor";
    EXPECT_FALSE(box.ReattachSensor(nullptr, {}));
}

TEST_F(SensorAttachmentTest, ReattachRefusesAChannelOfAConnectedHostWithTheSameSensorId)
{
    FakeUsbDriver driver(QStringLiteral("USB:1"), 1);
    box.usbDriver = &driver;
    QuarvoSensor* first = rig.Attach(box, 0, 10);
    box.DetachSensor(box.GetChannel(0), true);
    // With the first sensor detached, a second object with id 10 takes channel 1. Two distinct
    // sensors with one id are needed for the conflict.
    rig.Attach(box, 1, 10);
    rig.manager.log.clear();
    // The refusal leaves the second sensor in place but is not silent: one SensorsChanged entry is
    // still logged.
    EXPECT_FALSE(box.ReattachSensor(first, {box.GetChannel(1)}));
    EXPECT_EQ(rig.manager.log, QStringList{QStringLiteral("SensorsChanged 10")});
    EXPECT_NE(SensorOn(box, 1), first);
    box.usbDriver = nullptr;
}

TEST_F(SensorAttachmentTest, ReplaceHandsTheChannelsToTheNewSensor)
{
    QuarvoSensor* old = rig.Attach(box, 2, 20);
    QDomElement element;
    ASSERT_TRUE(rig.database.GetSensorElement(11, element));
    // The replacement comes straight from the manager and is on no channel yet.
    QuarvoSensor* replacement = rig.manager.CreateSensorFromElement(element);
    rig.manager.log.clear();
    // Both channels of sensor 20 pass to the replacement, and channel 3's input index falls from 1
    // to 0. The log names just the old id; the old sensor is kept in the detached record.
    EXPECT_TRUE(box.ReplaceSensor(box.GetChannel(2), replacement, true));
    EXPECT_EQ(SensorOn(box, 2), replacement);
    EXPECT_EQ(SensorOn(box, 3), replacement);
    EXPECT_EQ(box.GetChannel(3)->GetInputIndex(), 0);
    EXPECT_EQ(rig.manager.log, (QStringList{QStringLiteral("SensorRemoved 20"), QStringLiteral("SensorsChanged 20")}));
    EXPECT_EQ(rig.manager.detached.count(old), 1u);
    EXPECT_FALSE(box.ReplaceSensor(box.GetChannel(0), replacement, false)) << "no sensor on the channel";
}

TEST_F(SensorAttachmentTest, RemoveSensorAtDeletesOrLeavesADisconnectedSensor)
{
    QuarvoSensor* sensor = rig.Attach(box, 0, 10);
    rig.manager.refuseDeletion = true;
    rig.manager.log.clear();
    // With deletion refused, the call answers false and the sensor stays on its channel, although
    // a disconnection is logged.
    EXPECT_FALSE(box.RemoveSensorAt(0));
    EXPECT_EQ(SensorOn(box, 0), sensor);
    EXPECT_EQ(rig.manager.log, QStringList{QStringLiteral("SensorDisconnected 10")});
    rig.manager.refuseDeletion = false;
    rig.manager.log.clear();
    // Once deletion is permitted, the same call empties the channel. The change is logged first,
    // then the disconnection, then the removal.
    EXPECT_TRUE(box.RemoveSensorAt(0));
    EXPECT_EQ(SensorOn(box, 0), nullptr);
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("OnSensorsChanged 0 10"), QStringLiteral("SensorDisconnected 10"),
                           QStringLiteral("SensorRemoved 10")}));
    EXPECT_FALSE(box.RemoveSensorAt(0));
    // Index 9 lies past the last channel and gets the same answer as an empty one.
    EXPECT_FALSE(box.RemoveSensorAt(9));
}

TEST_F(SensorAttachmentTest, DetachToUnconnectedParksWhatIsToStayOrKeepsTheChannelsOnRecord)
{
    QuarvoSensor* sensor = rig.Attach(box, 0, 10);
    // The channel is emptied by hand first, so the call below deals with a sensor that no channel
    // holds any more.
    box.GetChannel(0)->SetSensor(nullptr);
    rig.manager.log.clear();
    box.DetachToUnconnected(sensor, true, false);
    EXPECT_EQ(rig.manager.log, QStringList{QStringLiteral("SensorRemoved 10")});
    EXPECT_EQ(rig.manager.detached.count(sensor), 1u);

    QuarvoSensor* refused = rig.Attach(box, 1, 11);
    box.GetChannel(1)->SetSensor(nullptr);
    rig.manager.log.clear();
    // The last argument decides the destination. True cuts the tie to the interface and parks the
    // sensor as unconnected; false, as above, leaves it in the detached record.
    box.DetachToUnconnected(refused, true, true);
    EXPECT_EQ(refused->GetQuarvoInterface(), nullptr);
    EXPECT_EQ(rig.manager.unconnected, std::vector<QuarvoSensor*>{refused});
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("SensorsChanged 11"), QStringLiteral("SensorDisconnected 11"),
                           QStringLiteral("SensorsChanged 11")}));
}

class SmartSensorTest : public SensorAttachmentTest {
protected:
    // Plays the part of a channel on which a sensor has reported its id. The cancelled flag is an
    // output that this helper discards, so a test that needs it calls the interface directly.
    void ReadId(ScriptedInterface& interface, int channel, int id, bool noReuse = false)
    {
        bool cancelled = false;
        interface.ReadSensorDatasheet(channel, id, cancelled, noReuse, true);
    }
};

TEST_F(SmartSensorTest, TheSameSensorBackKeepsItsObjectAndReadsItsCalibrationAgain)
{
    // Eight values make two calibrations of four. The call logged below ends in 2, the number of
    // calibrations requested.
    box.factoryValues = {0, 1, 0, 1, 0, 2, 0, 2};
    ReadId(box, 0, 50);
    QuarvoSensor* sensor = SensorOn(box, 0);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetId(), 50);
    rig.manager.log.clear();
    box.calls.clear();
    // The same id on the same channel keeps the object, so there is no SensorAdded entry, but the
    // calibration is read again from the sensor.
    ReadId(box, 0, 50);
    EXPECT_EQ(SensorOn(box, 0), sensor);
    EXPECT_EQ(rig.manager.log, QStringList{QStringLiteral("SensorConnected 50")});
    EXPECT_EQ(box.calls, QStringList{QStringLiteral("ReadFactoryCalibration 0 2")});
}

TEST_F(SmartSensorTest, ASensorMovedToAnotherInterfaceArrivesAsTheSameObject)
{
    ScriptedInterface& first = rig.Add(5);
    ReadId(first, 0, 10);
    QuarvoSensor* moving = SensorOn(first, 0);
    ASSERT_NE(moving, nullptr);
    // The sensor is marked detached while still on the first interface; arriving on the other one
    // has to clear the mark.
    moving->SetDetached(true);
    rig.manager.log.clear();
    ReadId(box, 1, 10);
    EXPECT_EQ(SensorOn(box, 1), moving);
    EXPECT_EQ(SensorOn(first, 0), nullptr);
    EXPECT_EQ(moving->GetQuarvoInterface(), &box);
    EXPECT_FALSE(moving->IsDetached());
    // The order matters: the old channel lets go before the new one announces the sensor, and
    // unused interfaces are cleaned up last, when the sensor has already left its old one.
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("ClearChannelSensor 1 0"), QStringLiteral("SensorRemoved 10"),
                           QStringLiteral("OnSensorsChanged 10 10"), QStringLiteral("SensorAdded 10"),
                           QStringLiteral("SensorConnected 10"), QStringLiteral("SensorsChanged 10"),
                           QStringLiteral("RemoveUnusedInterfaces")}));
}

TEST_F(SmartSensorTest, AnotherSensorGivesWayAndAParkedOneComesBack)
{
    ReadId(box, 0, 10);
    QuarvoSensor* first = SensorOn(box, 0);
    rig.manager.refuseDeletion = true;
    ReadId(box, 0, 11);
    rig.manager.refuseDeletion = false;
    QuarvoSensor* second = SensorOn(box, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetId(), 11);
    EXPECT_EQ(rig.manager.unconnected, std::vector<QuarvoSensor*>{first});

    rig.manager.log.clear();
    // These three steps park the second sensor by hand: off the channel, onto the unconnected
    // list, and cut from its interface. Both sensors are then parked, and id 10 has to pick the
    // right one.
    box.GetChannel(0)->SetSensor(nullptr);
    rig.manager.unconnected.push_back(second);
    second->AttachToInterface(nullptr);
    ReadId(box, 0, 10);
    EXPECT_EQ(SensorOn(box, 0), first);
    EXPECT_EQ(first->GetQuarvoInterface(), &box);
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("OnSensorsChanged 10 0"), QStringLiteral("SensorConnected 10"),
                           QStringLiteral("SensorsChanged 10")}));
}

TEST_F(SmartSensorTest, WithoutADatasheetOrSupportTheChannelStaysEmpty)
{
    TestSupport::LogCapture log;
    ReadId(box, 1, 4242);
    EXPECT_EQ(log.Count(QStringLiteral("Failed to read datasheet from the sensor (channel=1, id=4242)\n")), 1);
    // With no datasheet in the database, the sensor itself is asked, once. Scripting an answer
    // below makes the same id succeed.
    EXPECT_EQ(box.calls, QStringList{QStringLiteral("FetchDatasheetFromSensor 1")});
    EXPECT_EQ(SensorOn(box, 1), nullptr);

    box.sensorDatasheet =
        QStringLiteral("<Sensor ID=\"4242\"><Measurement ID=\"0\" Type=\"RawDigital\" DataSize=\"1\"/></Sensor>");
    ReadId(box, 1, 4242);
    ASSERT_NE(SensorOn(box, 1), nullptr) << "the sensor's own datasheet";
    EXPECT_EQ(SensorOn(box, 1)->GetId(), 4242);

    // Channel 1 still holds sensor 4242 here, so the check shows that an unsupported id removes
    // what was there.
    rig.manager.unsupported = {11};
    ReadId(box, 1, 11, true);
    EXPECT_EQ(SensorOn(box, 1), nullptr) << "an unsupported id clears the channel";

    // Channels -1 and 4 fall just outside the range 0 to 3, and ids 0 and -3 are not usable. None
    // of the four pairs may leave a sensor on channel 0.
    for (const auto& [channel, id] : std::vector<std::pair<int, int>>{{-1, 10}, {4, 10}, {0, 0}, {0, -3}}) {
        ReadId(box, channel, id);
        EXPECT_EQ(SensorOn(box, 0), nullptr) << channel << " " << id;
    }
}

TEST_F(SmartSensorTest, WithoutTheIdleThreadARefusedSensorIsDropped)
{
    rig.manager.withoutIdleThread = true;
    rig.manager.refuseAcceptance = true;
    bool cancelled = false;
    // Called directly because the helper would lose the flag. The manager is asked once, refuses,
    // and the flag comes back true with the channel empty.
    box.ReadSensorDatasheet(0, 10, cancelled, false, true);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(SensorOn(box, 0), nullptr);
    EXPECT_EQ(rig.manager.Entries(QStringLiteral("SensorAcceptQuery")),
              QStringList{QStringLiteral("SensorAcceptQuery 10")});
}

TEST_F(SmartSensorTest, FactoryCalibrationReadsOnlyWhatTheSensorNeeds)
{
    TestSupport::LogCapture log;
    ReadId(box, 0, 10);
    EXPECT_TRUE(box.ApplyFactoryCalibration(0));
    EXPECT_TRUE(box.calls.filter(QStringLiteral("ReadFactoryCalibration")).isEmpty()) << "count 0 reads nothing";

    ReadId(box, 1, 50);
    // No values have been scripted yet, so the read itself fails. That is a different message from
    // the one for values that arrive but cannot be applied.
    EXPECT_FALSE(box.ApplyFactoryCalibration(1));
    EXPECT_GE(log.Count(QStringLiteral("Failed to read factory calibration data from the sensor\n")), 1);
    // Five values cover one set of four but not the second, so applying them fails.
    box.factoryValues = {1, 2, 3, 4, 5};
    EXPECT_FALSE(box.ApplyFactoryCalibration(1));
    EXPECT_EQ(log.Count(QStringLiteral("Failed to apply 2 factory calibrations data to sensor 50\n")), 1);
    box.factoryValues = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(box.ApplyFactoryCalibration(1));
    // The second set is 5, 6, 7, 8, and its last value shows up as parameter 3 of the measurement
    // at index 2.
    EXPECT_EQ(SensorOn(box, 1)->GetMeasurementList(true)[2]->GetMacro()->GetParam(3), 8.0);
    EXPECT_FALSE(box.ApplyFactoryCalibration(2)) << "no sensor";
}

TEST_F(SmartSensorTest, AnArrivingSensorAnnouncesItsActiveMeasurementsAndReadsItsStoredCalibrations)
{
    struct MaskListener : ZEventHandlerHost {
        std::vector<int> announced;
        // Keeps just the ids, in order of arrival, so a missing or repeated announcement shows up
        // in the comparison.
        void On(Drosk::IDrosk&, Drosk::MeasurementEventArgs& args) { announced.push_back(args.measurement->GetId()); }
    } listener;
    rig.manager.MeasurementMaskChanged.AddHandler(
        ZTwoArgDelegate<MaskListener, MaskListener, Drosk::IDrosk&, Drosk::MeasurementEventArgs&>(&listener,
                                                                                              &MaskListener::On));
    // A connected device reports the mask.
    FakeUsbDriver cable(QStringLiteral("USB:60"), 1);
    box.usbDriver = &cable;
    // Bit 1 is set and bit 0 is clear, so measurement 1 counts as active and measurement 0 does
    // not.
    box.measurementMask = 0b10;
    ReadId(box, 0, 60);
    ASSERT_NE(SensorOn(box, 0), nullptr);
    EXPECT_EQ(listener.announced, std::vector<int>{1}) << "only the active measurement";
    EXPECT_EQ(box.calls.count(QStringLiteral("ReadUserCalibrationBytes 0")), 1) << "one polynomial calibration";

    // Both records are emptied so that the second arrival is counted from zero; leftovers would
    // make its counts 2 instead of 1.
    listener.announced.clear();
    box.calls.clear();
    ReadId(box, 0, 60);
    EXPECT_EQ(listener.announced, std::vector<int>{1}) << "the same sensor back announces them again";
    EXPECT_EQ(box.calls.count(QStringLiteral("ReadUserCalibrationBytes 0")), 1);
    box.usbDriver = nullptr;
}

}  // namespace SensorAttachmentTests

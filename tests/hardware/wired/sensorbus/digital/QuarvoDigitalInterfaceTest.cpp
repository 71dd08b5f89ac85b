/*
 * Runs QuarvoDigitalInterface against a fake manager and two digital interfaces, with no device
 * attached. The service reads interfaces and unconnected sensors from ListingDrosk, makes its
 * custom timer sensor through the fixture's hooks, and has its availability and removal events
 * recorded by ListingDrosk. Tests create custom timers or load them from XML, give them events
 * made of a channel and a kind, then dispatch transitions at chosen times and compare the
 * intervals that come out. Where samples are compared, the measurement must exist before direct
 * delivery is set and the recorder attached, and both must be done before the first transition.
 */
#include <gtest/gtest.h>

#include "hardware/api/ICustomTimer.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MacroRig.h"
#include "hardware/sensors/QuarvoMacroCustomTimer.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/wired/sensorbus/digital/DigitalAdapterRig.h"
#include "hardware/wired/sensorbus/digital/DigitalPortsInterface.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

namespace {

using DigitalTestSupport::DigitalPortsInterface;

// The manager's interface and unconnected lists, as the service reads them.
class ListingDrosk final : public TestSupport::FakeDrosk, public ZEventHandlerHost {
public:
    // MeasurementMaskChanged is recorded as the announcement of an available measurement,
    // MeasurementAvailabilityChanged as that of an unavailable one. The object is both the source
    // of the events and the host of their handlers.
    ListingDrosk()
    {
        MeasurementMaskChanged.AddHandler(
            ZTwoArgDelegate<ListingDrosk, ListingDrosk, Drosk::IDrosk&, Drosk::MeasurementEventArgs&>(
                this, &ListingDrosk::OnAvailable));
        MeasurementAvailabilityChanged.AddHandler(
            ZTwoArgDelegate<ListingDrosk, ListingDrosk, Drosk::IDrosk&, Drosk::MeasurementEventArgs&>(
                this, &ListingDrosk::OnUnavailable));
        SensorRemoved.AddHandler(ZTwoArgDelegate<ListingDrosk, ListingDrosk, Drosk::IDrosk&, Drosk::SensorEventArgs&>(
            this, &ListingDrosk::OnSensorRemoved));
    }
    QVector<Drosk::IInterface*> GetInterfaces() const override { return interfaces; }
    QVector<Drosk::ISensor*> GetUnconnectedSensors() const override { return unconnected; }

    // A test may replace these lists at any time. The service is constructed before SetUp fills
    // interfaces, so it has to ask the manager when it needs them and cannot rely on what it saw
    // at construction.
    QVector<Drosk::IInterface*> interfaces;
    QVector<Drosk::ISensor*> unconnected;
    // The measurement's flag at each announcement, and whether the event
    // raised was the one that announces it available.
    std::vector<bool> availability;
    std::vector<bool> announcedAvailable;
    // Sensors reported as removed, in order. They may be deleted after the event, so use these
    // pointers for comparing and not for reading.
    std::vector<const Drosk::ISensor*> removed;

private:
    void OnSensorRemoved(Drosk::IDrosk&, Drosk::SensorEventArgs& args) { removed.push_back(args.sensor); }
    void OnAvailable(Drosk::IDrosk&, Drosk::MeasurementEventArgs& args) { Note(args, true); }
    void OnUnavailable(Drosk::IDrosk&, Drosk::MeasurementEventArgs& args) { Note(args, false); }
    // Adds one entry to both lists for each event, so equal indexes belong to the same
    // announcement and a test can compare the two lists as a whole.
    void Note(const Drosk::MeasurementEventArgs& args, bool available)
    {
        availability.push_back(args.measurement->IsAvailable());
        announcedAvailable.push_back(available);
    }
};

class QuarvoDigitalInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override { hardware.interfaces = {&first, &second}; }
    // Sensors are seated only on channels of first, and they belong to the test body, which has
    // ended by now. The channels let go of them here, before the fixture's members are destroyed.
    void TearDown() override
    {
        for (QuarvoInterfaceChannel* channel : first.GetChannelList())
            channel->SetSensor(nullptr);
    }

    // The first hook makes a sensor for the id the service asks for, or gives null while canMake
    // is false. The flag is read at each call, so a test can change it after the service is built.
    // The second hook notes each sensor announced.
    QuarvoDigitalInterface::ManagerHooks Hooks()
    {
        return {[this](int id) { return canMake ? new QuarvoSensor(id) : nullptr; },
                [this](QuarvoSensor* sensor) { announced.push_back(sensor); }};
    }
    // Builds a sensor from one Sensor element. The id comes from the ID attribute and the rest
    // from LoadFromDatasheet; the caller owns the result and must keep it alive while a channel or
    // list refers to it.
    std::unique_ptr<QuarvoSensor> MakeSensor(const char* xml)
    {
        QDomDocument document;
        document.setContent(QString::fromLatin1(xml));
        auto sensor = std::make_unique<QuarvoSensor>(document.documentElement().attribute("ID").toInt());
        sensor->LoadFromDatasheet(document.documentElement(), database, {});
        return sensor;
    }
    // Every channel plugged, so the custom timers are ready and deliver.
    void PlugAll()
    {
        for (QuarvoInterface* interface : {static_cast<QuarvoInterface*>(&first), static_cast<QuarvoInterface*>(&second)})
            for (QuarvoInterfaceChannel* channel : interface->GetChannelList())
                channel->SetPlugged(true);
    }
    // Saves into a new root element of the caller's document. Pass an empty document each time, as
    // XML allows one root only, and keep it alive while the returned element is used.
    QDomElement Saved(QDomDocument& document) const
    {
        QDomElement element = document.createElement(QStringLiteral("Interface"));
        document.appendChild(element);
        service.SaveSettings(element);
        return element;
    }

    ZDatasheetDatabase database;
    ListingDrosk hardware;
    DigitalPortsInterface first;
    DigitalPortsInterface second;
    bool canMake = true;
    std::vector<QuarvoSensor*> announced;
    // Declared last so that it is destroyed first, while the manager, the interfaces and the
    // members its hooks reach through this still exist.
    QuarvoDigitalInterface service{hardware, nullptr, Hooks()};
};

TEST_F(QuarvoDigitalInterfaceTest, TheFirstCustomTimerMakesAndAnnouncesTheSensorOnce)
{
    Drosk::ICustomTimer* one = service.CreateCustomTimer(QStringLiteral("A"));
    Drosk::ICustomTimer* two = service.CreateCustomTimer(QStringLiteral("B"));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Two timers but one announcement: the second timer joins the sensor that the first one caused
    // to be made.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0]->GetId(), 21000);
    std::vector<Drosk::ICustomTimer*> timers;
    service.GetCustomTimers(timers);
    EXPECT_EQ(timers, (std::vector<Drosk::ICustomTimer*>{one, two}));
}

TEST_F(QuarvoDigitalInterfaceTest, WithoutSensor21000NoCustomTimerIsMade)
{
    canMake = false;
    EXPECT_EQ(service.CreateCustomTimer(QStringLiteral("A")), nullptr);
    // A sensor that could not be made must not be announced either, so the failure shows only in
    // the null result.
    EXPECT_TRUE(announced.empty());
}

TEST_F(QuarvoDigitalInterfaceTest, DigitalSensorsAreListedOnceAndNeverTheCustomTimerSensor)
{
    auto gate = MakeSensor("<Sensor ID=\"266\" IsPhotogateTimer=\"1\"/>");
    auto counter = MakeSensor("<Sensor ID=\"702\" IsDigitalCounter=\"1\"/>");
    auto plain = MakeSensor("<Sensor ID=\"700\"/>");
    // This one carries the same counter flag as sensor 702, so what keeps it out of the result is
    // its id. The service has made no sensor of its own in this test.
    auto own = MakeSensor("<Sensor ID=\"21000\" IsDigitalCounter=\"1\"/>");
    first.GetChannelList()[0]->SetSensor(gate.get());
    first.GetChannelList()[1]->SetSensor(plain.get());
    first.GetChannelList()[2]->SetSensor(counter.get());
    // The gate sits on a channel and is also in the unconnected list, to show that a sensor met
    // twice is listed once.
    hardware.unconnected = {gate.get(), own.get()};
    std::vector<Drosk::ISensor*> sensors;
    service.GetDigitalSensors(sensors);
    // Sensors on channels come in channel order. The one on channel 1 is left out because it has
    // neither the photogate nor the counter flag.
    EXPECT_EQ(sensors, (std::vector<Drosk::ISensor*>{gate.get(), counter.get()}));
}

TEST_F(QuarvoDigitalInterfaceTest, TimingProbesDecideWhereDigitalTimingMayBeSetUp)
{
    first.GetChannelList()[1]->RestoreProbe(22016, QString());
    // A probe counts for its own interface: the one on first permits digital timing there but not
    // on second.
    EXPECT_TRUE(service.CanUseDigitalTiming(&first, nullptr));
    EXPECT_FALSE(service.CanUseDigitalTiming(&second, nullptr));
    EXPECT_TRUE(service.HasTimingProbe());
    second.GetChannelList()[3]->RestoreProbe(21022, QString());
    // Id 0 takes the probe off the channel again, which leaves the 21022 on second as the only
    // one.
    first.GetChannelList()[1]->RestoreProbe(0, QString());
    // Probe 21022 is included in the counts but does not make HasTimingProbe true, so the two
    // answers are not interchangeable: here one says false while the other says 1.
    EXPECT_FALSE(service.HasTimingProbe());
    EXPECT_EQ(service.CountTimingProbes(), 1);
    EXPECT_EQ(service.CountInterfaceTimingProbes(&second, false), 1);
    EXPECT_EQ(service.CountInterfaceTimingProbes(&first, true), 0);
    // A null interface has no probes; the count is 0 and the call is allowed.
    EXPECT_EQ(service.CountInterfaceTimingProbes(nullptr, true), 0);
    std::vector<Drosk::IInterfaceChannel*> channels;
    service.GetDigitalChannels(channels);
    EXPECT_EQ(channels.size(), 8u);
}

TEST_F(QuarvoDigitalInterfaceTest, AnotherTimersChannelInUseOnTheAdapterForbidsDigitalTiming)
{
    DigitalTestSupport::DigitalAdapterRig rig;
    QuarvoSensor* mine = rig.MakeTimer(1129);
    QuarvoSensor* other = rig.MakeTimer(1129);
    rig.adapter.AddDigitalSensor(mine, 0);
    rig.adapter.AddDigitalSensor(other, 1);
    // Only the adapter is listed with the manager. The questions below are asked about rig.home,
    // the interface the adapter hangs on.
    hardware.interfaces = {&rig.adapter};
    EXPECT_TRUE(service.CanUseDigitalTiming(&rig.home, mine));
    // Channel 2 belongs to the timer in slot 1. A probe there blocks the timer in slot 0 but not
    // its owner, since a timer's own channels do not stand in its way.
    rig.adapter.GetChannelList()[2]->RestoreProbe(22020, QString());
    EXPECT_FALSE(service.CanUseDigitalTiming(&rig.home, mine));
    EXPECT_TRUE(service.CanUseDigitalTiming(&rig.home, other));
    // The 1129's own channels count among its interface's probes.
    EXPECT_EQ(service.CountInterfaceTimingProbes(&rig.home, true), 1);
    // With the flag false the adapter's channels are left out, so the same probe gives 0 where the
    // call above gives 1.
    EXPECT_EQ(service.CountInterfaceTimingProbes(&rig.home, false), 0);
}

TEST_F(QuarvoDigitalInterfaceTest, ACustomTimerIsReadyOnlyWhenItsChannelsArePlugged)
{
    Drosk::ICustomTimer* timer = service.CreateCustomTimer(QStringLiteral("A"));
    Drosk::ICustomTimer* empty = service.CreateCustomTimer(QStringLiteral("B"));
    ASSERT_NE(empty, nullptr);
    timer->AddTest(first.GetChannelList()[2], 1);
    EXPECT_TRUE(service.IsChannelInCustomTimer(first.GetChannelList()[2]));
    EXPECT_FALSE(service.IsChannelInCustomTimer(first.GetChannelList()[1]));
    // Creating timers and adding events can raise events too. Clearing both lists here leaves just
    // the announcements of UpdateDigitalChannels to compare.
    hardware.availability.clear();
    hardware.announcedAvailable.clear();
    service.UpdateDigitalChannels();
    // Timer A waits for a channel that is not plugged, so it is false. Timer B has no channels to
    // wait for and is therefore ready.
    EXPECT_EQ(hardware.availability, (std::vector<bool>{false, true}));
    EXPECT_EQ(hardware.announcedAvailable, hardware.availability) << "each with the event of its state";
    first.GetChannelList()[2]->SetPlugged(true);
    service.UpdateDigitalChannels();
    // Each update announces every timer, changed or not: B was already available and still adds a
    // second true.
    EXPECT_EQ(hardware.availability, (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(hardware.announcedAvailable, hardware.availability);
}

TEST_F(QuarvoDigitalInterfaceTest, SettingsKeepTheEventsAndAnUnknownIndexAnswersFalse)
{
    Drosk::ICustomTimer* timer = service.CreateCustomTimer(QStringLiteral("A"));
    timer->AddTest(second.GetChannelList()[1], 2);
    timer->AddTest(second.GetChannelList()[3], 1);
    service.CreateCustomTimer(QStringLiteral("B"));
    QDomDocument document;
    QDomElement saved = Saved(document);
    EXPECT_EQ(saved.attribute(QStringLiteral("Type")), QStringLiteral("15"));
    const QDomElement sensor = saved.firstChildElement("Channel").firstChildElement("Sensor");
    EXPECT_EQ(sensor.attribute(QStringLiteral("ID")), QStringLiteral("21000"));
    const QDomElement withEvents = sensor.firstChildElement("Measurement");
    EXPECT_FALSE(withEvents.firstChildElement("EventList").isNull());
    // Timer B is saved as a Measurement without an EventList. That missing list is what makes the
    // load below answer false.
    EXPECT_TRUE(withEvents.nextSiblingElement("Measurement").firstChildElement("EventList").isNull());

    // The timer without events cannot load its list.
    QuarvoDigitalInterface restored(hardware, nullptr, Hooks());
    // False does not mean that nothing was loaded. Both timers exist afterwards, and A has its two
    // events.
    EXPECT_FALSE(restored.LoadSettings(saved));
    std::vector<Drosk::ICustomTimer*> timers;
    restored.GetCustomTimers(timers);
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0]->GetTestCount(), 2);

    // An index that names no digital channel: the other events still load.
    QDomElement firstEvent = saved.firstChildElement("Channel")
                                 .firstChildElement("Sensor")
                                 .firstChildElement("Measurement")
                                 .firstChildElement("EventList")
                                 .firstChildElement("Event");
    // QDom elements share their node, so this changes the event inside saved itself. 40 is beyond
    // the channels of both interfaces.
    firstEvent.setAttribute(QStringLiteral("Index"), 40);
    // Timer B goes out of the document so that the bad index is the one remaining reason for a
    // false result.
    saved.firstChildElement("Channel").firstChildElement("Sensor").removeChild(
        saved.firstChildElement("Channel").firstChildElement("Sensor").lastChildElement("Measurement"));
    QuarvoDigitalInterface partial(hardware, nullptr, Hooks());
    EXPECT_FALSE(partial.LoadSettings(saved));
    timers.clear();
    partial.GetCustomTimers(timers);
    ASSERT_EQ(timers.size(), 1u);
    // Of A's two events, the one with index 40 is dropped and the other is kept, which leaves 1.
    EXPECT_EQ(timers[0]->GetTestCount(), 1);
}

TEST_F(QuarvoDigitalInterfaceTest, LoadingNeedsAChannelAndMakesNothingWithoutASensor)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<Interface Type=\"15\"/>"));
    // An Interface without a Channel is an error, whereas a Channel without a Sensor is a valid
    // empty setting: it loads, and no custom timer sensor is made for it.
    EXPECT_FALSE(service.LoadSettings(document.documentElement()));
    document.setContent(QStringLiteral("<Interface Type=\"15\"><Channel Index=\"0\"/></Interface>"));
    EXPECT_TRUE(service.LoadSettings(document.documentElement()));
    EXPECT_EQ(service.GetCustomTimerSensor(), nullptr);
}

// Both state changes of a gate, as the adapter hands them on.
DigitalTransition Transition(double time, QuarvoInterfaceChannel* channel, int kind)
{
    // The second field is 0 in each transition made here; the tests tell transitions apart by
    // time, channel and kind.
    return DigitalTransition{time, 0, channel, kind};
}

// Makes the macros hand over values at once, so a test can look at them right after a dispatch. It
// covers the measurements present now; a timer created later needs another call.
void DirectDelivery(QuarvoSensor& sensor)
{
    for (int i = 0; i < sensor.GetMeasurementCount(); ++i)
        sensor.GetMeasurementAt(i)->GetMacro()->SetDeliveryBuffer(16, true);
}

TEST_F(QuarvoDigitalInterfaceTest, TransitionsReachTheChannelsSensorAndTheCustomTimers)
{
    // A gate timer on channels 0 and 1 that times any two state changes.
    auto gate = MakeSensor("<Sensor ID=\"266\" IsPhotogateTimer=\"1\">"
                           "<Measurement ID=\"1\" Type=\"Rate\" TimerTest=\"Z*Z*\"/></Sensor>");
    first.GetChannelList()[0]->SetSensor(gate.get());
    // One sensor object sits on both channels, so a change on channel 0 and a later one on channel
    // 1 form a single interval.
    first.GetChannelList()[1]->SetSensor(gate.get());
    PlugAll();
    Drosk::ICustomTimer* timer = service.CreateCustomTimer(QStringLiteral("A"));
    ASSERT_NE(timer, nullptr);
    timer->AddTest(first.GetChannelList()[0], 2);
    timer->AddTest(second.GetChannelList()[2], 1);
    // The service has a custom timer sensor only after the first timer is created; before that
    // this pointer would be null.
    QuarvoSensor& timers = *service.GetCustomTimerSensor();
    DirectDelivery(*gate);
    DirectDelivery(timers);
    TestSupport::DeliveryRecorder gateSamples(*gate->GetMeasurementAt(0));
    TestSupport::DeliveryRecorder timerSamples(*timers.GetMeasurementAt(0));

    EXPECT_TRUE(service.DispatchTransition(Transition(1.0, first.GetChannelList()[0], 2)));
    // No sensor on this channel: only the custom timer sees it.
    EXPECT_TRUE(service.DispatchTransition(Transition(1.25, second.GetChannelList()[2], 1)));
    EXPECT_TRUE(service.DispatchTransition(Transition(1.5, first.GetChannelList()[1], 1)));

    // The timer starts at 1.0 on its first event and ends at 1.25 on its second, which gives 0.25,
    // stamped with the time of the end.
    EXPECT_EQ(timerSamples.Values(), std::vector<double>{0.25});
    EXPECT_EQ(timerSamples.Times(), std::vector<double>{1.25});
    // The gate does not see the change at 1.25, because that channel is not one of its own. Its
    // interval runs from 1.0 to 1.5 and gives 0.5.
    EXPECT_EQ(gateSamples.Values(), std::vector<double>{0.5});
    EXPECT_EQ(gateSamples.Times(), std::vector<double>{1.5});
    // A kind no timer knows matches nothing, however it was decoded.
    EXPECT_TRUE(service.DispatchTransition(Transition(2.0, first.GetChannelList()[0], 0x102)));
    EXPECT_EQ(gateSamples.Values().size(), 1u);
}

TEST_F(QuarvoDigitalInterfaceTest, WithoutACustomTimerATransitionStillReachesItsSensor)
{
    auto gate = MakeSensor("<Sensor ID=\"266\" IsPhotogateTimer=\"1\">"
                           "<Measurement ID=\"1\" Type=\"Rate\" TimerTest=\"Z*Z*\"/></Sensor>");
    first.GetChannelList()[3]->SetSensor(gate.get());
    DirectDelivery(*gate);
    TestSupport::DeliveryRecorder samples(*gate->GetMeasurementAt(0));
    EXPECT_TRUE(service.DispatchTransition(Transition(0.5, first.GetChannelList()[3], 1)));
    EXPECT_TRUE(service.DispatchTransition(Transition(0.75, first.GetChannelList()[3], 2)));
    // A transition without a channel is accepted and reaches no sensor, so the value from 0.5 to
    // 0.75 stays the only sample.
    EXPECT_TRUE(service.DispatchTransition(Transition(0.8, nullptr, 2)));
    EXPECT_EQ(samples.Values(), std::vector<double>{0.25});
    // Dispatching does not create the custom timer sensor as a side effect.
    EXPECT_EQ(service.GetCustomTimerSensor(), nullptr);
}

TEST_F(QuarvoDigitalInterfaceTest, ARemovedTimerIsHiddenOrGoneAndOnlyAHiddenOneComesBack)
{
    Drosk::ICustomTimer* kept = service.CreateCustomTimer(QStringLiteral("A"));
    Drosk::ICustomTimer* other = service.CreateCustomTimer(QStringLiteral("B"));
    QuarvoSensor& timers = *service.GetCustomTimerSensor();
    QuarvoMeasurement* keptMeasurement = timers.GetMeasurementAt(0);

    // With true the timer is only hidden: its measurement stays in the sensor, marked internal, so
    // the pointer taken above remains usable and the timer can be restored.
    EXPECT_TRUE(service.RemoveCustomTimer(kept, true));
    EXPECT_TRUE(keptMeasurement->IsInternal());
    QDomDocument hiddenDocument;
    EXPECT_TRUE(Saved(hiddenDocument).firstChildElement("Channel").firstChildElement("Sensor")
                    .firstChildElement("Measurement").nextSiblingElement("Measurement").isNull())
        << "a hidden timer is not saved";
    EXPECT_TRUE(service.RestoreCustomTimer(kept));
    EXPECT_FALSE(keptMeasurement->IsInternal());

    // With false the timer is deleted. From here on kept and keptMeasurement must not be
    // dereferenced.
    EXPECT_TRUE(service.RemoveCustomTimer(kept, false));
    std::vector<Drosk::ICustomTimer*> left;
    service.GetCustomTimers(left);
    EXPECT_EQ(left, std::vector<Drosk::ICustomTimer*>{other});
    // The macro list lets go of the deleted timer's macro.
    EXPECT_EQ(timers.GetMacroList().Macros().size(), 1u);
    // The deleted timer is only compared, never reached.
    EXPECT_FALSE(service.RestoreCustomTimer(kept));
    EXPECT_FALSE(service.RemoveCustomTimer(kept, false));
    EXPECT_FALSE(service.RemoveCustomTimer(nullptr, true));

    // The next timer does not take the id of the one left.
    service.CreateCustomTimer(QString());
    ASSERT_EQ(timers.GetMeasurementCount(), 2);
    EXPECT_NE(timers.GetMeasurementAt(1)->GetId(), timers.GetMeasurementAt(0)->GetId());
    EXPECT_TRUE(service.HasNoDigitalConflict(&first, nullptr));
}

TEST_F(QuarvoDigitalInterfaceTest, WithoutTheSensorNothingIsRemovedOrRestored)
{
    // This timer was not made by the service, and the service has no sensor to look for it in.
    // Both calls must cope with that and answer false.
    QuarvoMacroCustomTimer loose;
    EXPECT_FALSE(service.RemoveCustomTimer(&loose, true));
    EXPECT_FALSE(service.RestoreCustomTimer(&loose));
}

TEST_F(QuarvoDigitalInterfaceTest, ALoadedEventListCountsEachTimerOnceOnItsChannels)
{
    QDomDocument document;
    document.setContent(QStringLiteral(
        "<Interface Type=\"15\"><Channel Index=\"0\"><Sensor ID=\"21000\">"
        "<Measurement Name=\"A\"><EventList><Event EventType=\"1\" Index=\"2\"/>"
        "<Event EventType=\"2\" Index=\"2\"/></EventList></Measurement>"
        "<Measurement Name=\"B\"><EventList><Event EventType=\"1\" Index=\"2\"/></EventList></Measurement>"
        "</Sensor></Channel></Interface>"));
    EXPECT_TRUE(service.LoadSettings(document.documentElement()));
    // Index 2 names a channel of both interfaces: the later one is used.
    EXPECT_EQ(first.GetChannelList()[2]->GetCustomTimerUserCount(), 0);
    QuarvoInterfaceChannel& used = *second.GetChannelList()[2];
    // Timer A names the channel in two events and B in one. The count is of timers, not events, so
    // it is 2 and not 3.
    EXPECT_EQ(used.GetCustomTimerUserCount(), 2);
    std::vector<Drosk::ICustomTimer*> timers;
    service.GetCustomTimers(timers);
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_TRUE(service.RemoveCustomTimer(timers[0], true));
    EXPECT_EQ(used.GetCustomTimerUserCount(), 2) << "a hidden timer still uses it";
    // A timer that is already hidden can still be deleted, and only then does it give up its use
    // of the channel, leaving B.
    EXPECT_TRUE(service.RemoveCustomTimer(timers[0], false));
    EXPECT_EQ(used.GetCustomTimerUserCount(), 1);

    // Loading again replaces the sensor: the old one is announced gone and
    // its timers leave the channel.
    const QuarvoSensor* old = service.GetCustomTimerSensor();
    EXPECT_TRUE(service.LoadSettings(document.documentElement()));
    EXPECT_EQ(hardware.removed, std::vector<const Drosk::ISensor*>{old});
    // Before this load the count was 1, for B. The old sensor's timer leaves and the document
    // brings A and B again, so the result is 2; a use that was not given back would make it 3.
    EXPECT_EQ(used.GetCustomTimerUserCount(), 2);
}

TEST_F(QuarvoDigitalInterfaceTest, AnInterfaceThatGoesTakesItsChannelsOutOfTheEvents)
{
    PlugAll();
    Drosk::ICustomTimer* timer = service.CreateCustomTimer(QStringLiteral("A"));
    timer->AddTest(first.GetChannelList()[1], 1);
    timer->AddTest(second.GetChannelList()[1], 1);
    service.ForgetInterfaceChannels(second);
    Drosk::IInterfaceChannel* source = nullptr;
    int kind = 0;
    // The event keeps its place and GetTest still answers true; only its channel is cleared. The
    // positions of the other events do not shift.
    ASSERT_TRUE(timer->GetTest(1, &source, &kind));
    EXPECT_EQ(source, nullptr);
    EXPECT_FALSE(service.IsChannelInCustomTimer(second.GetChannelList()[1]));
    QDomDocument document;
    const QDomElement list = Saved(document).firstChildElement("Channel").firstChildElement("Sensor")
                                 .firstChildElement("Measurement").firstChildElement("EventList");
    // An event that has lost its channel has no index to save, so only the one on first is
    // written.
    EXPECT_EQ(list.elementsByTagName(QStringLiteral("Event")).size(), 1);

    // The forgotten event no longer matches, not even on another channel.
    QuarvoSensor& timers = *service.GetCustomTimerSensor();
    DirectDelivery(timers);
    TestSupport::DeliveryRecorder samples(*timers.GetMeasurementAt(0));
    // The first transition matches the first event. If a cleared channel matched any channel, the
    // change at 1.5 would complete the timer with 0.5.
    service.DispatchTransition(Transition(1.0, first.GetChannelList()[1], 1));
    service.DispatchTransition(Transition(1.5, first.GetChannelList()[1], 1));
    service.DispatchTransition(Transition(2.0, first.GetChannelList()[2], 1));
    EXPECT_TRUE(samples.Values().empty());
}

}  // namespace

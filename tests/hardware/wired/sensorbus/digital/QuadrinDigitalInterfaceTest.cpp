/*
 * Runs the digital adapter against a simulated root, home interface and timing service, from
 * adding timers to the transitions they produce. Each added timer holds a record that covers a run
 * of adapter channels, and lookups, settings, probe polls and decoded data all map between a
 * timer's input and its channel through that record. The sampling tests add timers first, then
 * call PrepareSampling and then DecodeTimerData. Results are read from the rig's counters and
 * lists, which build up during a test.
 */
#include <gtest/gtest.h>

#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/wired/sensorbus/digital/DigitalAdapterRig.h"
#include "hardware/wired/sensorbus/digital/DigitalTimerParameters.h"

namespace {

using DigitalTestSupport::DigitalAdapterRig;
using Parameter = DigitalTestSupport::TimerHomeInterface::Parameter;

// Gives the channel layout in one list: each record starts where the inputs of the one before it
// end, so two four-input timers give 0 and 4.
std::vector<int> FirstChannels(const QuadrinDigitalInterface& adapter)
{
    std::vector<int> firsts;
    for (const DigitalTimerRecord& record : adapter.GetRecords())
        firsts.push_back(record.firstDigitalChannel);
    return firsts;
}

// The rig is a base class, so tests use adapter, hardware, home and service directly, and each
// test gets a new set. The rig's destructor resets the adapter while the timers still exist.
class QuadrinDigitalInterfaceTest : public ::testing::Test, protected DigitalAdapterRig {};

TEST_F(QuadrinDigitalInterfaceTest, TimersGetDigitalChannelsOfTheirOwn)
{
    EXPECT_EQ(adapter.GetType(), 1);
    EXPECT_EQ(adapter.GetName(), QStringLiteral("Quadrin Digital"));
    EXPECT_FALSE(adapter.IsConnected());
    QuarvoSensor* first = MakeTimer(266);
    // The second argument is the port the timer sits on. It has no part in the channel numbers:
    // ports 3 and 5 still give channels 0 to 3 and 4 to 7.
    ASSERT_TRUE(adapter.AddDigitalSensor(first, 3));
    EXPECT_EQ(adapter.GetChannelList().size(), 4u);
    EXPECT_EQ(hardware.interfacesAdded, 1);
    EXPECT_TRUE(adapter.IsConnected());
    QuarvoSensor* second = MakeTimer(266);
    ASSERT_TRUE(adapter.AddDigitalSensor(second, 5));
    EXPECT_EQ(FirstChannels(adapter), (std::vector<int>{0, 4}));
    EXPECT_EQ(adapter.GetChannelList().size(), 8u);
    EXPECT_EQ(adapter.GetChannelList()[7]->GetKind(), QuarvoInterfaceChannel::JxDigitalKind);
    EXPECT_TRUE(adapter.GetChannelList()[7]->IsPlugDetect());
    // Channel 6 lies in the second record, which starts at 4, so it is input 2. Channel 8 and
    // input 4 are each one past the end and give null.
    EXPECT_EQ(adapter.FindSensorOnChannel(6), second);
    EXPECT_EQ(adapter.GetInputOnChannel(6), 2);
    EXPECT_EQ(adapter.FindSensorOnChannel(8), nullptr);
    EXPECT_EQ(adapter.GetChannelOfSensorInput(second, 1), adapter.GetChannelList()[5]);
    EXPECT_EQ(adapter.GetChannelOfSensorInput(second, 4), nullptr);
    EXPECT_EQ(adapter.FindTimerOfChannel(adapter.GetChannelList()[2]), first);
}

TEST_F(QuadrinDigitalInterfaceTest, OtherSensorsAndTimersAlreadyHeldAreRefused)
{
    QuarvoSensor* timer = MakeTimer(1129);
    ASSERT_TRUE(adapter.AddDigitalSensor(timer, 0));
    // A timer already held, a sensor id the adapter does not take and a null pointer each return
    // false, and leave the record count and the interface event count at 1.
    EXPECT_FALSE(adapter.AddDigitalSensor(timer, 0));
    EXPECT_FALSE(adapter.AddDigitalSensor(MakeTimer(1130), 0));
    EXPECT_FALSE(adapter.AddDigitalSensor(nullptr, 0));
    EXPECT_EQ(adapter.GetRecords().size(), 1u);
    EXPECT_EQ(hardware.interfacesAdded, 1);
}

TEST_F(QuadrinDigitalInterfaceTest, ADetachedTimerLeavesAFreeRecordForTheNextOfItsSize)
{
    QuarvoSensor* timer = MakeTimer(1128);
    adapter.AddDigitalSensor(timer, 2);
    // Detaching empties the record but keeps it and its two channels, so the channel numbers of
    // later records do not shift.
    ASSERT_TRUE(adapter.DetachSensor(timer));
    EXPECT_EQ(adapter.CountAttachedSensors(), 0);
    EXPECT_EQ(adapter.GetChannelList().size(), 2u);
    QuarvoSensor* four = MakeTimer(2055);
    adapter.AddDigitalSensor(four, 1);
    QuarvoSensor* two = MakeTimer(1129);
    adapter.AddDigitalSensor(two, 4);
    // The four-input timer does not fit the free two-input record and gets a new one, whose
    // channels start at 2. The two-input timer then takes record 0, so 2 + 4 = 6 channels are
    // enough.
    EXPECT_EQ(adapter.IndexOfSensor(two), 0);
    EXPECT_EQ(adapter.IndexOfSensor(four), 1);
    // The reused record keeps the port it had.
    EXPECT_EQ(adapter.GetRecords()[0].port, 2);
    EXPECT_EQ(adapter.GetChannelList().size(), 6u);
}

TEST_F(QuadrinDigitalInterfaceTest, SettingsRebuildRecordsFromAdapterElements)
{
    // The timer has to exist before the settings load, because the EUID is looked up among the
    // sensors the root knows.
    QuarvoSensor* timer = MakeTimer(266);
    QDomDocument document;
    const QString xml = QStringLiteral("<Interface><Channel Index=\"5\"/><Adapter EUID=\"%1\" Size=\"4\"/>"
                                       "<Adapter Size=\"0\"/></Interface>")
                            .arg(timer->GetUuid().toString());
    ASSERT_TRUE(adapter.LoadSettings(Element(document, xml)));
    EXPECT_EQ(FirstChannels(adapter), (std::vector<int>{0, 4}));
    EXPECT_EQ(adapter.GetRecords()[0].timer, timer);
    // An adapter element of size 0 becomes a record of two inputs. It names no sensor, so the
    // record is free.
    EXPECT_EQ(adapter.GetRecords()[1].InputCount(), 2);
    EXPECT_TRUE(adapter.GetRecords()[1].IsFree());

    QDomDocument saved;
    QDomElement element = saved.createElement(QStringLiteral("Interface"));
    saved.appendChild(element);
    adapter.SaveSettings(element);
    const QDomElement firstAdapter = element.firstChildElement(QStringLiteral("Adapter"));
    EXPECT_EQ(firstAdapter.attribute(QStringLiteral("EUID")), timer->GetUuid().toString());
    const QDomElement secondAdapter = firstAdapter.nextSiblingElement(QStringLiteral("Adapter"));
    // Index is saved as the record's first channel, here 4 and not its position 1. A free record
    // is written without an EUID.
    EXPECT_EQ(secondAdapter.attribute(QStringLiteral("Index")), QStringLiteral("4"));
    EXPECT_FALSE(secondAdapter.hasAttribute(QStringLiteral("EUID")));
}

TEST_F(QuadrinDigitalInterfaceTest, WithoutAdaptersChannelPairsBecomeFreeRecordsAndTakeTwoInputTimers)
{
    QDomDocument document;
    ASSERT_TRUE(adapter.LoadSettings(Element(document, QStringLiteral("<Interface><Channel Index=\"5\"/></Interface>"))));
    // Channel index 5 means channels 0 to 5, which without adapter elements are split into three
    // pairs.
    EXPECT_EQ(FirstChannels(adapter), (std::vector<int>{0, 2, 4}));
    QuarvoSensor* timer = MakeTimer(1129);
    // The timer moves into the first free pair, so no channels are appended and no interface event
    // is raised.
    ASSERT_TRUE(adapter.AddDigitalSensor(timer, 1));
    EXPECT_EQ(adapter.IndexOfSensor(timer), 0);
    EXPECT_EQ(adapter.GetChannelList().size(), 6u);
    EXPECT_EQ(hardware.interfacesAdded, 0);
}

TEST_F(QuadrinDigitalInterfaceTest, SettingsCannotGrowTheAdapterPastWhatItHolds)
{
    QDomDocument document;
    ASSERT_TRUE(adapter.LoadSettings(Element(
        document, QStringLiteral("<Interface><Channel Index=\"2000000000\"/><Channel Index=\"3\"/>"
                                 "<Adapter Size=\"100000\"/><Adapter Size=\"-4\"/></Interface>"))));
    // The huge channel index is left out and index 3 alone sets the size, giving channels 0 to 3.
    // Neither the oversized nor the negative adapter size adds to them, and the records stay at
    // two inputs each.
    EXPECT_EQ(adapter.GetChannelList().size(), 4u);
    EXPECT_EQ(FirstChannels(adapter), (std::vector<int>{0, 2}));
}

TEST_F(QuadrinDigitalInterfaceTest, DecodedTransitionsReachTheServiceOnTheTimersChannel)
{
    QuarvoSensor* first = MakeTimer(1129);
    QuarvoSensor* second = MakeTimer(1129);
    adapter.AddDigitalSensor(first, 0);
    adapter.AddDigitalSensor(second, 1);
    adapter.PrepareSampling();
    // Two seven-byte records: the first is all zero, the second has time 0x0007A120 = 500000 ticks
    // of 2 us, state 0x02 and count 5 for input 1. The second timer starts at channel 2, so its
    // input 1 is channel 3.
    const std::uint8_t records[14] = {0, 0, 0, 0, 0, 0, 0, 0x20, 0xA1, 0x07, 0, 0x02, 5, 0};
    ASSERT_TRUE(adapter.DecodeTimerData(second, records, 14, false));
    ASSERT_EQ(service.transitions.size(), 1u);
    EXPECT_EQ(service.transitions[0].channel, adapter.GetChannelList()[3]);
    EXPECT_EQ(service.transitions[0].value, 5);
    EXPECT_EQ(service.transitions[0].kind, 2);
    EXPECT_DOUBLE_EQ(service.transitions[0].time, 1.0);
    // A timer that was made but never added has no record, so its data is refused.
    EXPECT_FALSE(adapter.DecodeTimerData(MakeTimer(1129), records, 14, false));
}

TEST_F(QuadrinDigitalInterfaceTest, WithoutAServiceYetTheAdapterAsksTheManagerForIt)
{
    adapter.SetTimingService(nullptr);
    // The root's GetDigitalInterface returns null, so the service arrives only through this
    // callback, which sets it on the adapter while the request is still running.
    hardware.onDigitalInterfaceRequest = [this] { adapter.SetTimingService(&service); };
    QuarvoSensor* timer = MakeTimer(1129);
    adapter.AddDigitalSensor(timer, 0);
    adapter.PrepareSampling();
    const std::uint8_t records[14] = {0, 0, 0, 0, 0, 0, 0, 0x20, 0xA1, 0x07, 0, 0x01, 0, 5};
    ASSERT_TRUE(adapter.DecodeTimerData(timer, records, 14, false));
    ASSERT_EQ(service.transitions.size(), 1u) << "a gate's first transition is not lost";
    EXPECT_EQ(service.transitions[0].channel, adapter.GetChannelList()[0]);
    // One request is enough for both preparing and decoding, since the adapter has the service
    // from then on.
    EXPECT_EQ(hardware.digitalInterfaceRequests, 1);
}

TEST_F(QuadrinDigitalInterfaceTest, AProbeOnAPhotogateTimersGateIsNamedAfterTheGate)
{
    ZDatasheetDatabase database;
    adapter.AddDigitalSensor(MakeTimer(266), 0);
    adapter.AddDigitalSensor(MakeTimer(1129), 1);
    const std::vector<QuarvoInterfaceChannel*>& channels = adapter.GetChannelList();
    for (QuarvoInterfaceChannel* channel : channels)
        channel->SetProbe(22016, database.Resources());
    // Channels 0 to 3 belong to the photogate timer and 4 and 5 to the two-input one. The same
    // probe is set on all of them, so only the timer and the input decide the name: inputs 0, 1
    // and 3 are gates, input 2 is not.
    for (int n : {0, 1, 3})
        EXPECT_TRUE(channels[std::size_t(n)]->GetName().startsWith(QStringLiteral("Gate "))) << n;
    EXPECT_FALSE(channels[2]->GetName().startsWith(QStringLiteral("Gate "))) << "the third input";
    EXPECT_FALSE(channels[4]->GetName().startsWith(QStringLiteral("Gate "))) << "no photogate timer";
}

TEST_F(QuadrinDigitalInterfaceTest, ABeamletOverflowStopsAndReportsCode3)
{
    QuarvoSensor* timer = MakeTimer(266);
    adapter.AddDigitalSensor(timer, 0);
    adapter.PrepareSampling();
    std::uint8_t frame[16] = {};
    // Byte 0 is the state, so this is the flag byte of the first event: 0x20 for the overflow and
    // 0x02 for an edge. The error is raised and the edge still reaches the service.
    frame[1] = 0x22;
    ASSERT_TRUE(adapter.DecodeTimerData(timer, frame, 16, false));
    EXPECT_EQ(hardware.errorCodes, (std::vector<int>{3}));
    EXPECT_EQ(service.transitions.size(), 1u);
}

TEST_F(QuadrinDigitalInterfaceTest, TimersAreSentTheirSetUpOnThePortTheySitOn)
{
    QuarvoSensor* beamlet = MakeTimer(266);
    QuarvoSensor* adapterTimer = MakeTimer(2055);
    QuarvoSensor* twoInput = MakeTimer(1129);
    adapter.AddDigitalSensor(beamlet, 1);
    adapter.AddDigitalSensor(adapterTimer, 2);
    adapter.AddDigitalSensor(twoInput, 3);
    // A custom timer watches input 1 of the four-input adapter.
    service.customChannels[5] = true;
    // Channels 4 to 7 belong to the four-input adapter, so this probe sits on its input 3.
    adapter.GetChannelList()[7]->RestoreProbe(22016, QString());
    adapter.PrepareSampling();
    // The port is the one given to AddDigitalSensor, not the index of the port object, which is 0
    // for every timer in the rig. The photogate timer has nothing set and gets its plain word
    // 0x0105; the four-input adapter, with both a custom timer and a probe, gets 7.
    EXPECT_EQ(home.parameters, (std::vector<Parameter>{{1, 0x0105, 2}, {2, 3 + 4, 2}, {3, 1, 1}}));
    EXPECT_EQ(adapter.GetRecords()[0].frameSize, 16);
    EXPECT_EQ(beamlet->GetSampleSize(), 16);
    EXPECT_EQ(adapter.GetRecords()[2].frameSize, 7);
}

TEST(DigitalTimerParameters, WordsFollowWhatTheChannelsHold)
{
    // The input mask goes into the low bits unchanged and each flag adds bits of its own. With
    // nothing set the word is 0x0105 and not zero.
    EXPECT_EQ(DigitalTimerParameters::BeamletWord(0b0101, true, true), 0x0005 + 0x10 + 0x40 + 0x200);
    EXPECT_EQ(DigitalTimerParameters::BeamletWord(0, false, false), 0x0105);
    EXPECT_EQ(DigitalTimerParameters::FourInputAdapterWord(false, false), 1);
    EXPECT_EQ(DigitalTimerParameters::FourInputAdapterWord(true, true), 7);
    struct Case {
        int sensor;
        int gain;
        int mode;
    };
    // The sensor id alone gives mode 2 for 1130 and 23012, while 1131 with gain 360 gives 3 and
    // 2047 with gain 361 gives 4. Sensor 702 stays at mode 1 even with gain 500.
    for (const Case c : {Case{0, 0, 1}, Case{1130, 0, 2}, Case{23012, 0, 2}, Case{1131, 360, 3}, Case{2047, 361, 4},
                         Case{702, 500, 1}})
        EXPECT_EQ(DigitalTimerParameters::TwoInputTimerMode(c.sensor, c.gain), c.mode) << c.sensor;
}

TEST_F(QuadrinDigitalInterfaceTest, APlugFollowsTheProbeStateAndAFailedReadMarksEveryInput)
{
    QuarvoSensor* timer = MakeTimer(2055);
    adapter.AddDigitalSensor(timer, 0);
    // Bit n of the probe state stands for input n, so 0b0100 is a plug on input 2.
    home.probeState = 0b0100;
    adapter.PollForConnections();
    EXPECT_EQ(hardware.connectedChannels, (std::vector<int>{2}));
    // A failed read returns -1, which has every bit set, so all inputs count as plugged. Input 2
    // was connected already and is not reported again.
    home.probeState = -1;
    adapter.PollForConnections();
    EXPECT_EQ(hardware.connectedChannels, (std::vector<int>{2, 0, 1, 3}));
    home.probeState = 0;
    adapter.PollForConnections();
    EXPECT_EQ(hardware.disconnectedChannels, (std::vector<int>{0, 1, 2, 3}));
    // The service is updated once for each change: 1 + 3 connections and 4 disconnections.
    EXPECT_EQ(service.updates, 8);
}

TEST_F(QuadrinDigitalInterfaceTest, BeamletSpacingOutsideItsRangeFallsBack)
{
    QuarvoSensor* timer = MakeTimer(266);
    adapter.AddDigitalSensor(timer, 0);
    struct Case {
        std::vector<double> values;
        bool accepted;
    };
    // The values 0.012 and 0.018 and an empty calibration are refused, and the caller's spacing
    // then keeps its 0.015.
    for (const Case& c : {Case{{0.0150}, true}, Case{{0.012}, false}, Case{{0.018}, false}, Case{{}, false}}) {
        home.calibration = c.values;
        double spacing = 0.015;
        EXPECT_EQ(adapter.ReadBeamletSpacing(timer, spacing), c.accepted);
        EXPECT_DOUBLE_EQ(spacing, 0.015);
    }
    // This value differs from the starting 0.015, so the check shows that an accepted calibration
    // is written through the pointer.
    home.calibration = {0.0162};
    double spacing = 0.015;
    adapter.ReadGateSpacing(timer, &spacing);
    EXPECT_DOUBLE_EQ(spacing, 0.0162);
    // The four-input adapter needs two values.
    QuarvoSensor* four = MakeTimer(2055);
    adapter.AddDigitalSensor(four, 1);
    // The home interface still offers only the single value 0.0162, so the read for this timer
    // fails.
    EXPECT_FALSE(adapter.ReadBeamletSpacing(four, spacing));
}

TEST_F(QuadrinDigitalInterfaceTest, ChannelsOfferTheSensorGroupOfTheirInput)
{
    adapter.AddDigitalSensor(MakeTimer(2055), 0);
    adapter.AddDigitalSensor(MakeTimer(1128), 1);
    adapter.AddDigitalSensor(MakeTimer(1129), 2);
    // Channels 0 to 3 are the inputs of sensor 2055, 4 and 5 those of 1128, 6 and 7 those of 1129.
    // Channel 8 does not exist and gives group 0.
    const std::vector<int> groups{13, 13, 12, 11, 10, 10, 8, 8, 0};
    for (int n = 0; n < int(groups.size()); ++n)
        EXPECT_EQ(adapter.GetSensorGroupOfChannel(n), groups[std::size_t(n)]) << n;
}

TEST_F(QuadrinDigitalInterfaceTest, ChannelNamesJoinTheTimerNameAndTheInputNumber)
{
    QuarvoSensor* timer = MakeTimer(1129);
    timer->SetName(QStringLiteral("Timer"));
    adapter.AddDigitalSensor(timer, 0);
    EXPECT_TRUE(adapter.GetChannelList()[1]->GetName().contains(QStringLiteral("Timer")));
    // Input numbers in names count from 1, so the channel at index 1 shows 2.
    EXPECT_TRUE(adapter.GetChannelList()[1]->GetName().contains(QStringLiteral("2")));
}

}  // namespace

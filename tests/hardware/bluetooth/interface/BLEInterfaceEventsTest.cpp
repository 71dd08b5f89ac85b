/*
 * Feeds device callbacks and canned replies to an interface on the simulated link and checks which
 * events come out, in what order and in which poll. Most callbacks here just leave something
 * pending; a later PollForData or PollForConnections turns it into an event. The fixture
 * subscribes one text log to the manager before a test connects, so an exact comparison of that
 * log also proves that connecting and the extra polls added nothing. Timed behaviour depends on
 * the simulated clock, which the tests move by hand.
 */
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;

// The device's events as the hardware manager hears them.
class DeviceEventLog : public ZEventHandlerHost {
public:
    explicit DeviceEventLog(Drosk::IDrosk& hardware)
    {
        using Self = DeviceEventLog;
        hardware.MeltTempCommand.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::MeltTempCommandEventArgs&>(this, &Self::OnMelt));
        hardware.GlyphetStatusChanged.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::GlyphetStatusChangedEventArgs&>(this, &Self::OnGlyphet));
        hardware.InterfaceStateChanged.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::InterfaceStateChangedEventArgs&>(this, &Self::OnState));
        hardware.InterfaceIdentified.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::InterfaceEventArgs&>(this, &Self::OnSignal));
        hardware.HardwareError.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::ErrorEventArgs&>(this, &Self::OnError));
    }
    // One list for all five kinds of event, so that a comparison also checks the order between
    // kinds, not just within one.
    QStringList log;

private:
    void OnMelt(Drosk::IDrosk&, Drosk::MeltTempCommandEventArgs& args)
    {
        // Both values are written even when a step has none: the profile entry 0:1200,270 at index
        // 4 reads "melt 0 step 4 value 1200 270", while the bare entry 2 ends in "value 0 0".
        log << QStringLiteral("melt %1 step %2 value %3 %4").arg(args.code).arg(args.stepIndex).arg(args.value).arg(args.secondValue);
    }
    void OnGlyphet(Drosk::IDrosk&, Drosk::GlyphetStatusChangedEventArgs& args)
    {
        log << QStringLiteral("glyphet %1").arg(args.status);
    }
    void OnState(Drosk::IDrosk&, Drosk::InterfaceStateChangedEventArgs& args)
    {
        log << QStringLiteral("state %1").arg(int(args.state));
    }
    void OnSignal(Drosk::IDrosk&, Drosk::InterfaceEventArgs&) { log << QStringLiteral("signal"); }
    void OnError(Drosk::IDrosk&, Drosk::ErrorEventArgs&) { log << QStringLiteral("error"); }
};

// The overcurrent states an output heard.
class OvercurrentLog : public ZEventHandlerHost {
public:
    // Records changes from this call on; the state the output has at that moment is not added to
    // the list.
    void Follow(Drosk::IOutput& output)
    {
        output.OvercurrentChanged.AddHandler(
            ZTwoArgDelegate<OvercurrentLog, OvercurrentLog, Drosk::IOutput&, Drosk::OvercurrentChangedEventArgs&>(
                this, &OvercurrentLog::OnChanged));
    }
    std::vector<bool> states;

private:
    void OnChanged(Drosk::IOutput&, Drosk::OvercurrentChangedEventArgs& args) { states.push_back(args.overcurrent); }
};

class BLEInterfaceEventsTest : public WirelessInterfaceRig {
protected:
    // The manager belongs to the base class and so exists before this member subscribes to it.
    DeviceEventLog events{manager};
};

TEST_F(BLEInterfaceEventsTest, CounterCodesBecomeTheirEventsInTheNextPollAndOthersNothing)
{
    BLEInterface& made = Connected(1025);
    // Each code gets its own poll before the next one arrives. The exact list then ties code 0 to
    // the signal and code 1 to state 1, and one of the four codes must raise nothing.
    for (int code : {0, 1, 2, 5}) {
        made.OnGMEvent(code);
        made.PollForData();
    }
    // The connection poll takes counter events too, so this shows that the data polls left none
    // pending.
    made.PollForConnections();
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("signal"), QStringLiteral("state 1"), QStringLiteral("state 0")}));
}

TEST_F(BLEInterfaceEventsTest, BlockCodeEventsRaiseTheirStatusAndAFailedStartStillRaisesIt)
{
    BLEInterface& made = Connected(1025);
    made.OnGlyphetEvent(3, 0);
    made.PollForConnections();
    made.OnGlyphetEvent(4, 0);
    made.OnGlyphetEvent(9, 0);
    made.PollForData();
    // No poll follows the refused start, so its status has to be raised inside ExecuteGlyphet,
    // although the call returns false.
    link.refuseWrites = true;
    EXPECT_FALSE(made.ExecuteGlyphet(0, 2));
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("glyphet 5"), QStringLiteral("glyphet 6"),
                                       QStringLiteral("glyphet 4")}));
}

TEST_F(BLEInterfaceEventsTest, AnOverloadReportsASensorErrorOnChannelZeroOnce)
{
    BLEInterface& made = Connected(1025);
    QuarvoSensor* counter = made.GetChannel(0)->GetSensor();
    ASSERT_NE(counter, nullptr);
    // Checked first, so that the error seen after the poll can come only from the overload.
    ASSERT_FALSE(counter->IsErrorReported());
    made.OnOverload();
    made.PollForData();
    EXPECT_TRUE(counter->IsErrorReported());
}

TEST_F(BLEInterfaceEventsTest, TheOutputOnChannelTwoHearsEachChangeOfItsOvercurrentState)
{
    BLEInterface& made = Connected(1073);
    QuarvoOutput* output = made.GetChannel(2)->GetOutput();
    ASSERT_NE(output, nullptr);
    OvercurrentLog heardOutput;
    heardOutput.Follow(*output);
    // The reply's one data byte is the state: 1 is heard as true and, further down, 0 as false.
    sensor.SetCustomReply(15, {0, Bytes({1})});
    // The connection poll may just have asked: let a second pass.
    clock.AdvanceMilliseconds(1'000);
    made.PollForData();
    EXPECT_EQ(heardOutput.states, std::vector<bool>{true});
    // The same answer again raises nothing.
    clock.AdvanceMilliseconds(1'000);
    made.PollForData();
    EXPECT_EQ(heardOutput.states, std::vector<bool>{true});
    clock.AdvanceMilliseconds(1'000);
    // The device still answers 1 here, so this poll must not add a second true either.
    made.PollForConnections();
    sensor.SetCustomReply(15, {0, Bytes({0})});
    clock.AdvanceMilliseconds(1'000);
    made.PollForData();
    EXPECT_EQ(heardOutput.states, (std::vector<bool>{true, false}));
}

TEST_F(BLEInterfaceEventsTest, TheDefaultProfileRunsItsStepsInOrderThenEndsOnce)
{
    BLEInterface& made = Connected(1065);
    // Entries are code:value,second value, split by semicolons, and both values may be left out.
    // These six entries become steps 0 to 5, and the end is reported as code 10 with step -1.
    ASSERT_TRUE(made.SetMeltTempProfile(QStringLiteral("5:250;1:600;2;3:10;0:1200,270;4")));
    ASSERT_TRUE(made.StartSampling(0xFFFE));
    made.PollForData();
    EXPECT_EQ(events.log, QStringList{QStringLiteral("melt 5 step 0 value 250 0")});
    // The hold step waits for the apparatus.
    made.PollForData();
    EXPECT_EQ(events.log.size(), 1);
    // The apparatus reports that step 0 is reached; without this the profile would stay there, as
    // the poll before showed.
    made.OnMeltTempEvent(1);
    made.PollForData();
    EXPECT_EQ(events.log.last(), QStringLiteral("melt 1 step 1 value 600 0"));
    // Step 1 lasts its value in seconds: at 599 s the poll raises nothing, and one more second
    // completes the 600.
    clock.AdvanceMilliseconds(599'000);
    made.PollForData();
    EXPECT_EQ(events.log.size(), 2);
    clock.AdvanceMilliseconds(1'000);
    made.PollForData();
    EXPECT_EQ(events.log.last(), QStringLiteral("melt 2 step 2 value 0 0"));
    made.PollForData();
    EXPECT_EQ(events.log.size(), 3);
    // Step 2 ends neither by itself nor at a poll; it needs this call.
    made.AdvanceMeltTempProfile();
    // A poll raises at most one step, so steps 3 and 4 take two polls. Step 3 needs no event or
    // clock movement before step 4 follows.
    made.PollForData();
    made.PollForData();
    EXPECT_EQ(events.log.mid(3), (QStringList{QStringLiteral("melt 3 step 3 value 10 0"),
                                              QStringLiteral("melt 0 step 4 value 1200 270")}));
    // Step 4 waits for the apparatus as step 0 did. The three polls then raise step 5, the end,
    // and nothing more.
    made.OnMeltTempEvent(1);
    made.PollForData();
    made.PollForData();
    made.PollForData();
    EXPECT_EQ(events.log.mid(5), (QStringList{QStringLiteral("melt 4 step 5 value 0 0"),
                                              QStringLiteral("melt 10 step -1 value 0 0")}));
    // Just the two steps with a target temperature send a command. The target is its last two
    // bytes, in hundredths and low byte first: 250 gives 25000, or 0x61A8, and 270 gives 27000, or
    // 0x6978. The 1200 of step 4 travels before it unscaled, as 0x04B0.
    const auto commands = WithCode(NewCommands(), SensorCommand::CustomCmd);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].payload, Bytes({6, 1, 0, 0xA8, 0x61}));
    EXPECT_EQ(commands[1].payload, Bytes({6, 0xB0, 0x04, 0x78, 0x69}));
}

TEST_F(BLEInterfaceEventsTest, AnEmptyProfileEndsAtTheFirstDataPoll)
{
    BLEInterface& made = Connected(1065);
    ASSERT_TRUE(made.SetMeltTempProfile(QString()));
    ASSERT_TRUE(made.StartSampling(0xFFFE));
    made.PollForData();
    // The second poll shows that the end is not reported again.
    made.PollForData();
    EXPECT_EQ(events.log, QStringList{QStringLiteral("melt 10 step -1 value 0 0")});
}

TEST_F(BLEInterfaceEventsTest, CalibrationAndCooldownStartAndFinishWithTheirCodes)
{
    BLEInterface& made = Connected(1065);
    EXPECT_TRUE(made.StartMeltTempCalibration());
    made.OnMeltTempEvent(1);
    // The calibration, started with code 6, ends with code 8 once the apparatus has reported and a
    // poll has run. Step -1 marks events that belong to no profile step.
    made.PollForConnections();
    EXPECT_TRUE(made.StartMeltTempCooldown());
    EXPECT_TRUE(made.IsMeltTempCooldownActive());
    // Stopping ends the cooldown at once: code 9 follows code 7 with no device event and no poll.
    EXPECT_TRUE(made.StopMeltTempOperation());
    EXPECT_FALSE(made.IsMeltTempCooldownActive());
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("melt 6 step -1 value 0 0"), QStringLiteral("melt 8 step -1 value 0 0"),
                                       QStringLiteral("melt 7 step -1 value 0 0"),
                                       QStringLiteral("melt 9 step -1 value 0 0")}));
}

// The connection poll raises the counter's event, then ends the finished
// calibration, then reports the overload.
TEST_F(BLEInterfaceEventsTest, TheConnectionPollEndsAMeltTempOperationBeforeTheOverload)
{
    BLEInterface& made = Connected(1065);
    EXPECT_TRUE(made.StartMeltTempCalibration());
    made.OnGMEvent(1);
    made.OnMeltTempEvent(1);
    made.OnOverload();
    // Code 6 came from the start itself; the other three entries are all pending here and come out
    // of this single poll.
    made.PollForConnections();
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("melt 6 step -1 value 0 0"), QStringLiteral("state 1"),
                                       QStringLiteral("melt 8 step -1 value 0 0"), QStringLiteral("error")}));
}

// The data poll takes the profile's step first, then the counter's event,
// then the overload.
TEST_F(BLEInterfaceEventsTest, TheDataPollTakesTheMeltTempStepBeforeTheCounterAndTheOverload)
{
    BLEInterface& made = Connected(1065);
    ASSERT_TRUE(made.SetMeltTempProfile(QStringLiteral("5:250")));
    ASSERT_TRUE(made.StartSampling(0xFFFE));
    // The counter's event and the overload are both waiting before the poll, yet the step comes
    // out first. Step 0 then holds for the apparatus, so no end event appears.
    made.OnGMEvent(1);
    made.OnOverload();
    made.PollForData();
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("melt 5 step 0 value 250 0"), QStringLiteral("state 1"),
                                       QStringLiteral("error")}));
}

TEST_F(BLEInterfaceEventsTest, OnlyTheApparatusTakesAProfileAndItsStatusIsSigned)
{
    BLEInterface& other = Make(1025);
    // The text is a valid step, as the longer profile above shows, so it is the interface type
    // that is refused.
    EXPECT_FALSE(other.SetMeltTempProfile(QStringLiteral("2")));
    EXPECT_EQ(other.GetMeltTempStatus(), -1);
    BLEInterface& made = Connected(1065);
    // The status byte is read as a signed 8-bit number: 0xFE is 254, and 254 - 256 = -2.
    sensor.SetCustomReply(9, {0, Bytes({0xFE})});
    EXPECT_EQ(made.GetMeltTempStatus(), -2);
}

}  // namespace
}  // namespace WirelessInterfaceTest

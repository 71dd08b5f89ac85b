/*
 * Builds timer test sets from short texts such as "B0B1Y3", feeds them on, off and count events,
 * and checks which event completes the sequence and what x and result it then reports. Most cases
 * go through Make, which parses, resets and binds a set, and Results, which pushes events through
 * Match and collects a result after each match. A set carries its progress from one event to the
 * next, so the order of the events is part of each expectation. The last case goes through the
 * macro that owns such a set, driven by a macro list.
 */
#include "hardware/sensors/CustomTimerTestSet.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMacroCustomTimer.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include "hardware/sensors/MacroRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace CustomTimerTests {

// A sensor on two channels: the first has index 4, the second index 2, so
// the second's index is below the first's.
class CustomTimerTest : public ::testing::Test {
protected:
    // The owner reference is declared last, so the sensor is already constructed when it takes the
    // measurement. Both gates also exist before the body runs, so their addresses can be handed to
    // the sensor as its channel list.
    CustomTimerTest() : owner(*sensor.AddMeasurement(std::make_unique<QuarvoMeasurement>(1)))
    {
        sensor.SetChannels({&gate0, &gate1});
    }

    // Parsing comes first because the later steps work on the parsed tests. Binding goes through
    // the owner to its sensor's channel list, where the digit in the text is a position: "B0" is
    // gate0 although its index is 4.
    CustomTimerTestSet Make(const char* tests)
    {
        CustomTimerTestSet set(&owner);
        set.SetTests(QLatin1String(tests));
        set.ResetState();
        set.ResolveSources(true);
        return set;
    }
    CustomTimerEvent On(double time, QuarvoInterfaceChannel* source) const
    {
        return {time, 0, source, CustomTimerEvent::StateOn};
    }
    CustomTimerEvent Off(double time, QuarvoInterfaceChannel* source) const
    {
        return {time, 0, source, CustomTimerEvent::StateOff};
    }
    // The results of the events that matched.
    static std::vector<double> Results(CustomTimerTestSet& set, const std::vector<CustomTimerEvent>& events)
    {
        std::vector<double> results;
        for (const CustomTimerEvent& event : events) {
            if (set.Match(event))
                results.push_back(set.GetResult());
        }
        return results;
    }

    QuarvoSensor sensor{0x10A};
    QuarvoInterfaceChannel gate0{4};
    QuarvoInterfaceChannel gate1{2};
    QuarvoMeasurement& owner;
};

TEST_F(CustomTimerTest, TwoGatesGiveTheTimeBetweenThemAndTheOptionsChooseWhatIsReported)
{
    struct Case {
        const char* tests;
        double x;
        double result;
    };
    // The events come at 1.0 and 1.25. Without options x is the second time and the result is the
    // difference, 0.25. T1 moves x to the first time and T2 to the midpoint, 1.125. Y replaces the
    // result: Y1 gives the second time, Y5 the midpoint, Y9 zero. G1 gives a negative interval
    // here, where the channel index falls from 4 to 2. All the numbers are exact in binary.
    const Case cases[] = {
        {"B0B1", 1.25, 0.25}, {"B0B1T1", 1.0, 0.25},   {"B0B1T2", 1.125, 0.25}, {"B0B1Y1", 1.25, 1.25},
        {"B0B1Y2", 1.25, 1.0}, {"B0B1Y4", 1.25, 1.0}, {"B0B1Y5", 1.25, 1.125}, {"B0B1Y9", 1.25, 0.0},
        {"B0B1G1", 1.25, -0.25}, {"B0B1G2", 1.25, 0.25}, {"b0b1", 1.25, 0.25},
    };
    for (const Case& c : cases) {
        CustomTimerTestSet set = Make(c.tests);
        EXPECT_FALSE(set.Match(On(1.0, &gate0))) << c.tests;
        EXPECT_TRUE(set.Match(On(1.25, &gate1))) << c.tests;
        EXPECT_DOUBLE_EQ(set.GetX(), c.x) << c.tests;
        EXPECT_DOUBLE_EQ(set.GetResult(), c.result) << c.tests;
    }
}

TEST_F(CustomTimerTest, CountsStopsRestartsAndParity)
{
    // Four complete pairs end at 2, 4, 6 and 8, and Y3 reports the running count. S2 ends matching
    // after two pairs, while A2 starts the count again at 1. I1 and I2 suppress the odd or the
    // even passes, but a suppressed pass still counts: I1 leaves 2 and 4, not 1 and 2.
    const std::vector<CustomTimerEvent> sequences = {On(1, &gate0), On(2, &gate1), On(3, &gate0), On(4, &gate1),
                                                     On(5, &gate0), On(6, &gate1), On(7, &gate0), On(8, &gate1)};
    CustomTimerTestSet counted = Make("B0B1Y3");
    EXPECT_EQ(Results(counted, sequences), (std::vector<double>{1, 2, 3, 4}));
    CustomTimerTestSet stopped = Make("B0B1S2Y3");
    EXPECT_EQ(Results(stopped, sequences), (std::vector<double>{1, 2}));
    CustomTimerTestSet restarted = Make("B0B1A2Y3");
    EXPECT_EQ(Results(restarted, sequences), (std::vector<double>{1, 2, 1, 2}));
    CustomTimerTestSet odd = Make("B0B1I1Y3");
    EXPECT_EQ(Results(odd, sequences), (std::vector<double>{2, 4}));
    CustomTimerTestSet even = Make("B0B1I2Y3");
    EXPECT_EQ(Results(even, sequences), (std::vector<double>{1, 3}));
}

TEST_F(CustomTimerTest, ChainedAndUnchainedIntervalsOnOneGate)
{
    // With K1 the event that closes an interval also opens the next, so four events give three
    // intervals: 0.5, 0.75 and 1.0. Without it each event is used once, leaving 1 to 1.5 and 2.25
    // to 3.25.
    const std::vector<CustomTimerEvent> events = {On(1, &gate0), On(1.5, &gate0), On(2.25, &gate0), On(3.25, &gate0)};
    CustomTimerTestSet chained = Make("B0B0K1");
    EXPECT_EQ(Results(chained, events), (std::vector<double>{0.5, 0.75, 1.0}));
    CustomTimerTestSet unchained = Make("B0B0");
    EXPECT_EQ(Results(unchained, events), (std::vector<double>{0.5, 1.0}));
    CustomTimerTestSet single = Make("B0K1");
    EXPECT_TRUE(Results(single, events).empty()) << "one chained test never matches";
}

TEST_F(CustomTimerTest, KindsAndChannelsMustAgree)
{
    // A refused event neither advances nor starts the sequence. The interval therefore runs from
    // 1.2, the first event with both the right gate and the right kind, to 1.7.
    CustomTimerTestSet stateChange = Make("B0U0");
    EXPECT_FALSE(stateChange.Match(On(1.0, &gate1))) << "the wrong gate";
    EXPECT_FALSE(stateChange.Match(Off(1.1, &gate0))) << "the wrong kind first";
    EXPECT_FALSE(stateChange.Match(On(1.2, &gate0)));
    EXPECT_TRUE(stateChange.Match(Off(1.7, &gate0)));
    EXPECT_DOUBLE_EQ(stateChange.GetResult(), 0.5);

    // Z takes either state and the star takes any source, including an event that has no channel
    // at all.
    CustomTimerTestSet anyChannel = Make("Z*Z*");
    EXPECT_FALSE(anyChannel.Match(Off(1.0, &gate1)));
    EXPECT_TRUE(anyChannel.Match(On(2.0, nullptr)));

    // A count event on the right gate must not pass for an on event, and neither must a kind
    // outside the known ones.
    CustomTimerTestSet noCounts = Make("B0U0");
    EXPECT_FALSE(noCounts.Match({1.0, 5, &gate0, CustomTimerEvent::Counted}));
    EXPECT_FALSE(noCounts.Match({1.0, 5, &gate0, 7}));

    // A single count test completes at once and reports the event's count, 42, as the result, with
    // its time as x. There is no interval to measure, but the channel still has to agree.
    CustomTimerTestSet counts = Make("C0");
    EXPECT_TRUE(counts.Match({3.0, 42, &gate0, CustomTimerEvent::Counted}));
    EXPECT_EQ(counts.GetResult(), 42.0);
    EXPECT_EQ(counts.GetX(), 3.0);
    EXPECT_FALSE(counts.Match({4.0, 43, &gate1, CustomTimerEvent::Counted}));
}

TEST_F(CustomTimerTest, LearningBindsChannelsInTheOrderTheirEventsCome)
{
    // Q1 leaves the channels open even after the forced binding in Make, so the source pointer,
    // preset to gate0, must come back null.
    CustomTimerTestSet learnt = Make("Q1B0B1");
    QuarvoInterfaceChannel* source = &gate0;
    ASSERT_TRUE(learnt.GetTest(0, nullptr, &source));
    EXPECT_EQ(source, nullptr);
    // gate1 fires first, so it becomes test channel 0.
    EXPECT_FALSE(learnt.Match(On(1.0, &gate1)));
    EXPECT_TRUE(learnt.Match(On(1.5, &gate0)));
    EXPECT_DOUBLE_EQ(learnt.GetResult(), 0.5);
    EXPECT_FALSE(learnt.Match(On(2.0, &gate0))) << "gate0 is now the second test's channel";
    // A reset forgets the learnt channels, so the next run can bind them in another order.
    learnt.ResetState();
    ASSERT_TRUE(learnt.GetTest(1, nullptr, &source));
    EXPECT_EQ(source, nullptr);
}

TEST_F(CustomTimerTest, UnknownLettersAreLoggedAndAnOddLastLetterIsIgnored)
{
    // The capture must exist before Make, because the message is logged during parsing. The
    // unknown pair "X1" is skipped without stopping the parse, so B0 and B1 remain.
    TestSupport::LogCapture log;
    CustomTimerTestSet set = Make("X1B0B1U");
    EXPECT_EQ(log.Count(QStringLiteral("SetTests: Unrecognized test 'X'")), 1);
    EXPECT_EQ(set.GetTestCount(), 2);
}

TEST_F(CustomTimerTest, BindingFollowsTheSensorsChannels)
{
    CustomTimerTestSet set(&owner);
    // The digit is looked up by position and not by channel index: "B1" finds gate1, whose index
    // is 2. Position 5 does not exist in a list of two, which leaves that test unbound but still
    // present. With three tests, asking for test 3 fails.
    set.SetTests(QStringLiteral("B1B5B*"));
    set.ResolveSources(false);
    QuarvoInterfaceChannel* source = nullptr;
    int kind = 0;
    ASSERT_TRUE(set.GetTest(0, &kind, &source));
    EXPECT_EQ(source, &gate1);
    EXPECT_EQ(kind, CustomTimerEvent::StateOn);
    ASSERT_TRUE(set.GetTest(1, &kind, &source));
    EXPECT_EQ(source, nullptr) << "no channel 5";
    EXPECT_FALSE(set.GetTest(3, &kind, &source));

    // Without force a bound test keeps its channel.
    set.SetTestSource(1, &gate0);
    // The 1 passed above is the channel number from the text, not a test position, so it rebinds
    // test 0, "B1". An unforced pass must not put gate1 back.
    set.ResolveSources(false);
    ASSERT_TRUE(set.GetTest(0, &kind, &source));
    EXPECT_EQ(source, &gate0);
}

TEST_F(CustomTimerTest, TheCustomTimerFaceEditsItsTestsAndTellsTheDigitalInterface)
{
    int refreshes = 0;
    // The callback is static and refers to a local counter, so it has to be taken out again before
    // this test returns.
    QuarvoMacroCustomTimer::SetDigitalChannelsRefresh([&refreshes] { ++refreshes; });
    QuarvoMacroCustomTimer timer;
    timer.SetMeasurement(&owner);
    timer.GetTestSet()->SetOwner(&owner);
    Drosk::ICustomTimer& face = timer;

    EXPECT_TRUE(face.AddTest(&gate0, CustomTimerEvent::StateOn));
    EXPECT_TRUE(face.AddTest(&gate1, CustomTimerEvent::StateOff));
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(face.GetTestCount(), 2);
    Drosk::IInterfaceChannel* source = nullptr;
    int kind = 0;
    // The interface takes the source before the kind, the reverse of the test set's own GetTest.
    ASSERT_TRUE(face.GetTest(1, &source, &kind));
    EXPECT_EQ(source, &gate1);
    EXPECT_EQ(kind, CustomTimerEvent::StateOff);
    EXPECT_TRUE(face.ForwardToMeasurement());
    // Forwarding follows the availability of the owning measurement, with the tests themselves
    // unchanged.
    owner.SetAvailable(false);
    EXPECT_FALSE(face.ForwardToMeasurement());

    // The timer yields at the second event of its sequence.
    QuarvoMacroList list;
    list.Macros().push_back(&timer);
    timer.SetDeliveryBuffer(0, true);
    list.ProcessTimerEvent(On(1.0, &gate0));
    EXPECT_FALSE(timer.IsValid());
    // The value is the interval, 1.75 - 1.0 = 0.75, and its time is that of the closing event.
    list.ProcessTimerEvent(Off(1.75, &gate1));
    EXPECT_TRUE(timer.IsValid());
    EXPECT_EQ(timer.GetValue(), 0.75);
    EXPECT_EQ(timer.GetTime(), 1.75);
    EXPECT_FALSE(timer.IsLive());

    EXPECT_TRUE(face.ClearTests());
    EXPECT_EQ(face.GetTestCount(), 0);
    QuarvoMacroCustomTimer::SetDigitalChannelsRefresh({});
}

}  // namespace CustomTimerTests

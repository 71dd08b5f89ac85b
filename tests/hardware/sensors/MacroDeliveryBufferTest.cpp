/*
 * Pushes time and value pairs into a delivery buffer and checks which of them reach the recorded
 * measurement, when, and with what times. In direct mode, Configure's true, pairs go out when the
 * buffer fills or is flushed; otherwise they wait in a ring for a trigger. Buffer and test share
 * one trigger state: the buffer sets triggered and triggerTime, and the test then plays the
 * manager by setting triggerHandled before it asks for delivery. A pair past the end of the frame
 * marks the sensor's frame as done.
 */
#include "hardware/sensors/MacroDeliveryBuffer.h"

#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/QuarvoTriggerState.h"

#include "hardware/sensors/MacroRig.h"

#include <gtest/gtest.h>

namespace DeliveryBufferTests {

// A buffer delivering to a recorded measurement of a sensor, with the frame
// mode the test sets.
class DeliveryBufferTest : public ::testing::Test {
protected:
    // The initializers follow the declaration order: the sensor, its measurement, then the
    // recorder on it. The buffer gets the trigger state's address, so a test may assign a fresh
    // state to it without wiring the buffer again.
    DeliveryBufferTest()
        : measurement(*sensor.AddMeasurement(std::make_unique<QuarvoMeasurement>(1))), recorder(measurement)
    {
        buffer.SetMeasurement(&measurement);
        buffer.SetTriggerState(&trigger);
    }

    // Each call starts its clock anew, so a call that continues a sequence must pass its own
    // start. Times are summed step by step and 0.1 is not exact in binary; tests that compare
    // times use explicit ones or steps such as 0.5 and 0.75.
    void PushValues(std::initializer_list<double> values, double start = 0.0, double step = 0.1)
    {
        double time = start;
        for (double value : values) {
            buffer.Push({time, value});
            time += step;
        }
    }
    // Mode 2 is the rising edge. The trigger also names the measurement it watches, since a buffer
    // for another measurement must not fire it.
    void ArmRisingEdge(double level)
    {
        trigger.triggerMeasurement = &measurement;
        trigger.frameMode = 2;
        trigger.triggerLevel = level;
    }

    QuarvoSensor sensor{1};
    QuarvoMeasurement& measurement;
    TestSupport::DeliveryRecorder recorder;
    QuarvoTriggerState trigger;
    MacroDeliveryBuffer buffer;
};

TEST_F(DeliveryBufferTest, DirectModeDeliversWhenFullAndTheRestWhenFlushed)
{
    // The fourth pair fills the buffer and sends all four in one call. 5 and 6 then wait for the
    // flush.
    buffer.Configure(4, true);
    PushValues({1, 2, 3});
    EXPECT_TRUE(recorder.calls.empty());
    PushValues({4, 5, 6});
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].size(), 4u);

    buffer.Flush(true);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.Values(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    buffer.Flush(true);
    EXPECT_EQ(recorder.calls.size(), 2u) << "nothing is held any more";
}

TEST_F(DeliveryBufferTest, WithoutCapacityEveryPairGoesOnItsOwn)
{
    buffer.Configure(0, true);
    PushValues({1, 2, 3});
    EXPECT_EQ(recorder.calls.size(), 3u);
}

TEST_F(DeliveryBufferTest, DeliveriesPointIntoTheStorageWhichIsReusedWhenLargeEnough)
{
    buffer.Configure(8, true);
    PushValues({1, 2});
    buffer.Flush(true);
    // The smaller capacity fits in the storage for eight, so the second delivery starts at the
    // same address. Four pairs fill it, which is why no second flush is needed.
    buffer.Configure(4, true);
    EXPECT_EQ(buffer.GetCapacity(), 4);
    PushValues({3, 4, 5, 6});
    ASSERT_EQ(recorder.addresses.size(), 2u);
    EXPECT_EQ(recorder.addresses[0], recorder.addresses[1]);
}

TEST_F(DeliveryBufferTest, ARingWaitingForItsTriggerKeepsTheLatestPairsAndDeliversNothing)
{
    // The level lies above the highest pushed value, 249, so the trigger cannot fire. Flushing a
    // waiting ring must neither deliver nor discard: 250 pushes into 100 places leave 150 to 249.
    ArmRisingEdge(1000.0);
    buffer.Configure(100, false);
    for (int i = 0; i < 250; ++i)
        buffer.Push({i * 0.01, double(i)});
    buffer.Flush(true);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(buffer.GetCount(), 100);
    EXPECT_FALSE(trigger.triggered);

    // Released, the ring gives its last 100 pairs oldest first, wrapped in
    // two pieces.
    trigger.triggerHandled = true;
    buffer.Flush(true);
    ASSERT_EQ(recorder.calls.size(), 2u);
    const std::vector<double> values = recorder.Values();
    ASSERT_EQ(values.size(), 100u);
    EXPECT_EQ(values.front(), 150.0);
    EXPECT_EQ(values.back(), 249.0);
}

TEST_F(DeliveryBufferTest, ARisingEdgeFiresOnlyWhenTheLevelIsCrossedUpwards)
{
    struct Case {
        double before;
        double after;
        bool fires;
    };
    // The rule is before <= level and after > level. Starting exactly on 1.0 and rising fires;
    // arriving exactly on 1.0 does not.
    const Case cases[] = {{0.9, 1.1, true}, {1.0, 1.1, true}, {1.1, 1.2, false}, {0.9, 1.0, false}, {1.1, 0.9, false}};
    for (const Case& c : cases) {
        trigger = QuarvoTriggerState{};
        ArmRisingEdge(1.0);
        // Configuring again drops the pairs of the previous case. Otherwise the last case's 1.1
        // would follow the 1.0 before it and fire.
        buffer.Configure(10, false);
        buffer.Push({1.0, c.before});
        buffer.Push({1.1, c.after});
        EXPECT_EQ(trigger.triggered, c.fires) << c.before << " to " << c.after;
        if (c.fires) {
            // The trigger time is that of the pair past the level, with no interpolation between
            // the two.
            EXPECT_EQ(trigger.triggerTime, 1.1);
        }
    }
}

TEST_F(DeliveryBufferTest, AFallingEdgeAndAnyOtherModeFireAsTheirRuleSays)
{
    // Mode 3 needs a step from above the level to below it. 0.5 to 1.5 goes the wrong way and 1.5
    // to 1.2 stays above, so the trigger waits for 1.2 to 0.8.
    trigger.triggerMeasurement = &measurement;
    trigger.frameMode = 3;
    trigger.triggerLevel = 1.0;
    buffer.Configure(10, false);
    PushValues({0.5, 1.5, 1.2});
    EXPECT_FALSE(trigger.triggered);
    PushValues({0.8}, 0.3);
    EXPECT_TRUE(trigger.triggered);

    // Mode 1 ignores the level: two equal values fire, as long as there is a previous pair.
    trigger = QuarvoTriggerState{};
    trigger.triggerMeasurement = &measurement;
    trigger.frameMode = 1;
    buffer.Configure(10, false);
    PushValues({5.0});
    EXPECT_FALSE(trigger.triggered) << "the first pair has nothing before it";
    PushValues({5.0}, 0.1);
    EXPECT_TRUE(trigger.triggered);
}

TEST_F(DeliveryBufferTest, NoTriggerBeforeThePreTriggerTimeOrWhileDetectionIsOff)
{
    ArmRisingEdge(1.0);
    // The crossing at 0.2 comes before 0.5 s of pre-trigger data can exist, so it is passed over.
    trigger.bufferTime1 = 0.5;
    buffer.Configure(10, false);
    buffer.Push({0.1, 0.0});
    buffer.Push({0.2, 2.0});
    EXPECT_FALSE(trigger.triggered);

    // The crossing at 0.7 is late enough, but an armed hardware trigger turns detection in the
    // buffer off.
    trigger.hardwareTriggerArmed = true;
    buffer.Push({0.6, 0.0});
    buffer.Push({0.7, 2.0});
    EXPECT_FALSE(trigger.triggered);

    trigger.hardwareTriggerArmed = false;
    // The value has to drop below the level again, or 2.0 after 2.0 would be no crossing.
    buffer.Push({0.8, 0.0});
    buffer.Push({0.9, 2.0});
    EXPECT_TRUE(trigger.triggered);

    // Another measurement's buffer never fires the trigger.
    trigger.triggered = false;
    QuarvoMeasurement other(2);
    MacroDeliveryBuffer otherBuffer;
    otherBuffer.SetMeasurement(&other);
    otherBuffer.SetTriggerState(&trigger);
    otherBuffer.Configure(10, false);
    otherBuffer.Push({1.0, 0.0});
    otherBuffer.Push({1.1, 2.0});
    EXPECT_FALSE(trigger.triggered);
}

TEST_F(DeliveryBufferTest, AReleasedFrameIsTimedFromTheTriggerAndEndsAfterThePostTriggerTime)
{
    ArmRisingEdge(1.0);
    trigger.bufferTime1 = 0.5;
    trigger.bufferTime2 = 2.0;
    buffer.Configure(100, false);
    // 0.5 s steps: the value crosses the level at 3.0 s.
    for (int i = 0; i <= 6; ++i)
        buffer.Push({i * 0.5, i == 6 ? 2.0 : 0.0});
    ASSERT_TRUE(trigger.triggered);
    EXPECT_EQ(trigger.triggerTime, 3.0);

    // Delivered times are relative to the trigger at 3.0. With 0.5 s of pre-trigger time the pairs
    // from 2.5 on go out as -0.5 and 0.0, and the five older ones are dropped.
    trigger.triggerHandled = true;
    buffer.DeliverBufferedSamples();
    EXPECT_EQ(recorder.Times(), (std::vector<double>{-0.5, 0.0}));

    recorder.calls.clear();
    for (double t : {3.5, 4.5, 5.0})
        buffer.Push({t, 2.0});
    // Once released, new pairs need no trigger. The pair at 5.0 lies exactly on the 2.0 s limit
    // and still belongs to the frame, so the frame is not done yet.
    buffer.Flush(true);
    EXPECT_EQ(recorder.Times(), (std::vector<double>{0.5, 1.5, 2.0}));
    EXPECT_FALSE(sensor.IsFrameDone());

    recorder.calls.clear();
    // 5.25 - 3.0 = 2.25 is past the limit, and this pair ends the frame.
    buffer.Push({5.25, 2.0});
    EXPECT_TRUE(sensor.IsFrameDone());
    EXPECT_TRUE(recorder.calls.empty()) << "the pair past the frame is not delivered";
}

TEST_F(DeliveryBufferTest, AtReleaseTheFirstHeldPairPastTheFrameIsStillDelivered)
{
    ArmRisingEdge(1.0);
    trigger.bufferTime1 = 1.0;
    trigger.bufferTime2 = 1.0;
    buffer.Configure(100, false);
    PushValues({0.0, 2.0}, 0.0, 1.0);
    ASSERT_TRUE(trigger.triggered);
    // More pairs arrive before the manager releases the frame.
    PushValues({2.0, 2.0, 2.0, 2.0}, 2.0, 0.75);

    // The trigger fired at 1.0, and the ring also holds pairs at 2.0, 2.75, 3.5 and 4.25, or 1.0,
    // 1.75, 2.5 and 3.25 after it. With a limit of 1.0, the pair at 1.75 goes out and ends the
    // frame, and the last two are dropped. This differs from a pair pushed after release, which is
    // not delivered once it is past the limit.
    trigger.triggerHandled = true;
    buffer.DeliverBufferedSamples();

    EXPECT_EQ(recorder.Times(), (std::vector<double>{-1.0, 0.0, 1.0, 1.75}));
    EXPECT_TRUE(sensor.IsFrameDone());
}

}  // namespace DeliveryBufferTests

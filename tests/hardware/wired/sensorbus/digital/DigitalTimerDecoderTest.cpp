/*
 * Decodes hand-built byte blocks of the timer families and checks the transitions, counts,
 * overflows and special records given to an output object. The sensor id passed to Decode selects
 * the layout: 266 uses frames with five events, 2055 three-byte records, 1128 and 1129 seven-byte
 * records. Time base, last input state and count sums live in the DigitalTimerRecord, so they
 * carry over from one Decode call to the next. Each test therefore starts from a record that
 * MakeRecord has reset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hardware/wired/sensorbus/digital/DigitalTimerDecoder.h"

namespace {

struct Seen {
    double time;
    int value;
    int input;
    int kind;
};

// Keeps every callback in order of arrival, in one list per kind. Byte pointers are turned into
// little-endian integers inside the callback, so no pointer into the input is kept.
class RecordingOutput final : public IDigitalTimerOutput {
public:
    void OnTransition(double time, std::int32_t value, int input, std::int32_t kind) override
    {
        transitions.push_back({time, value, input, kind});
    }
    void OnCountSample(int input, const std::uint8_t* twoBytes) override
    {
        counts.push_back({input, twoBytes[0] | (twoBytes[1] << 8)});
    }
    void OnOverflow() override { ++overflows; }
    void OnSpecialRecord(const std::uint8_t* fourBytes) override
    {
        special.push_back(fourBytes[0] | (fourBytes[1] << 8) | (fourBytes[2] << 16) | (fourBytes[3] << 24));
    }

    std::vector<Seen> transitions;
    std::vector<std::pair<int, int>> counts;
    std::vector<int> special;
    int overflows = 0;
};

// The size of inputs sets how many inputs the timer has, and counting lists those that deliver
// counts instead of edges. ResetDecoding comes last, once the inputs are set up.
DigitalTimerRecord MakeRecord(int inputs, std::vector<int> counting = {}, int samplesPerDelivery = 0)
{
    DigitalTimerRecord record;
    record.inputs.resize(std::size_t(inputs));
    for (int k : counting) {
        record.inputs[std::size_t(k)].counting = true;
        record.inputs[std::size_t(k)].samplesPerDelivery = samplesPerDelivery;
    }
    record.ResetDecoding();
    return record;
}

// A photogate-timer frame: states, counts, then five events (flags, u16).
std::vector<std::uint8_t> BeamletFrame(std::vector<std::uint8_t> counts, std::vector<std::pair<int, int>> events)
{
    std::vector<std::uint8_t> frame = counts;
    frame.insert(frame.begin(), 0x00);
    // Pads with zero events, which decode to nothing, so a frame is 1 + counts + 5 x 3 bytes: 16
    // without counting inputs.
    events.resize(DigitalTimerDecoder::kBeamletEventsPerFrame, {0, 0});
    for (auto [flags, value] : events) {
        frame.push_back(std::uint8_t(flags));
        frame.push_back(std::uint8_t(value & 0xFF));
        frame.push_back(std::uint8_t(value >> 8));
    }
    return frame;
}

std::vector<std::uint8_t> TwoInputRecord(std::int32_t ticks, int state, int count1, int count0)
{
    // The unsigned copy keeps the bit pattern of a negative time, so its bytes can be shifted out.
    // The count of input 1 comes before that of input 0.
    const auto t = std::uint32_t(ticks);
    return {std::uint8_t(t), std::uint8_t(t >> 8), std::uint8_t(t >> 16), std::uint8_t(t >> 24),
            std::uint8_t(state), std::uint8_t(count1), std::uint8_t(count0)};
}

TEST(DigitalTimerDecoder, BeamletTimeBaseThenAnEdgeGivesATransitionOnItsInput)
{
    DigitalTimerRecord record = MakeRecord(4);
    RecordingOutput output;
    // Flag 0x10 moves the time base: 2 x 65536 us = 0.131072 s. In the next event 0x02 marks an
    // edge, 0x01 makes it kind 1, and its value 1000 adds 0.001 s.
    const auto frame = BeamletFrame({}, {{0x10, 2}, {0x03, 1000}});
    ASSERT_TRUE(DigitalTimerDecoder::Decode(record, 266, frame.data(), int(frame.size()), false, output));
    ASSERT_EQ(output.transitions.size(), 1u);
    EXPECT_DOUBLE_EQ(output.transitions[0].time, 0.131072 + 0.001);
    EXPECT_EQ(output.transitions[0].input, 0);
    EXPECT_EQ(output.transitions[0].kind, 1);
}

TEST(DigitalTimerDecoder, BeamletCountsFollowTheStateByteAndEventsFollowTheCounts)
{
    // Inputs 0 and 2 count: frame size 18, the event on input 1 sits at byte 3.
    DigitalTimerRecord record = MakeRecord(4, {0, 2});
    EXPECT_EQ(DigitalTimerDecoder::BeamletFrameSize(record), 18);
    RecordingOutput output;
    // The counts 7 and 9 belong to the counting inputs in ascending order, 0 and 2. The event
    // carries its input number from bit 2 upward, so 1 << 2 means input 1, and without bit 0x01
    // the edge is kind 2.
    auto frames = BeamletFrame({7, 9}, {{0x02 | (1 << 2), 500}});
    const auto second = BeamletFrame({1, 2}, {});
    frames.insert(frames.end(), second.begin(), second.end());
    frames.push_back(0xFF);  // a partial frame is left alone
    DigitalTimerDecoder::Decode(record, 266, frames.data(), int(frames.size()), false, output);
    EXPECT_EQ(output.counts, (std::vector<std::pair<int, int>>{{0, 7}, {2, 9}, {0, 1}, {2, 2}}));
    ASSERT_EQ(output.transitions.size(), 1u);
    EXPECT_EQ(output.transitions[0].input, 1);
    EXPECT_EQ(output.transitions[0].kind, 2);
}

TEST(DigitalTimerDecoder, BeamletOverflowIsReportedAndTheEdgeStillDecoded)
{
    DigitalTimerRecord record = MakeRecord(4);
    RecordingOutput output;
    // Flags 0x22 combine the overflow bit 0x20 with the edge bit 0x02, so one event must cause
    // both callbacks.
    const auto frame = BeamletFrame({}, {{0x22, 40}});
    DigitalTimerDecoder::Decode(record, 266, frame.data(), int(frame.size()), false, output);
    EXPECT_EQ(output.overflows, 1);
    ASSERT_EQ(output.transitions.size(), 1u);
    EXPECT_EQ(output.transitions[0].kind, 2);
}

TEST(DigitalTimerDecoder, ShortInputsDecodeNothing)
{
    struct Case {
        int id;
        int inputs;
        int length;
    };
    // The first three lengths are one byte short of a whole unit: 16, 3 and 7 bytes. Decode still
    // returns true, because its result says whether the id is known and not whether anything was
    // decoded.
    for (const Case c : {Case{266, 4, 15}, Case{2055, 4, 2}, Case{1129, 2, 6}, Case{1128, 2, 0}}) {
        DigitalTimerRecord record = MakeRecord(c.inputs);
        RecordingOutput output;
        // The extra element keeps the vector from being empty at length 0, and the fill 0x0F has
        // input bits set, so reading a partial unit could show up as output.
        const std::vector<std::uint8_t> bytes(std::size_t(c.length) + 1, 0x0F);
        EXPECT_TRUE(DigitalTimerDecoder::Decode(record, c.id, bytes.data(), c.length, false, output)) << c.id;
        EXPECT_TRUE(output.transitions.empty()) << c.id;
        EXPECT_TRUE(output.counts.empty()) << c.id;
    }
    DigitalTimerRecord record = MakeRecord(2);
    RecordingOutput output;
    const std::uint8_t bytes[8] = {};
    // Id 1130 has no layout here, so Decode returns false although there are enough bytes for a
    // seven-byte record.
    EXPECT_FALSE(DigitalTimerDecoder::Decode(record, 1130, bytes, 8, false, output));
}

TEST(DigitalTimerDecoder, AdapterWrapsAdvanceTheTimeBase)
{
    DigitalTimerRecord record = MakeRecord(4);
    RecordingOutput output;
    // Two wraps without a change, then input 1 rises at value 1000.
    const std::uint8_t bytes[] = {0x10, 0, 0, 0x10, 0, 0, 0x02, 0xE8, 0x03};
    // Each record is a flag byte and a 16-bit value in 3 us ticks. A wrap adds 65536 x 3 us =
    // 0.196608 s, and 0x03E8 = 1000 ticks add 0.003 s. The low bits hold the input states, so 0x02
    // is a rise on input 1.
    DigitalTimerDecoder::Decode(record, 2055, bytes, int(sizeof bytes), false, output);
    ASSERT_EQ(output.transitions.size(), 1u);
    EXPECT_DOUBLE_EQ(output.transitions[0].time, 2 * 0.196608 + 0.003);
    EXPECT_EQ(output.transitions[0].input, 1);
    EXPECT_EQ(output.transitions[0].kind, 1);
}

TEST(DigitalTimerDecoder, AdapterCountsAreHandedOnOnceASecond)
{
    DigitalTimerRecord record = MakeRecord(4, {0, 1});
    RecordingOutput output;
    // Input 0 rises twice, input 1 once; six wraps pass the first second.
    std::vector<std::uint8_t> bytes{0x00, 0, 0, 0x03, 0x10, 0x00, 0x00, 0x20, 0x00, 0x01, 0x30, 0x00};
    // The wrap byte 0x11 keeps input 0 high, so the wraps add no rises. Five wraps reach only
    // 0.98304 s; the sixth reaches 1.179648 s and triggers the delivery.
    for (int wrap = 0; wrap < 6; ++wrap)
        bytes.insert(bytes.end(), {0x11, 0x00, 0x00});
    DigitalTimerDecoder::Decode(record, 2055, bytes.data(), int(bytes.size()), false, output);
    EXPECT_TRUE(output.transitions.empty());
    // 6 x 0.196608 s: the sums are handed on once, then cleared.
    EXPECT_EQ(output.counts, (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}}));
    EXPECT_EQ(record.inputs[0].countAccumulator, 0);
    // The delivery time stays on a whole second instead of taking over the 1.179648 s of the wrap
    // that passed it.
    EXPECT_DOUBLE_EQ(record.nextDeliveryTime, 1.0);
}

TEST(DigitalTimerDecoder, TwoInputRecordsGiveTransitionsAtTwoMicrosecondTicks)
{
    DigitalTimerRecord record = MakeRecord(2);
    RecordingOutput output;
    auto bytes = TwoInputRecord(0, 0, 0, 0);
    // 500000 ticks of 2 us make 1.0 s. The state goes from 0 to 1, so input 0 reports an edge of
    // kind 2 with its own count 6 as the value; the 4 belongs to input 1.
    const auto next = TwoInputRecord(500000, 0x01, 4, 6);
    bytes.insert(bytes.end(), next.begin(), next.end());
    DigitalTimerDecoder::Decode(record, 1129, bytes.data(), int(bytes.size()), false, output);
    ASSERT_EQ(output.transitions.size(), 1u);
    EXPECT_DOUBLE_EQ(output.transitions[0].time, 1.0);
    EXPECT_EQ(output.transitions[0].value, 6);
    EXPECT_EQ(output.transitions[0].input, 0);
    EXPECT_EQ(output.transitions[0].kind, 2);
    // The next call depends on this stored state: its record has state 0, and only against the
    // remembered 1 does that become an edge, of kind 1.
    EXPECT_EQ(record.lastInputState, 1);

    // A negative time stays signed.
    const auto early = TwoInputRecord(-1000, 0x00, 0, 0);
    DigitalTimerDecoder::Decode(record, 1128, early.data(), int(early.size()), false, output);
    ASSERT_EQ(output.transitions.size(), 2u);
    EXPECT_DOUBLE_EQ(output.transitions[1].time, -0.002);
    EXPECT_EQ(output.transitions[1].kind, 1);
}

TEST(DigitalTimerDecoder, TwoInputCountsAreSummedPerDelivery)
{
    DigitalTimerRecord every = MakeRecord(2, {1}, 0);
    DigitalTimerRecord third = MakeRecord(2, {1}, 3);
    RecordingOutput atOnce;
    RecordingOutput summed;
    std::vector<std::uint8_t> bytes;
    // Four records bring 100 each on input 1. With samplesPerDelivery 0 each one is handed on by
    // itself; with 3 the first three go out as 300 and the fourth waits in the accumulator.
    for (int i = 0; i < 4; ++i) {
        const auto next = TwoInputRecord(i, 0, 100, 0);
        bytes.insert(bytes.end(), next.begin(), next.end());
    }
    DigitalTimerDecoder::Decode(every, 1129, bytes.data(), int(bytes.size()), false, atOnce);
    DigitalTimerDecoder::Decode(third, 1129, bytes.data(), int(bytes.size()), false, summed);
    EXPECT_EQ(atOnce.counts.size(), 4u);
    EXPECT_EQ(summed.counts, (std::vector<std::pair<int, int>>{{1, 300}}));
    EXPECT_EQ(third.inputs[1].countAccumulator, 100);
}

TEST(DigitalTimerDecoder, ASpecialSensorTakesEveryTwoInputRecordWhole)
{
    DigitalTimerRecord record = MakeRecord(2);
    RecordingOutput output;
    auto bytes = TwoInputRecord(7, 0, 0, 0);
    const auto next = TwoInputRecord(9, 3, 1, 1);
    bytes.insert(bytes.end(), next.begin(), next.end());
    DigitalTimerDecoder::Decode(record, 1129, bytes.data(), int(bytes.size()), true, output);
    // Each value comes from the first four bytes of a record. State 3 in the second record would
    // otherwise mean edges on both inputs.
    EXPECT_EQ(output.special, (std::vector<int>{7, 9}));
    EXPECT_TRUE(output.transitions.empty());
}

}  // namespace

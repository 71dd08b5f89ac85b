/*
 * Checks the 32-byte configuration block and the stream entries that Build derives from a set of
 * channel slots, and the smaller block that BuildSingleReading makes for one sensor. No device is
 * involved: a test fills an Input, calls the builder and compares bytes at fixed offsets.
 * Multi-byte fields are big-endian and are read back through Long and Word. The stream entries
 * matter as much as the block, since they describe how the samples the block asks for are to be
 * read.
 */
#include <gtest/gtest.h>

#include "hardware/wired/older/Kv710Configuration.h"

namespace {

using namespace Kv710Configuration;

// Distinct keys for the sensors of a case.
const int kSensorKeys[9] = {};

// A sensor is identified by the address of its key, not by the key's value. Two slots made with
// the same key number are thus one sensor plugged across two inputs, as the paired and rotary
// cases need.
Slot SensorSlot(int key, int id, double period = 0.001, int gain = 0, bool counting = false, int resolution = 0)
{
    return {&kSensorKeys[key], id, gain, period, counting, resolution};
}

// The bytes are widened to 32 unsigned bits before the shift, because a top byte of 0x80 or more
// shifted by 24 would not fit in an int.
std::uint32_t Long(const Block& block, int at)
{
    return std::uint32_t(block[at]) << 24 | std::uint32_t(block[at + 1]) << 16 | std::uint32_t(block[at + 2]) << 8 |
           block[at + 3];
}

// Gives 0 to 65535; a caller that expects a signed field, such as the trigger level, casts the
// result to 16 bits itself.
int Word(const Block& block, int at)
{
    return block[at] << 8 | block[at + 1];
}

TEST(Kv710Configuration, BlockLayoutFromTheChannels)
{
    // The fields after the sensors follow the block: sequence at 0, entries at 2, gains at 3,
    // digital flags at 4, paired code at 5, period in microseconds at 6, ticks at 10, paired
    // period at 14 and rotary at 16.
    struct Case {
        const char* what;
        std::vector<std::pair<int, Slot>> sensors;
        int sequence;
        int entries;
        int gainBits;
        int digitalFlags;
        int pairedCode;
        std::uint32_t period;
        std::uint32_t ticks;
        int pairedPeriod;
        int rotary;
    };
    // The sequence holds three bits per entry, first entry lowest, so codes 5 then 4 give 4 << 3 |
    // 5. In the digital flags the low four bits report edges on inputs 0 to 3 and the high four
    // count on them. With a 100 us period the rate moves into the ticks: 0.01 s / 100 us = 100.
    // The paired period is half the number of 100 us steps plus one: 0.1 s is 1000 steps and gives
    // 501, 0.02 s gives 101, and no pair gives 1.
    const Case cases[] = {
        {"no sensors", {}, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {"channel 1 at gain 2", {{1, SensorSlot(1, 100, 0.001, 2)}}, 1, 1, 2 << 2, 0, 0, 1000, 1, 1, 0},
        {"channel 1 at gain 1", {{1, SensorSlot(1, 100, 0.001, 1)}}, 1, 1, 1 << 2, 0, 0, 1000, 1, 1, 0},
        {"20129 on channel 0 hides channels 3 and 4",
         {{0, SensorSlot(0, 20129)}, {3, SensorSlot(3, 20302)}, {4, SensorSlot(4, 100)}},
         0x0005, 2, 0, 0, 0, 1000, 1, 1, 0},
        {"channel 3 takes codes 5 then 4 and hides channel 4",
         {{3, SensorSlot(3, 20302, 0.02)}, {4, SensorSlot(4, 100)}},
         4 << 3 | 5, 2, 0, 0, 0, 20000, 1, 1, 0},
        {"an edge sensor makes a 100 us tick",
         {{0, SensorSlot(0, 100, 0.01)}, {5, SensorSlot(5, 302)}}, 0, 1, 0, 0x01, 0, 100, 100, 1, 0},
        {"paired inputs 0 and 1 are code 1",
         {{5, SensorSlot(5, 21130, 0.1)}, {6, SensorSlot(5, 21130, 0.1)}}, 0, 0, 0, 0, 1, 100, 0, 501, 0},
        {"paired inputs 1 and 2 are code 2, counter on 0 counts",
         {{5, SensorSlot(4, 300, 0.002, 0, true)}, {6, SensorSlot(5, 21130, 0.02)}, {7, SensorSlot(5, 21130, 0.02)}},
         0, 0, 0, 0x10, 2, 100, 20, 101, 0},
        {"a high-resolution rotary sensor on inputs 2 and 3",
         {{7, SensorSlot(6, 1131, 0.05, 0, true, 1440)}, {8, SensorSlot(6, 1131, 0.05, 0, true, 1440)}},
         0, 0, 0, 0xC0, 0, 50000, 1, 1, 0xCC},
    };
    for (const Case& c : cases) {
        Input input;
        for (const auto& [channel, slot] : c.sensors)
            input.channels[std::size_t(channel)] = slot;
        const Result result = Build(input);
        ASSERT_TRUE(result.valid) << c.what;
        const Block& b = result.block;
        EXPECT_EQ(Word(b, 0), c.sequence) << c.what;
        EXPECT_EQ(b[2], c.entries) << c.what;
        EXPECT_EQ(b[3], c.gainBits) << c.what;
        EXPECT_EQ(b[4], c.digitalFlags) << c.what;
        EXPECT_EQ(b[5], c.pairedCode) << c.what;
        EXPECT_EQ(Long(b, 6), c.period) << c.what;
        EXPECT_EQ(Long(b, 10), c.ticks) << c.what;
        EXPECT_EQ(Word(b, 14), c.pairedPeriod) << c.what;
        EXPECT_EQ(b[16], c.rotary) << c.what;
        // The last byte is the complement of the sum of the 31 before it, so all 32 bytes add up
        // to 0xFF modulo 256. A changed field therefore changes this byte too.
        std::uint8_t sum = 0;
        for (int i = 0; i < 31; ++i)
            sum = std::uint8_t(sum + b[i]);
        EXPECT_EQ(b[31], std::uint8_t(~sum)) << c.what;
    }
}

TEST(Kv710Configuration, EmptyInputsReportEdgesOnlyWithCustomTimers)
{
    Input input;
    input.customTimers = true;
    const Result result = Build(input);
    // All four low bits are set, one for each empty digital input.
    EXPECT_EQ(result.block[4], 0x0F);
    EXPECT_EQ(Long(result.block, 6), 100u);
    EXPECT_EQ(Long(result.block, 10), 0u) << "no entries, no ticks";
}

TEST(Kv710Configuration, StreamEntriesPairTheTwoEntrySensors)
{
    Input input;
    // Five filled channels give three stream entries. The 20129 sensor uses two analog entries
    // that are read as one doubled value and hides channel 3. Channels 5 and 6 share a key and
    // become one count difference, and channel 7 stands alone.
    input.channels[0] = SensorSlot(0, 20129, 0.001, 1);
    input.channels[3] = SensorSlot(3, 20302);
    input.channels[5] = SensorSlot(5, 301, 0.001, 0, true);
    input.channels[6] = SensorSlot(5, 301, 0.001, 0, true);
    input.channels[7] = SensorSlot(7, 300, 0.001, 0, true);
    const Result result = Build(input);
    ASSERT_EQ(result.streamEntries.size(), 3u);
    EXPECT_EQ(result.streamEntries[0].kind, OlderStreamParser::EntryKind::AnalogDoubled);
    EXPECT_EQ(result.streamEntries[1].kind, OlderStreamParser::EntryKind::CountDifference);
    EXPECT_EQ(result.streamEntries[1].channel, 5);
    EXPECT_EQ(result.streamEntries[2].kind, OlderStreamParser::EntryKind::Digital);
    EXPECT_EQ(result.analogEntries[1].divisor, 10.0) << "the second entry carries the gain";
    EXPECT_EQ(result.block[3], 1) << "gain 1 on the channel 0 entry";
}

TEST(Kv710Configuration, ThreeHighVoltageSensorsAreRefused)
{
    Input input;
    for (int channel = 0; channel < 3; ++channel)
        input.channels[std::size_t(channel)] = SensorSlot(channel, 20129);
    EXPECT_FALSE(Build(input).valid) << "six entries do not fit the device's five";
    // Two sensors of two entries and one of a single entry make exactly five, the largest number
    // that fits.
    input.channels[2] = SensorSlot(2, 100);
    EXPECT_TRUE(Build(input).valid);
}

TEST(Kv710Configuration, HardwareTriggerOnAFastAnalogEntry)
{
    Input input;
    input.channels[0] = SensorSlot(0, 100, 50e-6);
    input.channels[1] = SensorSlot(1, 100, 50e-6);
    input.trigger = {2, &kSensorKeys[1], true, 2.0, 0.5, 1.25};
    Result result = Build(input);
    EXPECT_TRUE(result.triggerArmed);
    // The index is sent plus one because 0 in this byte means that no trigger is armed.
    EXPECT_EQ(result.block[17], 2) << "entry index + 1";
    EXPECT_EQ(result.block[18], 1);
    EXPECT_EQ(std::int16_t(Word(result.block, 19)), std::int16_t(3.0 * 3276.7));

    input.trigger.frameMode = 3;
    input.trigger.level = -1.25;
    result = Build(input);
    EXPECT_EQ(result.block[18], 0);
    EXPECT_EQ(std::int16_t(Word(result.block, 19)), std::int16_t(-2.0 * 3276.7));

    // Applies one change to a copy, so each case starts from the setup that armed above and fails
    // for its own reason. Either sign of arming, the flag or the block's entry byte, counts as
    // armed.
    const auto armedWhen = [&input](void (*change)(Input&)) {
        Input changed = input;
        change(changed);
        const Result result = Build(changed);
        return result.triggerArmed || result.block[17] != 0;
    };
    EXPECT_FALSE(armedWhen([](Input& i) { i.trigger.linear = false; })) << "a chain that is not linear";
    EXPECT_FALSE(armedWhen([](Input& i) { i.channels[1].periodSeconds = 200e-6; })) << "a sensor slower than 100 us";
    EXPECT_FALSE(armedWhen([](Input& i) { i.trigger.frameMode = 1; }));
    EXPECT_FALSE(armedWhen([](Input& i) { i.trigger.sensorKey = &kSensorKeys[7]; })) << "not an analog entry";
}

TEST(Kv710Configuration, SingleReadingBlocks)
{
    Block block;
    ASSERT_TRUE(BuildSingleReading(2, SensorSlot(0, 100, 0.0, 1), block));
    EXPECT_EQ(Word(block, 0), 2);
    EXPECT_EQ(block[2], 1);
    EXPECT_EQ(block[3], 1 << 4);
    // A single analog reading uses a fixed period of 10000 us with one tick; the slot's own period
    // of 0 plays no part.
    EXPECT_EQ(Long(block, 6), 10000u);
    EXPECT_EQ(Long(block, 10), 1u);
    ASSERT_TRUE(BuildSingleReading(3, SensorSlot(0, 20302), block));
    // 0x2C is 5 << 3 | 4, so here code 4 comes before code 5, the reverse of the order used when
    // streaming.
    EXPECT_EQ(Word(block, 0), 0x002C);
    EXPECT_EQ(block[2], 2);
    ASSERT_TRUE(BuildSingleReading(6, SensorSlot(0, 21130), block));
    // Channel 6 is digital input 1, so the pair is inputs 1 and 2, which is code 2 as in the
    // streaming cases.
    EXPECT_EQ(block[5], 2);
    EXPECT_EQ(Long(block, 6), 100u);
    EXPECT_EQ(Long(block, 10), 0u);
    EXPECT_EQ(Word(block, 14), 10000);
    // Refused combinations return false: a 300 sensor on a digital channel and a 100 sensor on
    // channel 4.
    EXPECT_FALSE(BuildSingleReading(6, SensorSlot(0, 300), block));
    EXPECT_FALSE(BuildSingleReading(4, SensorSlot(0, 100), block));
}

}  // namespace

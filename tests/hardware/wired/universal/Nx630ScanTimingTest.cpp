#include "hardware/wired/universal/Nx630ScanTiming.h"
#include "hardware/wired/universal/Nx630Trigger.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::vector<std::uint8_t> ScanOf(bool larger, std::set<int> channels)
{
    return Nx630Scan::BuildScanList(larger, [&](int channel) { return channels.count(channel) != 0; });
}

}  // namespace

TEST(Nx630ScanList, PutsEachChannelOnAConverterThatCanTakeIt)
{
    struct Case {
        bool larger;
        std::set<int> channels;
        std::vector<std::uint8_t> list;
    };
    const Case cases[] = {
        {true, {4, 9, 11}, {11, 14, 4, 9}},
        // Entries go in pairs: a lone channel leaves its partner free.
        {true, {4}, {4, Nx630Scan::FreeEntry}},
        {true, {4, 5}, {4, 5}},
        {true, {7, 8}, {8, Nx630Scan::FreeEntry, 7, Nx630Scan::FreeEntry}},
        {true, {12, 13}, {12, 13}},
        {true, {}, {}},
        // A channel for ADC 1 alone leaves entry 0 free inside the list.
        {true, {9}, {Nx630Scan::FreeEntry, 9}},
        {false, {5, 2}, {2, 5}},
        {false, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScanOf(c.larger, c.channels), c.list) << c.channels.size();
    }
}

TEST(Nx630Timing, LargerModelDividesAndSpacesThePeriod)
{
    struct Case {
        double period;
        int entries;
        std::uint32_t divider;
        std::int64_t spacing;
        std::int64_t used;
    };
    const Case cases[] = {
        {0.001, 2, 200, 5000, 1000000},
        {0.0001, 2, 20, 5000, 100000},
        {0.00001, 2, 10, 1000, 10000},
        {1.0, 2, 20000, 500, 1000000000},
        {0.01, 2, 2000, 5000, 10000000},
        // Three pairs count as four, and more than one pair keeps 1 us.
        {0.00001, 6, 10, 250, 10000},
        {1e-7, 4, 1, 500, 1000},
        // An empty list counts one pair rather than dividing by none.
        {0.001, 0, 200, 5000, 1000000},
        {0.0, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Nx630Scan::Timing timing = Nx630Scan::LargerTiming(c.period, c.entries);
        EXPECT_EQ(timing.divider, c.divider) << c.period << " " << c.entries;
        EXPECT_EQ(timing.spacingNs, c.spacing) << c.period << " " << c.entries;
        EXPECT_EQ(timing.periodNs, c.used) << c.period << " " << c.entries;
    }
}

TEST(Nx630Timing, SmallerModelPicksItsDividerAndCount)
{
    struct Case {
        double period;
        std::vector<std::uint8_t> list;
        bool upward;
        std::uint32_t divider;
        std::int64_t used;
    };
    const Case cases[] = {
        {0.00025, {2}, false, 5, 250000},
        {0.0025, {2}, false, 50, 2500000},
        {0.001, {2}, false, 100, 1000000},
        {0.0001, {2}, false, 10, 100000},
        {0.0005, {2}, false, 10, 500000},
        // Below 1,000 counts one entry takes 500, below 2,000 one entry or
        // two of different parity take 1,000.
        {0.0000015, {2, 3}, false, 1, 1000},
        {0.0000015, {2, 4}, false, 1, 2000},
        {0.0000005, {2}, false, 1, 500},
        // Counts of 2,000 or more go to a multiple of 2,000, up when asked.
        {0.000003, {2, 4}, false, 1, 2000},
        {0.000003, {2, 4}, true, 1, 4000},
        {0.000024, {2, 4}, false, 1, 20000},
        {0.000026, {2, 4}, false, 1, 40000},
        {0.0, {2}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const Nx630Scan::Timing timing = Nx630Scan::SmallerTiming(c.period, c.list, c.upward);
        EXPECT_EQ(timing.divider, c.divider) << c.period;
        EXPECT_EQ(timing.periodNs, c.used) << c.period;
        EXPECT_EQ(timing.spacingNs, 0) << c.period;
    }
}

TEST(Nx630Trigger, LevelCodesAndSampleCounts)
{
    struct LevelCase {
        double volts;
        bool testGain;
        int code;
    };
    for (const LevelCase& c : {LevelCase{0.0, false, 8192}, LevelCase{5.0, false, 4096}, LevelCase{10.0, false, 0},
                               LevelCase{-10.0, false, 16383}, LevelCase{12.0, false, 0},
                               LevelCase{0.0, true, 8192}, LevelCase{-11.0, true, 16383}})
        EXPECT_EQ(Nx630Trigger::LevelCode(c.volts, c.testGain), c.code) << c.volts << " " << c.testGain;

    EXPECT_EQ(Nx630Trigger::AnalogSamples(0.0105, 0.001), 11);
    EXPECT_EQ(Nx630Trigger::AnalogSamples(10.0, 0.001), 4080);
    EXPECT_EQ(Nx630Trigger::AnalogSamples(0.0, 0.001), 1);

    struct SensorCase {
        double pre;
        double post;
        int expectedPre;
        int expectedPost;
    };
    for (const SensorCase& c : {SensorCase{100.0, 75.0, 400, 112}, SensorCase{25.0, 50.0, 100, 200},
                                SensorCase{150.0, 75.0, 512, 0}, SensorCase{128.0, 25.0, 512, 0}}) {
        const auto samples = Nx630Trigger::SensorSampleCounts(c.pre, c.post, 0.25);
        EXPECT_EQ(samples.pre, c.expectedPre) << c.pre;
        EXPECT_EQ(samples.post, c.expectedPost) << c.pre;
    }
}

TEST(Nx630Trigger, SensorBlockCarriesItsFlags)
{
    EXPECT_EQ(Nx630Trigger::EncodeSensorBlock({}),
              (std::array<std::uint8_t, 10>{0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
    Nx630Trigger::SensorBlock block;
    block.levelCode = 0x1234;
    block.samples = {400, 112};
    block.measurementIndex = 3;
    block.armed = true;
    block.mode = 2;
    EXPECT_EQ(Nx630Trigger::EncodeSensorBlock(block),
              (std::array<std::uint8_t, 10>{0x34, 0x12, 0x90, 0x01, 0x70, 0x00, 0xFF, 0xFF, 0x33, 0}));
    block.mode = 1;
    EXPECT_EQ(Nx630Trigger::EncodeSensorBlock(block)[8], 0x93);
    EXPECT_EQ(Nx630Trigger::ModeForGain(2, -1.0), 3);
    EXPECT_EQ(Nx630Trigger::ModeForGain(3, -1.0), 2);
    EXPECT_EQ(Nx630Trigger::ModeForGain(1, -1.0), 1);
    EXPECT_EQ(Nx630Trigger::ModeForGain(2, 1.0), 2);
}

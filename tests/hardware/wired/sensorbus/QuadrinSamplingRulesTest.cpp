/*
 * Checks the pure rules that turn sampling requests into the values and bytes sent to the
 * interface, and the decoding of factory calibration. The functions under test take plain numbers
 * or a query struct and keep no state between calls, so the tests can run in any order. Multi-byte
 * values are little-endian, and the expected byte strings below spell that out.
 */
#include "hardware/wired/sensorbus/QuadrinSamplingRules.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <cstring>

namespace {

using namespace QuadrinSamplingRules;

// 120 s becomes 10000 ms with divider 12 and 60 s the same with divider 6, while 59.9 s still goes
// out directly as 59900 ms with divider 0. At the short end 0.001 s already counts as
// milliseconds, and 0.0005 s becomes 500 us.
TEST(QuadrinSamplingRulesTest, PeriodsAreSentInMillisecondsMicrosecondsOrAsTenSecondsWithADivider)
{
    struct Case {
        double seconds;
        int value;
        bool milliseconds;
        int divider;
    };
    for (const Case c : {Case{120.0, 10000, true, 12}, Case{60.0, 10000, true, 6}, Case{0.0005, 500, false, 0},
                         Case{0.001, 1, true, 0}, Case{0.05, 50, true, 0}, Case{59.9, 59900, true, 0}}) {
        const ChannelPeriod period = EncodePeriod(c.seconds);
        EXPECT_EQ(period.value, c.value) << c.seconds;
        EXPECT_EQ(period.milliseconds, c.milliseconds) << c.seconds;
        EXPECT_EQ(period.divider, c.divider) << c.seconds;
    }
}

TEST(QuadrinSamplingRulesTest, RatesAreLimitedToWhatTheInterfaceRuns)
{
    struct Case {
        RateQuery query;
        double period;
    };
    // With first fields 6 and 2101 a request of 0.00001 s is held at 0.00005 s, with 6 and 2001 at
    // 0.00002 s. The triggering burst rows are held between 0.000004 s and 0.1 s.
    const Case cases[] = {
        {{3, 2101, 0.0104, false, false, 0.0}, 0.010},
        {{3, 2101, 0.0004, false, false, 0.0}, 0.001},
        {{6, 2001, 0.00001, false, false, 0.0}, 0.00002},
        {{6, 2101, 0.00012, false, false, 0.0}, 0.0001},
        {{6, 2101, 0.00001, false, false, 0.0}, 0.00005},
        {{3, 2101, 0.0000033, true, true, 0.000003}, 0.000004},
        {{3, 2101, 0.000001, true, true, 0.000003}, 0.000004},
        {{3, 2101, 0.3, true, true, 0.000003}, 0.1},
        // A burst on a sensor that does not trigger is an ordinary period.
        {{3, 2101, 0.0000033, true, false, 0.000003}, 0.001},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LimitSampleRate(c.query), c.period, 1e-12) << c.query.period;
}

TEST(QuadrinSamplingRulesTest, StartEntriesAreNowOrTheFrameWithTheSensorsOffset)
{
    EXPECT_EQ(std::uint16_t(StartEntry(kStartNow, 0.25)), kStartNow);
    // The offset is added in milliseconds and the frame number wraps at 2048: 2040 + 250 = 2290,
    // less 2048 gives 242.
    EXPECT_EQ(StartEntry(2040, 0.25), 242);
    EXPECT_EQ(StartEntry(100, 0.0), 100);
}

TEST(QuadrinSamplingRulesTest, TriggerCountsFitTheSensorsBufferAndTheRecordCarriesThem)
{
    struct Case {
        int pre, post, limitedPre, limitedPost;
    };
    // Both counts share 512 samples and the pre-trigger count is served first: 300 leaves 212 for
    // the rest, and 600 leaves none.
    for (const Case c : {Case{600, 0, 512, 0}, Case{600, 50, 512, 0}, Case{300, 300, 300, 212},
                         Case{100, 100, 100, 100}}) {
        const TriggerCounts counts = LimitTriggerCounts(c.pre, c.post);
        EXPECT_EQ(counts.pre, c.limitedPre);
        EXPECT_EQ(counts.post, c.limitedPost);
    }
    const auto record = TriggerRecord(0x1234, 300, 212, 0x91);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(record.data()), 10),
              QByteArray("\x34\x12\x2C\x01\xD4\x00\xFF\xFF\x91\x00", 10));
    const auto disarmed = DisarmedTriggerRecord();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(disarmed.data()), 10),
              QByteArray("\0\0\0\0\0\0\xFF\xFF\0\0", 10));
}

TEST(QuadrinSamplingRulesTest, FactoryCalibrationReadsFixedPointOrOneDoubleFromTheBytesThere)
{
    // Each value is a signed 32-bit number divided by 65536, so 0xFFFF8000 is -32768 and gives
    // -0.5. The thirteenth byte does not fill a value and is dropped.
    const QByteArray fixed("\x00\x00\x01\x00\x00\x80\xFF\xFF\x00\x40\x00\x00\x01", 13);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(fixed.constData());
    EXPECT_EQ(DecodeFactoryCalibration(bytes, 13, false), (std::vector<double>{1.0, -0.5, 0.25}));
    const double value = 0.196608;
    std::uint8_t raw[16] = {};
    std::memcpy(raw, &value, sizeof value);
    EXPECT_EQ(DecodeFactoryCalibration(raw, 16, true), (std::vector<double>{value}));
    // Seven bytes cannot hold a double, so the result is empty instead of a partly read value.
    EXPECT_TRUE(DecodeFactoryCalibration(raw, 7, true).empty());
}

}  // namespace

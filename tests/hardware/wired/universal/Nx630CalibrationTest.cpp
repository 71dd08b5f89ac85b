/*
 * Checks both ways to the zero offsets of the inputs. The larger model computes them from two zero
 * readings, after a reference code has decided between the test gain and the normal one; the
 * smaller model takes them ready-made from a stored record and checks their size.
 */
#include "hardware/wired/universal/Nx630Calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

std::array<std::uint8_t, 104> StatusBlock(std::int32_t zero0, std::int32_t zero1)
{
    std::array<std::uint8_t, 104> block{};
    std::memcpy(block.data(), &zero0, 4);
    std::memcpy(block.data() + 4, &zero1, 4);
    return block;
}

// The four offsets fill bytes 16 to 47. The front stays zero, which the decoding accepts: it
// judges the offsets alone.
std::array<std::uint8_t, 48> Record(double mux0, double mux1, double vout, double iout)
{
    std::array<std::uint8_t, 48> record{};
    const double values[] = {mux0, mux1, vout, iout};
    std::memcpy(record.data() + 16, values, sizeof values);
    return record;
}

}  // namespace

TEST(Nx630Calibration, LargerModelKeepsTheTestGainWhenTheReferenceFits)
{
    // Zero readings at mid-scale, reference code 4,968: 4.0995 V at the
    // test gain.
    const auto block = StatusBlock(8192000, 8200000);
    // The zero readings are in thousandths of a code: 8,192,000 is code 8192, and 10.417 − 8192 /
    // 16384 × 20.833 leaves 0.0005 V.
    const auto kept = Nx630Calibration::CalibrateLarger(block.data(), 4968);
    EXPECT_TRUE(kept.testGain);
    EXPECT_NEAR(kept.adcOffsets[0], 0.0005, 1e-9);
    EXPECT_NEAR(kept.adcOffsets[1], 10.417 - 8200.0 / 16384.0 * 20.833, 1e-9);

    // Code 3000 would be about 6.6 V at the test gain, too far from the expected reference, so the
    // ±10 V scale is used.
    const auto normal = Nx630Calibration::CalibrateLarger(block.data(), 3000);
    EXPECT_FALSE(normal.testGain);
    EXPECT_NEAR(normal.adcOffsets[0], 0.0, 1e-9);
    EXPECT_NEAR(normal.adcOffsets[1], 10.0 - 8200.0 / 16384.0 * 20.0, 1e-9);
}

TEST(Nx630Calibration, SmallerModelRejectsOffsetsAboveATenthOfAVolt)
{
    Nx630Calibration::SmallerResult result;
    ASSERT_TRUE(Nx630Calibration::DecodeSmaller(Record(0.001, -0.002, 0.05, -0.1), result));
    EXPECT_DOUBLE_EQ(result.mux0, 0.001);
    EXPECT_DOUBLE_EQ(result.mux1, -0.002);
    EXPECT_DOUBLE_EQ(result.outputVoltage, 0.05);
    EXPECT_DOUBLE_EQ(result.outputCurrent, -0.1);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limit holds for both signs, while exactly −0.1 passed above. NaN needs care, because a
    // comparison such as "greater than 0.1" is false for it. A refused record leaves the result
    // unchanged.
    for (const auto& record : {Record(0, 0, 0, 0.15), Record(-0.2, 0, 0, 0), Record(0, nan, 0, 0)}) {
        Nx630Calibration::SmallerResult untouched;
        untouched.mux0 = 7.0;
        EXPECT_FALSE(Nx630Calibration::DecodeSmaller(record, untouched));
        EXPECT_EQ(untouched.mux0, 7.0);
    }
}

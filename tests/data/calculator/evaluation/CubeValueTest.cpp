#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/calculator/evaluation/CubeValue.h"
#include "data/calculator/evaluation/EvaluationProgram.h"
#include "data/calculator/evaluation/FormulaRig.h"

namespace CubeValueTests {

namespace {

using CalculatorTest::FormulaRig;

// pow's cube, compared by its bits: NaN equals NaN of the same bits, -0 is
// not +0.
::testing::AssertionResult SameAsPow(double x, double cube)
{
    const double expected = std::pow(x, 3.0);
    if (std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(cube))
        return ::testing::AssertionSuccess();
    char text[160];
    std::snprintf(text, sizeof text, "x = %a: cube %a, pow %a", x, cube, expected);
    return ::testing::AssertionFailure() << text;
}

// Values where rounding or the range is at stake: zeros, infinities, NaN,
// subnormals, the ends of the exact range and their neighbours, cubes that
// overflow or underflow, powers of two, cubes that are exact or lie exactly
// halfway between two doubles (odd mantissas of 17 to 18 bits), and numbers
// whose cube lies near a power of two.
std::vector<double> EdgeValues()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values{0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                               std::cbrt(std::numeric_limits<double>::max()), 5.65e102, 1e-110, 1.0, 2.0, 3.0, 10.0,
                               0.1, 1.0 / 3.0};
    for (const double end : {0x1p-78, 0x1p78, 0x1p-300, 0x1p300}) {
        values.push_back(end);
        values.push_back(std::nextafter(end, 0.0));
        values.push_back(std::nextafter(end, inf));
    }
    for (int exponent = -1074; exponent <= 1023; exponent += 7)
        values.push_back(std::ldexp(1.0, exponent));
    for (std::int64_t mantissa = 200001; mantissa < 262144; mantissa += 2)
        values.push_back(std::ldexp(static_cast<double>(mantissa), -9));
    for (int k = 1; k < 60; ++k) {
        const double belowTwo = std::cbrt(std::ldexp(1.0, k));
        values.push_back(std::nextafter(belowTwo, 0.0));
        values.push_back(belowTwo);
        values.push_back(std::nextafter(belowTwo, inf));
    }
    const std::size_t positives = values.size();
    for (std::size_t i = 0; i < positives; ++i)
        values.push_back(-values[i]);
    return values;
}

// Random numbers of every order the cube keeps in range and beyond, and
// random bit patterns, which reach every double.
std::vector<double> RandomValues(int count)
{
    std::mt19937_64 generator(20261217);
    std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
    std::uniform_int_distribution<int> order(-110, 110);
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
        values.push_back(mantissa(generator) * 10.0);
        values.push_back(std::ldexp(mantissa(generator), order(generator)));
        values.push_back(std::bit_cast<double>(generator()));
    }
    return values;
}

TEST(CubeValue, OneNumberIsPowsCubeBitForBit)
{
    for (const std::vector<double>& values : {EdgeValues(), RandomValues(400000)}) {
        for (const double x : values)
            ASSERT_TRUE(SameAsPow(x, FunctionValues::CubeOf(x)));
    }
}

TEST(CubeValue, BlocksOfNumbersArePowsCubesBitForBit)
{
    std::vector<double> values = EdgeValues();
    const std::vector<double> random = RandomValues(20000);
    values.insert(values.end(), random.begin(), random.end());
    // Whole blocks of 64 and the numbers past them.
    for (const int count : {0, 1, 63, 64, 65, 130, static_cast<int>(values.size())}) {
        std::vector<double> cubes(values.begin(), values.begin() + count);
        FunctionValues::CubeNumbers(cubes.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(SameAsPow(values[static_cast<std::size_t>(i)], cubes[static_cast<std::size_t>(i)]))
                << "count " << count << " index " << i;
    }
}

// Both spellings of the cube, row by row, in blocks and by the tree walk,
// answer pow's cube of every row.
TEST(CubeValue, FormulasAnswerPowsCubeOnEveryPath)
{
    const std::vector<double> random = RandomValues(700);
    QVector<ZDataValue> column;
    for (const double x : random) {
        if (!std::isnan(x))
            column.push_back(ZDataValue(x));
    }
    for (const char* text : {"x^3", "pow(x, 3)"}) {
        SCOPED_TRACE(text);
        FormulaRig rig(text);
        ASSERT_TRUE(rig.Parsed());
        rig.Bind("x", column);
        EvaluationProgram program(rig.Root());
        const std::vector<EvaluationResult> blocks = rig.Rows(program, 0, column.size());
        ASSERT_EQ(static_cast<int>(blocks.size()), column.size());
        for (int row = 0; row < column.size(); ++row) {
            const double x = column[row].GetStoredValue();
            const EvaluationResult alone = rig.Row(program, row);
            const EvaluationResult walked = rig.Row(row);
            ASSERT_TRUE(SameAsPow(x, blocks[static_cast<std::size_t>(row)].value.GetStoredValue())) << "row " << row;
            ASSERT_TRUE(SameAsPow(x, alone.value.GetStoredValue())) << "row " << row;
            ASSERT_TRUE(SameAsPow(x, walked.value.GetStoredValue())) << "row " << row;
        }
    }
}

}  // namespace

}  // namespace CubeValueTests

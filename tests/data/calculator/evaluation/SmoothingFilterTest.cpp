#include "data/calculator/evaluation/SmoothingFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SmoothingFilterTests {

namespace {

QVector<ZDataValue> Values(std::initializer_list<double> numbers)
{
    QVector<ZDataValue> values;
    for (double number : numbers)
        values.append(ZDataValue(number));
    return values;
}

struct WindowCase {
    unsigned row;
    unsigned count;
    int left;
    int right;
};

class SmoothingWindowAtTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SmoothingWindowAtTest, KeepsTheFullWidthInsideTheData)
{
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(7, SmoothingFilter::SavitzkyGolay));
    int left = -1;
    int right = -1;
    ASSERT_TRUE(filter.GetWindowAt(GetParam().row, GetParam().count, left, right));
    EXPECT_EQ(left, GetParam().left);
    EXPECT_EQ(right, GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(Rows, SmoothingWindowAtTest,
                         ::testing::Values(WindowCase{0, 100, 0, 6}, WindowCase{1, 100, 1, 5},
                                           WindowCase{3, 100, 3, 3}, WindowCase{50, 100, 3, 3},
                                           WindowCase{96, 100, 3, 3}, WindowCase{98, 100, 5, 1},
                                           WindowCase{99, 100, 6, 0}, WindowCase{3, 7, 3, 3}));

TEST(SmoothingFilter, StartsWithFivePointsAndRefusesFewerThanTwo)
{
    SmoothingFilter filter;
    EXPECT_EQ(filter.GetMaxPoints(), 5);
    EXPECT_EQ(filter.GetPoints(), 5);
    EXPECT_EQ(filter.GetHalfWidth(), 2);
    EXPECT_EQ(filter.GetMode(), SmoothingFilter::SavitzkyGolay);
    EXPECT_FALSE(filter.Configure(1, SmoothingFilter::SavitzkyGolay));
    EXPECT_FALSE(filter.Configure(SmoothingFilter::MaximumPoints + 1, SmoothingFilter::SavitzkyGolay));
    EXPECT_FALSE(filter.Configure(9, 2));
    EXPECT_EQ(filter.GetPoints(), 5);
}

TEST(SmoothingFilter, SevenPointWeightsAreTheFourthOrderOnes)
{
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(7, SmoothingFilter::SavitzkyGolay));
    const double expected[] = {5, -30, 75, 131, 75, -30, 5};
    for (int offset = -3; offset <= 3; ++offset)
        EXPECT_NEAR(filter.GetCentreWeight(offset), expected[offset + 3] / 231.0, 1e-12) << offset;
}

TEST(SmoothingFilter, EvenWindowHalvesItsOuterWeights)
{
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(6, SmoothingFilter::SavitzkyGolay));
    EXPECT_EQ(filter.GetOddPoints(), 7);
    EXPECT_EQ(filter.GetHalfWidth(), 3);
    EXPECT_NEAR(filter.GetCentreWeight(3), 2.5 / 231.0, 1e-12);
    EXPECT_NEAR(filter.GetCentreWeight(-3), 2.5 / 231.0, 1e-12);
    EXPECT_NEAR(filter.GetCentreWeight(0), 131.0 / 226.0, 1e-12);
}

TEST(SmoothingFilter, FitsTheWindowToShortData)
{
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(7, SmoothingFilter::SavitzkyGolay));
    EXPECT_TRUE(filter.FitToCount(4));
    EXPECT_EQ(filter.GetPoints(), 3);
    EXPECT_FALSE(filter.FitToCount(3));
    EXPECT_TRUE(filter.FitToCount(100));
    EXPECT_EQ(filter.GetPoints(), 7);
    EXPECT_FALSE(filter.FitToCount(100));

    EXPECT_FALSE(filter.FitToCount(2));
    EXPECT_EQ(filter.GetPoints(), 7);
    int left = 0;
    int right = 0;
    EXPECT_FALSE(filter.GetWindowAt(0, 2, left, right));
}

TEST(SmoothingFilter, SmoothsWithTheCentredWeights)
{
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(7, SmoothingFilter::SavitzkyGolay));
    const QVector<ZDataValue> window = Values({0, 0, 0, 231, 0, 0, 0});
    EXPECT_NEAR(filter.SmoothAt(3, 3, 3, window).ToDouble(), 131.0, 1e-9);
    // A quartic passes through the fourth-order fit unchanged, also in the shifted windows.
    QVector<ZDataValue> quartic;
    for (int x = 0; x < 7; ++x)
        quartic.append(ZDataValue(std::pow(x, 4) - 3.0 * x));
    for (int left = 0; left <= 6; ++left)
        EXPECT_NEAR(filter.SmoothAt(0, left, 6 - left, quartic).ToDouble(), quartic[left].ToDouble(), 1e-7) << left;
}

// Every row of a 10-row column, the shifted windows at both ends included.
// The figures were computed exactly, apart from the code under test, as the
// least-squares quartic through the seven rows lo .. lo + 6 that the window
// takes (lo = clamp(row - 3, 0, 3)), evaluated at the row: the definition of
// savgol_filter(y, 7, 4, mode='interp'). With Python fractions:
//   A[i][j] = sum(Fraction(x) ** (i + j)), b[i] = sum(Fraction(y[x]) * x ** i)
//   c = solve(A, b);  smoothed = sum(c[i] * row ** i)
// Row 3 by hand: (5 x 2 - 30 x 7 + 75 x 1 + 131 x 8 + 75 x 2 - 30 x 8 + 5 x 1) / 231 = 838 / 231.
TEST(SmoothingFilter, SmoothsEveryRowAsTheQuarticFitOfItsWindow)
{
    const QVector<ZDataValue> column = Values({2, 7, 1, 8, 2, 8, 1, 8, 2, 8});
    const double expected[] = {1025.0 / 462, 438.0 / 77, 659.0 / 154, 838.0 / 231, 211.0 / 33,
                               808.0 / 231,  1291.0 / 231, 351.0 / 77, 260.0 / 77,  1795.0 / 231};
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(7, SmoothingFilter::SavitzkyGolay));
    for (int row = 0; row < column.size(); ++row) {
        int left = 0;
        int right = 0;
        ASSERT_TRUE(filter.GetWindowAt(row, column.size(), left, right));
        const QVector<ZDataValue> window = column.mid(row - left, left + right + 1);
        EXPECT_NEAR(filter.SmoothAt(row, left, right, window).ToDouble(), expected[row], 1e-12) << row;
    }
}

// A window of 6 spans 7 rows; at the ends its weights are the 7-row ones
// adjusted to behave like 6 points. Recomputed exactly with the fractions of
// the test above: w = the quartic fit's weights at the row for the offsets of
// the window; one side clipped to 0: the far weight of the other side
// dropped and the rest divided by (1 - that weight); both sides present
// (1 left, 5 right): the far left weight times 5/6, the far right one times
// 1/6, the others divided by 1 - (5/6 |far right| + 1/6 |far left|).
TEST(SmoothingFilter, EvenWindowAdjustsTheWeightsOfItsShiftedWindows)
{
    const QVector<ZDataValue> column = Values({2, 7, 1, 8, 2, 8, 1, 8, 2, 8});
    struct {
        int row;
        double expected;
    } const rows[] = {{0, 1020.0 / 457}, {1, 15803.0 / 2652}, {9, 3550.0 / 457}};
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(6, SmoothingFilter::SavitzkyGolay));
    for (const auto& test : rows) {
        int left = 0;
        int right = 0;
        ASSERT_TRUE(filter.GetWindowAt(test.row, column.size(), left, right));
        ASSERT_EQ(left + right + 1, 7);
        const QVector<ZDataValue> window = column.mid(test.row - left, 7);
        EXPECT_NEAR(filter.SmoothAt(test.row, left, right, window).ToDouble(), test.expected, 1e-12) << test.row;
    }
}

// A window narrower than the filter's, even a centred one, gets weights of
// its own instead of reading past its values.
TEST(SmoothingFilter, NarrowerCentredWindowGetsItsOwnWeights)
{
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(7, SmoothingFilter::SavitzkyGolay));
    // Five values: the quartic passes through them all.
    EXPECT_NEAR(filter.SmoothAt(2, 2, 2, Values({3, -8, 40, 2, 9})).ToDouble(), 40.0, 1e-9);
}

TEST(SmoothingFilter, FivePointsOrFewerGiveTheCentreValue)
{
    SmoothingFilter filter;
    const QVector<ZDataValue> window = Values({3, -8, 40, 2, 9});
    for (int left = 0; left <= 4; ++left)
        EXPECT_NEAR(filter.SmoothAt(0, left, 4 - left, window).ToDouble(), window[left].ToDouble(), 1e-9);
    ASSERT_TRUE(filter.FitToCount(3));
    EXPECT_NEAR(filter.SmoothAt(0, 1, 1, Values({4, 10, -2})).ToDouble(), 10.0, 1e-9);
}

TEST(SmoothingFilter, AMismatchedWindowGivesZero)
{
    SmoothingFilter filter;
    const ZDataValue result = filter.SmoothAt(0, 2, 2, Values({1, 2, 3}));
    EXPECT_TRUE(result.IsValid());
    EXPECT_EQ(result.ToDouble(), 0.0);
    EXPECT_EQ(filter.SmoothAt(0, 3, 3, Values({1, 2, 3, 4, 5, 6, 7})).ToDouble(), 0.0);
}

TEST(SmoothingFilter, AnEmptyValueEmptiesTheResult)
{
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(7, SmoothingFilter::SavitzkyGolay));
    QVector<ZDataValue> window = Values({1, 2, 3, 0, 5, 6, 7});
    window[3] = ZDataValue();
    EXPECT_FALSE(filter.SmoothAt(3, 3, 3, window).IsPresent());
    window[3] = ZDataValue(4.0);
    window[0] = ZDataValue();
    EXPECT_FALSE(filter.SmoothAt(3, 3, 3, window).IsPresent());
}

TEST(SmoothingFilter, KeepsOnlyTheFlagsOfTheCentre)
{
    SmoothingFilter filter;
    QVector<ZDataValue> window = Values({1, 2, 3, 4, 5});
    window[2].SetAttributes(ZDataValue::KindReal | ZDataValue::Pending);
    EXPECT_TRUE(filter.SmoothAt(2, 2, 2, window).GetAttributes() & ZDataValue::Pending);

    window[2].SetAttributes(ZDataValue::KindReal);
    window[1].SetAttributes(ZDataValue::KindReal | ZDataValue::Pending);
    const ZDataValue result = filter.SmoothAt(2, 2, 2, window);
    EXPECT_EQ(result.GetAttributes(), ZDataValue::KindReal);
}

TEST(SmoothingFilter, MovingAverageWeightsEqually)
{
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(5, SmoothingFilter::MovingAverage));
    EXPECT_NEAR(filter.SmoothAt(2, 2, 2, Values({1, 2, 3, 4, 10})).ToDouble(), 4.0, 1e-12);
    EXPECT_NEAR(filter.SmoothAt(0, 0, 4, Values({1, 2, 3, 4, 10})).ToDouble(), 4.0, 1e-12);
    // Back to the fit with the same size: the weights follow the mode.
    ASSERT_TRUE(filter.Configure(5, SmoothingFilter::SavitzkyGolay));
    EXPECT_NEAR(filter.SmoothAt(2, 2, 2, Values({1, 2, 3, 4, 10})).ToDouble(), 3.0, 1e-9);
}

// The fit to a count is remembered: a new configuration must fit again even
// for the count the last one was fitted to.
TEST(SmoothingFilter, FitsAgainAfterANewConfiguration)
{
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(7, SmoothingFilter::SavitzkyGolay));
    EXPECT_TRUE(filter.FitToCount(5));
    EXPECT_EQ(filter.GetPoints(), 5);
    ASSERT_TRUE(filter.Configure(9, SmoothingFilter::SavitzkyGolay));
    EXPECT_EQ(filter.GetPoints(), 9);
    EXPECT_TRUE(filter.FitToCount(5));
    EXPECT_EQ(filter.GetPoints(), 5);
    EXPECT_FALSE(filter.FitToCount(5));
    ASSERT_TRUE(filter.Configure(9, SmoothingFilter::MovingAverage));
    EXPECT_TRUE(filter.FitToCount(5));
    EXPECT_EQ(filter.GetPoints(), 5);
}

// Smoothing over a window, which counts its unsmoothable values as they
// enter and leave, gives what smoothing its values one by one gives, bit for
// bit, as empty and imaginary rows pass through it and at both ends.
TEST(SmoothingFilter, SmoothsAWindowAsItsValues)
{
    ZDataValue imaginary(2.0);
    imaginary.SetAttributes(ZDataValue::KindImaginary);
    QVector<ZDataValue> column = Values({3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4});
    column[8] = ZDataValue();
    column[11] = imaginary;
    SmoothingFilter filter;
    ASSERT_TRUE(filter.Configure(7, SmoothingFilter::SavitzkyGolay));
    SmoothingValueWindow window;
    window.Reset(7);
    const unsigned count = static_cast<unsigned>(column.size());
    int present = 0;
    for (unsigned row = 0; row < count; ++row) {
        int left = 0;
        int right = 0;
        ASSERT_TRUE(filter.GetWindowAt(row, count, left, right));
        int first = static_cast<int>(row) - left;
        int last = static_cast<int>(row) + right;
        bool evaluate = false;
        ASSERT_TRUE(window.PlanRange(first, last, evaluate));
        for (int read = first; evaluate && read <= last; ++read)
            ASSERT_TRUE(window.AppendValue(read, column[read]));
        const ZDataValue expected =
            filter.SmoothAt(row, left, right, column.constData() + row - left, left + right + 1);
        const ZDataValue actual = filter.SmoothAt(row, left, right, window);
        EXPECT_EQ(actual.GetAttributes(), expected.GetAttributes()) << row;
        EXPECT_EQ(actual.GetStoredValue(), expected.GetStoredValue()) << row;
        present += expected.IsPresent() ? 1 : 0;
    }
    // Rows 5-14 have row 8 or 11 in their window.
    EXPECT_EQ(present, 10);
}

}  // namespace

}  // namespace SmoothingFilterTests

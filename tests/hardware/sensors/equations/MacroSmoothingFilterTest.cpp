/*
 * Checks the weights and results of MacroSmoothingFilter against a least-squares fit solved in
 * exact fractions, so that a difference can only come from the filter's own doubles. ExactWeights
 * solves the normal equations and lays the weights out in the filter's slot order,
 * ExactEvenWeights adjusts them for even counts, and ExpectWeights compares them with the output
 * of ComputeWeights. The other tests use known weights, ramps and window sizes to check the state
 * the filter keeps between calls: its point count, weights and buffer.
 */
#include <gtest/gtest.h>

#include "hardware/sensors/equations/MacroSmoothingFilter.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace MacroSmoothingFilterTests {

// Exact fractions, to check the weights against least squares solved
// without rounding.
struct Fraction {
    // Fractions made by Of are in lowest terms with a positive denominator, which Abs and the
    // tests for num == 0 rely on.
    __int128 num = 0;
    __int128 den = 1;

    static __int128 Gcd(__int128 a, __int128 b)
    {
        a = a < 0 ? -a : a;
        b = b < 0 ? -b : b;
        while (b != 0) {
            const __int128 r = a % b;
            a = b;
            b = r;
        }
        // Both arguments zero would give 0, and Of would then divide by it.
        return a == 0 ? 1 : a;
    }
    static Fraction Of(__int128 n, __int128 d = 1)
    {
        // The sign moves to the numerator: 6 / -4 becomes -6 / 4 and then, divided by 2, -3 / 2.
        if (d < 0) {
            n = -n;
            d = -d;
        }
        const __int128 g = Gcd(n, d);
        return {n / g, d / g};
    }
    static __int128 Multiply(__int128 a, __int128 b)
    {
        __int128 out = 0;
        // A wrapped product would quietly spoil the reference weights, so the run stops instead.
        if (__builtin_mul_overflow(a, b, &out))
            std::abort();
        return out;
    }
    Fraction operator+(const Fraction& o) const
    {
        return Of(Multiply(num, o.den) + Multiply(o.num, den), Multiply(den, o.den));
    }
    Fraction operator-(const Fraction& o) const { return *this + Fraction{-o.num, o.den}; }
    Fraction operator*(const Fraction& o) const { return Of(Multiply(num, o.num), Multiply(den, o.den)); }
    // The divisor must not be zero. A negative one is fine, since Of moves its sign to the
    // numerator.
    Fraction operator/(const Fraction& o) const { return Of(Multiply(num, o.den), Multiply(den, o.num)); }
    Fraction Abs() const { return {num < 0 ? -num : num, den}; }
    double ToDouble() const { return static_cast<double>(num) / static_cast<double>(den); }
};

constexpr int Order = MacroSmoothingFilter::Order;

// The least-squares polynomial of order 4 through the points at offsets
// -left .. right (negative offsets are the newer side), evaluated at 0: the
// weight of each point, in the filter's slot order over np slots.
std::vector<Fraction> ExactWeights(int np, int left, int right)
{
    // A polynomial through left + right + 1 points can have at most degree left + right; a higher
    // one would make the equations singular. With left 0 and right 3 the degree drops to 3.
    const int m = std::min(Order, left + right);
    const int n = m + 1;
    // Normal equations (A'A) y = e0.
    std::vector<std::vector<Fraction>> a(n, std::vector<Fraction>(n + 1));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            __int128 sum = 0;
            for (int x = -left; x <= right; ++x) {
                __int128 power = 1;
                for (int k = 0; k < i + j; ++k)
                    power *= x;
                // Entry (i, j) is the sum of x^(i+j) over the window: for offsets -2 to 2 and i +
                // j = 2 it is 4 + 1 + 0 + 1 + 4 = 10.
                sum += power;
            }
            a[i][j] = Fraction::Of(sum);
        }
        // The fit is wanted at offset 0, where just the constant coefficient counts, hence a
        // right-hand side of 1 followed by zeros.
        a[i][n] = Fraction::Of(i == 0 ? 1 : 0);
    }
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        // Without rounding any non-zero pivot will do. The search has no bound of its own: it ends
        // because the capped degree keeps the matrix regular.
        while (a[pivot][c].num == 0)
            ++pivot;
        std::swap(a[c], a[pivot]);
        for (int r = 0; r < n; ++r) {
            if (r == c || a[r][c].num == 0)
                continue;
            // The factor is taken as a copy first, because the loop below overwrites a[r][c] in
            // its first step.
            const Fraction f = a[r][c] / a[c][c];
            for (int k = c; k <= n; ++k)
                a[r][k] = a[r][k] - f * a[c][k];
        }
    }
    std::vector<Fraction> y(n);
    for (int i = 0; i < n; ++i)
        y[i] = a[i][n] / a[i][i];
    const auto weightAt = [&](int x) {
        Fraction w;
        Fraction power = Fraction::Of(1);
        for (int k = 0; k < n; ++k) {
            w = w + y[k] * power;
            power = power * Fraction::Of(x);
        }
        return w;
    };
    // Slots count from 1, and slot 0 stays unused. Newer points follow the centre and older ones
    // run back from the end: np 7, left 3, right 2 fills 1, 2 to 4, then 7 and 6, and leaves slot
    // 5 at zero.
    std::vector<Fraction> slots(np + 1);
    slots[1] = weightAt(0);
    for (int j = 1; j <= left; ++j)
        slots[1 + j] = weightAt(-j);
    for (int j = 1; j <= right; ++j)
        slots[np + 1 - j] = weightAt(j);
    return slots;
}

// The end-weight adjustment of an even count, in exact arithmetic.
std::vector<Fraction> ExactEvenWeights(int count, int left, int right)
{
    const int np = count + 1;
    std::vector<Fraction> w = ExactWeights(np, left, right);
    // For count 6 with 3 points on each side, d and e are both 1/2. The end weights in slots 4 and
    // 5 are 5/231 each, so a is 5/231; the ends are halved and the rest divided by 226/231.
    const Fraction d = Fraction::Of(count - left, count);
    const Fraction e = Fraction::Of(count - right, count);
    const Fraction one = Fraction::Of(1);
    const Fraction a = (one - e) * w[left + 2].Abs() + (one - d) * w[left + 1].Abs();
    w[left + 1] = w[left + 1] * d;
    w[left + 2] = w[left + 2] * e;
    for (int slot = 1; slot <= np; ++slot) {
        if (slot != left + 1 && slot != left + 2)
            w[slot] = w[slot] / (one - a);
    }
    return w;
}

void ExpectWeights(const std::vector<double>& actual, const std::vector<Fraction>& exact, const char* what)
{
    // The filter's vector may be longer than the exact one, but a shorter one would be read past
    // its end below.
    ASSERT_GE(actual.size(), exact.size());
    for (std::size_t slot = 1; slot < exact.size(); ++slot)
        EXPECT_NEAR(actual[slot], exact[slot].ToDouble(), 1e-12) << what << " slot " << slot;
}

TEST(MacroSmoothingFilterTest, StartsWithFivePointsInFourteenDoubles)
{
    const MacroSmoothingFilter filter;
    EXPECT_EQ(filter.Points(), 5);
    EXPECT_EQ(filter.OddPoints(), 5);
    EXPECT_EQ(filter.HalfWidth(), 2);
    EXPECT_EQ(filter.Capacity(), 14);
    // Order 4 passes through all five points: only the centre counts.
    EXPECT_NEAR(filter.CentredWeight(1), 1.0, 1e-12);
    for (int slot = 2; slot <= 5; ++slot)
        EXPECT_NEAR(filter.CentredWeight(slot), 0.0, 1e-12);
}

TEST(MacroSmoothingFilterTest, AFivePointWindowReturnsItsMiddleValue)
{
    MacroSmoothingFilter filter;
    const std::vector<double> window{3, -1, 7, 2, 11};
    EXPECT_NEAR(filter.SmoothAt(2, 2, window), 7.0, 1e-12);
}

TEST(MacroSmoothingFilterTest, SevenPointsGiveTheOrderFourWeights)
{
    MacroSmoothingFilter filter;
    ASSERT_TRUE(filter.SetPoints(7));
    // (5, -30, 75, 131, 75, -30, 5) / 231 in slot order: centre, newer
    // 1..3, older 3..1.
    const double expected[] = {131, 75, -30, 5, 5, -30, 75};
    for (int slot = 1; slot <= 7; ++slot)
        EXPECT_NEAR(filter.CentredWeight(slot), expected[slot - 1] / 231, 1e-14) << "slot " << slot;
    // In numbers: (5*1 - 30*2 + 75*3 + 131*4 + 75*5 - 30*6 + 5*7) / 231 = 924 / 231 = 4.
    const std::vector<double> window{1, 2, 3, 4, 5, 6, 7};
    EXPECT_NEAR(filter.SmoothAt(3, 3, window), 4.0, 1e-12) << "a ramp is reproduced";
}

TEST(MacroSmoothingFilterTest, WeightsMatchExactLeastSquares)
{
    struct WindowCase {
        int count;
        int left;
        int right;
    };
    // The list mixes centred and lopsided odd windows with even counts. An even count n is tried
    // with left + right = n - 1, which leaves one slot empty, and with left + right = n, which
    // fills all n + 1 slots.
    const WindowCase cases[] = {{5, 2, 2}, {7, 3, 3}, {9, 4, 4}, {11, 5, 5}, {7, 1, 5}, {9, 6, 2},
                                {6, 3, 2}, {8, 4, 3}, {10, 5, 4}, {6, 3, 3}, {8, 4, 4}};
    for (const WindowCase& c : cases) {
        const int np = c.count % 2 != 0 ? c.count : c.count + 1;
        std::vector<double> weights(np + 1);
        MacroSmoothingFilter::ComputeWeights(weights, c.count, c.left, c.right);
        const std::vector<Fraction> exact =
            c.count % 2 != 0 ? ExactWeights(np, c.left, c.right) : ExactEvenWeights(c.count, c.left, c.right);
        ExpectWeights(weights, exact, (std::to_string(c.count) + " points").c_str());
    }
}

TEST(MacroSmoothingFilterTest, EvenWindowsAreSmoothedWithTheirAdjustedWeights)
{
    MacroSmoothingFilter filter;
    const std::vector<double> window{6, -2, 9, 4, 1, 8};
    const std::vector<Fraction> exact = ExactEvenWeights(6, 3, 2);
    // Slots of 7: centre, newer 1..3, the empty slot, older 2..1.
    double expected = exact[1].ToDouble() * window[3];
    for (int j = 1; j <= 3; ++j)
        expected += exact[1 + j].ToDouble() * window[3 - j];
    for (int j = 1; j <= 2; ++j)
        expected += exact[7 + 1 - j].ToDouble() * window[3 + j];
    EXPECT_NEAR(filter.SmoothAt(3, 2, window), expected, 1e-12);
    EXPECT_EQ(filter.Points(), 6);
    EXPECT_NEAR(filter.SmoothAt(3, 2, window), expected, 1e-12) << "the weights kept for the next call";
}

TEST(MacroSmoothingFilterTest, TheOneSidedEvenCasesZeroTheirEndWeight)
{
    // Four points give degree 3, so the fit passes through them: the centre weighs 1 and the
    // others 0. The third number is the slot that neither side fills, so a is 0 here.
    for (const auto& [left, right, zeroed] : {std::tuple{0, 3, 2}, std::tuple{3, 0, 5}}) {
        std::vector<double> weights(6);
        MacroSmoothingFilter::ComputeWeights(weights, 4, left, right);
        const std::vector<Fraction> exact = ExactWeights(5, left, right);
        const double a = exact[zeroed].ToDouble();
        for (int slot = 1; slot <= 5; ++slot) {
            const double expected = slot == zeroed ? 0.0 : exact[slot].ToDouble() / (1 - a);
            EXPECT_NEAR(weights[slot], expected, 1e-12) << left << "/" << right << " slot " << slot;
        }
    }
}

TEST(MacroSmoothingFilterTest, AnswersZeroWhenTheWindowDoesNotFit)
{
    MacroSmoothingFilter filter;
    const std::vector<double> window{1, 2, 3, 4, 5};
    // Five values fit only left + right = 4; these calls ask for windows of four and of six
    // points.
    EXPECT_EQ(filter.SmoothAt(2, 1, window), 0.0);
    EXPECT_EQ(filter.SmoothAt(3, 2, window), 0.0);
    EXPECT_EQ(filter.Points(), 5) << "nothing recomputed";
}

TEST(MacroSmoothingFilterTest, GrowsItsBufferAndKeepsItWhenShrinking)
{
    MacroSmoothingFilter filter;
    ASSERT_TRUE(filter.SetPoints(11));
    EXPECT_EQ(filter.Capacity(), 26);
    ASSERT_TRUE(filter.SetPoints(5));
    // 14 and 26 are both 2 * points + 4, for 5 and 11 points; going back to 5 keeps the larger
    // buffer.
    EXPECT_EQ(filter.Capacity(), 26);
    EXPECT_NEAR(filter.SmoothAt(2, 2, std::vector<double>{3, -1, 7, 2, 11}), 7.0, 1e-12);
    // This call needs 11 points again after the shrink, so the weights must be worked out afresh;
    // the middle of the ramp is 6.
    const std::vector<double> ramp{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_NEAR(filter.SmoothAt(5, 5, ramp), 6.0, 1e-12);
    EXPECT_FALSE(filter.SetPoints(0));
}

}  // namespace MacroSmoothingFilterTests

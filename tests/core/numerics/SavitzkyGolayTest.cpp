#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/numerics/SavitzkyGolay.h"
#include "support/LogCapture.h"

namespace {

// The weight of offset k, read from the wrap-around order.
double WeightAt(const std::vector<double>& c, int np, int k)
{
    return c[((np - k) % np) + 1];
}

std::vector<double> Compute(int np, int nl, int nr, int ld, int m)
{
    std::vector<double> c(np + 1, 99.0);
    EXPECT_EQ(ComputeSavitzkyGolayCoefficients(c, np, nl, nr, ld, m), 0);
    return c;
}

struct PublishedWeights {
    int nl;
    int nr;
    int ld;
    int m;
    std::vector<double> numerators;  // offsets -nl..nr
    double denominator;
};

TEST(SavitzkyGolay, MatchesPublishedWeights)
{
    const PublishedWeights cases[] = {
        {2, 2, 0, 2, {-3, 12, 17, 12, -3}, 35},
        {3, 3, 0, 2, {-2, 3, 6, 7, 6, 3, -2}, 21},
        {3, 3, 0, 4, {5, -30, 75, 131, 75, -30, 5}, 231},
        {4, 4, 0, 4, {15, -55, 30, 135, 179, 135, 30, -55, 15}, 429},
        // First derivative of the quadratic fit.
        {2, 2, 1, 2, {-2, -1, 0, 1, 2}, 10},
        // A line through three points, read at the last of them.
        {2, 0, 0, 1, {-1, 2, 5}, 6},
    };
    for (const PublishedWeights& expected : cases) {
        SCOPED_TRACE(testing::Message() << expected.nl << "/" << expected.nr << " ld "
                                        << expected.ld << " m " << expected.m);
        const int np = expected.nl + expected.nr + 1;
        const std::vector<double> c = Compute(np, expected.nl, expected.nr, expected.ld, expected.m);
        for (int k = -expected.nl; k <= expected.nr; ++k)
            EXPECT_NEAR(WeightAt(c, np, k),
                        expected.numerators[k + expected.nl] / expected.denominator, 1e-12)
                << "offset " << k;
    }
}

TEST(SavitzkyGolay, StoresCentreThenLeftThenRightFromTheEnd)
{
    const std::vector<double> c = Compute(5, 2, 2, 0, 2);
    const double expected[] = {17, 12, -3, -3, 12};
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(c[i], expected[i - 1] / 35, 1e-12) << "slot " << i;
}

TEST(SavitzkyGolay, ReproducesEveryPolynomialUpToTheOrder)
{
    // Weights sum to 1 (degree 0), so a constant is kept; a polynomial of the
    // fit's order is kept too, also in lopsided windows near data ends.
    for (int m = 0; m <= kMaxSavitzkyGolayOrder; ++m) {
        for (int nl = 0; nl <= 6; ++nl) {
            for (int nr = 0; nr <= 6; ++nr) {
                if (nl + nr < m)
                    continue;
                SCOPED_TRACE(testing::Message() << "m " << m << " nl " << nl << " nr " << nr);
                const int np = nl + nr + 1;
                const std::vector<double> c = Compute(np, nl, nr, 0, m);
                // Normal equations of the highest orders over lopsided windows
                // are badly conditioned and lose digits.
                const double tolerance = std::pow(10.0, m - 13);
                for (int degree = 0; degree <= m; ++degree) {
                    double smoothedAtZero = 0;
                    for (int k = -nl; k <= nr; ++k)
                        smoothedAtZero += WeightAt(c, np, k) * std::pow(k + 0.5, degree);
                    EXPECT_NEAR(smoothedAtZero, std::pow(0.5, degree), tolerance) << "degree " << degree;
                }
            }
        }
    }
}

TEST(SavitzkyGolay, CentredWindowsGiveSymmetricWeights)
{
    for (int half = 1; half <= 8; ++half) {
        const int np = 2 * half + 1;
        const std::vector<double> c = Compute(np, half, half, 0, std::min(4, 2 * half));
        for (int k = 1; k <= half; ++k)
            EXPECT_NEAR(WeightAt(c, np, -k), WeightAt(c, np, k), 1e-12) << np << " points";
    }
}

TEST(SavitzkyGolay, WindowsTooShortForTheOrderReturnTheCentreValue)
{
    const struct {
        int nl;
        int nr;
    } windows[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 3}};
    for (const auto& window : windows) {
        SCOPED_TRACE(testing::Message() << window.nl << "/" << window.nr);
        const int np = window.nl + window.nr + 1;
        TestSupport::LogCapture log;
        const std::vector<double> c = Compute(np, window.nl, window.nr, 0, 4);
        EXPECT_TRUE(log.Messages().isEmpty());
        for (int k = -window.nl; k <= window.nr; ++k)
            EXPECT_NEAR(WeightAt(c, np, k), k == 0 ? 1.0 : 0.0, 1e-12) << "offset " << k;
    }
}

TEST(SavitzkyGolay, DerivativeBeyondTheFittedOrderIsZero)
{
    const std::vector<double> c = Compute(3, 1, 1, 3, 4);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(c[i], 0.0);
}

TEST(SavitzkyGolay, ClearsTheSlotsOutsideAShorterWindow)
{
    const std::vector<double> c = Compute(7, 2, 1, 0, 2);
    // Slots 4, 5 and 6 stand for offsets -3, +3 and +2, outside the window.
    for (int slot = 4; slot <= 6; ++slot)
        EXPECT_EQ(c[slot], 0.0) << "slot " << slot;
    EXPECT_EQ(c[0], 99.0);
}

TEST(SavitzkyGolay, RefusesWithoutTouchingTheWeights)
{
    std::vector<double> c(6, 7.0);
    const std::vector<double> before = c;
    TestSupport::LogCapture log;
    // Too few slots for the window: the needed count, no log.
    EXPECT_EQ(ComputeSavitzkyGolayCoefficients(c, 5, 3, 3, 0, 2), 7);
    EXPECT_TRUE(log.Messages().isEmpty());

    const struct {
        int np, nl, nr, ld, m;
    } invalid[] = {
        {5, -1, 2, 0, 2},  {5, 2, -1, 0, 2}, {5, 2, 2, -1, 2},
        {5, 2, 2, 0, -1},  {5, 2, 2, 0, kMaxSavitzkyGolayOrder + 1},
        {6, 2, 2, 0, 2},  // six weights need seven doubles
    };
    for (const auto& args : invalid)
        EXPECT_EQ(ComputeSavitzkyGolayCoefficients(c, args.np, args.nl, args.nr, args.ld, args.m),
                  -1);
    EXPECT_EQ(c, before);
    EXPECT_EQ(log.Messages(QtWarningMsg).size(), static_cast<int>(std::size(invalid)));
}

}  // namespace

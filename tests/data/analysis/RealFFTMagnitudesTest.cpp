/*
 * Checks an in-place transform that replaces n real samples by the magnitudes of bins 0 to n/2 and
 * reports the largest bin above DC. The reference is a direct sum over the samples, slow but
 * simple, which is computed from the input before the transform overwrites it. Known signals,
 * pseudo-random ones, an alternating one and changes of size are tried, along with sizes that must
 * be refused.
 */
#include "data/analysis/RealFFTMagnitudes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

// |X[k]| scaled as the routine scales it, by the plain sum.
std::vector<double> NaiveMagnitudes(const std::vector<double>& x)
{
    // DC is divided by n and the other bins by n/2, so a sine of amplitude 3 over whole cycles
    // gives 3 in its bin. The product j·k is reduced modulo n before it becomes an angle, which
    // keeps the angle within one turn and the sum accurate.
    const std::size_t n = x.size();
    std::vector<double> magnitudes(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        std::complex<double> sum;
        for (std::size_t j = 0; j < n; ++j)
            sum += x[j] * std::polar(1.0, 2.0 * Pi * double(j * k % n) / double(n));
        magnitudes[k] = std::abs(sum) * (k == 0 ? 1.0 : 2.0) / double(n);
    }
    return magnitudes;
}

struct OracleCase {
    const char* name;
    unsigned n;
    int cycles;  // a sine of this many cycles; 0 for a constant
    double amplitude;
    double offset;
    unsigned peakBin;
    double peakMagnitude;
};

class RealFFTOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(RealFFTOracle, MagnitudesMatchTheSignal)
{
    const OracleCase c = GetParam();
    std::vector<double> x(c.n);
    for (unsigned j = 0; j < c.n; ++j)
        x[j] = c.offset + (c.cycles > 0 ? c.amplitude * std::sin(2.0 * Pi * c.cycles * j / c.n) : 0.0);
    const std::vector<double> expected = NaiveMagnitudes(x);
    // The routine works in its buffer, so it gets a copy. Only the first n/2 + 1 entries are
    // compared afterwards.
    std::vector<double> buffer = x;
    FFTPeak peak;
    ASSERT_TRUE(RealFFTMagnitudes(buffer.data(), c.n, peak));
    for (unsigned k = 0; k <= c.n / 2; ++k)
        EXPECT_NEAR(buffer[k], expected[k], 1e-9) << c.name << " bin " << k;
    EXPECT_EQ(peak.bin, c.peakBin) << c.name;
    EXPECT_NEAR(peak.magnitude, c.peakMagnitude, 1e-9) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, RealFFTOracle,
    ::testing::Values(OracleCase{"sine 1 cycle", 16, 1, 1.0, 0.0, 1, 1.0},
                      OracleCase{"sine 5 cycles amplitude 3", 64, 5, 3.0, 0.0, 5, 3.0},
                      OracleCase{"sine 37 cycles", 512, 37, 2.5, 0.0, 37, 2.5},
                      OracleCase{"sine 300 cycles", 2048, 300, 0.75, 0.0, 300, 0.75},
                      // Above DC all terms are 0: the peak stays the DC term.
                      OracleCase{"constant", 256, 0, 0.0, 4.0, 0, 4.0},
                      OracleCase{"zeros", 32, 0, 0.0, 0.0, 0, 0.0}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "sine 1 cycle" becomes
        // "sine_1_cycle". The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(RealFFTMagnitudes, ArbitrarySignalsAgreeWithThePlainSumAtEverySize)
{
    unsigned seed = 12345;
    for (unsigned n = 4; n <= 2048; n *= 2) {
        std::vector<double> x(n);
        for (double& v : x) {
            // A fixed seed and wrapping unsigned arithmetic give the same signal on each run. The
            // remainder 0 to 2000 maps to values from -1 to 1.
            seed = seed * 1103515245u + 12345u;
            v = double(seed % 2001) / 1000.0 - 1.0;
        }
        const std::vector<double> expected = NaiveMagnitudes(x);
        FFTPeak peak;
        ASSERT_TRUE(RealFFTMagnitudes(x.data(), n, peak));
        for (unsigned k = 0; k <= n / 2; ++k)
            ASSERT_NEAR(x[k], expected[k], 1e-9) << "n " << n << " bin " << k;
        // The first of the largest magnitudes above DC.
        unsigned best = 0;
        double largest = 0.0;
        for (unsigned k = 1; k <= n / 2; ++k) {
            // The strict comparison keeps the lower bin when two are equal.
            if (x[k] > largest) {
                largest = x[k];
                best = k;
            }
        }
        EXPECT_EQ(peak.bin, best) << "n " << n;
    }
}

TEST(RealFFTMagnitudes, TheNyquistTermIsABinOfItsOwn)
{
    std::vector<double> x(16);
    for (unsigned j = 0; j < x.size(); ++j)
        x[j] = j % 2 == 0 ? 1.0 : -1.0;
    FFTPeak peak;
    ASSERT_TRUE(RealFFTMagnitudes(x.data(), 16, peak));
    // The Nyquist bin is doubled like the others above DC: 16 terms of size 1 give 16 × 2 / 16 =
    // 2.
    EXPECT_NEAR(x[8], 2.0, 1e-12);
    EXPECT_EQ(peak.bin, 8u);
}

TEST(RealFFTMagnitudes, TooFewSamplesChangeNothing)
{
    double two[2] = {1.0, 2.0};
    FFTPeak peak;
    EXPECT_FALSE(RealFFTMagnitudes(two, 2, peak));
    EXPECT_EQ(two[0], 1.0);
    EXPECT_EQ(two[1], 2.0);
    // Length alone does not decide: 12 is refused although 8 is accepted, as it is not a power of
    // two. The buffer must stay untouched then too.
    std::vector<double> twelve(12, 1.0);
    EXPECT_FALSE(RealFFTMagnitudes(twelve.data(), 12, peak));
    EXPECT_EQ(twelve, std::vector<double>(12, 1.0));
}

TEST(RealFFTMagnitudes, SizesTakenInTurnKeepTheirOwnSpectra)
{
    // The plan of the last size is kept: a smaller, a larger and the first
    // size again each give the plain sum's magnitudes.
    for (unsigned n : {64u, 16u, 256u, 64u}) {
        std::vector<double> x(n);
        // The repeating steps 0 to 1 add a DC term and further bins, so the whole spectrum is
        // tested, while the cosine's bin 3 stays the largest.
        for (unsigned j = 0; j < n; ++j)
            x[j] = std::cos(2.0 * Pi * 3.0 * j / n) + 0.25 * (j % 5);
        const std::vector<double> expected = NaiveMagnitudes(x);
        FFTPeak peak;
        ASSERT_TRUE(RealFFTMagnitudes(x.data(), n, peak));
        for (unsigned k = 0; k <= n / 2; ++k)
            ASSERT_NEAR(x[k], expected[k], 1e-9) << "n " << n << " bin " << k;
        EXPECT_EQ(peak.bin, 3u) << n;
    }
}

}  // namespace

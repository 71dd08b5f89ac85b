/*
 * Follows intensities through the processing steps: smoothing with a boxcar, averaging over scans,
 * deriving spectra from dark and reference, and reading one value at a selected pixel. The steps
 * write into vectors owned by the caller. Only the scan averager carries state from one call to
 * the next, so it has to be restarted when the count changes.
 */
#include "hardware/wired/spectrometer/SpectrumProcessing.h"

#include "core/numerics/SavitzkyGolaySmoother.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace SpectrumProcessing;

TEST(SpectrumProcessing, BoxcarMeansAroundEachInnerValue)
{
    struct Case {
        QVector<double> values;
        int halfWidth;
        QVector<double> expected;
    };
    // Only values with a full window on both sides are replaced; the edges stay. In {0, 3, 0, 3}
    // the third value is (3 + 0 + 3) / 3 = 2. Reading the already smoothed neighbour 1 instead of
    // 3 would give 1.33, so the means have to come from the original values.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7}, 2, {1, 2, 3, 4, 5, 6, 7}},
        {{0, 0, 5, 0, 0, 0}, 2, {0, 0, 1, 1, 0, 0}},
        {{0, 3, 0, 3}, 1, {0, 1, 2, 3}},
        {{4, 8}, 0, {4, 8}},
        {{4, 8}, 3, {4, 8}},  // narrower than the window: unchanged
    };
    for (const Case& c : cases) {
        QVector<double> values = c.values;
        QVector<double> scratch;
        ApplyBoxcar(values, c.halfWidth, scratch);
        EXPECT_EQ(values, c.expected) << c.halfWidth;
    }
}

TEST(SpectrumProcessing, AveragingMeansTheScansSoFarThenTheLastCount)
{
    ScanAverager averager;
    averager.Restart(4);
    QVector<double> intensity;
    const double scans[] = {1, 2, 3, 4, 5, 6};
    // From the fifth scan on the oldest one drops out: (2 + 3 + 4 + 5) / 4 = 3.5.
    const double means[] = {1, 1.5, 2, 2.5, 3.5, 4.5};
    for (int k = 0; k < 6; ++k) {
        // The scan has to be written to the vector that Target returns before Average is called;
        // the mean then arrives in intensity.
        averager.Target(intensity) = QVector<double>(3, scans[k]);
        averager.Average(intensity);
        ASSERT_EQ(intensity.size(), 3);
        EXPECT_DOUBLE_EQ(intensity[2], means[k]) << k;
    }
    averager.Restart(1);
    // With a count of one there is nothing to average, so the scan goes straight into the caller's
    // vector. A count of zero is raised to one.
    EXPECT_EQ(&averager.Target(intensity), &intensity);
    averager.Restart(0);
    EXPECT_EQ(averager.Count(), 1);
}

TEST(SpectrumProcessing, DerivedSpectraFromDarkAndReference)
{
    // Ratios 0, 0.5, 1, and a pixel whose reference equals its dark.
    const QVector<double> intensity{10, 30, 50, 12};
    const QVector<double> dark{10, 10, 10, 10};
    const QVector<double> reference{50, 50, 50, 10};
    const QVector<double> blackbody{2, 2, 2, 2};
    DerivedSpectra out;
    const DerivedInputs inputs = Derive(intensity, dark, reference, blackbody, out);
    EXPECT_TRUE(inputs.dark);
    EXPECT_TRUE(inputs.reference);
    EXPECT_EQ(out.darkCorrected, (QVector<double>{0, 20, 40, 2}));
    // A ratio of 0 is held at 0.001, which keeps the logarithm finite: 0.1 % transmittance and an
    // absorbance of 3.
    EXPECT_DOUBLE_EQ(out.transmittance[0], 0.1);
    EXPECT_DOUBLE_EQ(out.absorbance[0], 3.0);
    EXPECT_DOUBLE_EQ(out.transmittance[1], 50.0);
    EXPECT_DOUBLE_EQ(out.transmittance[2], 100.0);
    EXPECT_DOUBLE_EQ(out.absorbance[2], 0.0);
    // The irradiance is the ratio times the blackbody value, 0.5 × 2.
    EXPECT_DOUBLE_EQ(out.irradiance[1], 1.0);
    // G = 1: ratio 2, H limited to 1.
    EXPECT_DOUBLE_EQ(out.transmittance[3], 100.0);

    // Where H just reaches 1.
    const double ratio = 0.5 + 0.5 / 1.03;
    Derive({10 + 40 * ratio}, {10}, {50}, {1}, out);
    EXPECT_NEAR(out.transmittance[0], 100.0, 1e-9);
}

TEST(SpectrumProcessing, MissingInputsLeaveTheirSpectraAlone)
{
    DerivedSpectra out;
    out.transmittance = {42};
    const DerivedInputs withoutReference = Derive({5, 6}, {1, 1}, {}, {}, out);
    EXPECT_TRUE(withoutReference.dark);
    EXPECT_FALSE(withoutReference.reference);
    EXPECT_EQ(out.darkCorrected, (QVector<double>{4, 5}));
    EXPECT_EQ(out.transmittance, QVector<double>{42});
    // A dark spectrum of another length counts as missing, and even the valid reference does not
    // help then. The old results stay in place, so the returned flags are the way to tell fresh
    // spectra from stale ones.
    const DerivedInputs withoutDark = Derive({5, 6}, {1}, {9, 9}, {1, 1}, out);
    EXPECT_FALSE(withoutDark.dark);
    EXPECT_EQ(out.darkCorrected, (QVector<double>{4, 5}));
}

TEST(SpectrumProcessing, TheValueAtTheSelectionIsTheMeanOverTheBand)
{
    const QVector<double> values{0, 1, 2, 3, 10, 5, 6};
    EXPECT_DOUBLE_EQ(ValueAtSelection(values, 4, 0, nullptr), 10.0);
    // The half-width counts pixels on each side: (3 + 10 + 5) / 3 = 6. Around pixel 5 a half-width
    // of 2 would need index 7 of a seven-value spectrum, and the result is 0, not a shortened
    // mean.
    EXPECT_DOUBLE_EQ(ValueAtSelection(values, 4, 1, nullptr), 6.0);
    EXPECT_DOUBLE_EQ(ValueAtSelection(values, 5, 2, nullptr), 0.0);  // leaves the spectrum
    // A straight line stays itself under order-4 smoothing.
    const QVector<double> line{0, 1, 2, 3, 4, 5, 6, 7, 8};
    SavitzkyGolaySmoother smoother;
    ASSERT_TRUE(smoother.Configure(5));
    EXPECT_NEAR(ValueAtSelection(line, 1, 1, &smoother), 1.0, 1e-9);
    EXPECT_NEAR(ValueAtSelection(line, 4, 0, &smoother), 4.0, 1e-9);
}

}  // namespace

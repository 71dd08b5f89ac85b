/*
 * Checks the way from stored coefficients to a wavelength for each pixel, and what is then looked
 * up on that axis: the usable pixel range, the pixel nearest to a wavelength, the pixels covered
 * by a bandwidth and the blackbody curve. Coefficients come from a binary maker block or from
 * text. A refused block leaves the caller's axis as it was and logs the reason once, while
 * unreadable text quietly becomes zero.
 */
#include "hardware/wired/spectrometer/WavelengthCalibration.h"

#include "sim/devices/spectrometer/SimulatedSpectrometer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using SimulatedDevices::SpectrometerCalibrations::MakerBlock;

// Converts a block for five pixels. The size is passed separately from the block, so a test can
// claim a short read although the bytes are all there.
bool FromBlock(const QByteArray& block, QVector<double>& wavelengths, int size = 256)
{
    return WavelengthCalibration::FromMakerBlock(reinterpret_cast<const std::uint8_t*>(block.constData()), size, 5,
                                                 wavelengths);
}

TEST(WavelengthCalibration, TheMakerBlockGivesAPolynomialOrIsRefusedWithItsFields)
{
    QVector<double> wavelengths;
    ASSERT_TRUE(FromBlock(MakerBlock({300.0, 2.0, 0.5}), wavelengths));
    // The coefficients run from the constant term upwards: pixel 3 is 300 + 2 × 3 + 0.5 × 9 =
    // 310.5.
    EXPECT_EQ(wavelengths, (QVector<double>{300.0, 302.5, 306.0, 310.5, 316.0}));

    struct Case {
        QByteArray block;
        int size;
        const char* message;
    };
    // Each row breaks one condition: one coefficient is too few and 21 are too many, the signature
    // and the type have to match, and 200 bytes are too short a read. The signature is logged in
    // hexadecimal without its leading zero.
    const Case cases[] = {
        {MakerBlock({300.0}), 256, "Invalid calibration coefficient data: sig=ca1da4a, type=3, cnt=1"},
        {MakerBlock({1, 2}, 0x12345678), 256, "Invalid calibration coefficient data: sig=12345678, type=3, cnt=2"},
        {MakerBlock({1, 2}, 0x0CA1DA4A, 4), 256, "Invalid calibration coefficient data: sig=ca1da4a, type=4, cnt=2"},
        {MakerBlock(std::vector<double>(21, 1.0)), 256,
         "Invalid calibration coefficient data: sig=ca1da4a, type=3, cnt=21"},
        {MakerBlock({1, 2}), 200, "Failed to read back pixel-to-wavelength calibration coefficients: actual=200"},
    };
    for (const Case& c : cases) {
        // A new capture for each row keeps the count of one from including messages of earlier
        // rows.
        TestSupport::LogCapture log;
        QVector<double> untouched{1.0};
        EXPECT_FALSE(FromBlock(c.block, untouched, c.size)) << c.message;
        EXPECT_EQ(untouched, QVector<double>{1.0});
        EXPECT_EQ(log.Count(QString::fromLatin1(c.message)), 1) << qPrintable(log.Messages().join('|'));
    }
}

TEST(WavelengthCalibration, VexilumeTextAndSlotTexts)
{
    // The numbers after the colons fill the slots in order. "bad" cannot be read and the fourth is
    // missing; both give 0, so a zero does not tell a caller whether the device really sent one.
    const auto found = WavelengthCalibration::VexilumeCoefficients(QStringLiteral("X\nA:350.5\nB:0.25\nC:bad\n"));
    EXPECT_EQ(found[0], 350.5);
    EXPECT_EQ(found[1], 0.25);
    EXPECT_EQ(found[2], 0.0);
    EXPECT_EQ(found[3], 0.0);
    // The first character is not searched: a leading ":" is no number mark.
    EXPECT_EQ(WavelengthCalibration::VexilumeCoefficients(QStringLiteral(":1\nA:2\n"))[0], 2.0);
    EXPECT_EQ(WavelengthCalibration::CoefficientFromText(QStringLiteral(" 1.5e-3 ")), 0.0015);
    // Qt reads "nan" as a valid double, so a check for successful conversion would let it through,
    // and a single NaN coefficient would turn the whole axis into NaN.
    EXPECT_EQ(WavelengthCalibration::CoefficientFromText(QStringLiteral("nan")), 0.0);
    EXPECT_EQ(WavelengthCalibration::CoefficientFromText(QStringLiteral("x")), 0.0);
}

TEST(WavelengthCalibration, TheValidRangeLiesInsideTheModelLimits)
{
    // 300 nm + 0.25 nm a pixel over 3,694 pixels reaches 1,223 nm.
    const double coefficients[] = {300.0, 0.25};
    const QVector<double> wavelengths = WavelengthCalibration::FromPolynomial(coefficients, 2, 3694);
    int first = -1;
    int last = -1;
    // The range takes in one pixel beyond each limit: pixel 320 lies exactly at 380 nm and pixel
    // 2600 at 950 nm, and the result starts one before and ends one after.
    WavelengthCalibration::ValidPixelRange(wavelengths, 380, 950, first, last);
    EXPECT_EQ(first, 319);  // 379.75 nm, the first below 380 nm
    EXPECT_EQ(last, 2601);  // 950.25 nm, the first above 950 nm
    // Limits of zero mean that the model has none, so the whole axis is valid.
    WavelengthCalibration::ValidPixelRange(wavelengths, 0, 0, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3693);
}

TEST(WavelengthCalibration, TheNearestPixelIsSelectedAndATieGoesUp)
{
    struct Case {
        QVector<double> wavelengths;
        double x;
        bool found;
        int pixel;
    };
    // In the first row the distances are 0.2 and 0.3 nm, so the lower pixel wins. Both end
    // wavelengths can still be selected, but anything beyond them is not found, even when an end
    // pixel is just 0.5 nm away.
    const Case cases[] = {
        {{499.0, 499.8, 500.3, 501.0}, 500.0, true, 1},
        {{499.0, 499.7, 500.3, 501.0}, 500.0, true, 2},
        {{499.0, 499.5, 500.5, 501.0}, 500.0, true, 2},
        {{499.0, 499.5, 500.5, 501.0}, 499.0, true, 0},
        {{499.0, 499.5, 500.5, 501.0}, 501.0, true, 3},
        {{499.0, 499.5, 500.5, 501.0}, 501.5, false, 0},
        {{499.0, 499.5, 500.5, 501.0}, 498.0, false, 0},
        {{}, 500.0, false, 0},
    };
    for (const Case& c : cases) {
        int pixel = 0;
        // An empty axis makes this -1, so the search has to cope with a last pixel before the
        // first one.
        const int last = int(c.wavelengths.size()) - 1;
        EXPECT_EQ(WavelengthCalibration::SelectPixel(c.wavelengths, 0, last, c.x, pixel), c.found) << c.x;
        // The pixel is compared only after a hit; its value after a miss is left open.
        if (c.found) {
            EXPECT_EQ(pixel, c.pixel) << c.x;
        }
    }
}

TEST(WavelengthCalibration, BandwidthHalfWidths)
{
    // The bandwidth is split in two and measured upwards from the pixel: 4 nm around 501 nm
    // reaches 503 nm, two pixels on. For 50 nm no pixel is far enough, and the result of 4 leads
    // from pixel 1 to index 5, one past the last, so a caller still has to check its indices.
    const QVector<double> wavelengths{500.0, 501.0, 502.0, 503.0, 504.0};
    EXPECT_EQ(WavelengthCalibration::BandwidthHalfWidth(wavelengths, 1, 0.0), 0);
    EXPECT_EQ(WavelengthCalibration::BandwidthHalfWidth(wavelengths, 1, 2.0), 1);  // exactly one pixel
    EXPECT_EQ(WavelengthCalibration::BandwidthHalfWidth(wavelengths, 1, 3.0), 1);  // 1.5 nm: back to 1
    EXPECT_EQ(WavelengthCalibration::BandwidthHalfWidth(wavelengths, 1, 4.0), 2);
    // Wider than the spectrum above the pixel: reaches its end.
    EXPECT_EQ(WavelengthCalibration::BandwidthHalfWidth(wavelengths, 1, 50.0), 4);
}

TEST(WavelengthCalibration, TheBlackbodyCurvePeaksAtOneAtWiensWavelength)
{
    // Wien: 2,898 µm K / 3,100 K = 934.8 nm.
    const QVector<double> wavelengths{400.0, 934.8, 2000.0};
    QVector<double> curve;
    WavelengthCalibration::BlackbodyCurve(wavelengths, 3100, curve);
    ASSERT_EQ(curve.size(), 3);
    // The curve is divided by an approximate peak value, 1.288e-15 × T⁵, so the maximum comes out
    // near 0.999 and not at exactly 1.
    EXPECT_NEAR(curve[1], 1.0, 0.01);
    EXPECT_LT(curve[0], curve[1]);
    EXPECT_LT(curve[2], curve[1]);
    EXPECT_NEAR(curve[0], 37405.0 / (std::pow(0.4, 5) * (std::exp(14388.0 / (0.4 * 3100)) - 1))
                              / (1.288e-15 * std::pow(3100.0, 5)),
                1e-12);
}

}  // namespace

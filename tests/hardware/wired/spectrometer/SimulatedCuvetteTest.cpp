// The sample in the simulated spectrometer's light path: every spectrum is
// dimmed by 10^-A of the absorbance asked for it, and the cuvette file a
// demo writes is what kelvane-sim's spectrometer asks.
#include "hardware/wired/spectrometer/OOSpectrometer.h"
#include "hardware/wired/spectrometer/SpectrometerRig.h"
#include "sim/devices/spectrometer/CuvetteFile.h"

#include "support/TempHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using SpectrometerTestSupport::SpectrometerOnBus;

constexpr int kCuvettePixels[] = {0, 700, 1024, 2047};
// One raw count of the 12-bit model, in percent, either side.
constexpr double kCuvetteCountPercent = 0.03;

QVector<double> ReadCuvetteSpectrum(OOSpectrometer& spectrometer)
{
    QVector<double> values;
    EXPECT_TRUE(spectrometer.ReadSpectrum(values));
    return values;
}

TEST(SimulatedCuvette, EverySpectrumIsDimmedByTheAbsorbanceOfTheSampleInThePath)
{
    SpectrometerOnBus on(0x1002);
    OOSpectrometer spectrometer;
    ASSERT_TRUE(spectrometer.Attach(on.driver.get()));
    const QVector<double> clear = ReadCuvetteSpectrum(spectrometer);
    ASSERT_EQ(clear.size(), 2048);

    double absorbance = 0.0;
    int asked = 0;
    on.device.SetSampleInLightPath([&absorbance, &asked] {
        ++asked;
        return absorbance;
    });
    struct Case {
        double absorbance;
        double transmission;
    };
    const Case cases[] = {
        {0.3, std::pow(10.0, -0.3)},
        {1.0, 0.1},
        {0.0, 1.0},
        // What is no number lets the light pass whole.
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    for (const Case& c : cases) {
        absorbance = c.absorbance;
        const int askedBefore = asked;
        const QVector<double> dimmed = ReadCuvetteSpectrum(spectrometer);
        ASSERT_EQ(dimmed.size(), clear.size());
        EXPECT_EQ(asked, askedBefore + 1) << "once a spectrum, at " << c.absorbance;
        for (int pixel : kCuvettePixels) {
            EXPECT_NEAR(dimmed[pixel], clear[pixel] * c.transmission, 2 * kCuvetteCountPercent)
                << c.absorbance << " pixel " << pixel;
            EXPECT_NEAR(on.device.PercentAt(pixel), clear[pixel] * c.transmission, 2 * kCuvetteCountPercent);
        }
    }
}

TEST(SimulatedCuvette, TheCuvetteFileUnderTheHomeIsWhatTheSpectrometerReads)
{
    TestSupport::TempHome home;
    SpectrometerOnBus on(0x1002);
    OOSpectrometer spectrometer;
    ASSERT_TRUE(spectrometer.Attach(on.driver.get()));
    on.device.SetSampleInLightPath(&SimulatedDevices::CuvetteFile::Read);
    // No cuvette yet: the light passes whole.
    EXPECT_EQ(SimulatedDevices::CuvetteFile::Read(), 0.0);
    const QVector<double> clear = ReadCuvetteSpectrum(spectrometer);

    QString error;
    ASSERT_TRUE(SimulatedDevices::CuvetteFile::Write(0.35, error)) << error.toStdString();
    EXPECT_EQ(SimulatedDevices::CuvetteFile::Path(), home.Path() + QStringLiteral("/sim-cuvette"));
    EXPECT_EQ(SimulatedDevices::CuvetteFile::Read(), 0.35);
    const QVector<double> dimmed = ReadCuvetteSpectrum(spectrometer);
    EXPECT_NEAR(dimmed[1024], clear[1024] * std::pow(10.0, -0.35), 2 * kCuvetteCountPercent);

    // A file that holds no number is no cuvette.
    QFile file(SimulatedDevices::CuvetteFile::Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("cloudy");
    file.close();
    EXPECT_EQ(SimulatedDevices::CuvetteFile::Read(), 0.0);
    EXPECT_NEAR(ReadCuvetteSpectrum(spectrometer)[1024], clear[1024], 2 * kCuvetteCountPercent);

    // A home that is not there takes no cuvette, and the path keeps none.
    const QString missing = home.Path() + QStringLiteral("/missing");
    qputenv("KELVANE_HOME", QFile::encodeName(missing));
    EXPECT_FALSE(SimulatedDevices::CuvetteFile::Write(0.1, error));
    EXPECT_TRUE(error.startsWith(missing + QStringLiteral("/sim-cuvette: "))) << error.toStdString();
    EXPECT_EQ(SimulatedDevices::CuvetteFile::Read(), 0.0);
}

}  // namespace

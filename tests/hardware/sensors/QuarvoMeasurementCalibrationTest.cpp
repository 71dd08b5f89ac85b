// The calibration kind, mode and two points a measurement shows the
// calibration pages.
#include "hardware/sensors/SensorRig.h"

#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <gtest/gtest.h>

namespace {

using HardwareTestSupport::SensorRig;

TEST(MeasurementCalibration, KindAndModeFollowTheMacroAndItsFlags)
{
    const struct {
        const char* attributes;
        int kind;
        int mode;
    } cases[] = {
        {"Type=\"UserCal\" Inputs=\"1\" CalFlags=\"0,1,0,1\"", 0x1, 1},
        {"Type=\"UserCal\" Inputs=\"1\" CalFlags=\"0,1,0,0\"", 0x1, 2},
        {"Type=\"UserCal\" Inputs=\"1\" CalFlags=\"0,0,0,1\"", 0x1, 3},
        {"Type=\"UserCal\" Inputs=\"1\"", 0x1, 0},
        {"Type=\"FactoryCal\" Inputs=\"1\" CalFlags=\"0,1,0,1\"", 0x8, 0},
        {"UserCalType=\"Ysi\"", 0x80, 3},
        {"UserCalType=\"Constant\"", 0x100, 0},
        {"Type=\"RawAnalog\" DataSize=\"2\" UserCalType=\"Polynomial:2\"", 0x30, 0},
        {"Type=\"RawAnalog\" DataSize=\"2\"", 0, 0},
    };
    for (const auto& c : cases) {
        SensorRig rig;
        const QuarvoMeasurement& measurement =
            rig.Add(QStringLiteral("ID=\"1\" %1").arg(QLatin1String(c.attributes)));
        EXPECT_EQ(measurement.GetCalibrationKind(), c.kind) << c.attributes;
        EXPECT_EQ(measurement.GetCalibrationMode(), c.mode) << c.attributes;
    }
    SensorRig wireless(2057);
    EXPECT_EQ(wireless.Add(QStringLiteral("ID=\"3\" UserCalType=\"Ysi\"")).GetCalibrationKind(), 0x200);
}

TEST(MeasurementCalibration, TwoPointsLiveInTheParametersAndTheDatasheetOnesStay)
{
    SensorRig rig;
    QuarvoMeasurement& measurement =
        rig.Add(QStringLiteral("ID=\"1\" Type=\"UserCal\" Inputs=\"1\" Params=\"0,0,1,10\""));
    ASSERT_TRUE(measurement.SetCalibrationPoint1(2, 20));
    ASSERT_TRUE(measurement.SetCalibrationPoint2(4, 44));
    double raw = 0, actual = 0;
    ASSERT_TRUE(measurement.GetCalibrationPoint1(raw, actual));
    EXPECT_EQ(std::make_pair(raw, actual), std::make_pair(2.0, 20.0));
    ASSERT_TRUE(measurement.GetCalibrationPoint2(raw, actual));
    EXPECT_EQ(std::make_pair(raw, actual), std::make_pair(4.0, 44.0));
    double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    ASSERT_TRUE(measurement.GetDefaultCalibrationPoints(x1, y1, x2, y2));
    EXPECT_EQ((std::array<double, 4>{x1, y1, x2, y2}), (std::array<double, 4>{0, 0, 1, 10}));

    QuarvoMeasurement& plain = rig.Add(QStringLiteral("ID=\"2\" Type=\"RawAnalog\" DataSize=\"2\""));
    EXPECT_FALSE(plain.SetCalibrationPoint1(1, 1));
    EXPECT_FALSE(plain.GetCalibrationPoint2(raw, actual));
}

TEST(MeasurementCalibration, YsiPointsSendTheSensorItsCommandsAndAnswerTheWrite)
{
    SensorRig rig;
    QuarvoMeasurement& ysi = rig.Add(QStringLiteral("ID=\"1\" UserCalType=\"Ysi\""));
    EXPECT_FALSE(ysi.SetCalibrationPoint1(0, 0)) << "no interface";
    rig.Attach(3);
    double raw = -1, actual = -1;
    ASSERT_TRUE(ysi.GetCalibrationPoint2(raw, actual));
    EXPECT_EQ(std::make_pair(raw, actual), std::make_pair(100.0, 100.0));

    EXPECT_TRUE(ysi.SetCalibrationPoint1(7, 0));
    EXPECT_TRUE(ysi.SetCalibrationPoint1(7, 100));
    EXPECT_TRUE(ysi.SetCalibrationPoint2(7, 100));
    EXPECT_FALSE(ysi.SetCalibrationPoint1(7, 50));
    EXPECT_FALSE(ysi.SetCalibrationPoint2(7, 0));
    const std::vector<std::vector<quint8>> expected{{49}, {48}, {50}};
    EXPECT_EQ(rig.interface.written[3], expected);

    rig.interface.sensorWritesFail = true;
    EXPECT_FALSE(ysi.SetCalibrationPoint1(7, 0)) << "a failed write is not reported as done";
}

}  // namespace

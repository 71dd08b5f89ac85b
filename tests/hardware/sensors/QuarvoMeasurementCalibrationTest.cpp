// The calibration kind, mode and two points a measurement shows the
// calibration pages.
#include "hardware/sensors/SensorRig.h"

#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <gtest/gtest.h>

namespace {

using HardwareTestSupport::SensorRig;

TEST(MeasurementCalibration, KindAndModeFollowTheMacroAndItsFlags)
{
    // The second and fourth CalFlags decide the mode of a UserCal: both set give 1, the second
    // alone 2, the fourth alone 3, and none 0. A FactoryCal with the same flags as the first row
    // stays at mode 0. A UserCalType decides the kind by itself, and Polynomial:2 gives 0x30, a
    // value with two bits set, so a caller must not expect a single bit.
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
        // A new rig for each row, because each row adds its measurement under ID 1.
        SensorRig rig;
        const QuarvoMeasurement& measurement =
            rig.Add(QStringLiteral("ID=\"1\" %1").arg(QLatin1String(c.attributes)));
        EXPECT_EQ(measurement.GetCalibrationKind(), c.kind) << c.attributes;
        EXPECT_EQ(measurement.GetCalibrationMode(), c.mode) << c.attributes;
    }
    // The sensor id matters as well: the Ysi attribute that gives 0x80 in the table gives 0x200 on
    // sensor 2057.
    SensorRig wireless(2057);
    EXPECT_EQ(wireless.Add(QStringLiteral("ID=\"3\" UserCalType=\"Ysi\"")).GetCalibrationKind(), 0x200);
}

TEST(MeasurementCalibration, TwoPointsLiveInTheParametersAndTheDatasheetOnesStay)
{
    SensorRig rig;
    QuarvoMeasurement& measurement =
        rig.Add(QStringLiteral("ID=\"1\" Type=\"UserCal\" Inputs=\"1\" Params=\"0,0,1,10\""));
    // The working line changes from (0,0)-(1,10) to (2,20)-(4,44), so its slope goes from 10 to
    // 12. Both getters must give back the pairs just set, raw value first.
    ASSERT_TRUE(measurement.SetCalibrationPoint1(2, 20));
    ASSERT_TRUE(measurement.SetCalibrationPoint2(4, 44));
    double raw = 0, actual = 0;
    ASSERT_TRUE(measurement.GetCalibrationPoint1(raw, actual));
    EXPECT_EQ(std::make_pair(raw, actual), std::make_pair(2.0, 20.0));
    ASSERT_TRUE(measurement.GetCalibrationPoint2(raw, actual));
    EXPECT_EQ(std::make_pair(raw, actual), std::make_pair(4.0, 44.0));
    // Starting at -1 shows that the getter wrote all four values, since two of the expected ones
    // are 0. The answer is still the line of the Params attribute: setting a point must not
    // overwrite it, or there would be nothing left to restore.
    double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    ASSERT_TRUE(measurement.GetDefaultCalibrationPoints(x1, y1, x2, y2));
    EXPECT_EQ((std::array<double, 4>{x1, y1, x2, y2}), (std::array<double, 4>{0, 0, 1, 10}));

    // A raw macro without a calibration has no points, so both the setter and the getter answer
    // false.
    QuarvoMeasurement& plain = rig.Add(QStringLiteral("ID=\"2\" Type=\"RawAnalog\" DataSize=\"2\""));
    EXPECT_FALSE(plain.SetCalibrationPoint1(1, 1));
    EXPECT_FALSE(plain.GetCalibrationPoint2(raw, actual));
}

TEST(MeasurementCalibration, YsiPointsSendTheSensorItsCommandsAndAnswerTheWrite)
{
    SensorRig rig;
    QuarvoMeasurement& ysi = rig.Add(QStringLiteral("ID=\"1\" UserCalType=\"Ysi\""));
    // Setting a Ysi point means writing to the sensor, so it is refused until the rig is attached.
    EXPECT_FALSE(ysi.SetCalibrationPoint1(0, 0)) << "no interface";
    rig.Attach(3);
    double raw = -1, actual = -1;
    // No point has been set successfully yet, so the (100, 100) does not come from an earlier
    // call.
    ASSERT_TRUE(ysi.GetCalibrationPoint2(raw, actual));
    EXPECT_EQ(std::make_pair(raw, actual), std::make_pair(100.0, 100.0));

    // The second argument picks the command: 0 on point 1 sends 49, 100 on point 1 sends 48, and
    // 100 on point 2 sends 50. The raw value 7 shows up in none of them.
    EXPECT_TRUE(ysi.SetCalibrationPoint1(7, 0));
    EXPECT_TRUE(ysi.SetCalibrationPoint1(7, 100));
    EXPECT_TRUE(ysi.SetCalibrationPoint2(7, 100));
    EXPECT_FALSE(ysi.SetCalibrationPoint1(7, 50));
    EXPECT_FALSE(ysi.SetCalibrationPoint2(7, 0));
    // Three one-byte writes in call order and no more, so the two refused calls, 50 on point 1 and
    // 0 on point 2, sent nothing.
    const std::vector<std::vector<quint8>> expected{{49}, {48}, {50}};
    EXPECT_EQ(rig.interface.written[3], expected);

    rig.interface.sensorWritesFail = true;
    EXPECT_FALSE(ysi.SetCalibrationPoint1(7, 0)) << "a failed write is not reported as done";
}

}  // namespace

namespace {

constexpr int CalibratingInterfaceType = 1;
constexpr const char* TwoPointAttributes = "ID=\"1\" Type=\"UserCal\" Inputs=\"1\" Params=\"0,0,1,10\"";

// A two-point measurement on an attached sensor whose interface is, or is
// not, one that keeps its sensors' user calibration.
struct TwoPointRig {
    // The measurement lives in the rig and the struct keeps just a pointer to it. A test that uses
    // a temporary TwoPointRig must be done with the measurement within the same full expression,
    // and a copied struct would still point into the first rig.
    explicit TwoPointRig(int sensorId, bool calibratingInterface) : rig(sensorId)
    {
        measurement = &rig.Add(QLatin1String(TwoPointAttributes));
        // The 4 comes back in the recorded calls, as in "ResetUserCalibration 4".
        rig.Attach(4);
        // This group entry alone makes the interface a calibrating one; the attached interface is
        // otherwise the same in both variants.
        if (calibratingInterface)
            rig.groups.interfaceMembers.insert({CalibratingInterfaceType, 1});
    }
    SensorRig rig;
    QuarvoMeasurement* measurement;
};

}  // namespace

TEST(MeasurementCalibration, UserCalibratableNeedsATwoPointOnSensor263OrACalibratingInterface)
{
    EXPECT_TRUE(TwoPointRig(263, false).measurement->IsUserCalibratable());
    EXPECT_TRUE(TwoPointRig(1, true).measurement->IsUserCalibratable());
    EXPECT_FALSE(TwoPointRig(1, false).measurement->IsUserCalibratable());
    // The sensor id is not enough by itself: a raw macro without two points stays uncalibratable
    // on 263.
    SensorRig polynomial(263);
    polynomial.Attach();
    EXPECT_FALSE(polynomial.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\"")).IsUserCalibratable());
}

TEST(MeasurementCalibration, RestoringTakesTheDatasheetPointsBackAndResetsACalibratingInterface)
{
    for (bool calibrating : {false, true}) {
        SCOPED_TRACE(calibrating);
        TwoPointRig twoPoint(1, calibrating);
        // The interface is made to refuse, which tells the two rounds apart: with a calibrating
        // interface its false is passed on, without one the restore answers true.
        twoPoint.rig.interface.userCalibrationAnswer = false;
        ASSERT_TRUE(twoPoint.measurement->SetCalibrationPoint1(2, 20));
        EXPECT_EQ(twoPoint.measurement->RestoreFactoryCalibration(), !calibrating) << "the reset's answer";
        double raw = -1, actual = -1;
        // The first point is back at (0, 0) in both rounds, so taking the datasheet points back
        // does not depend on the interface accepting the reset.
        ASSERT_TRUE(twoPoint.measurement->GetCalibrationPoint1(raw, actual));
        EXPECT_EQ(std::make_pair(raw, actual), std::make_pair(0.0, 0.0));
        EXPECT_EQ(twoPoint.rig.interface.calls.contains(QStringLiteral("ResetUserCalibration 4")), calibrating);
    }
}

TEST(MeasurementCalibration, RestoringASensorsOwnFactoryCalibration)
{
    // On sensor 2087 even a raw macro without a calibration can be restored, because the request
    // goes to the interface. The rig at the end of this test refuses the same attributes.
    SensorRig wireless(2087);
    QuarvoMeasurement& measurement = wireless.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\""));
    wireless.Attach();
    EXPECT_TRUE(measurement.RestoreFactoryCalibration());
    EXPECT_TRUE(wireless.interface.calls.contains(QStringLiteral("RestoreFactoryCalibration 1")));

    SensorRig odo(236);
    QuarvoMeasurement& ysi = odo.Add(QStringLiteral("ID=\"1\" UserCalType=\"Ysi\""));
    odo.Attach(2);
    EXPECT_TRUE(ysi.RestoreFactoryCalibration()) << "also when the probe does not answer";
    // Ends the test if nothing was written, since front() on an empty vector is undefined. Just
    // the first write is compared, which leaves later ones open.
    ASSERT_FALSE(odo.interface.written[2].empty());
    EXPECT_EQ(odo.interface.written[2].front(), (std::vector<quint8>{0x37, 0, 48, 0}));

    SensorRig plain;
    EXPECT_FALSE(plain.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\"")).RestoreFactoryCalibration());
}

TEST(MeasurementCalibration, SavingGoesToTheInterfaceOrToTheSensorsBlock)
{
    TwoPointRig calibrating(1, true);
    EXPECT_TRUE(calibrating.measurement->SaveCalibrationToSensor());
    EXPECT_TRUE(calibrating.rig.interface.calls.contains(QStringLiteral("StoreUserCalibration 4")));
    EXPECT_FALSE(TwoPointRig(1, false).measurement->SaveCalibrationToSensor());

    // Sensor 263 keeps its two points in the block its measurement 1 writes.
    SensorRig block(263);
    block.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\" UserCalType=\"Polynomial:2\""));
    QuarvoMeasurement& points = block.Add(QStringLiteral("ID=\"4\" Type=\"UserCal\" Inputs=\"1\""));
    block.Attach();
    EXPECT_TRUE(points.SaveCalibrationToSensor());
    EXPECT_EQ(block.interface.calibrationWrites, 1);

    // The block is written through measurement 1, so a sensor that has measurement 2 alone cannot
    // save.
    SensorRig withoutMeasurementOne(5);
    withoutMeasurementOne.Attach();
    EXPECT_FALSE(withoutMeasurementOne.Add(QStringLiteral("ID=\"2\" Type=\"RawAnalog\" DataSize=\"2\""))
                     .SaveCalibrationToSensor());
}

TEST(MeasurementCalibration, ResettingIsDoneWhenThereIsNothingToReset)
{
    // True here means that there was nothing to clear, not that a command was sent. With a
    // calibrating interface the answer is the interface's own, as the false below shows.
    EXPECT_TRUE(TwoPointRig(1, false).measurement->ResetSensorCalibration());
    SensorRig unattached;
    EXPECT_TRUE(unattached.Add(QLatin1String(TwoPointAttributes)).ResetSensorCalibration());
    TwoPointRig calibrating(1, true);
    calibrating.rig.interface.userCalibrationAnswer = false;
    EXPECT_FALSE(calibrating.measurement->ResetSensorCalibration());
    EXPECT_TRUE(calibrating.rig.interface.calls.contains(QStringLiteral("ResetUserCalibration 4")));
}

TEST(MeasurementCalibration, UnitNamesOfBothSides)
{
    SensorRig rig;
    QuarvoMeasurement& raw = rig.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\""));
    QuarvoMeasurement& calibrated = rig.Add(QStringLiteral("ID=\"2\" Type=\"UserCal\" Inputs=\"1\""));
    QuarvoHardware hardware;
    hardware.SetLabelTextD(QStringLiteral("(none)"));
    // The argument true asks for the input's side and false for the measurement's own. The
    // hardware's label text stands in while the input's side has no name.
    EXPECT_EQ(calibrated.GetCalibrationUnitName(true), QStringLiteral("(none)")) << "no input linked";
    calibrated.GetMacro()->AddInput(raw.GetMacro());
    raw.SetUnit(-1);
    EXPECT_EQ(calibrated.GetCalibrationUnitName(true), QStringLiteral("(none)"));
    raw.SetCustomUnit(QStringLiteral("counts"));
    calibrated.SetCustomUnit(QStringLiteral("mV"));
    EXPECT_EQ(calibrated.GetCalibrationUnitName(true), QStringLiteral("mV")) << "the custom text is this one's";
    EXPECT_EQ(calibrated.GetCalibrationUnitName(false), QStringLiteral("mV"));
    // The measurements were never handed this hardware object and still answer with its label, so
    // the text is shared state. Clearing it keeps it out of later tests.
    hardware.SetLabelTextD(QString());
}

TEST(MeasurementCalibration, ASelectOffersItsSelectedInputsCalibrationAndRangeLabel)
{
    SensorRig rig;
    QuarvoMeasurement& range = rig.Add(QStringLiteral("ID=\"1\" Type=\"Constant\" IsRange=\"1\" Values=\"Low:1:High:2\""));
    QuarvoMeasurement& low = rig.Add(QStringLiteral("ID=\"2\" Type=\"UserCal\" Inputs=\"1\""));
    QuarvoMeasurement& high = rig.Add(QStringLiteral("ID=\"3\" Type=\"UserCal\" Inputs=\"1\""));
    QuarvoMeasurement& selected = rig.Add(QStringLiteral("ID=\"4\" Type=\"Select\""));
    // The cast is unchecked and holds because Type="Select" builds this class; another type in the
    // attributes above would make it undefined.
    auto& select = static_cast<QuarvoMacroSelect&>(*selected.GetMacro());
    EXPECT_FALSE(selected.HasSelectedInputCalibration()) << "nothing chosen yet";
    EXPECT_EQ(selected.GetSelectedInputCalibration(), nullptr);
    select.AddInput(low.GetMacro());
    select.AddInput(high.GetMacro());
    // The selection is a zero-based index into the inputs in the order they were added, so 1 means
    // the measurement high.
    select.SetSelection(1);
    EXPECT_TRUE(selected.HasSelectedInputCalibration());
    EXPECT_EQ(selected.GetSelectedInputCalibration(), high.GetCalibration());
    EXPECT_EQ(selected.GetCalibrationKind(), 0x1) << "the selected measurement's kind";
    QStringList labels;
    QVector<double> values;
    bool hasCustom = false;
    ASSERT_TRUE(range.GetValueList(labels, values, hasCustom));
    ASSERT_EQ(labels.size(), 2);
    // Nothing links the select to the Constant by hand: the IsRange measurement of the same sensor
    // supplies the labels, and selection 1 takes the second of them.
    EXPECT_EQ(selected.GetSelectedRangeLabel(), labels[1]);
    EXPECT_TRUE(low.GetSelectedRangeLabel().isEmpty()) << "not a select";
}

/*
 * Loads sensors from small XML elements, or builds them by hand, and checks the state they end up
 * with: periods, gains, flags, scope support, macro links and decoded values. SensorXml makes the
 * element's text, LoadedSensor parses it and loads a sensor from it, and Flags turns one yes-or-no
 * query into a list with an entry per measurement. Group membership is given as pairs of sensor id
 * and group and is filled in before the load. A test that attaches a sensor to a local interface
 * has to detach it before that interface is destroyed.
 */
#include "hardware/sensors/QuarvoSensor.h"

#include "hardware/sensors/FakeInterface.h"
#include "hardware/sensors/MacroRig.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/SensorRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

using HardwareTestSupport::FakeSensorGroups;

namespace SensorLoadTests {

// A sensor loaded from a Sensor element with the groups given.
struct LoadedSensor {
    // The sensor is built with id 0 and takes its own from the element. GoogleTest's fatal ASSERT
    // cannot be used in a constructor, so a refused load is marked as a failure but the test body
    // still runs.
    LoadedSensor(const QString& xml, std::set<std::pair<int, int>> members = {})
        : sensor(0, SensorEnvironment{nullptr, &groups, {}})
    {
        groups.members = std::move(members);
        document.setContent(xml);
        EXPECT_TRUE(sensor.LoadFromDatasheet(document.documentElement(), database, {}));
    }
    // Asks a const query, given as a member pointer, of the measurements in list order. Called
    // with true, the list includes internal measurements, as the two hidden ones of sensor 1128
    // show.
    std::vector<bool> Flags(bool (QuarvoMeasurement::*flag)() const) const
    {
        std::vector<bool> flags;
        for (const QuarvoMeasurement* measurement : sensor.GetMeasurementList(true))
            flags.push_back((measurement->*flag)());
        return flags;
    }

    ZDatasheetDatabase database;
    // Declared ahead of the sensor, which is given its address: members are destroyed in reverse
    // order, so the groups exist for the sensor's whole life.
    FakeSensorGroups groups;
    QDomDocument document;
    QuarvoSensor sensor;
};

// Measurement ids run from 0 and a measurement takes one byte, so the sample size equals the
// count. The attributes go into the tag as they are, quotes included, and extra children follow
// the measurements.
QString SensorXml(int id, const QString& attributes, int measurements, const QString& children = {})
{
    QString xml = QStringLiteral("<Sensor ID=\"%1\" %2>").arg(id).arg(attributes);
    for (int i = 0; i < measurements; ++i)
        xml += QStringLiteral("<Measurement ID=\"%1\" Type=\"RawDigital\" DataSize=\"1\"/>").arg(i);
    return xml + children + QStringLiteral("</Sensor>");
}

TEST(SensorLoadTest, RateTextsBecomePeriods)
{
    // A text in Hz is inverted, 20Hz to 1 / 20 = 0.05, and one in s is kept. 0Hz gives 0 instead
    // of dividing by zero, and a text without a number, empty or just the unit, gives 0.1.
    const std::pair<const char*, double> cases[] = {{"20Hz", 0.05}, {"10s", 10.0}, {"0s", 0.0},
                                                    {"", 0.1},      {"0Hz", 0.0},  {"s", 0.1}};
    for (const auto& [text, period] : cases)
        EXPECT_EQ(QuarvoSensor::ParseRateText(QString::fromLatin1(text)), period) << text;
}

TEST(SensorLoadTest, RatesGainsAndCommandsFromTheAttributes)
{
    // Command 64 supplies the mask read size through its Size, while 65 only has to be present.
    LoadedSensor loaded(SensorXml(7, QStringLiteral("Name=\"Own\" DefaultRate=\"2Hz\" MaxRate=\"100Hz\" Gain=\"100\""), 2,
                                  QStringLiteral("<SupportedCmd ID=\"64\" Size=\"3\"/><SupportedCmd ID=\"65\"/>")));
    const QuarvoSensor& sensor = loaded.sensor;
    EXPECT_EQ(sensor.GetId(), 7);
    EXPECT_EQ(sensor.GetDefaultSampleRate(), 0.5);
    EXPECT_EQ(sensor.GetSampleRate(true), 0.5);
    EXPECT_EQ(sensor.GetSampleRate(false), 0.5);
    EXPECT_EQ(sensor.GetMaxSampleRate(false, true), 0.01) << "no MaxBurstRate: the MaxRate period";
    EXPECT_EQ(sensor.GetMinSampleRate(), 0.0);
    EXPECT_EQ(sensor.GetGain(), 2);
    EXPECT_EQ(sensor.GetMaskReadSize(), 3);
    EXPECT_TRUE(sensor.HasMode65());
    EXPECT_EQ(loaded.Flags(&QuarvoMeasurement::IsAvailable), (std::vector<bool>{false, false}));
    // Two measurements of one byte: the size counts them although neither is available yet.
    EXPECT_EQ(sensor.GetSampleSize(), 2);
    EXPECT_FALSE(sensor.GetZeroOnStart()) << "absent ZeroOnStart replaces the constructor's true";

    // The index is the power of ten: 10 gives 1, 100 gives 2 and 1000 gives 3. A factor of 20 is
    // no such power and gives 0.
    for (const auto& [factor, index] : {std::pair{10, 1}, std::pair{1000, 3}, std::pair{20, 0}}) {
        LoadedSensor gain(SensorXml(7, QStringLiteral("Gain=\"%1\"").arg(factor), 1));
        EXPECT_EQ(gain.sensor.GetGain(), index) << factor;
    }
}

TEST(SensorLoadTest, DigitalSensorsHideTheirMeasurementsExceptThePhotogates)
{
    LoadedSensor counter(SensorXml(1128, {}, 2));
    EXPECT_EQ(counter.Flags(&QuarvoMeasurement::IsInternal), (std::vector<bool>{true, true}));
    // These ids load the same measurements as 1128 above, so the difference comes from the id
    // alone.
    for (int id : {266, 2055}) {
        LoadedSensor photogate(SensorXml(id, {}, 2));
        EXPECT_EQ(photogate.Flags(&QuarvoMeasurement::IsInternal), (std::vector<bool>{false, false})) << id;
    }
}

TEST(SensorLoadTest, DefaultAndPreferredMeasurements)
{
    struct Case {
        int id;
        const char* attributes;
        std::vector<bool> defaults;
    };
    // 20000 and 30099 take the second measurement as default while 20300, which lies between them,
    // takes the first, so the ids concerned are not one unbroken run. NoDefaultMeas removes the
    // default, but the first measurement stays preferred.
    const Case cases[] = {
        {7, "", {true, false, false}},
        {20000, "", {false, true, false}},
        {30099, "", {false, true, false}},
        {20300, "", {true, false, false}},
        {7, "NoDefaultMeas=\"1\"", {false, false, false}},
    };
    for (const Case& c : cases) {
        LoadedSensor loaded(SensorXml(c.id, QString::fromLatin1(c.attributes), 3));
        EXPECT_EQ(loaded.Flags(&QuarvoMeasurement::IsDefault), c.defaults) << c.id << " " << c.attributes;
        EXPECT_EQ(loaded.Flags(&QuarvoMeasurement::IsPreferred), (std::vector<bool>{true, false, false}));
    }
    LoadedSensor single(QStringLiteral("<Sensor ID=\"20001\"><Measurement ID=\"0\"/></Sensor>"));
    EXPECT_EQ(single.Flags(&QuarvoMeasurement::IsDefault), std::vector<bool>{true}) << "only one: the first";
    // A mark in the element replaces the rule of the first measurement, so measurement 0 ends up
    // with neither flag.
    LoadedSensor named(QStringLiteral("<Sensor ID=\"7\"><Measurement ID=\"0\"/><Measurement ID=\"1\" IsDefaultMeas=\"1\" IsPreferredMeas=\"1\"/></Sensor>"));
    EXPECT_EQ(named.Flags(&QuarvoMeasurement::IsDefault), (std::vector<bool>{false, true}));
    EXPECT_EQ(named.Flags(&QuarvoMeasurement::IsPreferred), (std::vector<bool>{false, true}));
}

TEST(SensorLoadTest, GroupsGiveGainsAndTheSwitchedOffStart)
{
    LoadedSensor voltage(SensorXml(9, {}, 1), {{9, 6}});
    EXPECT_TRUE(voltage.sensor.SupportsGain());
    // The maximum is a factor, 100, unlike GetGain, which answers an index.
    EXPECT_EQ(voltage.sensor.GetMaxGain(), 100);
    EXPECT_EQ(voltage.sensor.GetGainInputCount(), 1);
    LoadedSensor dual(SensorXml(243, {}, 1), {{243, 3}});
    EXPECT_TRUE(dual.sensor.GetGroup3Flag());
    EXPECT_EQ(dual.sensor.GetGainInputCount(), 2);
    LoadedSensor off(SensorXml(9, {}, 1), {{9, 22}});
    EXPECT_FALSE(off.sensor.IsUserTurnedOn());
    EXPECT_FALSE(off.sensor.SupportsGain());
}

TEST(SensorAssetTest, UseCountAndRenaming)
{
    HardwareTestSupport::SensorRig rig;
    QuarvoSensor& sensor = rig.sensor;
    // The count is unsigned, so going below 0 would wrap to a huge number and the sensor would
    // seem to be in use.
    EXPECT_EQ(sensor.Release(), 0u) << "0 stays 0";
    EXPECT_EQ(sensor.AddRef(), 1u);
    EXPECT_EQ(sensor.AddRef(), 2u);
    EXPECT_EQ(sensor.Release(), 1u);
    EXPECT_EQ(sensor.GetUseCount(), 1u);

    sensor.Rename(QStringLiteral("Left"));
    // The name is already Left, so this call must not raise another event.
    sensor.Rename(QStringLiteral("Left"));
    EXPECT_EQ(rig.hardware.renames, 1) << "only a change raises";
    const QString name = sensor.GetName();
    EXPECT_EQ(name, QStringLiteral("Left"));
}

TEST(SensorLoadTest, TheCalibrationFlagsFollowTheMeasurementsCalibrationKinds)
{
    // Measurement 0 is present in each row because the calibrations name it as their input, with
    // Inputs 0 or Polynomial:0.
    const QString raw = QStringLiteral("<Measurement ID=\"0\" Type=\"RawAnalog\" DataSize=\"2\"/>");
    struct Case {
        const char* measurement;
        bool calibratable;
        bool kind16;
    };
    // UserCal makes the sensor calibratable and FactoryCal does not, although their inputs and
    // parameters are the same. Only the polynomial form also sets the kind 16 flag.
    const Case cases[] = {
        {"", false, false},
        {"<Measurement ID=\"1\" Type=\"UserCal\" Inputs=\"0\" Params=\"0,0,10,5\"/>", true, false},
        {"<Measurement ID=\"1\" Type=\"FactoryCal\" Inputs=\"0\" Params=\"0,0,10,5\"/>", false, false},
        {"<Measurement ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\" UserCalType=\"Polynomial:0\"/>", true, true},
    };
    for (const Case& c : cases) {
        LoadedSensor loaded(QStringLiteral("<Sensor ID=\"7\">%1%2</Sensor>").arg(raw, QLatin1String(c.measurement)));
        EXPECT_EQ(loaded.sensor.HasCalibratableMeasurement(), c.calibratable) << c.measurement;
        EXPECT_EQ(loaded.sensor.HasKind16Calibration(), c.kind16) << c.measurement;
        // The answer does not say that something can be calibrated: it is true even in the rows
        // where both flags stay false, and false for the sensor without measurements below.
        EXPECT_TRUE(loaded.sensor.RecomputeCalibrationFlags());
        EXPECT_EQ(loaded.sensor.HasCalibratableMeasurement(), c.calibratable) << "recomputed " << c.measurement;
        EXPECT_EQ(loaded.sensor.HasKind16Calibration(), c.kind16) << "recomputed " << c.measurement;
    }
    LoadedSensor empty(SensorXml(7, {}, 0));
    EXPECT_FALSE(empty.sensor.RecomputeCalibrationFlags());
}

TEST(SensorLoadTest, TheSignChangesOnlyWhereAMeasurementAllowsIt)
{
    LoadedSensor fixed(SensorXml(7, {}, 2));
    EXPECT_FALSE(fixed.sensor.CanChangeSign());
    // The request is dropped without an error, so a caller has to ask CanChangeSign first or look
    // at IsSignChanged afterwards.
    fixed.sensor.SetSignChanged(true);
    EXPECT_FALSE(fixed.sensor.IsSignChanged());

    LoadedSensor loaded(QStringLiteral("<Sensor ID=\"7\"><Measurement ID=\"0\" Type=\"RawDigital\" DataSize=\"1\"/>"
                                       "<Measurement ID=\"1\" Type=\"RawDigital\" DataSize=\"1\" CanChangeSign=\"1\"/>"
                                       "</Sensor>"));
    EXPECT_TRUE(loaded.sensor.CanChangeSign());
    loaded.sensor.SetSignChanged(true);
    EXPECT_TRUE(loaded.sensor.IsSignChanged());
    // The change reaches the macro of the measurement marked CanChangeSign and leaves its
    // neighbour as it was.
    EXPECT_FALSE(loaded.sensor.FindMeasurementById(0)->GetMacro()->IsNegated());
    EXPECT_TRUE(loaded.sensor.FindMeasurementById(1)->GetMacro()->IsNegated());
    loaded.sensor.SetSignChanged(false);
    EXPECT_FALSE(loaded.sensor.IsSignChanged());
}

TEST(SensorLoadTest, GroupQueriesPlainAnalogAndScopeCapable)
{
    struct Case {
        int id;
        const char* attributes;
        std::set<std::pair<int, int>> members;
        bool plainAnalog;
    };
    // The first row is the base. The others differ from it in one thing, a group, the timer
    // attribute or the id, and that alone ends the plain analog status.
    const Case cases[] = {
        {7, "", {}, true},
        {7, "", {{7, 13}}, false},
        {7, "", {{7, 16}}, false},
        {7, "IsPhotogateTimer=\"1\"", {}, false},
        {1129, "", {}, false},
    };
    for (const Case& c : cases) {
        LoadedSensor loaded(SensorXml(c.id, QLatin1String(c.attributes), 1), c.members);
        EXPECT_EQ(loaded.sensor.IsPlainAnalogSensor(), c.plainAnalog) << c.id << " " << c.attributes;
    }

    // A sensor can be in several groups at once; membership in group 6 is what the scope checks
    // below depend on.
    LoadedSensor grouped(SensorXml(7, {}, 1), {{7, 3}, {7, 6}, {7, 22}});
    EXPECT_TRUE(grouped.sensor.IsInSensorGroup3());
    EXPECT_TRUE(grouped.sensor.IsInSensorGroup6());
    EXPECT_TRUE(grouped.sensor.IsInSensorGroup22());
    LoadedSensor ungrouped(SensorXml(7, {}, 1));
    EXPECT_FALSE(ungrouped.sensor.IsInSensorGroup3() || ungrouped.sensor.IsInSensorGroup6()
                 || ungrouped.sensor.IsInSensorGroup22());

    LoadedSensor generic(SensorXml(221, {}, 1));
    EXPECT_TRUE(generic.sensor.IsScopeCapable()) << "the generic sensor always";
    EXPECT_FALSE(grouped.sensor.IsScopeCapable()) << "no interface";
    // Apart from the generic sensor, scope use takes an interface of a fitting type, group 6 and a
    // channel off the special ports. The grouped sensor passes on channel 3 and fails once it is
    // moved to the special channel 9.
    HardwareTestSupport::FakeInterface box(13);
    QuarvoInterfaceChannel outside(3, &box);
    QuarvoInterfaceChannel special(9, &box);
    special.SetKind(QuarvoInterfaceChannel::JxAnalogKind);
    grouped.sensor.AttachToInterface(&box);
    grouped.sensor.SetChannels({&outside});
    EXPECT_TRUE(grouped.sensor.IsScopeCapable());
    grouped.sensor.SetChannels({&special});
    EXPECT_FALSE(grouped.sensor.IsScopeCapable()) << "on the second special port range";
    ungrouped.sensor.AttachToInterface(&box);
    ungrouped.sensor.SetChannels({&outside});
    EXPECT_FALSE(ungrouped.sensor.IsScopeCapable()) << "not in group 6";
    HardwareTestSupport::FakeInterface adapter(1);
    grouped.sensor.AttachToInterface(&adapter);
    EXPECT_FALSE(grouped.sensor.IsScopeCapable()) << "not a sensor-capable interface type";
    // The interfaces and channels were created after the sensors and so are destroyed before them.
    // Without this step the sensors would still point at them when their own destructors run.
    for (QuarvoSensor* sensor : {&grouped.sensor, &ungrouped.sensor}) {
        sensor->AttachToInterface(nullptr);
        sensor->SetChannels({});
    }
}

TEST(SensorLoadTest, ASensorIsSwitchedOnWithItsPowerAndTheUsersChoice)
{
    LoadedSensor loaded(SensorXml(7, {}, 1));
    EXPECT_TRUE(loaded.sensor.IsPowerEnabled());
    EXPECT_TRUE(loaded.sensor.IsSwitchedOn());
    // The user's choice is not touched, so the sensor is off because of the power alone.
    loaded.sensor.SetPowerEnabled(false);
    EXPECT_FALSE(loaded.sensor.IsSwitchedOn());
    loaded.sensor.SetPowerEnabled(true);
    loaded.sensor.SetZeroOnStart(false);
    EXPECT_FALSE(loaded.sensor.GetZeroOnStart());
}

// A smart sensor's own element names measurements whose inputs may come
// round again; the sample's layout then has no order to compute in.
TEST(SensorLoadTest, ASensorWhoseMacroInputsFormACycleIsRefused)
{
    // In the first row 1 reads 2 and 2 reads 1, and the report names 1. In the second the
    // calibration asks for id 1 and gets the calibrated measurement itself, not the later one with
    // the same id.
    const struct {
        const char* measurements;
        int refusedMeasurement;
    } cases[] = {
        {"<Measurement ID=\"1\" Type=\"LinearConv\" Inputs=\"2\"/><Measurement ID=\"2\" Type=\"LinearConv\" Inputs=\"1\"/>", 1},
        // A calibration of its own value, the id given twice.
        {"<Measurement ID=\"1\" Type=\"RawAnalog\" DataSize=\"4\" UserCalType=\"Polynomial:1\"/>"
         "<Measurement ID=\"1\" Type=\"RawDigital\" DataSize=\"1\"/>",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measurements);
        ZDatasheetDatabase database;
        QDomDocument document;
        // The sensor is built with id 0, yet the messages name 2049, so the id has been taken from
        // the element before the macros are linked.
        document.setContent(QStringLiteral("<Sensor ID=\"2049\">%1</Sensor>").arg(QString::fromLatin1(c.measurements)));
        QuarvoSensor sensor(0);
        TestSupport::LogCapture log;
        EXPECT_FALSE(sensor.LoadFromDatasheet(document.documentElement(), database, {}));
        EXPECT_TRUE(log.Contains(QStringLiteral("QuarvoSensor::LinkMacros: sensor 2049, measurement %1: its inputs come "
                                                "round to it again")
                                     .arg(c.refusedMeasurement)));
        EXPECT_TRUE(log.Contains(QStringLiteral("QuarvoSensor::LoadFromDatasheet: sensor 2049 refused")));
    }

    // An input that names no measurement costs only that measurement.
    ZDatasheetDatabase database;
    QDomDocument document;
    // No measurement has id 9. The load still answers true, so the log line is what tells of the
    // missing input.
    document.setContent(QStringLiteral("<Sensor ID=\"7\"><Measurement ID=\"0\" Type=\"RawDigital\" DataSize=\"1\"/>"
                                       "<Measurement ID=\"1\" Type=\"LinearConv\" Inputs=\"9\"/></Sensor>"));
    QuarvoSensor sensor(0);
    TestSupport::LogCapture log;
    EXPECT_TRUE(sensor.LoadFromDatasheet(document.documentElement(), database, {}));
    EXPECT_TRUE(log.Contains(QStringLiteral("QuarvoSensor::LinkMacros: sensor 7, measurement 1: an input names no "
                                            "measurement")));
}

// Built by hand from the same measurements, the sensor decodes the samples
// of the bytes given and nothing past them.
TEST(SensorLoadTest, DecodingReadsOnlyTheBytesGiven)
{
    QuarvoSensor sensor(2049);
    // Ownership moves to the sensor, which hands back a plain pointer. The macro is created with
    // that pointer, so the measurement has to be added first; the returned reference is good only
    // while the sensor lives.
    const auto add = [&sensor](int id, const char* attributes) -> QuarvoMeasurement& {
        QuarvoMeasurement* measurement = sensor.AddMeasurement(std::make_unique<QuarvoMeasurement>(id));
        measurement->SetMacro(
            CreateMeasurementMacro(TestSupport::MacroRig::Element(QString::fromLatin1(attributes)), measurement));
        return *measurement;
    };
    QuarvoMeasurement& calibrated = add(1, "Type=\"RawAnalog\" DataSize=\"4\"");
    // The set is built with 1, the id both measurements carry, so the calibration again depends on
    // its own value and LinkMacros answers false.
    calibrated.GetMacro()->SetPolynomialCalibration(std::make_unique<PolynomialCalibrationSet>(1));
    QuarvoMeasurement& digital = add(1, "Type=\"RawDigital\" DataSize=\"1\"");
    TestSupport::DeliveryRecorder deliveries(digital);
    EXPECT_FALSE(sensor.LinkMacros());
    // Four bytes for the analog value and one for the digital; the failed link does not change the
    // layout's size.
    EXPECT_EQ(sensor.GetSampleSize(), 5);

    // One sample of five bytes, with the digital value 7 at index 4, then five guard bytes.
    // Decoding a second sample past the given length of 5 would deliver 0xEE, 238, as well.
    const std::vector<quint8> buffer = {0, 0, 0, 0, 7, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_TRUE(sensor.DecodeSamples(buffer.data(), 5, false));
    EXPECT_EQ(deliveries.Values(), (std::vector<double>{7}));
}

}  // namespace SensorLoadTests

// The sensor handler's calibration requests and the wireless sensors'
// calibrations.
#include "app/engine/sensorhandler/SensorHandlerFixture.h"

namespace SensorHandlerTests {
namespace {

// Builds the x and y object in which the calibration requests send and receive their points.
JsonValue Point(double x, double y)
{
    return JsonObject{{"x", x}, {"y", y}};
}

class SensorHandlerCalibrationTest : public SensorHandlerFixture {
protected:
    // Extra fields go in behind the sensor id, so the text must begin with its own comma, as in
    // ,"measId":7. Left empty, it gives an object with the id alone.
    static std::string Params(const FakeHandlerSensor& sensor, const std::string& more = "")
    {
        return R"({"sensorEUID":")" + EuidOf(sensor) + "\"" + more + "}";
    }
};

TEST_F(SensorHandlerCalibrationTest, AShippedMeasurementWithoutCalibrationKindSendsNoKindButBothUnits)
{
    const std::string euid = BuiltInEuid(2015);
    const JsonValue settings =
        Ask("getCalibrationSettingsForSensorMeasurement", R"({"sensorEUID":")" + euid + R"(","measId":0})");
    ASSERT_TRUE(settings.IsObject()) << "the on-board light sensor's measurement 0";
    const JsonObject& object = settings.AsObject();
    // Without a kind the key is absent altogether, so a reader has to test for the key and not for
    // a null or zero value.
    EXPECT_EQ(object.count("calibrationType"), 0u);
    EXPECT_TRUE(object.at("calibrationInputUnitName").IsString());
    EXPECT_TRUE(object.at("calibrationUnitName").IsString());
    // The four points are sent as objects even when there is no calibration kind.
    for (const char* key : {"offsetPoint", "scalePoint", "defaultOffsetPoint", "defaultScalePoint"})
        EXPECT_TRUE(object.at(key).IsObject()) << key;
    // A measurement number the sensor does not have gives false. So does the variant by id when
    // the measurement's id is left out.
    EXPECT_EQ(Ask("getCalibrationSettingsForSensorMeasurement", R"({"sensorEUID":")" + euid + R"(","measId":42})"),
              JsonValue(false));
    EXPECT_EQ(Ask("getCalibrationSettingsForSensorMeasurementEUID", R"({"sensorEUID":")" + euid + R"("})"),
              JsonValue(false));
}

TEST_F(SensorHandlerCalibrationTest, ARotarySensorCalibratesThroughItsDistanceAndResolution)
{
    FakeHandlerSensor& rotary = MakeSensor(2047);
    FakeHandlerMeasurement& angle = MakeMeasurement(7, rotary);
    rotary.measurements = {&angle};
    // These two plain numbers of the sensor travel as one point: the distance as x and the
    // resolution as y.
    rotary.distance = 0.2;
    rotary.resolution = 360;
    // The fake is filled in before it is announced, so it is complete when it first becomes known.
    Announce(rotary);
    const JsonValue zero = Point(0, 0);
    // The whole object is compared, so this also proves that no kind and no unit names are sent
    // for the rotary sensor. Only the offset point carries values, (0.2, 360); the other three are
    // zero.
    EXPECT_EQ(Ask("getCalibrationSettingsForSensorMeasurement", Params(rotary, R"(,"measId":7)")),
              JsonValue(JsonObject{{"offsetPoint", Point(0.2, 360)},
                                   {"scalePoint", zero},
                                   {"defaultOffsetPoint", zero},
                                   {"defaultScalePoint", zero}}));
    // The same mapping backwards: x 0.5 becomes the distance and y 1440 the resolution, with no
    // scale point needed.
    EXPECT_EQ(Ask("calibrateSensorMeasurement", Params(rotary, R"(,"measId":7,"offsetPoint":{"x":0.5,"y":1440})")),
              JsonValue(true));
    EXPECT_EQ(rotary.distance, 0.5);
    EXPECT_EQ(rotary.resolution, 1440);
    // The variant that names the measurement by its id instead of its number must end in the same
    // place, here with resolution 720.
    EXPECT_EQ(Ask("calibrateSensorMeasurementWithEUIDs",
                  Params(rotary, R"(,"measurementEUID":")" + angle.uuid.toString().toStdString() +
                                     R"(","offsetPoint":{"x":0.75,"y":720}})")),
              JsonValue(true));
    EXPECT_EQ(rotary.resolution, 720);
}

TEST_F(SensorHandlerCalibrationTest, WithoutACalibrationObjectOrAPositionRuleCalibratingFails)
{
    FakeHandlerSensor& plain = MakeSensor(1000);
    FakeHandlerMeasurement& reading = MakeMeasurement(0, plain);
    plain.measurements = {&reading};
    // A sensor whose number lies next to the rotary one's but which must not be calibrated through
    // distance and resolution as that one is.
    FakeHandlerSensor& position = MakeSensor(2048);
    FakeHandlerMeasurement& distance = MakeMeasurement(0, position);
    position.measurements = {&distance};
    Announce(plain);
    Announce(position);
    const JsonValue zero = Point(0, 0);
    // Settings are answered with four zero points even though calibrating this sensor fails below,
    // so a settings object does not mean that the sensor can be calibrated.
    EXPECT_EQ(Ask("getCalibrationSettingsForSensorMeasurement", Params(plain, R"(,"measId":0)")),
              JsonValue(JsonObject{{"offsetPoint", zero},
                                   {"scalePoint", zero},
                                   {"defaultOffsetPoint", zero},
                                   {"defaultScalePoint", zero}}));
    EXPECT_EQ(Ask("calibrateSensorMeasurement", Params(plain, R"(,"measId":0,"offsetPoint":{"x":1,"y":2})")),
              JsonValue(false));
    EXPECT_EQ(Ask("calibrateSensorMeasurement", Params(position, R"(,"measId":0,"offsetPoint":{"x":1})")),
              JsonValue(false))
        << "no rule moves a position sensor's zero";
    // With neither a measurement nor a point given, the answer is still false and not null.
    EXPECT_EQ(Ask("calibrateSensorMeasurement", Params(plain)), JsonValue(false));
    EXPECT_EQ(Ask("restoreFactoryCalibrationForSensor",
                  Params(plain, R"(,"measurementEUID":")" + reading.uuid.toString().toStdString() + "\"")),
              JsonValue(false));
}

TEST_F(SensorHandlerCalibrationTest, FactoryConstantsAndRecommendations)
{
    FakeHandlerSensor& sensor = MakeSensor(1000);
    FakeHandlerMeasurement& constant = MakeMeasurement(3, sensor);
    // The current and the factory value differ, so the 2.0 expected in the reply can only come
    // from the factory value and not from the present 5.0.
    constant.value = 5.0;
    constant.factoryValue = 2.0;
    // The constant is placed in the sensor's list of constants, not among its measurements, and
    // the request names only the sensor.
    sensor.constants = {&constant};
    FakeHandlerSensor& bare = MakeSensor(1001);
    Announce(sensor);
    Announce(bare);
    EXPECT_EQ(Ask("restoreFactoryConstantForSensor", Params(sensor)),
              JsonValue(JsonObject{{"constantValue", 2.0}, {"result", true}}));
    // A sensor without constants and a request without a sensor end alike: a result of false and
    // no constantValue.
    EXPECT_EQ(Ask("restoreFactoryConstantForSensor", Params(bare)), ResultObject(false));
    EXPECT_EQ(Ask("restoreFactoryConstantForSensor"), ResultObject(false));
    EXPECT_EQ(Ask("testForRecommendCalibration"), JsonValue(JsonObject{{"promptForCal", false}}))
        << "the shipped set has no sensor that asks to be calibrated";
    EXPECT_EQ(Ask("calibrationRecommended"), JsonValue(false));
    // The two questions are independent: the shipped sensor is recommended for calibration here
    // although the request above, asked for the whole set, says that no prompt is due.
    EXPECT_EQ(Ask("calibrationRecommended", R"({"sensorEUID":")" + BuiltInEuid(2015) + R"("})"), JsonValue(true));
}

TEST_F(SensorHandlerCalibrationTest, WirelessCalibrationsActOnlyOnTheirSensorKind)
{
    FakeHandlerSensor& co2 = MakeSensor(2035);
    FakeHandlerSensor& colorimeter = MakeSensor(2041);
    FakeHandlerSensor& turbidity = MakeSensor(2042);
    FakeHandlerSensor& other = MakeSensor(1000);
    // Gives the sensor of the wrong kind a measurement, so a refusal cannot be put down to an
    // empty measurement list.
    FakeHandlerMeasurement& oxygen = MakeMeasurement(1, other);
    other.measurements = {&oxygen};
    for (FakeHandlerSensor* sensor : {&co2, &colorimeter, &turbidity, &other})
        Announce(*sensor);
    // Null means the request was not taken up, because the sensor is of another kind or absent, or
    // a field such as applyCal or whichPoint is missing. False, plain or in a result object, means
    // the sensor fitted but nothing was calibrated, as for whichPoint 3. The last turbidity row
    // spells its method with a small c and gets null although both fields are there.
    const struct {
        const char* method;
        std::string params;
        JsonValue answer;
    } cases[] = {
        {"calibrateWirelessCO2", Params(other), nullptr},
        {"calibrateWirelessCO2", Params(co2), false},
        {"calibrateWirelessEthanol", Params(co2), nullptr},
        {"calibrateWirelessAirQuality", Params(co2), nullptr},
        {"calibrateWirelessColorimeter", Params(colorimeter), nullptr},
        {"calibrateWirelessColorimeter", Params(other, R"(,"applyCal":false)"), nullptr},
        {"calibrateWirelessColorimeter", Params(colorimeter, R"(,"applyCal":false)"), ResultObject(false)},
        {"CalibrateWirelessTurbidityPoint", Params(turbidity, R"(,"whichPoint":3,"applyCal":true)"), ResultObject(false)},
        {"CalibrateWirelessTurbidityPoint", Params(turbidity, R"(,"applyCal":true)"), nullptr},
        {"calibrateWirelessTurbidityPoint", Params(turbidity, R"(,"whichPoint":0,"applyCal":true)"), nullptr},
        {"calibrateOdoSingle", "{}", nullptr},
        {"calibrateOdoDualPt1", Params(other), nullptr},
        {"calibrateOdoDualPt2", Params(co2), nullptr},
    };
    // Method and parameters are printed on failure because several rows share a method and differ
    // only in the sensor or in one field.
    for (const auto& entry : cases)
        EXPECT_EQ(Ask(entry.method, entry.params), entry.answer) << entry.method << " " << entry.params;
}

}  // namespace
}  // namespace SensorHandlerTests

// The sensor handler's entry and its sensor list, configuration, zeroing,
// sign and gain methods, through the page channel.
#include "app/engine/sensorhandler/SensorHandlerFixture.h"

#include "app/engine/sensorhandler/SensorHandler.h"
#include "support/LogCapture.h"

#include <set>

namespace SensorHandlerTests {
namespace {

using AppTestSupport::RequestText;

// Every script received that raises the event, in order.
std::vector<std::string> EventScripts(const AppTestSupport::FakePage& page, const std::string& name)
{
    // The name is searched for between single quotes, so a script whose event name merely contains
    // it is not taken. The matches are copied, so the result stays as it was while the page goes
    // on receiving scripts.
    std::vector<std::string> found;
    for (const std::string& script : page.Scripts())
        if (script.find("'" + name + "'") != std::string::npos)
            found.push_back(script);
    return found;
}

// The set drops repeats: in a table of kMethodCount entries, one name entered twice leaves the set
// one short and the size check fails.
TEST(SensorHandlerTable, HoldsTheSixtySevenNamesOnceEach)
{
    std::set<std::string_view> names;
    for (const SensorHandler::MethodEntry& entry : SensorHandler::MethodEntries()) {
        EXPECT_NE(entry.method, nullptr) << entry.name;
        names.insert(entry.name);
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(SensorHandler::kMethodCount));
    // Names are matched letter for letter, odd spellings included, so respelling "seLockSensors"
    // in the table fails here.
    for (const char* kept : {"seLockSensors", "CalibrateWirelessTurbidityPoint", "getDeviceQuickStartList",
                             "calibrateOdoDualPt2", "isZpxInterfaceConnected"})
        EXPECT_EQ(names.count(kept), 1u) << kept;
}

// Without datasheets the engine never starts the hardware library.
class SensorHandlerWithoutHardwareTest : public AppTestSupport::BackEndFixture {};

// Each method is called by name without parameters. One log line per table entry shows that the
// check for the running hardware library comes before a method looks at its parameters, since a
// missing parameter would otherwise give a different message.
TEST_F(SensorHandlerWithoutHardwareTest, EveryMethodAnswersNullAndSaysSo)
{
    TestSupport::LogCapture log;
    for (const SensorHandler::MethodEntry& entry : SensorHandler::MethodEntries())
        EXPECT_EQ(m_page->AskResult("SensorHandler", std::string(entry.name)), JsonValue()) << entry.name;
    EXPECT_EQ(log.Count(QStringLiteral("Drosk not running, early out")), SensorHandler::kMethodCount);
}

class SensorHandlerConfigurationTest : public SensorHandlerFixture {};

TEST_F(SensorHandlerConfigurationTest, UnknownNamesAnswerNullWithTheObjectAndMethodLogged)
{
    TestSupport::LogCapture log;
    EXPECT_EQ(Ask("ZeroAllSensors"), JsonValue()) << "names differ in case";
    EXPECT_EQ(Ask("noSuchMethod"), JsonValue());
    EXPECT_EQ(log.Count(QStringLiteral("!!!!!!!!!!!!! Unsupported Handler Function: SensorHandler:ZeroAllSensors")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("!!!!!!!!!!!!! Unsupported Handler Function: SensorHandler:noSuchMethod")), 1);
    // A known name is still answered after the two unknown ones, so a failed lookup leaves the
    // handler usable.
    EXPECT_EQ(Ask("resetAdapters"), JsonValue(true));
}

// The reason text tells the failures apart. Leaving out connectedOnly gives the key error, and
// giving it as the number 1 instead of a boolean gives the variant error. The third request fails
// deeper down, because its properties array holds a bare 3 where an object is expected.
TEST_F(SensorHandlerConfigurationTest, AnUncheckedParameterMissingOrMistypedFailsTheRequestOnce)
{
    TestSupport::LogCapture log;
    const struct {
        const char* method;
        const char* params;
        const char* reason;
    } cases[] = {
        {"hasSensors", R"({"ignoreInterface":""})", "invalid map<K, T> key"},
        {"hasSensors", R"({"connectedOnly":1,"ignoreInterface":""})", "wrong index for variant"},
        {"setSensorConfigInfo", nullptr, "wrong index for variant"},
    };
    FakeHandlerSensor& sensor = MakeSensor(1000);
    sensor.changesSign = true;
    Announce(sensor);
    for (const auto& request : cases) {
        // A null params entry means the text has to be built here, since it needs the EUID the
        // sensor was given at run time. That request pairs a valid changeSign with the bad
        // property on a sensor that can change its sign, so a handler that applied keys while
        // still reading them would show up in signSets.
        const std::string params =
            request.params != nullptr
                ? request.params
                : R"({"sensorEUID":")" + EuidOf(sensor) + R"(","sensorConfigInfo":{"changeSign":true,"properties":[3]}})";
        // Cleared for each request, so that a reason logged by the previous one cannot satisfy the
        // checks below.
        log.Clear();
        EXPECT_EQ(Ask(request.method, params), JsonValue()) << request.method << " " << params;
        EXPECT_TRUE(log.Contains(QStringLiteral("Exception caught:"))) << request.method;
        EXPECT_TRUE(log.Contains(QString::fromLatin1(request.reason))) << log.Messages().join('|').toStdString();
    }
    EXPECT_EQ(sensor.signSets, 0) << "a request that fails applies nothing";
    // The same method succeeds once both parameters are present with the right types, so the nulls
    // above came from the parameters and not from the sensor.
    EXPECT_EQ(Ask("hasSensors", R"({"connectedOnly":false,"ignoreInterface":""})"), JsonValue(true));
}

// The order that counts is the handler's, not the request's. The first two cases list changeSign
// and gainValue in opposite orders and both answer false, the result of the gain on a sensor
// without gain support, while changeSign alone answers true.
TEST_F(SensorHandlerConfigurationTest, ConfigurationKeysApplyInOrderAndTheLastAppliedAnswers)
{
    FakeHandlerSensor& sensor = MakeSensor(1000);
    sensor.changesSign = true;
    sensor.supportsResolution = true;
    sensor.distance = 0.25;
    Announce(sensor);
    const std::string euid = EuidOf(sensor);
    // The info text is pasted in as raw JSON, so it must be a complete object. The closing brace
    // added here ends the outer one.
    const auto configure = [&](const std::string& info) {
        return Ask("setSensorConfigInfo", R"({"sensorEUID":")" + euid + R"(","sensorConfigInfo":)" + info + "}");
    };
    const struct {
        const char* info;
        JsonValue answer;
    } cases[] = {
        {R"({"changeSign":true,"gainValue":10})", ResultObject(false)},
        {R"({"gainValue":10,"changeSign":true})", ResultObject(false)},
        {R"({"changeSign":true})", ResultObject(true)},
        {R"({"resolution":1440})", ResultObject(false)},
        {R"({"rtnDistance":0.5})", ResultObject(false)},
        {R"({"properties":[{"propertyValue":3}]})", ResultObject(false)},
        // A sensor of another kind refuses the write with the code it gives.
        {R"({"ozoneSensitivity":"-50.50 2105"})", JsonObject{{"errorCode", 0}, {"result", false}}},
    };
    // The cases run on one sensor and their effects add up, so the checks after the loop read what
    // the whole series left behind. The 0.25 therefore also shows that the property without a
    // measID did not change the distance.
    for (const auto& entry : cases)
        EXPECT_EQ(configure(entry.info), entry.answer) << entry.info;
    EXPECT_EQ(sensor.resolution, 1440) << "set although it does not answer";
    EXPECT_EQ(sensor.distance, 0.25) << "the distance needs the linear scale beside it";
    // With the scale beside it the distance is stored as given, 0.5 and not multiplied by 2, yet
    // the answer is still false. A false result here does not mean that nothing was written.
    EXPECT_EQ(configure(R"({"rtnDistance":0.5,"rtnLinScale":2})"), ResultObject(false));
    EXPECT_EQ(sensor.distance, 0.5);

    // The same write on the same sensor now reports -100 in place of 0, so the error code depends
    // on the connection as well as on the kind of sensor.
    sensor.connected = false;
    EXPECT_EQ(configure(R"({"ozoneSensitivity":"-50.50 2105"})"),
              JsonValue(JsonObject{{"errorCode", -100}, {"result", false}}));
    // An EUID that matches no sensor gives a result object holding false, whereas leaving out
    // sensorConfigInfo altogether gives null. Callers have to expect both forms.
    EXPECT_EQ(Ask("setSensorConfigInfo", R"({"sensorEUID":"{00000000-0000-0000-0000-0000000000aa}",)"
                                         R"("sensorConfigInfo":{"changeSign":true}})"),
              ResultObject(false));
    EXPECT_EQ(Ask("setSensorConfigInfo", R"({"sensorEUID":")" + euid + R"("})"), JsonValue());
}

// One property can have two effects. With measID 5, customValue 7 goes to the constant with id 5,
// while the sensor's distance takes propertyValue 2 and not the custom value.
TEST_F(SensorHandlerConfigurationTest, PropertiesSetTheConstantTheyNameOrTheRangeDistance)
{
    FakeHandlerSensor& sensor = MakeSensor(2047);
    FakeHandlerMeasurement& first = MakeMeasurement(4, sensor);
    FakeHandlerMeasurement& second = MakeMeasurement(5, sensor);
    sensor.constants = {&first, &second};
    Announce(sensor);
    // The prefix leaves two braces open, the outer object and sensorConfigInfo, so each use below
    // has to end its array with two closing braces.
    const std::string prefix = R"({"sensorEUID":")" + EuidOf(sensor) + R"(","sensorConfigInfo":{"properties":)";
    EXPECT_EQ(Ask("setSensorConfigInfo", prefix + R"([{"measID":5,"propertyValue":2,"customValue":7}]}})"),
              ResultObject(true));
    EXPECT_EQ(second.value, 7.0) << "the custom value wins";
    EXPECT_EQ(sensor.distance, 2.0) << "sensor 2047 also takes the property as its distance";
    EXPECT_EQ(Ask("setSensorConfigInfo", prefix + R"([{"measID":9,"propertyValue":3}]}})"), ResultObject(false))
        << "no constant of that id and no range scale";
    EXPECT_EQ(first.value, 0.0);
}

// The measID of -1 matches nothing because these sensors have no constants, which leaves only the
// fallback to the distance. Wheel choices alone turn 0.25 into 3, and support for resolution is
// not enough.
TEST_F(SensorHandlerConfigurationTest, AnUnmatchedPropertyIsTheRangeDistanceOnlyOfASensorWithWheelChoices)
{
    const struct {
        bool wheelChoices;
        bool supportsResolution;
        bool answer;
        double distance;
    } cases[] = {
        {true, false, true, 3.0},
        {false, true, false, 0.25},
        {false, false, false, 0.25},
    };
    // Each case gets its own sensor, with ids 1000, 1001 and 1002, so no distance carries over and
    // none of them is 2047, which takes a property as its distance by its id. Starting at 0.25
    // rather than the default 0 makes an untouched distance recognisable.
    int sensorId = 1000;
    for (const auto& entry : cases) {
        FakeHandlerSensor& sensor = MakeSensor(sensorId++);
        sensor.wheelChoices = entry.wheelChoices;
        sensor.supportsResolution = entry.supportsResolution;
        sensor.distance = 0.25;
        Announce(sensor);
        EXPECT_EQ(Ask("setSensorConfigInfo", R"({"sensorEUID":")" + EuidOf(sensor) +
                                                 R"(","sensorConfigInfo":{"properties":[{"measID":-1,"propertyValue":3}]}})"),
                  ResultObject(entry.answer))
            << entry.wheelChoices << entry.supportsResolution;
        EXPECT_EQ(sensor.distance, entry.distance) << entry.wheelChoices << entry.supportsResolution;
    }
}

// The events carry the flag as the sensor reports it after the write, written as 1 or 0, and not
// the value that was asked for. The last sensor shows the difference.
TEST_F(SensorHandlerConfigurationTest, SignAndZeroOnStartRaiseTheirEventsWithTheFlagReadBack)
{
    FakeHandlerSensor& sensor = MakeSensor(1000);
    sensor.changesSign = true;
    sensor.supportsZero = true;
    Announce(sensor);
    const std::string euid = EuidOf(sensor);
    const std::string params = R"({"sensorEUID":")" + euid + R"("})";
    EXPECT_EQ(Ask("toggleChangeSign", params), JsonValue(true));
    EXPECT_EQ(Ask("toggleChangeSign", params), JsonValue(true));
    // The page keeps its scripts for the whole test, so these counts accumulate: two sign events
    // here, three after the second sensor's setter.
    const std::vector<std::string> signs = EventScripts(*m_page, "ChangeSignChanged");
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_NE(signs[0].find("{SensorEUID: '" + euid + "', changeSign: 1}"), std::string::npos) << signs[0];
    EXPECT_NE(signs[1].find("{SensorEUID: '" + euid + "', changeSign: 0}"), std::string::npos) << signs[1];

    EXPECT_EQ(Ask("setZeroEnabledStatus", R"({"sensorEUID":")" + euid + R"(","enabledStatus":true})"), JsonValue(true));
    const std::vector<std::string> zeros = EventScripts(*m_page, "ZeroOnStartChanged");
    ASSERT_EQ(zeros.size(), 1u);
    EXPECT_NE(zeros[0].find("{SensorEUID: '" + euid + "', ZeroOnStart: 1}"), std::string::npos) << zeros[0];

    // Without support: the toggle refuses, the setter still sets and tells.
    FakeHandlerSensor& plain = MakeSensor(1001);
    Announce(plain);
    const std::string plainEuid = EuidOf(plain);
    // The refusal comes before the setter is called, so signSets stays 0 and no event is raised.
    EXPECT_EQ(Ask("toggleChangeSign", R"({"sensorEUID":")" + plainEuid + R"("})"), JsonValue(false));
    EXPECT_EQ(plain.signSets, 0);
    // Unlike the toggle, this method calls the setter without asking whether the sign can change.
    // The fake counts the call but keeps its sign, so the request for true is answered true while
    // the event reports changeSign 0.
    EXPECT_EQ(Ask("setChangeSign", R"({"sensorEUID":")" + plainEuid + R"(","changeSign":true})"), JsonValue(true));
    EXPECT_EQ(plain.signSets, 1);
    const std::vector<std::string> after = EventScripts(*m_page, "ChangeSignChanged");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[2].find("{SensorEUID: '" + plainEuid + "', changeSign: 0}"), std::string::npos) << after[2];
    // Zero on start does check for support first: the answer is false and the event count stays at
    // the one raised by the first sensor.
    EXPECT_EQ(Ask("setZeroEnabledStatus", R"({"sensorEUID":")" + plainEuid + R"(","enabledStatus":true})"),
              JsonValue(false));
    EXPECT_EQ(EventScripts(*m_page, "ZeroOnStartChanged").size(), 1u);
}

// The methods do not share one answer for a missing parameter. Zeroing and the two flag setters
// give false, while the gain setter and the listed queries give null, so a page has to check for
// the form its method uses.
TEST_F(SensorHandlerConfigurationTest, MissingParametersGiveEachMethodsOwnAnswer)
{
    FakeHandlerSensor& sensor = MakeSensor(1000);
    sensor.supportsGain = true;
    Announce(sensor);
    // Here the variable holds a complete parameter object with the EUID as its only key, not the
    // bare EUID text.
    const std::string euid = R"({"sensorEUID":")" + EuidOf(sensor) + R"("})";
    const struct {
        const char* method;
        std::string params;
        JsonValue answer;
    } cases[] = {
        {"zeroSensor", "{}", false},
        {"zeroSensor", euid, true},
        {"setZeroEnabledStatus", euid, false},
        {"setChangeSign", euid, false},
        {"setAnalogSensorGain", euid, nullptr},
        {"setAnalogSensorGain", R"({"sensorEUID":")" + EuidOf(sensor) + R"(","gainValue":100})", true},
        {"setAnalogSensorGain", R"({"sensorEUID":"{00000000-0000-0000-0000-0000000000aa}","gainValue":100})", nullptr},
        {"getSensorConfigInfo", euid, nullptr},
        {"checkHardwareChannels", R"({"checkDigital":true})", nullptr},
        {"getSensorAndChannelList", R"({"enumAllMeas":true,"enumCalMeas":false,"enumCameras":false})", nullptr},
        {"setSensorConfigInfo", euid, nullptr},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Ask(entry.method, entry.params), entry.answer) << entry.method << " " << entry.params;
    EXPECT_EQ(sensor.gain, 2) << "gain 100 is step 2";
}

// This runs against sensor 2015 from the shipped set instead of a fake, so the configuration is
// read back through getSensorConfigInfo rather than from a field of the test.
TEST_F(SensorHandlerConfigurationTest, TheShippedLightSensorZeroesOnStartAndChangesSign)
{
    const std::string euid = BuiltInEuid(2015);
    // An empty EUID means the sensor was not found. The test stops here because the requests below
    // would otherwise name no sensor.
    ASSERT_FALSE(euid.empty());
    EXPECT_EQ(Ask("setSensorConfigInfo",
                  R"({"sensorEUID":")" + euid + R"(","sensorConfigInfo":{"changeSign":true,"shouldZeroOnStart":true}})"),
              ResultObject(true));
    // rateFormat has to be given, since without it this method answers null, as the table of
    // missing parameters shows.
    const JsonValue info = Ask("getSensorConfigInfo", R"({"sensorEUID":")" + euid + R"(","rateFormat":"%1 %2"})");
    ASSERT_TRUE(info.IsObject());
    EXPECT_EQ(info.AsObject().at("changeSign"), JsonValue(true));
    EXPECT_EQ(info.AsObject().at("shouldZeroOnStart"), JsonValue(true));
    // Setting shouldZeroOnStart through the configuration raises the same event as
    // setZeroEnabledStatus does.
    ASSERT_TRUE(m_page->WaitEvent("ZeroOnStartChanged").has_value());
    // The true answered here and below means that the write succeeded. It is not the new flag,
    // which is false.
    EXPECT_EQ(Ask("setChangeSign", R"({"sensorEUID":")" + euid + R"(","changeSign":false})"), JsonValue(true));
    EXPECT_EQ(Ask("setZeroEnabledStatus", R"({"sensorEUID":")" + euid + R"(","enabledStatus":false})"),
              JsonValue(true));
}

}  // namespace
}  // namespace SensorHandlerTests

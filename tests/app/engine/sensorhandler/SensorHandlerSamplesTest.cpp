// The sensor handler's adapters, channels, ISE measurements and timers.
#include "app/engine/sensorhandler/SensorHandlerFixture.h"

#include "support/LogCapture.h"

namespace SensorHandlerTests {
namespace {

class SensorHandlerSamplesTest : public SensorHandlerFixture {};

TEST_F(SensorHandlerSamplesTest, TimerPropertiesAreReadAndWrittenOnlyWhenWhole)
{
    FakeHandlerSensor& timer = MakeSensor(1000);
    FakeHandlerMeasurement& first = MakeMeasurement(0, timer);
    FakeHandlerMeasurement& second = MakeMeasurement(1, timer);
    first.value = 0.05;
    second.value = 2.0;
    timer.constants = {&first, &second};
    Announce(timer);
    // The object is left open on purpose; each request below adds its own members and the closing
    // brace.
    const std::string euid = R"({"sensorEUID":")" + EuidOf(timer) + "\"";
    // Without an EUID the answer is a bare true, and an unknown EUID gives false. For a known
    // timer the values of its constants follow in their order, here 0.05 and 2.0.
    EXPECT_EQ(Ask("getTimerProperties"), ResultObject(true));
    EXPECT_EQ(Ask("getTimerProperties", R"({"sensorEUID":"{00000000-0000-0000-0000-0000000000aa}"})"),
              ResultObject(false));
    EXPECT_EQ(Ask("getTimerProperties", euid + "}"),
              JsonValue(JsonObject{{"result", true}, {"timerVariables", JsonArray{0.05, 2.0}}}));

    TestSupport::LogCapture log;
    // The first request lacks a timer type and is still answered with true. A timing configuration
    // of two elements gives false and one log line, while a text among the numbers makes the whole
    // answer null.
    const struct {
        std::string params;
        JsonValue answer;
    } writes[] = {
        {euid + R"(,"timerVariables":[7,8]})", true},
        {euid + R"(,"timerVariables":[7,8],"timerType":1000,"UKTimingConfiguration":[1,2]})", false},
        {euid + R"(,"timerVariables":[7,"8"],"timerType":1000})", nullptr},
        {euid + R"(,"timerVariables":[7,8],"timerType":1000,"UKTimingConfiguration":[1,"2",3]})", nullptr},
    };
    for (const auto& write : writes)
        EXPECT_EQ(Ask("setTimerProperties", write.params), write.answer) << write.params;
    // Every array starts with a valid 7, so a write that stopped halfway at the bad element would
    // show in the first constant.
    EXPECT_EQ(first.value, 0.05) << "none of these wrote anything";
    EXPECT_EQ(log.Count(QStringLiteral("SensorHandler::SetTimerProperties: UKTimingConfiguration has 2 of its 3 elements")),
              1);
}

TEST_F(SensorHandlerSamplesTest, AdaptersChannelsAndIseMethodsAnswerAsDocumented)
{
    FakeHandlerSensor& sensor = MakeSensor(1000);
    Announce(sensor);
    const std::string euid = R"({"sensorEUID":")" + EuidOf(sensor) + "\"";
    // A null answer stands both for methods that return nothing and for requests that lack a
    // member they need, such as the channel or the sensor id.
    const struct {
        const char* method;
        std::string params;
        JsonValue answer;
    } cases[] = {
        {"resetAdapters", "{}", true},
        {"configureAdapterAsSensor", R"({"sensorEUID":"{00000000-0000-0000-0000-0000000000aa}","sensorId":2})", nullptr},
        {"configureAdapterAsSensor", euid + "}", nullptr},
        // No multi-port interface in the shipped set: nothing to configure.
        {"configureChannelAsSensor", R"({"channelID":98,"sensorId":2})", ResultObject(false)},
        {"configureChannelAsSensor", R"({"sensorId":2})", nullptr},
        {"dismissAdapterSensor", euid + R"(,"inHomeScreen":false})", nullptr},
        {"configureISEMeasurement", euid + R"(,"disableMeasIndex":1,"enableMeasIndex":2})", nullptr},
        {"enumerateISEMeasurements", "{}", nullptr},
        {"getOneSample", R"({"qualifyName":true})", nullptr},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Ask(entry.method, entry.params), entry.answer) << entry.method << " " << entry.params;

    // The flag belongs to the shim, so it is read on the engine and carried out by reference.
    const auto dismissed = [this] {
        bool flag = false;
        OnEngine([&] { flag = Shim().IsAdapterDismissed(); });
        return flag;
    };
    // Two near misses come first: another channel, and channel 198 with the home screen showing.
    // The flag must still be clear after both, and after the dismissal by EUID in the table,
    // before the one matching request sets it.
    EXPECT_EQ(Ask("dismissAdapterSensor", R"({"channelID":197,"inHomeScreen":false})"), JsonValue());
    EXPECT_EQ(Ask("dismissAdapterSensor", R"({"channelID":198,"inHomeScreen":true})"), JsonValue());
    EXPECT_FALSE(dismissed());
    EXPECT_EQ(Ask("dismissAdapterSensor", R"({"channelID":198,"inHomeScreen":false})"), JsonValue());
    EXPECT_TRUE(dismissed());
}

}  // namespace
}  // namespace SensorHandlerTests

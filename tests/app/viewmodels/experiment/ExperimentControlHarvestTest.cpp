// Logged data of a wireless device taken in through the experiment-control
// view model: the device, found by the computer's scanner, offers what it
// logged while away; the page's harvest request makes a run of it through
// the real controller, repository and hardware manager; the trigger list
// names the device's measurements. The device is a simulated one on the
// fixture's simulated clock.
#include "app/viewmodels/experiment/WirelessLoggerFixture.h"

#include "app/engine/handler/HandlerParams.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/bluetooth/protocol/SensorCommands.h"
#include "hardware/manager/QuarvoHardware.h"

#include <QtCore/QUuid>

#include <map>
#include <string>
#include <vector>

namespace {

using AppTestSupport::DecodedEvent;
using ExperimentTestSupport::HarvestedSample;
using ExperimentTestSupport::kLightPeriodUs;
using ExperimentTestSupport::kLoggedLight;
using ExperimentTestSupport::kLoggedTemperatures;
using ExperimentTestSupport::kLoggerFirstSampleOffsetMs;
using ExperimentTestSupport::kLoggerSessionStartMs;
using ExperimentTestSupport::kTemperaturePeriodUs;
using ExperimentTestSupport::LoggedTwoChannelSession;

// Logged values and their times, compared one by one with what the device
// logged at its period.
void ExpectHarvestedAsLogged(const std::vector<HarvestedSample>& samples, const std::vector<quint16>& logged,
                             quint32 periodUs)
{
    ASSERT_EQ(samples.size(), logged.size());
    const double period = periodUs / 1e6;
    for (size_t i = 0; i < logged.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(samples[i].value, double(logged[i]));
        if (i > 0) {
            EXPECT_NEAR(samples[i].time - samples[i - 1].time, period, 1e-9);
        }
    }
}

class ExperimentControlHarvestTest : public ExperimentTestSupport::WirelessLoggerFixture {
protected:
    void SetUp() override
    {
        WirelessLoggerFixture::SetUp();
        m_logger.HoldLoggedData(LoggedTwoChannelSession());
        const std::optional<JsonObject> listed = ListedLogger();
        ASSERT_TRUE(listed.has_value());
        EXPECT_EQ(listed->at("HasLoggedData"), JsonValue(true));
        const std::optional<std::string> connected = ConnectLogger();
        ASSERT_TRUE(connected.has_value());
        m_interface = *connected;
    }

    // The values of the run in the column of the sensor's measurement, in
    // order.
    std::vector<HarvestedSample> RunValues(int sensorId, int run)
    {
        return ColumnRunValues(MeasurementId(sensorId), run);
    }

    // The harvest's run holds every logged value of both sensors at the
    // logged periods, and the reply names the sensors with their default
    // rates.
    void ExpectTheLoggedRun(const JsonObject& answer)
    {
        EXPECT_EQ(answer.at("ReturnValue"), JsonValue(true));
        ASSERT_TRUE(answer.at("RunNumber").IsNumber());
        const int run = int(answer.at("RunNumber").AsNumber());
        EXPECT_GE(run, 1);
        EXPECT_EQ(answer.at("SensorEUIDs"),
                  JsonValue(JsonArray{SensorEuid(ExperimentTestSupport::kLoggedTemperatureSensorId),
                                      SensorEuid(ExperimentTestSupport::kLoggedLightSensorId)}));
        EXPECT_EQ(answer.at("SensorRates"), JsonValue(JsonArray{0.1, 1.0}));
        {
            SCOPED_TRACE("temperature");
            ExpectHarvestedAsLogged(RunValues(ExperimentTestSupport::kLoggedTemperatureSensorId, run),
                                    kLoggedTemperatures, kTemperaturePeriodUs);
        }
        {
            SCOPED_TRACE("light");
            ExpectHarvestedAsLogged(RunValues(ExperimentTestSupport::kLoggedLightSensorId, run), kLoggedLight,
                                    kLightPeriodUs);
        }
    }

    std::string m_interface;
};

// The page's road: the device offers its data, the page asks when the
// session started, shows it, and the user takes the data in and has the
// device's copy erased.
TEST_F(ExperimentControlHarvestTest, TheOfferedLoggedDataBecomesARunOfTheLoggedValuesAndIsErasedAsAsked)
{
    const std::optional<DecodedEvent> offer = m_page->WaitEvent("ShouldConnectAndHarvestData");
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->body.at("EUID"), JsonValue(m_interface));
    EXPECT_EQ(offer->body.at("ID"), JsonValue(ExperimentTestSupport::kWirelessLoggerType));
    EXPECT_EQ(Ask("SensorHandler", "getLoggedDataTimeStamp", R"({"interfaceEUID":")" + m_interface + "\"}"),
              JsonValue(JsonObject{{"result", true},
                                   {"timeStamp", double(kLoggerSessionStartMs + kLoggerFirstSampleOffsetMs)}}));

    const std::size_t from = ScriptCount();
    ExpectTheLoggedRun(HarvestLogger(m_interface, true));
    EXPECT_EQ(Bodies("RunCreated", from).size(), 1u);
    EXPECT_FALSE(m_logger.MarksLoggedSession());
}

// Taken in at once, without the session's start being asked first, and
// kept on the device.
TEST_F(ExperimentControlHarvestTest, AHarvestAtOnceTimesTheValuesAtTheLoggedPeriodsAndKeepsTheDevicesCopy)
{
    ExpectTheLoggedRun(HarvestLogger(m_interface, false));
    EXPECT_TRUE(m_logger.MarksLoggedSession());
}

// A download the device fails on the way ends the page's progress with the
// failure: the last report is done with an error, not 100 % done.
TEST_F(ExperimentControlHarvestTest, AFailedDownloadEndsThePagesProgressWithTheError)
{
    m_logger.sensor.SetReply(SensorCommand::XferBurstRam, {4, {}});
    const std::size_t from = ScriptCount();
    HarvestLogger(m_interface, false);
    const std::vector<std::string> progress = Bodies("HarvestDataProgressUpdate", from);
    ASSERT_FALSE(progress.empty());
    const std::string last = progress.back();
    const std::string ending = "percent:0, done:1, cancelled:0, error:1";
    EXPECT_TRUE(last.size() >= ending.size() && last.compare(last.size() - ending.size(), ending.size(), ending) == 0)
        << last;
    EXPECT_TRUE(m_logger.MarksLoggedSession());
}

// Code 21 makes an empty run for the sensors the page names, at the rates it
// names, and downloads nothing. The logger's two sensors share their rate,
// so both end at the last one: the second rate of the sensor named twice.
TEST_F(ExperimentControlHarvestTest, SelectedSensorsGetARunOfTheirOwnAtThePagesRatesWithoutADownload)
{
    const std::string temperature = SensorEuid(ExperimentTestSupport::kLoggedTemperatureSensorId);
    const std::string light = SensorEuid(ExperimentTestSupport::kLoggedLightSensorId);
    const std::size_t from = ScriptCount();
    const JsonValue reply = Function(R"("Function":21,"SensorEUIDs":[")" + temperature + R"(",")" + light + R"(",")" +
                                     temperature + R"("],"SensorRates":[0.5,2,0.25],"RunNumber":0)");
    ASSERT_TRUE(reply.IsObject());
    EXPECT_EQ(reply.AsObject().at("ReturnValue"), JsonValue(true));
    ASSERT_TRUE(reply.AsObject().at("RunNumber").IsNumber());
    const int run = int(reply.AsObject().at("RunNumber").AsNumber());
    EXPECT_GE(run, 1);
    const std::vector<std::string> created = Bodies("RunCreated", from);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created.front().rfind("RunNumber: " + std::to_string(run) + ",", 0), 0u) << created.front();
    Drosk::ISensor* temperatureSensor = LoggerSensor(ExperimentTestSupport::kLoggedTemperatureSensorId);
    Drosk::ISensor* lightSensor = LoggerSensor(ExperimentTestSupport::kLoggedLightSensorId);
    ASSERT_NE(temperatureSensor, nullptr);
    ASSERT_NE(lightSensor, nullptr);
    OnEngine([&] {
        EXPECT_DOUBLE_EQ(temperatureSensor->GetSampleRate(false), 0.25);
        EXPECT_DOUBLE_EQ(lightSensor->GetSampleRate(false), 0.25);
    });
    EXPECT_TRUE(RunValues(ExperimentTestSupport::kLoggedTemperatureSensorId, run).empty());
    EXPECT_TRUE(m_logger.MarksLoggedSession());
}

using ExperimentLoggerTriggerListTest = ExperimentTestSupport::WirelessLoggerFixture;

// Code 24 over the logger's interface lists only what can trigger there;
// over every interface it lists the logger's two measurements among the
// computer's, and both lists name the logger's sensors as sharing their
// rate.
TEST_F(ExperimentLoggerTriggerListTest, TheLoggersInterfaceOffersItsTriggerMeasurementAndPairsItsSensors)
{
    const std::optional<std::string> interfaceEuid = ConnectLogger();
    ASSERT_TRUE(interfaceEuid.has_value());
    const std::string temperature = MeasurementEuid(ExperimentTestSupport::kLoggedTemperatureSensorId);
    const std::string light = MeasurementEuid(ExperimentTestSupport::kLoggedLightSensorId);
    const std::string temperatureSensor = SensorEuid(ExperimentTestSupport::kLoggedTemperatureSensorId);
    const std::string lightSensor = SensorEuid(ExperimentTestSupport::kLoggedLightSensorId);
    const JsonValue pairs(JsonArray{
        JsonObject{{"sensorEUID", temperatureSensor}, {"associatedSensors", JsonArray{lightSensor}}},
        JsonObject{{"sensorEUID", lightSensor}, {"associatedSensors", JsonArray{temperatureSensor}}}});

    const JsonValue restricted = Function(R"("Function":24,"InterfaceEUID":")" + *interfaceEuid + "\"");
    ASSERT_TRUE(restricted.IsObject());
    EXPECT_EQ(restricted.AsObject().at("ReturnValue"), JsonValue(true));
    EXPECT_EQ(restricted.AsObject().at("associatedSensorList"), pairs);
    EXPECT_EQ(restricted.AsObject().at("MeasurementList"),
              JsonValue(JsonArray{JsonObject{{"MeasurementEUID", temperature},
                                             {"MeasurementName", "Temperature"},
                                             {"SupportsTrigger", true},
                                             {"MeasurementUnit", "\xc2\xb0" "C"}}}));

    const JsonValue all = Function(R"("Function":24,"InterfaceEUID":"{00000000-0000-0000-0000-000000000000}")");
    ASSERT_TRUE(all.IsObject());
    EXPECT_EQ(all.AsObject().at("associatedSensorList"), pairs);
    std::map<std::string, JsonValue> triggers;
    for (const JsonValue& entry : all.AsObject().at("MeasurementList").AsArray())
        triggers.emplace(entry.AsObject().at("MeasurementEUID").AsString(), entry.AsObject().at("SupportsTrigger"));
    EXPECT_GT(triggers.size(), 2u) << "the computer's sensors are listed too";
    EXPECT_EQ(triggers[temperature], JsonValue(true));
    EXPECT_EQ(triggers[light], JsonValue(false));
}

}  // namespace

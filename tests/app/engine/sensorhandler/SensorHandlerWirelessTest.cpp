// The sensor handler's wireless and device-logging methods over the
// shipped hardware: the on-board interface stands for an interface the
// page names, and no wireless device is in reach.
#include "app/engine/sensorhandler/SensorHandlerFixture.h"

#include "app/engine/sensorhandler/SensorHandler.h"
#include "app/engine/shim/DeviceIdNumber.h"
#include "hardware/api/DeviceRecord.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "platform/bluetooth/BleRadio.h"
#include "platform/bluetooth/SimulatedBleRadio.h"
#include "sim/devices/radio/GattPeripheral.h"
#include "support/LogCapture.h"

#include <memory>
#include <vector>

namespace SensorHandlerTests {
namespace {

class SensorHandlerWirelessTest : public SensorHandlerFixture {
protected:
    // The radio is installed before the base set-up, so that whatever the base starts already
    // finds the simulated one. The EUIDs can be read only afterwards, when the shim has its
    // hardware.
    void SetUp() override
    {
        Platform::InstallBleRadio(&m_radio);
        SensorHandlerFixture::SetUp();
        OnEngine([this] {
            // Neither loop stops at a match, so with several matches the last one counts. The null
            // checks come first because the lists are walked as the manager gives them.
            for (Drosk::IInterface* interface : Shim().GetHardware()->GetInterfaces())
                if (interface != nullptr && interface->GetType() == QuarvoLibShim::kOnBoardInterfaceType)
                    m_onBoard = interface->GetUuid().toString(QUuid::WithBraces).toStdString();
            for (Drosk::ISensor* sensor : Shim().GetHardware()->GetSensors())
                if (sensor != nullptr && sensor->GetId() == 2015 && !sensor->GetMeasurements().empty())
                    m_lightMeasurement =
                        sensor->GetMeasurements().front()->GetUuid().toString(QUuid::WithBraces).toStdString();
        });
        // Without the on-board EUID the requests of these tests would name no interface and fail
        // for the wrong reason. The light measurement is not required here, as few tests use it.
        ASSERT_FALSE(m_onBoard.empty());
    }

    // The manager's frame mode, read on its thread.
    QuarvoTriggerState FrameMode()
    {
        // A copy leaves the engine, so the test can compare it after the manager has moved on. If
        // the manager holds no frame mode of this type, the copy keeps its default values, which
        // the tests read as not armed. The measurement pointer in it is good for a null check, not
        // for use on the test's thread.
        QuarvoTriggerState copy;
        OnEngine([&] {
            if (auto* state = dynamic_cast<QuarvoTriggerState*>(Shim().GetHardware()->GetFrameMode()))
                copy = *state;
        });
        return copy;
    }

    // The conditions are pasted in before the closing brace, so they must be empty or begin with a
    // comma. The sample rate of 0.1 is the same in every request built here.
    std::string Logging(const std::string& conditions)
    {
        return R"({"interfaceEUID":")" + m_onBoard + R"(","deferLogging":false,"sampleRates":[0.1])" + conditions +
               "}";
    }

    // The reverse of the set-up: the engine goes down while the radio is still installed, and then
    // the platform lets go of it. The radio is a member of the fixture, so leaving it installed
    // would keep a pointer to a destroyed object.
    void TearDown() override
    {
        SensorHandlerFixture::TearDown();
        Platform::InstallBleRadio(nullptr);
    }

    // Discovery scans on this radio, not the computer's.
    Platform::SimulatedBleRadio m_radio;
    // EUID text in braces, as the page sends it.
    std::string m_onBoard;
    // The first measurement of sensor 2015; empty if that sensor is absent or has no measurements.
    std::string m_lightMeasurement;
};

TEST_F(SensorHandlerWirelessTest, DiscoveryStartsOnceAndStopsWithoutAnAutoConnectingInterface)
{
    TestSupport::LogCapture log;
    EXPECT_EQ(Ask("startWirelessDiscovery"), JsonValue(true));
    // A second start is answered like the first, yet one stop is enough to end the scan: starts
    // are not counted.
    EXPECT_EQ(Ask("startWirelessDiscovery"), JsonValue(true));
    EXPECT_TRUE(SensorHandler::Instance()->IsDiscoveryStarted());
    EXPECT_TRUE(m_radio.IsScanning());
    EXPECT_EQ(Ask("stopWirelessDiscovery"), JsonValue(true));
    EXPECT_FALSE(SensorHandler::Instance()->IsDiscoveryStarted());
    EXPECT_FALSE(m_radio.IsScanning());
    // The two messages belong to the two ways a stop can go. With no interface waiting to
    // reconnect by itself, the stop goes through and the reason for keeping discovery alive is not
    // logged.
    EXPECT_EQ(log.Count(QStringLiteral("SensorHandler:: Wireless discovery stopped")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("SensorHandler:: Dont stop discovery because it is required for autoconnect")),
              0);
}

// The shipped datasheets support no wireless sensor interface, so the list
// leaves the sensor out; connecting asks no such question.
TEST_F(SensorHandlerWirelessTest, AnUnsupportedSensorIsNotListedAndAFailedConnectionNamesIt)
{
    SimDevices::GattPeripheral sensor(m_radio, 0x00A050010203,
                                      {{SimDevices::MakerUuid(0, 1), {SimDevices::MakerUuid(0, 2)}}});
    EXPECT_EQ(Ask("startWirelessDiscovery"), JsonValue(true));
    ASSERT_TRUE(sensor.Advertise(QStringLiteral("pH 123-456>53"), -70));
    QStringList offered;
    // The manager is asked directly to show that the sensor was discovered. The empty list from
    // the handler below is then the result of its filter and not of a missed advertisement. The
    // part of the advertised name from the > on is not in the display name.
    OnEngine([&] {
        QVector<Drosk::DeviceRecord> devices;
        Shim().GetHardware()->GetDeviceList(nullptr, devices);
        for (const Drosk::DeviceRecord& device : devices)
            offered.append(device.DisplayName);
    });
    EXPECT_EQ(offered, QStringList{QStringLiteral("pH 123-456")}) << "the manager offers it";
    EXPECT_EQ(Ask("getDeviceList"), JsonValue(JsonArray{}));

    // The radio refuses the connection, so the answer reports the failure but still carries the
    // name, which shows that the id was matched to the device.
    m_radio.SetConnectable(sensor.Address(), false);
    // The id comes from the name: the character codes without the dash add up to 525, and 525 *
    // 65536 + 123456 = 34529856.
    const long long deviceId = ParseDeviceIdNumber(QStringLiteral("pH 123-456"));
    EXPECT_EQ(Ask("connect", R"({"deviceId":)" + std::to_string(deviceId) + "}"),
              JsonValue(JsonObject{{"DisplayName", "pH 123-456"}, {"IsConnected", false}}));
    EXPECT_EQ(Ask("getConnectedWirelessDeviceInfo"), JsonValue(JsonArray{}));
    EXPECT_EQ(Ask("stopWirelessDiscovery"), JsonValue(true));
}

// Names whose id numbers lie on either side of 2^31: the page gets the id
// as an unsigned number and connects with the same number.
TEST_F(SensorHandlerWirelessTest, ADeviceIsConnectedByItsUnsignedIdNumber)
{
    // Both names end in the same digits, so the ids differ through the character codes alone. The
    // codes of the first two characters of the second name are large enough to carry the sum,
    // times 65536, past 2^31.
    const QString names[] = {QStringLiteral("pH 123-456"), QString::fromUtf8("\xe4\xbc\xa0\xe6\x84\x9f 123-456")};
    ASSERT_GT(ParseDeviceIdNumber(names[1]), 0x80000000u) << "the second name must give an id above 2^31";
    EXPECT_EQ(Ask("startWirelessDiscovery"), JsonValue(true));
    // The peripherals are kept until discovery has stopped, so that the first is still on the
    // radio when the second is added.
    std::vector<std::unique_ptr<SimDevices::GattPeripheral>> sensors;
    for (const QString& name : names) {
        // The new peripheral is made before it is added to the vector, so the size is 0 and then 1
        // and each gets an address of its own.
        sensors.push_back(std::make_unique<SimDevices::GattPeripheral>(
            m_radio, 0x00A050010210 + sensors.size(),
            std::vector<SimDevices::GattPeripheral::Service>{
                {SimDevices::MakerUuid(0, 1), {SimDevices::MakerUuid(0, 2)}}}));
        ASSERT_TRUE(sensors.back()->Advertise(name + QStringLiteral(">53"), -70));
        m_radio.SetConnectable(sensors.back()->Address(), false);
        const std::string deviceId = std::to_string(ParseDeviceIdNumber(name));
        // An id above 2^31 read as a signed 32-bit number would turn negative and match no device.
        // The display name in the answer would then be missing, which is what this comparison
        // catches, as the connection itself fails either way.
        EXPECT_EQ(Ask("connect", R"({"deviceId":)" + deviceId + "}"),
                  JsonValue(JsonObject{{"DisplayName", name.toStdString()}, {"IsConnected", false}}))
            << deviceId;
    }
    EXPECT_EQ(Ask("stopWirelessDiscovery"), JsonValue(true));
}

TEST_F(SensorHandlerWirelessTest, WithoutWirelessDevicesTheListsAreEmptyAndConnectingFails)
{
    // A connection that finds no device answers without a display name, unlike one that finds a
    // device and fails. The on-board interface is known, yet there is no logged data to erase on
    // it, and its logging duration needs the sample rates that are left out here. A remote start
    // without deferLogging is refused with false even for a known interface.
    const struct {
        const char* method;
        std::string params;
        JsonValue answer;
    } cases[] = {
        {"getDeviceList", "{}", JsonArray{}},
        {"getConnectedWirelessDeviceInfo", "{}", JsonArray{}},
        {"connect", "{}", JsonObject{{"IsConnected", false}}},
        {"connect", R"({"deviceId":123456})", JsonObject{{"IsConnected", false}}},
        {"disconnect", R"({"interfaceEUID":"{00000000-0000-0000-0000-0000000000aa}"})", false},
        {"disconnect", "{}", false},
        {"isZpxInterfaceConnected", "{}", false},
        {"eraseLoggedData", R"({"interfaceEUID":")" + m_onBoard + R"("})", false},
        {"eraseLoggedData", "{}", false},
        {"getLoggedDataTimeStamp", "{}", ResultObject(false)},
        {"getLoggingDuration", R"({"interfaceEUID":")" + m_onBoard + R"("})", ResultObject(false)},
        {"startRemoteDataLogging", R"({"interfaceEUID":"{00000000-0000-0000-0000-0000000000aa}",)"
                                   R"("deferLogging":false,"sampleRates":[]})",
         false},
        {"startRemoteDataLogging", R"({"interfaceEUID":")" + m_onBoard + R"(","sampleRates":[]})", false},
        {"getSensorEUIDs", "{}", JsonObject{}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Ask(entry.method, entry.params), entry.answer) << entry.method << " " << entry.params;
}

TEST_F(SensorHandlerWirelessTest, SensorListsOfAnInterfaceForRemoteLogging)
{
    const std::string unknown = "{00000000-0000-0000-0000-0000000000aa}";
    // An unknown interface still gets the full shape with empty lists and its own EUID echoed,
    // while a request without an EUID gets an empty object.
    EXPECT_EQ(Ask("getSensorEUIDs", R"({"interfaceEUID":")" + unknown + R"("})"),
              JsonValue(JsonObject{{"InterfaceEUID", unknown},
                                   {"sensorList", JsonArray{}},
                                   {"sensorOnOffList", JsonArray{}},
                                   {"prefersNoLoggingList", JsonArray{}},
                                   {"supportsTrigger", false}}));
    // The remote-logging flag adds members to the answer; the exact comparison above shows that
    // they are absent without it.
    const JsonValue remote = Ask("getSensorEUIDs", R"({"interfaceEUID":")" + unknown + R"(","forRemoteLogging":true})");
    ASSERT_TRUE(remote.IsObject());
    EXPECT_EQ(remote.AsObject().at("DisdainsCommonSamplingRate"), JsonValue(false));
    EXPECT_EQ(remote.AsObject().at("triggerSensorList"), JsonValue(JsonArray{}));
    EXPECT_TRUE(remote.AsObject().at("AssociatedSensorList").IsArray());

    const JsonValue onBoard = Ask("getSensorEUIDs", R"({"interfaceEUID":")" + m_onBoard + R"("})");
    ASSERT_TRUE(onBoard.IsObject());
    const JsonArray& sensors = onBoard.AsObject().at("sensorList").AsArray();
    EXPECT_EQ(sensors.size(), 5u) << "the on-board sensors";
    // The lists run side by side, one entry for each sensor, so their lengths must agree.
    EXPECT_EQ(onBoard.AsObject().at("sensorOnOffList").AsArray().size(), sensors.size());
    // The round brackets matter: they make as many false entries as there are sensors, where
    // braces would make a list of two elements.
    EXPECT_EQ(onBoard.AsObject().at("prefersNoLoggingList"), JsonValue(JsonArray(sensors.size(), false)));
}

TEST_F(SensorHandlerWirelessTest, ATriggeredStartArmsTheFrameModeWithTheStopConditionsLength)
{
    ASSERT_FALSE(m_lightMeasurement.empty());
    // The condition is complete: enabled, of type 1, with a known measurement, a trigger mode that
    // arms and a threshold. Mode 3 and level 2.5 must turn up unchanged in the frame mode.
    const std::string start = R"("startCondition":{"Enabled":true,"Type":1,"MeasurementEUID":")" + m_lightMeasurement +
                              R"(","TriggerMode":3,"PreRecordTime":0,"Threshold":{"Value":2.5}})";
    // An enabled stop condition of another type keeps the default length.
    EXPECT_EQ(Ask("startRemoteDataLogging", Logging(R"(,"stopCondition":{"Enabled":true,"Type":2},)" + start)),
              JsonValue(true));
    QuarvoTriggerState armed = FrameMode();
    EXPECT_TRUE(armed.IsDeviceLoggingTrigger());
    EXPECT_TRUE(armed.IsTriggerEnabled());
    EXPECT_NE(armed.triggerMeasurement, nullptr);
    EXPECT_EQ(armed.frameMode, 3);
    EXPECT_EQ(armed.triggerLevel, 2.5);
    EXPECT_EQ(armed.bufferTime1, 0.0) << "a pre-record time of 0 is not set";
    EXPECT_EQ(armed.bufferTime2, 10000.0);

    // A stop condition of type 0 does set the length: its threshold of 60 replaces the 10000 left
    // by the start before. The frame mode is read anew, since the earlier copy does not follow the
    // manager.
    EXPECT_EQ(Ask("startRemoteDataLogging",
                  Logging(R"(,"stopCondition":{"Enabled":true,"Type":0,"Threshold":{"Value":60,"UnitType":3}},)" +
                          start)),
              JsonValue(true));
    EXPECT_EQ(FrameMode().bufferTime2, 60.0);
}

TEST_F(SensorHandlerWirelessTest, AnUntriggeredOrMalformedStartLeavesTheFrameModeAlone)
{
    TestSupport::LogCapture log;
    // The first three are sound requests that do not arm anything: trigger mode 1, a disabled
    // condition and an unknown measurement. Logging still starts, so they answer true. The last
    // two lack a member that is needed, the type of the stop condition and the value of the
    // threshold, and end in an exception.
    const struct {
        std::string conditions;
        JsonValue answer;
    } cases[] = {
        {R"(,"startCondition":{"Enabled":true,"Type":1,"MeasurementEUID":")" + m_lightMeasurement +
             R"(","TriggerMode":1,"PreRecordTime":2})",
         true},
        {R"(,"startCondition":{"Enabled":false,"Type":1})", true},
        {R"(,"startCondition":{"Enabled":true,"Type":1,"MeasurementEUID":"{00000000-0000-0000-0000-0000000000aa}"})",
         true},
        {R"(,"stopCondition":{"Enabled":true})", nullptr},
        {R"(,"startCondition":{"Enabled":true,"Type":1,"MeasurementEUID":")" + m_lightMeasurement +
             R"(","TriggerMode":4,"PreRecordTime":2,"Threshold":{}})",
         nullptr},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Ask("startRemoteDataLogging", Logging(entry.conditions)), entry.answer) << entry.conditions;
    // Read after all five requests, so it also shows that the malformed start with mode 4 and a
    // pre-record time of 2 failed before it changed anything.
    const QuarvoTriggerState untouched = FrameMode();
    EXPECT_FALSE(untouched.IsDeviceLoggingTrigger());
    EXPECT_EQ(untouched.frameMode, 0);
    EXPECT_EQ(untouched.bufferTime1, 0.0);
    // One exception for each of the two malformed requests. The request with a text as sample rate
    // comes after this count and so cannot disturb it.
    EXPECT_EQ(log.Count(QStringLiteral("Exception caught: invalid map<K, T> key")), 2);
    EXPECT_EQ(Ask("startRemoteDataLogging", R"({"interfaceEUID":")" + m_onBoard +
                                                R"(","deferLogging":false,"sampleRates":["fast"]})"),
              JsonValue());
}

TEST_F(SensorHandlerWirelessTest, LoggingDurationAndTimeStampOfAnInterface)
{
    const JsonValue duration =
        Ask("getLoggingDuration", R"({"interfaceEUID":")" + m_onBoard + R"(","sampleRateArray":[0.1]})");
    ASSERT_TRUE(duration.IsObject());
    EXPECT_EQ(duration.AsObject().at("result"), JsonValue(true));
    EXPECT_TRUE(duration.AsObject().at("timeStamp").IsNumber());
    EXPECT_TRUE(duration.AsObject().at("lowBattery").IsBool());
    const JsonValue stamp = Ask("getLoggedDataTimeStamp", R"({"interfaceEUID":")" + m_onBoard + R"("})");
    ASSERT_TRUE(stamp.IsObject());
    EXPECT_EQ(stamp.AsObject().at("result"), JsonValue(true));
    EXPECT_TRUE(stamp.AsObject().at("timeStamp").IsNumber());
    // A boolean is not taken as a rate of 1; the request fails and the answer is empty.
    EXPECT_EQ(Ask("getLoggingDuration", R"({"interfaceEUID":")" + m_onBoard + R"(","sampleRateArray":[true]})"),
              JsonValue());
}

}  // namespace
}  // namespace SensorHandlerTests

#pragma once

// The experiment-control view model with a simulated wireless logging
// device in reach besides the computer's sensors. The copied datasheets
// describe the device (a two-channel interface whose temperature sensor on
// channel 0 can trigger and whose light sensor on channel 1 cannot; the two
// share their rate) and the program supports it. The page connects it
// through the sensor handler, as a user does, and the test runs the
// manager's connection polls itself.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "hardware/manager/QuarvoHardware.h"
#include "sim/devices/bluetooth/LoggedMemoryImage.h"
#include "sim/devices/bluetooth/WirelessSensorInReach.h"

#include "app/engine/DataEngineController.h"
#include "app/engine/SupportedSensorInterfaceTypes.h"
#include "app/engine/handler/HandlerParams.h"
#include "data/datasets/IDataRead.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataValue.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <string>
#include <vector>

namespace ExperimentTestSupport {

inline constexpr int kWirelessLoggerType = 1050;

// A session the logger kept: two channels at their own periods.
inline constexpr quint64 kLoggerSessionStartMs = 1'700'000'000'000ull;
inline constexpr quint32 kLoggerFirstSampleOffsetMs = 250;
inline constexpr quint32 kTemperaturePeriodUs = 500'000;
inline constexpr quint32 kLightPeriodUs = 2'000'000;
inline const std::vector<quint16> kLoggedTemperatures = {2150, 2175, 2210, 2190, 2230, 2260, 2305};
inline const std::vector<quint16> kLoggedLight = {40, 380, 1200};

// What the device kept of a session that logged both channels: the start,
// the two periods and the offset of the first sample, then the samples of
// each channel and the stop.
inline std::vector<quint8> LoggedTwoChannelSession()
{
    return Sim::LoggedMemoryImage()
        .StartTime(kLoggerSessionStartMs)
        .Period(0, kTemperaturePeriodUs)
        .Period(1, kLightPeriodUs)
        .StartOffset(kLoggerFirstSampleOffsetMs)
        .TwoByteSamples(0, kLoggedTemperatures)
        .TwoByteSamples(1, kLoggedLight)
        .Stop()
        .Bytes();
}

// One value of a run: the time and the measurement.
struct HarvestedSample {
    double time;
    double value;
    friend bool operator==(const HarvestedSample&, const HarvestedSample&) = default;
};
inline constexpr int kLoggedTemperatureSensorId = 2101;
inline constexpr int kLoggedLightSensorId = 2102;

// Adds the logging device and its two sensors to the copied datasheets and
// to the groups of what the program supports.
inline bool AddWirelessLoggerDatasheets(const QString& sensorsFolder)
{
    return EditDatasheets(sensorsFolder, [](QString& text) {
        const QString sensors = QStringLiteral(R"(
    <Sensor ID="2101" Tag="LoggedTemperature" NumInputs="1" DefaultRate="10Hz" MaxRate="100Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawDigital" DataSize="2" NameTag="Temperature" UnitType="DegC" Visible="1"
                   IsDefaultMeas="1" SupportsTrigger="1"/>
    </Sensor>
    <Sensor ID="2102" Tag="LoggedLight" NumInputs="1" DefaultRate="1Hz" MaxRate="100Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawDigital" DataSize="2" NameTag="Light" UnitType="lux" Visible="1"
                   IsDefaultMeas="1"/>
    </Sensor>
  </Sensors>)");
        const QString device = QStringLiteral(R"(
    <Interface ID="1050" NameTag="WirelessLogger" SupportsLogging="1">
      <Channel ID="0" Type="Quadrin" SensorID="2101"/>
      <Channel ID="1" Type="Quadrin" SensorID="2102"/>
    </Interface>
  </Interfaces>)");
        const QRegularExpression interfaceGroup(QStringLiteral(R"((<Group\s+ID="3"\s+InterfaceIDs=")([^"]*"))"));
        const QRegularExpression sensorGroup(QStringLiteral(R"((<Group\s+ID="31"\s+SensorIDs=")([^"]*"))"));
        if (!text.contains(QStringLiteral("</Sensors>")) || !text.contains(QStringLiteral("</Interfaces>")) ||
            !text.contains(interfaceGroup) || !text.contains(sensorGroup))
            return false;
        text.replace(QStringLiteral("</Sensors>"), sensors);
        text.replace(QStringLiteral("</Interfaces>"), device);
        text.replace(interfaceGroup, QStringLiteral(R"(\11050,\2)"));
        text.replace(sensorGroup, QStringLiteral(R"(\12101,2102,\2)"));
        return true;
    });
}

class WirelessLoggerFixture : public ExperimentViewModelFixture {
protected:
    void PrepareResources() override { ASSERT_TRUE(AddWirelessLoggerDatasheets(SensorsFolder())); }
    // The program's own choice of the supported interfaces and sensors at
    // start, which lets the page see the device.
    void SetUp() override
    {
        ExperimentViewModelFixture::SetUp();
        ASSERT_TRUE(DataEngineController::SetSupportedSensorInterfaceTypes(SupportedSensorInterfaceTypes::Second));
        OnEngine([] {});
    }

    // The device as the page's device list offers it; nothing when it is
    // not listed.
    std::optional<JsonObject> ListedLogger()
    {
        const JsonValue listed = Ask("SensorHandler", "getDeviceList", "{}");
        if (!listed.IsArray())
            return std::nullopt;
        for (const JsonValue& device : listed.AsArray())
            if (device.IsObject() && device.AsObject().at("DisplayName") == JsonValue(kLoggerName))
                return device.AsObject();
        return std::nullopt;
    }

    // The page connects the device by the id its list gives, and the
    // manager's connection poll follows. The connected interface's EUID
    // text, or nothing when the connection failed.
    std::optional<std::string> ConnectLogger()
    {
        const std::optional<JsonObject> listed = ListedLogger();
        if (!listed)
            return std::nullopt;
        const auto deviceId = static_cast<long long>(listed->at("DeviceId").AsNumber());
        const JsonValue connected = Ask("SensorHandler", "connect", R"({"deviceId":)" + std::to_string(deviceId) + "}");
        if (!connected.IsObject() || connected.AsObject().at("IsConnected") != JsonValue(true))
            return std::nullopt;
        OnEngine([] { QuarvoHardware::Instance()->PollForConnections(); });
        std::optional<std::string> euid;
        OnEngine([&] {
            for (Drosk::IInterface* interface : QuarvoHardware::Instance()->GetInterfaces())
                if (interface != nullptr && interface->GetType() == kWirelessLoggerType && interface->IsConnected())
                    euid = HandlerParams::EuidText(interface->GetUuid());
        });
        return euid;
    }

    // The logger's sensor of that datasheet id, found on the engine thread.
    Drosk::ISensor* LoggerSensor(int sensorId)
    {
        Drosk::ISensor* found = nullptr;
        OnEngine([&] {
            for (Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors())
                if (sensor != nullptr && sensor->GetId() == sensorId && sensor->GetInterface() != nullptr &&
                    sensor->GetInterface()->GetType() == kWirelessLoggerType)
                    found = sensor;
        });
        return found;
    }
    // The EUID texts of that sensor and of its measurement.
    std::string SensorEuid(int sensorId)
    {
        std::string euid;
        if (Drosk::ISensor* sensor = LoggerSensor(sensorId))
            OnEngine([&] { euid = HandlerParams::EuidText(sensor->GetUuid()); });
        return euid;
    }
    std::string MeasurementEuid(int sensorId)
    {
        const QUuid measurement = MeasurementId(sensorId);
        return measurement.isNull() ? std::string() : HandlerParams::EuidText(measurement);
    }
    // The id of the sensor's measurement, which names its column; null
    // without the sensor.
    QUuid MeasurementId(int sensorId)
    {
        QUuid id;
        if (Drosk::ISensor* sensor = LoggerSensor(sensorId))
            OnEngine([&] { id = sensor->GetMeasurements().front()->GetUuid(); });
        return id;
    }

    // The values of the run in the repository's column, in order; none when
    // the column or the run is missing.
    std::vector<HarvestedSample> ColumnRunValues(const QUuid& column, int run)
    {
        std::vector<HarvestedSample> samples;
        OnEngine([&] {
            ZData::IRepository* repository = ZData::IRepository::Instance();
            const QUuid dataSet = repository->GetDataSetIdForGroup(column, 1, run);
            ZData::IDataRead* read = repository->GetDataReadByToken(repository->GetDataSetToken(column, dataSet));
            if (read == nullptr)
                return;
            for (unsigned i = 0; i < read->GetSampleCount(); ++i) {
                ZDataValue time;
                ZDataValue value;
                read->GetIndependentValue(i, time);
                read->GetDependentValue(i, value);
                samples.push_back({time.ToDouble(), value.ToDouble()});
            }
        });
        return samples;
    }

    // Code 20 for the logger's interface; the reply.
    JsonObject HarvestLogger(const std::string& interfaceEuid, bool deleteLoggedData)
    {
        const JsonValue reply = Function(R"("Function":20,"InterfaceEUID":")" + interfaceEuid +
                                         R"(","RunNumber":0,"DeleteLoggedData":)" +
                                         (deleteLoggedData ? "true" : "false"));
        return reply.IsObject() ? reply.AsObject() : JsonObject{};
    }

    static constexpr const char* kLoggerName = "Logger 123-456";
    Sim::WirelessSensorInReach m_logger{m_clock, QString::fromLatin1(kLoggerName), kWirelessLoggerType};
};

}  // namespace ExperimentTestSupport

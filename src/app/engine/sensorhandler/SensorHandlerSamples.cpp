// The sensor handler's samples, constants, sensor lock, adapters and
// channels configured as sensors, ISE measurements and timer settings.
#include "app/engine/sensorhandler/SensorHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/sensorhandler/UncheckedParams.h"
#include "app/engine/shim/QuarvoLibShim.h"

#include <optional>

using HandlerParams::EuidText;
using HandlerParams::ParseEuid;

namespace {

constexpr int kNoGain = -1;
// Row, column and mode of a photogate timer's timing configuration.
constexpr std::size_t kTimingConfigurationLength = 3;

// {"result": configured} and the EUID of the sensor made, when one was.
JsonObject ConfiguredSensorAnswer(bool configured, const QUuid& created)
{
    JsonObject answer{{"result", configured}};
    if (!created.isNull())
        answer["sensorEUID"] = EuidText(created);
    return answer;
}

int GainOf(const JsonObject& params)
{
    return HandlerParams::Integer(params, "gainValue").value_or(kNoGain);
}

}  // namespace

void SensorHandler::GetOneSample(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> qualify = HandlerParams::Flag(params, "qualifyName");
    const std::optional<bool> calibration = HandlerParams::Flag(params, "getCalInfo");
    if (qualify && calibration)
        Shim().GetOneSample(*qualify, *calibration, reply);
}

void SensorHandler::GetMeasurementSamples(const JsonObject& params, JSONRPCResponse& reply)
{
    Shim().GetMeasurementSamples(params, reply);
}

void SensorHandler::SeLockSensors(const JsonObject& params, JSONRPCResponse& reply)
{
    Shim().SetSensorsLocked(params, reply);
}

void SensorHandler::GetMeasurementConstantValue(const JsonObject& params, JSONRPCResponse& reply)
{
    Shim().GetMeasurementConstantValue(params, reply);
}

void SensorHandler::SetMeasurementConstantValue(const JsonObject& params, JSONRPCResponse& reply)
{
    Shim().SetMeasurementConstantValue(params, reply);
}

void SensorHandler::ConfigureAdapterAsSensor(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> sensorId = HandlerParams::Integer(params, "sensorId");
    QLSSensor* record = sensorId ? FindRecord(params) : nullptr;
    if (record == nullptr)
        return;
    const bool laserSwitch = HandlerParams::Flag(params, "useLaserSwitch").value_or(false);
    QUuid created;
    const bool configured = Shim().ConfigureAdapterAsSensor(*record, *sensorId, GainOf(params), laserSwitch, created);
    reply.result = ConfiguredSensorAnswer(configured, created);
}

void SensorHandler::ConfigureChannelAsSensor(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> channel = HandlerParams::Integer(params, "channelID");
    const std::optional<int> sensorId = HandlerParams::Integer(params, "sensorId");
    if (!channel || !sensorId)
        return;
    QUuid created;
    const bool configured = Shim().ConfigureChannelAsSensor(*channel, *sensorId, GainOf(params), created);
    reply.result = ConfiguredSensorAnswer(configured, created);
}

void SensorHandler::DismissAdapterSensor(const JsonObject& params, JSONRPCResponse&)
{
    const std::optional<bool> inHomeScreen = HandlerParams::Flag(params, "inHomeScreen");
    if (!inHomeScreen)
        return;
    if (const std::string* euid = HandlerParams::Text(params, "sensorEUID"))
        Shim().DismissDatasheetSelection(ParseEuid(*euid));
    else if (const std::optional<int> channel = HandlerParams::Integer(params, "channelID"))
        Shim().DismissAdapterChannel(*channel, *inHomeScreen);
}

void SensorHandler::EnumerateISEMeasurements(const JsonObject& params, JSONRPCResponse& reply)
{
    if (const QLSSensor* record = FindRecord(params))
        Shim().EnumerateISEMeasurements(*record, reply);
}

void SensorHandler::ConfigureISEMeasurement(const JsonObject& params, JSONRPCResponse&)
{
    const std::optional<int> disable = HandlerParams::Integer(params, "disableMeasIndex");
    const std::optional<int> enable = HandlerParams::Integer(params, "enableMeasIndex");
    const QLSSensor* record = disable && enable ? FindRecord(params) : nullptr;
    if (record != nullptr)
        Shim().ConfigureISEMeasurement(*record, *disable, *enable);
}

void SensorHandler::GetTimerProperties(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    JsonObject answer{{"result", true}};
    if (euid != nullptr) {
        QVector<double> values;
        const bool read = Shim().GetTimerProperties(ParseEuid(*euid), values);
        answer["result"] = read;
        if (read)
            answer["timerVariables"] = JsonArray(values.cbegin(), values.cend());
    }
    reply.result = std::move(answer);
}

void SensorHandler::SetTimerProperties(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    const JsonArray* variables = HandlerParams::Array(params, "timerVariables");
    const std::optional<int> timerType = HandlerParams::Integer(params, "timerType");
    reply.result = true;
    if (euid == nullptr || variables == nullptr || !timerType)
        return;
    const QVector<double> values = UncheckedParams::Numbers(*variables);
    // The timing configuration is read whole before anything is written: a
    // short one refuses the request.
    const JsonArray* timing = HandlerParams::Array(params, "UKTimingConfiguration");
    int timingValues[kTimingConfigurationLength] = {};
    if (timing != nullptr) {
        if (timing->size() < kTimingConfigurationLength) {
            qWarning("SensorHandler::SetTimerProperties: UKTimingConfiguration has %zu of its 3 elements",
                     timing->size());
            reply.result = false;
            return;
        }
        for (std::size_t i = 0; i < kTimingConfigurationLength; ++i)
            timingValues[i] = UncheckedParams::ToInteger((*timing)[i].AsNumber());
    }
    const QUuid sensorId = ParseEuid(*euid);
    bool result = Shim().SetTimerProperties(*timerType, sensorId, values);
    if (timing != nullptr)
        result = Shim().SetTimingConfiguration(sensorId, timingValues[0], timingValues[1], timingValues[2]);
    reply.result = result;
}

void SensorHandler::ResetAdapters(const JsonObject&, JSONRPCResponse& reply)
{
    reply.result = true;
}

// The sensor handler's wireless devices: discovery, the device list,
// connecting and disconnecting, and the logging a device does on its own.
#include "app/engine/sensorhandler/SensorHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/sensorhandler/UncheckedParams.h"
#include "app/engine/sensorhandler/WirelessDeviceKinds.h"
#include "app/engine/shim/DeviceIdNumber.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/IRepository.h"
#include "hardware/api/DeviceRecord.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IFrameMode.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/wired/usb/UsbDriver.h"

#include <QtCore/QDateTime>

#include <cmath>
#include <optional>

using HandlerParams::EuidText;
using HandlerParams::ParseEuid;

namespace {

using WirelessDeviceKinds::kDualLinkType;
using WirelessDeviceKinds::kWirelessHubType;
constexpr int kFirstZpxHubType = 25;
constexpr int kSecondZpxHubType = 26;
constexpr int kOwnRateInterfaceType = 1064;
// The USB link kind of a wireless adapter or BLE over USB.
constexpr int kWirelessUsbLink = 2;
// Sensors that rather not log on the device.
constexpr int kNoLoggingSensorId = 2086;
constexpr double kDefaultPostTriggerLength = 10000.0;
constexpr int kThresholdStopCondition = 0;
constexpr int kTriggeredStartCondition = 1;

// The page gets the unsigned number as a JSON number and sends it back the
// same way; an int would turn the upper half negative.
double DeviceIdNumberOf(const QString& name)
{
    return static_cast<double>(ParseDeviceIdNumber(name));
}

bool IsConnectedWirelessInterface(const Drosk::IInterface& interface)
{
    if (!interface.IsConnected())
        return false;
    const UsbDriver* usb = interface.GetUsbDriver();
    const int type = interface.GetType();
    return (usb != nullptr && usb->GetConnectionType() == kWirelessUsbLink) || interface.GetBLEDriver() != nullptr ||
           type == kWirelessHubType || type == kDualLinkType;
}

// The trigger of a device's logging, read whole from the page's conditions
// before anything is set.
struct LoggingTrigger {
    double postTriggerLength = kDefaultPostTriggerLength;
    Drosk::IMeasurement* measurement = nullptr;
    bool armed = false;
    int triggerMode = 0;
    double threshold = 0.0;
    double preRecordTime = 0.0;
};

LoggingTrigger ReadLoggingTrigger(const JsonObject& params)
{
    LoggingTrigger trigger;
    const auto stop = params.find("stopCondition");
    if (stop != params.end() && stop->second.IsObject()) {
        const JsonObject& condition = stop->second.AsObject();
        const bool enabled = UncheckedParams::Flag(condition, "Enabled");
        const int type = UncheckedParams::Integer(condition, "Type");
        if (enabled && type == kThresholdStopCondition) {
            const JsonObject& threshold = UncheckedParams::Object(condition, "Threshold");
            trigger.postTriggerLength = UncheckedParams::Number(threshold, "Value");
            static_cast<void>(UncheckedParams::Number(threshold, "UnitType"));
        }
    }
    const auto start = params.find("startCondition");
    if (start == params.end() || !start->second.IsObject())
        return trigger;
    const JsonObject& condition = start->second.AsObject();
    const bool enabled = UncheckedParams::Flag(condition, "Enabled");
    const int type = UncheckedParams::Integer(condition, "Type");
    if (!enabled || type != kTriggeredStartCondition)
        return trigger;
    const QUuid measurementId = ParseEuid(UncheckedParams::Text(condition, "MeasurementEUID"));
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const auto* column = repository != nullptr && !measurementId.isNull()
                             ? dynamic_cast<const ZData::ISensorMeasurement*>(repository->GetSensorMeasurement(measurementId))
                             : nullptr;
    trigger.measurement = column != nullptr ? column->GetHardwareMeasurement() : nullptr;
    if (trigger.measurement == nullptr)
        return trigger;
    trigger.triggerMode = UncheckedParams::Integer(condition, "TriggerMode");
    trigger.preRecordTime = UncheckedParams::Number(condition, "PreRecordTime");
    if (trigger.triggerMode < 2 || trigger.triggerMode > 5)
        return trigger;
    trigger.threshold = UncheckedParams::Number(UncheckedParams::Object(condition, "Threshold"), "Value");
    trigger.armed = true;
    return trigger;
}

void ArmLoggingTrigger(Drosk::IFrameMode& frameMode, const LoggingTrigger& trigger)
{
    frameMode.SetDeviceLoggingTrigger(true);
    frameMode.SetTriggerEnabled(true);
    frameMode.SetTriggerMeasurement(trigger.measurement);
    frameMode.SetTriggerLevel(trigger.threshold);
    frameMode.SetFrameMode(trigger.triggerMode);
    if (trigger.preRecordTime > 0.0)
        frameMode.SetBufferTime1(trigger.preRecordTime);
    frameMode.SetBufferTime2(trigger.postTriggerLength);
}

}  // namespace

void SensorHandler::HasWirelessDongle(const JsonObject&, JSONRPCResponse& reply)
{
    reply.result = Hardware().HasWirelessDongle();
}

void SensorHandler::StartWirelessDiscovery(const JsonObject&, JSONRPCResponse& reply)
{
    if (!discoveryStarted) {
        Hardware().StartWirelessDiscovery();
        discoveryStarted = true;
    }
    reply.result = true;
}

void SensorHandler::StopWirelessDiscovery(const JsonObject&, JSONRPCResponse& reply)
{
    if (Hardware().HasInterfaceType24()) {
        qDebug("SensorHandler:: Dont stop discovery because it is required for autoconnect");
    } else {
        Hardware().StopWirelessDiscovery();
        discoveryStarted = false;
        qDebug("SensorHandler:: Wireless discovery stopped");
    }
    reply.result = true;
}

void SensorHandler::IsBLEOnAndAuthorized(const JsonObject&, JSONRPCResponse& reply)
{
    reply.result = Hardware().GetWirelessScanResult() != 0;
}

void SensorHandler::GetDeviceList(const JsonObject&, JSONRPCResponse& reply)
{
    QVector<Drosk::DeviceRecord> devices;
    Hardware().GetDeviceList(nullptr, devices);
    JsonArray list;
    for (Drosk::IInterface* interface : Hardware().GetInterfaces())
        if (interface != nullptr && WirelessDeviceKinds::IsBleSensorOnUsb(*interface))
            list.emplace_back(makeInterfaceInfo(DeviceIdNumberOf(interface->GetAdvertisedName()), *interface));
    for (const Drosk::DeviceRecord& device : devices)
        if (DeviceIdNumberOf(device.DisplayName) != 0 && Hardware().IsInterfaceTypeSupported(device.InterfaceType))
            list.emplace_back(makeDiscoveredDeviceInfo(device));
    reply.result = std::move(list);
}

void SensorHandler::Connect(const JsonObject& params, JSONRPCResponse& reply)
{
    const double deviceId = std::trunc(HandlerParams::Number(params, "deviceId").value_or(0.0));
    QVector<Drosk::DeviceRecord> devices;
    Hardware().GetDeviceList(nullptr, devices);
    JsonObject answer;
    bool connected = false;
    for (const Drosk::DeviceRecord& device : devices) {
        if (DeviceIdNumberOf(device.DisplayName) != deviceId)
            continue;
        Drosk::IInterface* interface = Hardware().ConnectWirelessDevice(device.InterfaceType, device.InterfaceSubType,
                                                                        device.DisplayName, false, 0);
        connected = interface != nullptr && interface->ConnectToHardware(device.DisplayName);
        answer = connected ? makeInterfaceInfo(deviceId, *interface)
                           : JsonObject{{"DisplayName", HandlerParams::Utf8(device.DisplayName)}};
        break;
    }
    answer["IsConnected"] = connected;
    reply.result = std::move(answer);
}

void SensorHandler::GetConnectedWirelessDeviceInfo(const JsonObject&, JSONRPCResponse& reply)
{
    JsonArray list;
    for (Drosk::IInterface* interface : Hardware().GetInterfaces())
        if (interface != nullptr && IsConnectedWirelessInterface(*interface))
            list.emplace_back(makeInterfaceInfo(DeviceIdNumberOf(interface->GetAdvertisedName()), *interface));
    reply.result = std::move(list);
}

void SensorHandler::Disconnect(const JsonObject& params, JSONRPCResponse& reply)
{
    Drosk::IInterface* interface = FindInterface(params);
    if (interface != nullptr)
        interface->ConnectToHardware(QString());
    reply.result = interface != nullptr;
}

void SensorHandler::IsZpxInterfaceConnected(const JsonObject&, JSONRPCResponse& reply)
{
    reply.result = false;
    for (const Drosk::IInterface* interface : Hardware().GetInterfaces()) {
        if (interface != nullptr &&
            (interface->GetType() == kFirstZpxHubType || interface->GetType() == kSecondZpxHubType)) {
            reply.result = interface->IsConnected();
            return;
        }
    }
}

void SensorHandler::StartRemoteDataLogging(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> defer = HandlerParams::Flag(params, "deferLogging");
    const JsonArray* rates = HandlerParams::Array(params, "sampleRates");
    reply.result = false;
    if (HandlerParams::Text(params, "interfaceEUID") == nullptr || !defer || rates == nullptr)
        return;
    Drosk::IInterface* interface = FindInterface(params);
    if (interface == nullptr)
        return;
    const QVector<double> periods = UncheckedParams::Numbers(*rates);
    const LoggingTrigger trigger = ReadLoggingTrigger(params);
    if (trigger.armed) {
        if (Drosk::IFrameMode* frameMode = Hardware().GetFrameMode())
            ArmLoggingTrigger(*frameMode, trigger);
    }
    interface->StartDataLogging(periods, *defer);
    reply.result = true;
}

void SensorHandler::GetLoggedDataTimeStamp(const JsonObject& params, JSONRPCResponse& reply)
{
    Drosk::IInterface* interface = FindInterface(params);
    if (interface == nullptr) {
        reply.result = JsonObject{{"result", false}};
        return;
    }
    interface->ExportLoggedData(true);
    reply.result = JsonObject{
        {"result", true},
        {"timeStamp", static_cast<double>(interface->GetLoggedDataStartTime().toMSecsSinceEpoch())}};
}

void SensorHandler::GetLoggingDuration(const JsonObject& params, JSONRPCResponse& reply)
{
    const JsonArray* rates = HandlerParams::Array(params, "sampleRateArray");
    Drosk::IInterface* interface = rates != nullptr ? FindInterface(params) : nullptr;
    if (interface == nullptr) {
        reply.result = JsonObject{{"result", false}};
        return;
    }
    const QVector<double> periods = UncheckedParams::Numbers(*rates);
    reply.result = JsonObject{{"lowBattery", interface->IsBatteryLow()},
                              {"result", true},
                              {"timeStamp", interface->GetLoggingDuration(periods)}};
}

void SensorHandler::EraseLoggedData(const JsonObject& params, JSONRPCResponse& reply)
{
    Drosk::IInterface* interface = FindInterface(params);
    const bool erased = interface != nullptr && interface->EraseLoggedData();
    if (erased)
        interface->SaveUserCalibrations(true);
    // A refused erase is reported: the page would otherwise drop a log the
    // device still holds.
    reply.result = erased;
}

void SensorHandler::GetSensorEUIDs(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "interfaceEUID");
    if (euid == nullptr) {
        reply.result = JsonObject();
        return;
    }
    const bool remote = HandlerParams::Flag(params, "forRemoteLogging").value_or(false);
    const QUuid interfaceId = ParseEuid(*euid);
    Drosk::IInterface* interface = Hardware().FindInterfaceByUuid(interfaceId);
    JsonArray sensorList;
    JsonArray onOffList;
    JsonArray prefersNoLogging;
    JsonArray triggerSensors;
    bool supportsTrigger = false;
    if (interface != nullptr) {
        for (Drosk::ISensor* sensor : interface->GetSensorList()) {
            if (sensor == nullptr)
                continue;
            onOffList.emplace_back(sensor->IsSwitchedOn());
            prefersNoLogging.emplace_back(remote && sensor->GetId() == kNoLoggingSensorId);
            sensorList.emplace_back(EuidText(sensor->GetUuid()));
            if (remote) {
                for (const QuarvoMeasurement* measurement : WirelessDeviceKinds::VisibleMeasurements(*sensor)) {
                    if (measurement != nullptr && measurement->SupportsTrigger()) {
                        supportsTrigger = true;
                        triggerSensors.emplace_back(EuidText(sensor->GetUuid()));
                        break;
                    }
                }
            } else if (!supportsTrigger) {
                for (QuarvoMeasurement* measurement : WirelessDeviceKinds::VisibleMeasurements(*sensor)) {
                    supportsTrigger = measurement != nullptr && measurement->CanTrigger(nullptr);
                    if (supportsTrigger)
                        break;
                }
            }
        }
    }
    JsonObject answer{{"InterfaceEUID", EuidText(interfaceId)},
                      {"sensorList", std::move(sensorList)},
                      {"sensorOnOffList", std::move(onOffList)},
                      {"prefersNoLoggingList", std::move(prefersNoLogging)},
                      {"supportsTrigger", supportsTrigger}};
    if (remote) {
        JsonArray associated;
        Shim().GetAssociatedSensorList(associated);
        answer["triggerSensorList"] = std::move(triggerSensors);
        answer["AssociatedSensorList"] = std::move(associated);
        answer["DisdainsCommonSamplingRate"] = interface != nullptr && interface->GetType() == kOwnRateInterfaceType;
    }
    reply.result = std::move(answer);
}

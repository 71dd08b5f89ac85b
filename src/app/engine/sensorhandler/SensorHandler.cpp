// The sensor handler's entry, its method table and the sensor list,
// configuration, zeroing, sign and gain methods.
#include "app/engine/sensorhandler/SensorHandler.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/EnginePageEvents.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/sensorhandler/UncheckedParams.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QtGlobal>

#include <memory>
#include <optional>

using HandlerParams::EuidText;
using HandlerParams::ParseEuid;

namespace {

using Handler = SensorHandler;

// Made on the data-engine thread by the first request and kept until the
// process ends: the discovery flag lives as long as the page.
std::unique_ptr<SensorHandler> g_sensorHandler;

// Ties the method names the page sends to the members that serve them; the constructor turns the
// table into the map DoWork searches. The array's size is fixed by kMethodCount, so an entry
// beyond that count does not compile and a new method needs the count raised as well.
constexpr SensorHandler::MethodEntry kSensorHandlerMethods[SensorHandler::kMethodCount] = {
    // Sensor lists, configuration, zeroing, sign and gain.
    {"checkHardwareChannels", &Handler::CheckHardwareChannels},
    {"hasSensors", &Handler::HasSensors},
    {"getSensorAndChannelList", &Handler::GetSensorAndChannelList},
    {"getAssociatedSensorList", &Handler::GetAssociatedSensorList},
    {"getSensorConfigInfo", &Handler::GetSensorConfigInfo},
    {"setSensorConfigInfo", &Handler::SetSensorConfigInfo},
    {"initializeSensors", &Handler::InitializeSensors},
    {"zeroAllSensors", &Handler::ZeroAllSensors},
    {"zeroSensor", &Handler::ZeroSensor},
    {"setZeroEnabledStatus", &Handler::SetZeroEnabledStatus},
    {"toggleChangeSign", &Handler::ToggleChangeSign},
    {"setChangeSign", &Handler::SetChangeSign},
    {"setAnalogSensorGain", &Handler::SetAnalogSensorGain},
    // Samples, constants, adapters, channels, ISE sensors and timers.
    {"getOneSample", &Handler::GetOneSample},
    {"getMeasurementSamples", &Handler::GetMeasurementSamples},
    {"seLockSensors", &Handler::SeLockSensors},
    {"getMeasurementConstantValue", &Handler::GetMeasurementConstantValue},
    {"setMeasurementConstantValue", &Handler::SetMeasurementConstantValue},
    {"configureAdapterAsSensor", &Handler::ConfigureAdapterAsSensor},
    {"configureChannelAsSensor", &Handler::ConfigureChannelAsSensor},
    {"dismissAdapterSensor", &Handler::DismissAdapterSensor},
    {"enumerateISEMeasurements", &Handler::EnumerateISEMeasurements},
    {"configureISEMeasurement", &Handler::ConfigureISEMeasurement},
    {"getTimerProperties", &Handler::GetTimerProperties},
    {"setTimerProperties", &Handler::SetTimerProperties},
    {"resetAdapters", &Handler::ResetAdapters},
    // Wireless devices and remote logging.
    {"hasWirelessDongle", &Handler::HasWirelessDongle},
    {"startWirelessDiscovery", &Handler::StartWirelessDiscovery},
    {"stopWirelessDiscovery", &Handler::StopWirelessDiscovery},
    {"isBLEOnAndAuthorized", &Handler::IsBLEOnAndAuthorized},
    {"getDeviceList", &Handler::GetDeviceList},
    {"connect", &Handler::Connect},
    {"getConnectedWirelessDeviceInfo", &Handler::GetConnectedWirelessDeviceInfo},
    {"disconnect", &Handler::Disconnect},
    {"isZpxInterfaceConnected", &Handler::IsZpxInterfaceConnected},
    {"startRemoteDataLogging", &Handler::StartRemoteDataLogging},
    {"getLoggedDataTimeStamp", &Handler::GetLoggedDataTimeStamp},
    {"getLoggingDuration", &Handler::GetLoggingDuration},
    {"eraseLoggedData", &Handler::EraseLoggedData},
    {"getSensorEUIDs", &Handler::GetSensorEUIDs},
    // Display queries and sensor-specific settings.
    {"querySensorDisplayAllowed", &Handler::QuerySensorDisplayAllowed},
    {"getOdoSalinity", &Handler::GetOdoSalinity},
    {"setOdoSalinity", &Handler::SetOdoSalinity},
    {"getDeclination", &Handler::GetDeclination},
    {"setOdoCapCoefficient", &Handler::SetOdoCapCoefficient},
    {"setOzoneSensitivity", &Handler::SetOzoneSensitivity},
    {"setGMCounterBeepsEnabled", &Handler::SetGMCounterBeepsEnabled},
    {"getSensorPropertyStrings", &Handler::GetSensorPropertyStrings},
    {"isWritingDataToFile", &Handler::IsWritingDataToFile},
    {"syncHWSensorAdded", &Handler::SyncHWSensorAdded},
    // Quick start.
    {"getDeviceQuickStartList", &Handler::getDeviceQuickStartList},
    // Calibration.
    {"getCalibrationSettingsForSensorMeasurement", &Handler::GetCalibrationSettingsForSensorMeasurement},
    {"getCalibrationSettingsForSensorMeasurementEUID", &Handler::GetCalibrationSettingsForSensorMeasurementEUID},
    {"testForRecommendCalibration", &Handler::TestForRecommendCalibration},
    {"calibrationRecommended", &Handler::CalibrationRecommended},
    {"calibrateSensorMeasurement", &Handler::CalibrateSensorMeasurement},
    {"calibrateSensorMeasurementWithEUIDs", &Handler::CalibrateSensorMeasurementWithEUIDs},
    {"restoreFactoryConstantForSensor", &Handler::RestoreFactoryConstantForSensor},
    {"restoreFactoryCalibrationForSensor", &Handler::RestoreFactoryCalibrationForSensor},
    // Wireless sensor calibrations.
    {"calibrateWirelessCO2", &Handler::CalibrateWirelessCO2},
    {"calibrateWirelessEthanol", &Handler::CalibrateWirelessEthanol},
    {"calibrateWirelessColorimeter", &Handler::CalibrateWirelessColorimeter},
    {"calibrateWirelessAirQuality", &Handler::CalibrateWirelessAirQuality},
    {"CalibrateWirelessTurbidityPoint", &Handler::CalibrateWirelessTurbidityPoint},
    {"calibrateOdoSingle", &Handler::CalibrateOdoSingle},
    {"calibrateOdoDualPt1", &Handler::CalibrateOdoDualPt1},
    {"calibrateOdoDualPt2", &Handler::CalibrateOdoDualPt2},
};

// Sensors whose constant of the page is measurement 102 only.
bool TakesOnlyConstant102(int sensorId)
{
    // For these two sensors applyMeasurementProperties passes over constants with another id, even
    // when the page asks for one by that id.
    return sensorId == 2033 || sensorId == 2090;
}

// This sensor takes a property twice: once as the value of its constant and once as its distance
// for a full rotation.
constexpr int kRangeDistanceSensorId = 2047;
// Both ends are included: for ids 20000 to 20299 a property that matches no constant is taken as a
// gain.
constexpr int kFirstOutputGainSensorId = 20000;
constexpr int kLastOutputGainSensorId = 20299;
// "errorCode" of an ozone sensitivity for a sensor that is not connected.
constexpr int kOzoneNotConnected = -100;

// One "properties" element that carries both its numbers.
struct MeasurementProperty {
    // A negative id names no particular constant and lets the first eligible one match.
    int measId = 0;
    double propertyValue = 0.0;
    // Kept apart from the value, because 0.0 is a valid custom value and cannot also mean that
    // none was sent.
    bool hasCustomValue = false;
    double customValue = 0.0;
};

}  // namespace

// Returns a reference to the array itself, so the number of entries stays part of the type and
// nothing is copied.
const SensorHandler::MethodEntry (&SensorHandler::MethodEntries())[kMethodCount]
{
    return kSensorHandlerMethods;
}

SensorHandler::SensorHandler()
{
    // Room for the whole table is reserved first, so filling the map does not make it grow again
    // and again.
    m_methods.reserve(kMethodCount);
    for (const MethodEntry& entry : kSensorHandlerMethods)
        m_methods.emplace(MethodName(entry.name), entry.method);
}

// Null until the first request has made the handler, so callers must check.
SensorHandler* SensorHandler::Instance()
{
    return g_sensorHandler.get();
}

void SensorHandler::dohandle(const JSONRPCRequest& request, HandlerCallback out)
{
    // Only the data-engine thread makes it, so no second one can race.
    if (!g_sensorHandler)
        g_sensorHandler = std::make_unique<SensorHandler>();
    g_sensorHandler->DoWork(request, out);
}

// Sends one reply on each path through the checks. The engine is checked first, then the form of
// the request, then the method name; a request that fails a check is logged and answered with the
// reply as it was set up. A method gets the reply to fill in and does not send it itself.
void SensorHandler::DoWork(const JSONRPCRequest& request, HandlerCallback& out)
{
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    DataEngineController* engine = DataEngineController::Instance();
    // Both pointers are fetched anew for each request, so a method does not run on a shim or
    // hardware manager remembered from an earlier one.
    m_shim = engine != nullptr ? engine->Libraries().GetLibraryShim() : nullptr;
    m_hardware = m_shim != nullptr ? m_shim->GetHardware() : nullptr;
    const std::string* name = request.MethodName();
    // The methods use the shim and the hardware without asking whether they exist; this check is
    // what lets them. A non-null m_hardware also means that there is a shim, since it was obtained
    // from it.
    if (!QuarvoHardware::IsRunning() || m_hardware == nullptr) {
        qInfo("Drosk not running, early out");
    } else if (name == nullptr || !request.params.IsObject()) {
        qWarning("SensorHandler::DoWork: request %s has no method name or no params object",
                 request.requestId.c_str());
    } else if (const auto found = m_methods.find(std::string_view(*name)); found == m_methods.end()) {
        qWarning("!!!!!!!!!!!!! Unsupported Handler Function: %s:%s", request.object.c_str(), name->c_str());
    } else {
        (this->*(found->second))(request.params.AsObject(), reply);
    }
    reply.SendResponse(out);
}

// ---- Look-ups ----

QLSSensor* SensorHandler::FindRecord(const JsonObject& params) const
{
    // A record may exist without a sensor, and this look-up returns it all the same. Methods that
    // go on to use the sensor call FindSensor instead.
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    return euid != nullptr ? Shim().FindSensorRecord(ParseEuid(*euid)) : nullptr;
}

// A non-null result promises a non-null sensor as well, so callers may use record->sensor without
// another check.
QLSSensor* SensorHandler::FindSensor(const JsonObject& params) const
{
    QLSSensor* record = FindRecord(params);
    return record != nullptr && record->sensor != nullptr ? record : nullptr;
}

// Asks the hardware manager rather than the shim's records, and answers null when the parameter is
// missing or not text.
Drosk::IInterface* SensorHandler::FindInterface(const JsonObject& params) const
{
    const std::string* euid = HandlerParams::Text(params, "interfaceEUID");
    return euid != nullptr ? Hardware().FindInterfaceByUuid(ParseEuid(*euid)) : nullptr;
}

// For operations that suit one kind of sensor only: a connected id of another kind gives null,
// just as an unknown id does.
Drosk::ISensor* SensorHandler::FindSensorOfId(const JsonObject& params, int sensorId) const
{
    const QLSSensor* record = FindSensor(params);
    return record != nullptr && record->sensor->GetId() == sensorId ? record->sensor : nullptr;
}

// ---- Sensor lists ----

void SensorHandler::CheckHardwareChannels(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> digital = HandlerParams::Flag(params, "checkDigital");
    const std::optional<bool> analog = HandlerParams::Flag(params, "checkAnalog");
    // Both flags are required, and false is a valid value for either: the test asks whether they
    // were sent, not what they say. The shim fills in the reply.
    if (digital && analog)
        Shim().GetHardwareChannels(*digital, *analog, reply);
}

void SensorHandler::HasSensors(const JsonObject& params, JSONRPCResponse& reply)
{
    // Unlike the methods that read optionals, this one has no branch of its own for a parameter
    // that is missing or of the wrong kind.
    const bool connectedOnly = UncheckedParams::Flag(params, "connectedOnly");
    const QUuid ignored = ParseEuid(UncheckedParams::Text(params, "ignoreInterface"));
    reply.result = Shim().HasSensors(connectedOnly, ignored);
}

void SensorHandler::GetSensorAndChannelList(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> allMeasurements = HandlerParams::Flag(params, "enumAllMeas");
    const std::optional<bool> calibratable = HandlerParams::Flag(params, "enumCalMeas");
    const std::optional<bool> cameras = HandlerParams::Flag(params, "enumCameras");
    const std::optional<bool> configInfo = HandlerParams::Flag(params, "getConfigInfo");
    // All four flags must be present, cameras included, or the reply keeps no list. The interface
    // below is optional, and without it the shim gets the null id.
    if (!allMeasurements || !calibratable || !cameras || !configInfo)
        return;
    const std::string* interfaceEuid = HandlerParams::Text(params, "interfaceEUID");
    // The shim lists no cameras: the flag is read as the page sends it.
    Shim().GetSensorAndChannelList(*allMeasurements, *calibratable, *configInfo,
                                   interfaceEuid != nullptr ? ParseEuid(*interfaceEuid) : QUuid(), reply);
}

void SensorHandler::GetAssociatedSensorList(const JsonObject&, JSONRPCResponse& reply)
{
    // The shim appends to a local array, which is then moved into the reply to spare a copy of the
    // whole list.
    JsonArray list;
    Shim().GetAssociatedSensorList(list);
    reply.result = std::move(list);
}

void SensorHandler::GetSensorConfigInfo(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    const std::optional<QString> rateFormat = HandlerParams::QText(params, "rateFormat");
    // Needs the sensor's id and the rate format together; when one is missing the shim is not
    // asked and the result stays unset.
    if (euid != nullptr && rateFormat)
        Shim().GetSensorConfigInfo(ParseEuid(*euid), *rateFormat, reply);
}

void SensorHandler::InitializeSensors(const JsonObject&, JSONRPCResponse& reply)
{
    // Initializes nothing by itself: the answer is the shim's list of timer sensors that still
    // have to be configured.
    Shim().GetUnconfiguredTimerSensors(reply);
}

// ---- Configuration ----

void SensorHandler::SetSensorConfigInfo(const JsonObject& params, JSONRPCResponse& reply)
{
    // Applies whichever settings the page sent, in a fixed order. A request without the id or the
    // config object leaves the result unset, while a well-formed one for an unknown sensor answers
    // false, so the two cases can be told apart.
    const JsonObject::const_iterator info = params.find("sensorConfigInfo");
    if (HandlerParams::Text(params, "sensorEUID") == nullptr || info == params.end() || !info->second.IsObject())
        return;
    const JsonObject& config = info->second.AsObject();
    QLSSensor* record = FindSensor(params);
    if (record == nullptr) {
        reply.result = JsonObject{{"result", false}};
        return;
    }
    // The one unchecked part: validated before any key is applied.
    const JsonArray* properties = HandlerParams::Array(config, "properties");
    // The returned object is thrown away on purpose: the call is made only because it fails on an
    // element that is not an object. Doing this now means that such a request changes nothing,
    // instead of stopping after the sign or gain was set.
    if (properties != nullptr)
        for (const JsonValue& element : *properties)
            static_cast<void>(element.AsObject());

    Drosk::ISensor& sensor = *record->sensor;
    // Each setting that reports success overwrites this, so the answer is that of the last one
    // applied, not of all together. If "changeSign" succeeds and "shouldZeroOnStart" then meets a
    // sensor without support for it, the answer is false although the sign was changed. With only
    // a resolution or a distance it stays false.
    bool result = false;
    if (const std::optional<bool> changeSign = HandlerParams::Flag(config, "changeSign"))
        result = setChangeSign(record, *changeSign);
    // A number that does not convert to an int goes to the shim as -1, and the shim's answer
    // becomes the result.
    if (const std::optional<double> gain = HandlerParams::Number(config, "gainValue"))
        result = Shim().SetSensorGain(&sensor, HandlerParams::TruncateToInt(*gain).value_or(-1));
    if (const std::optional<bool> zeroOnStart = HandlerParams::Flag(config, "shouldZeroOnStart"))
        result = setZeroOnStart(record, *zeroOnStart);
    if (properties != nullptr)
        result = applyMeasurementProperties(record, *properties);
    if (const std::optional<double> resolution = HandlerParams::Number(config, "resolution")) {
        // A resolution that does not convert is skipped, unlike a gain, which is still passed on
        // as -1. Neither the resolution nor the distance affects the result.
        if (const std::optional<int> counts = HandlerParams::TruncateToInt(*resolution))
            sensor.SetSensorResolution(*counts);
    }
    const std::optional<double> distance = HandlerParams::Number(config, "rtnDistance");
    // The linear scale is only required beside the distance; the sensor
    // keeps its own.
    if (distance && HandlerParams::Number(config, "rtnLinScale"))
        sensor.SetDistanceForFullRotation(*distance);
    JsonObject answer;
    if (const std::optional<QString> ozone = HandlerParams::QText(config, "ozoneSensitivity")) {
        // Assumes the unconnected case, so a sensor that is not connected answers false with -100
        // and no write is tried.
        int code = kOzoneNotConnected;
        result = false;
        if (sensor.IsConnected()) {
            // Only a QuarvoSensor can take the calibration. Another class of sensor answers false
            // with error code 0, since no write was made that could set the code.
            auto* quarvo = dynamic_cast<QuarvoSensor*>(&sensor);
            code = 0;
            result = quarvo != nullptr && quarvo->WriteO3Calibration(*ozone, &code);
        }
        // Present only when the page sent an ozone sensitivity; other replies carry "result"
        // alone.
        answer["errorCode"] = code;
    }
    answer["result"] = result;
    reply.result = std::move(answer);
}

// Applies each property in one of three ways, tried in order: as the value of a matching constant,
// as the wheel's distance on a sensor with wheel choices, or as a gain for the output sensors. It
// answers for the last usable property, and false when there is none.
bool SensorHandler::applyMeasurementProperties(QLSSensor* record, const JsonArray& properties)
{
    if (record == nullptr || record->sensor == nullptr || properties.empty())
        return false;
    // Read whole first: an element that is not an object fails the request
    // before any property is applied.
    std::vector<MeasurementProperty> qualified;
    for (const JsonValue& element : properties) {
        const JsonObject& object = element.AsObject();
        const std::optional<double> measId = HandlerParams::Number(object, "measID");
        const std::optional<double> value = HandlerParams::Number(object, "propertyValue");
        const std::optional<double> custom = HandlerParams::Number(object, "customValue");
        const std::optional<int> id = measId ? HandlerParams::TruncateToInt(*measId) : std::nullopt;
        // An element without a usable id or value is left out without failing the rest; only the
        // custom value is optional.
        if (id && value)
            qualified.push_back({*id, *value, custom.has_value(), custom.value_or(0.0)});
    }
    Drosk::ISensor& sensor = *record->sensor;
    const std::vector<Drosk::IMeasurement*> constants = sensor.GetConstantMeasurements();
    const int sensorId = sensor.GetId();
    bool result = false;
    for (const MeasurementProperty& property : qualified) {
        // Reset for each property, so an earlier success does not carry over. When the first of
        // two matches a constant and the second finds no use, the answer is false, yet the first
        // stays applied.
        result = false;
        bool matched = false;
        for (Drosk::IMeasurement* measurement : constants) {
            // Skips null entries and constants with another id. A "measID" of -1 accepts the first
            // constant, except on sensors 2033 and 2090, where it still has to be 102; on those a
            // "measID" of 101 matches nothing.
            if (measurement == nullptr || (property.measId >= 0 && measurement->GetId() != property.measId) ||
                (TakesOnlyConstant102(sensorId) && measurement->GetId() != 102))
                continue;
            // The custom value takes precedence when there is one. For sensor 2047 with a property
            // value of 5 and a custom value of 7, the constant becomes 7 while the rotation
            // distance below becomes 5.
            measurement->SetCurrentValue(property.hasCustomValue ? property.customValue : property.propertyValue);
            if (sensorId == kRangeDistanceSensorId)
                sensor.SetDistanceForFullRotation(property.propertyValue);
            matched = true;
            // One property sets one constant, even if a negative id would accept several.
            break;
        }
        if (matched) {
            result = true;
        } else if (sensor.HasWheelChoices()) {
            // Reached only when no constant matched, so a sensor that has both takes the value in
            // its constant.
            sensor.SetDistanceForFullRotation(property.propertyValue);
            result = true;
        } else if (sensorId >= kFirstOutputGainSensorId && sensorId <= kLastOutputGainSensorId) {
            result = Shim().SetSensorGain(&sensor, HandlerParams::TruncateToInt(property.propertyValue).value_or(-1));
        }
    }
    return result;
}

// ---- Zeroing, sign and gain ----

bool SensorHandler::setChangeSign(QLSSensor* record, bool flag)
{
    // The check lets callers pass on the result of FindSensor as it is: a null record simply
    // answers false.
    if (record == nullptr || record->sensor == nullptr)
        return false;
    Drosk::ISensor& sensor = *record->sensor;
    sensor.SetSignChanged(flag);
    // Raised after the change and filled from the sensor rather than from the argument, so the
    // page hears the state the sensor now reports, as 1 or 0.
    RaiseEnginePageEvent("ChangeSignChanged",
                         FormatEventBody("SensorEUID: '%1', changeSign: %2",
                                         {EuidText(sensor.GetUuid()), sensor.IsSignChanged() ? 1 : 0}));
    return true;
}

bool SensorHandler::setZeroOnStart(QLSSensor* record, bool flag)
{
    // A sensor that does not support zeroing on start answers false, and neither its setting nor
    // the page is touched.
    if (record == nullptr || record->sensor == nullptr || !record->sensor->SupportsZeroOnStart())
        return false;
    Drosk::ISensor& sensor = *record->sensor;
    sensor.SetZeroOnStart(flag);
    // Reads the setting back from the sensor, so the event tells what the sensor holds and not
    // what was asked for.
    RaiseEnginePageEvent("ZeroOnStartChanged",
                         FormatEventBody("SensorEUID: '%1', ZeroOnStart: %2",
                                         {EuidText(sensor.GetUuid()), sensor.GetZeroOnStart() ? 1 : 0}));
    return true;
}

void SensorHandler::ZeroAllSensors(const JsonObject&, JSONRPCResponse& reply)
{
    reply.result = Shim().ZeroAllSensors();
}

void SensorHandler::ZeroSensor(const JsonObject& params, JSONRPCResponse& reply)
{
    const QLSSensor* record = FindSensor(params);
    // Answers false for an unknown sensor as well as for a zeroing that failed; the page cannot
    // tell the two apart.
    reply.result = record != nullptr && record->sensor->Zero();
}

void SensorHandler::SetZeroEnabledStatus(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> enabled = HandlerParams::Flag(params, "enabledStatus");
    // The result is always set, false when a parameter is missing. Evaluation stops at the first
    // false part, so the flag is dereferenced only when it is there, and an unknown sensor is
    // turned away by setZeroOnStart.
    reply.result = HandlerParams::Text(params, "sensorEUID") != nullptr && enabled &&
                   setZeroOnStart(FindSensor(params), *enabled);
}

void SensorHandler::ToggleChangeSign(const JsonObject& params, JSONRPCResponse& reply)
{
    QLSSensor* record = FindSensor(params);
    // The new sign is the opposite of what the sensor reports now, so two calls in a row restore
    // it. A sensor whose sign cannot change answers false and raises no event.
    reply.result = record != nullptr && record->sensor->CanChangeSign() &&
                   setChangeSign(record, !record->sensor->IsSignChanged());
}

void SensorHandler::SetChangeSign(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> changeSign = HandlerParams::Flag(params, "changeSign");
    // Sets the sign the page names instead of flipping it, so repeating the request gives the same
    // state. A missing flag or an unknown sensor answers false.
    reply.result = changeSign && setChangeSign(FindSensor(params), *changeSign);
}

void SensorHandler::SetAnalogSensorGain(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<double> gain = HandlerParams::Number(params, "gainValue");
    QLSSensor* record = FindSensor(params);
    // Unlike the sign methods, this leaves the result unset when the gain or the sensor is
    // missing; false or true comes only from the shim.
    if (gain && record != nullptr)
        reply.result = Shim().SetSensorGain(record->sensor, HandlerParams::TruncateToInt(*gain).value_or(-1));
}

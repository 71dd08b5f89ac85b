// The sensor handler's display queries and the settings only some sensors
// have: salinity, declination, cap coefficients, ozone sensitivity, the
// counter's beeps, the motion strings and sensors added from XML.
#include "app/engine/sensorhandler/SensorHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/DeviceStateStore.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "core/support/Base64.h"
#include "core/support/XmlDocumentLoader.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/bluetooth/interface/WirelessInterfaceTypes.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtXml/QDomDocument>

#include <climits>
#include <optional>
#include <vector>

using HandlerParams::ParseEuid;
using HandlerParams::Utf8;

namespace {

constexpr int kOnBoardInterfaceType = 23;
constexpr int kOnBoardScopeSensorId = 2014;
constexpr int kCounterInterfaceType = 1064;
constexpr int kDeclinationMeasurementId = 100;

bool IsScopeInterfaceType(int type)
{
    return type == 1031 || type == 1032 || type == 1035 || type == 1052;
}

bool HasSwitchedOnScopeSensor(const Drosk::IInterface& interface)
{
    for (const Drosk::ISensor* sensor : interface.GetSensorList())
        if (sensor != nullptr && sensor->GetId() == kOnBoardScopeSensorId && sensor->IsSwitchedOn())
            return true;
    return false;
}

struct AccessoryFlag {
    const char* key;
    int kind;
};

constexpr AccessoryFlag kAccessoryFlags[] = {
    {"airvaneAllowed", 1}, {"lobberAllowed", 2}, {"vectorDisplayAllowed", 3},
    {"torqletAllowed", 4}, {"plumbetAllowed", 5},
};

struct PropertyString {
    int id;
    const char* text;
};

constexpr PropertyString kMotionPropertyStrings[] = {
    {2369, "MotionRange"},
    {2370, "MotionLong"},
    {2371, "MotionShort"},
};

Drosk::IMeasurement* FirstConstant(const Drosk::ISensor& sensor)
{
    const std::vector<Drosk::IMeasurement*> constants = sensor.GetConstantMeasurements();
    return constants.empty() ? nullptr : constants.front();
}

// The XML element of a base64 text: the decoded bytes up to the first zero
// byte. A null element when the text is not base64 or the XML does not parse.
QDomElement DecodeSensorElement(const std::string& base64, QDomDocument& document)
{
    if (base64.size() > static_cast<std::size_t>(INT_MAX / 2))
        return {};
    const int count = static_cast<int>(base64.size());
    std::vector<quint8> bytes(static_cast<std::size_t>(Base64DecodedSize(count)) + 1);
    const int length = Base64Decode(base64.data(), count, bytes.data());
    if (length < 0)
        return {};
    const char* start = reinterpret_cast<const char*>(bytes.data());
    const QByteArray text(start, static_cast<int>(qstrnlen(start, static_cast<uint>(length))));
    if (!XmlDocumentLoader::Load(document, text, QStringLiteral("sensorXml64")))
        return {};
    return document.documentElement();
}

}  // namespace

void SensorHandler::QuerySensorDisplayAllowed(const JsonObject&, JSONRPCResponse& reply)
{
    bool sigGen = false;
    bool scope = false;
    bool compass = false;
    bool meltTemp = false;
    bool gmCounter = false;
    const QLSSigGenOutput& generator = Shim().GetSigGenOutput();
    if (generator.IsBound() && generator.IsOutputConnected()) {
        sigGen = true;
        scope = true;
    }
    for (const Drosk::IInterface* interface : Hardware().GetInterfaces()) {
        if (interface == nullptr)
            continue;
        const int type = interface->GetType();
        if (!sigGen && (IsScopeInterfaceType(type) || (type == kOnBoardInterfaceType && HasSwitchedOnScopeSensor(*interface))))
            scope = true;
        compass = compass || type == WirelessInterfaceType::MagneticField;
        meltTemp = meltTemp || type == WirelessInterfaceType::MeltTempApparatus;
        gmCounter = gmCounter || type == kCounterInterfaceType;
    }
    JsonObject allowed{{"sigGenAllowed", sigGen},     {"scopeAllowed", scope},          {"fftAllowed", scope},
                       {"meltTempAllowed", meltTemp}, {"gmCounterAllowed", gmCounter}, {"compassAllowed", compass}};
    const DeviceStateStore& store = DeviceStateStore::Instance();
    for (const AccessoryFlag& flag : kAccessoryFlags)
        allowed[flag.key] = store.IsAccessoryKindActive(flag.kind, &Hardware());
    reply.result = std::move(allowed);
}

void SensorHandler::GetOdoSalinity(const JsonObject& params, JSONRPCResponse& reply)
{
    const QLSSensor* record = FindSensor(params);
    if (const Drosk::IMeasurement* constant = record != nullptr ? FirstConstant(*record->sensor) : nullptr)
        reply.result = static_cast<double>(static_cast<float>(constant->GetCurrentValue()));
}

void SensorHandler::SetOdoSalinity(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<double> salinity = HandlerParams::Number(params, "salinity");
    const QLSSensor* record = salinity ? FindSensor(params) : nullptr;
    Drosk::IMeasurement* constant = record != nullptr ? FirstConstant(*record->sensor) : nullptr;
    if (constant != nullptr)
        constant->SetCurrentValue(*salinity);
    reply.result = constant != nullptr;
}

void SensorHandler::GetDeclination(const JsonObject& params, JSONRPCResponse& reply)
{
    double declination = 0.0;
    if (const QLSSensor* record = FindSensor(params)) {
        const std::vector<Drosk::IMeasurement*> constants = record->sensor->GetConstantMeasurements();
        for (const Drosk::IMeasurement* constant : constants) {
            if (constant != nullptr && constant->GetId() == kDeclinationMeasurementId) {
                // The first constant holds the value, whichever one had the id.
                declination = constants.front() != nullptr ? constants.front()->GetCurrentValue() : 0.0;
                break;
            }
        }
    }
    reply.result = JsonObject{
        {"Declination", declination},
        {"DeclinationTranslation",
         Utf8(ZHWResourceInfo::Instance().TranslateMeasurementName(QStringLiteral("Declination")))}};
}

void SensorHandler::SetOdoCapCoefficient(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* coefficient = HandlerParams::Text(params, "coefficient");
    const QLSSensor* record = coefficient != nullptr ? FindSensor(params) : nullptr;
    if (record == nullptr)
        return;
    // The byte array carries its length; a trailing zero byte would break
    // the 21-byte check of the raw form.
    const QByteArray bytes(coefficient->data(), static_cast<int>(coefficient->size()));
    auto* sensor = dynamic_cast<QuarvoSensor*>(record->sensor);
    int code = QuarvoSensor::NotAnOdoSensor;
    if (sensor != nullptr && sensor->WriteCapCoefficients(bytes, &code)) {
        reply.result = JsonObject{{"result", true}};
        return;
    }
    reply.result = JsonObject{{"error", JsonObject{{"code", code}}}, {"result", false}};
}

void SensorHandler::SetOzoneSensitivity(const JsonObject& params, JSONRPCResponse& reply)
{
    bool connected = false;
    int code = 0;
    bool success = false;
    const std::optional<QString> sensitivity = HandlerParams::QText(params, "sensitivity");
    const QLSSensor* record = sensitivity ? FindSensor(params) : nullptr;
    if (record != nullptr && record->sensor->IsConnected()) {
        connected = true;
        auto* sensor = dynamic_cast<QuarvoSensor*>(record->sensor);
        success = sensor != nullptr && sensor->WriteO3Calibration(*sensitivity, &code);
    }
    reply.result = JsonObject{{"connected", connected}, {"errorCode", code}, {"success", success}};
}

void SensorHandler::SetGMCounterBeepsEnabled(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euid = HandlerParams::Text(params, "sensorEUID");
    const std::optional<bool> enabled = HandlerParams::Flag(params, "beepsEnabled");
    reply.result = euid != nullptr && enabled && Shim().SetCounterBeepsEnabled(ParseEuid(*euid), *enabled);
}

void SensorHandler::GetSensorPropertyStrings(const JsonObject&, JSONRPCResponse& reply)
{
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    JsonArray strings;
    for (const PropertyString& property : kMotionPropertyStrings)
        strings.emplace_back(JsonObject{
            {"stringID", property.id},
            {"stringValue", Utf8(resources.TranslateMeasurementName(QString::fromLatin1(property.text)))}});
    reply.result = std::move(strings);
}

void SensorHandler::IsWritingDataToFile(const JsonObject&, JSONRPCResponse& reply)
{
    reply.result = QuarvoLibShim::IsWritingDataToFile();
}

void SensorHandler::SyncHWSensorAdded(const JsonObject& params, JSONRPCResponse& reply)
{
    reply.result = true;
    const std::string* base64 = HandlerParams::Text(params, "sensorXml64");
    if (base64 == nullptr)
        return;
    QDomDocument document;
    const QDomElement element = DecodeSensorElement(*base64, document);
    if (element.isNull()) {
        qWarning("SensorHandler::SyncHWSensorAdded: the sensor XML did not decode or parse");
        return;
    }
    Shim().SuppressConfigurationRequest(QUuid(element.attribute(QStringLiteral("EUID"))));
    Hardware().AddUnconnectedSensorFromXml(element);
}

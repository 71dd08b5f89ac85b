// The quick-start labs that suit the connected hardware, read from the
// shipped list file each time.
#include "app/engine/sensorhandler/SensorHandler.h"

#include "app/bridge/files/FileAdapter.h"
#include "app/bridge/files/FileManager.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "core/files/StagingFileResolver.h"
#include "core/text/StringTable.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QFile>

#include <algorithm>
#include <optional>
#include <vector>

using HandlerParams::Utf8;

namespace {

// Groups without a device check: 0 any hardware, -1701 any interface type
// for the sensor constraint, -1138 with the accessory constraint.
constexpr int kAnyHardware = 0;
constexpr int kAnyInterfaceType = QuarvoLibShim::kAnyInterfaceType;
constexpr int kAccessoryGroup = -1138;

bool IsUncheckedDevice(int deviceId)
{
    return deviceId == kAnyHardware || deviceId == kAnyInterfaceType || deviceId == kAccessoryGroup;
}

std::optional<JsonValue> ReadListFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    JsonValue list;
    if (ReadJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), list) !=
            JsonReadError::None ||
        !list.IsObject())
        return std::nullopt;
    return list;
}

std::string LocalizedText(const JsonObject& item, std::string_view idKey)
{
    const std::optional<int> id = HandlerParams::Integer(item, idKey);
    return id ? Utf8(StringTable::GetString(*id)) : std::string();
}

}  // namespace

void SensorHandler::getDeviceQuickStartList(const JsonObject&, JSONRPCResponse& reply)
{
    reply.result = JsonArray();
    const std::string bundle = FileAdapter::getBundleResourcesPath();
    const std::optional<JsonValue> list = ReadListFile(bundle + "/quickStart.json");
    if (!list)
        return;
    const JsonArray* groups = HandlerParams::Array(list->AsObject(), "QuickStart");
    if (groups == nullptr)
        return;
    const std::string labsFolder = bundle + "/Assets/Experiments/Quick Start Labs/";
    const QVector<Drosk::IInterface*> interfaces = Hardware().GetInterfaces();
    const auto hasInterfaceOfType = [&interfaces](int type) {
        for (const Drosk::IInterface* interface : interfaces)
            if (interface != nullptr && interface->GetType() == type)
                return true;
        return false;
    };
    const auto hasSensorOnModelVariant = [this](int variant) {
        for (const QLSSensor* record : Shim().GetSensorRecords()) {
            const Drosk::IInterface* interface = record->sensor != nullptr ? record->sensor->GetInterface() : nullptr;
            if (interface != nullptr && interface->GetAccessoryType() == variant)
                return true;
        }
        return false;
    };

    std::vector<std::string> taken;
    JsonArray labs;
    for (const JsonValue& groupValue : *groups) {
        const JsonObject& group = groupValue.AsObject();
        const std::optional<int> deviceId = HandlerParams::Integer(group, "DeviceID");
        if (!deviceId)
            continue;
        const int d = *deviceId;
        if (!IsUncheckedDevice(d) && !Shim().HasSensorOnInterfaceType(d) && !hasInterfaceOfType(d))
            continue;
        const JsonArray* items = HandlerParams::Array(group, "Items");
        if (items == nullptr)
            continue;
        for (const JsonValue& itemValue : *items) {
            const JsonObject& item = itemValue.AsObject();
            const std::string* fileName = HandlerParams::Text(item, "ExperimentsFileName");
            if (fileName == nullptr)
                continue;
            // A lab is a plain file of the labs folder; a name that would
            // lead out of it is never looked at.
            if (const char* refusal = StagingFileResolver::RefusalOfPlainName(QString::fromStdString(*fileName))) {
                qWarning("SensorHandler::getDeviceQuickStartList: lab file name refused (%s)", refusal);
                continue;
            }
            const std::string fullPath = labsFolder + *fileName;
            if (std::find(taken.begin(), taken.end(), fullPath) != taken.end())
                continue;
            if (const std::optional<int> sensor = HandlerParams::Integer(item, "SensorConstraint");
                sensor && !Shim().HasSensorOfType(*sensor, d))
                continue;
            if (const std::optional<int> measurement = HandlerParams::Integer(item, "MeasurementConstraint");
                measurement && !Shim().HasSensorWithMeasurement(d, *measurement))
                continue;
            if (const std::optional<int> variant = HandlerParams::Integer(item, "AccessoryType");
                d == kAccessoryGroup && variant && !hasSensorOnModelVariant(*variant))
                continue;
            taken.push_back(fullPath);
            std::string title = LocalizedText(item, "TitleStringID");
            if (const std::string* fallback = HandlerParams::Text(item, "Title"); title.empty() && fallback != nullptr)
                title = *fallback;
            const std::string tooltip = LocalizedText(item, "DescStringID");
            if (!FileManager::exists(fullPath))
                continue;
            JsonObject lab{{"fileName", *fileName}, {"fullFilePath", fullPath}, {"title", title}, {"deviceID", d}};
            if (!tooltip.empty())
                lab["tooltip"] = tooltip;
            labs.emplace_back(std::move(lab));
        }
    }
    reply.result = std::move(labs);
}

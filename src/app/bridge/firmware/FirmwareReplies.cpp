#include "app/bridge/firmware/FirmwareReplies.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/DeviceIdNumber.h"
#include "updates/QuarvoFirmwareDevice.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

using HandlerParams::Utf8;

// Boot loaders of these firmware types answer with their own version, not
// the firmware's, so the firmware counts as absent.
constexpr std::array<int, 3> kBootLoaderReportingTypes{33, 36, 41};
constexpr std::array<quint32, 3> kZpxDeviceTypes{15, 16, 17};
constexpr int kFirmwareConnectionWireless = 1;
constexpr int kFirmwareConnectionWired = 2;
constexpr int kFirmwareProgressComplete = 100;

struct FirmwareMajorMinor {
    int major = 0;
    int minor = 0;

    // Wide enough for any pair a device reports.
    qint64 Packed() const { return static_cast<qint64>(major) * 0x10000 + minor; }
    std::string Text() const { return std::to_string(major) + '.' + std::to_string(minor); }
};

FirmwareMajorMinor FirmwareMajorMinorOf(const FirmwareVersion& version)
{
    return {version[0], version[1]};
}

FirmwareMajorMinor InstalledFirmwareVersionOf(const FirmwareComponent& component)
{
    const bool bootLoaderVersion =
        component.bootMode
        && std::find(kBootLoaderReportingTypes.begin(), kBootLoaderReportingTypes.end(), component.type)
               != kBootLoaderReportingTypes.end();
    return bootLoaderVersion ? FirmwareMajorMinor{} : FirmwareMajorMinorOf(component.current);
}

JsonArray FirmwareInfoList(const FirmwareDeviceView& device)
{
    JsonArray list;
    for (auto component = device.components.crbegin(); component != device.components.crend(); ++component) {
        const FirmwareMajorMinor installed = InstalledFirmwareVersionOf(*component);
        const FirmwareMajorMinor latest = FirmwareMajorMinorOf(component->latest);
        const qint64 current = installed.Packed();
        const qint64 low = FirmwareMajorMinorOf(component->optionalLow).Packed();
        const qint64 high = FirmwareMajorMinorOf(component->optionalHigh).Packed();
        const bool hasUpgrade = latest.Packed() > current;
        const bool isOptional = low != 0 && current >= low && (high == 0 || current <= high);
        if (!device.forced && !hasUpgrade)
            continue;
        JsonObject info{
            {"name", Utf8(component->label)},
            {"currentVersion", installed.Text()},
            {"latestVersion", latest.Text()},
            {"wirelessConnection", component->bleOnly ? 1 : 0},
            {"isOptional", isOptional},
            {"hasUpgrade", hasUpgrade},
        };
        list.emplace_back(std::move(info));
    }
    return list;
}

bool MatchesFirmwareDeviceId(const FirmwareDeviceView& device, double deviceId)
{
    return deviceId == -1 || deviceId == static_cast<double>(ParseDeviceIdNumber(device.name));
}

}  // namespace

FirmwareInterfaceChoice ChooseFirmwareInterface(const QVector<FirmwareDeviceView>& devices, double deviceId)
{
    for (int j = 0; j < devices.size(); ++j) {
        const FirmwareDeviceView& device = devices[j];
        if (device.state == FirmwareDeviceFinished || device.state == FirmwareDeviceDeclined
            || !MatchesFirmwareDeviceId(device, deviceId))
            continue;
        JsonArray list = FirmwareInfoList(device);
        if (list.empty())
            continue;
        JsonObject object{
            {"id", j},
            {"connectionType", device.wireless ? kFirmwareConnectionWireless : kFirmwareConnectionWired},
            {"firmwareInfoList", std::move(list)},
        };
        return {JsonArray{JsonValue(std::move(object))}, device.id};
    }
    return {};
}

JsonArray ZpxInterfaceReply(const QVector<FirmwareDeviceView>& devices)
{
    const auto zpx = std::find_if(devices.begin(), devices.end(), [](const FirmwareDeviceView& device) {
        return std::find(kZpxDeviceTypes.begin(), kZpxDeviceTypes.end(), device.typeId) != kZpxDeviceTypes.end();
    });
    if (zpx == devices.end())
        return {};
    const FirmwareComponent component = zpx->components.isEmpty() ? FirmwareComponent{} : zpx->components.first();
    return {JsonObject{
        {"name", Utf8(component.label)},
        {"currentVersion", InstalledFirmwareVersionOf(component).Text()},
    }};
}

JsonObject FirmwareProgressReply(FirmwareProgressState state, int progress, const QString& statusText)
{
    const bool running = state == FirmwareProgressState::Running;
    JsonObject reply{
        {"id", 1},
        {"method", "FirmwareUpdaterManager::updateFirmware"},
        {"status", running ? "RUNNING" : "FINISHED"},
        {"currentProgress", state == FirmwareProgressState::NoDevice ? kFirmwareProgressComplete : progress},
        {"maxProgress", kFirmwareProgressComplete},
        {"message", ""},
        {"firmwareInfo", Utf8(statusText)},
    };
    if (state == FirmwareProgressState::Failed)
        reply.emplace("error", 1);
    return reply;
}

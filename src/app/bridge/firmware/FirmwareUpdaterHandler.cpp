#include "app/bridge/firmware/FirmwareUpdaterHandler.h"

#include "app/bridge/firmware/FirmwareDeviceView.h"
#include "app/bridge/firmware/FirmwareReplies.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/DeviceIdNumber.h"
#include "core/events/ZDelegate.h"
#include "updates/QuarvoFirmwareManager.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

using FirmwareStatusDelegate =
    ZOneArgDelegate<FirmwareUpdaterHandler, FirmwareUpdaterHandler, QuarvoFirmwareUpgradeStatusEventArgs&>;

constexpr int kFirmwareAnyDeviceId = -1;
constexpr int kFirmwareNoInterfaceId = 0;
constexpr int kNoCurrentFirmwareDevice = 0;

// A device id number the page gave: numbers count without their fraction;
// anything else is the method's default.
double FirmwareRequestedIdNumber(const JsonObject& params, std::string_view key, double absent)
{
    const std::optional<double> number = HandlerParams::Number(params, key);
    return number ? std::trunc(*number) : absent;
}

struct FirmwareMethodEntry {
    std::string_view name;
    JsonValue (*call)(FirmwareUpdaterHandler& handler, const JsonObject& params);
};

constexpr FirmwareMethodEntry kFirmwareMethods[] = {
    {"getInterfaces",
     [](FirmwareUpdaterHandler& h, const JsonObject& p) {
         return h.GetInterfaces(FirmwareRequestedIdNumber(p, "deviceId", kFirmwareAnyDeviceId));
     }},
    {"getZpxInterface", [](FirmwareUpdaterHandler& h, const JsonObject&) { return h.GetZpxInterface(); }},
    {"updateFirmware",
     [](FirmwareUpdaterHandler& h, const JsonObject& p) {
         return h.UpdateFirmware(HandlerParams::Flag(p, "updateRequestedByUser").value_or(false));
     }},
    {"getUpdateFirmwareProgress",
     [](FirmwareUpdaterHandler& h, const JsonObject&) { return h.GetUpdateFirmwareProgress(); }},
    {"ignoreUpdates", [](FirmwareUpdaterHandler& h, const JsonObject&) { return h.IgnoreUpdates(); }},
    {"updateCurrentStateForDevice",
     [](FirmwareUpdaterHandler& h, const JsonObject& p) {
         return h.UpdateCurrentStateForDevice(FirmwareRequestedIdNumber(p, "interfaceId", kFirmwareNoInterfaceId));
     }},
};

JsonValue UnrecognizedFirmwareCommand()
{
    return JsonObject{{"error", JsonObject{{"code", -1}, {"message", "Unrecognized Command"}}}};
}

}  // namespace

void FirmwareUpdaterHandler::OnDispatch(const JSONRPCRequest& request, HandlerCallback out)
{
    // Made once whichever pooled worker comes first; lives as long as the
    // manager, which is never deleted.
    static FirmwareUpdaterHandler handler(QuarvoFirmwareManager::Instance());
    handler.DoWork(request, out);
}

FirmwareUpdaterHandler::FirmwareUpdaterHandler(QuarvoFirmwareManager& manager) : m_manager(manager)
{
    // The event ignores a second delegate of the same target and member.
    m_manager.StatusEvent.AddHandler(FirmwareStatusDelegate(this, &FirmwareUpdaterHandler::OnUpgradeStatus));
}

FirmwareUpdaterHandler::~FirmwareUpdaterHandler()
{
    // Here rather than in the base: the event is raised on the update thread.
    m_manager.StatusEvent.RemoveHandler(FirmwareStatusDelegate(this, &FirmwareUpdaterHandler::OnUpgradeStatus));
}

void FirmwareUpdaterHandler::DoWork(const JSONRPCRequest& request, HandlerCallback& out)
{
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    const std::string* name = request.MethodName();
    const auto entry = name == nullptr ? std::end(kFirmwareMethods)
                                       : std::find_if(std::begin(kFirmwareMethods), std::end(kFirmwareMethods),
                                                      [name](const FirmwareMethodEntry& e) { return e.name == *name; });
    if (entry == std::end(kFirmwareMethods)) {
        // Standard output carries the replies of the headless host, so the
        // line goes to the log.
        const std::string method = name != nullptr ? *name : std::to_string(std::get<std::int32_t>(request.method));
        qWarning("!!!!!!!!!!!!! Unsupported Handler Function: %s:%s", request.object.c_str(), method.c_str());
        reply.result = UnrecognizedFirmwareCommand();
    } else {
        static const JsonObject noParams;
        reply.result = entry->call(*this, request.params.IsObject() ? request.params.AsObject() : noParams);
    }
    reply.SendResponse(out);
}

JsonValue FirmwareUpdaterHandler::GetInterfaces(double deviceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    FirmwareInterfaceChoice choice = ChooseFirmwareInterface(TakeFirmwareDeviceViews(m_manager), deviceId);
    if (choice.deviceId != kNoCurrentFirmwareDevice)
        m_currentDeviceId = choice.deviceId;
    return std::move(choice.result);
}

JsonValue FirmwareUpdaterHandler::GetZpxInterface()
{
    return ZpxInterfaceReply(TakeFirmwareDeviceViews(m_manager));
}

JsonValue FirmwareUpdaterHandler::UpdateFirmware(bool updateRequestedByUser)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress = 0;
    m_updateFailed = false;
    m_updatingDeviceId = kNoCurrentFirmwareDevice;
    if (m_currentDeviceId != kNoCurrentFirmwareDevice) {
        m_manager.WithDevice(m_currentDeviceId, [this, updateRequestedByUser](QuarvoFirmwareDevice& device) {
            if (updateRequestedByUser)
                device.SetForced(true);
            device.SetUpdateState(FirmwareDeviceUpdateDue);
            m_updatingDeviceId = device.GetId();
        });
    }
    return ProgressLocked();
}

JsonValue FirmwareUpdaterHandler::GetUpdateFirmwareProgress()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ProgressLocked();
}

JsonValue FirmwareUpdaterHandler::ProgressLocked()
{
    int state = FirmwareDeviceRegistered;
    const bool present = m_currentDeviceId != kNoCurrentFirmwareDevice
                         && m_manager.WithDevice(m_currentDeviceId, [&state](const QuarvoFirmwareDevice& device) {
                                state = device.GetUpdateState();
                            });
    FirmwareProgressState progress = FirmwareProgressState::Running;
    if (!present)
        progress = m_updateFailed ? FirmwareProgressState::Failed : FirmwareProgressState::NoDevice;
    else if (state == FirmwareDeviceFinished)
        progress = FirmwareProgressState::Finished;
    else if (state == FirmwareDeviceFailed)
        progress = FirmwareProgressState::Failed;
    if (progress != FirmwareProgressState::Running) {
        m_currentDeviceId = kNoCurrentFirmwareDevice;
        m_updateFailed = false;
    }
    return FirmwareProgressReply(progress, m_progress, m_statusText);
}

JsonValue FirmwareUpdaterHandler::IgnoreUpdates()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_currentDeviceId != kNoCurrentFirmwareDevice) {
        m_manager.WithDevice(m_currentDeviceId,
                             [](QuarvoFirmwareDevice& device) { device.SetUpdateState(FirmwareDeviceDeclined); });
        m_currentDeviceId = kNoCurrentFirmwareDevice;
    }
    return true;
}

JsonValue FirmwareUpdaterHandler::UpdateCurrentStateForDevice(double interfaceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_manager.VisitDevices([this, interfaceId](QuarvoFirmwareDevice& device) {
        if (static_cast<double>(ParseDeviceIdNumber(device.GetName())) != interfaceId)
            return true;
        if (device.GetUpdateState() == FirmwareDeviceDeclined) {
            device.SetUpdateState(FirmwareDeviceAwaitingConsent);
            return false;
        }
        m_currentDeviceId = kNoCurrentFirmwareDevice;
        return true;
    });
    return true;
}

void FirmwareUpdaterHandler::OnUpgradeStatus(QuarvoFirmwareUpgradeStatusEventArgs& args)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress = std::max(m_progress, args.progress);
    m_statusText = args.componentLabel;
    if (args.finished && args.deviceId != kNoCurrentFirmwareDevice && args.deviceId == m_updatingDeviceId)
        m_updateFailed = args.failed;
}

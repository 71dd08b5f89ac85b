#pragma once

#include "app/bridge/firmware/FirmwareUpdaterHandler.h"
#include "app/support/RecordedReplies.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/support/FirmwareFakes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AppTestSupport {

// What a registered device reports to the firmware handler.
struct FirmwareDeviceSpec {
    QString name;
    QVector<FirmwareComponent> components;
    int productId = 2;
    int state = FirmwareDeviceRegistered;
    bool forced = false;
    bool wireless = false;
};

// A labelled component at major.minor versions.
inline FirmwareComponent LabeledComponent(const char* label, int type, int currentMajor, int currentMinor,
                                          int latestMajor, int latestMinor)
{
    FirmwareComponent component =
        MakeComponent(type, {currentMajor, currentMinor, 0, 0}, {latestMajor, latestMinor, 0, 0});
    component.label = QString::fromUtf8(label);
    return component;
}

// A firmware manager whose devices the test registers through fake USB
// drivers (no hardware; update flows the test scripts), and a firmware
// handler over it. No GoogleTest in here: the fuzz target uses it too.
class FirmwareHandlerRig {
    // First, so that the drivers outlive the devices that point at them.
    std::vector<std::unique_ptr<FakeFirmwareUsb>> m_drivers;

public:
    FirmwareHandlerRig() : manager(&probe, &flows), handler(manager) {}

    // A device arrives on the cable under the ids and the hardware manager
    // tells the firmware manager of it; its driver, or null when the manager
    // did not take it.
    FakeFirmwareUsb* Plug(int productId, int vendorId = 0x0945)
    {
        m_drivers.push_back(std::make_unique<FakeFirmwareUsb>(productId, 1, vendorId));
        FakeFirmwareUsb* usb = m_drivers.back().get();
        probe.Answer(usb, {});
        return manager.AddDevice(usb, nullptr) ? usb : nullptr;
    }

    // Registers the device as the hardware manager would and gives it the
    // spec's name, components, state and flags; null when the manager did not
    // take it.
    QuarvoFirmwareDevice* Register(const FirmwareDeviceSpec& spec)
    {
        FakeFirmwareUsb* usb = Plug(spec.productId);
        if (usb == nullptr)
            return nullptr;
        QuarvoFirmwareDevice* device = manager.FindDeviceByDriver(usb);
        if (device == nullptr)
            return nullptr;
        device->SetName(spec.name);
        device->SetComponents(spec.components);
        device->SetUpdateState(spec.state);
        device->SetForced(spec.forced);
        device->SetWireless(spec.wireless);
        return device;
    }

    // Takes the device away as its driver's removal does.
    void Unplug(const QuarvoFirmwareDevice& device) { manager.RemoveDevice(device.GetUsbDriver(), nullptr); }

    // One step of the connection poll, on the calling thread.
    void Step() { manager.ProcessPendingDevice(listener); }

    // The request as the page sends it; its "result", or nothing unless
    // exactly one reply came, readable, answering the request's id.
    std::optional<JsonValue> Send(const JSONRPCRequest& request)
    {
        std::vector<HandlerArgs> replies;
        HandlerCallback out(std::make_unique<RecordedReplies>(replies));
        handler.DoWork(request, out);
        JsonValue reply;
        if (replies.size() != 1 || ReadJson(replies[0].replyText, reply) != JsonReadError::None || !reply.IsObject())
            return std::nullopt;
        const JsonObject& fields = reply.AsObject();
        const auto id = fields.find("responseId");
        const auto result = fields.find("result");
        if (id == fields.end() || id->second != JsonValue(request.requestId) || result == fields.end())
            return std::nullopt;
        return result->second;
    }

    std::optional<JsonValue> Call(const std::string& method, JsonValue params = JsonObject())
    {
        JSONRPCRequest request;
        request.jsonrpc = "2.0";
        request.requestId = "req-" + method;
        request.object = "FirmwareUpdaterHandler";
        request.method = method;
        request.params = std::move(params);
        return Send(request);
    }

    FakeFirmwareProbe probe;
    FakeFirmwareFlows flows;
    RecordingUsbListener listener;
    QuarvoFirmwareManager manager;
    FirmwareUpdaterHandler handler;
};

}  // namespace AppTestSupport

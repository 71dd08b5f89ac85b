// A page request to the firmware handler from outside: the bytes as a whole
// request (whatever object it names), or, when they are no request, as the
// params of each of the handler's methods and of an unknown one. The handler
// works on a manager holding a few devices of every kind it reports; every
// request must get exactly one readable reply with its own id.
#include "app/bridge/firmware/FirmwareHandlerRig.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <string_view>

namespace {

using AppTestSupport::FirmwareHandlerRig;
using AppTestSupport::LabeledComponent;

void RegisterFirmwareFuzzDevices(FirmwareHandlerRig& rig)
{
    FirmwareComponent boot = LabeledComponent("Boot", 33, 3, 1, 2, 0);
    boot.bootMode = true;
    FirmwareComponent optional = LabeledComponent("Radio", 2, 1, 2, 1, 4);
    optional.optionalLow = {1, 0, 0, 0};
    optional.bleOnly = true;
    rig.Register({"KV-TEMP 100200", {LabeledComponent("Main", 1, 1, 0, 2, 0), optional}, 2});
    rig.Register({"USB:2", {boot}, 15, FirmwareDeviceDeclined});
    rig.Register({"KV-TEMP 300400", {optional}, 16, FirmwareDeviceRegistered, true, true});
}

void RequireOneReply(FirmwareHandlerRig& rig, const JSONRPCRequest& request)
{
    if (!rig.Send(request))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    static const bool environment = (FuzzSupport::EnsureEnvironment(), true);
    static_cast<void>(environment);
    FirmwareHandlerRig rig;
    RegisterFirmwareFuzzDevices(rig);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JSONRPCRequest request;
    if (ReadJSONRPCRequest(text, request)) {
        RequireOneReply(rig, request);
        // Twice, so that a device the first made current is worked on.
        RequireOneReply(rig, request);
        return 0;
    }
    request = JSONRPCRequest();
    request.object = "FirmwareUpdaterHandler";
    if (ReadJson(text, request.params) != JsonReadError::None)
        request.params = JsonValue();
    for (const char* method : {"getInterfaces", "getZpxInterface", "updateFirmware", "getUpdateFirmwareProgress",
                               "updateCurrentStateForDevice", "ignoreUpdates", "getUpdateFirmwareProgress", "x"}) {
        request.method = std::string(method);
        request.requestId = method;
        RequireOneReply(rig, request);
    }
    return 0;
}

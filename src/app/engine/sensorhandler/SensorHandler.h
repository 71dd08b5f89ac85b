#pragma once

#include "app/bridge/JsonValue.h"

class ZDatasheetDatabase;

namespace Drosk {
class IInterface;
struct DeviceRecord;
}  // namespace Drosk

// The sensor handler answers the page's sensor requests on the data-engine
// thread. Its device-information builders describe a wireless device for
// the page's device list: one family of keys for a connected interface and
// for a device only seen advertising, so that one list holds both.
class SensorHandler {
public:
    // The object of a connected interface; asks the interface for its
    // firmware, update, battery and log state every time.
    static JsonObject makeInterfaceInfo(int deviceIdNumber, Drosk::IInterface& interface);
    // The object of a device seen advertising; whether its type logs comes
    // from the datasheets given (the process's when null).
    static JsonObject makeDiscoveredDeviceInfo(const Drosk::DeviceRecord& device,
                                               const ZDatasheetDatabase* datasheets = nullptr);
};

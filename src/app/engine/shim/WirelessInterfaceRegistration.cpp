#include "app/engine/shim/WirelessInterfaceRegistration.h"

#include "hardware/bluetooth/BLEInterfaceMatcher.h"
#include "hardware/bluetooth/interface/BLEInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"

namespace {
constexpr int FirstWirelessType = 1024;
constexpr int LastWirelessType = 1279;
}  // namespace

void RegisterWirelessInterfacesWithManager()
{
    QuarvoHardware::RegisterInterfaceMaker(
        FirstWirelessType, LastWirelessType, [](int type, int subtype) -> QuarvoInterface* {
            QuarvoHardware* hardware = QuarvoHardware::Instance();
            if (hardware == nullptr)
                return nullptr;
            // The manager takes the interface it is handed.
            return new BLEInterface(type, subtype, InterfaceEnvironment{hardware, &ZDatasheetDatabase::Instance()});
        });
    // A wireless device that may be a saved interface is matched first.
    BLEInterfaceMatcher::InstallMaker();
}

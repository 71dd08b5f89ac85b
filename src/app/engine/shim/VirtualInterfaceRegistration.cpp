#include "app/engine/shim/VirtualInterfaceRegistration.h"

#include "hardware/bluetooth/interfaces/StandardBLEInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/virtual/VirtualInterfaces.h"

void RegisterVirtualInterfacesWithManager()
{
    const RegisterInterfaceMaker registerWithManager = [](int interfaceType, VirtualInterfaceMaker maker) {
        QuarvoHardware::RegisterInterfaceMaker(
            interfaceType, interfaceType, [maker = std::move(maker)](int, int) -> QuarvoInterface* {
                QuarvoHardware* hardware = QuarvoHardware::Instance();
                if (hardware == nullptr)
                    return nullptr;
                const InterfaceEnvironment environment{hardware, &ZDatasheetDatabase::Instance()};
                // The manager takes the interface it is handed.
                return maker(environment, hardware->IsLoading()).release();
            });
    };
    RegisterVirtualInterfaces(registerWithManager);
    registerWithManager(StandardBLEInterface::InterfaceType, [](InterfaceEnvironment environment, bool) {
        return std::make_unique<StandardBLEInterface>(StandardBLEInterface::InterfaceType, environment);
    });
}

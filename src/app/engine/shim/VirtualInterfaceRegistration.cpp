/*
 * Hands two groups of interface makers to the hardware manager through one adapter, which turns a
 * maker taking an environment into the callback form the manager registers.
 */
#include "app/engine/shim/VirtualInterfaceRegistration.h"

#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/virtual/VirtualInterfaces.h"
#include "hardware/wired/sensorbus/digital/DigitalAdapterRegistration.h"

void RegisterVirtualInterfacesWithManager()
{
    const RegisterInterfaceMaker withManager = [](int interfaceType, VirtualInterfaceMaker maker) {
        // The type is passed as both ends of the range, so each maker serves exactly one type.
        QuarvoHardware::RegisterInterfaceMaker(
            interfaceType, interfaceType, [maker = std::move(maker)](int, int) -> QuarvoInterface* {
                // Looked up when an interface is made, not at registration, so the loading state
                // is current.
                QuarvoHardware* hardware = QuarvoHardware::Instance();
                if (hardware == nullptr)
                    return nullptr;
                const InterfaceEnvironment environment{hardware, &ZDatasheetDatabase::Instance()};
                // The manager takes the interface it is handed.
                return maker(environment, hardware->IsLoading()).release();
            });
    };
    RegisterVirtualInterfaces(withManager);
    RegisterDigitalAdapter(withManager);
}

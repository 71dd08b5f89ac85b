/*
 * Gives the hardware manager a maker for each interface type handled here, all passed through one
 * adapter that turns a maker returning an owning pointer into one returning a raw pointer. The
 * adapter looks up the manager, the datasheets and the loading state when a maker runs, so
 * registration can come before the manager exists.
 */
#include "app/engine/shim/InterfaceMakerRegistration.h"

#include "hardware/bluetooth/interfaces/StandardBLEInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/virtual/VirtualInterfaces.h"
#include "hardware/wired/balance/BalanceInterfaces.h"
#include "hardware/wired/older/OlderInterfaces.h"
#include "hardware/wired/sensorbus/digital/DigitalAdapterRegistration.h"

void RegisterInterfaceMakersWithManager()
{
    const RegisterInterfaceMaker registerWithManager = [](int interfaceType, VirtualInterfaceMaker maker) {
        QuarvoHardware::RegisterInterfaceMaker(
            interfaceType, interfaceType, [maker = std::move(maker)](int, int) -> QuarvoInterface* {
                QuarvoHardware* hardware = QuarvoHardware::Instance();
                // Without a manager there is no environment to build, so the maker is not called
                // and the result is null.
                if (hardware == nullptr)
                    return nullptr;
                const InterfaceEnvironment environment{hardware, &ZDatasheetDatabase::Instance()};
                // The manager takes the interface it is handed.
                return maker(environment, hardware->IsLoading()).release();
            });
    };
    RegisterVirtualInterfaces(registerWithManager);
    RegisterBalanceInterfaces(registerWithManager);
    RegisterOlderInterfaces(registerWithManager);
    RegisterDigitalAdapter(registerWithManager);
    // This maker ignores the loading flag.
    registerWithManager(StandardBLEInterface::InterfaceType, [](InterfaceEnvironment environment, bool) {
        return std::make_unique<StandardBLEInterface>(StandardBLEInterface::InterfaceType, environment);
    });
}

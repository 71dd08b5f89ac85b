/*
 * Registers one maker for each interface type and stores the two serial probes as plain function
 * pointers.
 */
#include "hardware/wired/older/OlderInterfaces.h"

#include "hardware/wired/SerialInterfaceProbes.h"
#include "hardware/wired/older/Kv300Driver.h"
#include "hardware/wired/older/Kv300Interface.h"
#include "hardware/wired/older/Kv710Interface.h"
#include "hardware/wired/older/Kv710SerialDriver.h"

void RegisterOlderInterfaces(const RegisterInterfaceMaker& registerMaker)
{
    // The maker ignores its second argument and builds a new interface on each call, owned by the
    // caller.
    registerMaker(Kv710Interface::kType, [](InterfaceEnvironment environment, bool) {
        return std::make_unique<Kv710Interface>(environment);
    });
    registerMaker(Kv300Interface::kType, [](InterfaceEnvironment environment, bool) {
        return std::make_unique<Kv300Interface>(environment);
    });
    // The accessors return references, so these assignments replace whatever probes were set
    // before.
    SerialInterfaceProbes::Kv710SerialDriverProbe() = &Kv710SerialDriver::ProbePort;
    SerialInterfaceProbes::Kv300DriverConnect() = &Kv300Driver::ConnectPort;
}

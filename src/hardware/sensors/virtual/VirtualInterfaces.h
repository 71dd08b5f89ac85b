#pragma once

#include "hardware/sensors/QuarvoInterface.h"

#include <functional>
#include <memory>

// Makes the interface of one type for the hardware manager; restoring is set
// while the manager rebuilds it from saved hardware settings.
using VirtualInterfaceMaker =
    std::function<std::unique_ptr<QuarvoInterface>(InterfaceEnvironment environment, bool restoring)>;
using RegisterInterfaceMaker = std::function<void(int interfaceType, VirtualInterfaceMaker maker)>;

// Hands the manager's registry the makers of the interfaces without a
// device of their own: the computer's built-in sensors (type 23, over the
// platform's on-board devices) and the stress-strain pairing (type 30).
void RegisterVirtualInterfaces(const RegisterInterfaceMaker& registerMaker);

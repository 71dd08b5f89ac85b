#pragma once

// Gives the USB cable managers, which the hardware manager makes at its
// start, the machine's USB bus (libusb) and the link controller's image
// from the firmware folder, and registers the makers of the wired
// interfaces with the manager, each made with the process's manager and
// datasheets. Call before the manager is made.
void InstallWiredInterfacesWithManager();

namespace Platform {
class UsbBus;
}  // namespace Platform

// The bus the cable managers use in place of the machine's, for a program
// that runs over simulated devices; null, the default, keeps the machine's.
// Set before the engine starts; not owned, and it must outlive the engine.
void UseCableBusInPlaceOfMachines(Platform::UsbBus* bus);

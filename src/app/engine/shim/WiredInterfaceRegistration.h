#pragma once

// Gives the USB cable managers, which the hardware manager makes at its
// start, the machine's USB bus (libusb) and the link controller's image
// from the firmware folder, and registers the makers of the wired
// interfaces with the manager, each made with the process's manager and
// datasheets. Call before the manager is made.
void InstallWiredInterfacesWithManager();

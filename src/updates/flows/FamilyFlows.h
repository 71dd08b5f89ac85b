#pragma once

#include <QtCore/QString>

class FirmwareFlowRun;

// The update flow of each device family, one visit each: true when the
// device is done for now (finished or failed), false when it was switched
// into a boot loader or restarted and is expected back. Before a flow
// switches a device into a boot loader it loads the image the boot loader
// will be given, so a missing or broken file leaves the device running its
// firmware.
namespace FirmwareFlows {

// Types 10, 11, 256, the VorrelLink with a first-generation component and
// the Cablet from 2.0 on: the device's own boot loader from 0x3000.
bool UpdateByBootLoader(FirmwareFlowRun& run);
// Type 2: the boot-loader flow from 2.0 on, else the manufacturing
// programmer in RAM, the programmable logic and the firmware in RAM.
bool UpdateCablet(FirmwareFlowRun& run);
// Types 3 and 0x2131, the older handheld logger and its bare controller.
bool UpdateTrevaxo(FirmwareFlowRun& run);
// Type 5: the configuration EEPROM, which the device copies by itself.
bool UpdateAmpbay(FirmwareFlowRun& run);
// Type 6, the handheld logger: power manager, logic configuration and main
// firmware through its extended boot loader, then on its return the
// datasheets.
bool UpdateQvxLogger(FirmwareFlowRun& run);
// Types 12 and 14, the universal interfaces.
bool UpdateNxInterface(FirmwareFlowRun& run);
// Cypress boot loaders: types 13, 15, 16, 33 and the VorrelLink with a
// second-generation component; then the Bluetooth module's stage.
bool UpdateCypressDevice(FirmwareFlowRun& run);
// Type 17, and type 32 with a second-generation first component: the main
// processor, then the BLE chip behind it.
bool UpdateBleBridgeDevice(FirmwareFlowRun& run);
// BLE device types 1024 to 1279: over the radio the BLE chip (component
// 0); behind the USB bridge the bridge (component 1) in its boot loader,
// then the chip through its ROM boot loader.
bool UpdateWirelessSensor(FirmwareFlowRun& run);

// The classic Bluetooth module behind the wired link: its firmware from
// the file in the firmware folder, and its settings with a name made from
// the template and its address. True when done.
bool UpdateBluetoothModuleFirmware(FirmwareFlowRun& run, const QString& file);
bool UpdateBluetoothModuleSettings(FirmwareFlowRun& run, const QString& nameTemplate);
// The handheld logger's copy of the shipped datasheets; false when any
// file failed.
bool WriteQvxDatasheets(FirmwareFlowRun& run);

}  // namespace FirmwareFlows

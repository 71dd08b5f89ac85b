#pragma once

class IWiredDeviceQueries;
class QuarvoFirmwareDevice;
class FirmwareTable;

// The component detection of a device reached over its USB driver alone,
// by the USB ids and the answers of the device. Both leave the device as
// they found it when a question fails (false). The BLE side of a wireless
// sensor is not read here.

// Sets the device's boot mode (and the logger's extended boot mode); for a
// wireless sensor with two components also the BLE chip's version.
bool DetectWiredBootMode(QuarvoFirmwareDevice& device, IWiredDeviceQueries& queries);

// Rebuilds the component list by the product table: which firmware types
// the product carries, at which versions, and its boot modes and wireless
// flag. The table gives the version of a component the device cannot report
// (the Trevaxo's logic). The caller completes the list from the table.
bool ReadWiredComponents(QuarvoFirmwareDevice& device, IWiredDeviceQueries& queries, const FirmwareTable& table);

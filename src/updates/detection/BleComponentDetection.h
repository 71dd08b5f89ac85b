#pragma once

class FirmwarePause;
class FirmwareTable;
class IBleDeviceQueries;
class IWiredDeviceQueries;
class QuarvoFirmwareDevice;

// The component detection of a device with a BLE driver: a wireless sensor
// reached over the radio alone, or behind its USB bridge, where the wired
// link is asked too. The BLE chip's record comes first (its firmware type is
// the device type, plus 256 for the second chip generation), then the USB
// bridge's record and the product's components. A version the chip cannot
// give behind a bridge reads 0.0: the chip may be blank, and its ROM boot
// loader is asked for the chip's id instead (the pause lets the chip restart
// after the question). False, leaving the device as it was, when the device
// cannot be asked or the blank chip is not one of ours; the caller completes
// the list from the table.
bool ReadBleComponents(QuarvoFirmwareDevice& device, IBleDeviceQueries& ble, IWiredDeviceQueries* wired,
                       const FirmwareTable& table, FirmwarePause& pause);

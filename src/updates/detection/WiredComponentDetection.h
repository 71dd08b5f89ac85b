#pragma once

#include <QtCore/QChar>
#include <QtCore/QVector>

#include "updates/IFirmwareQueries.h"
#include "updates/detection/IWiredDeviceQueries.h"

class FirmwareTable;
class QuarvoFirmwareDevice;
class UsbDriver;

// The component detection of a device reached over its USB driver, by the
// USB ids and the answers of the device. What fails (false) leaves the
// device as it was found.

// Sets the device's boot mode (and the logger's extended boot mode); for a
// wireless sensor with two components also the bridge's version.
bool DetectWiredBootMode(QuarvoFirmwareDevice& device, IWiredDeviceQueries& queries);

// A device's components as detection builds them, with the flags they
// imply; given to the device once every question was answered.
struct DetectedComponents {
    QVector<FirmwareComponent> components;
    bool bootMode = false;
    bool extendedBootMode = false;
    // Reached through a wireless bridge.
    bool wireless = false;

    void ApplyTo(QuarvoFirmwareDevice& device) const;
};

// What a wired device says of itself: the record each of its components is
// a copy of (version, build date, hardware generation) and its mode
// character. A device that is not asked (another vendor's id, the Kv710)
// gives an empty report.
struct WiredDeviceReport {
    FirmwareComponent record;
    IWiredDeviceQueries::DeviceInfo info;
    QChar mode;

    bool IsInBootLoader() const { return mode == QLatin1Char('B'); }
};

// False when the device does not answer.
bool ReadWiredReport(const UsbDriver& usb, IWiredDeviceQueries& queries, WiredDeviceReport& report);

// Appends the components the product carries by the product table and sets
// the boot modes where the product states them; the table gives the version
// of a component the device cannot report (the Trevaxo's logic). False when
// a question fails.
bool AddProductComponents(const UsbDriver& usb, const WiredDeviceReport& report, IWiredDeviceQueries& queries,
                          const FirmwareTable& table, DetectedComponents& detected);

// Rebuilds the component list of a device with a USB driver alone: its
// report, its product's components, its boot modes and wireless flag. The
// caller completes the list from the table.
bool ReadWiredComponents(QuarvoFirmwareDevice& device, IWiredDeviceQueries& queries, const FirmwareTable& table);

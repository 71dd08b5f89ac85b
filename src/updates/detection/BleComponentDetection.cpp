#include "updates/detection/BleComponentDetection.h"

#include <QtCore/QDebug>

#include "hardware/wired/usb/UsbDriver.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/detection/FirmwareBuildDate.h"
#include "updates/detection/IBleDeviceQueries.h"
#include "updates/detection/IWiredDeviceQueries.h"
#include "updates/detection/UsbIdentities.h"
#include "updates/detection/WiredComponentDetection.h"
#include "updates/programmer/FirmwarePause.h"

namespace {

constexpr int kSecondChipTypeOffset = 256;
constexpr int kBridgeTypeSecondGeneration = 40;
constexpr int kBridgeTypeFirstGeneration = 29;
constexpr int kBlankChipRestartMs = 1000;

// The chip generation the ROM boot loader's chip id gives; 0 for an id that
// is none of ours.
int ChipGenerationOfId(quint32 chipId)
{
    switch (chipId) {
    case 0x1002F000:
        return 2;
    case 0x80029000:
    case 0xB0029000:
        return 1;
    default:
        return 0;
    }
}

// The generation of a blank chip, asked of its ROM boot loader through the
// bridge; 0 (logged) when it cannot be told.
int BlankChipGeneration(IWiredDeviceQueries& wired, FirmwarePause& pause)
{
    const quint32 chipId = wired.GetBleChipId();
    if (chipId == 0) {
        qDebug().noquote() << QStringLiteral("Could not get CC26XX chip ID");
        return 0;
    }
    const int generation = ChipGenerationOfId(chipId);
    if (generation == 0) {
        qDebug().noquote() << QString::asprintf("Invalid Chip ID: 0x%08x", chipId);
        return 0;
    }
    pause.Pause(kBlankChipRestartMs);
    return generation;
}

// The BLE chip's record; false when the device cannot be asked or its chip
// not told. `wired` is null without a USB bridge.
bool ReadBleRecord(IBleDeviceQueries& ble, IWiredDeviceQueries* wired, bool bridgeInBootLoader,
                   FirmwarePause& pause, FirmwareComponent& record)
{
    int major = 0;
    int minor = 0;
    QString text;
    if (!ble.GetFirmwareVersion(major, minor, text) && !ble.GetFirmwareVersion(major, minor, text)) {
        // Behind a bridge a chip without firmware is still written.
        if (!wired)
            return false;
        major = minor = 0;
        text.clear();
    }
    const bool mayBeBlank = major == 0 && minor == 0 && wired && !bridgeInBootLoader;
    int generation = 0;
    if (mayBeBlank) {
        generation = BlankChipGeneration(*wired, pause);
        if (generation == 0)
            return false;
    } else {
        generation = ble.GetChipGeneration();
    }
    record = {};
    record.current = {major, minor, 0, 0};
    record.buildDate = FormatBuildDate(text);
    record.type = ble.GetDeviceTypeId() + (generation == 2 ? kSecondChipTypeOffset : 0);
    record.bleOnly = !wired;
    record.generation = generation;
    return true;
}

}  // namespace

bool ReadBleComponents(QuarvoFirmwareDevice& device, IBleDeviceQueries& ble, IWiredDeviceQueries* wired,
                       const FirmwareTable& table, FirmwarePause& pause)
{
    const UsbDriver* usb = device.GetUsbDriver();
    if (usb && !wired)
        return false;
    WiredDeviceReport report;
    if (usb && !ReadWiredReport(*usb, *wired, report))
        return false;
    const bool boot = report.IsInBootLoader();
    DetectedComponents detected;
    detected.components.append(FirmwareComponent());
    if (!ReadBleRecord(ble, usb ? wired : nullptr, boot, pause, detected.components.first()))
        return false;
    if (usb) {
        FirmwareComponent bridge = report.record;
        bridge.type = bridge.generation == 2 ? kBridgeTypeSecondGeneration : kBridgeTypeFirstGeneration;
        bridge.bootMode = boot;
        detected.components.append(bridge);
        detected.bootMode = boot;
        if (!AddProductComponents(*usb, report, *wired, table, detected))
            return false;
        detected.wireless = usb->GetConnectionType() == kUsbWirelessConnection;
    }
    detected.ApplyTo(device);
    return true;
}

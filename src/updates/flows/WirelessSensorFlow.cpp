// The wireless sensor's flow: over the radio its BLE chip is written
// through its own firmware; behind its USB bridge the bridge is written in
// its boot loader and the chip through its ROM boot loader.
#include "updates/flows/FamilyFlows.h"

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/flows/FirmwareFlowRun.h"
#include "updates/flows/WirelessChipImage.h"
#include "updates/programmer/QuadrinProgrammer.h"

namespace {

constexpr int kWirelessChip = 0;
constexpr int kWirelessBridge = 1;
constexpr int kSecondGeneration = 2;
// The first-generation chip of this sensor is reached in boot mode.
constexpr quint32 kWirelessBootModeType = 1029;

using ImageWindow = FirmwareFlowRun::ImageWindow;

ImageWindow ChipWindow(int generation)
{
    return generation == kSecondGeneration ? ImageWindow{0, 0xB0000, 0xFF} : ImageWindow{0, 0x20000, 0xFF};
}

ImageWindow BridgeWindow(int generation)
{
    return generation == kSecondGeneration ? ImageWindow{0xC000, 0x2000, 0xFF} : ImageWindow{0x2000, 0x6000, 0xFF};
}

bool IsDue(const FirmwareFlowRun& run, int k)
{
    const FirmwareComponent component = run.Component(k);
    return run.ComponentCount() > k
           && ((component.IsOutdated() && !component.IsOptionalUpdate()) || run.Device().IsForced());
}

bool IsBridgeDue(const FirmwareFlowRun& run)
{
    return run.ComponentCount() >= 2 && IsDue(run, kWirelessBridge);
}

bool UpdateOverBle(FirmwareFlowRun& run)
{
    QuarvoFirmwareDevice& device = run.Device();
    QuadrinProgrammer& programmer = run.Programmer();
    programmer.SetBleDriver(device.GetBleDriver());
    run.MarkComponent(kWirelessChip);
    const FirmwareComponent chip = run.Component(kWirelessChip);
    const bool secondGeneration = chip.generation == kSecondGeneration;
    if (!run.LoadComponent(kWirelessChip, ChipWindow(chip.generation)))
        return run.Fail(FirmwareFlowRun::FindFailure(chip.file));
    if (secondGeneration) {
        QByteArray image = programmer.GetImage();
        if (!TrimWirelessChipImage(image))
            return run.Fail(QString::asprintf("Firmware image size is incorrect: %d/%d", int(image.size()),
                                              kWirelessChipImageBytes));
        programmer.SetImageBytes(image);
    }
    device.SetUpdateState(FirmwareDeviceUpdateDue);
    if (!programmer.WriteFirmwareToBleModule(secondGeneration))
        return run.Fail(QStringLiteral("Failed to write firmware ") + chip.file + QStringLiteral(" to device"));
    return run.Finish(false);
}

// Normal mode: the chip through its ROM boot loader, once the bridge is
// current.
bool WriteChipThroughBridge(FirmwareFlowRun& run)
{
    QuarvoFirmwareDevice& device = run.Device();
    device.ReadFirmwareInfo();
    if (IsDue(run, kWirelessChip)) {
        run.SetRange(10, 100);
        run.MarkComponent(kWirelessChip);
        const FirmwareComponent chip = run.Component(kWirelessChip);
        if (!run.LoadComponent(kWirelessChip, ChipWindow(chip.generation)))
            return run.Fail(FirmwareFlowRun::FindFailure(chip.file));
        const bool bootMode = device.GetTypeId() == kWirelessBootModeType && chip.generation == 1;
        if (!run.Programmer().WriteCC26xxFirmware(bootMode))
            return run.Fail(QStringLiteral("Failed to write firmware ") + chip.file + QStringLiteral(" to device"));
        // The next poll step announces the device again.
        if (QuarvoFirmwareManager* manager = run.Manager())
            manager->SetPendingArrival(device.GetUsbDriver());
    }
    device.SetBridgeWritten(false);
    return run.Finish(false);
}

// Boot mode: the bridge, then back in normal mode for the chip when due.
bool WriteBridge(FirmwareFlowRun& run)
{
    QuarvoFirmwareDevice& device = run.Device();
    if (!run.WriteUniqueId())
        return run.Finish(true);
    if (run.ComponentCount() < 2)
        return run.Fail(QStringLiteral("No USBBridge firmware specified for this device"));
    run.SetRange(0, 10);
    run.MarkComponent(kWirelessBridge);
    const FirmwareComponent bridge = run.Component(kWirelessBridge);
    const bool secondGeneration = bridge.generation == kSecondGeneration;
    if (!run.LoadComponent(kWirelessBridge, BridgeWindow(bridge.generation)))
        return run.Fail(FirmwareFlowRun::FindFailure(bridge.file));
    QuadrinProgrammer& programmer = run.Programmer();
    const bool written =
        secondGeneration ? programmer.WriteFirmwareToUsbBridge() : programmer.WriteFirmwareToUsbBridgeGen1();
    if (!written)
        return run.Fail(FirmwareFlowRun::WriteFailure(bridge.file));
    if (!IsDue(run, kWirelessChip))
        return run.Finish(false);
    device.SetBridgeWritten(true);
    return false;
}

}  // namespace

namespace FirmwareFlows {

bool UpdateWirelessSensor(FirmwareFlowRun& run)
{
    QuarvoFirmwareDevice& device = run.Device();
    if (!device.GetUsbDriver())
        return UpdateOverBle(run);
    if (device.IsBootMode())
        return WriteBridge(run);
    if (!IsBridgeDue(run) || device.IsBridgeWritten())
        return WriteChipThroughBridge(run);
    const FirmwareComponent bridge = run.Component(kWirelessBridge);
    if (!run.LoadComponent(kWirelessBridge, BridgeWindow(bridge.generation)))
        return run.Fail(FirmwareFlowRun::FindFailure(bridge.file));
    return run.RestartInBootLoader();
}

}  // namespace FirmwareFlows

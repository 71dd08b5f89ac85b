// The flows of devices whose USB controller runs a program the flow loads
// into its RAM (the Cablet, the older handheld logger), and of the power
// link, which copies its configuration memory by itself.
#include "updates/flows/FamilyFlows.h"

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/detection/UsbIdentities.h"
#include "updates/flows/FirmwareFlowRun.h"
#include "updates/programmer/QuadrinProgrammer.h"

namespace {

constexpr quint32 kControllerRamBase = 0;
constexpr quint32 kControllerRamWindow = 0x30000;

constexpr int kCabletMainType = 1;
constexpr int kCabletProgrammerType = 2;
constexpr int kCabletLogicType = 3;
constexpr char kCabletProgrammerRuns = 'M';
constexpr FirmwareVersion kCabletBootLoaderFrom{2, 0, 0, 0};

constexpr int kTrevaxoMainType = 4;
constexpr int kTrevaxoBootProgrammerType = 5;
constexpr int kTrevaxoLogicType = 6;
constexpr int kTrevaxoEnterController = 'e';
constexpr int kTrevaxoStartFirmware = 'T';
constexpr quint32 kTrevaxoLogicVersionAddress = 0x3FFF;
const QString kTrevaxoLogicFailure = QStringLiteral("Failed to program Trevaxo CPLD.");

constexpr int kAmpbayType = 7;

bool LoadType(FirmwareFlowRun& run, int type)
{
    return run.LoadImage(run.PathOfType(type), kControllerRamBase, kControllerRamWindow, 0x00);
}

// The programmable logic's version as its configuration byte tells it:
// 0xA7 is 1.0, each step down a minor version up; other bytes say nothing.
void ReadTrevaxoLogicVersion(FirmwareFlowRun& run)
{
    quint8 byte = 0;
    int got = 0;
    if (!run.Link().ReadCodeMemory(&byte, kTrevaxoLogicVersionAddress, 1, &got) || got != 1 || byte < 165 || byte > 170)
        return;
    QVector<FirmwareComponent> components = run.Device().Components();
    components[1].current = {1, 167 - byte, 0, 0};
    run.Device().SetComponents(components);
}

// Ends the update and lets the logger start its firmware again.
bool FinishTrevaxo(FirmwareFlowRun& run, bool failed = false)
{
    run.Finish(failed);
    run.Link().SendStatusCode(kTrevaxoStartFirmware);
    return true;
}

}  // namespace

namespace FirmwareFlows {

bool UpdateCablet(FirmwareFlowRun& run)
{
    const QuarvoFirmwareDevice& device = run.Device();
    if (run.ComponentCount() > 0 && (!(run.Component(0).current < kCabletBootLoaderFrom) || device.IsBootMode()))
        return UpdateByBootLoader(run);
    const bool logicDue = device.IsForced() || (run.ComponentCount() > 1 && run.Component(1).IsOutdated());
    if (logicDue) {
        run.MarkType(kCabletLogicType);
        // Refused before the programmer goes into RAM: the device would stay
        // in it until replugged.
        if (!run.CanProgramLogic())
            return run.Fail(QStringLiteral("Failed to program CPLD."));
        run.Report(0);
        if (!LoadType(run, kCabletProgrammerType))
            return run.Fail(QStringLiteral("Failed to find mfgprog firmware."));
        if (!run.Programmer().LoadControllerRam())
            return run.Fail(QStringLiteral("Failed to write mfgprog firmware to device."));
        int major = 0;
        int minor = 0;
        char mode = 0;
        if (!run.Link().GetDeviceInfo(major, minor, &mode, 1, 0) || mode != kCabletProgrammerRuns)
            return run.Fail(QStringLiteral("Failed to run Cablet boot firmware."));
        if (!run.ProgramLogic(run.PathOfType(kCabletLogicType), 0, 50, 100, QStringLiteral("Failed to program CPLD."),
                              QStringLiteral("Failed to verify CPLD.")))
            return run.Finish(true);
    }
    if (!run.IsNeeded(0))
        return run.Finish(false);
    if (!LoadType(run, kCabletMainType))
        return run.Fail(QStringLiteral("Failed to find new Cablet firmware."));
    if (!run.Programmer().LoadControllerRam())
        return run.Fail(QStringLiteral("Failed to write Cablet firmware to device."));
    return run.Finish(false);
}

bool UpdateTrevaxo(FirmwareFlowRun& run)
{
    QuarvoFirmwareDevice& device = run.Device();
    // A forced update always writes the logic: refused before the logger
    // gives up its firmware.
    if (device.IsForced() && run.ComponentCount() >= 2 && !run.CanProgramLogic())
        return run.Fail(kTrevaxoLogicFailure);
    run.Report(0);
    // The boot programmer (and the firmware, when due) must be at hand
    // before the logger gives up its firmware.
    if (!LoadType(run, kTrevaxoBootProgrammerType))
        return run.Fail(QStringLiteral("Failed to find Trevaxo boot programming firmware."));
    const UsbDriver* usb = device.GetUsbDriver();
    if (!usb || usb->GetProductId() != kTrevaxoBootProductId) {
        if (run.IsNeeded(0) && !LoadType(run, kTrevaxoMainType))
            return run.Fail(QStringLiteral("Failed to find Trevaxo firmware."));
        run.Link().SendStatusCode(kTrevaxoEnterController);
        return false;
    }
    if (!run.Programmer().LoadControllerRam())
        return run.Fail(QStringLiteral("Failed to write Trevaxo boot programming firmware to device."));
    bool logicWritten = false;
    if (run.ComponentCount() >= 2) {
        ReadTrevaxoLogicVersion(run);
        const FirmwareComponent main = run.Component(0);
        const bool logicDue = ((main.latest[0] > 1 || main.latest[1] >= 20) && run.Component(1).IsOutdated())
                              || device.IsForced();
        if (logicDue) {
            run.MarkType(kTrevaxoLogicType);
            // Only the configuration byte told that the logic is due: the
            // firmware is still whole, so the logger goes back to it.
            if (!run.CanProgramLogic()) {
                FirmwareFlowRun::Log(kTrevaxoLogicFailure);
                return FinishTrevaxo(run, true);
            }
            run.Report(0);
            if (!run.ProgramLogic(run.PathOfType(kTrevaxoLogicType), 0, 40, 80, kTrevaxoLogicFailure,
                                  QStringLiteral("Failed to verify Trevaxo CPLD.")))
                return run.Finish(true);
            logicWritten = true;
        }
    }
    if (!run.IsNeeded(0))
        return FinishTrevaxo(run);
    run.SetRange(logicWritten ? 80 : 0, 100);
    run.MarkType(kTrevaxoMainType);
    run.Report(0);
    if (!LoadType(run, kTrevaxoMainType))
        return run.Fail(QStringLiteral("Failed to find Trevaxo firmware."));
    if (!run.Programmer().WriteTrevaxoFirmware())
        return run.Fail(QStringLiteral("Failed to write Trevaxo firmware to device."));
    return FinishTrevaxo(run);
}

bool UpdateAmpbay(FirmwareFlowRun& run)
{
    if (!LoadType(run, kAmpbayType))
        return run.Fail(QStringLiteral("Failed to get Ampbay firmware."));
    run.SetRange(0, 50);
    run.MarkType(kAmpbayType);
    run.Report(0);
    if (!run.Programmer().WriteAmpbayConfigEeprom())
        return run.Fail(QStringLiteral("Failed to write Ampbay firmware to config EEPROM."));
    // The device now copies the image into its processor by itself.
    run.SetRange(50, 100);
    for (int percent = 0; percent < 100; percent += 4) {
        run.Report(percent);
        run.Pause(500);
    }
    return run.Finish(false);
}

}  // namespace FirmwareFlows

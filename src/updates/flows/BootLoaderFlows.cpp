// The flows of devices with a boot loader of their own: reached by a
// restart in device mode 0 (or the universal interfaces' request), written
// there, and recognised by their unique ID when they come back.
#include "updates/flows/FamilyFlows.h"

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/universal/Nx630Driver.h"
#include "hardware/wired/universal/Nx630Pause.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/flows/FirmwareFlowRun.h"
#include "updates/programmer/FirmwarePause.h"
#include "updates/programmer/QuadrinProgrammer.h"

namespace {

constexpr int kBluetoothModuleFirmwareType = 24;
constexpr int kNxRestartInBootLoader = 1;
constexpr int kNxSecondGeneration = 2;

using ImageWindow = FirmwareFlowRun::ImageWindow;

constexpr ImageWindow kOwnBootLoaderWindow{0x3000, 0x20000, 0x00};
constexpr ImageWindow kCypressWindow{0x6000, 0x20000, 0x00};
constexpr ImageWindow kBleBridgeChipWindow{0, 0xB0000, 0xFF};
constexpr ImageWindow kNxSecondGenerationWindow{0x1D000000, 0x100000, 0x00};
constexpr ImageWindow kNxWindow{0, 0x200000, 0x00};

// The universal interface's driver waits through the flow's pause.
class NxFlowPause final : public Nx630Pause {
public:
    explicit NxFlowPause(FirmwarePause& pause) : m_pause(pause) {}
    void Pause(int milliseconds) override { m_pause.Pause(milliseconds); }

private:
    FirmwarePause& m_pause;
};

bool IsModuleStageSet(const QuarvoFirmwareManager* manager)
{
    return manager && (manager->IsModuleFirmwareStage() || manager->IsModuleSettingsStage());
}

bool RunBluetoothModuleStage(FirmwareFlowRun& run)
{
    const QuarvoFirmwareManager* manager = run.Manager();
    run.Device().SetStagePending(false);
    bool done = false;
    if (manager && manager->IsModuleFirmwareStage()) {
        run.MarkType(kBluetoothModuleFirmwareType);
        done = FirmwareFlows::UpdateBluetoothModuleFirmware(run, FirmwareFlowRun::FileOfType(kBluetoothModuleFirmwareType));
    } else if (manager && manager->IsModuleSettingsStage()) {
        done = FirmwareFlows::UpdateBluetoothModuleSettings(run, QStringLiteral("VorrelLink Air %05d"));
    } else {
        return true;
    }
    return run.Finish(!done);
}

}  // namespace

namespace FirmwareFlows {

bool UpdateByBootLoader(FirmwareFlowRun& run)
{
    run.MarkComponent(0);
    const QString file = run.Component(0).file;
    if (!run.LoadComponent(0, kOwnBootLoaderWindow))
        return run.Fail(FirmwareFlowRun::FindFailure(file));
    if (!run.Device().IsBootMode())
        return run.RestartInBootLoader();
    if (!run.Programmer().WriteByBootLoader())
        return run.Fail(FirmwareFlowRun::WriteFailure(file));
    return run.Finish(false);
}

bool UpdateCypressDevice(FirmwareFlowRun& run)
{
    QuarvoFirmwareDevice& device = run.Device();
    run.MarkComponent(0);
    if (!run.WriteUniqueId())
        return run.Finish(true);
    const QString file = run.Component(0).file;
    if (device.IsBootMode()) {
        if (!run.LoadComponent(0, kCypressWindow))
            return run.Fail(FirmwareFlowRun::FindFailure(file));
        if (!run.Programmer().WriteCyacdRows())
            return run.Fail(FirmwareFlowRun::WriteFailure(file));
        if (!IsModuleStageSet(run.Manager()))
            return run.Finish(false);
        device.SetStagePending(true);
        return false;
    }
    if (device.IsStagePending())
        return RunBluetoothModuleStage(run);
    if (!run.LoadComponent(0, kCypressWindow))
        return run.Fail(FirmwareFlowRun::FindFailure(file));
    run.Link().SetDeviceMode(0);
    return false;
}

bool UpdateBleBridgeDevice(FirmwareFlowRun& run)
{
    QuarvoFirmwareDevice& device = run.Device();
    run.MarkComponent(0);
    if (!run.WriteUniqueId())
        return run.Finish(true);
    if (QuarvoFirmwareManager* manager = run.Manager()) {
        manager->SetModuleFirmwareStage(true);
        manager->SetModuleSettingsStage(false);
    }
    const FirmwareComponent main = run.Component(0);
    if (device.IsBootMode()) {
        if (!run.LoadComponent(0, kCypressWindow))
            return run.Fail(FirmwareFlowRun::FindFailure(main.file));
        if (!run.Programmer().WriteBleBridgeDeviceFirmware(main.generation != 0))
            return run.Fail(FirmwareFlowRun::WriteFailure(main.file));
        if (!run.Manager() || !run.Manager()->IsModuleFirmwareStage())
            return run.Finish(false);
        device.SetStagePending(true);
        return false;
    }
    if (device.IsStagePending()) {
        device.SetStagePending(false);
        if (run.ComponentCount() < 2)
            return run.Fail(QStringLiteral("Failed to define BleBridge firmware ") + main.file);
        run.MarkComponent(1);
        const QString chipFile = run.Component(1).file;
        if (!run.LoadComponent(1, kBleBridgeChipWindow))
            return run.Fail(QStringLiteral("Failed to find BleBridge firmware ") + chipFile);
        if (!run.Programmer().WriteCC26xxFirmware(false))
            return run.Fail(QStringLiteral("Failed to write BleBridge firmware ") + chipFile + QStringLiteral("to device"));
        return run.Finish(false);
    }
    if (!run.LoadComponent(0, kCypressWindow))
        return run.Fail(FirmwareFlowRun::FindFailure(main.file));
    run.Link().SetDeviceMode(0);
    return false;
}

bool UpdateNxInterface(FirmwareFlowRun& run)
{
    QuarvoFirmwareDevice& device = run.Device();
    run.MarkComponent(0);
    run.Report(0);
    NxFlowPause pause(run.Pauses());
    Nx630Driver nx(pause);
    nx.SetUsbDriver(device.GetUsbDriver());
    const bool secondGeneration = run.Component(0).generation == kNxSecondGeneration;
    const ImageWindow& window = secondGeneration ? kNxSecondGenerationWindow : kNxWindow;
    QuadrinProgrammer& programmer = run.Programmer();
    programmer.SetNxDriver(&nx);
    const bool loaded = run.LoadComponent(0, window);
    bool done = true;
    if (!loaded) {
        run.Fail(QStringLiteral("Failed to get Nx460/Nx630 firmware."));
    } else if (secondGeneration && !device.IsBootMode()) {
        if (run.WriteUniqueId()) {
            nx.SendRequestA5(kNxRestartInBootLoader);
            done = false;
        } else {
            run.Finish(true);
        }
    } else if (!(secondGeneration ? programmer.WriteRk40Gen2Firmware() : programmer.CopyNxFirmwareToEeprom())) {
        run.Fail(QStringLiteral("Failed to write Nx460/Nx630 firmware."));
    } else {
        run.Report(100);
        run.Pause(1000);
        run.Finish(false);
    }
    programmer.SetNxDriver(nullptr);
    nx.SetUsbDriver(nullptr);
    return done;
}

}  // namespace FirmwareFlows

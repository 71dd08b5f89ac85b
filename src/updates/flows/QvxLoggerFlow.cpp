// The handheld logger's flow. Its first visit, in normal mode, restarts it
// into its boot loader; in the boot loader the flow starts the extended
// boot loader in RAM, writes the parts that are due through staged copies
// and restarts the logger's firmware; on its return the datasheets follow.
#include "updates/flows/FamilyFlows.h"

#include <QtCore/QtEndian>

#include "core/text/ZLocaleSettings.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/flows/FirmwareFlowRun.h"
#include "updates/logger/QvxDatasheetTransfer.h"
#include "updates/programmer/QuadrinProgrammer.h"

namespace {

constexpr int kQvxMain = 0;
constexpr int kQvxLogic = 1;
constexpr int kQvxPowerManager = 2;
constexpr int kQvxDatasheets = 3;

constexpr int kQvxExtendedBootLoaderType = 13;
constexpr int kQvxMainType = 14;
constexpr int kQvxLogicType = 15;
constexpr int kQvxPowerManagerType = 16;
constexpr int kQvxDatasheetsType = 17;

constexpr char kQvxExtendedBootLoaderRuns = 'X';
constexpr char kQvxPowerManagerInBootLoader = 'B';

// Logger commands and the data words of the restart command.
constexpr int kQvxRestart = 0x100;
constexpr int kQvxPowerManagerQuery = 0x101;
constexpr int kQvxPowerManagerRun = 0x107;
constexpr int kQvxPowerManagerBoot = 0x108;
constexpr quint32 kQvxRestartFirmware = 1;
constexpr quint32 kQvxRestartAfterDatasheets = 0x10001;
constexpr quint32 kQvxRestartInBootLoader = 0x30101;

struct QvxImage {
    int type;
    quint32 base;
    quint32 size;
    const char* missing;
};

constexpr QvxImage kQvxExtendedBootLoader{kQvxExtendedBootLoaderType, 0x20000000, 0x20000,
                                          "Failed to find Qvx extended bootloader firmware."};
constexpr QvxImage kQvxPowerManagerImage{kQvxPowerManagerType, 0x8000, 0x6000,
                                         "Failed to read MSP430 PwrMgr firmware file."};
constexpr QvxImage kQvxMainImage{kQvxMainType, 0x10000000, 0x800000, "Failed to read the Qvx main firmware."};
constexpr const char* kQvxLogicMissing = "Failed to read FPGA Configuration file.";

bool LoadQvxImage(FirmwareFlowRun& run, const QvxImage& image)
{
    return run.LoadImage(run.PathOfType(image.type), image.base, image.size, 0x00);
}

bool SendRestart(FirmwareFlowRun& run, quint32 word)
{
    uchar data[4];
    qToLittleEndian<quint32>(word, data);
    return run.Link().SendLoggerCommand(kQvxRestart, 0, data, 4);
}

// The images the boot-loader visit will write, loaded once before the
// logger leaves its firmware; the message of the first that fails.
QString FirstMissingImage(FirmwareFlowRun& run)
{
    if (!LoadQvxImage(run, kQvxExtendedBootLoader))
        return QString::fromLatin1(kQvxExtendedBootLoader.missing);
    if (run.IsNeeded(kQvxPowerManager) && !LoadQvxImage(run, kQvxPowerManagerImage))
        return QString::fromLatin1(kQvxPowerManagerImage.missing);
    if (run.IsNeeded(kQvxLogic) && !run.LoadRawImage(run.PathOfType(kQvxLogicType)))
        return QString::fromLatin1(kQvxLogicMissing);
    if (run.IsNeeded(kQvxMain) && !LoadQvxImage(run, kQvxMainImage))
        return QString::fromLatin1(kQvxMainImage.missing);
    return {};
}

bool WritePowerManager(FirmwareFlowRun& run)
{
    run.SetRange(0, 5);
    run.MarkType(kQvxPowerManagerType);
    run.Report(0);
    if (!LoadQvxImage(run, kQvxPowerManagerImage)) {
        FirmwareFlowRun::Log(QString::fromLatin1(kQvxPowerManagerImage.missing));
        return false;
    }
    QuadrinDriver& link = run.Link();
    link.SendLoggerCommand(kQvxPowerManagerBoot, 0);
    run.Pause(1000);
    quint8 status[3] = {};
    int got = 0;
    if (!link.SendLoggerCommand(kQvxPowerManagerQuery, 1) || !link.ReadPowerManagerData(nullptr, status, 3, &got)
        || got != 3) {
        FirmwareFlowRun::Log(QStringLiteral("Failed to get the MSP430 version."));
        return false;
    }
    if (status[2] != kQvxPowerManagerInBootLoader) {
        FirmwareFlowRun::Log(QStringLiteral("Qvx is not in MSP430 boot mode."));
        return false;
    }
    if (!run.Programmer().WriteQvxPowerManager()) {
        FirmwareFlowRun::Log(QStringLiteral("Failed to write the Qvx MSP430 firmware."));
        return false;
    }
    link.SendLoggerCommand(kQvxPowerManagerRun, 0);
    run.Pause(1000);
    link.SendLoggerCommand(kQvxPowerManagerQuery, 1);
    return true;
}

bool WriteLogic(FirmwareFlowRun& run)
{
    run.SetRange(5, 20);
    run.MarkType(kQvxLogicType);
    run.Report(0);
    if (!run.LoadRawImage(run.PathOfType(kQvxLogicType))) {
        FirmwareFlowRun::Log(QString::fromLatin1(kQvxLogicMissing));
        return false;
    }
    if (!run.Programmer().WriteQvxFpgaConfig()) {
        FirmwareFlowRun::Log(QStringLiteral("Failed to write the Qvx FPGA config to flash."));
        return false;
    }
    return true;
}

bool WriteMainFirmware(FirmwareFlowRun& run)
{
    run.SetRange(20, 90);
    run.MarkType(kQvxMainType);
    run.Report(0);
    if (!LoadQvxImage(run, kQvxMainImage)) {
        FirmwareFlowRun::Log(QString::fromLatin1(kQvxMainImage.missing));
        return false;
    }
    if (!run.Programmer().WriteQvxMainFirmware(false)) {
        FirmwareFlowRun::Log(QStringLiteral("Failed to write the Qvx main firmware to flash."));
        return false;
    }
    // The datasheets follow every new main firmware.
    QVector<FirmwareComponent> components = run.Device().Components();
    if (components.size() > kQvxDatasheets) {
        components[kQvxDatasheets].current = {0, 0, 0, 0};
        run.Device().SetComponents(components);
    }
    return true;
}

bool RunInBootLoader(FirmwareFlowRun& run)
{
    QuarvoFirmwareDevice& device = run.Device();
    if (device.IsBootMode()) {
        if (!LoadQvxImage(run, kQvxExtendedBootLoader))
            return run.Fail(QString::fromLatin1(kQvxExtendedBootLoader.missing));
        if (!run.Programmer().RunQvxExtendedBootLoader())
            return run.Fail(QStringLiteral("Failed to write Qvx extended bootloader firmware to device."));
    }
    run.Pause(1000);
    if (device.IsAbortRequested())
        return run.Finish(true);
    int major = 0;
    int minor = 0;
    char mode = 0;
    if (!run.Link().GetDeviceInfo(major, minor, &mode, 1, 0) || mode != kQvxExtendedBootLoaderRuns)
        return run.Fail(QStringLiteral("Failed to get extended boot loader firmware version."));
    if (run.IsNeeded(kQvxPowerManager) && !WritePowerManager(run))
        return run.Finish(true);
    if (device.IsAbortRequested())
        return run.Finish(true);
    if (run.IsNeeded(kQvxLogic) && !WriteLogic(run))
        return run.Finish(true);
    if (device.IsAbortRequested())
        return run.Finish(true);
    if (run.IsNeeded(kQvxMain) && !WriteMainFirmware(run))
        return run.Finish(true);
    if (device.GetUniqueId() == 0 && !run.WriteUniqueId())
        return run.Finish(true);
    if (device.IsAbortRequested())
        return run.Finish(true);
    run.Finish(false);
    SendRestart(run, kQvxRestartFirmware);
    return false;
}

}  // namespace

namespace FirmwareFlows {

bool UpdateQvxLogger(FirmwareFlowRun& run)
{
    QuarvoFirmwareDevice& device = run.Device();
    if (device.IsBootMode() || device.IsExtendedBootMode())
        return RunInBootLoader(run);
    run.SetRange(0, 100);
    if (device.GetUniqueId() != 0) {
        run.SetRange(90, 100);
        run.MarkType(kQvxDatasheetsType);
        run.Report(0);
        if (run.IsNeeded(kQvxDatasheets) && !WriteQvxDatasheets(run))
            return run.Fail(QStringLiteral("Failed to write datasheets to the Qvx."));
        run.Finish(false);
        SendRestart(run, kQvxRestartAfterDatasheets);
        return true;
    }
    run.MarkType(0);
    run.Report(0);
    const QString missing = FirstMissingImage(run);
    if (!missing.isEmpty())
        return run.Fail(missing);
    if (!run.WriteUniqueId())
        return run.Finish(true);
    SendRestart(run, kQvxRestartInBootLoader);
    return false;
}

bool WriteQvxDatasheets(FirmwareFlowRun& run)
{
    const FirmwareFlowServices& services = run.Services();
    const QString sensors =
        services.sensorsFolder.isEmpty() ? ZHWResourceInfo::Instance().GetSensorsFolder() : services.sensorsFolder;
    const QString language = services.languageAbbreviation.isEmpty()
                                 ? ZLocaleSettings::Instance().GetLanguageAbbreviation()
                                 : services.languageAbbreviation;
    QuarvoFirmwareDevice& device = run.Device();
    QvxDatasheetTransfer transfer(run.Link(), sensors, language, [&device](int percent) { device.ReportProgress(percent); });
    return transfer.Run();
}

}  // namespace FirmwareFlows

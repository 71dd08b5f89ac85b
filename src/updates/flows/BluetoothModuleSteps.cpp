// The classic Bluetooth module behind a device's wired link: its firmware
// download and its settings, as a stage of the Cypress flow.
#include "updates/flows/FamilyFlows.h"

#include "core/events/ZDelegate.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/flows/FirmwareFlowRun.h"
#include "updates/protocols/BluetoothModuleConfig.h"
#include "updates/protocols/BluetoothModuleDfu.h"
#include "updates/protocols/DeviceTextLog.h"

namespace FirmwareFlows {

bool UpdateBluetoothModuleFirmware(FirmwareFlowRun& run, const QString& file)
{
    LogDeviceText(QStringLiteral("Updating Bluetooth module firmware...\r\n"));
    BluetoothModuleDfu dfu;
    dfu.SetDriver(&run.Link());
    const QString path = run.PathOf(file);
    if (!dfu.OpenFile(path)) {
        LogDeviceText(QString::asprintf("Could not open Bluetooth firmware file '%s'\r\n", qUtf8Printable(path)));
        return false;
    }
    const ZOneArgDelegate<QuarvoFirmwareDevice, QuarvoFirmwareDevice, int> progress(
        &run.Device(), &QuarvoFirmwareDevice::ReportProgress);
    dfu.Progress.AddHandler(progress);
    const bool downloaded = dfu.Run();
    dfu.Progress.RemoveHandler(progress);
    if (!downloaded) {
        LogDeviceText(QStringLiteral("Could not upgrade Bluetooth firmware\r\n"));
        return false;
    }
    return true;
}

bool UpdateBluetoothModuleSettings(FirmwareFlowRun& run, const QString& nameTemplate)
{
    LogDeviceText(QStringLiteral("Updating Bluetooth module settings...\r\n"));
    BluetoothModuleConfig config(&run.Link());
    if (!config.ReadInfo()) {
        LogDeviceText(QStringLiteral("Could not read bluetooth module settings\r\n"));
        return false;
    }
    config.SetName(BluetoothModuleConfig::NameFromTemplate(nameTemplate, config.Address()));
    if (!config.ApplySettings()) {
        LogDeviceText(QStringLiteral("Could not save bluetooth module settings\r\n"));
        return false;
    }
    const QString name = config.Name();
    if (!config.ReadInfo()) {
        LogDeviceText(QString::asprintf("FAILED to get BT info %s\r\n", qUtf8Printable(name)));
        return true;
    }
    const BluetoothModuleConfig::Version version = config.FirmwareVersion();
    const std::array<quint8, 6>& mac = config.Address();
    LogDeviceText(QString::asprintf("BT Name: '%s'\r\n", qUtf8Printable(config.Name())));
    LogDeviceText(QString::asprintf("BT Version: %d.%d.%d.%d\r\n", version.major, version.minor, version.patch,
                                    version.build));
    LogDeviceText(QString::asprintf("BT MAC Addr: %02x:%02x:%02x:%02x:%02x:%02x\r\n", mac[0], mac[1], mac[2], mac[3],
                                    mac[4], mac[5]));
    return true;
}

}  // namespace FirmwareFlows

#include "app/engine/sensorhandler/SensorHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/sensorhandler/WirelessDeviceKinds.h"
#include "app/engine/shim/DeviceIdNumber.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "hardware/api/DeviceRecord.h"
#include "hardware/api/IInterface.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/bluetooth/interface/WirelessInterfaceTypes.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/wired/usb/ble/BleUsbDriver.h"

#include <QtXml/QDomElement>

using HandlerParams::Utf8;

namespace {

using WirelessDeviceKinds::kDualLinkType;
using WirelessDeviceKinds::kFirstBleSensorType;
using WirelessDeviceKinds::kWirelessHubType;

constexpr int kMultiPortType = 22;

bool IsBleDeviceOf(const Drosk::IInterface& interface)
{
    const int type = interface.GetType();
    return type >= kFirstBleSensorType || type == kWirelessHubType || type == kDualLinkType ||
           (type == kMultiPortType && dynamic_cast<const BleUsbDriver*>(interface.GetUsbDriver()) != nullptr);
}

bool IsConnectedViaUsb(const Drosk::IInterface& interface)
{
    const int type = interface.GetType();
    if (type == kDualLinkType)
        return !interface.IsWirelessConnection();
    return WirelessDeviceKinds::IsBleSensorOnUsb(interface);
}

bool InterfaceTypeSupportsLogging(const ZDatasheetDatabase& datasheets, int interfaceType)
{
    QDomElement element;
    if (!datasheets.GetInterfaceElement(interfaceType, element))
        return false;
    return element.attribute(QStringLiteral("SupportsLogging")).toInt(nullptr, 10) != 0;
}

}  // namespace

JsonObject SensorHandler::makeInterfaceInfo(double deviceIdNumber, Drosk::IInterface& interface)
{
    const int type = interface.GetType();
    const int subtype = interface.GetSubType();
    const bool supportsLogging = interface.SupportsLogging();
    const QString firmware = interface.GetFirmwareVersion();
    bool charging = false;
    bool full = false;
    const int battery = interface.GetBatteryLevel(charging, full);
    const bool batteryLow = interface.IsBatteryLow();
    JsonObject out;
    out["InterfaceEUID"] = HandlerParams::EuidText(interface.GetUuid());
    out["InterfaceType"] = type;
    out["InterfaceSubType"] = subtype;
    out["DeviceId"] = deviceIdNumber;
    out["SupportsLogging"] = supportsLogging;
    out["IsConnected"] = interface.IsConnected();
    out["IsConnectedViaUSB"] = IsConnectedViaUsb(interface);
    out["IconName"] = Utf8(QuarvoLibShim::GetInterfaceIconPath(type, subtype));
    out["FirmwareVersion"] = Utf8(firmware);
    out["HasUpdateAvailable"] = interface.IsFirmwareUpdateAvailable();
    out["BatteryLevelPercent"] = battery;
    out["IsBatteryLow"] = batteryLow;
    out["DisplayName"] = Utf8(interface.GetAdvertisedName());
    // The melt-temperature apparatus has no battery gauge.
    out["ShowBattery"] = type >= kFirstBleSensorType && type != WirelessInterfaceType::MeltTempApparatus;
    out["IsBLEDevice"] = IsBleDeviceOf(interface);
    if (QuarvoBLEDriver* ble = interface.GetBLEDriver()) {
        const BLELogStatus status = ble->GetLogStatus();
        if (status.answered)
            out["HasLoggedData"] = status.hasStoredData && status.loggedLength != 0;
    }
    qDebug("SupportsLogging: %s, firmware: %s, battery: %d, IsBatteryLow: %s", supportsLogging ? "true" : "false",
           qUtf8Printable(firmware), battery, batteryLow ? "true" : "false");
    return out;
}

JsonObject SensorHandler::makeDiscoveredDeviceInfo(const Drosk::DeviceRecord& device,
                                                   const ZDatasheetDatabase* datasheets)
{
    const int type = device.InterfaceType;
    JsonObject out;
    out["DisplayName"] = Utf8(device.DisplayName);
    out["IsConnected"] = device.IsConnected;
    out["IsConnectedViaUSB"] = false;
    out["DeviceId"] = static_cast<double>(ParseDeviceIdNumber(device.DisplayName));
    out["RSSI"] = device.RSSI;
    out["distance"] = static_cast<double>(device.distance);
    out["InterfaceType"] = type;
    out["InterfaceSubType"] = device.InterfaceSubType;
    out["IconName"] = Utf8(QuarvoLibShim::GetInterfaceIconPath(type, device.InterfaceSubType));
    out["IsBLEDevice"] = type >= kFirstBleSensorType || type == kWirelessHubType;
    if (type >= kFirstBleSensorType) {
        out["originalName"] = Utf8(device.DisplayName);
        out["updateAvailable"] = true;
    }
    if (type > kFirstBleSensorType)
        out["HasLoggedData"] = device.HasLoggedData;
    out["SupportsLogging"] = InterfaceTypeSupportsLogging(datasheets != nullptr ? *datasheets : ZDatasheetDatabase::Instance(), type);
    return out;
}

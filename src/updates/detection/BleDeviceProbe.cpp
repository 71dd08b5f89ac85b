#include "updates/detection/BleDeviceProbe.h"

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/detection/BleComponentDetection.h"
#include "updates/detection/QuadrinDeviceQueries.h"
#include "updates/detection/QuarvoBleDeviceQueries.h"
#include "updates/table/FirmwareTable.h"

bool BleDeviceProbe::ReadFirmwareInfo(QuarvoFirmwareDevice& device)
{
    QuarvoBLEDriver* ble = device.GetBleDriver();
    if (!ble)
        return WiredDeviceProbe::ReadFirmwareInfo(device);
    QuarvoBleDeviceQueries bleQueries(*ble);
    UsbDriver* usb = device.GetUsbDriver();
    if (!usb)
        return ReadBleComponents(device, bleQueries, nullptr, FirmwareTable::Instance(), Pause());
    QuadrinDriver link(usb);
    QuadrinDeviceQueries wiredQueries(link, Pause());
    return ReadBleComponents(device, bleQueries, &wiredQueries, FirmwareTable::Instance(), Pause());
}

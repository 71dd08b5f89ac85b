#include "app/bridge/firmware/FirmwareDeviceView.h"

#include "updates/QuarvoFirmwareManager.h"

QVector<FirmwareDeviceView> TakeFirmwareDeviceViews(const QuarvoFirmwareManager& manager)
{
    QVector<FirmwareDeviceView> views;
    manager.VisitDevices([&views](const QuarvoFirmwareDevice& device) {
        views.append({device.GetId(), device.GetName(), device.GetUpdateState(), device.IsForced(), device.GetTypeId(),
                      device.IsWireless(), device.Components()});
        return true;
    });
    return views;
}

#pragma once

#include "updates/IFirmwareQueries.h"

#include <QtCore/QString>
#include <QtCore/QVector>

class QuarvoFirmwareManager;

// What the firmware request handler reads of one registered device, copied
// under the manager's lock: requests run on pooled workers, where a device
// pointer could outlive its removal on the data-engine thread.
struct FirmwareDeviceView {
    // The manager's handle, by which the handler holds its current device.
    int id = 0;
    QString name;
    int state = 0;
    bool forced = false;
    quint32 typeId = 0;
    bool wireless = false;
    QVector<FirmwareComponent> components;
};

// Every device of the manager in its vector order.
QVector<FirmwareDeviceView> TakeFirmwareDeviceViews(const QuarvoFirmwareManager& manager);

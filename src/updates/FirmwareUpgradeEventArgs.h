#pragma once

#include "core/events/ZEventArgs.h"
#include "updates/IFirmwareQueries.h"

// Progress, start and end of an update, and the poll's notice (progress -1).
class QuarvoFirmwareUpgradeStatusEventArgs : public ZEventArgs {
public:
    QString deviceName;
    quint32 typeId = 0;
    // 0 to 100, or -1 for a poll notice.
    int progress = 0;
    bool finished = false;
    bool failed = false;
    // A subscriber sets it to ask that the device be dropped.
    bool dropRequested = false;
    QString componentLabel;
    quint32 componentType = 0;
    // The manager's id of the device (QuarvoFirmwareDevice::GetId): names
    // it where the name and type do not (every cable's display name is
    // empty, the type follows the product id of the moment).
    int deviceId = 0;
};

// An update that needs the user's consent.
class QuarvoFirmwareUpgradeRequestEventArgs : public ZEventArgs {
public:
    QVector<FirmwareComponent> components;
    bool wireless = false;
    QString bleName;
    quint32 typeId = 0;
    // A subscriber sets it to consent.
    bool accepted = false;
    // Forced or in boot mode.
    bool mandatory = false;
};

#pragma once

#include "app/bridge/JsonValue.h"
#include "app/bridge/firmware/FirmwareDeviceView.h"

#include <QtCore/QString>
#include <QtCore/QVector>

// The answers of the firmware request handler, built from device views.
// Versions count as major and minor only.

// "getInterfaces": an array of at most one device object, and the id of the
// device it reports (0 when none).
struct FirmwareInterfaceChoice {
    JsonArray result;
    int deviceId = 0;
};

// The first device, in vector order, that is neither finished nor declined,
// has a component to report and matches: any device when deviceId is -1,
// else the one whose name gives that device id number. A component is
// reported when it has an upgrade, or every component when the device's
// update is forced; last component first.
FirmwareInterfaceChoice ChooseFirmwareInterface(const QVector<FirmwareDeviceView>& devices, double deviceId);

// "getZpxInterface": the first component of the first device of types 15 to
// 17, or an empty array when there is no such device.
JsonArray ZpxInterfaceReply(const QVector<FirmwareDeviceView>& devices);

// Where the current device's update stands, for the progress answer.
enum class FirmwareProgressState {
    // No current device, or it left: reported finished at 100.
    NoDevice,
    Running,
    Finished,
    Failed,
};

// "getUpdateFirmwareProgress" and "updateFirmware".
JsonObject FirmwareProgressReply(FirmwareProgressState state, int progress, const QString& statusText);

#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The display name of a device kind by its USB product id (or, without USB,
// its BLE device type id); "Interface 0x%04x" for a kind not known by name.
QString FirmwareDeviceKindName(quint32 id);

#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace Drosk {

// One device the page may offer for connection: a paired classic Bluetooth
// device, an advertising wireless sensor, a COM port or a USB device no
// interface holds.
struct DeviceRecord {
    QString DisplayName;
    qint64 reserved = 0;
    int InterfaceType = 0;
    // 0 when the source gives none.
    int InterfaceSubType = 0;
    int RSSI = 0;
    qint64 distance = 0;
    bool paired = false;
    bool IsConnected = false;
    bool HasLoggedData = false;
};

}  // namespace Drosk

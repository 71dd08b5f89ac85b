#pragma once

#include <QtCore/QString>

#include <functional>

class QuarvoInterface;

// A temporary wireless interface that connects to a device, reads its
// sensor ids and runs the hardware matcher itself, reporting through
// InterfaceMatchComplete. The Bluetooth layer installs its maker; without
// one the manager finds or makes the device's interface directly.
struct BLEInterfaceMatcher {
    using Maker = std::function<QuarvoInterface*(int type, int subtype, const QString& deviceName, int mode)>;
    static Maker& InstalledMaker()
    {
        static Maker maker;
        return maker;
    }
};

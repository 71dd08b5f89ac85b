#pragma once

#include <QtCore/QString>

#include <functional>

// The USB-Bluetooth link adapter's driver manager, as far as the hardware
// manager asks it: whether the adapter knows a device of that name. The
// wired layer installs the lookup; without one it knows none.
struct TarvexUsbDriverMgr {
    using NameLookup = std::function<bool(const QString& deviceName)>;
    static NameLookup& InstalledNameLookup()
    {
        static NameLookup lookup;
        return lookup;
    }
    static bool KnowsDevice(const QString& deviceName)
    {
        const NameLookup& lookup = InstalledNameLookup();
        return lookup && lookup(deviceName);
    }
};

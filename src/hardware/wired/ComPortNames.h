#pragma once

#include <QtCore/QStringList>

#include <functional>

// GetComPortNames: the serial ports of the computer by name ("COM3"),
// sorted. The wired layer installs the source; without one there are none.
struct ComPortNames {
    using Source = std::function<QStringList()>;
    static Source& Installed()
    {
        static Source source;
        return source;
    }
};

inline QStringList GetComPortNames()
{
    const ComPortNames::Source& source = ComPortNames::Installed();
    return source ? source() : QStringList();
}

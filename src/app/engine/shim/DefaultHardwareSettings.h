#pragma once

#include <QtCore/QString>

namespace Drosk {
class IDrosk;
}

// The program's own hardware set-up, restored at engine start so that the
// computer's sensors are attached without any device present: a "Hardware"
// settings element in DefaultHardwareSettings.xml beside the datasheets.
class DefaultHardwareSettings {
public:
    static QString FilePath();
    // Hands the file's element to the manager's settings load. Without the
    // file, or with one that is not a hardware settings element, logs and
    // answers false, the hardware left as it was.
    static bool Restore(Drosk::IDrosk& hardware, const QString& path = FilePath());
};

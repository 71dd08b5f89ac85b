#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Platform {

// Starts a program apart from this process, its arguments passed one by one
// (no shell reads them) and with this user's rights: nothing is elevated.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // False, with the reason, when the program did not start.
    virtual bool StartDetached(const QString& program, const QStringList& arguments, QString& error) = 0;

    // The process-wide launcher; tests put a recording one in its place and
    // restore the previous one (null restores the system's).
    static ProcessLauncher& Instance();
    static ProcessLauncher* Install(ProcessLauncher* launcher);
};

}  // namespace Platform

#include "platform/launcher/ProcessLauncher.h"

#include <QtCore/QProcess>

#include <atomic>

namespace Platform {

namespace {

class DetachedProcessLauncher final : public ProcessLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments, QString& error) override
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        if (process.startDetached())
            return true;
        error = process.errorString();
        return false;
    }
};

std::atomic<ProcessLauncher*>& Installed()
{
    static std::atomic<ProcessLauncher*> launcher{nullptr};
    return launcher;
}

}  // namespace

ProcessLauncher& ProcessLauncher::Instance()
{
    static DetachedProcessLauncher system;
    ProcessLauncher* installed = Installed().load();
    return installed ? *installed : system;
}

ProcessLauncher* ProcessLauncher::Install(ProcessLauncher* launcher)
{
    return Installed().exchange(launcher);
}

}  // namespace Platform

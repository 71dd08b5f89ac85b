/*
 * Holds the steps of a start that come before the host: reading the arguments, reporting a failure
 * and claiming the one instance. ClaimInstanceOrHandOver decides whether this process goes on or
 * ends with the exit code it has set.
 */
#include "app/shell/ShellStart.h"

#include "app/bridge/WindowsService.h"
#include "app/bridge/files/FileAdapter.h"
#include "platform/appinstance/SingleInstance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <cstdio>
#include <cstdlib>

QStringList ProgramArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return arguments;
}

int ExitWithMessage(const QString& message, int exitCode)
{
    std::fprintf(stderr, "kelvane: %s\n", qPrintable(message));
    // Returned unchanged so that a caller can report and leave in one statement.
    return exitCode;
}

QString InstanceFolder()
{
    return QString::fromStdString(FileAdapter::getAppDataFolderPath());
}

bool ClaimInstanceOrHandOver(Platform::SingleInstance& instance, const QStringList& files, int argc, char** argv,
                             int& exitCode)
{
    // Absolute, as a later start hands them over.
    const Platform::Activation activation = Platform::ActivationFromArguments(files, QDir::currentPath());
    // Three results are told apart: an unwritable folder, an instance held by another process, and
    // a successful claim, which leaves exitCode untouched.
    const Platform::SingleInstance::ClaimResult claim = instance.Claim();
    if (claim == Platform::SingleInstance::ClaimResult::FolderUnwritable) {
        exitCode = ExitWithMessage(QStringLiteral("the data folder %1 cannot be written").arg(instance.Folder()),
                                   EXIT_FAILURE);
        return false;
    }
    if (claim == Platform::SingleInstance::ClaimResult::HeldElsewhere) {
        // Lives for the hand-over only, so the caller must not have made an application object
        // yet.
        QCoreApplication application(argc, argv);
        exitCode = instance.Redirect(activation)
                       ? EXIT_SUCCESS
                       : ExitWithMessage(QStringLiteral("the running instance did not answer"), EXIT_FAILURE);
        return false;
    }
    // Only the first of several files is kept for the page; with none, no activation is set.
    if (!activation.files.isEmpty())
        WindowsService::SetFileActivation(activation.files.first().toStdString());
    return true;
}

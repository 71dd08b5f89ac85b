#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Platform {
class SingleInstance;
}

// What every start of the program does before its host (the window or the
// headless host) comes up.

// The exit code of a command line that cannot be followed.
constexpr int kUsageExitCode = 2;

// The command line, the program's name first.
QStringList ProgramArguments(int argc, char** argv);

// "kelvane: <message>" on standard error; answers the exit code.
int ExitWithMessage(const QString& message, int exitCode);

// The folder the program's one instance is kept in: the data folder, which
// holds the staging tree two hosts must never share.
QString InstanceFolder();

// Claims the program's one instance (made on InstanceFolder), so that two
// hosts never share one staging folder. True when this process now holds it;
// its first file is then what the page's "getFileActivation" answers. False
// for a later start, which has handed its files to the running instance, and
// when the data folder cannot be written, which is said on standard error;
// exitCode is then the process's exit code (0 once the running instance took
// the files).
bool ClaimInstanceOrHandOver(Platform::SingleInstance& instance, const QStringList& files, int argc, char** argv,
                             int& exitCode);

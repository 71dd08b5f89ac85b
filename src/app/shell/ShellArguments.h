#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// What the program's command line asks for.
struct ShellArguments {
    // The headless host instead of the window.
    bool stdio = false;
    // The front end's asset folder given with --www; empty for the default.
    QString assetFolder;
    // Files to open, as given.
    QStringList files;
    // Why the command line cannot be followed; empty when it can.
    QString error;
};

// The arguments after the program's name: --stdio, --www DIR, and files.
ShellArguments ParseShellArguments(const QStringList& arguments);

/*
 * Sorts the arguments into options and files in one pass, stopping at the first error; what was
 * parsed before it stays in the result.
 */
#include "app/shell/ShellArguments.h"

ShellArguments ParseShellArguments(const QStringList& arguments)
{
    ShellArguments parsed;
    for (int index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument == QLatin1String("--stdio")) {
            parsed.stdio = true;
        } else if (argument == QLatin1String("--www")) {
            if (index + 1 == arguments.size()) {
                parsed.error = QStringLiteral("--www needs the front end's asset folder");
                return parsed;
            }
            // Takes the next argument whatever it looks like: "--www --stdio" sets the folder to
            // "--stdio" and leaves stdio false.
            parsed.assetFolder = arguments.at(++index);
        } else if (argument.startsWith(QLatin1String("--"))) {
            parsed.error = QStringLiteral("unknown option ") + argument;
            return parsed;
        } else {
            // A single dash does not make an option, so "-x" is taken as a file.
            parsed.files.append(argument);
        }
    }
    return parsed;
}

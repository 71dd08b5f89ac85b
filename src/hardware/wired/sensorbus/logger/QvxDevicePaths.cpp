/*
 * Builds the logger's device paths from the root down, each function extending the previous one's
 * result, and converts between device names and local copies. The functions keep no state and,
 * apart from IsPlainExperimentName, check no names.
 */
#include "hardware/wired/sensorbus/logger/QvxDevicePaths.h"

#include <QtCore/QDebug>

#include "core/files/StagingFileResolver.h"

namespace QvxDevicePaths {

QString RootFolder()
{
    return QStringLiteral("\\\\");
}

QString ExperimentsFolder(const QString& volume)
{
    return RootFolder() + volume + QStringLiteral("\\experiments");
}

QString ExperimentFile(const QString& volume, const QString& name)
{
    return ExperimentsFolder(volume) + QLatin1Char('\\') + name;
}

QString ToLocalSeparators(QString path)
{
    // The path is passed by value, so the caller's string stays unchanged.
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString LocalFileName(const QString& folder, const QString& name)
{
    return ToLocalSeparators(folder + QLatin1Char('\\') + name + kLocalExtension);
}

QString DeviceFileName(const QString& volume, const QString& localFileName)
{
    if (!localFileName.endsWith(kLocalExtension, Qt::CaseInsensitive))
        return {};
    // Cuts by length, so the extension's case does not matter: "Run.QVX" has 7 characters, 7 - 4
    // leaves "Run".
    return ExperimentFile(volume, localFileName.left(localFileName.size() - kLocalExtension.size()));
}

bool IsPlainExperimentName(const QString& name, const char* caller)
{
    // Null means the name is accepted; otherwise the text is the reason to log.
    const char* refusal = StagingFileResolver::RefusalOfPlainName(name);
    if (!refusal)
        return true;
    // The name itself stays out of the log: it may hold control characters.
    qDebug().noquote() << QStringLiteral("QvxInterface::%1: an experiment name is refused: %2")
                              .arg(QLatin1String(caller), QLatin1String(refusal));
    return false;
}

}  // namespace QvxDevicePaths

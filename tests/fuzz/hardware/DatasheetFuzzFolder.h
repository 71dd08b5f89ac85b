#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include "core/files/ApplicationFolders.h"
#include "core/text/ZLocaleSettings.h"
#include "fuzz/support/FuzzEnvironment.h"

namespace DatasheetFuzz {

// A resource folder for the whole run, pointed at as the common resource
// path, whose sensors folder the targets write their inputs into.
inline QString SensorsFolder()
{
    static QTemporaryDir folder;
    static QString sensors;
    if (sensors.isEmpty()) {
        FuzzSupport::EnsureEnvironment();
        QDir(folder.path()).mkpath(QLatin1String("Sensors"));
        SetCommonResourcePath(folder.path());
        sensors = folder.path() + QLatin1String("/Sensors/");
    }
    return sensors;
}

inline void WriteSensorsFile(const QString& name, const QByteArray& bytes)
{
    QFile file(SensorsFolder() + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The strings file of the language the registry reads.
inline QString StringsFileName()
{
    return QStringLiteral("DatasheetStrings_") + ZLocaleSettings::Instance().GetLanguageAbbreviation() +
           QStringLiteral(".txt");
}

}  // namespace DatasheetFuzz

/*
 * Finds the shipped files by a path relative to the fixtures folder and copies the .xml and .txt
 * ones into a temporary folder, once per process.
 */
#include "support/ShippedResources.h"

#include "support/Fixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace TestSupport {

QString ShippedFilePath(const QString& name)
{
    return QDir(FixturePath(QStringLiteral("."))).absoluteFilePath(QStringLiteral("../../share/kelvane/") + name);
}

bool CopyShippedResources(const QString& sensorsFolder)
{
    const QDir shipped(ShippedFilePath(QString()));
    const QDir sensors(sensorsFolder);
    bool copied = QDir().mkpath(sensors.path());
    // The copy stands before the &&, so one failure does not stop the rest. QFile::copy does not
    // overwrite: a name already there counts as a failure.
    for (const QString& name : shipped.entryList({QStringLiteral("*.xml"), QStringLiteral("*.txt")}, QDir::Files))
        copied = QFile::copy(shipped.filePath(name), sensors.filePath(name)) && copied;
    return copied;
}

QString ShippedResourcesFolder()
{
    static const QTemporaryDir resources;
    static const bool copied = CopyShippedResources(resources.path() + QStringLiteral("/Sensors"));
    return copied ? resources.path() : QString();
}

}  // namespace TestSupport

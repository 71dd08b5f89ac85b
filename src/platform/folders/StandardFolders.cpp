#include "platform/folders/StandardFolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStandardPaths>
#include <QtCore/QtGlobal>

namespace Platform {

namespace {
constexpr const char* kHomeVariable = "KELVANE_HOME";

// Set before the back end starts and read afterwards.
QString& InstallationFolderOverride()
{
    static QString folder;
    return folder;
}
}  // namespace

QString CommonAppDataFolder()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    if (!home.isEmpty())
        return home;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString DocumentsFolder()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    if (!home.isEmpty())
        return home + QStringLiteral("/Documents");
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString InstallationFolder()
{
    const QString& folder = InstallationFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void SetInstallationFolder(const QString& folder)
{
    InstallationFolderOverride() = folder;
}

}  // namespace Platform

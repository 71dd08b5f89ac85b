/*
 * Holds the process's paths and application name in one record guarded by a mutex. Setters and
 * getters pass through Store and Load, which copy a single field under the lock, so callers never
 * hold a reference into the record. The staging functions build names and paths from such a copy.
 * The remove-files flag is a separate atomic and needs no lock.
 */
#include "core/files/ApplicationFolders.h"

#include <atomic>

#include <QtCore/QDebug>
#include <QtCore/QMutex>

namespace {

// The staging folder changes with every prepared workbook while the data
// engine and workers read it, so the values are guarded.
struct FolderSettings {
    // Guards the five fields below, but one access at a time: two Loads in a row may see values
    // from before and after a change.
    QMutex mutex;
    QDir commonAppPath;
    QString commonResourcePath;
    QDir resourcePath;
    QDir experimentStagingPath;
    QString appName;
};

FolderSettings& Settings()
{
    // Built on the first call, which C++ makes thread-safe, so it also works during static
    // initialization.
    static FolderSettings settings;
    return settings;
}

std::atomic<bool> g_removeStorageFilesOnClose{true};

// The member pointer picks the field: &FolderSettings::appName makes Value a QString.
template <typename Value>
void Store(Value FolderSettings::*field, const Value& value)
{
    FolderSettings& settings = Settings();
    QMutexLocker lock(&settings.mutex);
    settings.*field = value;
}

template <typename Value>
Value Load(Value FolderSettings::*field)
{
    FolderSettings& settings = Settings();
    QMutexLocker lock(&settings.mutex);
    // The copy is made before the locker releases the mutex.
    return settings.*field;
}

}  // namespace

void SetCommonAppPath(const QDir& folder)
{
    Store(&FolderSettings::commonAppPath, folder);
    // Logged after Store has released the non-recursive mutex, so a message handler could call the
    // getters here.
    qDebug() << "Common App Path " << folder.absolutePath();
}

QDir GetCommonAppPath()
{
    return Load(&FolderSettings::commonAppPath);
}

void SetCommonResourcePath(const QString& path)
{
    Store(&FolderSettings::commonResourcePath, path);
    qDebug() << "Common Resource Path" << path;
}

QString GetCommonResourcePath()
{
    return Load(&FolderSettings::commonResourcePath);
}

void SetResourcePath(const QDir& folder)
{
    Store(&FolderSettings::resourcePath, folder);
    qDebug() << "Resource Path" << folder.absolutePath();
}

void SetExperimentStagingPath(const QDir& folder)
{
    Store(&FolderSettings::experimentStagingPath, folder);
    qDebug() << "Experiment Staging Path" << folder.absolutePath();
}

void CreateStagingSubfolders()
{
    // One copy serves all four folders, even if another thread changes the setting meanwhile.
    // mkdir makes a single level, so the staging folder must already exist.
    const QDir staging = Load(&FolderSettings::experimentStagingPath);
    for (const StagingSubfolderKind kind : {StagingSubfolderKind::Data, StagingSubfolderKind::Images,
                                            StagingSubfolderKind::Videos, StagingSubfolderKind::Sprites})
        staging.mkdir(GetStagingSubfolderName(kind));
}

QString GetStagingSubfolderName(StagingSubfolderKind kind)
{
    switch (kind) {
    case StagingSubfolderKind::Images:
        return QStringLiteral("images");
    case StagingSubfolderKind::Data:
        return QStringLiteral("data");
    case StagingSubfolderKind::Videos:
        return QStringLiteral("videos");
    case StagingSubfolderKind::Sprites:
        return QStringLiteral("sprites");
    }
    return QString();
}

QDir GetExperimentStagingSubfolder(StagingSubfolderKind kind)
{
    const QDir staging = Load(&FolderSettings::experimentStagingPath);
    return QDir(staging.absolutePath() + QDir::separator() + GetStagingSubfolderName(kind));
}

QString BuildStagingFilePath(StagingSubfolderKind kind, const QString& fileName)
{
    // Images with "a.png" gives "images/a.png", or a backslash between them on Windows.
    return GetStagingSubfolderName(kind) + QDir::separator() + fileName;
}

void SetAppName(const QString& name)
{
    Store(&FolderSettings::appName, name);
}

QString GetAppName()
{
    return Load(&FolderSettings::appName);
}

void SetRemoveStorageFilesOnClose(bool remove)
{
    g_removeStorageFilesOnClose.store(remove);
}

bool GetRemoveStorageFilesOnClose()
{
    return g_removeStorageFilesOnClose.load();
}

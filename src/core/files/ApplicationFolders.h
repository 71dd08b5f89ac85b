#pragma once

#include <QtCore/QDir>
#include <QtCore/QString>

// Process-wide settings that tell the back end where things live: the
// application data folder, the resource folders, the staging folder of the
// open workbook with its four subfolders, the application name, and whether
// storage caches delete their files when they close. They may be set and read
// from any thread.

// The subfolders of the staging folder; any other value has no name.
enum class StagingSubfolderKind : int {
    Images = 1,
    Data = 2,
    Videos = 3,
    Sprites = 4,
};

// The setters log the new value at debug level.
void SetCommonAppPath(const QDir& folder);
QDir GetCommonAppPath();

void SetCommonResourcePath(const QString& path);
QString GetCommonResourcePath();

void SetResourcePath(const QDir& folder);

void SetExperimentStagingPath(const QDir& folder);

// Makes "data", "images", "videos" and "sprites" in the staging folder;
// existing folders stay and failures are not reported.
void CreateStagingSubfolders();

// "images", "data", "videos" or "sprites"; an empty text for another kind.
QString GetStagingSubfolderName(StagingSubfolderKind kind);

// The staging folder's absolute path, the native separator and the kind's
// name; the staging folder itself for a kind without a name.
QDir GetExperimentStagingSubfolder(StagingSubfolderKind kind);

// The kind's name, the native separator and the file name: a path relative to
// the staging folder, as the storage caches save it.
QString BuildStagingFilePath(StagingSubfolderKind kind, const QString& fileName);

void SetAppName(const QString& name);
QString GetAppName();

// True until changed: the caches of a discarded workbook delete their files.
void SetRemoveStorageFilesOnClose(bool remove);
bool GetRemoveStorageFilesOnClose();

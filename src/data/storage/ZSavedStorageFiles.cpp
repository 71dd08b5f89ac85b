/*
 * Keeps one process-wide table of file paths and byte counts behind a mutex, filled only while a
 * collector is open: Begin opens one, Note records into it, and Take copies the table and closes
 * one.
 */
#include "data/storage/ZSavedStorageFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

namespace {

struct SavedStorageFileTable {
    QMutex mutex;
    int collectors = 0;
    QHash<QString, quint64> bytesOfFile;
};

SavedStorageFileTable& SavedFiles()
{
    static SavedStorageFileTable table;
    return table;
}

}  // namespace

void ZSavedStorageFiles::Begin()
{
    SavedStorageFileTable& table = SavedFiles();
    const QMutexLocker lock(&table.mutex);
    ++table.collectors;
}

void ZSavedStorageFiles::Note(const QString& absolutePath, quint64 bytes)
{
    SavedStorageFileTable& table = SavedFiles();
    const QMutexLocker lock(&table.mutex);
    if (table.collectors > 0)
        table.bytesOfFile.insert(QDir::cleanPath(QFileInfo(absolutePath).absoluteFilePath()), bytes);
}

QHash<QString, quint64> ZSavedStorageFiles::Take()
{
    SavedStorageFileTable& table = SavedFiles();
    const QMutexLocker lock(&table.mutex);
    // The copy is taken before the clear; of two overlapping collectors, the first Take leaves the
    // table filled and the second empties it.
    const QHash<QString, quint64> noted = table.bytesOfFile;
    if (table.collectors > 0 && --table.collectors == 0)
        table.bytesOfFile.clear();
    return noted;
}

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

#include "core/files/ApplicationFolders.h"
#include "support/TempHome.h"

namespace TestSupport {

// A fresh experiment staging folder with its subfolders under the test's
// home, set for the life of the object; storage files are removed on close
// again afterwards.
class StagingFolder {
public:
    StagingFolder() : m_folder(TempHome::Current() + QStringLiteral("/staging-XXXXXX"))
    {
        SetExperimentStagingPath(QDir(m_folder.path()));
        CreateStagingSubfolders();
    }

    ~StagingFolder() { SetRemoveStorageFilesOnClose(true); }

    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    QString Path() const { return m_folder.path(); }

    // Absolute path of a name relative to the staging folder.
    QString PathOf(const QString& relative) const { return QDir(m_folder.path()).absoluteFilePath(relative); }

    QString DataPathOf(const QString& fileName) const { return PathOf(QStringLiteral("data/") + fileName); }

    // Bytes of disk blocks the folder's files hold: what the storages have
    // reserved, not the length they are laid out to.
    qint64 DiskBytes() const
    {
        qint64 bytes = 0;
        for (QDirIterator files(m_folder.path(), QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
            struct stat status {};
            if (stat(QFile::encodeName(files.next()).constData(), &status) == 0)
                bytes += qint64(status.st_blocks) * 512;
        }
        return bytes;
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

private:
    QTemporaryDir m_folder;
};

}  // namespace TestSupport

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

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

/*
 * Lays down test files and inspects them through Qt, taking paths as UTF-8 strings.
 */
#include "app/bridge/files/FilesTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace FilesTestSupport {

bool PutFile(const std::string& path, const std::string& bytes)
{
    const QString name = QString::fromStdString(path);
    // The result is not checked: if the folder could not be made, opening the file below fails and
    // gives false.
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

std::string FileText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

bool IsFolder(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).isDir();
}

bool IsThere(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    // exists() follows links and is false for one whose target is gone, so isSymLink() is needed
    // to see the link itself.
    return info.exists() || info.isSymLink();
}

}  // namespace FilesTestSupport

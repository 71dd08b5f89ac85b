#include "app/bridge/files/FileManager.h"

#include "app/bridge/files/FileBytes.h"
#include "app/bridge/files/OldLabFileCleanup.h"
#include "app/bridge/files/SettingsFile.h"
#include "core/files/ZAtomicFileWriter.h"
#include "platform/folders/StandardFolders.h"
#include "platform/launcher/ProcessLauncher.h"
#include "platform/zip/ZipArchiveReader.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The text a C caller would have seen: up to the first zero byte.
std::string_view UpToFirstZero(const std::string& contents)
{
    return std::string_view(contents.data(), std::min(contents.find('\0'), contents.size()));
}

// Moves a plain file to another file system by copying it and removing the
// source; the copy goes again when the source cannot be removed, so the file
// is never in two places.
bool MoveFileAcrossFileSystems(const std::string& source, const std::string& destination)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(source, error)))
        return false;
    if (!fs::copy_file(source, destination, fs::copy_options::none, error))
        return false;
    if (!fs::remove(source, error)) {
        fs::remove(destination, error);
        return false;
    }
    return true;
}

// rename without replacing: 0, or the system's error number. Where the file
// system cannot refuse an existing name itself, the name is looked at first.
int RenameWithoutReplacing(const std::string& source, const std::string& destination)
{
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    std::error_code error;
    if (fs::exists(fs::symlink_status(destination, error)))
        return EEXIST;
    return std::rename(source.c_str(), destination.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::mutex FileManager::fileMutex;

FileManager& FileManager::Instance()
{
    static FileManager* const manager = new FileManager();
    return *manager;
}

void FileManager::setDelegate(FileManagerDelegate* delegate)
{
    m_delegate = delegate;
}

void FileManager::onFileDialogCompleted(const std::string& path)
{
    if (FileManagerDelegate* delegate = m_delegate.load())
        delegate->onFileDialogCompleted(path);
}

JsonObject FileManager::getApplicationPaths(const std::string& userName)
{
    const std::string installed = FileAdapter::getInstalledPath();
    const std::string resources = FileAdapter::getBundleResourcesPath();
    const std::string data = FileAdapter::getAppDataFolderPath();
    return JsonObject{
        {"localAppPath", FileAdapter::getLocalAppDataFolderPath()},
        {"rootFilePath", installed},
        {"htmlFilePath", QDir(QString::fromStdString(installed) + QStringLiteral("/Assets/www")).absolutePath().toStdString()},
        {"resourcePath", resources},
        {"documentsPath", getApplicationDocumentsPathForUser(userName)},
        {"experimentsPath", getExperimentsPath()},
        {"tempPath", data},
        {"supportPath", data},
    };
}

std::string FileManager::getApplicationDocumentsPathForUser(const std::string& userName)
{
    std::string folder = Platform::DocumentsFolder().toStdString();
    if (!userName.empty() && userName != "system")
        folder += '/' + userName;
    return folder;
}

std::string FileManager::getPreferencesFilePath()
{
    return FileAdapter::getLocalAppDataFolderPath() + "/preferences.json";
}

std::string FileManager::getAppDataFolderPath()
{
    return FileAdapter::getAppDataFolderPath();
}

std::string FileManager::getExperimentsPath()
{
    return FileAdapter::getBundleResourcesPath() + "/Assets/Experiments";
}

bool FileManager::removeOldOstrelleExperiments()
{
    return OldLabFileCleanup(SettingsFile(), getExperimentsPath() + "/Ostrelle/", &FileManager::remove,
                             &FileManager::exists)
        .Run();
}

bool FileManager::exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

bool FileManager::remove(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status))
        return false;
    // remove_all takes names as the bytes they are (one from another system's
    // encoding too) and deletes links inside the tree, not what they lead to.
    fs::remove_all(path, error);
    return !error;
}

bool FileManager::createDirectory(const std::string& path)
{
    const QString folder = QString::fromStdString(path);
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

bool FileManager::move(const std::string& source, const std::string& destination)
{
    const int error = RenameWithoutReplacing(source, destination);
    return error == 0 || (error == EXDEV && MoveFileAcrossFileSystems(source, destination));
}

bool FileManager::copy(const std::string& source, const std::string& destination)
{
    return FileAdapter::copy(source, destination);
}

bool FileManager::writeTextFile(const std::string& path, const std::string& contents)
{
    std::scoped_lock lock(fileMutex);
    createDirectoryForFilePath(path);
    // Written beside and renamed over the old file, so that a crash leaves
    // the old text or the new one, never half of it.
    ZAtomicFileWriter writer(QString::fromStdString(path));
    const std::string_view text = UpToFirstZero(contents);
    return writer.Open() && writer.Write(text.data(), static_cast<qint64>(text.size())) && writer.Commit();
}

bool FileManager::append(const std::string& path, const std::string& contents)
{
    return WriteFileBytes(path, UpToFirstZero(contents), FileWriteMode::Append);
}

bool FileManager::appendBase64(const std::string& path, const std::string& contents)
{
    return FileAdapter::appendBase64(path, contents);
}

std::string FileManager::readTextFile(const std::string& path)
{
    std::scoped_lock lock(fileMutex);
    return FileAdapter::readTextFile(path);
}

JsonArray FileManager::getFolderContents(const std::string& folder)
{
    const std::vector<FolderListingEntry> listing = FileAdapter::getFolderContents(folder);
    JsonArray entries;
    entries.reserve(listing.size());
    for (const char* type : {"folder", "file"}) {
        for (const FolderListingEntry& entry : listing) {
            if (entry.at("type") != type)
                continue;
            JsonObject item;
            for (const char* key : {"filename", "filePath", "type"})
                item.emplace(key, entry.at(key));
            entries.emplace_back(std::move(item));
        }
    }
    return entries;
}

std::vector<std::string> FileManager::getFilePathsInFolder(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const FolderListingEntry& entry : FileAdapter::getFolderContents(folder)) {
        if (entry.at("type") == "file")
            paths.push_back(entry.at("filePath"));
    }
    return paths;
}

void FileManager::openUrl(const std::string& text)
{
    QString error;
    if (!Platform::ProcessLauncher::Instance().StartDetached(QStringLiteral("xdg-open"),
                                                            {QString::fromStdString(text)}, error))
        qWarning("FileManager::openUrl: %s", qUtf8Printable(error));
}

bool FileManager::saveScreenshotToDisk(const std::string& dataUrl, const std::string& path)
{
    return FileAdapter::saveScreenshotToDisk(0, dataUrl, path);
}

bool FileManager::emailAttachment(const std::string&)
{
    return false;
}

bool FileManager::printDocument(const std::string&)
{
    return false;
}

std::string FileManager::checkExternalFilePath()
{
    return {};
}

bool FileManager::clearExternalFilePath()
{
    return true;
}

bool FileManager::extractFileFromArchiveAsText(const std::string& archivePath, const std::string& entryName,
                                               std::string& text)
{
    text.clear();
    Platform::ZipArchiveReader archive;
    QString error;
    if (!archive.Open(QString::fromStdString(archivePath), error)) {
        qDebug("FileManager::extractFileFromArchiveAsText: %s: %s", archivePath.c_str(), qUtf8Printable(error));
        return false;
    }
    const qint64 index = archive.FindEntry(QString::fromStdString(entryName));
    if (index < 0) {
        qDebug("FileManager::extractFileFromArchiveAsText: %s has no entry %s", archivePath.c_str(),
               entryName.c_str());
        return false;
    }
    QByteArray bytes;
    if (!archive.ReadEntry(index, bytes, error)) {
        qDebug("FileManager::extractFileFromArchiveAsText: %s in %s: %s", entryName.c_str(), archivePath.c_str(),
               qUtf8Printable(error));
        return false;
    }
    text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

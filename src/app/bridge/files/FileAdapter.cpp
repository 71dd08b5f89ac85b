#include "app/bridge/files/FileAdapter.h"

#include "app/bridge/WindowsService.h"
#include "app/bridge/files/FileBytes.h"
#include "core/files/ZAtomicFileWriter.h"
#include "platform/folders/StandardFolders.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QtGlobal>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPngDataUrlPrefix = "data:image/png;base64,";
constexpr std::string_view kJpegDataUrlPrefix = "data:image/jpeg;base64,";
constexpr std::string_view kDataUrlImageStart = "data:image/";
constexpr std::string_view kDataUrlBase64Marker = ";base64,";
constexpr std::string_view kBase64Marker = "base64,";
constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The entries of a folder whose names do not start with "."; false when the
// folder cannot be read.
bool ListVisibleEntries(const std::string& folder, std::vector<fs::directory_entry>& entries, std::error_code& error)
{
    entries.clear();
    fs::directory_iterator entry(folder, error);
    if (error)
        return false;
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        if (error)
            return false;
        if (entry->path().filename().string().rfind('.', 0) != 0)
            entries.push_back(*entry);
    }
    return !error;
}

void LogCopyError(int error)
{
    qWarning("FileAdapter::copy Error: %d", error);
}

// Whether destination is source or lies inside it, where a recursive copy
// would copy its own output again and again.
bool IsInsideOf(const std::string& destination, const std::string& source)
{
    std::error_code error;
    fs::path folder = fs::weakly_canonical(source, error).lexically_normal();
    if (error)
        return false;
    // A trailing "/" would end the path in an empty component.
    if (!folder.has_filename())
        folder = folder.parent_path();
    const fs::path target = fs::weakly_canonical(destination, error).lexically_normal();
    if (error)
        return false;
    return std::mismatch(folder.begin(), folder.end(), target.begin(), target.end()).first == folder.end();
}

bool CopyFolderEntries(const std::string& source, const std::string& destination)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    if (!ListVisibleEntries(source, entries, error)) {
        LogCopyError(error.value());
        return false;
    }
    bool copied = true;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        const std::string from = source + '/' + name;
        const std::string to = destination + '/' + name;
        // A linked folder is copied as the link: following it could lead out
        // of the tree or round in a circle.
        if (entry.is_symlink(error) && entry.is_directory(error)) {
            createDirectoryForFilePath(to);
            fs::copy_symlink(from, to, error);
            if (error) {
                LogCopyError(error.value());
                copied = false;
            }
            continue;
        }
        copied = FileAdapter::copy(from, to) && copied;
    }
    return copied;
}

// The payload of "data:image/<type>;base64,<payload>"; false for a text of
// another form.
bool DataUrlPayload(std::string_view dataUrl, std::string_view& payload)
{
    if (dataUrl.substr(0, kDataUrlImageStart.size()) != kDataUrlImageStart)
        return false;
    const std::size_t marker = dataUrl.find(kDataUrlBase64Marker, kDataUrlImageStart.size());
    if (marker == std::string_view::npos || marker == kDataUrlImageStart.size())
        return false;
    const std::string_view type = dataUrl.substr(kDataUrlImageStart.size(), marker - kDataUrlImageStart.size());
    if (type.find_first_of(",;") != std::string_view::npos)
        return false;
    payload = dataUrl.substr(marker + kDataUrlBase64Marker.size());
    return true;
}

std::string_view DataUrlPrefixOf(int format)
{
    switch (format) {
    case 0:
        return kPngDataUrlPrefix;
    case 1:
        return kJpegDataUrlPrefix;
    default:
        return {};
    }
}

}  // namespace

std::string FileAdapter::getInstalledPath()
{
    return QDir(Platform::InstallationFolder()).absolutePath().toStdString();
}

std::string FileAdapter::getBundleResourcesPath()
{
    return QDir(Platform::InstallationFolder() + QStringLiteral("/Assets/BundleResources")).absolutePath().toStdString();
}

std::string FileAdapter::getAppDataFolderPath()
{
    return QString(Platform::CommonAppDataFolder() + QStringLiteral("/QUARVO Scientific/Kelvane")).toStdString();
}

std::string FileAdapter::getLocalAppDataFolderPath()
{
    return getAppDataFolderPath();
}

std::vector<FolderListingEntry> FileAdapter::getFolderContents(const std::string& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    ListVisibleEntries(folder, entries, error);
    std::vector<FolderListingEntry> listing;
    listing.reserve(entries.size());
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        listing.push_back({{"filePath", folder + '/' + name},
                           {"filename", name},
                           {"type", entry.is_directory(error) ? "folder" : "file"}});
    }
    return listing;
}

bool FileAdapter::copy(const std::string& source, const std::string& destination)
{
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    if (error || !fs::exists(status))
        return false;
    if (fs::is_directory(status)) {
        if (IsInsideOf(destination, source)) {
            LogCopyError(EINVAL);
            return false;
        }
        return CopyFolderEntries(source, destination);
    }
    createDirectoryForFilePath(destination);
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
    if (error) {
        LogCopyError(error.value());
        return false;
    }
    return true;
}

std::string FileAdapter::getParentFolder(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

std::string FileAdapter::readTextFile(const std::string& path)
{
    return ReadFileBytes(path);
}

bool FileAdapter::appendBase64(const std::string& path, const std::string& contents)
{
    const std::size_t marker = contents.find(kBase64Marker);
    if (marker == std::string::npos) {
        qWarning("contents is not base64 string");
        return false;
    }
    const std::string bytes = base64Decode(contents.substr(marker + kBase64Marker.size()));
    createDirectoryForFilePath(path);
    if (!WriteFileBytes(path, bytes, FileWriteMode::Append)) {
        qWarning("FileAdapter::appendBase64: could not append to %s", path.c_str());
        return false;
    }
    return true;
}

std::string FileAdapter::base64Decode(const std::string& text)
{
    const std::size_t end = std::min(text.find_first_not_of(kBase64Alphabet), text.size());
    std::string bytes(end, '\0');
    std::size_t length = bytes.size();
    Base64Decode(reinterpret_cast<const std::uint8_t*>(text.data()), end,
                 reinterpret_cast<std::uint8_t*>(bytes.data()), &length);
    bytes.resize(length);
    return bytes;
}

std::string FileAdapter::readImageDataBase64(const std::string& path)
{
    std::string dataUrl(kPngDataUrlPrefix);
    QImageReader reader(QString::fromStdString(path));
    // The size comes from the header: a small file must not make the reader
    // allocate a picture of gigabytes.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxImageSide || size.height() > MaxImageSide)
        return dataUrl;
    QImage image;
    if (!reader.read(&image))
        return dataUrl;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return dataUrl;
    dataUrl += png.toBase64().toStdString();
    return dataUrl;
}

bool FileAdapter::saveScreenshotToDisk(int format, const std::string& dataUrl, const std::string& path)
{
    std::string_view payload;
    if (dataUrl.size() <= DataUrlPrefixOf(format).size() || !DataUrlPayload(dataUrl, payload))
        return false;
    std::string bytes;
    try {
        bytes.resize(payload.size());
    } catch (const std::bad_alloc&) {
        qWarning("FileAdapter::saveScreenshotToDisk() could not allocate %zu bytes of memory", payload.size());
        return false;
    }
    std::size_t length = bytes.size();
    if (!Base64Decode(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size(),
                      reinterpret_cast<std::uint8_t*>(bytes.data()), &length)) {
        qWarning("FileAdapter::saveScreenshotToDisk() could not Base64Decode to %s", path.c_str());
        return false;
    }
    bytes.resize(length);
    createDirectoryForFilePath(path);
    // Written beside and renamed over, so that a failed write keeps the old
    // picture.
    ZAtomicFileWriter writer(QString::fromStdString(path));
    if (!writer.Open() || !writer.Write(bytes.data(), static_cast<qint64>(bytes.size())) || !writer.Commit()) {
        qWarning("FileAdapter::saveScreenshotToDisk: could not write %s", path.c_str());
        return false;
    }
    return true;
}

void createDirectoryForFilePath(const std::string& path)
{
    for (std::size_t separator = path.find('/'); separator != std::string::npos;
         separator = path.find('/', separator + 1)) {
        if (separator == 0)
            continue;
        const std::string prefix = path.substr(0, separator);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            qWarning("+++ Inside createDirectoryForFilePath(), got error %d when creating path %s", errno,
                     prefix.c_str());
    }
}

#include "platform/zip/ZipFolderArchiver.h"

#include "platform/zip/ZipErrorText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace Platform {

namespace {

struct ArchiverEntry {
    QString name;
    QString path;
    bool folder = false;
    qint64 size = 0;
    // The leading bytes taken; -1 takes the file as it is when written.
    qint64 length = -1;
};

// Case-insensitive order; names equal but for case keep byte order, so "A"
// and "a" (both possible on Linux) always come in one order.
bool ArchiverNameLess(const QFileInfo& left, const QFileInfo& right)
{
    const int folded = QString::compare(left.fileName(), right.fileName(), Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return left.fileName().toUtf8() < right.fileName().toUtf8();
}

// Hidden names and anything that is neither a plain file nor a folder (a
// link, a socket, a device) are left out; lstat so that links are seen as
// links and never followed.
bool IsArchivedKind(const QFileInfo& info, bool& folder)
{
    if (info.fileName().startsWith(QLatin1Char('.')))
        return false;
    struct stat status;
    if (::lstat(QFile::encodeName(info.filePath()).constData(), &status) != 0)
        return false;
    folder = S_ISDIR(status.st_mode);
    return folder || S_ISREG(status.st_mode);
}

QList<ArchiverEntry> CollectArchiverEntries(const QString& root,
                                           const ZipFolderArchiver::FileExtentRule& extentOf = {})
{
    QList<ArchiverEntry> entries;
    QStringList queue{QString()};
    while (!queue.isEmpty()) {
        const QString relative = queue.takeFirst();
        const QDir folder(relative.isEmpty() ? root : root + QLatin1Char('/') + relative);
        QFileInfoList children =
            folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
        std::sort(children.begin(), children.end(), ArchiverNameLess);
        for (const QFileInfo& child : children) {
            bool isFolder = false;
            if (!IsArchivedKind(child, isFolder))
                continue;
            const QString name = relative.isEmpty() ? child.fileName() : relative + QLatin1Char('/') + child.fileName();
            ArchiverEntry entry{name, child.filePath(), isFolder, isFolder ? 0 : child.size()};
            if (!isFolder && extentOf) {
                const qint64 extent = extentOf(name, child.filePath());
                if (extent == ZipFolderArchiver::LeftOut)
                    continue;
                if (extent >= 0)
                    entry.size = entry.length = std::min(entry.size, extent);
            }
            entries.append(entry);
            if (isFolder)
                queue.append(name);
        }
    }
    return entries;
}

QString ArchiverLibraryError(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

bool AddArchiverEntry(zip_t* archive, const ArchiverEntry& entry, QString& error)
{
    const QByteArray name = entry.name.toUtf8();
    if (entry.folder) {
        if (zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0) {
            error = ArchiverLibraryError(archive);
            return false;
        }
        return true;
    }
    // The library reads a length of 0 as "to the end": an empty extent is
    // an empty buffer.
    zip_source_t* source = entry.length == 0 ? zip_source_buffer(archive, nullptr, 0, 0)
                                             : zip_source_file(archive, QFile::encodeName(entry.path).constData(), 0,
                                                               entry.length);
    if (source == nullptr) {
        error = ArchiverLibraryError(archive);
        return false;
    }
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        error = ArchiverLibraryError(archive);
        return false;
    }
    const zip_int32_t method = entry.size < ZipFolderArchiver::StoredFileBytes ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) != 0) {
        error = ArchiverLibraryError(archive);
        return false;
    }
    return true;
}

// A new, empty, uniquely named file beside the target; the library writes
// the archive over it.
QString CreateArchiverTemporary(const QString& target)
{
    const QFileInfo info(target);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                           QStringLiteral(".saving-XXXXXX"));
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        return QString();
    ::close(descriptor);
    return QFile::decodeName(pattern);
}

bool SyncArchiverFile(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && synced;
}

bool WriteArchiveFile(const QList<ArchiverEntry>& entries, const QString& path, QString& error)
{
    int code = ZIP_ER_OK;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        error = ZipErrorCodeText(code);
        return false;
    }
    for (const ArchiverEntry& entry : entries) {
        if (!AddArchiverEntry(archive, entry, error)) {
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        error = ArchiverLibraryError(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace

QStringList ZipFolderArchiver::EntryNames(const QString& root)
{
    QStringList names;
    for (const ArchiverEntry& entry : CollectArchiverEntries(root))
        names.append(entry.name);
    return names;
}

bool ZipFolderArchiver::Write(const QString& root, const QString& target, QString& error,
                              const FileExtentRule& extentOf)
{
    if (!QFileInfo(root).isDir()) {
        error = QStringLiteral("The folder %1 is not there").arg(root);
        return false;
    }
    // The library writes no file at all for an archive without entries.
    const QList<ArchiverEntry> entries = CollectArchiverEntries(root, extentOf);
    if (entries.isEmpty()) {
        error = QStringLiteral("The folder %1 holds nothing to archive").arg(root);
        return false;
    }
    const QString temporary = CreateArchiverTemporary(target);
    if (temporary.isEmpty()) {
        error = QStringLiteral("No temporary file can be made beside %1").arg(target);
        return false;
    }
    bool written = WriteArchiveFile(entries, temporary, error);
    if (written && !SyncArchiverFile(temporary)) {
        error = QStringLiteral("The archive could not be put on the disk");
        written = false;
    }
    if (written && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        error = QStringLiteral("The archive could not replace %1").arg(target);
        written = false;
    }
    if (!written) {
        QFile::remove(temporary);
        return false;
    }
    SyncArchiverFile(QFileInfo(target).absolutePath());
    return true;
}

}  // namespace Platform

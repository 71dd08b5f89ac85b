#include "platform/zip/ZipFolderArchiver.h"

#include "platform/zip/ZipDeflatePipeline.h"
#include "platform/zip/ZipEntryNames.h"
#include "platform/zip/ZipErrorText.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QRandomGenerator>
#include <QtCore/QVector>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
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

// A name in a folder, as its bytes on disk and as text.
struct ArchiverChild {
    QByteArray bytes;
    QString name;
};

// Case-insensitive order; names equal but for case keep byte order, so "A"
// and "a" (both possible on Linux) always come in one order.
bool ArchiverNameLess(const ArchiverChild& left, const ArchiverChild& right)
{
    const int folded = QString::compare(left.name, right.name, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return left.bytes < right.bytes;
}

QString ArchiverNameRefusal(const QByteArray& name, const char* refusal)
{
    return QStringLiteral("The tree holds \"%1\", which an archive cannot carry: %2")
        .arg(LoggedName(name), QLatin1String(refusal));
}

// The folder's names as they are on disk, in archive order; false, saying
// which, when the folder cannot be read or holds a name that is not UTF-8
// (it would be left out, or come back as another name).
bool ListArchiverFolder(const QByteArray& folder, const QByteArray& relative, QList<ArchiverChild>& children,
                        QString& error)
{
    namespace fs = std::filesystem;
    children.clear();
    std::error_code failure;
    for (fs::directory_iterator entry(folder.toStdString(), failure); !failure && entry != fs::directory_iterator();
         entry.increment(failure)) {
        const QByteArray bytes = QByteArray::fromStdString(entry->path().filename().native());
        if (!IsUtf8Name(bytes)) {
            error = ArchiverNameRefusal(relative.isEmpty() ? bytes : relative + '/' + bytes, "the name is not UTF-8");
            return false;
        }
        children.append({bytes, QString::fromUtf8(bytes)});
    }
    if (failure) {
        error = QStringLiteral("The folder \"%1\" cannot be read: %2")
                    .arg(LoggedName(folder), QString::fromStdString(failure.message()));
        return false;
    }
    std::sort(children.begin(), children.end(), ArchiverNameLess);
    return true;
}

// Anything that is neither a plain file nor a folder (a link, a socket, a
// device) is left out; lstat so that links are seen as links and never
// followed. False when the name cannot be looked at.
bool ArchivedKind(const QByteArray& path, bool& archived, bool& folder, qint64& size)
{
    struct stat status;
    if (::lstat(path.constData(), &status) != 0)
        return false;
    folder = S_ISDIR(status.st_mode);
    archived = folder || S_ISREG(status.st_mode);
    size = folder ? 0 : static_cast<qint64>(status.st_size);
    return true;
}

// Every folder and plain file below the root, or false with the one that
// could not be taken: every file of the tree is in the list or the list is
// refused.
bool CollectArchiverEntries(const QString& root, const ZipFolderArchiver::FileExtentRule& extentOf,
                            QList<ArchiverEntry>& entries, QString& error)
{
    const QByteArray rootBytes = QFile::encodeName(root);
    QList<QByteArray> queue{QByteArray()};
    QList<ArchiverChild> children;
    while (!queue.isEmpty()) {
        const QByteArray relative = queue.takeFirst();
        const QByteArray folder = relative.isEmpty() ? rootBytes : rootBytes + '/' + relative;
        if (!ListArchiverFolder(folder, relative, children, error))
            return false;
        for (const ArchiverChild& child : children) {
            const QByteArray nameBytes = relative.isEmpty() ? child.bytes : relative + '/' + child.bytes;
            const QByteArray pathBytes = folder + '/' + child.bytes;
            bool archived = false;
            bool isFolder = false;
            qint64 size = 0;
            if (!ArchivedKind(pathBytes, archived, isFolder, size)) {
                error = QStringLiteral("\"%1\" cannot be looked at: %2")
                            .arg(LoggedName(nameBytes), QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            if (!archived)
                continue;
            const QString name = QString::fromUtf8(nameBytes);
            ArchiverEntry entry{name, QFile::decodeName(pathBytes), isFolder, size};
            if (!isFolder && extentOf) {
                const qint64 extent = extentOf(name, entry.path);
                if (extent == ZipFolderArchiver::LeftOut)
                    continue;
                if (extent >= 0)
                    entry.size = entry.length = std::min(entry.size, extent);
            }
            entries.append(entry);
            if (isFolder)
                queue.append(nameBytes);
        }
    }
    return true;
}

QString ArchiverLibraryError(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// An entry's deflated bytes as the pipeline makes them, told to the library
// as already compressed so that it copies them as they are.
class PipelineEntrySource {
public:
    PipelineEntrySource(ZipDeflatePipeline& pipeline, int file, const ArchiverEntry& entry)
        : m_pipeline(pipeline), m_file(file), m_size(entry.size),
          m_modified(QFileInfo(entry.path).lastModified().toSecsSinceEpoch())
    {
        zip_error_init(&m_error);
    }
    ~PipelineEntrySource() { zip_error_fini(&m_error); }
    PipelineEntrySource(const PipelineEntrySource&) = delete;
    PipelineEntrySource& operator=(const PipelineEntrySource&) = delete;

    static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* source = static_cast<PipelineEntrySource*>(userdata);
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_READ:
            return source->Read(static_cast<char*>(data), length);
        case ZIP_SOURCE_STAT:
            return source->Stat(data, length);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source->m_error, data, length);
        case ZIP_SOURCE_FREE:
            delete source;
            return 0;
        default:
            zip_error_set(&source->m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

private:
    zip_int64_t Read(char* into, zip_uint64_t length)
    {
        zip_uint64_t copied = 0;
        while (copied < length && !m_ended) {
            if (m_used == m_chunk.size()) {
                QString error;
                m_used = 0;
                if (!m_pipeline.TakeChunk(m_file, m_chunk, error)) {
                    if (!error.isEmpty()) {
                        qWarning("ZipFolderArchiver::Write: %s", qUtf8Printable(error));
                        zip_error_set(&m_error, ZIP_ER_READ, EIO);
                        return -1;
                    }
                    m_ended = true;
                }
                continue;
            }
            const auto part = std::min<zip_uint64_t>(length - copied, static_cast<zip_uint64_t>(m_chunk.size() - m_used));
            std::copy_n(m_chunk.constData() + m_used, part, into + copied);
            m_used += static_cast<int>(part);
            copied += part;
            m_compressed += static_cast<qint64>(part);
        }
        return static_cast<zip_int64_t>(copied);
    }

    // The size and the method are known before the bytes; the CRC and the
    // packed size once the last chunk is read.
    zip_int64_t Stat(void* data, zip_uint64_t length)
    {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&m_error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME;
        stat->size = static_cast<zip_uint64_t>(m_size);
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->mtime = static_cast<time_t>(m_modified);
        if (m_ended) {
            stat->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            stat->crc = m_pipeline.Crc(m_file);
            stat->comp_size = static_cast<zip_uint64_t>(m_compressed);
        }
        return sizeof(zip_stat_t);
    }

    ZipDeflatePipeline& m_pipeline;
    const int m_file;
    const qint64 m_size;
    const qint64 m_modified;
    zip_error_t m_error;
    QByteArray m_chunk;
    int m_used = 0;
    bool m_ended = false;
    qint64 m_compressed = 0;
};

bool IsStoredEntry(const ArchiverEntry& entry)
{
    return entry.size < ZipFolderArchiver::StoredFileBytes;
}

// Folders, stored files read by the library, and deflated files whose
// bytes come from the pipeline (file is their index there).
bool AddArchiverEntry(zip_t* archive, const ArchiverEntry& entry, ZipDeflatePipeline& pipeline, int file,
                      QString& error)
{
    const QByteArray name = ZipEntryNameOfPath(entry.name).toUtf8();
    if (entry.folder) {
        if (zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0) {
            error = ArchiverLibraryError(archive);
            return false;
        }
        return true;
    }
    zip_source_t* source = nullptr;
    if (!IsStoredEntry(entry)) {
        auto* deflated = new PipelineEntrySource(pipeline, file, entry);
        source = zip_source_function(archive, &PipelineEntrySource::Callback, deflated);
        if (source == nullptr)
            delete deflated;
    } else if (entry.length == 0) {
        // The library reads a length of 0 as "to the end": an empty extent
        // is an empty buffer.
        source = zip_source_buffer(archive, nullptr, 0, 0);
    } else {
        source = zip_source_file(archive, QFile::encodeName(entry.path).constData(), 0, entry.length);
    }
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
    if (IsStoredEntry(entry) &&
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
        error = ArchiverLibraryError(archive);
        return false;
    }
    return true;
}

// The folder a path lies in, with every link on the way resolved; empty when
// it is not there.
QString RealFolderOf(const QString& path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
}

// The file a save to the target replaces: the target, or where its links
// lead, so that a link stays a link; empty for links in a circle. A dangling
// link leads to the file it names, which the save makes. A relative link is
// read from the folder it really lies in, as the system reads it, not from
// the linked folders the path took to get there.
QString ResolvedArchiverTarget(const QString& target)
{
    constexpr int maximumLinks = 40;
    QString path = target;
    for (int link = 0; link < maximumLinks; ++link) {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat status;
        if (::lstat(encoded.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            const QString folder = RealFolderOf(path);
            return folder.isEmpty() ? path : folder + QLatin1Char('/') + QFileInfo(path).fileName();
        }
        QByteArray linked(static_cast<int>(status.st_size > 0 ? status.st_size : PATH_MAX), '\0');
        const ssize_t length = ::readlink(encoded.constData(), linked.data(), static_cast<size_t>(linked.size()));
        if (length < 0)
            return QString();
        linked.truncate(static_cast<int>(length));
        const QString next = QFile::decodeName(linked);
        path = QDir::isAbsolutePath(next) ? next : RealFolderOf(path) + QLatin1Char('/') + next;
    }
    return QString();
}

// The temporaries of one target are ".NAME.saving-" and a unique suffix.
QString ArchiverTemporaryPrefix(const QFileInfo& target)
{
    return QStringLiteral(".") + target.fileName() + QStringLiteral(".saving-");
}

// A save killed before its rename leaves its temporary beside the target;
// the next save of that target takes it away.
void RemoveStaleArchiverTemporaries(const QFileInfo& target)
{
    const QDir folder(target.absolutePath());
    for (const QFileInfo& stale : folder.entryInfoList({ArchiverTemporaryPrefix(target) + QLatin1Char('*')},
                                                       QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat status;
        const QByteArray path = QFile::encodeName(stale.filePath());
        if (::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode))
            ::unlink(path.constData());
    }
}

// A new, empty, uniquely named file beside the target, which the library
// writes the archive over. Its mode is the replaced file's, or 0666 less the
// umask for a new one, as any other program's new file.
QString CreateArchiverTemporary(const QFileInfo& target)
{
    struct stat replaced;
    const bool replacing = ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &replaced) == 0 &&
                           S_ISREG(replaced.st_mode);
    const QString prefix = target.absolutePath() + QLatin1Char('/') + ArchiverTemporaryPrefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = prefix + QString::number(QRandomGenerator::global()->generate64(), 36);
        const int descriptor =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return QString();
        }
        const bool moded = !replacing || ::fchmod(descriptor, replaced.st_mode & 07777) == 0;
        ::close(descriptor);
        if (!moded) {
            ::unlink(QFile::encodeName(path).constData());
            return QString();
        }
        return path;
    }
    return QString();
}

// What the extractor would refuse: a name it would not make again, or the
// archive as a whole past the limits.
QString ArchiverRefusal(const QList<ArchiverEntry>& entries, const ZipExtractionLimits& limits,
                        ZipNameComponentCheck checkComponent)
{
    for (const ArchiverEntry& entry : entries) {
        if (const char* refusal = RefusalOfArchivedPath(entry.name, checkComponent))
            return ArchiverNameRefusal(entry.name.toUtf8(), refusal);
    }
    if (entries.size() > limits.maxEntries)
        return QStringLiteral("The tree holds %1 entries, more than the %2 an archive may hold")
            .arg(entries.size())
            .arg(limits.maxEntries);
    qint64 totalBytes = 0;
    for (const ArchiverEntry& entry : entries)
        totalBytes += entry.size;
    if (totalBytes > limits.maxTotalBytes)
        return QStringLiteral("The tree holds %1 bytes, more than the %2 an archive may unpack to")
            .arg(totalBytes)
            .arg(limits.maxTotalBytes);
    return QString();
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
    QVector<ZipDeflatePipeline::File> deflatedFiles;
    for (const ArchiverEntry& entry : entries) {
        if (!entry.folder && !IsStoredEntry(entry))
            deflatedFiles.append({entry.path, entry.size});
    }
    // Declared before the archive: the library's sources read from it until
    // the archive is closed or discarded.
    ZipDeflatePipeline pipeline(deflatedFiles, ZipFolderArchiver::DeflateLevel, ZipDeflatePipeline::DefaultThreads());
    int code = ZIP_ER_OK;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        error = ZipErrorCodeText(code);
        return false;
    }
    int file = 0;
    for (const ArchiverEntry& entry : entries) {
        if (!AddArchiverEntry(archive, entry, pipeline, file, error)) {
            zip_discard(archive);
            return false;
        }
        if (!entry.folder && !IsStoredEntry(entry))
            ++file;
    }
    if (zip_close(archive) != 0) {
        error = ArchiverLibraryError(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace

bool ZipFolderArchiver::Write(const QString& root, const QString& target, QString& error,
                              const FileExtentRule& extentOf, const ZipExtractionLimits& limits,
                              ZipNameComponentCheck checkComponent)
{
    if (!QFileInfo(root).isDir()) {
        error = QStringLiteral("The folder %1 is not there").arg(root);
        return false;
    }
    // The library writes no file at all for an archive without entries.
    QList<ArchiverEntry> entries;
    if (!CollectArchiverEntries(root, extentOf, entries, error))
        return false;
    if (entries.isEmpty()) {
        error = QStringLiteral("The folder %1 holds nothing to archive").arg(root);
        return false;
    }
    error = ArchiverRefusal(entries, limits, checkComponent);
    if (!error.isEmpty())
        return false;
    const QString resolved = ResolvedArchiverTarget(target);
    if (resolved.isEmpty()) {
        error = QStringLiteral("The links from %1 lead round in a circle").arg(target);
        return false;
    }
    const QFileInfo targetInfo(resolved);
    RemoveStaleArchiverTemporaries(targetInfo);
    const QString temporary = CreateArchiverTemporary(targetInfo);
    if (temporary.isEmpty()) {
        error = QStringLiteral("No temporary file can be made beside %1").arg(target);
        return false;
    }
    bool written = WriteArchiveFile(entries, temporary, error);
    if (written && !SyncArchiverFile(temporary)) {
        error = QStringLiteral("The archive could not be put on the disk");
        written = false;
    }
    if (written && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(resolved).constData()) != 0) {
        error = QStringLiteral("The archive could not replace %1").arg(target);
        written = false;
    }
    if (!written) {
        QFile::remove(temporary);
        return false;
    }
    SyncArchiverFile(targetInfo.absolutePath());
    return true;
}

}  // namespace Platform

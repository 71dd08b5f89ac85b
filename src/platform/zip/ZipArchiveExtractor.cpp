/*
 * Unpacks a ZIP archive in two passes over its entries. The first reads only the archive's
 * directory data and builds a list of entries with their names, kinds and declared sizes; the
 * first entry that breaks a rule ends it while the disk is still untouched. The second makes the
 * target folder and writes the listed entries in archive order. It holds each file to the size the
 * first pass counted, so the totals checked there still hold for the bytes written. A failure in
 * the second pass removes the whole target folder.
 */
#include "platform/zip/ZipArchiveExtractor.h"

#include "platform/zip/ZipErrorText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStorageInfo>
#include <QtCore/QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace Platform {

namespace {

constexpr zip_uint8_t kExtractorDosFolderBit = 0x10;

// One entry that passed the checks. The name has lost its trailing "/" and is spelled as on disk;
// size is the declared size, which ExtractOneFile takes as both the ceiling and the exact length
// to reach.
struct ExtractorEntry {
    zip_uint64_t index = 0;
    QString name;
    bool folder = false;
    qint64 size = 0;
};

// The entry's kind from what the archive says: a folder, a plain file, or
// (null answer) something that must not be made.
const char* RefusalOfEntryKind(zip_t* archive, zip_uint64_t index, bool markedFolder, bool& folder)
{
    // The trailing "/" is the starting answer. The attributes can turn a plain name into a folder,
    // but a Unix regular file whose name ends in "/" is a contradiction and is refused.
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    folder = markedFolder;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return "its attributes cannot be read";
    if (system == ZIP_OPSYS_UNIX) {
        // Unix archivers keep the file mode in the upper 16 bits. For example 0x81A40000 shifts to
        // 0x81A4, octal 100644, whose type bits say regular file.
        const mode_t mode = static_cast<mode_t>(attributes >> 16);
        const mode_t kind = mode & S_IFMT;
        if (kind == S_IFLNK)
            return "it is a link";
        // Type bits of 0 mean the archiver stored no kind, so such an entry passes and its name
        // alone decides.
        if (kind == S_IFDIR)
            folder = true;
        else if (kind != 0 && kind != S_IFREG)
            return "it is neither a file nor a folder";
        else if (kind == S_IFREG && markedFolder)
            return "it is a file named as a folder";
    } else if (system == ZIP_OPSYS_DOS && (attributes & kExtractorDosFolderBit) != 0) {
        folder = true;
    }
    // Null is the pass; folder now says which of the two kinds to make.
    return nullptr;
}

// Closes the archive on every way out of ExtractInto. zip_discard frees it without writing
// anything back to the archive file.
class ExtractorArchive {
public:
    ~ExtractorArchive()
    {
        if (archive != nullptr)
            zip_discard(archive);
    }
    zip_t* archive = nullptr;
};

bool WriteExtractorBytes(int descriptor, const char* data, qint64 size)
{
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped. An
    // interrupted call is repeated; a result of 0 counts as failure, since repeating it might
    // never end.
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

ZipArchiveExtractor::ZipArchiveExtractor(ZipNameComponentCheck checkComponent, const ZipExtractionLimits& limits)
    : m_checkComponent(checkComponent), m_limits(limits)
{
}

namespace {

// Every entry checked, nothing written: the list to extract, or false with
// the reason.
bool CheckExtractorEntries(zip_t* archive, ZipNameComponentCheck checkComponent, const ZipExtractionLimits& limits,
                           qint64 freeBytes, QList<ExtractorEntry>& entries, QString& error)
{
    // The count is tested before the loop, so an oversized archive costs no per-entry work, and a
    // negative count never reaches the unsigned cast below.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > limits.maxEntries) {
        error = QStringLiteral("The archive holds %1 entries, more than %2").arg(count).arg(limits.maxEntries);
        return false;
    }
    QSet<QString> files;
    QSet<QString> folders;
    QSet<QString> namedFolders;
    qint64 totalBytes = 0;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
            error = QStringLiteral("Entry %1 cannot be read: %2").arg(index).arg(QString::fromUtf8(zip_strerror(archive)));
            return false;
        }
        ExtractorEntry entry;
        entry.index = index;
        entry.name = QString::fromUtf8(stat.name);
        // RefusalOfEntryName cuts the trailing "/" from entry.name in place; this copy keeps the
        // archive's spelling for the messages.
        const QString shown = entry.name;
        bool markedFolder = false;
        const char* refusal = RefusalOfEntryName(entry.name, markedFolder, checkComponent);
        if (refusal == nullptr)
            refusal = RefusalOfEntryKind(archive, index, markedFolder, entry.folder);
        // From here each test runs only while refusal is still null, so the message gives the
        // first reason found. An encryption or compression method the library does not report is
        // let through, but both sizes must be present because the tests below calculate with them.
        if (refusal == nullptr && (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
            stat.encryption_method != ZIP_EM_NONE)
            refusal = "it is encrypted";
        if (refusal == nullptr && (stat.valid & ZIP_STAT_COMP_METHOD) != 0 && stat.comp_method != ZIP_CM_STORE &&
            stat.comp_method != ZIP_CM_DEFLATE)
            refusal = "its compression method is neither store nor deflate";
        if (refusal == nullptr && ((stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0))
            refusal = "its size is not given";
        if (refusal == nullptr && entry.folder && stat.size != 0)
            refusal = "it is a folder with contents";
        // Dividing avoids a product that could overflow. With maxRatio 100 and 10 packed bytes,
        // 1000 bytes pass (999 / 100 = 9, below 10) and 1001 are refused (1000 / 100 = 10). A
        // packed size of 0 counts as 1.
        if (refusal == nullptr && stat.size > 0 &&
            (stat.size - 1) / static_cast<zip_uint64_t>(limits.maxRatio) >= qMax<zip_uint64_t>(stat.comp_size, 1))
            refusal = "it unpacks to far more than it packs";
        // A folder may be implied by a path before its own entry comes. After "a/b.txt" the entry
        // "a/" still passes, as "a" is in folders but not in namedFolders; a file "a" is refused
        // there, and so is a second "a/".
        const bool taken = files.contains(entry.name) || namedFolders.contains(entry.name) ||
                           (!entry.folder && folders.contains(entry.name));
        if (refusal == nullptr && taken)
            refusal = "its name is taken by another entry";
        if (refusal != nullptr) {
            error = QStringLiteral("Entry \"%1\" is refused: %2").arg(shown, QLatin1String(refusal));
            return false;
        }
        entry.name = ZipPathOfEntryName(entry.name);
        entry.size = static_cast<qint64>(stat.size);
        totalBytes += entry.size;
        // Tested after each addition, so the sum stops at the first entry that crosses either
        // bound. The message names the smaller one.
        if (totalBytes > limits.maxTotalBytes || totalBytes > freeBytes) {
            error = QStringLiteral("The archive unpacks to more than %1 bytes").arg(qMin(limits.maxTotalBytes, freeBytes));
            return false;
        }
        (entry.folder ? namedFolders : files).insert(entry.name);
        // Every folder above the entry is a folder; a file of that name
        // elsewhere in the archive would clash with it.
        QString parent = entry.folder ? entry.name : entry.name.section(QLatin1Char('/'), 0, -2);
        // Climbs one level at a time: for "a/b/c.txt" the parents are "a/b", then "a", then the
        // empty string that ends the loop. A folder entry starts with itself, so it lands in
        // folders too.
        while (!parent.isEmpty()) {
            if (files.contains(parent)) {
                error = QStringLiteral("Entry \"%1\" is refused: its folder \"%2\" is also a file").arg(shown, parent);
                return false;
            }
            folders.insert(parent);
            parent = parent.section(QLatin1Char('/'), 0, -2);
        }
        if (!entry.folder && folders.contains(entry.name)) {
            error = QStringLiteral("Entry \"%1\" is refused: its name is taken by a folder").arg(shown);
            return false;
        }
        entries.append(entry);
    }
    return true;
}

bool ExtractOneFile(zip_t* archive, const ExtractorEntry& entry, const QString& path, QString& error)
{
    // The entry is opened before the file is made, so an entry the library cannot open leaves no
    // empty file behind.
    zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
    if (file == nullptr) {
        error = QString::fromUtf8(zip_strerror(archive));
        return false;
    }
    // O_EXCL makes the call fail when the name already exists, and O_NOFOLLOW when it is a
    // symbolic link, so nothing present is overwritten or written through.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        zip_fclose(file);
        error = QStringLiteral("the file cannot be made");
        return false;
    }
    constexpr zip_uint64_t chunkBytes = 64 * 1024;
    // One buffer per thread, kept off the stack and reused for each file.
    static thread_local char chunk[chunkBytes];
    qint64 total = 0;
    bool extracted = true;
    for (;;) {
        const zip_int64_t read = zip_fread(file, chunk, chunkBytes);
        if (read < 0) {
            error = QString::fromUtf8(zip_file_strerror(file));
            extracted = false;
            break;
        }
        if (read == 0)
            break;
        total += read;
        // Tested before the write, so bytes beyond the declared size never reach the disk.
        if (total > entry.size) {
            error = QStringLiteral("it unpacks to more than the %1 bytes it declares").arg(entry.size);
            extracted = false;
            break;
        }
        if (!WriteExtractorBytes(descriptor, chunk, read)) {
            error = QStringLiteral("the file cannot be written");
            extracted = false;
            break;
        }
    }
    zip_fclose(file);
    // close can report a write error that was held back until then. An earlier error keeps its own
    // text.
    if (::close(descriptor) != 0 && extracted) {
        error = QStringLiteral("the file cannot be written");
        extracted = false;
    }
    // Only a short entry gets this far; a long one was stopped in the loop. The partial file is
    // left for the caller to remove.
    if (extracted && total != entry.size) {
        error = QStringLiteral("it unpacks to %1 bytes, not the %2 it declares").arg(total).arg(entry.size);
        extracted = false;
    }
    return extracted;
}

}  // namespace

bool ZipArchiveExtractor::ExtractInto(const QString& archivePath, const QString& folder, QString& error) const
{
    ExtractorArchive opened;
    int code = ZIP_ER_OK;
    // ZIP_CHECKCONS makes the library run stricter consistency checks and refuse to open an
    // archive that fails them.
    opened.archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (opened.archive == nullptr) {
        error = ZipErrorCodeText(code);
        return false;
    }
    // The target does not exist yet, so the free space is asked of the folder it will stand in.
    // Where that cannot be told, it counts as 0 and only archives without any content bytes pass.
    const QString parent = QFileInfo(folder).absolutePath();
    const QStorageInfo storage(parent);
    const qint64 freeBytes = storage.isValid() ? storage.bytesAvailable() : 0;
    QList<ExtractorEntry> entries;
    if (!CheckExtractorEntries(opened.archive, m_checkComponent, m_limits, freeBytes, entries, error))
        return false;
    // mkdir fails on a path that exists, which is what permits the recursive removal below: the
    // folder it removes was made by this call. The parent must be there already.
    if (::mkdir(QFile::encodeName(folder).constData(), 0755) != 0) {
        error = QStringLiteral("The folder %1 cannot be made").arg(folder);
        return false;
    }
    QDir root(folder);
    for (const ExtractorEntry& entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry.name;
        QString failure;
        bool extracted = false;
        // Files may come before their folders or without any folder entry, so the parent path is
        // made for each file. For "a/b.txt" that is "a"; for a file at the top it is ".", which
        // already exists.
        if (entry.folder)
            extracted = root.mkpath(entry.name);
        else
            extracted = root.mkpath(QFileInfo(entry.name).path()) &&
                        ExtractOneFile(opened.archive, entry, path, failure);
        if (!extracted) {
            // ExtractOneFile sets a text on each of its failures, so an empty one means mkpath
            // failed.
            error = QStringLiteral("Entry \"%1\" cannot be extracted: %2")
                        .arg(entry.name, failure.isEmpty() ? QStringLiteral("its folder cannot be made") : failure);
            root.removeRecursively();
            return false;
        }
    }
    return true;
}

}  // namespace Platform

/*
 * Looks up entries in an open ZIP archive and inflates them into memory one at a time. The one
 * libzip handle is what the methods share: Open sets it, Close drops it, and lookups and reads
 * fail without it. A read first judges the entry by its directory data, then inflates it under a
 * running size cap, so a wrong or absent declared size cannot get past the limit.
 */
#include "platform/zip/ZipArchiveReader.h"

#include "platform/zip/ZipErrorText.h"
#include "platform/zip/ZipLimits.h"

#include <zip.h>

namespace Platform {

namespace {

// Whether the entry's bytes can be read here: encrypted entries and methods
// other than store and deflate are refused before anything is inflated.
bool IsReadableEntry(const zip_stat_t& stat, QString& error)
{
    // libzip marks in valid which fields it filled in; a field without its bit is not judged. An
    // entry with no declared size thus passes here and is held to the cap by ReadOpenedEntry.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
        error = ZipErrorCodeText(ZIP_ER_NOPASSWD);
        return false;
    }
    if ((stat.valid & ZIP_STAT_COMP_METHOD) != 0 && stat.comp_method != ZIP_CM_STORE &&
        stat.comp_method != ZIP_CM_DEFLATE) {
        error = ZipErrorCodeText(ZIP_ER_COMPNOTSUPP);
        return false;
    }
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > static_cast<zip_uint64_t>(MaxZipEntryBytes)) {
        error = QStringLiteral("Entry of %1 bytes is larger than the %2 bytes an entry may take")
                    .arg(stat.size)
                    .arg(MaxZipEntryBytes);
        return false;
    }
    return true;
}

// Reads what the library gives until the end, never past the cap: the
// buffer grows with the bytes that arrive, not with the size declared.
bool ReadOpenedEntry(zip_file_t* file, QByteArray& bytes, QString& error)
{
    constexpr qint64 chunkBytes = 64 * 1024;
    for (;;) {
        // With before at the cap, room is 1: a read of 0 then ends an entry of exactly that
        // length, while a byte read makes it too long.
        const qint64 before = bytes.size();
        // One byte past the cap tells an entry at the cap from a longer one.
        const qint64 room = qMin(chunkBytes, MaxZipEntryBytes + 1 - before);
        bytes.resize(static_cast<int>(before + room));
        const zip_int64_t read = zip_fread(file, bytes.data() + before, static_cast<zip_uint64_t>(room));
        if (read < 0) {
            error = QString::fromUtf8(zip_file_strerror(file));
            return false;
        }
        // Cuts the buffer back to the bytes that arrived; at the end of the entry, where read is
        // 0, this removes the unused room.
        bytes.resize(static_cast<int>(before + read));
        if (bytes.size() > MaxZipEntryBytes) {
            error = QStringLiteral("Entry is larger than the %1 bytes an entry may take").arg(MaxZipEntryBytes);
            return false;
        }
        if (read == 0)
            return true;
    }
}

}  // namespace

ZipArchiveReader::ZipArchiveReader() = default;

ZipArchiveReader::~ZipArchiveReader()
{
    Close();
}

bool ZipArchiveReader::Open(const QString& path, QString& error)
{
    // The old archive goes first, so after a failed Open the reader is closed, not still on the
    // previous archive.
    Close();
    int code = ZIP_ER_OK;
    m_archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &code);
    if (m_archive == nullptr) {
        error = ZipErrorCodeText(code);
        return false;
    }
    return true;
}

bool ZipArchiveReader::IsOpen() const
{
    return m_archive != nullptr;
}

void ZipArchiveReader::Close()
{
    // The archive is never changed here, so it is discarded, not written back. The null set below
    // makes a second Close harmless.
    if (m_archive != nullptr)
        zip_discard(m_archive);
    m_archive = nullptr;
}

qint64 ZipArchiveReader::FindEntry(const QString& name) const
{
    if (m_archive == nullptr)
        return -1;
    return zip_name_locate(m_archive, name.toUtf8().constData(), 0);
}

bool ZipArchiveReader::ReadEntry(qint64 index, QByteArray& bytes, QString& error) const
{
    bytes.clear();
    // A -1 from FindEntry can be passed straight in and fails here as an invalid argument.
    if (m_archive == nullptr || index < 0) {
        error = ZipErrorCodeText(ZIP_ER_INVAL);
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        error = QString::fromUtf8(zip_strerror(m_archive));
        return false;
    }
    if (!IsReadableEntry(stat, error))
        return false;
    zip_file_t* file = zip_fopen_index(m_archive, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        error = QString::fromUtf8(zip_strerror(m_archive));
        return false;
    }
    const bool read = ReadOpenedEntry(file, bytes, error);
    zip_fclose(file);
    // A failed read may have left part of the entry in the buffer.
    if (!read)
        bytes.clear();
    return read;
}

}  // namespace Platform

/*
 * Builds a zip file from a list of entries with libzip. The archive is opened, each entry is added
 * with its compression, mode and password, and closing writes the file. A failure at any of these
 * steps becomes a test failure, and an archive that was opened is discarded.
 */
#include "support/ZipTestArchive.h"

#include <gtest/gtest.h>

#include <zip.h>

namespace TestSupport {

namespace {

zip_int32_t ZipMethodOf(ZipTestEntry::Method method)
{
    switch (method) {
    case ZipTestEntry::Method::Store:
        return ZIP_CM_STORE;
    case ZipTestEntry::Method::Bzip2:
        return ZIP_CM_BZIP2;
    case ZipTestEntry::Method::Deflate:
        break;
    }
    return ZIP_CM_DEFLATE;
}

bool SetZipTestMode(zip_t* archive, zip_int64_t index, unsigned unixMode)
{
    // The upper 16 bits of the external attributes hold the Unix mode: 0100644 (0x81A4) becomes
    // 0x81A40000. Mode 0 leaves the attributes alone.
    return unixMode == 0 || zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                                             ZIP_OPSYS_UNIX, unixMode << 16) == 0;
}

bool AddZipTestEntry(zip_t* archive, const ZipTestEntry& entry)
{
    if (entry.name.endsWith(QLatin1Char('/'))) {
        // A directory entry uses only the name and mode; its bytes, method and password are
        // ignored.
        const zip_int64_t folder = zip_dir_add(archive, entry.name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        return folder >= 0 && SetZipTestMode(archive, folder, entry.unixMode);
    }
    // The library reads the bytes at close; the entry outlives the archive.
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(),
                                             static_cast<zip_uint64_t>(entry.bytes.size()), 0);
    if (source == nullptr)
        return false;
    const zip_int64_t index = zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds; until then it has to be
        // freed here.
        zip_source_free(source);
        return false;
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZipMethodOf(entry.method), 0) != 0 ||
        !SetZipTestMode(archive, index, entry.unixMode))
        return false;
    return entry.password.isEmpty() ||
           zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256,
                                   entry.password.constData()) == 0;
}

}  // namespace

bool WriteZipTestArchive(const QString& path, const std::vector<ZipTestEntry>& entries)
{
    int code = ZIP_ER_OK;
    // An archive already at this path is replaced, not added to.
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        ADD_FAILURE() << "zip_open failed with " << code;
        return false;
    }
    for (const ZipTestEntry& entry : entries) {
        if (!AddZipTestEntry(archive, entry)) {
            ADD_FAILURE() << "adding " << entry.name.toStdString() << ": " << zip_strerror(archive);
            // The error text belongs to the archive, so it is read before this call frees it.
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        ADD_FAILURE() << "zip_close: " << zip_strerror(archive);
        // A failed close leaves the archive open, so it still has to be released.
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace TestSupport

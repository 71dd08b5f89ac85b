#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

struct zip;

namespace Platform {

// Reads entries of a ZIP archive on disk. Every failure answers false (or -1)
// with a text saying why: the archive library's own description where it has
// one. Nothing throws.
//
// Only entries that are stored or deflated and not encrypted are read, and
// none longer than MaxZipEntryBytes; the bytes are taken as they come out of
// the library, never sized from what the archive declares alone.
class ZipArchiveReader {
public:
    ZipArchiveReader();
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    // Opens the archive read-only, closing one opened before.
    bool Open(const QString& path, QString& error);
    bool IsOpen() const;
    void Close();

    // The index of the entry with exactly this name (UTF-8 in the archive,
    // case-sensitive); -1 when there is none or no archive is open.
    qint64 FindEntry(const QString& name) const;

    // The whole entry, its bytes unchanged. On failure bytes is empty.
    bool ReadEntry(qint64 index, QByteArray& bytes, QString& error) const;

private:
    zip* m_archive = nullptr;
};

}  // namespace Platform

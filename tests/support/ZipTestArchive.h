#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

namespace TestSupport {

// One entry of an archive a test builds with the archive library itself; a
// name ending in "/" makes a directory entry.
struct ZipTestEntry {
    enum class Method { Store, Deflate, Bzip2 };

    QString name;
    QByteArray bytes;
    Method method = Method::Deflate;
    // AES-256 with this password when not empty.
    QByteArray password;
    // Unix mode bits (kind and permissions) in the external attributes, when
    // not 0.
    unsigned unixMode = 0;
};

// Writes the archive; false, with a test failure naming the library's text,
// when the library refused.
bool WriteZipTestArchive(const QString& path, const std::vector<ZipTestEntry>& entries);

}  // namespace TestSupport

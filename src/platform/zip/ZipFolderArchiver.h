#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Platform {

// Packs the tree below a root folder into one ZIP archive, replacing the
// target file only when the new archive is whole.
//
// One entry per folder (a directory entry, so empty folders survive) and per
// file, named root-relative with "/". Breadth first from the root; within a
// folder its entries in case-insensitive name order, ties in byte order.
// Hidden names (starting with "."), links and special files are left out and
// never followed. Files under StoredFileBytes bytes are stored, others
// deflated at the library's default level.
//
// The archive is written to a unique temporary file beside the target, put
// on the disk and renamed over the target: a failure, a full disk or a kill
// leaves the file already there as it was.
class ZipFolderArchiver {
public:
    static constexpr qint64 StoredFileBytes = 5;

    // The root-relative entry names in archive order, folders without a
    // trailing "/".
    static QStringList EntryNames(const QString& root);

    // False, with a text saying why, when the tree cannot be read or the
    // archive cannot be written; the target is then untouched.
    static bool Write(const QString& root, const QString& target, QString& error);
};

}  // namespace Platform

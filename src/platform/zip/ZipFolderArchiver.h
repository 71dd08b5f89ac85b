#pragma once

#include "platform/zip/ZipEntryNames.h"
#include "platform/zip/ZipLimits.h"

#include <QtCore/QString>

#include <functional>

namespace Platform {

// Packs the tree below a root folder into one ZIP archive, replacing the
// target file only when the new archive is whole.
//
// One entry per folder (a directory entry, so empty folders survive) and per
// file, named root-relative with "/". Breadth first from the root; within a
// folder its entries in case-insensitive name order, ties in byte order.
// Names starting with "." are archived like any other; links and special
// files are left out and never followed. Names are carried as ZipEntryNames
// says. Files under StoredFileBytes bytes
// are stored, others deflated at DeflateLevel on worker threads
// (ZipDeflatePipeline) while the library writes the archive.
//
// The archive is written to a unique temporary file beside the target
// (".NAME.saving-" and a suffix; those a killed save left are removed
// first), put on the disk and renamed over the target: a failure, a full
// disk or a kill leaves the file already there as it was. The new file keeps
// the mode of the file it replaces, or gets 0666 less the umask.
class ZipFolderArchiver {
public:
    static constexpr qint64 StoredFileBytes = 5;
    // On sensor caches (doubles) higher levels gain about 1 % of the size
    // at several times the time.
    static constexpr int DeflateLevel = 1;

    // How much of a file goes into the archive, asked with its root-relative
    // name and its path: WholeFile, LeftOut, or that many leading bytes (cut
    // to the file's size).
    static constexpr qint64 WholeFile = -1;
    static constexpr qint64 LeftOut = -2;
    using FileExtentRule = std::function<qint64(const QString& name, const QString& path)>;

    // False, with a text saying why (and naming the file, its control
    // characters escaped), when a folder or name of the tree cannot be read,
    // a name is not UTF-8, the tree holds more than the limits let an
    // archive hold or a name the extractor with the same component check
    // would refuse (so that the archive would not open again), or the
    // archive cannot be written; the target is then untouched. Every plain
    // file of the tree is in an archive written. A target that is a link is kept: the file it leads to is
    // replaced, its temporary made beside that file.
    static bool Write(const QString& root, const QString& target, QString& error,
                      const FileExtentRule& extentOf = {}, const ZipExtractionLimits& limits = {},
                      ZipNameComponentCheck checkComponent = nullptr);
};

}  // namespace Platform

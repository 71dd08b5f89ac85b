#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

// The cache files a workbook document being written names, with the bytes of
// data each holds. A cache file is laid out ahead of its data (its size is
// the mapping's, not the data's), so an archive of the workbook takes only
// the bytes the document counts; a cache file no document names, such as one
// left behind by a program that was killed while recording, holds nobody's
// data and stays out of the archive.
//
// Collecting runs only between Begin and Take, so the storages' other XML
// writes (copies, clipboard) note nothing. Saves that overlap collect into
// one table, which then covers the files of both documents.
class ZSavedStorageFiles {
public:
    static void Begin();
    // Called by a storage writing its XML: its file's absolute path and the
    // bytes from the file's start that hold its data.
    static void Note(const QString& absolutePath, quint64 bytes);
    // The files noted since Begin, keyed by their cleaned absolute paths; collecting ends when every Begin has had
    // its Take.
    static QHash<QString, quint64> Take();
};

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Platform {

// Why one component of an entry name is not a plain name, or null when it is
// one. The caller supplies the program's one rule for names from outside.
using ZipNameComponentCheck = const char* (*)(const QString& component);

// The one rule for entry names that the archiver and the extractor share, so
// that every archive written opens again with the names it was given.
//
// On disk a name may hold ":" and "\", which an entry name may not (drive and
// stream marks, the other separator). The archive carries each of them as the
// private-use character U+F000 plus its code (U+F03A, U+F05C) and extraction
// turns them back; a name that already holds one of those two characters
// could not come back as itself and is refused.

// The entry name of a root-relative, "/"-separated path on disk.
QString ZipEntryNameOfPath(const QString& path);

// The root-relative path on disk of an entry name that passed
// RefusalOfEntryName.
QString ZipPathOfEntryName(const QString& entryName);

// Null when the entry name is a relative path of plain components; a
// trailing "/" marks a folder and is taken off the name.
const char* RefusalOfEntryName(QString& name, bool& markedFolder, ZipNameComponentCheck checkComponent);

// Why a path on disk cannot go into an archive and come out again as
// itself, or null when it can. Without a component check only the structure
// of the name is checked.
const char* RefusalOfArchivedPath(const QString& path, ZipNameComponentCheck checkComponent);

// The same for a path as the bytes of its names on disk: entry names are
// UTF-8, so a name in any other encoding is refused first.
const char* RefusalOfArchivedBytes(const QByteArray& path, ZipNameComponentCheck checkComponent);

// Whether the bytes are UTF-8 that comes back from a QString as the same
// bytes.
bool IsUtf8Name(const QByteArray& bytes);

// A name's bytes for a log line: control characters, backslashes and bytes
// that are not UTF-8 as \xNN, everything else as it is, so that a refused
// name shows what it holds.
QString LoggedName(const QByteArray& bytes);

}  // namespace Platform

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Reads the smaller older interface's main firmware, a Motorola S-record
// file, into a flat image over the window [base, base + capacity): data
// records S1, S2 and S3 are stored (bytes outside the window dropped), the
// other kinds skipped, and the image ends at the last byte stored. A stand-in
// for the firmware image reader until the updates library offers it.
namespace Kv300FirmwareFile {

enum Error { kNone = 0, kCannotOpen = 1, kBadRecord = 2 };

// False with the error code when the file cannot be read or holds a bad
// record; bytes not written by a record are 0.
bool Read(const QString& path, int base, int capacity, QByteArray& image, int& error);

}  // namespace Kv300FirmwareFile

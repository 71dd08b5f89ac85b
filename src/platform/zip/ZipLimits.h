#pragma once

#include <QtCore/QtGlobal>

namespace Platform {

// The most bytes one archive entry may take when it is read into memory: an
// archive of a few kilobytes can declare gigabytes, so every reader and
// extractor of entries stops here.
constexpr qint64 MaxZipEntryBytes = qint64(256) * 1024 * 1024;

}  // namespace Platform

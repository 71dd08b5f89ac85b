#pragma once

#include <QtCore/QtGlobal>

namespace Platform {

// The most bytes one archive entry may take when it is read into memory: an
// archive of a few kilobytes can declare gigabytes, so every reader of whole
// entries stops here. Extraction streams to disk and has no such cap.
constexpr qint64 MaxZipEntryBytes = qint64(256) * 1024 * 1024;

// What one archive may hold. The extractor refuses an archive past them and
// the folder archiver refuses to write one, so every archive written opens
// again. Tests lower them to build bombs of a few kilobytes.
struct ZipExtractionLimits {
    qint64 maxEntries = 100000;
    qint64 maxTotalBytes = qint64(32) * 1024 * 1024 * 1024;
    // Unpacked bytes per packed byte; deflate reaches about 1030 at best, so
    // no entry the archiver deflates comes near it.
    qint64 maxRatio = 1100;
};

}  // namespace Platform

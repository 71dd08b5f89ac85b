#pragma once

#include "platform/zip/ZipEntryNames.h"
#include "platform/zip/ZipLimits.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace Platform {

// Extracts a whole archive into a new folder, or nothing at all.
//
// Every entry is checked before anything is written: its name (relative,
// "/"-separated, no "\" or control character, no empty component, each
// component passing the caller's check: ZipEntryNames' rule, whose stand-ins
// for ":" and "\" are turned back), its kind (a folder, with or without the
// trailing "/", or a plain file; links are refused), no name twice (a file
// and a folder of one path count as twice), stored or deflated and not
// encrypted, and the sizes within the limits and the target's free space.
// Bytes are counted as they are inflated, so an entry lying about its size
// stops the extraction. Files are made with the program's own modes, never
// the archive's.
class ZipArchiveExtractor {
public:
    ZipArchiveExtractor(ZipNameComponentCheck checkComponent, const ZipExtractionLimits& limits = {});

    // Extracts the archive into folder, which must not exist yet and is made
    // here; on any failure it is removed again and error says which entry
    // and why.
    bool ExtractInto(const QString& archivePath, const QString& folder, QString& error) const;

private:
    ZipNameComponentCheck m_checkComponent;
    ZipExtractionLimits m_limits;
};

}  // namespace Platform

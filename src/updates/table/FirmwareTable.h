#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <array>

// One kind of firmware image the program can write. Versions are major << 16
// | minor; 0 until versions.txt gave one.
struct FirmwareTableRow {
    // 0 in the closing row.
    quint32 typeId;
    // Relative to the firmware folder; null in the closing row.
    const char* file;
    const char* label;
    quint32 latest;
    // The installed versions for which the update is optional: 0 low means
    // none, 0 high an open end.
    quint32 optionalLow;
    quint32 optionalHigh;
};

constexpr int kFirmwareRowCount = 142;
extern const FirmwareTableRow kBuiltInFirmwareRows[kFirmwareRowCount + 1];

// The firmware table: the built-in rows with their version columns, filled
// once per process from versions.txt. Written only while the firmware
// manager is made, before any update thread runs, and read afterwards.
class FirmwareTable {
public:
    // A fresh copy of the built-in rows.
    FirmwareTable();

    // The process-wide table.
    static FirmwareTable& Instance();

    // The first row with the type id, walking to the closing row; null when
    // there is none.
    const FirmwareTableRow* Find(quint32 typeId) const;
    // The rows and the closing row.
    const std::array<FirmwareTableRow, kFirmwareRowCount + 1>& Rows() const { return m_rows; }

    // Fills the version columns from the versions file once: for each row
    // the first line naming its file (any letter case) gives the latest
    // version and an "-opt-all", "-opt-windows" or "-opt-nochrome" option
    // the optional range. Nothing changes when the file cannot be opened or
    // the table was loaded before. Always true.
    bool LoadVersions(const QString& versionsPath);

private:
    std::array<FirmwareTableRow, kFirmwareRowCount + 1> m_rows;
    bool m_loaded = false;
};

// Fills the process-wide table from versions.txt in the firmware folder.
bool LoadFirmwareVersions();

// "major.minor" or a bare major, after an optional "prefix:"; a part that is
// not a number counts 0. Gives major << 16 | minor.
quint32 ParseFirmwareVersion(const QString& text);

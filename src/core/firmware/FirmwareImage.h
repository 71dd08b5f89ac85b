#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Why a load failed.
enum FirmwareImageError {
    FirmwareImageNoError = 0,
    // The file (or, for a banked set, its bank 3 file) could not be opened.
    FirmwareImageNotOpened = 1,
    // A line that is not a valid record of the file's format, or a record
    // whose checksum does not match.
    FirmwareImageBadRecord = 2,
    // The bank files of a banked set disagree in their common part.
    FirmwareImageBanksDiffer = 3,
    // A raw image read returned fewer bytes than the file holds.
    FirmwareImageShortRead = 4,
};

// A firmware file turned into the flat bytes that must end up in a device:
// byte i belongs at device address base + i. Read from Intel HEX, Motorola
// S-records (S1 to S3), Cypress .cyacd rows, a banked set of four HEX files
// (.h03 to .h06) or a raw binary. Every record's checksum is checked before
// its bytes are taken, so nothing corrupted reaches a device. Failures are
// the error code and a false result; the bytes of a failed load are
// discarded by the caller.
struct FirmwareImage {
    // Reads a HEX, S-record or .cyacd file into the window [base, base +
    // size): the image is size + 256 bytes of fill with the file's bytes over
    // it. Records that do not lie wholly inside the window are dropped
    // without error. A missing file is looked for as a banked set. True only
    // with error 0.
    bool Load(const QString& path, quint32 windowBase, quint32 size, quint8 fill);
    // The bytes of the file as they are, after its version header.
    bool LoadRaw(const QString& path);
    // Parses one text file into `image` over the window [windowBase,
    // windowBase + size); the image ends at the highest byte written, or
    // keeps its length when trailing blank lines end the file.
    bool ReadFile(const QString& path, QByteArray& image, quint32 windowBase, quint32 size);
    // The file's version from versions.txt beside it, else from its
    // "Version-MMmm" header; 0 when neither gives one. `hasHeader` (may be
    // null) tells whether the file starts with that header.
    quint32 ReadVersion(const QString& path, bool* hasHeader = nullptr);

    int error = FirmwareImageNoError;
    // Major in the upper 16 bits, minor in the lower; 0 unknown.
    quint32 version = 0;
    // Device address of bytes[0].
    quint32 base = 0;
    // From a HEX start-linear-address record, else 0.
    quint32 startAddress = 0;
    // The upper address of HEX extended address records, added to every
    // record address.
    quint32 extendedAddress = 0;
    // Bit n: the 16 KB bank at image offsets n * 0x4000 is present.
    quint8 bankMask = 0;
    QByteArray bytes;
};

// The version that versions.txt in the file's folder gives for the file's
// name (major.minor or a bare major), 0 when it names none. The name must be
// followed by a blank, a tab or the line end.
quint32 ReadVersionsFile(const QString& path);

// Decodes 2n hexadecimal characters into n bytes; false, with nothing
// decoded, when one of them is not a hexadecimal digit.
bool DecodeHexBytes(const char* text, quint8* out, int n);

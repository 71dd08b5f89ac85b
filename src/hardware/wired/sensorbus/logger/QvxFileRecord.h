#pragma once

#include <QtCore/QString>

#include <cstdint>

// The file record the handheld logger's file system answers for a file or
// a folder entry (the driver's kFileRecordBytes bytes): the size at offset
// 12, the name in UTF-16 from offset 28. Reads stay inside the bytes given.
namespace QvxFileRecord {

constexpr int kSizeOffset = 12;
constexpr int kNameOffset = 28;

// The UTF-16 text from `offset` up to its terminator or the end of the
// bytes.
QString NameAt(const std::uint8_t* bytes, int length, int offset);
// The name up to its terminator or the end of the record; empty when the
// record is too short to hold one.
QString NameOf(const std::uint8_t* record, int length);
// 0 when the record is too short to hold the size.
std::uint32_t SizeOf(const std::uint8_t* record, int length);

}  // namespace QvxFileRecord

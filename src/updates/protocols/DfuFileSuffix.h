#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The 16-byte suffix that closes a USB DFU file: device, product, vendor,
// DFU version, the signature "UFD", its length 16 and a CRC-32 of all
// bytes before the CRC.
namespace DfuFileSuffix {

constexpr int kBytes = 16;

// Empty when the file holds a sound suffix; else why it does not.
QString Problem(const QByteArray& file);

// The DFU file CRC: reflected 0xEDB88320 from 0xFFFFFFFF, no final
// complement.
quint32 Crc(const char* bytes, int count);

}  // namespace DfuFileSuffix

/*
 * Reads the size and name out of a raw file record, checking each read against the given length.
 */
#include "hardware/wired/sensorbus/logger/QvxFileRecord.h"

#include <QtCore/QtEndian>

namespace QvxFileRecord {

QString NameAt(const std::uint8_t* bytes, int length, int offset)
{
    QString name;
    if (!bytes || offset < 0)
        return name;
    // A unit is read only when both its bytes lie within length, so an odd last byte is dropped.
    for (int at = offset; at + 2 <= length; at += 2) {
        const quint16 unit = qFromLittleEndian<quint16>(bytes + at);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
}

QString NameOf(const std::uint8_t* record, int length)
{
    return NameAt(record, length, kNameOffset);
}

std::uint32_t SizeOf(const std::uint8_t* record, int length)
{
    // The field needs 12 + 4 = 16 bytes.
    if (!record || length < kSizeOffset + 4)
        return 0;
    return qFromLittleEndian<quint32>(record + kSizeOffset);
}

}  // namespace QvxFileRecord

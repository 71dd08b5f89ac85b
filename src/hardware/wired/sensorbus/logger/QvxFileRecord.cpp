#include "hardware/wired/sensorbus/logger/QvxFileRecord.h"

#include <QtCore/QtEndian>

namespace QvxFileRecord {

QString NameOf(const std::uint8_t* record, int length)
{
    QString name;
    if (!record)
        return name;
    for (int at = kNameOffset; at + 2 <= length; at += 2) {
        const quint16 unit = qFromLittleEndian<quint16>(record + at);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
}

std::uint32_t SizeOf(const std::uint8_t* record, int length)
{
    if (!record || length < kSizeOffset + 4)
        return 0;
    return qFromLittleEndian<quint32>(record + kSizeOffset);
}

}  // namespace QvxFileRecord

#include "updates/protocols/DfuFileSuffix.h"

#include <QtCore/QtEndian>

namespace DfuFileSuffix {

quint32 Crc(const char* bytes, int count)
{
    quint32 crc = 0xFFFFFFFF;
    for (int i = 0; i < count; ++i) {
        crc ^= quint8(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return crc;
}

QString Problem(const QByteArray& file)
{
    if (file.size() < kBytes)
        return QStringLiteral("shorter than its %1-byte suffix").arg(kBytes);
    const char* suffix = file.constData() + file.size() - kBytes;
    if (suffix[8] != 'U' || suffix[9] != 'F' || suffix[10] != 'D')
        return QStringLiteral("no DFU signature");
    if (quint8(suffix[11]) != kBytes)
        return QStringLiteral("suffix length %1").arg(quint8(suffix[11]));
    const quint32 stored = qFromLittleEndian<quint32>(suffix + 12);
    const quint32 computed = Crc(file.constData(), int(file.size()) - 4);
    if (stored != computed)
        return QString::asprintf("CRC %08x, computed %08x", stored, computed);
    return {};
}

}  // namespace DfuFileSuffix

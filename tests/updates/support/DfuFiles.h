#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include "updates/protocols/DfuFileSuffix.h"

// A .dfu file: the image, then the suffix with its CRC.
inline QByteArray DfuFileOf(const QByteArray& image)
{
    QByteArray file = image;
    file.append(QByteArray::fromHex("ffff") + QByteArray::fromHex("ffff") + QByteArray::fromHex("1200") +
                QByteArray::fromHex("1001") + "UFD" + char(16));
    char crc[4];
    qToLittleEndian<quint32>(DfuFileSuffix::Crc(file.constData(), int(file.size())), crc);
    file.append(crc, 4);
    return file;
}

// A module image of that many bytes.
inline QByteArray DfuImageOf(int bytes)
{
    QByteArray image(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        image[i] = char(i * 7 + 3);
    return image;
}

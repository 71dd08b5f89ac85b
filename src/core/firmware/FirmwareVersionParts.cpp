#include "core/firmware/FirmwareVersionParts.h"

#include <QtCore/QDebug>

quint32 ParseVersionPart(QStringView text, const char* caller)
{
    int position = 0;
    while (position < text.size() && (text[position] == QLatin1Char(' ') || text[position] == QLatin1Char('\t')))
        ++position;
    quint32 value = 0;
    bool tooLarge = false;
    for (; position < text.size() && text[position].isDigit() && text[position].unicode() < 0x80; ++position) {
        value = value * 10 + static_cast<quint32>(text[position].unicode() - '0');
        if (value > 0xFFFF) {
            tooLarge = true;
            value = 0xFFFF;
        }
    }
    if (tooLarge) {
        qDebug().noquote() << QStringLiteral("%1: version part \"%2\" is above 65535 and counts 0")
                                  .arg(QLatin1String(caller), text.toString());
        return 0;
    }
    return value;
}

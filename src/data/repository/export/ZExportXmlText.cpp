/*
 * Turns text and numbers into forms that can stand in an XML element or attribute. Escaping walks
 * the UTF-16 text once, copying untouched runs whole and replacing the rest, and keeps no state
 * between calls.
 */
#include "data/repository/export/ZExportXmlText.h"

#include <QtCore/QtGlobal>

#include <cmath>

namespace ZExportXmlText {

namespace {

constexpr QChar kReplacement = QChar(0xFFFD);

const char* EntityOf(QChar c)
{
    switch (c.unicode()) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    case '\t':
        return "&#9;";
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    default:
        return nullptr;
    }
}

bool IsOutsideXml(char16_t c)
{
    // Tab, line feed and carriage return also fall below 0x20, but EntityOf has an answer for
    // them, so the caller must look at the entity first.
    return c < 0x20 || c == 0xFFFE || c == 0xFFFF;
}

}  // namespace

void AppendEscaped(QString& out, QStringView text)
{
    // Plain runs are copied in one piece; only the characters that need it
    // are replaced.
    qsizetype plainStart = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        const char* entity = EntityOf(c);
        const bool pair = c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate();
        if (pair) {
            // Together with the loop's own step this passes both halves, so the low half is never
            // judged alone as an unpaired surrogate.
            ++i;
            continue;
        }
        if (entity == nullptr && !IsOutsideXml(c.unicode()) && !c.isSurrogate())
            continue;
        // For a<b this copies "a" at i = 1, the entity follows and plainStart becomes 2, leaving
        // "b" for the final append.
        out.append(text.mid(plainStart, i - plainStart));
        if (entity != nullptr)
            out.append(QLatin1String(entity));
        else
            out.append(kReplacement);
        plainStart = i + 1;
    }
    out.append(text.mid(plainStart));
}

QString Escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

QString CoordinateText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    return QString::number(value, 'f', qMax(0, decimals));
}

}  // namespace ZExportXmlText

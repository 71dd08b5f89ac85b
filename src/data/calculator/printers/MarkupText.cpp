/*
 * Writes UTF-8 text into a caller's buffer, escaped or encoded from code points, and answers
 * questions about single positions in such text. Nothing is kept between calls, and the tests look
 * at individual bytes without validating whole sequences.
 */
#include "data/calculator/printers/MarkupText.h"

void AppendEscaped(QByteArray& out, const char* text, int length)
{
    int plainStart = 0;
    for (int i = 0; i < length; ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        default: continue;
        }
        // Copies the plain stretch before the special character in one go. For a<b the hit at 1
        // appends a and the entity, and plainStart becomes 2, which leaves b to the append after
        // the loop.
        out.append(text + plainStart, i - plainStart);
        out.append(entity);
        plainStart = i + 1;
    }
    out.append(text + plainStart, length - plainStart);
}

void AppendEscaped(QByteArray& out, const QByteArray& text)
{
    AppendEscaped(out, text.constData(), text.size());
}

void AppendText(QByteArray& out, const char* text, int length, bool escape)
{
    if (escape)
        AppendEscaped(out, text, length);
    else
        out.append(text, length);
}

void AppendText(QByteArray& out, const QByteArray& text, bool escape)
{
    AppendText(out, text.constData(), text.size(), escape);
}

void AppendCodePoint(QByteArray& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.append(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.append(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.append(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        // U+2081 takes this branch: its top bits 0x2 give E2, the middle six bits 0x02 give 82 and
        // the low six bits 0x01 give 81.
        out.append(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.append(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.append(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

int SequenceLength(unsigned char leadByte)
{
    if (leadByte >= 0xF0)
        return 4;
    if (leadByte >= 0xE0)
        return 3;
    if (leadByte >= 0xC0)
        return 2;
    return 1;
}

bool StartsCharacter(const char* text, int at)
{
    return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

bool IsSubscriptDigitAt(const char* text, int length, int at)
{
    // The bounds are tested before a byte is read, so at may be negative or past the end. The last
    // byte is compared unsigned, because a signed char would make 0x80 and above negative.
    return at >= 0 && at + kSubscriptDigitBytes <= length && text[at] == '\xE2' && text[at + 1] == '\x82' &&
           static_cast<unsigned char>(text[at + 2]) >= 0x80 && static_cast<unsigned char>(text[at + 2]) <= 0x89;
}

char SubscriptDigitValue(const char* text, int at)
{
    // Valid only where IsSubscriptDigitAt holds, as just the third byte is read: E2 82 83 gives
    // '3'.
    return static_cast<char>('0' + (static_cast<unsigned char>(text[at + 2]) - 0x80));
}

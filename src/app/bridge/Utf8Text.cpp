#include "app/bridge/Utf8Text.h"

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned codePoint = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool IsUnicodeLineSeparator(std::string_view text, std::size_t at)
{
    return at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xE2 &&
           static_cast<unsigned char>(text[at + 1]) == 0x80 &&
           (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xA8;
}

void AppendUnicodeEscapeSequence(unsigned codeUnit, std::string& out)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHexDigits[(codeUnit >> shift) & 0xF];
}

namespace {

// Whether the byte is written as it is in either rule set; a run of such
// bytes is appended at once.
bool IsPlainQuotedByte(unsigned char c)
{
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '/' && c != '\'';
}

}  // namespace

bool AppendQuotedText(std::string_view text, QuotedTextRules rules, std::string& out)
{
    const bool json = rules == QuotedTextRules::JsonString;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t plainEnd = at;
        while (plainEnd < text.size() && IsPlainQuotedByte(static_cast<unsigned char>(text[plainEnd])))
            ++plainEnd;
        if (plainEnd > at) {
            out.append(text.data() + at, plainEnd - at);
            at = plainEnd;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, at);
            if (length == 0) {
                if (json)
                    return false;
                AppendUnicodeEscapeSequence(0xFFFD, out);
                ++at;
                continue;
            }
            if (IsUnicodeLineSeparator(text, at))
                AppendUnicodeEscapeSequence(0x2028 + (static_cast<unsigned char>(text[at + 2]) - 0xA8), out);
            else
                out.append(text.substr(at, length));
            at += length;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '/':
            out += (at > 0 && text[at - 1] == '<') ? "\\/" : "/";
            break;
        case '\'':
            out += json ? "'" : "\\'";
            break;
        case '\t':
        case '\b':
        case '\f':
            if (json) {
                out += '\\';
                out += c == '\t' ? 't' : c == '\b' ? 'b' : 'f';
            } else {
                AppendUnicodeEscapeSequence(c, out);
            }
            break;
        default:
            if (c < 0x20 || (c == 0x7F && !json))
                AppendUnicodeEscapeSequence(c, out);
            else
                out += static_cast<char>(c);
        }
        ++at;
    }
    return true;
}

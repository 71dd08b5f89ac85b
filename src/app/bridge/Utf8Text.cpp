/*
 * Escapes text for JSON strings and script literals and checks its UTF-8 on the way.
 * AppendQuotedText alternates between copying runs of plain bytes, which PlainRunEnd finds eight
 * at a time, and handling the single byte or sequence that ended the run. Both rule sets share
 * this loop; they differ in some escapes and in malformed UTF-8, which stops a JSON string but
 * becomes U+FFFD in a script literal.
 */
#include "app/bridge/Utf8Text.h"

#include <cstdint>
#include <cstring>

// Needs at to be inside the text. The result is 1 to 4, or 0 when no well-formed sequence starts
// there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The smallest code point that needs this length; it refuses overlong forms such as C0 AF,
    // which decodes to 0x2F.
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
        // Each following byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool IsUnicodeLineSeparator(std::string_view text, std::size_t at)
{
    // The two separators are E2 80 A8 and E2 80 A9; the mask drops the last bit, so one comparison
    // accepts both.
    return at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xE2 &&
           static_cast<unsigned char>(text[at + 1]) == 0x80 &&
           (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xA8;
}

void AppendUnicodeEscapeSequence(unsigned codeUnit, std::string& out)
{
    // Writes exactly four digits, so the value must fit in 16 bits; callers pass at most 0xFFFD.
    static constexpr char kHexDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHexDigits[(codeUnit >> shift) & 0xF];
}

namespace {

// Whether the byte is written as it is in either rule set. '<' ends a run so
// that a '/' after it is looked at; any other '/' is plain.
bool IsPlainQuotedByte(unsigned char c)
{
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '\'' && c != '<';
}

constexpr std::uint64_t EveryByte(unsigned char c)
{
    return 0x0101010101010101ULL * c;
}

// Whether any of the eight bytes is not plain: below 0x20, from 0x7F up, or
// one of the four printable bytes that are not.
bool WordNeedsALook(std::uint64_t word)
{
    constexpr std::uint64_t high = EveryByte(0x80);
    // Subtracting 1 sets the top bit of a zero byte, and the XOR below makes a byte zero where it
    // equals the one sought. A borrow can only mark a byte above a real match, so the yes-or-no
    // result stays right.
    const auto hasZero = [](std::uint64_t v) { return (v - EveryByte(1)) & ~v & high; };
    const std::uint64_t below = (word - EveryByte(0x20)) & ~word & high;
    return ((word & high) | below | hasZero(word ^ EveryByte(0x7F)) | hasZero(word ^ EveryByte('"')) |
            hasZero(word ^ EveryByte('\\')) | hasZero(word ^ EveryByte('\'')) |
            hasZero(word ^ EveryByte('<'))) != 0;
}

// End of the run of plain bytes that starts at text[at]; whole words are
// checked at a time, the word that needs a look byte by byte.
std::size_t PlainRunEnd(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    std::uint64_t word = 0;
    while (end + sizeof word <= text.size()) {
        // memcpy reads the word at any alignment, and byte order does not matter to the check.
        std::memcpy(&word, text.data() + end, sizeof word);
        if (WordNeedsALook(word))
            break;
        end += sizeof word;
    }
    while (end < text.size() && IsPlainQuotedByte(static_cast<unsigned char>(text[end])))
        ++end;
    return end;
}

}  // namespace

bool AppendQuotedText(std::string_view text, QuotedTextRules rules, std::string& out)
{
    const bool json = rules == QuotedTextRules::JsonString;
    std::size_t at = 0;
    while (at < text.size()) {
        // PlainRunEnd would take this '/' as plain, so it is caught first: "</b" becomes "<\/b".
        const bool slashAfterLessThan = text[at] == '/' && at > 0 && text[at - 1] == '<';
        const std::size_t plainEnd = slashAfterLessThan ? at : PlainRunEnd(text, at);
        if (plainEnd > at) {
            out.append(text.data() + at, plainEnd - at);
            at = plainEnd;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, at);
            if (length == 0) {
                // What was appended before the bad byte stays in out.
                if (json)
                    return false;
                AppendUnicodeEscapeSequence(0xFFFD, out);
                // Skips one byte only, so a cut-off E2 82 gives two U+FFFD.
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
            // Only a '/' after '<' ends a run.
            out += "\\/";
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
            // '<' ends a run but is copied unchanged here, as is 0x7F in a JSON string.
            if (c < 0x20 || (c == 0x7F && !json))
                AppendUnicodeEscapeSequence(c, out);
            else
                out += static_cast<char>(c);
        }
        ++at;
    }
    return true;
}

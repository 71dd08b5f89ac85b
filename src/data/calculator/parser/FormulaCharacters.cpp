/*
 * Turns UTF-8 bytes into code points and sorts these into the classes that the scanner and the
 * spacing pass ask about. Callers decode first and then test the code point; the -1 of an
 * undecodable byte belongs to no class, so such a byte needs no test of its own. The classes
 * overlap in places, and the order of the scanner's rules settles those cases. Nothing here keeps
 * state.
 */
#include "data/calculator/parser/FormulaCharacters.h"

#include <cstring>
#include <initializer_list>

#include "core/support/NumberHelpers.h"

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

DecodedCharacter DecodeCharacter(const unsigned char* text, std::size_t remaining)
{
    // At least one byte must remain, because the lead is read before remaining is looked at.
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return {lead, 1};
    // Leads 0xC0 and 0xC1 could only begin overlong forms of ASCII, so the range starts at 0xC2.
    // Testing remaining first keeps a cut-off character from being read past its end. C2 B2 gives
    // (2 << 6) | 0x32 = 0xB2.
    if (lead >= 0xC2 && lead <= 0xDF && remaining >= 2 && IsContinuation(text[1]))
        return {((lead & 0x1F) << 6) | (text[1] & 0x3F), 2};
    if (lead >= 0xE0 && lead <= 0xEF && remaining >= 3 && IsContinuation(text[1]) && IsContinuation(text[2])) {
        const int codePoint = ((lead & 0x0F) << 12) | ((text[1] & 0x3F) << 6) | (text[2] & 0x3F);
        // Overlong forms and UTF-16 surrogates are not characters.
        if (codePoint >= 0x800 && !InRange(codePoint, 0xD800, 0xDFFF))
            return {codePoint, 3};
    }
    // Length 1 lets a loop step over the bad byte and try again at the next one.
    return {-1, 1};
}

bool IsFormulaDigit(int codePoint)
{
    return DigitValue(codePoint) >= 0;
}

int DigitValue(int codePoint)
{
    // Each entry is the zero of a run of ten digits, so U+0663 gives 0x663 - 0x660 = 3.
    for (const int zero : {0x30, 0x660, 0x6F0, 0xFF10}) {
        if (InRange(codePoint, zero, zero + 9))
            return codePoint - zero;
    }
    return -1;
}

bool IsFormulaPoint(int codePoint)
{
    return codePoint == '.' || codePoint == 0x66B;
}

bool IsFormulaComma(int codePoint)
{
    return codePoint == ',' || codePoint == 0x66B;
}

bool IsSuperscriptDigit(int codePoint)
{
    return SuperscriptDigitValue(codePoint) >= 0;
}

int SuperscriptDigitValue(int codePoint)
{
    switch (codePoint) {
    case 0x2070:
        return 0;
    case 0xB9:
        return 1;
    case 0xB2:
        return 2;
    case 0xB3:
        return 3;
    default:
        // These six lie at their value's distance from U+2070: U+2075 gives 5. One, two and three
        // have code points elsewhere and need the cases above.
        return InRange(codePoint, 0x2074, 0x2079) ? codePoint - 0x2070 : -1;
    }
}

bool IsDirectionMark(int codePoint)
{
    return codePoint == 0x200E || codePoint == 0x200F || codePoint == 0x61C;
}

std::size_t DirectionMarkLengthAt(const unsigned char* text, std::size_t remaining)
{
    if (remaining == 0)
        return 0;
    const DecodedCharacter character = DecodeCharacter(text, remaining);
    return IsDirectionMark(character.codePoint) ? static_cast<std::size_t>(character.length) : 0;
}

std::size_t DirectionMarkLengthBefore(const unsigned char* begin, const unsigned char* end)
{
    // The marks are two (U+061C) or three (U+200E, U+200F) bytes long.
    for (std::size_t length = 2; length <= 3; ++length) {
        // The mark has to fill the whole length: the last two bytes of a three-byte mark start
        // with a continuation byte, which decodes to -1, so they do not pass for a two-byte mark.
        if (static_cast<std::size_t>(end - begin) >= length && DirectionMarkLengthAt(end - length, length) == length)
            return length;
    }
    return 0;
}

bool IsNameCharacter(int codePoint)
{
    if (InRange(codePoint, 'a', 'z') || InRange(codePoint, 'A', 'Z'))
        return true;
    if (!InRange(codePoint, 0x80, 0xFFFF))
        return false;
    switch (codePoint) {
    case 0xA0:
    case 0xAC:
    case 0xB2:
    case 0xB3:
    case 0xB9:
    case 0xD7:
    case 0xF7:
    case 0x2D6:
    case 0x2D7:
    case 0x61C:
        return false;
    default:
        // Non-ASCII digits, U+066B and the degree sign are not excluded, so they count as name
        // characters too.
        return !InRange(codePoint, 0x2000, 0x2070) && !InRange(codePoint, 0x2074, 0x207B) &&
               !InRange(codePoint, 0x2200, 0x22FF) &&
               !InRange(codePoint, 0x2700, 0x27FF);
    }
}

QByteArray SuperscriptToAscii(const char* text)
{
    QByteArray ascii;
    if (!text)
        return ascii;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t remaining = std::strlen(text);
    while (remaining > 0) {
        const DecodedCharacter character = DecodeCharacter(bytes, remaining);
        if (character.codePoint == 0x207B)
            ascii += '-';
        else if (character.codePoint == 0x207A)
            ascii += '+';
        else if (IsSuperscriptDigit(character.codePoint))
            ascii += static_cast<char>('0' + SuperscriptDigitValue(character.codePoint));
        bytes += character.length;
        remaining -= static_cast<std::size_t>(character.length);
    }
    return ascii;
}

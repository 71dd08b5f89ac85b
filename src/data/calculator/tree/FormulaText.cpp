/*
 * Finds the name on the left of an assignment, decides whether it needs quotes, and rewrites
 * formula text accordingly. FindAssignment yields byte offsets that QuoteLeftSide and TrimLeftSide
 * take together with the same text. The char pointers returned are new[] copies that the caller
 * has to release with delete[]. NormaliseName works on a single name and shares the classes of
 * ClassifyName.
 */
#include "data/calculator/tree/FormulaText.h"

#include "data/calculator/parser/FormulaCharacters.h"

#include <cctype>
#include <cstring>

namespace {

bool IsSuperscriptAt(const unsigned char* text)
{
    // The superscripts one, two and three have two bytes in UTF-8; the block from U+2070 to U+207F
    // has three. Each test runs only if the one before it held, so a NUL ends the reading.
    if (text[0] == 0xC2)
        return text[1] == 0xB9 || text[1] == 0xB2 || text[1] == 0xB3;
    return text[0] == 0xE2 && text[1] == 0x81 && text[2] >= 0xB0 && text[2] <= 0xBF;
}

bool IsCompleteQuotedName(const char* text, std::size_t length)
{
    if (length < 2 || text[0] != '"')
        return false;
    // The first quote after the opening one must be the last byte: "a"+"b" starts and ends with a
    // quote but is not one name.
    const char* closing = std::strchr(text + 1, '"');
    return closing == text + length - 1;
}

char* JoinLeftSide(const char* text, int signPosition, int leftStart, int leftEnd, bool addLineFeed, bool quote)
{
    if (!text)
        return nullptr;
    QByteArray joined;
    const int length = static_cast<int>(std::strlen(text));
    // Offsets that describe no assignment, such as the sign position -1 from FindAssignment, leave
    // the text as it is, apart from the line feed.
    if (signPosition <= 0 || signPosition > length || leftStart < 0 || leftEnd < leftStart || leftEnd > length) {
        joined = text;
    } else {
        if (quote)
            joined += '"';
        // Blanks on both sides of the name are dropped, the text from the sign on is kept. " My
        // rate = 3" with sign 9, start 1 and end 8 becomes "My rate"= 3 when quoted.
        joined += QByteArray(text + leftStart, leftEnd - leftStart);
        if (quote)
            joined += '"';
        joined += text + signPosition;
    }
    if (addLineFeed)
        joined += '\n';
    return DuplicateText(joined);
}

// The byte length of the blank or direction mark at the start or the end of
// [begin, end), or 0: the marks the text printer puts around a name trim like
// blanks.
int LeadingSpacing(const unsigned char* begin, const unsigned char* end)
{
    if (std::isspace(*begin))
        return 1;
    return static_cast<int>(DirectionMarkLengthAt(begin, static_cast<std::size_t>(end - begin)));
}

// Reads end[-1], so the range must not be empty; the trimming loop in FindAssignment checks that
// before each call.
int TrailingSpacing(const unsigned char* begin, const unsigned char* end)
{
    if (std::isspace(end[-1]))
        return 1;
    return static_cast<int>(DirectionMarkLengthBefore(begin, end));
}

}  // namespace

char* DuplicateText(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

char* DuplicateText(const QByteArray& text)
{
    // Goes through the C string, so the copy ends at the first NUL byte.
    return DuplicateText(text.constData());
}

int ClassifyName(const char* text, const IFunctionNameLookup* functions)
{
    if (!text)
        return 0;
    const std::size_t length = std::strlen(text);
    if (IsCompleteQuotedName(text, length))
        return 0;
    // Operators are tested before blanks and digits, so "a b+c" is class 2 although its blank
    // alone would make it class 1.
    if (std::strpbrk(text, "+-*/^><="))
        return 2;
    if (std::strchr(text, ' ') || (text[0] >= '0' && text[0] <= '9'))
        return 1;
    if (functions && functions->IsFunctionName(text))
        return 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // The text is NUL-terminated, so a lead byte never reads past its end.
    for (std::size_t i = 0; i < length; ++i) {
        if (IsSuperscriptAt(bytes + i))
            return 1;
    }
    return 0;
}

bool ContainsUnderscore(const char* text)
{
    return text && std::strchr(text, '_');
}

// Returns the class of the left side, but 0 also when there is no assignment; signPosition, then
// -1, tells the two apart.
int FindAssignment(const char* text, const IFunctionNameLookup* functions, int& signPosition, bool& trimmed,
                   int& leftStart, int& leftEnd)
{
    signPosition = -1;
    trimmed = false;
    leftStart = leftEnd = 0;
    if (!text)
        return 0;
    const int length = static_cast<int>(std::strlen(text));
    // A quoted name may hold an equals sign itself: in "a=b"=3 the sign directly behind the
    // closing quote, at 5, is taken and the scan below is skipped.
    if (text[0] == '"') {
        const char* closing = std::strchr(text + 1, '"');
        if (closing && closing[1] == '=')
            signPosition = static_cast<int>(closing - text) + 1;
    }
    for (int i = 0; signPosition < 0 && i < length; ++i) {
        if (text[i] != '=')
            continue;
        // Both characters of == are skipped, or the second would be taken for an assignment.
        if (i + 1 < length && text[i + 1] == '=') {
            ++i;
            continue;
        }
        // The equals sign of <= and >= belongs to a comparison.
        if (i > 0 && (text[i - 1] == '<' || text[i - 1] == '>'))
            continue;
        signPosition = i;
    }
    if (signPosition < 0)
        return 0;
    leftStart = 0;
    leftEnd = signPosition;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (leftStart < leftEnd) {
        const int step = LeadingSpacing(bytes + leftStart, bytes + leftEnd);
        if (step == 0)
            break;
        leftStart += step;
    }
    while (leftEnd > leftStart) {
        const int step = TrailingSpacing(bytes + leftStart, bytes + leftEnd);
        if (step == 0)
            break;
        leftEnd -= step;
    }
    trimmed = leftStart > 0 || leftEnd < signPosition;
    // The temporary copy gives the trimmed name its own terminating NUL and lives until the call
    // returns.
    return ClassifyName(QByteArray(text + leftStart, leftEnd - leftStart).constData(), functions);
}

char* QuoteLeftSide(const char* text, int signPosition, int leftStart, int leftEnd, bool addLineFeed)
{
    return JoinLeftSide(text, signPosition, leftStart, leftEnd, addLineFeed, true);
}

char* TrimLeftSide(const char* text, int signPosition, int leftStart, int leftEnd, bool addLineFeed)
{
    return JoinLeftSide(text, signPosition, leftStart, leftEnd, addLineFeed, false);
}

// Returns true only when result holds a rewritten name; on false, result is empty but nameClass
// may still be 1.
bool NormaliseName(const char* text, const IFunctionNameLookup* functions, QByteArray& result, int& nameClass)
{
    result.clear();
    nameClass = 0;
    if (!text)
        return false;
    const QByteArray written(text);
    if (written.startsWith('"')) {
        // A lone quote both starts and ends the text, hence the length test.
        if (written.size() < 2 || !written.endsWith('"') || written.contains('_'))
            return false;
        result = written.mid(1, written.size() - 2);
        nameClass = ClassifyName(result.constData(), functions);
        return true;
    }
    const int underscores = written.count('_');
    const int underscore = written.indexOf('_');
    // One underscore followed by digits alone becomes a subscript: x_12 turns into x₁₂. A name
    // such as x_ or x_1a is not rewritten.
    if (underscores == 1 && underscore + 1 < written.size()) {
        bool digitsOnly = true;
        for (int i = underscore + 1; i < written.size() && digitsOnly; ++i)
            digitsOnly = written[i] >= '0' && written[i] <= '9';
        if (digitsOnly) {
            result = written.left(underscore);
            for (int i = underscore + 1; i < written.size(); ++i) {
                // U+2080 + digit in UTF-8.
                result += '\xE2';
                result += '\x82';
                result += static_cast<char>(0x80 + (written[i] - '0'));
            }
            return true;
        }
    }
    // The search starts at the second byte, so a single leading blank does not count.
    if (underscores != 1 && written.indexOf(' ', 1) > 0)
        nameClass = 1;
    return false;
}

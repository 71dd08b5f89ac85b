#include "app/bridge/files/Utf16Conversion.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// How many continuation bytes the lead byte announces, and its own bits; 0
// continuation bytes for a byte that stands for itself.
int ContinuationCount(unsigned char lead, char32_t& value)
{
    if ((lead & 0xE0) == 0xC0) {
        value = lead & 0x1F;
        return 1;
    }
    if ((lead & 0xF0) == 0xE0) {
        value = lead & 0x0F;
        return 2;
    }
    if ((lead & 0xF8) == 0xF0) {
        value = lead & 0x07;
        return 3;
    }
    value = lead;
    return 0;
}

void AppendUtf16(std::u16string& destination, char32_t codePoint)
{
    if (codePoint <= 0xFFFF) {
        destination.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    destination.push_back(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
    destination.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

void AppendUtf8(std::string& output, char32_t codePoint)
{
    if (codePoint < 0x80) {
        output.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        output.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        output.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        output.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        output.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        output.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        output.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        output.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        output.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        output.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

}  // namespace

int ConvertUtf8ToUtf16(std::u16string& destination, int& count, const char* bytes, std::size_t length)
{
    destination.clear();
    std::size_t position = 0;
    while (position < length) {
        char32_t codePoint = 0;
        const int continuations = ContinuationCount(static_cast<unsigned char>(bytes[position]), codePoint);
        ++position;
        int taken = 0;
        while (taken < continuations && position < length &&
               IsContinuationByte(static_cast<unsigned char>(bytes[position]))) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(bytes[position]) & 0x3F);
            ++position;
            ++taken;
        }
        if (taken < continuations || codePoint > 0x10FFFF)
            codePoint = kReplacementCharacter;
        AppendUtf16(destination, codePoint);
    }
    destination.push_back(u'\0');
    count = static_cast<int>(destination.size());
    return 0;
}

int ConvertUtf16ToUtf8(std::string& output, const char16_t* name, std::size_t count)
{
    output.clear();
    for (std::size_t index = 0; index < count && name[index] != u'\0'; ++index) {
        char32_t codePoint = name[index];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (index + 1 == count)
                return -2;
            const char32_t low = name[index + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                return -1;
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            ++index;
        }
        AppendUtf8(output, codePoint);
    }
    return static_cast<int>(output.size());
}

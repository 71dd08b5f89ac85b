#include "core/support/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr int kPadValue = 64;
constexpr int kInvalid = -1;

constexpr std::array<int, 256> MakeDecodeTable()
{
    std::array<int, 256> table{};
    for (int& value : table)
        value = kInvalid;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    table[static_cast<unsigned char>(kPad)] = kPadValue;
    return table;
}

constexpr std::array<int, 256> kDecodeTable = MakeDecodeTable();

// The alphabet's 6-bit values; every other byte (padding too) has the high
// bit, so that a run of characters can be checked by or-ing their entries.
constexpr quint8 kNotAlphabet = 0x80;

constexpr std::array<quint8, 256> MakeAlphabetTable()
{
    std::array<quint8, 256> table{};
    for (quint8& value : table)
        value = kNotAlphabet;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<quint8>(i);
    return table;
}

constexpr std::array<quint8, 256> kAlphabetTable = MakeAlphabetTable();

quint32 AlphabetValue(char character)
{
    return kAlphabetTable[static_cast<unsigned char>(character)];
}

int DecodeValue(char character)
{
    return kDecodeTable[static_cast<unsigned char>(character)];
}

// Reads the two encoded ranges as one sequence.
class TwoPartBytes {
public:
    TwoPartBytes(const quint8* first, int firstLength, const quint8* second, int secondLength)
        : m_first(first), m_firstLength(NonNegative(first, firstLength)), m_second(second),
          m_secondLength(NonNegative(second, secondLength))
    {
    }

    int Length() const { return m_firstLength + m_secondLength; }
    quint8 At(int index) const { return index < m_firstLength ? m_first[index] : m_second[index - m_firstLength]; }

private:
    static int NonNegative(const quint8* bytes, int length) { return bytes != nullptr && length > 0 ? length : 0; }

    const quint8* m_first;
    int m_firstLength;
    const quint8* m_second;
    int m_secondLength;
};

// Decodes one group of 2 to 4 characters; answers the bytes written or -1.
// Padding may only fill the group's last one or two places.
int DecodeGroup(const char* group, int size, quint8* output)
{
    int values[4] = {kPadValue, kPadValue, kPadValue, kPadValue};
    for (int i = 0; i < size; ++i) {
        values[i] = DecodeValue(group[i]);
        if (values[i] == kInvalid)
            return -1;
    }
    const int bytes = values[2] == kPadValue ? 1 : values[3] == kPadValue ? 2 : 3;
    const bool paddingMisplaced = values[0] == kPadValue || values[1] == kPadValue
                                  || (values[2] == kPadValue && values[3] != kPadValue)
                                  || (size < 4 && bytes != size - 1);
    if (paddingMisplaced)
        return -1;
    output[0] = static_cast<quint8>(values[0] << 2 | values[1] >> 4);
    if (bytes > 1)
        output[1] = static_cast<quint8>(values[1] << 4 | values[2] >> 2);
    if (bytes > 2)
        output[2] = static_cast<quint8>(values[2] << 6 | values[3]);
    return bytes;
}

}  // namespace

void Base64Encode(const quint8* bytes, int length, char* output)
{
    Base64EncodeTwoPart(bytes, length, nullptr, 0, output);
}

void Base64EncodeTwoPart(const quint8* firstBytes, int firstLength, const quint8* secondBytes, int secondLength,
                         char* output)
{
    const TwoPartBytes input(firstBytes, firstLength, secondBytes, secondLength);
    const int length = input.Length();
    char* out = output;
    for (int i = 0; i < length; i += 3) {
        const int available = length - i;
        const quint32 group = quint32(input.At(i)) << 16 | (available > 1 ? quint32(input.At(i + 1)) << 8 : 0u)
                              | (available > 2 ? quint32(input.At(i + 2)) : 0u);
        *out++ = kAlphabet[(group >> 18) & 0x3F];
        *out++ = kAlphabet[(group >> 12) & 0x3F];
        *out++ = available > 1 ? kAlphabet[(group >> 6) & 0x3F] : kPad;
        *out++ = available > 2 ? kAlphabet[group & 0x3F] : kPad;
    }
    *out = '\0';
}

int Base64DecodedSize(int characterCount)
{
    return (3 * characterCount + 3) / 4;
}

int Base64Decode(const char* characters, int count, quint8* output)
{
    output[0] = 0;
    if (count < 0 || (count > 0 && characters == nullptr))
        return -1;
    int written = 0;
    for (int read = 0; read < count; read += 4) {
        const int size = count - read < 4 ? count - read : 4;
        const bool lastGroup = read + size == count;
        const int bytes = size < 2 ? -1 : DecodeGroup(characters + read, size, output + written);
        // Padding ends the text: a padded group must be the last one.
        if (bytes < 0 || (bytes < 3 && size == 4 && !lastGroup)) {
            output[0] = 0;
            return -1;
        }
        written += bytes;
    }
    output[written] = 0;
    return written;
}

int Base64CharValue(char character)
{
    const int value = DecodeValue(character);
    return value == kInvalid ? 0 : value;
}

bool IsUnpaddedBase64(const char* characters, qint64 count)
{
    quint32 seen = 0;
    for (qint64 i = 0; i < count; ++i)
        seen |= AlphabetValue(characters[i]);
    return (seen & kNotAlphabet) == 0;
}

void Base64DecodeGroups(const char* characters, qint64 groups, quint8* output)
{
    for (qint64 group = 0; group < groups; ++group, characters += 4, output += 3) {
        const quint32 bits = AlphabetValue(characters[0]) << 18 | AlphabetValue(characters[1]) << 12
                             | AlphabetValue(characters[2]) << 6 | AlphabetValue(characters[3]);
        output[0] = static_cast<quint8>(bits >> 16);
        output[1] = static_cast<quint8>(bits >> 8);
        output[2] = static_cast<quint8>(bits);
    }
}

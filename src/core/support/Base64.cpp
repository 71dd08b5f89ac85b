#include "core/support/Base64.h"

#include <algorithm>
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

// Two characters for every 12-bit value, so that a group of three bytes
// takes two look-ups instead of four.
constexpr std::array<std::array<char, 2>, 4096> MakePairTable()
{
    std::array<std::array<char, 2>, 4096> table{};
    for (int i = 0; i < 4096; ++i)
        table[i] = {kAlphabet[i >> 6], kAlphabet[i & 0x3F]};
    return table;
}

constexpr std::array<std::array<char, 2>, 4096> kPairTable = MakePairTable();

void EncodeGroup(quint32 group, char* out)
{
    const std::array<char, 2>& high = kPairTable[group >> 12];
    const std::array<char, 2>& low = kPairTable[group & 0xFFF];
    out[0] = high[0];
    out[1] = high[1];
    out[2] = low[0];
    out[3] = low[1];
}

// Encodes the whole groups of three bytes; answers the end of the output.
char* EncodeWholeGroups(const quint8* bytes, int groups, char* out)
{
    for (int g = 0; g < groups; ++g, bytes += 3, out += 4)
        EncodeGroup(quint32(bytes[0]) << 16 | quint32(bytes[1]) << 8 | bytes[2], out);
    return out;
}

// The last one or two bytes, padded.
char* EncodeTail(const quint8* bytes, int length, char* out)
{
    if (length <= 0)
        return out;
    const quint32 group = quint32(bytes[0]) << 16 | (length > 1 ? quint32(bytes[1]) << 8 : 0u);
    EncodeGroup(group, out);
    if (length < 2)
        out[2] = kPad;
    out[3] = kPad;
    return out + 4;
}

int NonNegative(const quint8* bytes, int length)
{
    return bytes != nullptr && length > 0 ? length : 0;
}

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
    firstLength = NonNegative(firstBytes, firstLength);
    secondLength = NonNegative(secondBytes, secondLength);
    char* out = EncodeWholeGroups(firstBytes, firstLength / 3, output);
    // The group across the seam takes the first range's last bytes and the
    // second's first ones; the second range then goes on in whole groups.
    const int left = firstLength % 3;
    int taken = 0;
    if (left > 0 && secondLength > 0) {
        quint8 seam[3] = {};
        taken = std::min(3 - left, secondLength);
        std::copy_n(firstBytes + firstLength - left, left, seam);
        std::copy_n(secondBytes, taken, seam + left);
        out = left + taken == 3 ? EncodeWholeGroups(seam, 1, out) : EncodeTail(seam, left + taken, out);
    } else {
        out = EncodeTail(firstBytes + firstLength - left, left, out);
    }
    const quint8* rest = secondBytes + taken;
    const int restLength = secondLength - taken;
    out = EncodeWholeGroups(rest, restLength / 3, out);
    out = EncodeTail(rest + restLength - restLength % 3, restLength % 3, out);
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

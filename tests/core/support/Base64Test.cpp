#include <string>
#include <vector>

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

#include "core/support/Base64.h"

namespace {

const quint8* Bytes(const char* text)
{
    return reinterpret_cast<const quint8*>(text);
}

std::string Encode(const std::string& bytes)
{
    std::vector<char> output(4 * ((bytes.size() + 2) / 3) + 1, '#');
    Base64Encode(Bytes(bytes.data()), static_cast<int>(bytes.size()), output.data());
    return output.data();
}

struct Decoded {
    int result;
    std::string bytes;
    bool terminated;  // a zero byte stands after the result
    bool withinBounds;  // nothing written past the documented output size
};

Decoded Decode(const std::string& text)
{
    const int count = static_cast<int>(text.size());
    const int size = Base64DecodedSize(count) + 1;
    const char guard = '\x5A';
    std::vector<quint8> output(size + 8, guard);
    const int result = Base64Decode(text.data(), count, output.data());
    bool withinBounds = true;
    for (std::size_t i = size; i < output.size(); ++i)
        withinBounds = withinBounds && output[i] == guard;
    const int length = result < 0 ? 0 : result;
    return {result, std::string(output.begin(), output.begin() + length), output[length] == 0, withinBounds};
}

TEST(Base64Encode, EncodesWithPadding)
{
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {std::string("\x00\xFF\xFE", 3), "AP/+"},
        {"Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.bytes), c.text) << c.text;
}

TEST(Base64Encode, TwoPartsEncodeAsTheirConcatenation)
{
    const std::string whole = "Many hands make light work.";
    for (std::size_t split = 0; split <= whole.size(); ++split) {
        std::vector<char> output(4 * ((whole.size() + 2) / 3) + 1);
        Base64EncodeTwoPart(Bytes(whole.data()), static_cast<int>(split), Bytes(whole.data() + split),
                            static_cast<int>(whole.size() - split), output.data());
        EXPECT_EQ(std::string(output.data()), Encode(whole)) << split;
    }
}

TEST(Base64Encode, EveryLengthAndSplitMatchesQtWithinTheOutput)
{
    QByteArray bytes;
    for (int length = 0; length < 24; ++length) {
        const QByteArray expected = bytes.toBase64();
        for (int split = 0; split <= length; ++split) {
            const char guard = '#';
            std::vector<char> output(expected.size() + 2, guard);
            Base64EncodeTwoPart(Bytes(bytes.constData()), split, Bytes(bytes.constData() + split), length - split,
                                output.data());
            EXPECT_EQ(QByteArray(output.data()), expected) << length << " split " << split;
            EXPECT_EQ(output[expected.size() + 1], guard) << length << " split " << split;
        }
        bytes.append(static_cast<char>(length * 53 + 7));
    }
}

TEST(Base64Encode, NegativeLengthEncodesNothing)
{
    char output[4] = {'x', 'x', 'x', 'x'};
    Base64Encode(Bytes("abc"), -3, output);
    EXPECT_EQ(output[0], '\0');
}

TEST(Base64Decode, DecodesPaddedUnpaddedAndRejectsWhatIsNotBase64)
{
    struct Case {
        std::string text;
        int result;
        std::string bytes;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"YWJj", 3, "abc"},
        {"YWI=", 2, "ab"},
        {"YQ==", 1, "a"},
        {"YWJjZA==", 4, "abcd"},
        {"AP/+", 3, std::string("\x00\xFF\xFE", 3)},
        {"YWI", 2, "ab"},      // last group of three without padding
        {"YQ", 1, "a"},        // last group of two without padding
        {"YWJjZA", 4, "abcd"},
        {"YWJjZ", -1, ""},     // a lone last character holds no byte
        {"YW*j", -1, ""},      // outside the alphabet
        {"YWJj\n", -1, ""},    // no line breaks
        {"YWJ\xC3", -1, ""},
        {std::string("YW\0j", 4), -1, ""},
        {"=WJj", -1, ""},      // padding only at the end of a group
        {"Y=Jj", -1, ""},
        {"YW=j", -1, ""},
        {"YQ=", -1, ""},
        {"YQ==YWJj", -1, ""},  // nothing may follow padding
        {"YWI=YQ", -1, ""},
        {"====", -1, ""},
    };
    for (const Case& c : cases) {
        const Decoded decoded = Decode(c.text);
        EXPECT_EQ(decoded.result, c.result) << c.text;
        EXPECT_EQ(decoded.bytes, c.bytes) << c.text;
        EXPECT_TRUE(decoded.terminated) << c.text;
        EXPECT_TRUE(decoded.withinBounds) << c.text;
    }
}

TEST(Base64Decode, NegativeCountIsRefused)
{
    quint8 output[1] = {7};
    EXPECT_EQ(Base64Decode("YWJj", -4, output), -1);
    EXPECT_EQ(output[0], 0);
}

TEST(Base64Decode, RoundTripsEveryLengthAgainstQt)
{
    QByteArray bytes;
    for (int length = 0; length < 40; ++length) {
        const std::string text = Encode(bytes.toStdString());
        EXPECT_EQ(QByteArray::fromStdString(text), bytes.toBase64()) << length;
        const Decoded decoded = Decode(text);
        EXPECT_EQ(decoded.result, length);
        EXPECT_EQ(QByteArray::fromStdString(decoded.bytes), bytes);
        EXPECT_TRUE(decoded.withinBounds) << length;
        const Decoded unpadded = Decode(bytes.toBase64(QByteArray::OmitTrailingEquals).toStdString());
        EXPECT_EQ(QByteArray::fromStdString(unpadded.bytes), bytes) << length;
        EXPECT_TRUE(unpadded.withinBounds) << length;
        bytes.append(static_cast<char>(length * 37 + 200));
    }
}

TEST(Base64Sizes, DecodedSizeBoundsEveryDecoding)
{
    struct Case {
        int count, size;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {8, 6}, {11, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(Base64DecodedSize(c.count), c.size) << c.count;
}

TEST(Base64CharValue, GivesSixBitValuesPaddingAndZeroOtherwise)
{
    struct Case {
        char character;
        int value;
    };
    const Case cases[] = {{'A', 0}, {'Z', 25}, {'a', 26}, {'z', 51}, {'0', 52},
                          {'9', 61}, {'+', 62}, {'/', 63}, {'=', 64}, {'*', 0},
                          {'-', 0}, {'\0', 0}, {'\xFF', 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Base64CharValue(c.character), c.value) << c.character;
}

TEST(Base64Groups, OnlyTheAlphabetPassesTheCheck)
{
    struct Case {
        const char* name;
        std::string text;
        bool passes;
    };
    const std::vector<Case> cases{
        {"every alphabet character", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true},
        {"nothing", "", true},
        {"padding", "QUI=", false},
        {"url alphabet", "QU-_", false},
        {"line break", "QUJD\nREVG", false},
        {"zero byte", std::string("QU\0D", 4), false},
        {"high byte last", "QUJDREV\xC3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUnpaddedBase64(c.text.data(), qint64(c.text.size())), c.passes) << c.name;
}

TEST(Base64Groups, WholeGroupsDecodeAsTheEncoderWroteThem)
{
    std::string bytes;
    for (int i = 0; i < 256 * 3; ++i)
        bytes.push_back(static_cast<char>(i * 7 + i / 256));
    const std::string text = Encode(bytes);
    // One byte past the decoded block shows that nothing is written beyond it.
    std::vector<quint8> decoded(bytes.size() + 1, 0xEE);
    Base64DecodeGroups(text.data(), qint64(text.size() / 4), decoded.data());
    EXPECT_EQ(std::string(decoded.begin(), decoded.end() - 1), bytes);
    EXPECT_EQ(decoded.back(), 0xEE);
}

}  // namespace

/*
 * Runs tables of texts through the conversions between UTF-8 and UTF-16, with stress on broken
 * input. The two directions differ: UTF-8 input that is cut off or out of range is replaced and
 * still succeeds, while an unpaired high surrogate stops the other conversion with a negative
 * result.
 */
#include "app/bridge/files/Utf16Conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8ToUtf16Case {
    const char* name;
    std::string bytes;
    std::u16string units;  // without the terminating zero
};

class Utf8ToUtf16Test : public testing::TestWithParam<Utf8ToUtf16Case> {};

TEST_P(Utf8ToUtf16Test, GivesTheUnitsAndCountsTheTerminatingZero)
{
    const Utf8ToUtf16Case& conversion = GetParam();
    // Only the given bytes exist: a sequence must not be completed from
    // whatever lies after them.
    const std::string bytes = conversion.bytes + "\x80\x80\x80";
    // Both outputs start with wrong values, so the empty case proves that they are really set.
    std::u16string units = u"left over";
    int count = -1;
    EXPECT_EQ(ConvertUtf8ToUtf16(units, count, bytes.data(), conversion.bytes.size()), 0);
    // The terminating zero is part of both the units and the count: "Run 1.txt" has 9 characters
    // and gives 10, and an empty text gives 1.
    std::u16string expected = conversion.units;
    expected.push_back(u'\0');
    EXPECT_EQ(units, expected);
    EXPECT_EQ(count, static_cast<int>(expected.size()));
}

// A sequence that breaks off gives one U+FFFD however many of its bytes were present, and the byte
// that broke it is then read afresh. Stray continuation bytes and 0xF8 or above become the unit of
// the same value. F7 BF BF BF would be 0x1FFFFF, past the limit of 0x10FFFF. The literal "\xC3"
// "A" is split because the A would otherwise count as a hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToUtf16Test,
    testing::Values(Utf8ToUtf16Case{"Empty", "", u""}, Utf8ToUtf16Case{"Ascii", "Run 1.txt", u"Run 1.txt"},
                    Utf8ToUtf16Case{"TwoBytes", "\xC3\xA9", u"\u00E9"},
                    Utf8ToUtf16Case{"ThreeBytes", "\xE2\x82\xAC", u"\u20AC"},
                    Utf8ToUtf16Case{"FourBytesGiveASurrogatePair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
                    Utf8ToUtf16Case{"CutOffTwoByte", "a\xC3", u"a\uFFFD"},
                    Utf8ToUtf16Case{"CutOffThreeByte", "a\xE2\x82", u"a\uFFFD"},
                    Utf8ToUtf16Case{"CutOffFourByte", "\xF0\x9F\x98", u"\uFFFD"},
                    Utf8ToUtf16Case{"LeadBeforeAPlainByte", "\xC3" "A\xE2\x82" "B", u"\uFFFDA\uFFFDB"},
                    Utf8ToUtf16Case{"StrayContinuationStandsForItself", "\x80x\xBF", u"\u0080x\u00BF"},
                    Utf8ToUtf16Case{"HighBytesStandForThemselves", "\xF8\xFF", u"\u00F8\u00FF"},
                    Utf8ToUtf16Case{"BeyondTheLastCodePoint", "\xF7\xBF\xBF\xBF", u"\uFFFD"}),
    [](const testing::TestParamInfo<Utf8ToUtf16Case>& info) { return std::string(info.param.name); });

struct Utf16ToUtf8Case {
    const char* name;
    std::u16string units;
    std::size_t count;  // npos: up to the terminating zero
    int result;
    std::string bytes;
};

class Utf16ToUtf8Test : public testing::TestWithParam<Utf16ToUtf8Case> {};

TEST_P(Utf16ToUtf8Test, GivesTheBytesAndTheResult)
{
    const Utf16ToUtf8Case& conversion = GetParam();
    std::string bytes = "left over";
    // c_str() supplies the terminating zero that the cases without a count rely on.
    EXPECT_EQ(ConvertUtf16ToUtf8(bytes, conversion.units.c_str(), conversion.count), conversion.result);
    EXPECT_EQ(bytes, conversion.bytes);
}

constexpr std::size_t kToZero = std::string::npos;

// A result of zero or more is the number of bytes: 1 + 2 + 3 + 4 = 10 for the first case. A high
// surrogate followed by anything but a low one, the terminating zero included, gives -1; one that
// is the last unit within the count gives -2, even if its partner lies just behind. The bytes
// converted before it are kept. A lone low surrogate is no error and takes 3 bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, Utf16ToUtf8Test,
    testing::Values(
        Utf16ToUtf8Case{"AllLengths", {u'A', 0xE9, 0x20AC, 0xD83D, 0xDE00}, kToZero, 10,
                        "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        Utf16ToUtf8Case{"EndsInALoneHighSurrogate", {u'a', u'b', 0xD83D}, kToZero, -1, "ab"},
        Utf16ToUtf8Case{"HighSurrogateBeforeAPlainUnit", {u'a', 0xD83D, u'b'}, kToZero, -1, "a"},
        Utf16ToUtf8Case{"HighSurrogateLastOfTheCount", {u'a', 0xD83D, 0xDE00}, 2, -2, "a"},
        Utf16ToUtf8Case{"LoneLowSurrogateStandsForItself", {0xDE00, u'z'}, kToZero, 4, "\xED\xB8\x80z"},
        Utf16ToUtf8Case{"StopsAtTheZero", {u'a', 0, u'b'}, 3, 1, "a"},
        Utf16ToUtf8Case{"StopsAtTheCount", {u'a', u'b', u'c'}, 2, 2, "ab"}),
    [](const testing::TestParamInfo<Utf16ToUtf8Case>& info) { return std::string(info.param.name); });

}  // namespace

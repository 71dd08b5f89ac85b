#include <gtest/gtest.h>

#include "core/support/ColorValue.h"

namespace {

TEST(ColorFromHexString, ParsesHashTextsOfSevenToNineCharacters)
{
    struct Case {
        QString text;
        ColorValue expected;
    };
    const Case cases[] = {
        {QStringLiteral("#FF8000"), 0xFFFF8000u},
        {QStringLiteral("#ff8000"), 0xFFFF8000u},
        {QStringLiteral("#FF800080"), 0x80FF8000u},
        {QStringLiteral("#FF80008"), 0x08FF8000u},  // a single alpha digit
        {QStringLiteral("#GG8000"), kNoColor},
        {QStringLiteral("#FF80GG"), kNoColor},
        {QStringLiteral("#FF8000GG"), kNoColor},
        {QStringLiteral("#+F8000"), kNoColor},
        {QStringLiteral("# F8000"), kNoColor},
        {QStringLiteral("FF8000"), kNoColor},
        {QStringLiteral("FF800000"), kNoColor},
        {QStringLiteral("#FF800"), kNoColor},
        {QStringLiteral("#FF80008000"), kNoColor},
        {QString(), kNoColor},
        {QStringLiteral("#FF80") + QChar(0xFF10) + QStringLiteral("0"), kNoColor},  // a full-width digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorFromHexString(c.text), c.expected) << c.text.toStdString();
}

TEST(ColorToHexString, WritesSixLowerCaseDigitsWithoutAlpha)
{
    EXPECT_EQ(ColorToHexString(0x80FF8000u), QStringLiteral("#ff8000"));
    EXPECT_EQ(ColorToHexString(0xFF00000Au), QStringLiteral("#00000a"));
    EXPECT_EQ(ColorToHexString(ColorFromHexString(QStringLiteral("#12AB3C"))), QStringLiteral("#12ab3c"));
}

TEST(ResetColorValue, GivesNoColour)
{
    ColorValue color = 0x12345678u;
    EXPECT_EQ(ResetColorValue(color), kNoColor);
    EXPECT_EQ(color, kNoColor);
}

}  // namespace

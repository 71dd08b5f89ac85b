#include <gtest/gtest.h>

#include "core/support/TextHelpers.h"

namespace {

TEST(SanitizeIdentifier, KeepsIdentifierCharactersAndReportsDrops)
{
    struct Case {
        QString input, output;
        bool dropped;
    };
    const QString subscripts = QStringLiteral("a") + QChar(0x1D62) + QChar(0x1D6A) + QChar(0x2094);
    const Case cases[] = {
        {QString(), QString(), false},
        {QStringLiteral("1abc"), QStringLiteral("abc"), true},
        {QStringLiteral("x") + QChar(0x2081), QStringLiteral("x") + QChar(0x2081), false},
        {QStringLiteral("a_b.c9"), QStringLiteral("a_b.c9"), false},
        {QStringLiteral("_a"), QStringLiteral("a"), true},
        {QStringLiteral("a b-c"), QStringLiteral("abc"), true},
        {subscripts, subscripts, false},
        {QStringLiteral("a") + QChar(0x2070) + QChar(0x00B2), QStringLiteral("a"), true},  // superscripts are not kept
        {QChar(0x2081) + QStringLiteral("a"), QStringLiteral("a"), true},  // a subscript may not lead
        {QString::fromUtf8("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("\xC3\xA9t\xC3\xA9"), false},
    };
    for (const Case& c : cases) {
        QString output;
        EXPECT_EQ(SanitizeIdentifier(c.input, output), c.dropped) << c.input.toStdString();
        EXPECT_EQ(output, c.output) << c.input.toStdString();
    }
}

TEST(SanitizeIdentifier, AppendsToTheOutput)
{
    QString output = QStringLiteral("pre");
    SanitizeIdentifier(QStringLiteral("x1"), output);
    EXPECT_EQ(output, QStringLiteral("prex1"));
}

TEST(ContainsDigit, FindsAsciiDigitsAnywhere)
{
    EXPECT_FALSE(ContainsDigit(QString()));
    EXPECT_FALSE(ContainsDigit(QStringLiteral("abc")));
    EXPECT_TRUE(ContainsDigit(QStringLiteral("abc0")));
    EXPECT_TRUE(ContainsDigit(QStringLiteral("9abc")));
    EXPECT_FALSE(ContainsDigit(QString(QChar(0x0661))));  // Arabic-Indic one is not 0-9
}

TEST(QStringByteSize, CountsTwoBytesPerUtf16Unit)
{
    EXPECT_EQ(QStringByteSize(QString()), 0);
    EXPECT_EQ(QStringByteSize(QString::fromUtf8("a\xF0\x9F\x98\x80")), 6);  // a surrogate pair is two units
}

}  // namespace

/*
 * Checks the text counterpart of a data value: its flags, its raw record and its conversion from
 * and to numbers. Raw turns a value into bytes, which the tests compare with fixed hex or feed
 * back through FromRaw, including records that are cut short. The conversion tests hold a
 * TestLocale while they run, because the decimal separator decides how text is parsed.
 */
#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <cmath>

#include "core/text/ZNumberFormatter.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"
#include "support/TestLocale.h"

namespace ZStringDataValueTests {

namespace {

// The buffer is filled with 0xAA first, so a byte that ToRaw failed to write would stand out in
// the comparison. GetRawSize has to be asked beforehand, as ToRaw is given no buffer size.
QByteArray Raw(const ZStringDataValue& value)
{
    QByteArray bytes(value.GetRawSize(), '\xAA');
    EXPECT_EQ(value.ToRaw(bytes.data()), bytes.size());
    return bytes;
}

TEST(ZStringDataValue, TextAssignmentKeepsFlags)
{
    ZStringDataValue value(QStringLiteral("ab"));
    EXPECT_EQ(value.GetAttributes(), ZDataValue::KindText);
    // This removes the text kind and leaves only the flag. Assigning text must then add the kind
    // again without losing Excluded.
    value.SetAttributes(ZDataValue::Excluded);
    value = QStringLiteral("cd");
    EXPECT_EQ(value.GetAttributes(), ZDataValue::Excluded | ZDataValue::KindText);
    EXPECT_EQ(value.GetText(), "cd");
    value.Clear();
    EXPECT_EQ(value.GetAttributes(), 0u);
    EXPECT_TRUE(value.GetText().isEmpty());
    EXPECT_FALSE(value.IsPresent());
}

TEST(ZStringDataValue, RawRecordByteForByte)
{
    ZStringDataValue text(QStringLiteral("ab"));
    text.SetAttributes(ZDataValue::KindText | ZDataValue::Excluded);
    // A record is the attribute word, the length of the text in bytes and the text as UTF-16, all
    // with the lowest byte first. Two letters give length 4 and 12 bytes in all, and an empty
    // value is just the 8-byte header.
    EXPECT_EQ(Raw(text), QByteArray::fromHex("02000200" "04000000" "61006200"));
    EXPECT_EQ(Raw(ZStringDataValue()), QByteArray::fromHex("00000000" "00000000"));
}

TEST(ZStringDataValue, RawRoundTripOfRecordsBackToBack)
{
    // The text has four UTF-16 code units, as the last character takes two, so its record is 8 + 2
    // * 4 = 16 bytes long.
    ZStringDataValue first(QString::fromUtf8("µ \xF0\x9D\x84\x9E"));  // a surrogate pair too
    first.SetAttributes(ZDataValue::KindText | ZDataValue::Selected);
    const ZStringDataValue second;
    const QByteArray bytes = Raw(first) + Raw(second);

    ZStringDataValue read;
    const int firstSize = read.FromRaw(bytes.constData(), bytes.size());
    EXPECT_EQ(firstSize, 8 + 2 * first.GetText().size());
    EXPECT_EQ(read.GetText(), first.GetText());
    EXPECT_EQ(read.GetAttributes(), first.GetAttributes());

    // FromRaw returns the bytes it used, which is how a reader finds the next record. The same
    // object is reused to show that an empty record clears the earlier text.
    EXPECT_EQ(read.FromRaw(bytes.constData() + firstSize, bytes.size() - firstSize), 8);
    EXPECT_FALSE(read.IsPresent());
    EXPECT_TRUE(read.GetText().isEmpty());
}

TEST(ZStringDataValue, RecordsThatDoNotFitAreRefused)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The cases have 6 bytes where the header needs 8, a length of 4 with only 2 bytes left, and a
    // length of -2 when read as signed.
    const Case cases[] = {
        {"shorter than the header", QByteArray::fromHex("02000000" "0400")},
        {"text runs past the bytes", QByteArray::fromHex("02000000" "04000000" "6100")},
        {"negative byte count", QByteArray::fromHex("02000000" "FEFFFFFF" "61006200")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting with old text shows that a refused record empties the value. The returned 0
        // must end a loop over records, as it would not advance.
        ZStringDataValue value(QStringLiteral("old"));
        EXPECT_EQ(value.FromRaw(c.bytes.constData(), c.bytes.size()), 0);
        EXPECT_FALSE(value.IsPresent());
        EXPECT_TRUE(value.GetText().isEmpty());
    }
}

TEST(ZStringDataValue, OddByteCountKeepsWholeCodeUnits)
{
    const QByteArray bytes = QByteArray::fromHex("02000000" "03000000" "610062");
    ZStringDataValue value;
    // The single byte left over is dropped from the text but still counted, 8 + 3 = 11, so the
    // next record is found in the right place.
    EXPECT_EQ(value.FromRaw(bytes.constData(), bytes.size()), 11);
    EXPECT_EQ(value.GetText(), "a");
}

ZDataValue Make(quint32 attributes, double value)
{
    ZDataValue v(value);
    v.SetAttributes(attributes);
    return v;
}

// Setting the attributes last allows text without the text kind, such as "5" with only Selected,
// which must not read as a number.
ZStringDataValue Text(quint32 attributes, const QString& text)
{
    ZStringDataValue value(text);
    value.SetAttributes(attributes);
    return value;
}

TEST(ZStringDataValue, NumbersBecomeTextWithAtLeastEightDecimals)
{
    TestSupport::TestLocale texts;
    const struct {
        const char* name;
        ZDataValue value;
        quint32 attributes;
        const char* text;
    } cases[] = {
        {"empty", Make(ZDataValue::Selected, 5), 0, ""},
        {"real", Make(ZDataValue::KindReal | ZDataValue::Selected, 2.5), ZDataValue::KindText | ZDataValue::Selected, "2.50000000"},
        {"negative", Make(ZDataValue::KindReal, -3), ZDataValue::KindText, "-3.00000000"},
        {"more decimals", Make(ZDataValue::KindReal, 1.123456789012), ZDataValue::KindText, "1.123456789012"},
        {"imaginary", Make(ZDataValue::KindImaginary | ZDataValue::Pending, 2), ZDataValue::KindText | ZDataValue::Pending, "NAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZStringDataValue constructed(c.value);
        EXPECT_EQ(constructed.GetText(), c.text);
        EXPECT_EQ(constructed.GetAttributes(), c.attributes);
        ZStringDataValue assigned(QStringLiteral("old"));
        assigned = c.value;
        EXPECT_EQ(assigned.GetText(), c.text);
        EXPECT_EQ(assigned.GetAttributes(), c.attributes);
    }
}

TEST(ZStringDataValue, AssignFormattedUsesTheGivenFormatter)
{
    TestSupport::TestLocale texts;
    const ZNumberFormatter threeFigures(0.0, ZNumberFormatter::kSignificantFigures, 3);
    ZStringDataValue value;
    value.AssignFormatted(Make(ZDataValue::KindReal | ZDataValue::Excluded, 3.14159), threeFigures);
    EXPECT_EQ(value.GetText(), "3.14");
    EXPECT_EQ(value.GetAttributes(), ZDataValue::KindText | ZDataValue::Excluded);
    // An empty value is treated differently here than in plain assignment: its stored 0 is
    // formatted as 0.00 and the result has the text kind.
    value.AssignFormatted(ZDataValue(), threeFigures);
    EXPECT_EQ(value.GetText(), "0.00");
    EXPECT_EQ(value.GetAttributes(), ZDataValue::KindText);
}

TEST(ZStringDataValue, TextReadsAsANumberOnlyWhenItParses)
{
    TestSupport::TestLocale texts;
    // The whole text must parse with the current separator, so "12a" fails and "2.5" fails when
    // the separator is a comma. A failure gives attributes 0 and number 0, not NaN.
    const struct {
        const char* name;
        ZStringDataValue text;
        const char* separator;
        quint32 attributes;
        double number;
    } cases[] = {
        {"number", Text(ZDataValue::KindText | ZDataValue::Selected, "2.5"), ".", ZDataValue::KindReal | ZDataValue::Selected, 2.5},
        {"scientific", Text(ZDataValue::KindText, "1.5e3"), ".", ZDataValue::KindReal, 1500},
        {"current separator", Text(ZDataValue::KindText, "2,5"), ",", ZDataValue::KindReal, 2.5},
        {"other separator", Text(ZDataValue::KindText, "2.5"), ",", 0, 0},
        {"letters", Text(ZDataValue::KindText, "abc"), ".", 0, 0},
        {"trailing letter", Text(ZDataValue::KindText, "12a"), ".", 0, 0},
        {"no text", Text(ZDataValue::KindText, ""), ".", 0, 0},
        {"blanks", Text(ZDataValue::KindText, "  "), ".", 0, 0},
        {"empty kind", Text(ZDataValue::Selected, "5"), ".", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The separator is set through a static call and outlasts the loop pass, so every case
        // sets its own before converting.
        TestSupport::TestLocale::SetDecimalSeparator(c.separator);
        const ZDataValue number(c.text);
        EXPECT_EQ(number.GetAttributes(), c.attributes);
        EXPECT_EQ(number.GetStoredValue(), c.number);
    }
}

}  // namespace

}  // namespace ZStringDataValueTests

/*
 * Checks how ZStringDataValue keeps its text and attribute flags, and how it writes and reads them
 * as a raw record: four bytes of attributes, a four-byte count of text bytes, then the text in
 * UTF-16. Raw builds the records for the writing and round-trip tests, while the refusal and
 * odd-count tests feed FromRaw hand-written bytes.
 */
#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include "data/storage/ZDataValue.h"
#include "data/storage/ZStringDataValue.h"

namespace {

QByteArray Raw(const ZStringDataValue& value)
{
    // The 0xAA filling makes a byte that ToRaw skips show up in a comparison, where a zero filling
    // could pass for written data.
    QByteArray bytes(value.GetRawSize(), '\xAA');
    EXPECT_EQ(value.ToRaw(bytes.data()), bytes.size());
    return bytes;
}

TEST(ZStringDataValue, TextAssignmentKeepsFlags)
{
    ZStringDataValue value(QStringLiteral("ab"));
    EXPECT_EQ(value.GetAttributes(), ZDataValue::KindText);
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
    // Little-endian fields: attributes 0x00020002, byte count 4, then 0x0061 and 0x0062 for the
    // two letters.
    EXPECT_EQ(Raw(text), QByteArray::fromHex("02000200" "04000000" "61006200"));
    EXPECT_EQ(Raw(ZStringDataValue()), QByteArray::fromHex("00000000" "00000000"));
}

TEST(ZStringDataValue, RawRoundTripOfRecordsBackToBack)
{
    ZStringDataValue first(QString::fromUtf8("µ \xF0\x9D\x84\x9E"));  // a surrogate pair too
    first.SetAttributes(ZDataValue::KindText | ZDataValue::Selected);
    const ZStringDataValue second;
    const QByteArray bytes = Raw(first) + Raw(second);

    ZStringDataValue read;
    const int firstSize = read.FromRaw(bytes.constData(), bytes.size());
    EXPECT_EQ(firstSize, 8 + 2 * first.GetText().size());
    EXPECT_EQ(read.GetText(), first.GetText());
    EXPECT_EQ(read.GetAttributes(), first.GetAttributes());

    // read still holds the first text here, so the empty second record must replace it. The first
    // record took 8 + 2 * 4 = 16 bytes.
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
    // FEFFFFFF is -2 as a signed count, which a check against the upper bound alone would let
    // through.
    const Case cases[] = {
        {"shorter than the header", QByteArray::fromHex("02000000" "0400")},
        {"text runs past the bytes", QByteArray::fromHex("02000000" "04000000" "6100")},
        {"negative byte count", QByteArray::fromHex("02000000" "FEFFFFFF" "61006200")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    // The return value covers all 3 text bytes, 8 + 3 = 11, although only the first 2 make a code
    // unit.
    EXPECT_EQ(value.FromRaw(bytes.constData(), bytes.size()), 11);
    EXPECT_EQ(value.GetText(), "a");
}

}  // namespace

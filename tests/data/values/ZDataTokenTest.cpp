/*
 * Pins down how a data token behaves when it is copied, written to bytes or XML, read back and
 * given a new unit. Most tests build a token from the two fixed ids, send it through one of the
 * two forms and compare the result with ExpectSameToken. NullToken serves both as a case of its
 * own and as the expected result of decoding too few bytes. The row stands apart from the other
 * four fields: copies carry it, but neither form stores it.
 */
#include <gtest/gtest.h>

#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataToken.h"

#include <QtXml/QDomDocument>

namespace {

const QUuid SensorEUID("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
const QUuid RunID("{f0e1d2c3-b4a5-9687-7869-5a4b3c2d1e0f}");

// The row is left out on purpose: decoding bytes always yields row -1, so comparing it would fail
// for a token that had one. Tests that care about the row check GetRow themselves.
void ExpectSameToken(const ZDataToken& actual, const ZDataToken& expected)
{
    EXPECT_EQ(actual.GetEUID(), expected.GetEUID());
    EXPECT_EQ(actual.GetDataSetID(), expected.GetDataSetID());
    EXPECT_EQ(actual.GetDataSourceType(), expected.GetDataSourceType());
    EXPECT_EQ(actual.GetUnitType(), expected.GetUnitType());
}

const ZDataToken NullToken;

TEST(ZDataToken, NullTokenHasNullIdsTypeZeroAndNoUnit)
{
    EXPECT_TRUE(NullToken.GetEUID().isNull());
    EXPECT_TRUE(NullToken.GetDataSetID().isNull());
    EXPECT_EQ(NullToken.GetDataSourceType(), 0u);
    EXPECT_EQ(NullToken.GetUnitType(), -1);
    EXPECT_EQ(NullToken.GetRow(), -1);
}

TEST(ZDataToken, TheRowTravelsWithCopiesButIsNeitherSavedNorSerialised)
{
    ZDataToken token(SensorEUID, RunID, ZDataSourceType::SensorMeasurement, 0x0500);
    token.SetRow(12);
    const ZDataToken copy = token;
    EXPECT_EQ(copy.GetRow(), 12);
    // Rebuilding from bytes starts with a fresh token, so the 12 is lost and the row falls back to
    // -1.
    EXPECT_EQ(ZDataToken(token.ToByteArray()).GetRow(), -1);
    EXPECT_EQ(token.ToByteArray().size(), ZDataToken::ByteSize);
    QDomDocument document;
    QDomElement element = document.createElement("Token");
    token.SaveToXml(element);
    EXPECT_EQ(element.attributes().count(), 4);
    // Loading overwrites the four stored fields but not the row, so the 3 set beforehand must
    // survive.
    ZDataToken loaded;
    loaded.SetRow(3);
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetRow(), 3);
}

// The hex text must be lower case without separators, because it is compared with the output of
// QByteArray::toHex.
struct ByteCase {
    const char* name;
    ZDataToken token;
    const char* hex;
};

TEST(ZDataToken, ByteFormIsTypeEuidDataSetIdUnitBigEndian)
{
    // The layout is 4 + 16 + 16 + 4 = 40 bytes, or 80 hex digits. Type 1000 is written as
    // 000003e8, unit 256 as 00000100, and the null token's unit -1 as ffffffff in two's
    // complement.
    const ByteCase cases[] = {
        {"sensor in seconds", ZDataToken(QUuid(), QUuid(), ZDataSourceType::SensorMeasurement, 256),
         "000003e8"
         "00000000000000000000000000000000"
         "00000000000000000000000000000000"
         "00000100"},
        {"null token", NullToken,
         "00000000"
         "00000000000000000000000000000000"
         "00000000000000000000000000000000"
         "ffffffff"},
        {"index of a run", ZDataToken(SensorEUID, RunID, ZDataSourceType::Index, 0x8001),
         "000003ee"
         "0a1b2c3d4e5f60718293a4b5c6d7e8f9"
         "f0e1d2c3b4a5968778695a4b3c2d1e0f"
         "00008001"},
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.token.ToByteArray();
        EXPECT_EQ(bytes.size(), ZDataToken::ByteSize);
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex));
        ExpectSameToken(ZDataToken(bytes), c.token);
    }
}

TEST(ZDataToken, ArraysWithoutAWholeTokenGiveTheNullToken)
{
    const QByteArray whole = ZDataToken(SensorEUID, RunID, ZDataSourceType::Time, 256).ToByteArray();
    // The sizes stop at or inside field borders: 4 ends the type, 20 the first id, 36 the second.
    // Even when the type and both ids are complete, nothing of them may show up in the result.
    for (int size : {0, 1, 4, 20, 36, ZDataToken::ByteSize - 1})
        ExpectSameToken(ZDataToken(whole.left(size)), NullToken);
    // Bytes after the first 40 are ignored, so a token can be read from the front of a longer
    // array.
    ExpectSameToken(ZDataToken(whole + QByteArray("tail")), ZDataToken(whole));
}

struct XmlCase {
    const char* name;
    const char* xml;
    ZDataToken expected;
};

TEST(ZDataToken, LoadReadsTheFourAttributesWithoutTestingForThem)
{
    // An absent or unreadable attribute becomes a null id or 0 rather than an error. A missing
    // unit therefore loads as 0, not as the -1 of a null token, and type "-5" gives 0 because it
    // does not parse as an unsigned number.
    const XmlCase cases[] = {
        {"all present",
         "<Token EUID=\"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}\" TokenDataSetID=\"{f0e1d2c3-b4a5-9687-7869-"
         "5a4b3c2d1e0f}\" TokenDataSourceType=\"1006\" TokenUnitType=\"-1\"/>",
         ZDataToken(SensorEUID, RunID, ZDataSourceType::Index, -1)},
        {"ids without braces",
         "<Token EUID=\"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\" TokenDataSetID=\"dda94ba9-0a86-441f-bf48-"
         "b4db4dbf23e8\" TokenDataSourceType=\"1000\" TokenUnitType=\"256\"/>",
         ZDataToken(SensorEUID, MonitorDataSetID, ZDataSourceType::SensorMeasurement, 256)},
        {"missing unit reads 0", "<Token TokenDataSourceType=\"1002\"/>",
         ZDataToken(QUuid(), QUuid(), ZDataSourceType::Time, 0)},
        {"unreadable values", "<Token EUID=\"not an id\" TokenDataSourceType=\"-5\" TokenUnitType=\"x\"/>",
         ZDataToken(QUuid(), QUuid(), 0, 0)},
    };
    for (const XmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QString::fromLatin1(c.xml)));
        // The target starts with non-default fields, so a field that loading merely skipped would
        // show up as a leftover.
        ZDataToken token(SensorEUID, RunID, 1, 7);
        EXPECT_TRUE(token.LoadFromXml(document.documentElement()));
        ExpectSameToken(token, c.expected);
    }
    // A null element is the one input here that makes loading fail, and it must leave the token's
    // fields as they were.
    ZDataToken token(SensorEUID, RunID, 1, 7);
    EXPECT_FALSE(token.LoadFromXml(QDomElement()));
    ExpectSameToken(token, ZDataToken(SensorEUID, RunID, 1, 7));
}

TEST(ZDataToken, SaveWritesBracedIdsAndDecimalsThatLoadReadsBack)
{
    const ZDataToken cases[] = {
        ZDataToken(SensorEUID, RunID, ZDataSourceType::CrossRunCalculation, 0x8005),
        NullToken,
    };
    for (const ZDataToken& token : cases) {
        QDomDocument document;
        QDomElement element = document.createElement("Token");
        token.SaveToXml(element);
        EXPECT_EQ(element.tagName(), "Token");
        // The count catches extra attributes, such as a saved row, which the checks by name below
        // would not notice.
        EXPECT_EQ(element.attributes().count(), 4);
        EXPECT_EQ(element.attribute("EUID"), token.GetEUID().toString(QUuid::WithBraces));
        EXPECT_EQ(element.attribute("TokenDataSetID"), token.GetDataSetID().toString(QUuid::WithBraces));
        EXPECT_EQ(element.attribute("TokenDataSourceType"), QString::number(token.GetDataSourceType()));
        EXPECT_EQ(element.attribute("TokenUnitType"), QString::number(token.GetUnitType()));
        ZDataToken loaded;
        ASSERT_TRUE(loaded.LoadFromXml(element));
        ExpectSameToken(loaded, token);
    }
}

}  // namespace

namespace {

TEST(ZDataToken, SetUnitTypeTakesOnlyConvertibleUnits)
{
    // Units need not be in the same group to be convertible: 256 to 7936 is taken, while 256 to
    // 1280 is not. Neighbouring numbers prove nothing either, since 1280 to 1281 is taken and
    // 0x8000 to 0x8001 is refused.
    const struct {
        const char* name;
        int from;
        int to;
        bool taken;
    } cases[] = {
        {"same unit", 256, 256, true},
        {"time to frequency", 256, 7936, true},
        {"within a group", 1280, 1281, true},
        {"time to length", 256, 1280, false},
        {"custom unit", 0x8000, 0x8001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZDataToken token(QUuid::createUuid(), QUuid(), 1000, c.from);
        EXPECT_EQ(token.SetUnitType(c.to), c.taken);
        // A refused change must leave the old unit in place, so the return value and the stored
        // unit have to agree.
        EXPECT_EQ(token.GetUnitType(), c.taken ? c.to : c.from);
    }
}

}  // namespace

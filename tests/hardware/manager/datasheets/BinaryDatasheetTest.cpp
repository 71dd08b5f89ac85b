/*
 * Encodes datasheets with chosen changes, decodes them with BinaryDatasheet and checks the error
 * code, the decoded fields or the Sensor element written from them. Most tests start from the
 * default EncodedDatasheet, which encodes to 134 bytes, and WrittenSensor takes the path on to
 * XML. Damage made through the struct gets a matching checksum, while damage made to the finished
 * bytes does not; the error cases rely on that difference to reach the check they mean. The last
 * test takes its input from seed files and its expectation from their names.
 */
#include "hardware/manager/datasheets/BinaryDatasheet.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

#include <functional>

#include "hardware/manager/datasheets/BinaryDatasheetEncoder.h"

namespace {

using namespace DatasheetEncoding;

// Each caller passes an empty document, so the Sensor element becomes its root, and keeps that
// document while it looks at the element. The checks are EXPECT and not ASSERT because a fatal
// assertion cannot be used in a function that returns a value; after a failed decode the element
// is still returned, and the caller's own checks then fail too.
QDomElement WrittenSensor(const QByteArray& bytes, QDomDocument& document)
{
    BinaryDatasheet datasheet;
    EXPECT_TRUE(datasheet.Decode(bytes)) << std::hex << datasheet.LastError();
    QDomElement sensor = document.createElement(QStringLiteral("Sensor"));
    document.appendChild(sensor);
    EXPECT_TRUE(datasheet.WriteToElement(sensor));
    return sensor;
}

struct ErrorCase {
    const char* name;
    // A function and not ready bytes, so that each input is built inside the loop, under the trace
    // that names its case.
    std::function<QByteArray()> bytes;
    quint32 error;
};

// Each case breaks one thing and leaves the rest in order, so the expected code also pins which
// check answers first when several could.
TEST(BinaryDatasheet, EachDamageGivesItsErrorCode)
{
    const ErrorCase cases[] = {
        {"33 measurements, no record there to read",
         [] {
             EncodedDatasheet d;
             // Changes the count field alone; a single record still follows it, so the answer has
             // to come from the count.
             d.countField = 33;
             return Encode(d);
         },
         BinaryDatasheet::TooManyMeasurements},
        {"length 9000 under a larger MaxDatasheet",
         [] {
             EncodedDatasheet d;
             d.maxDatasheet = 10000;
             // 9000 is below this sheet's own maximum of 10000, so a limit apart from MaxDatasheet
             // must refuse it. The real size is far smaller, which shows that the limit is tested
             // ahead of the length comparison.
             d.lengthField = 9000;
             return Encode(d);
         },
         BinaryDatasheet::TooLong},
        {"length above MaxDatasheet",
         [] {
             EncodedDatasheet d;
             // The default sheet's length field is 134, which is above 64.
             d.maxDatasheet = 64;
             return Encode(d);
         },
         BinaryDatasheet::TooLong},
        {"a name byte changed, checksum left",
         [] {
             QByteArray bytes = Encode(EncodedDatasheet{});
             // Turns the V of the name into W, which raises the byte sum by one while the stored
             // checksum keeps the old value. The length stays right, so the checksum is the one
             // thing wrong.
             bytes[kNameOffset] = 'W';
             return bytes;
         },
         BinaryDatasheet::ChecksumMismatch},
        {"length field off by one, checksum right",
         [] {
             EncodedDatasheet d;
             // The inner call runs with no override and gives the true size, 134, so the field
             // becomes 133. The second Encode sums the block with the wrong length in it, which
             // keeps the checksum valid.
             d.lengthField = Encode(d).size() - 1;
             return Encode(d);
         },
         BinaryDatasheet::LengthMismatch},
        {"cut inside the record",
         [] {
             const QByteArray bytes = Encode(EncodedDatasheet{});
             // Twelve bytes are the checksum and the last two numbers of the record, typicalMin
             // and typicalMax.
             return bytes.left(bytes.size() - 12);
         },
         BinaryDatasheet::Truncated},
        {"cut inside the header", [] { return Encode(EncodedDatasheet{}).left(40); }, BinaryDatasheet::Truncated},
        {"checksum missing",
         [] {
             const QByteArray bytes = Encode(EncodedDatasheet{});
             // Leaves every record whole and half of the checksum, which must give MissingChecksum
             // and not Truncated.
             return bytes.left(bytes.size() - 2);
         },
         BinaryDatasheet::MissingChecksum},
        {"extension checksum wrong",
         [] {
             EncodedDatasheet d;
             d.extension = SupportedCommandsBlock({{4, 2}});
             QByteArray bytes = Encode(d);
             // The last byte belongs to the extension's own checksum, so the main block still
             // passes. The default version 2.01 matters here, since an older sheet would not have
             // its extension read.
             bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x01);
             return bytes;
         },
         BinaryDatasheet::ChecksumMismatch},
        {"extension sub-block longer than its content",
         [] {
             EncodedDatasheet d;
             QByteArray content;
             AppendU16(content, 7);
             // The second sub-block supplies the byte that the first one wrongly claims, so the
             // input itself does not run out there. Encode sums the extension after the change, so
             // its checksum is right.
             d.extension = SubBlock(3, content) + SubBlock(9, "xy");
             // The kind-3 block claims one byte more than its ID holds.
             d.extension[1] = char(3);
             return Encode(d);
         },
         BinaryDatasheet::Truncated},
        {"extension missing its checksum",
         [] {
             EncodedDatasheet d;
             d.extension = SupportedCommandsBlock({{4, 2}});
             const QByteArray bytes = Encode(d);
             // Takes away exactly the extension's four checksum bytes and leaves its sub-block
             // whole.
             return bytes.left(bytes.size() - 4);
         },
         BinaryDatasheet::MissingChecksum},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryDatasheet datasheet;
        EXPECT_FALSE(datasheet.Decode(c.bytes()));
        EXPECT_EQ(datasheet.LastError(), c.error);
    }
}

TEST(BinaryDatasheet, TooManyMeasurementsIsRefusedBeforeAnyRecordIsRead)
{
    EncodedDatasheet d;
    d.countField = 33;
    BinaryDatasheet datasheet;
    EXPECT_FALSE(datasheet.Decode(Encode(d)));
    // One well-formed record does follow the count, so an empty list shows that it was not read.
    EXPECT_TRUE(datasheet.Measurements().isEmpty());
}

TEST(BinaryDatasheet, NumbersAreFloatsForTheFloatRangesAndFixedOtherwise)
{
    // Two IDs inside the float ranges, one of them the upper edge 30999, and two outside, with
    // 19999 just below the first range.
    for (int sensorId : {20005, 30999, 2101, 19999}) {
        SCOPED_TRACE(sensorId);
        EncodedDatasheet d;
        d.sensorId = sensorId;
        // This value and the params below are exact both as float and as 16.16 fixed point (0.25
        // is 16384 / 65536), so the exact comparisons hold for either form.
        d.measurements[0].accuracy = 0.25;
        d.measurements[0].macro = InputMacro(3, 1, {1.5, -2, 0, 3});
        BinaryDatasheet datasheet;
        ASSERT_TRUE(datasheet.Decode(Encode(d)));
        // This shortcut fits the four IDs of the loop but is not the full rule: 21000 lies above
        // 20000 and is still a fixed-point sensor.
        EXPECT_EQ(datasheet.FloatNumbers(), sensorId >= 20000);
        EXPECT_EQ(datasheet.Measurements()[0].accuracy, 0.25);
        EXPECT_EQ(datasheet.Measurements()[0].params, (QVector<double>{1.5, -2, 0, 3}));
    }
    QDomDocument document;
    EncodedDatasheet floats;
    floats.sensorId = 20005;
    EXPECT_EQ(WrittenSensor(Encode(floats), document).attribute(QStringLiteral("FloatParams")), QStringLiteral("1"));
}

struct FlagsCase {
    const char* version;
    int flags;
    bool visibleSds, internal, trevaxoDefault, trevaxoDisplay, zeroOnRead, offsetZero;
};

TEST(BinaryDatasheet, FlagsByteIsReadByVersion)
{
    // Bit 0x02 changes its meaning with the version: 1.05 reads it as visibleSds and
    // trevaxoDefault, 2.00 as internal. In 1.05 trevaxoDisplay is true even with no bit set. The
    // last row has a version of four zero bytes and follows the newer reading: 0x42 is 0x02 for
    // internal plus 0x40 for zeroOnRead.
    const FlagsCase cases[] = {
        {"1.05", 0x02, true, false, true, true, false, false},
        {"1.05", 0x00, false, false, false, true, false, false},
        {"2.00", 0x02, false, true, false, false, false, false},
        {"2.00", 0xCD, true, false, true, true, true, true},
        {"\0\0\0\0", 0x42, false, true, false, false, true, false},
    };
    for (const FlagsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.flags);
        EncodedDatasheet d;
        // Takes exactly four bytes, so each version in the table must hold at least that many.
        d.version = QByteArray(c.version, 4);
        d.measurements[0].flags = c.flags;
        BinaryDatasheet datasheet;
        ASSERT_TRUE(datasheet.Decode(Encode(d)));
        const BinaryDatasheet::Measurement& m = datasheet.Measurements()[0];
        EXPECT_EQ(m.visibleSds, c.visibleSds);
        EXPECT_EQ(m.internal, c.internal);
        EXPECT_EQ(m.trevaxoDefault, c.trevaxoDefault);
        EXPECT_EQ(m.trevaxoDisplay, c.trevaxoDisplay);
        EXPECT_EQ(m.zeroOnRead, c.zeroOnRead);
        EXPECT_EQ(m.offsetZero, c.offsetZero);
    }
}

// Puts 0xC8, which is 200 unsigned and -56 signed, into a macro size, an input count and a macro
// type in turn. All three records must still decode, so a negative value has to mean that nothing
// more follows.
TEST(BinaryDatasheet, OneByteSizesAndCountsAreSigned)
{
    EncodedDatasheet d;
    EncodedMacro polynomial = PolynomialMacro(1, {});
    // Read as unsigned, this size would stand for (200 - 2) / 4 = 49 params by the rule of
    // PolynomialMacro, far more than the record holds.
    polynomial.size = 0xC8;
    EncodedMacro combination = CombinationMacro({}, 9, {});
    // The first field byte is the input count; the sub-kind 9 after it stays, which is why the
    // Type is still found below.
    combination.fields[0] = char(0xC8);
    d.measurements = {EncodedMeasurement{}, EncodedMeasurement{}, EncodedMeasurement{}};
    d.measurements[0].macro = polynomial;
    d.measurements[1].id = 2;
    d.measurements[1].macro = combination;
    d.measurements[2].id = 3;
    // No bytes follow this type and size, so the record goes straight on to its flags.
    d.measurements[2].macro = EncodedMacro{0xC8, 0, {}, {}};
    QDomDocument document;
    const QDomElement sensor = WrittenSensor(Encode(d), document);
    const QDomElement first = FindMeasurementElement(sensor, 1);
    EXPECT_FALSE(first.hasAttribute(QStringLiteral("Params")));
    EXPECT_FALSE(first.hasAttribute(QStringLiteral("Type")));
    const QDomElement second = FindMeasurementElement(sensor, 2);
    EXPECT_EQ(second.attribute(QStringLiteral("Type")), QStringLiteral("TwoInputVector"));
    EXPECT_FALSE(second.hasAttribute(QStringLiteral("Inputs")));
    EXPECT_FALSE(FindMeasurementElement(sensor, 3).hasAttribute(QStringLiteral("Type")));
}

TEST(BinaryDatasheet, ExtensionBlockIsReadOnlyFromVersionTwo)
{
    EncodedDatasheet d;
    d.extension = SupportedCommandsBlock({{4, 2}, {9, 16}});
    for (const char* version : {"1.99", "2.00"}) {
        SCOPED_TRACE(version);
        d.version = version;
        QByteArray bytes = Encode(d);
        const bool two = QByteArray(version) == "2.00";
        // Before 2.0 the extension is never looked at, damaged or not.
        if (!two)
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x01);
        BinaryDatasheet datasheet;
        ASSERT_TRUE(datasheet.Decode(bytes)) << std::hex << datasheet.LastError();
        EXPECT_EQ(datasheet.SupportedCommands().size(), two ? 2 : 0);
    }
    QDomDocument document;
    d.version = "2.00";
    const QDomElement sensor = WrittenSensor(Encode(d), document);
    // Steps from the first command to the second, so the commands must be neighbours in the
    // element and keep their encoded order.
    const QDomElement command = sensor.firstChildElement(QStringLiteral("SupportedCmd")).nextSiblingElement();
    EXPECT_EQ(command.attribute(QStringLiteral("ID")), QStringLiteral("9"));
    EXPECT_EQ(command.attribute(QStringLiteral("Size")), QStringLiteral("16"));
}

TEST(BinaryDatasheet, ExtensionTextsStayWithTheirMeasurements)
{
    EncodedDatasheet d;
    // The wide sub-block starts with a number and a text for the sensor; after that each entry is
    // a measurement ID with three UTF-16 texts.
    QByteArray wide;
    AppendU16(wide, 77);
    AppendText16(wide, QStringLiteral("Sonde"));
    AppendU16(wide, 1);
    for (const QString& text : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\u03A9")})
        AppendText16(wide, text);
    AppendU16(wide, 42);  // no such record: nothing follows its ID
    // The narrow sub-block has no sensor part: an entry is a measurement ID and one 8-bit text.
    QByteArray narrow;
    AppendU16(narrow, 1);
    AppendText8(narrow, "extra");
    // Kind 200 must be passed over without an error, whatever its content.
    d.extension = SubBlock(2, wide) + SubBlock(3, narrow) + SubBlock(200, "skipped");
    BinaryDatasheet datasheet;
    ASSERT_TRUE(datasheet.Decode(Encode(d))) << std::hex << datasheet.LastError();
    EXPECT_EQ(datasheet.SensorNumber(), 77);
    EXPECT_EQ(datasheet.SensorWideText(), QStringLiteral("Sonde"));
    EXPECT_EQ(datasheet.Measurements()[0].wideTexts,
              (QVector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\u03A9")}));
    EXPECT_EQ(datasheet.Measurements()[0].extraText, QStringLiteral("extra"));
}

TEST(BinaryDatasheet, ParseVersionReadsMajorAndMinorDigits)
{
    // The major number goes into the high 16 bits and the minor into the low ones, both read as
    // whole numbers: "1.99" gives 0x10000 + 99 = 0x10063. "2.01" therefore has minor 1, a leading
    // letter is passed over, and a missing major counts as 0.
    const std::pair<const char*, quint32> cases[] = {
        {"2.01", 0x20001}, {"10.5", (10u << 16) + 5}, {"2.00", 0x20000}, {"1.99", 0x10063},
        {".5\0\0", 5},     {"v2.1", 0x20001},          {"\0\0\0\0", 0},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(BinaryDatasheet::ParseVersion(text), expected);
    }
}

TEST(BinaryDatasheet, ElementCarriesHeaderRatesIconAndSortedRecords)
{
    EncodedDatasheet d;
    // The explicit length and the padding make 32 bytes, which come out as 64 lowercase hex
    // digits.
    d.icon = QByteArray("\x0A\xFF", 2) + QByteArray(30, '\0');
    d.minRate = 0x80000005u;
    d.defaultRate = 20;
    // Spaces on both sides, and zero padding from the encoder after them, must all be gone from
    // the Model attribute.
    d.model = "  KV-7  ";
    d.measurements = {EncodedMeasurement{}, EncodedMeasurement{}, EncodedMeasurement{}};
    // The records are encoded in the order 3, 1, 2, so the ID list below proves that the element
    // sorts them.
    d.measurements[0].id = 3;
    d.measurements[0].macro = ConversionMacro(1, 7, {1.23456789, 100000000});
    d.measurements[1].id = 1;
    d.measurements[1].macro = UserCalMacro(2, 0x05);
    d.measurements[2].id = 2;
    d.measurements[2].macro = CombinationMacro({1, 3}, 8, {1, 2, 3, 0.5});
    d.measurements[2].display = 9;
    QDomDocument document;
    const QDomElement sensor = WrittenSensor(Encode(d), document);
    EXPECT_EQ(sensor.attribute(QStringLiteral("ID")), QStringLiteral("2101"));
    EXPECT_EQ(sensor.attribute(QStringLiteral("FloatParams")), QStringLiteral("0"));
    // The text is rebuilt from the parsed numbers, so the encoded "2.01" loses the zero in its
    // minor part.
    EXPECT_EQ(sensor.attribute(QStringLiteral("Version")), QStringLiteral("2.1"));
    EXPECT_EQ(sensor.attribute(QStringLiteral("Model")), QStringLiteral("KV-7"));
    EXPECT_EQ(sensor.attribute(QStringLiteral("Name")), QStringLiteral("Voltage Probe"));
    EXPECT_EQ(sensor.attribute(QStringLiteral("MinRate")), QStringLiteral("5s"));
    EXPECT_EQ(sensor.attribute(QStringLiteral("MaxRate")), QStringLiteral("1000Hz"));
    EXPECT_EQ(sensor.attribute(QStringLiteral("DefaultRate")), QStringLiteral("20Hz"));
    EXPECT_TRUE(sensor.attribute(QStringLiteral("Icon")).startsWith(QStringLiteral("0aff0000")));
    EXPECT_EQ(sensor.attribute(QStringLiteral("Icon")).size(), 64);

    QStringList ids;
    for (QDomElement m = sensor.firstChildElement(QStringLiteral("Measurement")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("Measurement")))
        ids.append(m.attribute(QStringLiteral("ID")));
    EXPECT_EQ(ids, (QStringList{"1", "2", "3"}));

    const QDomElement userCal = FindMeasurementElement(sensor, 1);
    EXPECT_EQ(userCal.attribute(QStringLiteral("Type")), QStringLiteral("UserCal"));
    // The flags are listed from the lowest bit up: 0x05 has bits 0 and 2 set, which gives 1,0,1,0.
    EXPECT_EQ(userCal.attribute(QStringLiteral("CalFlags")), QStringLiteral("1,0,1,0"));
    EXPECT_EQ(userCal.attribute(QStringLiteral("Inputs")), QStringLiteral("2"));
    const QDomElement combination = FindMeasurementElement(sensor, 2);
    EXPECT_EQ(combination.attribute(QStringLiteral("Type")), QStringLiteral("TwoInputCombo"));
    EXPECT_EQ(combination.attribute(QStringLiteral("Inputs")), QStringLiteral("1,3"));
    EXPECT_EQ(combination.attribute(QStringLiteral("Params")), QStringLiteral("1,2,3,0.5"));
    // Display code 9 has no name, whereas the default code 1 gives Digits for record 3 below.
    EXPECT_EQ(combination.attribute(QStringLiteral("Display")), QStringLiteral("Unknown"));
    const QDomElement conversion = FindMeasurementElement(sensor, 3);
    EXPECT_EQ(conversion.attribute(QStringLiteral("Type")), QStringLiteral("LinearConv"));
    EXPECT_EQ(conversion.attribute(QStringLiteral("Display")), QStringLiteral("Digits"));
    EXPECT_EQ(conversion.attribute(QStringLiteral("Units")), QStringLiteral("V"));
    EXPECT_EQ(conversion.attribute(QStringLiteral("Accuracy")), QStringLiteral("0.5"));
    EXPECT_EQ(conversion.attribute(QStringLiteral("Minimum")), QStringLiteral("-10"));
    EXPECT_EQ(conversion.attribute(QStringLiteral("VisibleSds")), QStringLiteral("1"));
    EXPECT_EQ(conversion.attribute(QStringLiteral("Internal")), QStringLiteral("0"));
}

TEST(BinaryDatasheet, ParamsAreWrittenWithSixSignificantDigits)
{
    EncodedDatasheet d;
    // A float sensor is needed for the small param: in fixed point 0.00001 * 65536 is about 0.66,
    // which would be cut to 0.
    d.sensorId = 20001;
    d.measurements[0].macro = ConversionMacro(1, 15, {1.23456789, 100000000, 0.00001, -7});
    QDomDocument document;
    const QDomElement m = FindMeasurementElement(WrittenSensor(Encode(d), document), 1);
    EXPECT_EQ(m.attribute(QStringLiteral("Type")), QStringLiteral("Period"));
    EXPECT_EQ(m.attribute(QStringLiteral("Params")), QStringLiteral("1.23457,1e+08,1e-05,-7"));
}

TEST(BinaryDatasheet, MacroTypesGiveTheirTypeNames)
{
    // An empty name means that no Type attribute is written, which differs from "Unknown": types 4
    // and 8 with a sub-kind that has no name give "Unknown", while types 5, 6 and 9 give no
    // attribute at all. The params must suit each sub-kind, since no count of them is encoded and
    // a wrong number would shift the rest of the record.
    const std::pair<EncodedMacro, const char*> cases[] = {
        {DirectMacro(), "Direct"},
        {RawMacro(2, 1), "RawDigital"},
        {InputMacro(3, 1, {1, 2, 3, 4}), "FactoryCal"},
        {ConversionMacro(1, 1, {2}), "Smooth"},
        {ConversionMacro(1, 6, {}), "Absorbance"},
        {ConversionMacro(1, 13, {25}), "Temperature"},
        {ConversionMacro(1, 11, {}), "Unknown"},
        {CombinationMacro({1, 2, 3}, 10, {}), "ThreeInputVector"},
        {CombinationMacro({1}, 12, {}), "Unknown"},
        {PolynomialMacro(1, {1, 2}), ""},
        {EncodedMacro{6, 0, QByteArray("cal\0", 4), {}}, ""},
        {EncodedMacro{9, 0, {}, {}}, ""},
    };
    for (const auto& [macro, type] : cases) {
        SCOPED_TRACE(type);
        EncodedDatasheet d;
        d.measurements[0].macro = macro;
        QDomDocument document;
        const QDomElement m = FindMeasurementElement(WrittenSensor(Encode(d), document), 1);
        EXPECT_EQ(m.attribute(QStringLiteral("Type")), QString::fromLatin1(type));
        // attribute() returns an empty string for a missing attribute and for an empty one, so
        // presence needs its own check.
        EXPECT_EQ(m.hasAttribute(QStringLiteral("Type")), *type != '\0');
    }
    EncodedDatasheet direct;
    direct.measurements[0].macro = DirectMacro();
    QDomDocument document;
    // DirectMacro encodes no data size, so the 4 is supplied on the decoding side.
    EXPECT_EQ(FindMeasurementElement(WrittenSensor(Encode(direct), document), 1).attribute(QStringLiteral("DataSize")),
              QStringLiteral("4"));
}

TEST(BinaryDatasheet, FindMeasurementElementReadsDecimalIds)
{
    QDomDocument document;
    QDomElement sensor = document.createElement(QStringLiteral("Sensor"));
    // "0x10" would match 16 if a hex prefix were accepted, and "x" is no number at all. Of the two
    // elements with 16, the first, at index 2, must be returned.
    for (const char* id : {"x", "0x10", "16", "16"}) {
        QDomElement m = document.createElement(QStringLiteral("Measurement"));
        m.setAttribute(QStringLiteral("ID"), QString::fromLatin1(id));
        sensor.appendChild(m);
    }
    EXPECT_EQ(FindMeasurementElement(sensor, 16), sensor.childNodes().at(2).toElement());
    EXPECT_TRUE(FindMeasurementElement(sensor, 17).isNull());
}

}  // namespace

#include <QtCore/QDir>
#include <QtCore/QFile>

#include "support/Fixtures.h"

namespace {

// The fuzz seeds were written by the encoder: "error-N-..." must fail with
// 0x8100000N and every other seed must decode, so the corpus starts on both
// roads of the decoder.
TEST(BinaryDatasheetSeeds, EachSeedDecodesAsItsNameSays)
{
    const QDir folder(TestSupport::FixturePath(QStringLiteral("fuzz/BinaryDatasheet")));
    const QStringList seeds = folder.entryList(QDir::Files);
    // A missing or empty folder gives an empty list, and the loop below would then pass without
    // checking a thing.
    ASSERT_GE(seeds.size(), 7);
    for (const QString& seed : seeds) {
        SCOPED_TRACE(seed.toStdString());
        QFile file(folder.filePath(seed));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        BinaryDatasheet datasheet;
        const bool decoded = datasheet.Decode(file.readAll());
        if (seed.startsWith(QLatin1String("error-"))) {
            EXPECT_FALSE(decoded);
            // The digit sits right after the six characters of "error-": a name starting with
            // "error-3-" expects 0x81000003. One digit is read, so the scheme reaches up to 9.
            EXPECT_EQ(datasheet.LastError(), 0x81000000u + seed.mid(6, 1).toUInt());
        } else {
            EXPECT_TRUE(decoded) << std::hex << datasheet.LastError();
        }
    }
}

}  // namespace

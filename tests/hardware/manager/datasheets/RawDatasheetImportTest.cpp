/*
 * Runs encoded datasheets through the raw import and checks the attributes left on the resulting
 * DOM element. The fixture's helpers build a measurement, encode the datasheet, import it through
 * the database and hand back the rewritten element, which the tests then search by measurement id.
 * One test skips the binary step and rewrites an element built by hand, to reach inputs such as an
 * empty item in a parameter list. Another feeds input that must fail and checks the log and the
 * database. The last three tests need no fixture and check the text-to-tag, text-to-number and
 * unit mapping functions through tables of cases.
 */
#include "hardware/manager/datasheets/RawDatasheetImport.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/datasheets/BinaryDatasheet.h"
#include "hardware/manager/datasheets/BinaryDatasheetEncoder.h"
#include "support/LogCapture.h"

namespace {

using namespace DatasheetEncoding;
using RawDatasheetImport::MakeDatasheetTag;
using RawDatasheetImport::MapUnitAlias;
using RawDatasheetImport::ParseDatasheetNumber;

// googletest builds a new fixture object for each test, so the database and the document start
// fresh and no imported record carries over between tests.
class RawDatasheetImportTest : public testing::Test {
protected:
    // The element is created first and filled in place by the import. QDomElement is a handle to a
    // shared node, so the returned copy shows what the import wrote. Leaving out sourcePath passes
    // a null string, which stands for an import without a file.
    QDomElement Import(const EncodedDatasheet& d, const QString& sourcePath = QString())
    {
        QDomElement sensor = m_document.createElement(QStringLiteral("Sensor"));
        m_document.appendChild(sensor);
        // An ASSERT macro needs a function returning void, so a failed import is only recorded
        // here and the caller goes on with whatever the element holds.
        EXPECT_TRUE(m_database.ImportRawDatasheet(sourcePath, Encode(d), sensor));
        return sensor;
    }

    // The default flags value 0x01 gives a measurement that ends up with Visible set to 1; tests
    // pass other bits to reach the internal and default cases.
    static EncodedMeasurement Named(int id, const QByteArray& name, int flags = 0x01)
    {
        EncodedMeasurement m;
        m.id = id;
        m.name = name;
        m.flags = flags;
        return m;
    }

    ZDatasheetDatabase m_database;
    QDomDocument m_document;
};

TEST_F(RawDatasheetImportTest, SensorGetsFileNameTagAndIconInPlaceOfItsName)
{
    EncodedDatasheet d;
    // The literal is split because a hex escape takes as many hex digits as follow: written in one
    // piece, the C would be read as part of \xB0C. The two bytes are the UTF-8 form of the degree
    // sign.
    d.name = "Temperature (\xC2\xB0" "C)";
    const QDomElement sensor = Import(d, QStringLiteral("/sensors/probe.bin"));
    EXPECT_EQ(sensor.attribute(QStringLiteral("FileName")), QStringLiteral("probe.bin"));
    // The space, the brackets and the degree sign drop out, so "Temperature (°C)" becomes
    // TemperatureC.
    EXPECT_EQ(sensor.attribute(QStringLiteral("Tag")), QStringLiteral("TemperatureC"));
    EXPECT_EQ(sensor.attribute(QStringLiteral("IconID")), QStringLiteral("0"));
    EXPECT_FALSE(sensor.hasAttribute(QStringLiteral("Name")));
    EXPECT_FALSE(sensor.hasAttribute(QStringLiteral("ZeroOnRead")));
    // attribute() gives a null string for a missing attribute too, so the comparison with
    // QString() alone could not tell missing from empty. This line proves that FileName is written
    // even without a source path.
    EXPECT_TRUE(Import(d).hasAttribute(QStringLiteral("FileName")));
    EXPECT_EQ(Import(d).attribute(QStringLiteral("FileName")), QString());
}

TEST_F(RawDatasheetImportTest, RepeatedVisibleNameCarriesOnlyTheUnit)
{
    EncodedDatasheet d;
    // Ids 1 to 3 share a name and id 4 has its own, so the test sees the first of a group, its
    // repeats and an unrelated measurement in one import.
    d.measurements = {Named(1, "Position"), Named(2, "Position"), Named(3, "Position"), Named(4, "Speed")};
    const QDomElement sensor = Import(d);
    const QDomElement first = FindMeasurementElement(sensor, 1);
    EXPECT_EQ(first.attribute(QStringLiteral("Visible")), QStringLiteral("1"));
    EXPECT_TRUE(first.hasAttribute(QStringLiteral("SymbolTag")));
    // The flag must be absent on the first holder of the name, not present with the value 0.
    EXPECT_FALSE(first.hasAttribute(QStringLiteral("InternalUnit")));
    for (int id : {2, 3}) {
        // The trace adds the id to a failure message, since both passes of the loop fail at the
        // same source lines.
        SCOPED_TRACE(id);
        const QDomElement repeat = FindMeasurementElement(sensor, id);
        EXPECT_EQ(repeat.attribute(QStringLiteral("InternalUnit")), QStringLiteral("1"));
        EXPECT_FALSE(repeat.hasAttribute(QStringLiteral("Visible")));
        EXPECT_FALSE(repeat.hasAttribute(QStringLiteral("SymbolTag")));
        EXPECT_FALSE(repeat.hasAttribute(QStringLiteral("ShortNameTag")));
        EXPECT_FALSE(repeat.hasAttribute(QStringLiteral("Display")));
        EXPECT_EQ(repeat.attribute(QStringLiteral("NameTag")), QStringLiteral("Position"));
    }
    // Repeats are judged by name: three earlier measurements called Position do not stop the first
    // Speed from being visible.
    EXPECT_EQ(FindMeasurementElement(sensor, 4).attribute(QStringLiteral("Visible")), QStringLiteral("1"));
    // InternalUnit on the repeats does not make the sensor zero on read; the next test shows that
    // an Internal measurement does.
    EXPECT_FALSE(sensor.hasAttribute(QStringLiteral("ZeroOnRead")));
}

TEST_F(RawDatasheetImportTest, InternalMeasurementKeepsInternalAndZeroesTheSensorOnRead)
{
    EncodedDatasheet d;
    // The bytes CE 94 are the Greek capital delta in UTF-8. It turns into deltaU and the space is
    // dropped, which gives deltaUVoltage below. Flag 0x02 without 0x01 makes the measurement
    // internal and not visible.
    d.measurements = {Named(1, "\xCE\x94 Voltage", 0x02)};
    const QDomElement sensor = Import(d);
    const QDomElement m = FindMeasurementElement(sensor, 1);
    EXPECT_EQ(m.attribute(QStringLiteral("Internal")), QStringLiteral("1"));
    EXPECT_EQ(m.attribute(QStringLiteral("NameTag")), QStringLiteral("deltaUVoltage"));
    EXPECT_FALSE(m.hasAttribute(QStringLiteral("SymbolTag")));
    EXPECT_FALSE(m.hasAttribute(QStringLiteral("Display")));
    EXPECT_FALSE(m.hasAttribute(QStringLiteral("Visible")));
    EXPECT_EQ(sensor.attribute(QStringLiteral("ZeroOnRead")), QStringLiteral("1"));
}

TEST_F(RawDatasheetImportTest, ZeroFlagsGoAndNumbersAreNormalised)
{
    EncodedDatasheet d;
    // 0x05 combines the bits 0x01 and 0x04, and the import must turn them into the two attributes
    // checked first below.
    d.measurements = {Named(1, "Voltage", 0x05)};
    d.measurements[0].display = 0;
    d.measurements[0].accuracy = 0.25;
    d.measurements[0].macro = ConversionMacro(1, 2, {0.5, 2});
    const QDomElement m = FindMeasurementElement(Import(d), 1);
    EXPECT_EQ(m.attribute(QStringLiteral("VisibleSds")), QStringLiteral("1"));
    EXPECT_EQ(m.attribute(QStringLiteral("TrevaxoDefault")), QStringLiteral("1"));
    // Two kinds of attribute must be gone: flags whose value is zero, and the raw texts Name,
    // ShortName and Units, whose content moves to NameTag, ShortNameTag and UnitType.
    for (const char* gone : {"Internal", "InternalUnit", "TrevaxoDisplay", "OffsetZero", "ZeroOnRead", "Display",
                             "Name", "ShortName", "Units"}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(m.hasAttribute(QString::fromLatin1(gone)));
    }
    EXPECT_EQ(m.attribute(QStringLiteral("Accuracy")), QStringLiteral("0.25"));
    EXPECT_EQ(m.attribute(QStringLiteral("TypicalMax")), QStringLiteral("5"));
    EXPECT_EQ(m.attribute(QStringLiteral("Params")), QStringLiteral("0.5,2"));
    EXPECT_EQ(m.attribute(QStringLiteral("UnitType")), QStringLiteral("V"));
    // An empty SymbolTag and a missing one compare equal here, so the next line is needed to show
    // that the attribute exists.
    EXPECT_EQ(m.attribute(QStringLiteral("SymbolTag")), QString());
    EXPECT_TRUE(m.hasAttribute(QStringLiteral("SymbolTag")));
}

TEST_F(RawDatasheetImportTest, RewriteOfHandWrittenElementCoversShortNamesParamsAndAbsentNumbers)
{
    // The fixture's import is bypassed, so the attributes can hold texts chosen freely, and some,
    // such as Accuracy, can be left out altogether.
    QDomElement sensor = m_document.createElement(QStringLiteral("Sensor"));
    const auto add = [&](const QString& name, const QString& shortName) {
        QDomElement m = m_document.createElement(QStringLiteral("Measurement"));
        m.setAttribute(QStringLiteral("Name"), name);
        m.setAttribute(QStringLiteral("ShortName"), shortName);
        // The empty item between the commas is dropped and the first number is cut to six
        // significant digits: "1.23456789,,2" must come out as "1.23457,2".
        m.setAttribute(QStringLiteral("Params"), QStringLiteral("1.23456789,,2"));
        m.setAttribute(QStringLiteral("Display"), QStringLiteral("Graph"));
        m.setAttribute(QStringLiteral("Units"), QStringLiteral("VOLTS"));
        sensor.appendChild(m);
        return m;
    };
    // The returned handles share their nodes with the children of sensor, so they show the rewrite
    // without being looked up again.
    const QDomElement same = add(QStringLiteral("Force"), QStringLiteral("Force"));
    const QDomElement other = add(QStringLiteral("Pressure"), QStringLiteral("P %"));
    RawDatasheetImport::RewriteSensorElement(sensor, QString());
    // A short name equal to the name adds nothing and gets no tag, while "P %" differs from
    // "Pressure" and becomes Ppercent.
    EXPECT_FALSE(same.hasAttribute(QStringLiteral("ShortNameTag")));
    EXPECT_TRUE(same.hasAttribute(QStringLiteral("SymbolTag")));
    EXPECT_EQ(other.attribute(QStringLiteral("ShortNameTag")), QStringLiteral("Ppercent"));
    EXPECT_EQ(same.attribute(QStringLiteral("Params")), QStringLiteral("1.23457,2"));
    // Accuracy and Minimum were not set above: a missing number is written as 0, unlike a zero
    // flag, which is removed.
    EXPECT_EQ(same.attribute(QStringLiteral("Accuracy")), QStringLiteral("0"));
    EXPECT_EQ(same.attribute(QStringLiteral("Minimum")), QStringLiteral("0"));
    EXPECT_EQ(same.attribute(QStringLiteral("Display")), QStringLiteral("Graph"));
    EXPECT_EQ(same.attribute(QStringLiteral("UnitType")), QStringLiteral("V"));
}

TEST_F(RawDatasheetImportTest, BadBytesAreLoggedAndAnsweredFalseLeavingTheDatabaseAlone)
{
    // The capture must exist before the first import, or the message it counts would be missed.
    TestSupport::LogCapture log;
    QDomElement sensor = m_document.createElement(QStringLiteral("Sensor"));
    EXPECT_FALSE(m_database.ImportRawDatasheet(QString(), QByteArray("\x01\x02", 2), sensor));
    EXPECT_EQ(log.Count(QStringLiteral("***** Failed to parse raw datasheet data ***")), 1);
    // Here the bytes are a valid encoding and the null element is what fails, so the second
    // message appears and the first one is still logged only once.
    EXPECT_FALSE(m_database.ImportRawDatasheet(QString(), Encode(EncodedDatasheet{}), QDomElement()));
    EXPECT_EQ(log.Count(QStringLiteral("***** Failed to save datasheet to DOM ***")), 1);
    EXPECT_EQ(m_database.FindSensorRecord(2101), nullptr);
}

TEST(RawDatasheetTags, DisplayTextsBecomeTags)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("pH"), QStringLiteral("pH")},
        {QStringLiteral("Temperature (\u00B0C)"), QStringLiteral("TemperatureC")},
        {QStringLiteral("\u0394 Voltage"), QStringLiteral("deltaUVoltage")},
        {QStringLiteral("\u03C9\u03A9\u03B8\u03B1\u03C3\u03BB"),
         QStringLiteral("omegaLomegaUthetaLalphaLsigmaLlamdaL")},
        {QStringLiteral("Relative %"), QStringLiteral("Relativepercent")},
        {QStringLiteral("m/s\u00B2 \uFFFD-1"), QStringLiteral("ms\u00B21")},
        {QStringLiteral("PH"), QStringLiteral("PH")},
    };
    for (const auto& [text, tag] : cases)
        EXPECT_EQ(MakeDatasheetTag(text), tag) << text.toStdString();
}

TEST(RawDatasheetTags, NumbersParseInTheCLocaleAndElseGiveZero)
{
    const std::pair<const char*, double> cases[] = {
        {"1.5", 1.5}, {"-2e3", -2000}, {"+.25", 0.25}, {" 7 ", 7}, {"1,5", 0}, {"abc", 0}, {"", 0},
        {"inf", 0},   {"nan", 0},      {"0.99999", 0.99999},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseDatasheetNumber(QString::fromLatin1(text)), value) << text;
}

TEST(RawDatasheetTags, UnitTextsMapThroughTheAliasTable)
{
    // U+FFFD is what decoding leaves for a byte it cannot read, and its meaning depends on what
    // follows: alone or before C or F it is a degree sign, before S/cm or W/m^2 it means micro. A
    // null text gives Unitless. Units the table does not know come back between question marks, as
    // furlongs does.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Volts"), QStringLiteral("V")},
        {QStringLiteral("vOLTS"), QStringLiteral("V")},
        {QString(), QStringLiteral("Unitless")},
        {QStringLiteral("MS"), QStringLiteral("ms")},
        {QStringLiteral("MA"), QStringLiteral("mA")},
        {QStringLiteral("t"), QStringLiteral("tesla")},
        {QStringLiteral("%"), QStringLiteral("percent")},
        {QStringLiteral("\uFFFD"), QStringLiteral("Deg")},
        {QStringLiteral("\uFFFDC"), QStringLiteral("DegC")},
        {QStringLiteral("\uFFFDF"), QStringLiteral("DegF")},
        {QStringLiteral("\uFFFDS/cm"), QStringLiteral("uSpcm")},
        {QStringLiteral("\uFFFDW/m^2"), QStringLiteral("uWpm2")},
        {QStringLiteral("MicroC"), QStringLiteral("MicroC")},
        {QStringLiteral("uc"), QStringLiteral("uC")},
        {QStringLiteral("DegC"), QStringLiteral("DegC")},
        {QStringLiteral("N/m\u00B2"), QStringLiteral("Nm\u00B2")},
        {QStringLiteral("mm Hg"), QStringLiteral("mmHg")},
        {QStringLiteral("k/hr"), QStringLiteral("kph")},
        {QStringLiteral("W/m^2"), QStringLiteral("wpm2")},
        {QStringLiteral("respirations/min"), QStringLiteral("respirationsmin")},
        {QStringLiteral("furlongs"), QStringLiteral("?? furlongs ??")},
    };
    for (const auto& [text, tag] : cases)
        EXPECT_EQ(MapUnitAlias(text), tag) << text.toStdString();
}

}  // namespace

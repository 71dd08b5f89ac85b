/*
 * Checks how DatasheetStrings::Read sorts key=value lines into one map for each section it knows.
 * Larger samples come from fixture files through ReadFixture; samples whose line ends, lengths or
 * first line matter are built in place as bytes. The last header read chooses the map, so the
 * order of the lines decides both where an entry lands and which duplicate wins. Every read fills
 * a fresh DatasheetStrings, so nothing carries over between tests.
 */
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include "hardware/manager/DatasheetStrings.h"
#include "hardware/manager/DatasheetTestFolders.h"

namespace {

DatasheetStrings ReadFixture(const QString& relative)
{
    // A failed open is reported but does not stop the helper: ASSERT_TRUE cannot be used in a
    // function that returns a value. The checks in the calling test then run as well, which is why
    // the path is printed here.
    QFile file(TestSupport::HardwareFixtureFolder(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    DatasheetStrings strings;
    strings.Read(file);
    return strings;
}

TEST(DatasheetStringsFile, EntriesSplitAtTheFirstEqualsSignAndKeepTheirSpaces)
{
    const DatasheetStrings strings = ReadFixture(QStringLiteral("resources/Sensors/DatasheetStrings_enu.txt"));
    EXPECT_EQ(strings.sensors.value(QStringLiteral("TempProbe")), QStringLiteral("Thermometer"));
    EXPECT_EQ(strings.sensors.value(QStringLiteral("Equation")), QStringLiteral("a=b"));
    EXPECT_EQ(strings.sensors.value(QStringLiteral(" Spaced ")), QStringLiteral(" kept spaces "));
    EXPECT_TRUE(strings.sensors.contains(QStringLiteral("EmptyTranslation")));
    // value() also gives an empty string for a missing key, so only together with the contains()
    // check above does this prove that the entry was stored with an empty text.
    EXPECT_EQ(strings.sensors.value(QStringLiteral("EmptyTranslation")), QString());
    // No key before "=", and no "=": ignored.
    EXPECT_FALSE(strings.sensors.contains(QString()));
    EXPECT_FALSE(strings.sensors.contains(QStringLiteral("no equals sign here")));
    // A bracketed line that is no header stays inside its section.
    EXPECT_EQ(strings.sensors.value(QStringLiteral("Orphan")), QStringLiteral("still a sensor string"));
}

TEST(DatasheetStringsFile, HeadersSwitchMapsAndMayComeBack)
{
    const DatasheetStrings strings = ReadFixture(QStringLiteral("resources/Sensors/DatasheetStrings_enu.txt"));
    // The repeated [SensorStrings] header goes back to its map, and the later
    // entry replaces the earlier one.
    EXPECT_EQ(strings.sensors.value(QStringLiteral("Anemometer")), QStringLiteral("Wind speed"));
    // The narrow literal holds the degree sign as two UTF-8 bytes; fromUtf8 joins them into one
    // character, where fromLatin1 would make two.
    EXPECT_EQ(strings.units.value(QStringLiteral("degC")), QString::fromUtf8("\u00b0C"));
    // [FullUnitStrings] is read into no map.
    EXPECT_FALSE(strings.units.contains(QStringLiteral("degF")));
    EXPECT_EQ(strings.measurements.value(QStringLiteral("Temperature")), QStringLiteral("Temperature"));
    EXPECT_EQ(strings.genericMeasurements.value(QStringLiteral("GenBloodPressure")), QStringLiteral("Blood pressure"));
    EXPECT_EQ(strings.symbols.value(QStringLiteral("Temp")), QStringLiteral("T"));
    EXPECT_EQ(strings.interfaces.value(QStringLiteral("Cable")), QStringLiteral("Cable link"));
    EXPECT_EQ(strings.descriptions.value(QStringLiteral("TempDesc")), QStringLiteral("Measures temperature"));
}

TEST(DatasheetStringsFile, LinesBeforeTheFirstHeaderAreIgnored)
{
    DatasheetStrings strings;
    strings.Read(QByteArray("TempProbe=lost\n[SensorStrings]\nOther=kept\n"));
    EXPECT_FALSE(strings.sensors.contains(QStringLiteral("TempProbe")));
    EXPECT_EQ(strings.sensors.value(QStringLiteral("Other")), QStringLiteral("kept"));
}

TEST(DatasheetStringsFile, AByteOrderMarkChoosesTheEncoding)
{
    for (const char* name : {"strings/DatasheetStrings_utf16.txt", "strings/DatasheetStrings_utf8bom.txt"}) {
        // QStringLiteral takes only a literal, so the loop's name is converted at run time.
        const DatasheetStrings strings = ReadFixture(QString::fromLatin1(name));
        EXPECT_EQ(strings.sensors.value(QStringLiteral("TempProbe")), QString::fromUtf8("Thermom\u00e8tre")) << name;
        EXPECT_EQ(strings.units.value(QStringLiteral("degC")), QString::fromUtf8("\u00b0C")) << name;
        EXPECT_EQ(strings.sensors.size(), 1) << name;
    }
}

TEST(DatasheetStringsFile, LongLinesAreReadIn256CharacterPieces)
{
    // 300 characters: "Head=" and 251 x make the first 256, "Tail=" and 39 y
    // the other 44.
    const QString line = QStringLiteral("Head=") + QString(251, QLatin1Char('x')) + QStringLiteral("Tail=") +
                         QString(39, QLatin1Char('y'));
    // Guards the sample itself: 5 + 251 = 256 and 5 + 39 = 44, so "Tail=" starts exactly at the
    // second piece. One character more or less would move the cut and change both keys or values.
    ASSERT_EQ(line.size(), 300);
    DatasheetStrings strings;
    strings.Read((QStringLiteral("[SensorStrings]\n") + line + QStringLiteral("\nNext=line\n")).toUtf8());
    EXPECT_EQ(strings.sensors.value(QStringLiteral("Head")), QString(251, QLatin1Char('x')));
    EXPECT_EQ(strings.sensors.value(QStringLiteral("Tail")), QString(39, QLatin1Char('y')));
    EXPECT_EQ(strings.sensors.value(QStringLiteral("Next")), QStringLiteral("line"));
    // Head, Tail and Next. Read as one piece, the long line would give a single entry, with
    // "Tail=" inside the value of Head, and the size would be 2.
    EXPECT_EQ(strings.sensors.size(), 3);
}

TEST(DatasheetStringsFile, WindowsLineEndsAreNotPartOfTheValue)
{
    DatasheetStrings strings;
    strings.Read(QByteArray("[UnitStrings]\r\nm=metre\r\n"));
    EXPECT_EQ(strings.units.value(QStringLiteral("m")), QStringLiteral("metre"));
}

}  // namespace

/*
 * Checks the names, paths and unit tables that ZHWResourceInfo derives from a loaded
 * ZDatasheetDatabase, and the contents of InterfaceTypeTable. The registry is reached through the
 * database's Resources(), and Load has to come first, since it brings in both the strings and the
 * tags. A name is found in two steps, from id to tag in the datasheets and from tag to text in the
 * strings, and a miss at either step ends in a fallback text or an empty string. Tests that add or
 * remove files use a temporary folder, so the common fixture stays unchanged.
 */
#include <QtCore/QDir>

#include <gtest/gtest.h>

#include "core/files/ApplicationFolders.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/InterfaceTypeTable.h"
#include "hardware/manager/ZDatasheetDatabase.h"

#include <set>

namespace {

class ResourceInfoTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_GT(database.Load(), 0); }

    // Hands out the database's own registry by reference. A change to it, such as another unknown
    // marker, ends with the test, because gtest builds a new fixture object for each one.
    ZHWResourceInfo& Resources() { return database.Resources(); }

    TestSupport::ResourceFolderScope folder{TestSupport::HardwareFixtureFolder(QStringLiteral("resources"))};
    ZDatasheetDatabase database;
};

// The actual text is computed when the table is built, so all calls of a table have run before the
// first comparison.
struct TextCase {
    QString actual;
    QString expected;
};

TEST_F(ResourceInfoTest, TranslationsAndTheirUntranslatedForms)
{
    // A miss takes one of three forms. Sensor strings put the marker around the tag and "%1",
    // measurement names, symbols and descriptions put it around the bare tag, and interface
    // strings return the tag as it is. An empty tag stays empty for names, symbols and
    // descriptions, but gives "?%1?" for a sensor string.
    ZHWResourceInfo& r = Resources();
    const TextCase cases[] = {
        {r.TranslateSensorString(QStringLiteral("TempProbe")), QStringLiteral("Thermometer")},
        {r.TranslateSensorString(QStringLiteral("Nope")), QStringLiteral("?Nope%1?")},
        {r.TranslateSensorString(QString()), QStringLiteral("?%1?")},
        // A key with an empty value is untranslated.
        {r.TranslateSensorString(QStringLiteral("EmptyTranslation")), QStringLiteral("?EmptyTranslation%1?")},
        {r.TranslateMeasurementName(QStringLiteral("Temperature")), QStringLiteral("Temperature")},
        {r.TranslateMeasurementName(QStringLiteral("EmptyMeasurement")), QStringLiteral("?EmptyMeasurement?")},
        {r.TranslateMeasurementName(QString()), QString()},
        {r.TranslateSymbol(QStringLiteral("Temp")), QStringLiteral("T")},
        {r.TranslateSymbol(QStringLiteral("X")), QStringLiteral("?X?")},
        {r.TranslateSymbol(QString()), QString()},
        {r.TranslateDescription(QStringLiteral("TempDesc")), QStringLiteral("Measures temperature")},
        {r.TranslateDescription(QStringLiteral("Gone")), QStringLiteral("?Gone?")},
        {r.TranslateDescription(QString()), QString()},
        {r.TranslateInterfaceString(QStringLiteral("Cable")), QStringLiteral("Cable link")},
        {r.TranslateInterfaceString(QStringLiteral("Wire")), QStringLiteral("Wire")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.expected.toStdString();
}

TEST_F(ResourceInfoTest, NamesLookUpTheirTagsInTheDatabase)
{
    // GetSensorName leaves out the "%1" that TranslateSensorString and the record's name carry, so
    // 300 is "?ForceBeam?" here. Where no tag is found, the text is made from the ids, as in
    // "?sensor200?" or "?sensor100:measurement9?".
    ZHWResourceInfo& r = Resources();
    // A unit id is split back into its parts for the fallback: 3 * 256 + 5 = 773 gives group 3 and
    // unit 5, so "?unit3:5?". The ids 0, -1, 0x8000 and 0x80FF give an empty name instead.
    // Interfaces without a text are numbered, without the marker.
    const TextCase cases[] = {
        {r.GetSensorName(100), QStringLiteral("Thermometer")},
        {r.GetSensorName(300), QStringLiteral("?ForceBeam?")},
        {r.GetSensorName(200), QStringLiteral("?sensor200?")},
        {r.GetSensorName(-4), QStringLiteral("?sensor-4?")},
        {r.GetMeasurementName(100, 1), QStringLiteral("Temperature")},
        {r.GetMeasurementName(100, 2), QStringLiteral("?RawVolts?")},
        {r.GetMeasurementName(100, 9), QStringLiteral("?sensor100:measurement9?")},
        {r.GetUnitName(3 * 256), QString::fromUtf8("\u00b0C")},
        {r.GetUnitName(3 * 256 + 1), QStringLiteral("?degF?")},
        {r.GetUnitName(3 * 256 + 5), QStringLiteral("?unit3:5?")},
        {r.GetUnitName(0), QString()},
        {r.GetUnitName(-1), QString()},
        {r.GetUnitName(0x8000), QString()},
        {r.GetUnitName(0x80FF), QString()},
        {r.GetGenericMeasurementName(4), QStringLiteral("Blood pressure")},
        {r.GetGenericMeasurementName(5), QString()},
        {r.GetGenericMeasurementName(6), QStringLiteral("?GenLength?")},
        {r.GetGenericMeasurementName(40), QString()},
        {r.GetInterfaceName(1), QStringLiteral("Digital hub")},
        {r.GetInterfaceName(25), QStringLiteral("Twin interface")},
        {r.GetInterfaceName(26), QStringLiteral("Twin interface")},
        {r.GetInterfaceName(2), QStringLiteral("IFace #2")},
        {r.GetInterfaceName(14), QStringLiteral("IFace #14")},
        {r.GetInterfaceName(-3), QStringLiteral("IFace #-3")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.expected.toStdString();
}

TEST_F(ResourceInfoTest, TheHostMayEmptyTheUnknownMarker)
{
    // Set after Load and still effective, so the marker is applied when a text is asked for and
    // not when the strings are read. Only the marker goes; "%1" and "unit3:5" stay.
    Resources().SetUnknownMarker(QString());
    EXPECT_EQ(Resources().GetSensorName(300), QStringLiteral("ForceBeam"));
    EXPECT_EQ(Resources().TranslateSensorString(QStringLiteral("Nope")), QStringLiteral("Nope%1"));
    EXPECT_EQ(Resources().GetUnitName(3 * 256 + 5), QStringLiteral("unit3:5"));
}

TEST_F(ResourceInfoTest, GenericMeasurementIdsAreFoundByTagInAscendingIdOrder)
{
    // 77 is a value that none of these lookups gives, so the checks on id show that each call
    // writes it, even one that returns false.
    int id = 77;
    EXPECT_TRUE(Resources().GetGenericMeasurementIdByTag(QStringLiteral("GenPressure"), id));
    EXPECT_EQ(id, 2);
    // Found, but id 0 counts as none.
    id = 77;
    EXPECT_FALSE(Resources().GetGenericMeasurementIdByTag(QStringLiteral("GenZero"), id));
    EXPECT_EQ(id, 0);
    id = 77;
    EXPECT_FALSE(Resources().GetGenericMeasurementIdByTag(QStringLiteral("Nothing"), id));
    EXPECT_EQ(id, 0);
    // The row with id 0 does exist, and its text can be read by tag. GetGenericMeasurementIdByTag
    // alone cannot tell it from an unknown tag, since both give false and 0.
    EXPECT_EQ(Resources().GetGenericMeasurementStrings().value(QStringLiteral("GenZero")), QStringLiteral("Zero length"));
}

TEST_F(ResourceInfoTest, GenericMeasurementUnitsMapTranslatedNamesToTheirGroupsDefault)
{
    const auto& units = Resources().GetGenericMeasurementUnits();
    // Pressure twice under one name: the later row wins. Untranslated,
    // empty-translated and group-less rows are left out.
    ASSERT_EQ(units.keys(), (QStringList{QStringLiteral("Blood pressure"), QStringLiteral("Pressure"),
                                         QStringLiteral("Temperature"), QStringLiteral("Zero length")}));
    // Unit ids are group × 256 + unit, so 3 * 256 = 768 is unit 0 of group 3.
    EXPECT_EQ(units.value(QStringLiteral("Temperature")).unit, 3 * 256);
    EXPECT_EQ(units.value(QStringLiteral("Temperature")).genericMeasurement, 1);
    EXPECT_EQ(units.value(QStringLiteral("Pressure")).unit, 9 * 256 + 1);
    // The measurements 2 and 3 are both called "Pressure", and 3 is the one that remains.
    // Measurement 4 has the same unit group but its own name, "Blood pressure", and so its own
    // entry.
    EXPECT_EQ(units.value(QStringLiteral("Pressure")).genericMeasurement, 3);
    // Length has no Default: its first unit.
    EXPECT_EQ(units.value(QStringLiteral("Zero length")).unit, 7 * 256);
}

TEST_F(ResourceInfoTest, FoldersFollowTheCommonResourcePath)
{
    const QString root = GetCommonResourcePath();
    EXPECT_EQ(Resources().GetSensorsFolder(), root + QStringLiteral("/Sensors/"));
    // Only the firmware folder is made absolute; the other two keep the common path as it was
    // given. All three end in a slash, so a file name can be appended directly.
    EXPECT_EQ(Resources().GetFirmwareFolder(), QDir(root).absolutePath() + QStringLiteral("/Firmware/"));
    EXPECT_EQ(Resources().GetHardwareImagesFolder(), root + QStringLiteral("/Images/Hardware/"));
}

TEST_F(ResourceInfoTest, InterfaceImagesComeFromTheCodeOrTheDiscoveryImage)
{
    const QString images = Resources().GetHardwareImagesFolder();
    EXPECT_EQ(Resources().GetInterfaceImagePath(1029, 1), images + QStringLiteral("Icon1029r.png"));
    // This name comes from the DiscoveryImage attribute of interface 7, while the one above is
    // built from the code 1029. Where neither source gives a name, the result is an empty string
    // and not the bare folder.
    EXPECT_EQ(Resources().GetInterfaceImagePath(7, 0), images + QStringLiteral("hub7.png"));
    EXPECT_EQ(Resources().GetInterfaceImagePath(8, 2), QString());
    EXPECT_EQ(Resources().GetInterfaceImagePath(0, 0), QString());
    EXPECT_EQ(Resources().GetInterfaceImagePath(9, 0), QString());
}

TEST(ResourceInfoIcons, SensorIconsPreferIcoThenPngElseSvgUnchecked)
{
    TestSupport::TemporaryResourceFolder folder(QStringLiteral("resources"));
    ZDatasheetDatabase database;
    ASSERT_GT(database.Load(), 0);
    const QString images = database.Resources().GetHardwareImagesFolder();
    // Sensor 100 has IconID 12.
    EXPECT_EQ(database.Resources().GetSensorIconPath(100), images + QStringLiteral("Icon12.svg"));
    // Writing the file changes nothing, because the SVG path is returned whether or not the file
    // exists.
    folder.Write(QStringLiteral("Images/Hardware/Icon12.svg"), "<svg/>");
    EXPECT_EQ(database.Resources().GetSensorIconPath(100), images + QStringLiteral("Icon12.svg"));
    // The files pile up from here on, so each step shows which of the images present is preferred.
    folder.Write(QStringLiteral("Images/Hardware/Icon12.png"), "png");
    EXPECT_EQ(database.Resources().GetSensorIconPath(100), images + QStringLiteral("Icon12.png"));
    folder.Write(QStringLiteral("Images/Hardware/Icon12.ico"), "ico");
    EXPECT_EQ(database.Resources().GetSensorIconPath(100), images + QStringLiteral("Icon12.ico"));
    EXPECT_EQ(database.Resources().GetSensorIconPath(300), QString());
    // An unknown sensor has icon id 0, which gives an empty path and not one to an "Icon0" file.
    EXPECT_EQ(database.Resources().GetSensorIconPath(999), QString());
}

TEST(ResourceInfoWithoutStrings, EveryTextIsUntranslatedAndTheClosingLineIsMissing)
{
    TestSupport::TemporaryResourceFolder folder(QStringLiteral("resources"));
    ASSERT_TRUE(QFile::remove(folder.SensorsFile(QStringLiteral("DatasheetStrings_enu.txt"))));
    ZDatasheetDatabase database;
    // Load still succeeds, because the records come from the datasheets; only their texts lack a
    // translation.
    ASSERT_GT(database.Load(), 0);
    EXPECT_EQ(database.Resources().GetSensorName(100), QStringLiteral("?TempProbe?"));
    EXPECT_EQ(database.FindSensorRecord(100)->name, QStringLiteral("?TempProbe%1?"));
    EXPECT_EQ(database.Resources().GetInterfaceName(1), QStringLiteral("IFace #1"));
    // The generic measurement tags still come from the datasheets.
    int id = 0;
    EXPECT_TRUE(database.Resources().GetGenericMeasurementIdByTag(QStringLiteral("GenLength"), id));
    // This map is keyed by translated names and leaves out untranslated rows, so without strings
    // nothing is left in it.
    EXPECT_TRUE(database.Resources().GetGenericMeasurementUnits().isEmpty());
}

TEST(InterfaceTypes, TheTableHas81RowsWith79DistinctTags)
{
    // Sets drop duplicates, so the sizes count distinct values: 81 codes but only 79 tags, which
    // means that some codes share a tag.
    std::set<std::string> tags;
    std::set<int> codes;
    for (const InterfaceTypeRow& row : InterfaceTypeTable) {
        tags.insert(row.tag);
        codes.insert(row.code);
    }
    EXPECT_EQ(tags.size(), 79u);
    EXPECT_EQ(codes.size(), 81u);
    // 14 is among the codes without a row, and GetInterfaceName gives "IFace #14" for it.
    for (int absent : {14, 15, 23, 1054, 1061, 30, 1080})
        EXPECT_EQ(codes.count(absent), 0u) << absent;
}

}  // namespace

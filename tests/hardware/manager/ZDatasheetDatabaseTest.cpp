/*
 * Checks how ZDatasheetDatabase loads a datasheet document and answers queries on sensors,
 * interfaces, generic measurements and groups from it. A database that has not loaded finds no
 * records, so the resource folder has to be in place first, then Load, then the queries. The
 * loading tests that rename, remove or rewrite files work in a TemporaryResourceFolder, while the
 * DatasheetDatabaseTest cases load the common fixture folder in SetUp. Expected ids, names and
 * counts are those of the fixture's datasheets and strings, so an edit to these can break several
 * tests at once.
 */
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "platform/keyboard/SimulatedKeyboard.h"
#include "support/LogCapture.h"

namespace {

using TestSupport::LogCapture;
using TestSupport::ResourceFolderScope;
using TestSupport::TemporaryResourceFolder;

class DatasheetDatabaseTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a failed load does not show up as
    // many unrelated mismatches. The 16 include both records of id 100.
    void SetUp() override { ASSERT_EQ(database.Load(), 16); }

    // Declared before the database, so it is set up before the database is built and ends only
    // after the database is destroyed.
    ResourceFolderScope folder{TestSupport::HardwareFixtureFolder(QStringLiteral("resources"))};
    ZDatasheetDatabase database;
};

// Reduces records to their ids in list order, so that one comparison checks both the members and
// the sorting.
QList<int> IdsOf(const QList<ZDatasheetDatabase::SensorRecord>& records)
{
    QList<int> ids;
    for (const auto& record : records)
        ids.append(record.id);
    return ids;
}

TEST(DatasheetDatabaseLoading, LogsThePathAndReadsTheFileOnceWhileItHoldsADocument)
{
    TemporaryResourceFolder folder(QStringLiteral("resources"));
    ZDatasheetDatabase database;
    // Created before Load, because the messages to be counted are written during it.
    LogCapture log;
    EXPECT_EQ(database.Load(), 16);
    EXPECT_EQ(log.Count(QStringLiteral("mDatasheetPath = ") + folder.Path() + QStringLiteral("/Sensors/")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("Inside ZHWResourceInfo::BuildStringMaps(), STARTING pass #1")), 1);
    EXPECT_EQ(database.Resources().GetSensorName(100), QStringLiteral("Thermometer"));

    // A second load reads no file but rebuilds the same records.
    ASSERT_TRUE(QFile::remove(folder.SensorsFile(QStringLiteral("datasheets.xml"))));
    // Drops the messages of the first load; its mDatasheetPath line would otherwise fail the check
    // after the second.
    log.Clear();
    EXPECT_EQ(database.Load(), 16);
    EXPECT_FALSE(log.Contains(QStringLiteral("mDatasheetPath")));
    ASSERT_NE(database.FindSensorRecord(301), nullptr);
    EXPECT_EQ(database.FindSensorRecord(301)->name, QStringLiteral("Wind speed"));
}

TEST(DatasheetDatabaseLoading, ALoadFromAnotherSensorsFolderReadsThatFoldersFileAndGroups)
{
    // The same object goes through all three folders, so whatever a load fails to reset shows up
    // in the next block.
    ZDatasheetDatabase database;
    {
        TemporaryResourceFolder first(QStringLiteral("resources"));
        ASSERT_EQ(database.Load(), 16);
        // This query also puts group 1 into the group cache. Without it, the later check that 7 is
        // no longer a member would not show that a load drops cached groups.
        ASSERT_TRUE(database.IsSensorInGroup(7, 1));
    }
    TemporaryResourceFolder second(QStringLiteral("resources"));
    // Group 1 is defined again with another member: 7 was in the old one and 4 was not, so an
    // answer from old data differs from the new one in both checks.
    second.Write(QStringLiteral("Sensors/datasheets.xml"),
                 "<Datasheets><Sensors><Sensor ID=\"4\" Tag=\"Other\"/></Sensors>"
                 "<SensorGroups><Group ID=\"1\" SensorIDs=\"4\"/></SensorGroups></Datasheets>");
    EXPECT_EQ(database.Load(), 1);
    EXPECT_EQ(database.GetSensorTag(4), QStringLiteral("Other"));
    EXPECT_TRUE(database.IsSensorInGroup(4, 1));
    EXPECT_FALSE(database.IsSensorInGroup(7, 1));

    // A folder without the file leaves nothing of the last one's.
    TemporaryResourceFolder empty(QStringLiteral("resources"));
    ASSERT_TRUE(QFile::remove(empty.SensorsFile(QStringLiteral("datasheets.xml"))));
    EXPECT_EQ(database.Load(), 0);
    EXPECT_FALSE(database.IsSensorInGroup(4, 1));
}

TEST(DatasheetDatabaseLoading, AMissingFileLeavesItEmptyAndIsLookedForAgain)
{
    TemporaryResourceFolder folder(QStringLiteral("resources"));
    const QString file = folder.SensorsFile(QStringLiteral("datasheets.xml"));
    // Renamed rather than removed, so that the same content can be put back for the second
    // attempt.
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    ZDatasheetDatabase database;
    LogCapture log;
    EXPECT_EQ(database.Load(), 0);
    EXPECT_EQ(log.Count(QStringLiteral("datasheets.xml file not found")), 1);
    // A missing file ends the load before the strings are read. This differs from a file that is
    // there but does not parse, where the strings still load.
    EXPECT_FALSE(log.Contains(QStringLiteral("BuildStringMaps")));
    EXPECT_TRUE(database.GetDocumentRoot().isNull());
    EXPECT_EQ(database.GetSensorTag(100), QString());

    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));
    // The folder is the same as before, so this load reads the file only because the failed one
    // kept no document.
    EXPECT_EQ(database.Load(), 16);
}

// The strings come from a file of their own: they load even when the
// datasheets do not parse.
TEST(DatasheetDatabaseLoading, AnUnparsableFileIsReportedWithItsPositionAndTriedAgain)
{
    TemporaryResourceFolder folder(QStringLiteral("unparsable"));
    // Gives the strings file an entry of the test's own, so the translation checked below shows
    // that this file was read.
    folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), "[SensorStrings]\nFixedTag=Fixed Sensor\n");
    ZDatasheetDatabase database;
    LogCapture log;
    EXPECT_EQ(database.Load(), 0);
    // The line is fixed but the column is left open, so the parser may count columns differently
    // without breaking the test.
    EXPECT_TRUE(log.Contains(QStringLiteral("at line 5, column")));
    EXPECT_TRUE(log.Contains(QStringLiteral("BuildStringMaps")));
    EXPECT_EQ(database.Resources().TranslateSensorString(QStringLiteral("FixedTag")), QStringLiteral("Fixed Sensor"));
    EXPECT_TRUE(database.GetDocumentRoot().isNull());

    // Replaces the file under the same path. A database that took the failed parse for a loaded
    // document would skip it and return 0 again.
    folder.Write(QStringLiteral("Sensors/datasheets.xml"),
                 "<Datasheets><Sensors><Sensor ID=\"4\" Tag=\"Fixed\"/></Sensors></Datasheets>");
    log.Clear();
    EXPECT_EQ(database.Load(), 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("mDatasheetPath = ")));
    EXPECT_EQ(database.GetSensorTag(4), QStringLiteral("Fixed"));
}

TEST(DatasheetDatabaseLoading, AFreshDatabaseIsEmptyWithTheEnglishLocaleCode)
{
    // Queries are allowed before any Load: they answer with a null pointer, false or -1.
    ZDatasheetDatabase database;
    EXPECT_EQ(database.GetLocaleCode(), QStringLiteral("enu"));
    EXPECT_EQ(database.FindSensorRecord(100), nullptr);
    EXPECT_FALSE(database.IsSensorInGroup(1, 1));
    EXPECT_EQ(database.FindUnitId(QStringLiteral("degC")), -1);
}

TEST(DatasheetDatabaseInstance, TheProcessWideDatabaseAndItsRegistryAreTheDataLibrarysFaces)
{
    // Addresses are compared, not contents: the concrete class and its interface have to hand out
    // one object, and the registry has to be the one this database owns. Otherwise, a Load through
    // one face would not be seen through the other.
    ZDatasheetDatabase& database = ZDatasheetDatabase::Instance();
    EXPECT_EQ(&ZDatasheetDatabase::Instance(), &database);
    EXPECT_EQ(&ZHWResourceInfo::Instance(), &database.Resources());
    EXPECT_EQ(IDatasheetDatabase::Instance(), &database);
    EXPECT_EQ(IHWResourceInfo::Instance(), &database.Resources());
    // The instance lives as long as the process, so a test that changed its locale earlier in the
    // same run would break this line.
    EXPECT_EQ(database.GetLocaleCode(), QStringLiteral("enu"));
}

TEST_F(DatasheetDatabaseTest, RecordsSkipIdZeroAndKeepTheFirstOfEqualIds)
{
    EXPECT_EQ(database.FindSensorRecord(0), nullptr);
    QDomElement element;
    EXPECT_FALSE(database.GetSensorElement(0, element));
    const ZDatasheetDatabase::SensorRecord* record = database.FindSensorRecord(100);
    ASSERT_NE(record, nullptr);
    // The values tell which record of id 100 was kept: the first has one input and the name
    // "Thermometer", the second two inputs and "?TempProbeCopy%1?".
    EXPECT_EQ(record->iconId, 12);
    EXPECT_EQ(record->inputCount, 1);
    EXPECT_EQ(record->name, QStringLiteral("Thermometer"));
    EXPECT_EQ(database.GetSensorIconId(100), 12);
    EXPECT_EQ(database.GetSensorIconId(999), 0);
    ASSERT_TRUE(database.GetSensorElement(100, element));
    EXPECT_EQ(element.attribute(QStringLiteral("Tag")), QStringLiteral("TempProbe"));
    EXPECT_EQ(database.GetSensorTag(100), QStringLiteral("TempProbe"));
    EXPECT_EQ(database.GetSensorTag(999), QString());
}

TEST_F(DatasheetDatabaseTest, ARecordWithoutTagIsNamedByTheMarkerAroundAPlaceholder)
{
    const ZDatasheetDatabase::SensorRecord* record = database.FindSensorRecord(200);
    ASSERT_NE(record, nullptr);
    // The name is the marker, the tag, "%1" and the marker again. With an empty tag that leaves
    // "?%1?", and with the tag ForceBeam it gives "?ForceBeam%1?".
    EXPECT_EQ(record->name, QStringLiteral("?%1?"));
    EXPECT_EQ(record->inputCount, 3);
    EXPECT_EQ(database.FindSensorRecord(300)->name, QStringLiteral("?ForceBeam%1?"));
}

TEST_F(DatasheetDatabaseTest, HandedOutElementsAreTheDocumentsOwnNodes)
{
    QDomElement element;
    ASSERT_TRUE(database.GetSensorElement(301, element));
    // A QDomElement is a handle to a shared node. A caller that sets an attribute therefore
    // changes the document that later queries read, and has to clone the element first if it wants
    // a private copy.
    element.setAttribute(QStringLiteral("Marked"), QStringLiteral("yes"));
    QDomElement again;
    ASSERT_TRUE(database.GetSensorElement(301, again));
    EXPECT_EQ(again.attribute(QStringLiteral("Marked")), QStringLiteral("yes"));
}

TEST_F(DatasheetDatabaseTest, MeasurementNameTagsWalkOnPastASensorElementWithoutTheMeasurement)
{
    EXPECT_EQ(database.GetMeasurementNameTag(100, 1), QStringLiteral("Temperature"));
    // Measurement 3 is only in the second Sensor element of id 100. The search does not stop at
    // the first element, although FindSensorRecord knows only the first record.
    EXPECT_EQ(database.GetMeasurementNameTag(100, 3), QStringLiteral("OnlyInTheCopy"));
    EXPECT_EQ(database.GetMeasurementNameTag(100, 9), QString());
    EXPECT_EQ(database.GetMeasurementNameTag(999, 1), QString());
}

TEST_F(DatasheetDatabaseTest, InterfaceAndOutputElementsAreFoundByTheirFirstIdAndNeverForZero)
{
    QDomElement element;
    // Zero is asked for while the element is still null, so the next check shows that the failed
    // lookup wrote nothing into it.
    EXPECT_FALSE(database.GetInterfaceElement(0, element));
    EXPECT_TRUE(element.isNull());
    ASSERT_TRUE(database.GetInterfaceElement(7, element));
    EXPECT_EQ(element.attribute(QStringLiteral("DiscoveryImage")), QStringLiteral("hub7.png"));
    EXPECT_FALSE(database.GetInterfaceElement(9, element));

    QDomElement output;
    EXPECT_FALSE(database.GetOutputElement(0, output));
    ASSERT_TRUE(database.GetOutputElement(3, output));
    EXPECT_EQ(output.attribute(QStringLiteral("NameTag")), QStringLiteral("FirstOut"));
    EXPECT_FALSE(database.GetOutputElement(4, output));
}

TEST_F(DatasheetDatabaseTest, GenericMeasurementsAreListedAndLookedUpInDocumentOrder)
{
    // Both lists start with a leftover entry, which the call has to remove. The sensor record
    // lists behave differently and append.
    QStringList tags{QStringLiteral("stale")};
    QList<int> ids{99};
    ASSERT_TRUE(database.GetGenericMeasurements(tags, ids));
    // The 0 between 6 and 7 is a row like the others: generic measurements keep id 0, while sensor
    // records skip it.
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5, 6, 0, 7}));
    EXPECT_EQ(tags.front(), QStringLiteral("GenTemperature"));
    EXPECT_EQ(database.GetGenericMeasurementTag(4), QStringLiteral("GenBloodPressure"));
    EXPECT_EQ(database.GetGenericMeasurementTag(40), QString());
    EXPECT_EQ(database.FindGenericMeasurementId(QStringLiteral("GenLength")), 6);
    // A miss is -1 and not 0, because 0 is the id of a listed generic measurement.
    EXPECT_EQ(database.FindGenericMeasurementId(QStringLiteral("GenNothing")), -1);
}

TEST_F(DatasheetDatabaseTest, UnitGroupsOfGenericMeasurementsPairEachGroupWithItsStandIn)
{
    QList<int> ids;
    QStringList groups;
    // With false, each unit group appears once with one measurement standing for it. Pressure has
    // the rows 2, 3 and 4, and 4 is the one left.
    ASSERT_TRUE(database.GetGenericMeasurementUnitGroups(ids, groups, false));
    // Pressure: the first one, replaced by every later one marked Default.
    EXPECT_EQ(groups, (QStringList{QStringLiteral("Temperature"), QStringLiteral("Pressure"),
                                   QStringLiteral("Length"), QStringLiteral("Nowhere")}));
    EXPECT_EQ(ids, (QList<int>{1, 4, 5, 7}));

    // With true, each measurement keeps its own row, so the group names repeat: Pressure comes
    // three times, for 2, 3 and 4.
    ASSERT_TRUE(database.GetGenericMeasurementUnitGroups(ids, groups, true));
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5, 6, 0, 7}));
    EXPECT_EQ(groups.count(QStringLiteral("Pressure")), 3);

    ZDatasheetDatabase empty;
    EXPECT_FALSE(empty.GetGenericMeasurementUnitGroups(ids, groups, true));
    // The list still held the eight ids of the call before, so a failing call clears it too.
    EXPECT_TRUE(ids.isEmpty());
}

TEST_F(DatasheetDatabaseTest, EquivalentSensorsComeInTwoPairs)
{
    // Each pair is asked in both directions. 2040 lies right beside 2041 and has no twin, and -1
    // is the answer for it as well as for 0.
    const QList<QPair<int, int>> cases = {{2041, 2097}, {2097, 2041}, {2501, 2502}, {2502, 2501}, {2040, -1}, {0, -1}};
    for (const auto& [id, twin] : cases)
        EXPECT_EQ(ZDatasheetDatabase::GetEquivalentSensorId(id), twin) << id;
}

struct GroupCase {
    int group;
    int sensor;
    bool member;
};

TEST_F(DatasheetDatabaseTest, MemberListsGiveSingleIdsAndInclusiveRanges)
{
    // Non-members stand next to members, such as 4 after 1 to 3 in group 1 and 6 after 5 in group
    // 3, so a range bound that is off by one fails here.
    const GroupCase cases[] = {
        {1, 1, true},  {1, 2, true},  {1, 3, true},   {1, 7, true},  {1, 4, false}, {1, 50, false},
        {2, 1, false}, {2, 2, false}, {2, 3, false},  {3, 5, true},  {3, 6, false}, {4, 5, true},
        {4, 4, false}, {11, 7, true}, {11, 0, false}, {8, 300, true}, {9, 301, true}};
    for (const GroupCase& c : cases) {
        // Asked twice: the first query reads the group, the second the cache.
        EXPECT_EQ(database.IsSensorInGroup(c.sensor, c.group), c.member) << c.group << ":" << c.sensor;
        EXPECT_EQ(database.IsSensorInGroup(c.sensor, c.group), c.member) << c.group << ":" << c.sensor;
    }
}

struct BadGroupCase {
    int group;
    int sensor;
    const char* message;
};

TEST_F(DatasheetDatabaseTest, BadGroupsAnswerFalseAndAreReportedAtEveryQuery)
{
    // Items are counted from 0, so "item 1" of group 10 is the second in its list. Group 5 is
    // reported alike for both sensors, as the fault lies in the group and not in the sensor asked
    // for.
    const BadGroupCase cases[] = {
        {5, 1, "Sensor Group ID 5, item 0 format was invalid"},
        {5, 2, "Sensor Group ID 5, item 0 format was invalid"},
        {6, 0, "Sensor Group ID 6 was empty"},
        {10, 4, "Sensor Group ID 10, item 1 number was invalid"},
        {7, 1, "Could not find sensor Group ID 7"},
    };
    for (const BadGroupCase& c : cases) {
        for (int query = 0; query < 2; ++query) {
            // A new capture for each round makes the count of 1 belong to this query alone. If the
            // bad group were cached after the first round, the second would log nothing.
            LogCapture log;
            EXPECT_FALSE(database.IsSensorInGroup(c.sensor, c.group)) << c.group;
            EXPECT_EQ(log.Count(QString::fromLatin1(c.message)), 1) << c.message;
        }
    }
}

TEST_F(DatasheetDatabaseTest, InterfaceGroupsAnswerAlikeButReportNothing)
{
    LogCapture log;
    EXPECT_TRUE(database.IsInterfaceInGroup(6, 1));
    EXPECT_FALSE(database.IsInterfaceInGroup(8, 1));
    EXPECT_FALSE(database.IsInterfaceInGroup(2, 2));
    EXPECT_FALSE(database.IsInterfaceInGroup(1, 3));
    EXPECT_FALSE(database.IsInterfaceInGroup(1, 4));
    // One capture covers all five queries. The messages are joined into the failure text, so an
    // unexpected one can be read there.
    EXPECT_TRUE(log.Messages().isEmpty()) << log.Messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DatasheetDatabaseTest, ShiftTurnsQueriesAndListsOfGroupEightIntoGroupNine)
{
    Platform::SimulatedKeyboard keyboard;
    EXPECT_TRUE(database.IsSensorInGroup(300, 8));
    keyboard.SetShiftHeld(true);
    // Group 8 has just answered true for 300, so this false shows that Shift is looked at on each
    // query and that the cached answer of group 8 is not used in its place.
    EXPECT_FALSE(database.IsSensorInGroup(300, 8));
    EXPECT_TRUE(database.IsSensorInGroup(301, 8));
    QList<ZDatasheetDatabase::SensorRecord> records;
    database.GetSensorRecordsInGroup(8, records);
    EXPECT_EQ(IdsOf(records), (QList<int>{301, 302}));
    keyboard.SetShiftHeld(false);
    // The lists append, so 301 and 302 would otherwise still be there beside 300.
    records.clear();
    database.GetSensorRecordsInGroup(8, records);
    EXPECT_EQ(IdsOf(records), (QList<int>{300}));
}

TEST_F(DatasheetDatabaseTest, TheStandardOrderPutsGroupSixteenFirstThenInputsThenNamesWithoutTheMarker)
{
    QList<ZDatasheetDatabase::SensorRecord> records;
    database.GetSensorRecordsInGroup(21, records);
    // 300 is in group 16 (key 1); 100 "Thermometer", 301 "Wind speed" and 303
    // "?Zither%1?" have one input (key 2) and sort as "Thermometer",
    // "Wind speed", "Zither%1?"; 302 "Air pressure" and the second record of
    // 100 ("?TempProbeCopy%1?", a list holds every record) have two inputs,
    // 200 three.
    EXPECT_EQ(IdsOf(records), (QList<int>{300, 100, 301, 303, 302, 100, 200}));

    QList<QPair<QString, int>> names;
    database.GetMeasurementNames(21, names);
    // Has to be fatal, because the lines below index into the list.
    ASSERT_EQ(names.size(), 7);
    EXPECT_EQ(names[1], qMakePair(QStringLiteral("Thermometer"), 100));
    // The marker is left out only when names are compared: 303 sorts as "Zither%1?", but the name
    // handed out keeps its "?".
    EXPECT_EQ(names[3], qMakePair(QStringLiteral("?Zither%1?"), 303));
}

TEST_F(DatasheetDatabaseTest, ListsAppendToWhatTheCallerHeldAndSortTheWhole)
{
    QList<ZDatasheetDatabase::SensorRecord> records;
    database.GetSensorRecordsInGroup(8, records);
    // Nothing is cleared between the two calls, so 300 from group 8 stays in the list with 301 and
    // 302 from group 9. A caller that reuses a list for a fresh result has to clear it first.
    database.GetSensorRecordsInGroup(9, records);
    EXPECT_EQ(IdsOf(records), (QList<int>{300, 301, 302}));
}

TEST_F(DatasheetDatabaseTest, GroupNineteenHasItsFixedOrderAndGroupTwentyItsFourLeaders)
{
    QList<ZDatasheetDatabase::SensorRecord> records;
    database.GetSensorRecordsInGroup(19, records);
    // This order does not follow the ids: 23015 comes before 23005, and 23000, the lowest, comes
    // last.
    EXPECT_EQ(IdsOf(records), (QList<int>{23015, 23005, 23001, 23050, 23052, 23051, 23053, 23000}));

    // Without this, the sensors of group 19 would be sorted in among those of group 20.
    records.clear();
    database.GetSensorRecordsInGroup(20, records);
    // The leaders, then the standard order: 300 (group 16), 301 and 23000
    // ("?LabBox%1?" sorts as "LabBox%1?", before "Wind speed"), 302, 200.
    EXPECT_EQ(IdsOf(records), (QList<int>{23050, 23052, 23051, 23053, 300, 23000, 301, 302, 200}));
}

}  // namespace

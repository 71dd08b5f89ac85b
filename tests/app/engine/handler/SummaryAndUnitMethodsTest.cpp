// The summary, unit and column-name methods of the data-engine handler over
// the real libraries, with a units table of lengths in place.
#include "app/engine/handler/RealLibrariesFixture.h"

#include "data/repository/IRepository.h"
#include "data/values/ZUnitsDatabase.h"
#include "support/FakeHardwareResources.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Asks for unit families, unit formats, column names, display ranges and summaries against a small
// units table that holds only lengths. SetUp puts this table in place after the base fixture is
// up, and TearDown removes it and loads the units again. Tests that need a column call
// CreateNotes, which makes a user-entered one with its own unit text and no sensor behind it. The
// expected unit ids follow from the group and unit numbers in the table.
constexpr const char* kNotesEuid = "{6b656c76-616e-4523-8000-0000000000ed}";
constexpr const char* kUnknownEuid = "{6b656c76-616e-4523-8000-0000000000ee}";
// A unit id is the group's ID times 256 plus the unit's ID. For mm in group 5 that is 5 * 256 + 3
// = 1283, or 0x0503, and the decimal numbers in the requests below are these same ids.
constexpr int kMetre = 0x0500;
constexpr int kCentimetre = 0x0501;
constexpr int kMillimetre = 0x0503;

// Default names the unit that format 0 resolves to. The unit IDs skip 2, so the family has a gap
// between cm and mm that must not show up as an entry.
const char* const kLengthUnits = R"(<Datasheets>
  <Sensors/>
  <Units>
    <UnitGroup ID="5" Tag="Length" Default="cm">
      <Unit ID="0" Tag="m" Scale="1" Offset="0"/>
      <Unit ID="1" Tag="cm" Scale="100" Offset="0"/>
      <Unit ID="3" Tag="mm" Scale="1000" Offset="0"/>
    </UnitGroup>
  </Units>
</Datasheets>)";

class SummaryAndUnitMethodsTest : public AppTestSupport::RealLibrariesFixture {
protected:
    void SetUp() override
    {
        RealLibrariesFixture::SetUp();
        OnEngine([this] {
            // The fake has to exist before Load runs, because Load fills the units database from
            // the datasheets in place at that moment.
            m_units = std::make_unique<TestSupport::FakeDatasheetDatabase>(QString::fromUtf8(kLengthUnits));
            ZUnitsDatabase::Load();
        });
    }
    void TearDown() override
    {
        // The order mirrors SetUp: the fake goes first, then Load runs again so that the lengths
        // table does not stay behind in the units database. Both need OnEngine, so they come
        // before the base TearDown.
        OnEngine([this] {
            m_units.reset();
            ZUnitsDatabase::Load();
        });
        RealLibrariesFixture::TearDown();
    }
    // The unit "s" is free text that belongs to the column and has no entry in the lengths table.
    // The naming and display range tests build on that.
    void CreateNotes()
    {
        ASSERT_TRUE(Ask("CreateUEDMeasurement",
                        std::string(R"({"measurementName":"Notes","unitName":"s","isRunTracked":true,)"
                                    R"("getNewSetGetsPriorSetDataBool":false,"protectDataFromRunDeletion":false,)"
                                    R"("SetNameFormat":"","measurementEUID":")") +
                            kNotesEuid + "\"}")
                        .IsObject());
    }
    // Keeps the order of the answer, so a comparison also checks the order of the units. The ids
    // are doubles because JSON numbers are read as such.
    static std::vector<double> UnitIds(const JsonValue& units)
    {
        std::vector<double> ids;
        for (const JsonValue& unit : units.AsArray())
            ids.push_back(Member(unit, "unitType").AsNumber());
        return ids;
    }

    // Held by pointer so that the fake can be made and destroyed inside OnEngine, at chosen
    // points, and not together with the test object.
    std::unique_ptr<TestSupport::FakeDatasheetDatabase> m_units;
};

TEST_F(SummaryAndUnitMethodsTest, AFamilyIsTheTableUnitsOfTheTwentyIdsFromItsFirst)
{
    // The request names mm, yet the answer starts at m: the family is listed from the group's
    // first unit, not from the unit asked about.
    EXPECT_EQ(UnitIds(Ask("GetUnitFamilyInfo", R"({"unitType":1283})")),
              (std::vector<double>{kMetre, kCentimetre, kMillimetre}));
    // 1536 is 6 * 256, the first id of a group 6 that the table lacks. A valid number without
    // units gives an empty list, while the text "1283" in the next request is refused with null.
    EXPECT_EQ(UnitIds(Ask("GetUnitFamilyInfo", R"({"unitType":1536})")), std::vector<double>{});
    EXPECT_EQ(Ask("GetUnitFamilyInfo", R"({"unitType":"1283"})"), JsonValue());
}

TEST_F(SummaryAndUnitMethodsTest, AFormatGivesTheGroupsDefaultForAColumnWithoutSensor)
{
    CreateNotes();
    // Format 0 turns the 1283 that is sent into the group's default, 1281. Formats 2 and -7 both
    // answer 1283, the unit that was sent.
    const struct {
        int format;
        double unit;
    } cases[] = {{0, kCentimetre}, {2, kMillimetre}, {-7, kMillimetre}};
    for (const auto& c : cases) {
        const std::string params = std::string("{\"measurementEUID\":\"") + kNotesEuid +
                                   "\",\"unitType\":1283,\"unitFormat\":" + std::to_string(c.format) + "}";
        EXPECT_EQ(Member(Ask("GetUnitFormatInfo", params), "unitType"), JsonValue(c.unit)) << c.format;
    }
    // An unknown column resolves by the group alone, in the list form too.
    const JsonValue list = Ask("GetUnitFormatInfoList", std::string("{\"measurementEUID\":[\"") + kUnknownEuid +
                                                            "\",\"" + kNotesEuid +
                                                            "\"],\"unitType\":[1283,1280],\"unitFormat\":0}");
    // Ids and units are paired by position, and one answer comes back per pair. Here 1283 and 1280
    // both resolve to cm.
    EXPECT_EQ(UnitIds(list), (std::vector<double>{kCentimetre, kCentimetre}));
    // Arrays of different lengths compute nothing.
    EXPECT_EQ(Text(Ask("GetUnitFormatInfoList", std::string("{\"measurementEUID\":[\"") + kNotesEuid +
                                                    "\",\"" + kNotesEuid + "\"],\"unitType\":[1283],\"unitFormat\":0}")),
              "[]");
}

TEST_F(SummaryAndUnitMethodsTest, NamesComeFromTheColumnAndUnknownEuidsGiveThePlaceholder)
{
    CreateNotes();
    const JsonValue names = Ask("GetMeasurementAndUnitNameList", std::string("{\"measurementEUID\":[\"") +
                                                                     kUnknownEuid + "\",\"" + kNotesEuid +
                                                                     "\"],\"unitType\":[1280,32768]}");
    ASSERT_TRUE(names.IsArray()) << Text(names);
    ASSERT_EQ(names.AsArray().size(), 2u);
    // In the list form an unknown column still takes up its place, so that the answer at index 1
    // belongs to the id at index 1. The single form further down has no positions to keep and
    // answers an empty object.
    EXPECT_EQ(Text(names.AsArray()[0]), R"({"measurementName":"","unitName":"","unitType":0})");
    // The custom unit is the column's own text.
    EXPECT_EQ(Member(names.AsArray()[1], "unitName"), JsonValue("s"));
    EXPECT_EQ(Member(names.AsArray()[1], "measurementName"), JsonValue("Notes"));
    EXPECT_EQ(Member(names.AsArray()[1], "unitType"), JsonValue(32768));
    EXPECT_EQ(Text(Ask("GetMeasurementAndUnitName", std::string("{\"measurementEUID\":\"") + kUnknownEuid +
                                                         "\",\"unitType\":1280}")),
              "{}");
    // Arrays of unequal length give an empty list, but leaving out the unitType array altogether
    // gives null.
    EXPECT_EQ(Text(Ask("GetMeasurementAndUnitNameList", R"({"measurementEUID":[],"unitType":[1]})")), "[]");
    EXPECT_EQ(Ask("GetMeasurementAndUnitNameList", R"({"measurementEUID":[]})"), JsonValue());
}

TEST_F(SummaryAndUnitMethodsTest, TheUnitFormatIsStoredEvenWithoutSensorColumns)
{
    EXPECT_EQ(Ask("SetDefaultUnitsByUnitFormat", R"({"unitFormat":1})"), JsonValue(true));
    OnEngine([] { EXPECT_EQ(ZData::IRepository::Instance()->GetDefaultUnitSystem(), 1); });
    // 1e300 is a valid JSON number but fits no int. The request is refused before anything is
    // stored, so the 1 from the first request is still there afterwards.
    EXPECT_EQ(Ask("SetDefaultUnitsByUnitFormat", R"({"unitFormat":1e300})"), JsonValue());
    OnEngine([] { EXPECT_EQ(ZData::IRepository::Instance()->GetDefaultUnitSystem(), 1); });
}

TEST_F(SummaryAndUnitMethodsTest, DisplayRangesStayInTheBaseUnitOutsideItsGroup)
{
    CreateNotes();
    // The column's own unit is the text "s" and 1280 is the metre, so no conversion joins the two.
    // A range must come back all the same, whereas the unknown column below gets an empty object.
    const JsonValue range = Ask("GetMeasurementDisplayRange",
                                std::string("{\"measurementEUID\":\"") + kNotesEuid + "\",\"unitType\":1280}");
    ASSERT_TRUE(range.IsObject()) << Text(range);
    EXPECT_TRUE(Member(range, "displayRangeMin").IsNumber());
    EXPECT_EQ(Text(Ask("GetMeasurementDisplayRange",
                       std::string("{\"measurementEUID\":\"") + kUnknownEuid + "\",\"unitType\":1280}")),
              "{}");
}

TEST_F(SummaryAndUnitMethodsTest, SummariesListOnlyWhatIsAskedAndNeverAnEmptyGroup)
{
    const std::string onlyCalcs =
        R"({"sourceListIncludesTime":false,"sourceListIncludesIndex":false,"sourceListIncludesSensors":false,)"
        R"("sourceListIncludesNUEDs":false,"sourceListIncludesTUEDs":false,"sourceListIncludesCalcs":true,)"
        R"("sourceListIncludesDisconnected":false,"ExcludedMeasurementTypes":[]})";
    // Calculated columns are the only kind asked for and none exist. The answer must then hold no
    // group at all, not a group with an empty measurement list.
    EXPECT_EQ(Text(Ask("GetMeasurementSummary", onlyCalcs)), "[]");
    // Every one of the eight keys is checked before anything is built.
    EXPECT_EQ(Ask("GetMeasurementSummary", R"({"sourceListIncludesCalcs":true})"), JsonValue());
    const JsonValue defaults = Ask("GetDefaultMeasurements");
    EXPECT_EQ(Member(defaults, "result"), JsonValue(true));
    EXPECT_EQ(Member(Member(defaults, "TimeMeasurementItem"), "measurementType"), JsonValue(1002));
    EXPECT_EQ(Member(Member(defaults, "TimeMeasurementItem"), "measurementHasRuns"), JsonValue(false));
    // The time group keeps the master date-time only in the sensor summary.
    const JsonValue sensorSummary =
        Ask("GetSensorSummary", R"({"sourceListIncludesTime":true,"ExcludedMeasurementTypes":[]})");
    // With only time switched on, the single group that comes back has to be the time group, and
    // type 1002 confirms it.
    const JsonValue timeOnly = Ask("GetMeasurementSummary",
                                   R"({"sourceListIncludesTime":true,"sourceListIncludesIndex":false,)"
                                   R"("sourceListIncludesSensors":false,"sourceListIncludesNUEDs":false,)"
                                   R"("sourceListIncludesTUEDs":false,"sourceListIncludesCalcs":false,)"
                                   R"("sourceListIncludesDisconnected":false,"ExcludedMeasurementTypes":[]})");
    ASSERT_EQ(timeOnly.AsArray().size(), 1u) << Text(timeOnly);
    EXPECT_EQ(Member(timeOnly.AsArray()[0], "categoryMeasType"), JsonValue(1002));
    EXPECT_EQ(Member(timeOnly.AsArray()[0], "measurements").AsArray().size(), 1u);
    // Reads the first group as the time group, so this also relies on time coming ahead of the
    // sensors in the sensor summary.
    EXPECT_EQ(Member(sensorSummary.AsArray()[0], "measurements").AsArray().size(), 2u);
}

TEST_F(SummaryAndUnitMethodsTest, UserEnteredColumnsJoinTheirGroupAndNamesCompareExactly)
{
    CreateNotes();
    const JsonValue summary = Ask("GetMeasurementSummary",
                                  R"({"sourceListIncludesTime":false,"sourceListIncludesIndex":false,)"
                                  R"("sourceListIncludesSensors":false,"sourceListIncludesNUEDs":true,)"
                                  R"("sourceListIncludesTUEDs":true,"sourceListIncludesCalcs":true,)"
                                  R"("sourceListIncludesDisconnected":false,"ExcludedMeasurementTypes":[]})");
    // Both kinds of user-entered columns and the calculated ones are requested, yet one group is
    // expected: Notes fills its own group and the kinds without columns add none.
    ASSERT_EQ(summary.AsArray().size(), 1u) << Text(summary);
    EXPECT_EQ(Member(summary.AsArray()[0], "sensorName"), JsonValue("!!!UED!!!"));
    EXPECT_EQ(Member(summary.AsArray()[0], "categoryMeasType"), JsonValue(1001));
    const JsonValue lists = Ask("GetUEDCalcSummary");
    EXPECT_EQ(Member(lists, "UEDMeasurementList").AsArray().size(), 1u) << Text(lists);
    EXPECT_EQ(Text(Member(lists, "calcMeasurementList")), "[]");
    // The two misses differ from the stored name in one respect each, the case of a letter and a
    // missing last letter, so neither a case-blind nor a prefix comparison would pass.
    const struct {
        const char* name;
        JsonValue exists;
    } cases[] = {{"Notes", true}, {"notes", false}, {"Note", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Ask("GetMeasurementNameExists", std::string("{\"measurementName\":\"") + c.name + "\"}"), c.exists)
            << c.name;
    // The index may be left out, and an index of 40 into a list without entries is no error
    // either; both answer an empty list, not null.
    EXPECT_EQ(Text(Ask("GetCalcMeasurementItems", "{}")), "[]");
    EXPECT_EQ(Text(Ask("GetCalcMeasurementItems", R"({"targetIndex":40})")), "[]");
}

}  // namespace

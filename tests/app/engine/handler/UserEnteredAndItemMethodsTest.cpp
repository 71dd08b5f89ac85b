// The user-entered, measurement-item and summary methods of the data-engine
// handler on a started engine whose hardware is a fake without sensors.
#include "app/support/BackEndFixture.h"
#include "app/support/FakeEngineLibraries.h"
#include "data/storage/StagingFolder.h"

#include <string>

namespace {

using AppTestSupport::FakeEngineLibraries;

// Chosen by the test and passed in at creation, so the later requests can name the column without
// reading its id from a reply. The items test also sends an id that differs from this one in the
// last digit only.
constexpr const char* kColumnEuid = "{6b656c76-616e-4523-8000-0000000000ed}";

// Each test sends requests by method name through the page and checks the JSON result. A null
// result and a false or empty one mean different things here: null answers parameters that are
// absent or of the wrong type, while false or an empty list answers a well-formed request that
// found nothing to act on.
class UserEnteredAndItemMethodsTest : public AppTestSupport::BackEndFixture {
protected:
    bool WithDatasheets() const override { return true; }
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        return std::make_unique<FakeEngineLibraries>(std::make_shared<FakeEngineLibraries::Record>());
    }

    JsonValue Ask(const std::string& method, const std::string& params = "{}")
    {
        return m_page->AskResult("DataEngineHandler", method, params);
    }

    // Builds the full parameter set of the create request; only the run tracking varies. The tests
    // that write or list cells call this first, because a new test starts without the column.
    JsonValue CreateColumn(bool tracksRuns)
    {
        return Ask("CreateUEDMeasurement", std::string(R"({"measurementName":"Notes","unitName":"s","isRunTracked":)") +
                                               (tracksRuns ? "true" : "false") +
                                               R"(,"getNewSetGetsPriorSetDataBool":false,)"
                                               R"("protectDataFromRunDeletion":true,"SetNameFormat":"",)"
                                               R"("measurementEUID":")" +
                                               kColumnEuid + "\"}");
    }

    // The argument is the inside of a JSON object without its braces. The column's id and a comma
    // are put in front and the closing brace behind, so the text must neither start nor end with a
    // comma.
    JsonValue Write(const std::string& fields)
    {
        return Ask("SetUserEnteredDataValue", std::string(R"({"measurementEUID":")") + kColumnEuid + "\"," + fields + "}");
    }

    // Constructed before SetUp and destroyed after TearDown, so the folder outlasts all that the
    // test does on the engine.
    TestSupport::StagingFolder m_staging;
};

TEST_F(UserEnteredAndItemMethodsTest, ACreatedColumnComesBackWithItsEuidAndFirstRun)
{
    const JsonValue created = CreateColumn(true);
    ASSERT_TRUE(created.IsObject());
    const JsonObject& column = created.AsObject();
    EXPECT_EQ(column.at("measurementEUID"), JsonValue(kColumnEuid));
    EXPECT_EQ(column.at("measurementType"), JsonValue(1001));
    EXPECT_EQ(column.at("measurementHasRuns"), JsonValue(true));
    EXPECT_EQ(column.at("unitName"), JsonValue("s"));
    ASSERT_TRUE(column.at("runList").IsArray());
    // This has to be an ASSERT, since the next line indexes element 0 and an empty list would make
    // that an invalid access.
    ASSERT_EQ(column.at("runList").AsArray().size(), 1u);
    EXPECT_EQ(column.at("runList").AsArray()[0].AsObject().at("RunName"), JsonValue("Run 1"));
    // A required parameter missing: nothing made, null.
    EXPECT_EQ(Ask("CreateUEDMeasurement", R"({"measurementName":"Other"})"), JsonValue());
}

TEST_F(UserEnteredAndItemMethodsTest, CellsAreWrittenAndClearedInTheFirstRunOnly)
{
    ASSERT_TRUE(CreateColumn(true).IsObject());
    // Wrongly typed fields, such as the number 5 as text or "1" as a run number, give null.
    // Well-typed ones that reach no cell give false: the new column has just one run, so run 2 is
    // refused, as is index -1. A fraction such as 3.7 is accepted as an index, but 1e300 fits no
    // integer and is refused for both the index and the run.
    const struct {
        const char* fields;
        JsonValue result;
    } cases[] = {
        {R"("runNumber":1,"dataIndex":0,"stringValue":"4.2")", true},
        {R"("runNumber":1,"dataIndex":3.7,"stringValue":"late")", true},
        // An empty text clears the cell.
        {R"("runNumber":1,"dataIndex":0,"stringValue":"")", true},
        {R"("runNumber":2,"dataIndex":0,"stringValue":"x")", false},
        {R"("runNumber":1,"dataIndex":-1,"stringValue":"x")", false},
        {R"("runNumber":1,"dataIndex":1e300,"stringValue":"x")", false},
        {R"("runNumber":1e300,"dataIndex":0,"stringValue":"x")", false},
        {R"("runNumber":1,"dataIndex":0,"stringValue":5)", JsonValue()},
        {R"("runNumber":"1","dataIndex":0,"stringValue":"x")", JsonValue()},
    };
    for (const auto& c : cases) {
        // Both sides are turned into JSON text first, so a failure prints readable values and null
        // stays distinct from false.
        std::string written;
        WriteJson(Write(c.fields), written);
        std::string expected;
        WriteJson(c.result, expected);
        EXPECT_EQ(written, expected) << c.fields;
    }
    // A well-formed id that names no column is answered with false like a cell that does not
    // exist, not with null like a malformed parameter.
    EXPECT_EQ(Ask("SetUserEnteredDataValue",
                  R"({"measurementEUID":"{00000000-0000-0000-0000-0000000000ff}","runNumber":1,"dataIndex":0,)"
                  R"("stringValue":"x"})"),
              JsonValue(false));
}

TEST_F(UserEnteredAndItemMethodsTest, ItemsFollowTheEuidsGivenAndLeaveOutWhatNamesNoColumn)
{
    ASSERT_TRUE(CreateColumn(true).IsObject());
    // Four entries go in: a text that is no id, a number, an id one digit away from the column's,
    // and the column's own. The first three are skipped without failing the request, so one item
    // comes back.
    const JsonValue items = Ask("GetMeasurementItems", std::string(R"({"measurementEUIDs":["nonsense",5,")") +
                                                           "{6b656c76-616e-4523-8000-0000000000ee}\",\"" +
                                                           kColumnEuid + "\"]}");
    ASSERT_TRUE(items.IsArray());
    ASSERT_EQ(items.AsArray().size(), 1u);
    EXPECT_EQ(items.AsArray()[0].AsObject().at("measurementEUID"), JsonValue(kColumnEuid));
    EXPECT_EQ(items.AsArray()[0].AsObject().at("measurementHasRuns"), JsonValue(true));
    // An empty list is a valid question with an empty answer; a text in place of the list is
    // malformed and gives null.
    EXPECT_EQ(Ask("GetMeasurementItems", R"({"measurementEUIDs":[]})"), JsonValue(JsonArray()));
    EXPECT_EQ(Ask("GetMeasurementItems", R"({"measurementEUIDs":"x"})"), JsonValue());
}

TEST_F(UserEnteredAndItemMethodsTest, WithoutSensorsTheSummaryHoldsOnlyTheTimeGroupAndNoDefaultMeasurementIsFound)
{
    // No sensor adds a group of its own, so the time group asked for by the flag is the whole
    // list.
    const JsonValue summary =
        Ask("GetSensorSummary", R"({"sourceListIncludesTime":true,"ExcludedMeasurementTypes":[]})");
    ASSERT_TRUE(summary.IsArray());
    ASSERT_EQ(summary.AsArray().size(), 1u);
    const JsonObject& time = summary.AsArray()[0].AsObject();
    EXPECT_EQ(time.at("categoryMeasType"), JsonValue(1002));
    // Every time measurement: the master time and the master date-time.
    ASSERT_EQ(time.at("measurements").AsArray().size(), 2u);
    EXPECT_EQ(time.at("measurements").AsArray()[0].AsObject().at("measurementType"), JsonValue(1002));

    // With the time group switched off as well, the result is an empty array and not null.
    EXPECT_EQ(Ask("GetSensorSummary", R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":[]})"),
              JsonValue(JsonArray()));
    // One exclusion of the wrong type spoils the whole request, unlike the bad entries among the
    // measurement ids above, which are skipped.
    EXPECT_EQ(Ask("GetSensorSummary", R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":["x"]})"),
              JsonValue());
    EXPECT_EQ(Ask("GetSensorSummary", R"({"sourceListIncludesTime":false})"), JsonValue());

    // Finding nothing is reported as an object holding the all-zero id, so a caller must compare
    // the id and not test for null. Null is the answer to the request without its flag.
    EXPECT_EQ(Ask("GetFirstDefaultSensorMeasurement", R"({"includeDisconnectedSensors":true})"),
              JsonValue(JsonObject{{"measurementEUID", "{00000000-0000-0000-0000-000000000000}"}}));
    EXPECT_EQ(Ask("GetFirstDefaultSensorMeasurement", "{}"), JsonValue());
}

}  // namespace

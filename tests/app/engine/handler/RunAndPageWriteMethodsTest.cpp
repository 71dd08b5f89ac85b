// The run, user-entered data-set and sensor-data methods of the data-engine
// handler, and the data the page writes, over the real libraries.
#include "app/engine/handler/RealLibrariesFixture.h"

#include "app/engine/DataEngineController.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/IRepository.h"

#include <string>

namespace {

// Sends run, user-entered and sensor-data requests as JSON text through Ask and compares the
// answers, often as their exact text. Each test first makes its columns with CreateColumn, which
// also gives them a run 1; WriteCell then fills that run's first cell and RunList reads the runs
// back. Where a state is set up or read without a request, the test goes to the repository or the
// controller inside OnEngine. HasAnyData serves as the probe for whether a value was written, kept
// or lost.
constexpr const char* kFreeColumnEuid = "{6b656c76-616e-4523-8000-0000000000e1}";
constexpr const char* kProtectedColumnEuid = "{6b656c76-616e-4523-8000-0000000000e2}";
// No test here creates a column with this id, so a request that carries it takes the path for an
// unknown column.
constexpr const char* kNoColumnEuid = "{6b656c76-616e-4523-8000-0000000000ee}";

class RunAndPageWriteMethodsTest : public AppTestSupport::RealLibrariesFixture {
protected:
    // Returns void because ASSERT_TRUE leaves the function it stands in with a plain return. The
    // name and id are pasted into the JSON unescaped, so they must not hold quotes or backslashes.
    void CreateColumn(const char* euid, const char* name, bool protectedData)
    {
        ASSERT_TRUE(Ask("CreateUEDMeasurement",
                        std::string(R"({"measurementName":")") + name +
                            R"(","unitName":"","isRunTracked":true,"getNewSetGetsPriorSetDataBool":false,)"
                            R"("protectDataFromRunDeletion":)" +
                            (protectedData ? "true" : "false") + R"(,"SetNameFormat":"","measurementEUID":")" + euid +
                            "\"}")
                        .IsObject());
    }
    // The target is always run 1, index 0, so a second write to the same column addresses the same
    // cell. The value travels as JSON text, not as a number: 4.5 is sent as "4.5".
    JsonValue WriteCell(const char* euid, const char* value)
    {
        return Ask("SetUserEnteredDataValue", std::string("{\"measurementEUID\":\"") + euid +
                                                  "\",\"runNumber\":1,\"dataIndex\":0,\"stringValue\":\"" + value +
                                                  "\"}");
    }
    JsonValue RunList(const char* euid)
    {
        return Ask("GetMeasurementRunList", std::string("{\"measurementEUID\":\"") + euid + "\"}");
    }
};

TEST_F(RunAndPageWriteMethodsTest, RunListsAnswerConnectionErrorsForMissingAndUnknownColumns)
{
    CreateColumn(kFreeColumnEuid, "Free", false);
    // A left-out key answers error 2, whether it is the column id or the run number, and an id
    // without a column answers error 24. A run number the column lacks, 4 here, is no error and
    // gives an empty list.
    const struct {
        const char* method;
        std::string params;
        const char* result;
    } cases[] = {
        {"GetMeasurementRunList", "{}", R"({"ConnectError":2,"ConnectErrorFunction":0})"},
        {"GetMeasurementRunList", std::string("{\"measurementEUID\":\"") + kNoColumnEuid + "\"}",
         R"({"ConnectError":24,"ConnectErrorFunction":0})"},
        {"GetMeasurementRun", std::string("{\"measurementEUID\":\"") + kFreeColumnEuid + "\"}",
         R"({"ConnectError":2,"ConnectErrorFunction":0})"},
        {"GetMeasurementRun", std::string("{\"measurementEUID\":\"") + kNoColumnEuid + "\",\"runNumber\":1}",
         R"({"ConnectError":24,"ConnectErrorFunction":0})"},
        {"GetMeasurementRun", std::string("{\"measurementEUID\":\"") + kFreeColumnEuid + "\",\"runNumber\":4}",
         R"({"RunItems":[]})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(Ask(c.method, c.params)), c.result) << c.method << " " << c.params;
    // No request made this run: it came with the column, which is why WriteCell can address run 1
    // straight after CreateColumn.
    const JsonValue run = Ask("GetMeasurementRun", std::string("{\"measurementEUID\":\"") + kFreeColumnEuid +
                                                       "\",\"runNumber\":1}");
    ASSERT_EQ(Member(run, "RunItems").AsArray().size(), 1u) << Text(run);
    EXPECT_EQ(Member(Member(run, "RunItems").AsArray()[0], "RunName"), JsonValue("Run 1"));
}

TEST_F(RunAndPageWriteMethodsTest, AColumnDeletedSinceTheResetListsNoRuns)
{
    CreateColumn(kFreeColumnEuid, "Free", false);
    OnEngine([] {
        ASSERT_TRUE(ZData::IRepository::Instance()->DeleteDataSource(
            QUuid::fromString(QLatin1String(kFreeColumnEuid)), true));
    });
    WaitUntilDrained();
    bool deleted = false;
    // The result leaves the lambda through a captured local, which relies on OnEngine having run
    // the lambda before it returns.
    OnEngine([this, &deleted] { deleted = m_controller->IsDeletedSource(QUuid::fromString(QLatin1String(kFreeColumnEuid))); });
    ASSERT_TRUE(deleted);
    // A deleted column is told apart from one that never existed: this answer is an empty list,
    // where an unknown id gets error 24. The assertion above makes sure the controller holds the
    // column as deleted before that difference is tested.
    EXPECT_EQ(Text(RunList(kFreeColumnEuid)), R"({"RunItems":[]})");
}

TEST_F(RunAndPageWriteMethodsTest, DeletingNonProtectedRunsEmptiesOnlyThoseColumnsAndGivesThemAFreshFirstSet)
{
    CreateColumn(kFreeColumnEuid, "Free", false);
    CreateColumn(kProtectedColumnEuid, "Kept", true);
    // Only the column created with protectDataFromRunDeletion false is listed, and this is the set
    // of columns the deletions below may empty.
    EXPECT_EQ(Text(Ask("GetNonProtectedUEDList")), std::string("[\"") + kFreeColumnEuid + "\"]");
    // Both columns already have a run 1, so a run without values does not count as data.
    EXPECT_EQ(Ask("HasAnyData"), JsonValue(false));
    ASSERT_EQ(WriteCell(kFreeColumnEuid, "4.5"), JsonValue(true));
    EXPECT_EQ(Ask("HasAnyData"), JsonValue(true));
    // Nothing lost all its sets, so the restore makes nothing.
    EXPECT_EQ(Member(Ask("RestoreUEDDataSets"), kFreeColumnEuid).AsArray().size(), 1u);
    // The protected column is still without a value here. If it held one, HasAnyData would stay
    // true after this call and could not show that the free column's 4.5 is gone.
    EXPECT_EQ(Ask("DeleteNonProtectedUEDRuns", R"({"runNumber":0,"highestRunNumber":2000000000})"), JsonValue(true));
    // The value went with its data set; the fresh set 1 takes cells again.
    EXPECT_EQ(Ask("HasAnyData"), JsonValue(false));
    const JsonValue runs = Member(RunList(kFreeColumnEuid), "RunItems");
    ASSERT_EQ(runs.AsArray().size(), 1u) << Text(runs);
    EXPECT_EQ(Member(runs.AsArray()[0], "RunName"), JsonValue("Run 1"));
    ASSERT_EQ(WriteCell(kProtectedColumnEuid, "7"), JsonValue(true));
    // The 7 just written sits in run 1 of the protected column, so HasAnyData has to stay true
    // after this second deletion.
    EXPECT_EQ(Ask("DeleteNonProtectedUEDRuns", R"({"runNumber":2,"highestRunNumber":5})"), JsonValue(true));
    EXPECT_EQ(Ask("HasAnyData"), JsonValue(true));
    // Without highestRunNumber the request is refused with null instead of running with an assumed
    // upper end.
    EXPECT_EQ(Ask("DeleteNonProtectedUEDRuns", R"({"runNumber":0})"), JsonValue());
    const JsonValue info = Ask("GetDataEngineInfo");
    EXPECT_EQ(Text(Member(info, "nonProtectedUEDList")), std::string("[\"") + kFreeColumnEuid + "\"]");
    EXPECT_TRUE(Member(info, "dataSourceNameList").IsArray());
    EXPECT_TRUE(Member(Member(info, "measurementToRunList"), kProtectedColumnEuid).IsArray());
}

TEST_F(RunAndPageWriteMethodsTest, AColumnThatLostAllSetsGetsSetOneBackAndItsNeighboursKeepTheirs)
{
    constexpr const char* kSecondEuid = "{6b656c76-616e-4523-8000-0000000000e3}";
    CreateColumn(kFreeColumnEuid, "Free", false);
    CreateColumn(kSecondEuid, "Second", false);
    ASSERT_EQ(WriteCell(kSecondEuid, "1.5"), JsonValue(true));
    // The sets are deleted directly on the measurement, which leaves a column that exists but has
    // no run at all. RestoreUEDDataSets is there to mend this state.
    OnEngine([] {
        ZData::IDataMeasurement* measurement =
            ZData::IRepository::Instance()->GetSourceWithDataSets(QUuid::fromString(QLatin1String(kFreeColumnEuid)));
        // The column is needed through two interfaces: IDataMeasurement lists and counts the sets,
        // and IUserEnteredDataMeasurement deletes them.
        auto* userEntered = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(measurement);
        ASSERT_NE(userEntered, nullptr);
        // The ids are gathered into a list of their own first, so deleting a set does not change
        // what the loop walks over.
        QList<QUuid> ids;
        measurement->GetDataSetIDsOfGroupType(ids, ZDataMeasurement::AllDataSetsFilter);
        for (const QUuid& id : ids)
            userEntered->DeleteUserDataSet(id, false);
        ASSERT_EQ(measurement->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
    });
    EXPECT_EQ(Text(Member(RunList(kFreeColumnEuid), "RunItems")), "[]");
    // The answer maps each column id to its run numbers. The emptied column and the untouched one
    // both show [1], so the restore adds no second set to a column that still has one.
    const JsonValue runNumbers = Ask("RestoreUEDDataSets");
    EXPECT_EQ(Text(Member(runNumbers, kFreeColumnEuid)), "[1]") << Text(runNumbers);
    EXPECT_EQ(Text(Member(runNumbers, kSecondEuid)), "[1]");
    EXPECT_EQ(Member(Member(RunList(kFreeColumnEuid), "RunItems").AsArray()[0], "RunName"), JsonValue("Run 1"));
    // The neighbour kept its set and its value.
    EXPECT_EQ(Ask("HasAnyData"), JsonValue(true));
}

TEST_F(RunAndPageWriteMethodsTest, NextRunsAndDefaultColumnsAreOnlyForUserEnteredColumns)
{
    CreateColumn(kFreeColumnEuid, "Free", false);
    // A missing id gives an empty object, while an unknown id gives run number 0, which cannot be
    // mistaken for a first run because those are numbered 1.
    EXPECT_EQ(Text(Ask("CreateNextUEDRun")), "{}");
    EXPECT_EQ(Text(Ask("CreateNextUEDRun", std::string("{\"measurementEUID\":\"") + kNoColumnEuid + "\"}")),
              R"({"runNumber":0})");
    EXPECT_EQ(Member(Ask("GetDefaultUEDMeasurement", std::string("{\"measurementEUID\":\"") + kFreeColumnEuid + "\"}"),
                     "measurementEUID"),
              JsonValue(kFreeColumnEuid));
    EXPECT_EQ(Ask("GetDefaultUEDMeasurement", std::string("{\"measurementEUID\":\"") + kNoColumnEuid + "\"}"),
              JsonValue());
}

TEST_F(RunAndPageWriteMethodsTest, SensorDataWithoutARunWritesNothingAndBadBlocksRefuseTheRequest)
{
    CreateColumn(kFreeColumnEuid, "Free", false);
    // In order: no blocks, an unknown column, a negative start, a block that is a number, a
    // missing clockTime, and a run number far beyond the range of an int.
    const struct {
        std::string params;
    } cases[] = {
        {R"({"runNumber":1,"clockTime":2.5,"sensorData":[]})"},
        {std::string(R"({"runNumber":1,"clockTime":2.5,"sensorData":[{"type":1,"start":0,"count":1,"EUID":")") +
         kNoColumnEuid + R"(","data":"AAAAAAAAAAAAAPA/"}]})"},
        {std::string(R"({"runNumber":1,"clockTime":2.5,"sensorData":[{"type":1,"start":-1,"count":1,"EUID":")") +
         kFreeColumnEuid + R"(","data":"AAAAAAAAAAAAAPA/"}]})"},
        {R"({"runNumber":1,"clockTime":2.5,"sensorData":[7]})"},
        {R"({"runNumber":1,"sensorData":[]})"},
        {R"({"runNumber":1e300,"clockTime":2.5,"sensorData":[]})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask("SetSensorData", c.params), JsonValue()) << c.params;
        // All rows answer the same null, so the answer alone would not reveal a value that was
        // written before the request was given up. This check runs after each row to catch that.
        EXPECT_EQ(Ask("HasAnyData"), JsonValue(false)) << c.params;
    }
    // An index of 512 is accepted as a number and refused as the text "512". An index of 1e300, an
    // array in place of the map and a negative run number are refused as well, each with null.
    const struct {
        const char* params;
        const char* result;
    } periodic[] = {
        {R"({"runNumber":1,"startIndicesMap":{},"encodeAllData":false})", R"({"data":[],"done":true})"},
        {R"({"runNumber":1,"startIndicesMap":{"{6b656c76-616e-4523-8000-0000000000e1}":512},"encodeAllData":true})",
         R"({"data":[],"done":true})"},
        {R"({"runNumber":1,"startIndicesMap":{"{6b656c76-616e-4523-8000-0000000000e1}":"512"},"encodeAllData":true})",
         "null"},
        {R"({"runNumber":1,"startIndicesMap":{"x":1e300},"encodeAllData":true})", "null"},
        {R"({"runNumber":1,"startIndicesMap":[],"encodeAllData":false})", "null"},
        {R"({"runNumber":-1,"startIndicesMap":{},"encodeAllData":false})", "null"},
        {R"({"runNumber":1,"numPreviewPoints":5})", R"({"data":[],"done":true,"targetIndex":-1})"},
        {R"({"runNumber":1})", "null"},
    };
    for (const auto& c : periodic) {
        // The method is worked out from the parameters: a row with numPreviewPoints, or one that
        // is exactly {"runNumber":1}, goes to GetManualSensorData and the rest to
        // GetPeriodicSensorData. A new manual row that fits neither test would be sent to the
        // wrong method.
        const char* method = std::string(c.params).find("numPreviewPoints") != std::string::npos ||
                                     std::string(c.params) == R"({"runNumber":1})"
                                 ? "GetManualSensorData"
                                 : "GetPeriodicSensorData";
        EXPECT_EQ(Text(Ask(method, c.params)), c.result) << method << " " << c.params;
    }
}

}  // namespace

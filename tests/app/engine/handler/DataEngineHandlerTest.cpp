// The data-engine handler's table and dispatch, and its engine, polling,
// naming and time-zone methods, through the dispatcher as the page sends
// them.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/handler/MethodNameHash.h"
#include "app/support/BackEndFixture.h"
#include "app/support/FakeEngineLibraries.h"
#include "app/support/RecordedReplies.h"
#include "core/text/DateTimeFormats.h"
#include "data/repository/IRepository.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "data/values/ZNumberedObjectID.h"
#include "support/LogCapture.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

using AppTestSupport::FakeEngineLibraries;

using AppTestSupport::RecordedReplies;

// The replies of one request handed straight to the handler's entry.
std::vector<HandlerArgs> Dispatch(const JSONRPCRequest& request)
{
    std::vector<HandlerArgs> replies;
    DataEngineHandler::OnDispatch(request, HandlerCallback(std::make_unique<RecordedReplies>(replies)));
    return replies;
}

JSONRPCRequest Request(const std::string& method, JsonValue params = JsonObject())
{
    JSONRPCRequest request;
    request.requestId = "r-" + method;
    request.object = "DataEngineHandler";
    request.method = method;
    request.params = std::move(params);
    return request;
}

TEST(MethodNameHash, IsSixtyFourBitFnv1a)
{
    static_assert(Fnv1a64("") == 0xcbf29ce484222325ULL);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ULL);
}

TEST(DataEngineHandlerTable, HoldsTheFiftyNineNamesInTableOrderEachOnce)
{
    const auto& entries = DataEngineHandler::MethodEntries();
    EXPECT_EQ(entries[0].name, "IsDataEngineStarted");
    EXPECT_EQ(entries[8].name, "GetFirstDefaultSensorMeasurement");
    EXPECT_EQ(entries[32].name, "SetUserEnteredDataValue");
    EXPECT_EQ(entries[37].name, "CreateUEDMeasurement");
    EXPECT_EQ(entries[58].name, "DoThatThing");
    std::set<std::string_view> names;
    for (const auto& entry : entries)
        names.insert(entry.name);
    EXPECT_EQ(names.size(), 59u);
    const DataEngineHandler handler;
    EXPECT_EQ(handler.Methods().size(), 59u);
    for (const auto& entry : entries) {
        EXPECT_EQ(handler.Methods().count(entry.name), 1u) << entry.name;
        EXPECT_NE(entry.method, nullptr) << entry.name << " is not bound";
    }
}

TEST(DataEngineHandlerDispatch, EveryRequestGetsOneReplyWithItsIdAndNullWhenNothingApplies)
{
    JSONRPCRequest integerMethod = Request("");
    integerMethod.method = std::int32_t{5};
    const struct Case {
        JSONRPCRequest request;
        const char* logged;
    } cases[] = {
        // Names compare exactly: only the first letter differs.
        {Request("isDataEngineStarted"), "DataEngineHandler::dowork: Can't find handler isDataEngineStarted"},
        {Request("IsDataEngineStarted", nullptr), "has no method name or no params object"},
        {Request("IsDataEngineStarted", JsonArray{}), "has no method name or no params object"},
        {integerMethod, "has no method name or no params object"},
        // A required parameter missing: null, not an empty list.
        {Request("GetMeasurementItems"), nullptr},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        const std::vector<HandlerArgs> replies = Dispatch(c.request);
        ASSERT_EQ(replies.size(), 1u) << c.request.requestId;
        EXPECT_EQ(replies[0].requestId, c.request.requestId);
        EXPECT_EQ(replies[0].replyText, "{\"responseId\":\"" + c.request.requestId + "\",\"result\":null,\"jsonrpc\":\"2.0\"}");
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.Contains(QString::fromLatin1(c.logged))) << c.request.requestId;
        }
    }
}

TEST(DataEngineHandlerDispatch, TheFirstRequestMakesTheOneHandler)
{
    Dispatch(Request("IsDataEngineStarted"));
    DataEngineHandler* first = DataEngineHandler::Instance();
    ASSERT_NE(first, nullptr);
    Dispatch(Request("IsDataEngineStarted"));
    EXPECT_EQ(DataEngineHandler::Instance(), first);
}

TEST(DataEngineHandlerWithoutEngine, AnswersFalseOrNullAndNeverTouchesMissingLibraries)
{
    ASSERT_EQ(DataEngineController::Instance(), nullptr);
    ASSERT_EQ(ZData::IRepository::Instance(), nullptr);
    TestSupport::LogCapture log;
    const struct {
        const char* method;
        const char* params;
        const char* result;
    } cases[] = {
        {"IsDataEngineStarted", "{}", "false"},
        {"StartDataEngine", "{}", "false"},
        {"StartPolling", "{}", "false"},
        {"StopPolling", "{}", "false"},
        {"SetCrossRunDataSetNameStrings", R"({"CrossRunAverageName":"a","CrossRunStdDevName":"b"})", "null"},
        {"GetMeasurementItems", R"({"measurementEUIDs":[]})", "null"},
        {"GetSensorSummary", R"({"sourceListIncludesTime":true,"ExcludedMeasurementTypes":[]})", "null"},
        {"GetFirstDefaultSensorMeasurement", R"({"includeDisconnectedSensors":true})", "null"},
        {"CreateUEDMeasurement",
         R"({"measurementName":"m","unitName":"","isRunTracked":true,"getNewSetGetsPriorSetDataBool":false,)"
         R"("protectDataFromRunDeletion":false,"SetNameFormat":""})",
         "null"},
        {"SetUserEnteredDataValue",
         R"({"measurementEUID":"{6b656c76-616e-4523-8000-0000000000ed}","runNumber":1,"dataIndex":0,"stringValue":"x"})",
         "false"},
        {"GetDefaultMeasurements", "{}", "null"},
        {"GetMeasurementNameExists", R"({"measurementName":"Time"})", "null"},
        {"GetMeasurementDisplayRange", R"({"measurementEUID":"{6b656c76-616e-4523-8000-0000000000ed}","unitType":1})",
         "null"},
        {"GetMeasurementsRunList", "{}", "null"},
        {"GetMeasurementRunList", "{}", R"({"ConnectError":2,"ConnectErrorFunction":0})"},
        {"GetPeriodicSensorData", R"({"runNumber":1,"startIndicesMap":{},"encodeAllData":false})", "null"},
        {"EnumCalculations", R"({"calcUsesSandbox":false})", R"({"calcList":[]})"},
        {"SetMeasurementProperties", R"({"measurementEUID":"{6b656c76-616e-4523-8000-0000000000ed}",)"
                                     R"("measurementProperties":{}})", "null"},
        {"HasAnyData", "{}", "null"},
        {"LocalizeRunNames", "{}", "null"},
        {"DoThatThing", R"({"anything":[1,2]})", "true"},
    };
    for (const auto& c : cases) {
        JsonValue params;
        ASSERT_EQ(ReadJson(c.params, params), JsonReadError::None);
        const std::vector<HandlerArgs> replies = Dispatch(Request(c.method, params));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_NE(replies[0].replyText.find(std::string("\"result\":") + c.result + ","), std::string::npos)
            << c.method << ": " << replies[0].replyText;
    }
    EXPECT_EQ(log.Count(QStringLiteral("DataEngineHandler: Failed to do deferred data engine start")), 1);
}

TEST(DataEngineHandlerTimeZone, TakesWholeSecondsOfAFiniteNumberInRange)
{
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    const struct {
        JsonValue seconds;
        bool accepted;
        int offset;
    } cases[] = {
        {3600.9, true, 3600},
        {-1800.5, true, -1800},
        {"3600", false, 0},
        {std::nan(""), false, 0},
        {1e300, false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const auto& c : cases) {
        SetDateTimeTimeZone(0);
        const std::vector<HandlerArgs> replies =
            Dispatch(Request("SetTimeZoneOffset", JsonObject{{"TZOffsetSeconds", c.seconds}}));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_NE(replies[0].replyText.find(c.accepted ? "\"result\":true" : "\"result\":false"), std::string::npos)
            << replies[0].replyText;
        EXPECT_EQ(ToConfiguredZone(epoch).offsetFromUtc(), c.offset) << replies[0].replyText;
    }
    SetDateTimeTimeZone(0);
}

// A started engine whose shim and experiment controller are fakes; the
// requests take the page's road through the dispatcher.
class DataEngineHandlerEngineTest : public AppTestSupport::BackEndFixture {
protected:
    bool WithDatasheets() const override { return true; }
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        return std::make_unique<FakeEngineLibraries>(m_record);
    }

    JsonValue Ask(const std::string& method, const std::string& params = "{}")
    {
        return m_page->AskResult("DataEngineHandler", method, params);
    }

    std::shared_ptr<FakeEngineLibraries::Record> m_record = std::make_shared<FakeEngineLibraries::Record>();
};

TEST_F(DataEngineHandlerEngineTest, StartDataEngineAnswersTrueEachTimeAndStartsOnce)
{
    EXPECT_EQ(Ask("IsDataEngineStarted"), JsonValue(true));
    EXPECT_EQ(Ask("StartDataEngine"), JsonValue(true));
    EXPECT_EQ(Ask("StartDataEngine"), JsonValue(true));
    EXPECT_EQ(Ask("IsDataEngineStarted"), JsonValue(true));
    EXPECT_EQ(m_record->Calls().count(QStringLiteral("CreateLibraryShim")), 1);
    EXPECT_EQ(m_record->hardware->restores, 1);
}

TEST_F(DataEngineHandlerEngineTest, PollingTestsTheTimersBeforeItActs)
{
    EXPECT_EQ(Ask("StopPolling"), JsonValue(true));
    EXPECT_EQ(Ask("StartPolling"), JsonValue(true));
    EXPECT_EQ(Ask("StartPolling"), JsonValue(true));
    EXPECT_EQ(m_record->hardware->timerStarts, 1);
    EXPECT_EQ(m_record->hardware->timerStops, 0);
    EXPECT_EQ(Ask("StopPolling"), JsonValue(true));
    EXPECT_EQ(Ask("StopPolling"), JsonValue(true));
    EXPECT_EQ(m_record->hardware->timerStops, 1);
}

TEST_F(DataEngineHandlerEngineTest, NameFormatsChangeOnlyWithBothTemplates)
{
    const auto runName = [] {
        QString name;
        OnEngine([&] { name = Namespaces::ZNamespaceFactory::Instance()->MakeName(ZNumberedObjectID("Run", 2)); });
        return name;
    };
    const QString before = runName();
    EXPECT_EQ(Ask("SetDataSetNameFormat", R"({"RunNameFormat":"Lap %1"})"), JsonValue());
    EXPECT_EQ(runName(), before);
    EXPECT_EQ(Ask("SetDataSetNameFormat", R"({"RunNameFormat":"Lap %1","SetNameFormat":"Batch %1"})"), JsonValue());
    EXPECT_EQ(runName(), QStringLiteral("Lap 2"));

    EXPECT_EQ(Ask("SetCrossRunDataSetNameStrings", R"({"CrossRunAverageName":"Mean"})"), JsonValue());
    EXPECT_EQ(Ask("SetCrossRunDataSetNameStrings", R"({"CrossRunAverageName":"Mean","CrossRunStdDevName":"SD"})"),
              JsonValue());
    OnEngine([] {
        EXPECT_EQ(ZData::IRepository::Instance()->GetCrossRunName(), QStringLiteral("Mean"));
        EXPECT_EQ(ZData::IRepository::Instance()->GetCrossRunStandardDeviationName(), QStringLiteral("SD"));
    });
}

}  // namespace

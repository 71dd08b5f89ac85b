// What the page is told about a recorded run and about the sensors'
// measurements, through the real dispatcher, engine thread and libraries
// with the program's own datasheets and on-board sensors: the run's name in
// every answer and push that carries one, and the sensor summary, the items
// and the run lists naming the same measurements across an open and a
// reset.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "app/engine/handler/HandlerParams.h"
#include "data/values/ZNumberedObjectID.h"
#include "app/support/SavedWorkbook.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtCore/QUuid>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using AppTestSupport::MainDocumentOf;
using AppTestSupport::WriteWorkbook;
using ExperimentTestSupport::ExperimentViewModelFixture;

class RecordedRunAnswersTest : public ExperimentViewModelFixture {
protected:
    void SetUp() override
    {
        ExperimentViewModelFixture::SetUp();
        ASSERT_EQ(Ask("ApplicationService", "createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    }
    // The runs and the name templates are the process's: the next test
    // starts without this one's.
    void TearDown() override
    {
        SetRunNameFormat("!Run %1!");
        OnEngine([] { ZNumberedObjectID::ResetRegistries(); });
        ExperimentViewModelFixture::TearDown();
    }

    void SetRunNameFormat(const std::string& format)
    {
        Engine("SetDataSetNameFormat", R"({"RunNameFormat":")" + format + R"(","SetNameFormat":"!Set %1!"})");
    }

    JsonValue Engine(const std::string& method, const std::string& params = "{}")
    {
        return Ask("DataEngineHandler", method, params);
    }

    // The measurement EUIDs the sensor summary lists, in its order.
    std::vector<std::string> SummaryEuids()
    {
        std::vector<std::string> euids;
        const JsonValue summary =
            Engine("GetSensorSummary", R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":[]})");
        if (!summary.IsArray())
            return euids;
        for (const JsonValue& group : summary.AsArray())
            for (const JsonValue& measurement : group.AsObject().at("measurements").AsArray())
                euids.push_back(measurement.AsObject().at("measurementEUID").AsString());
        return euids;
    }

    // The sensor ids the sensor summary lists, each as often as listed.
    std::multiset<int> SummarySensorIds()
    {
        std::multiset<int> ids;
        const JsonValue summary =
            Engine("GetSensorSummary", R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":[]})");
        if (!summary.IsArray())
            return ids;
        for (const JsonValue& group : summary.AsArray())
            ids.insert(static_cast<int>(group.AsObject().at("sensorId").AsNumber()));
        return ids;
    }

    // Every summary EUID is a measurement the items and the run lists know,
    // and the run-number object names no other sensor measurement.
    void ExpectSummaryItemsAndRunListsAgree(const std::vector<std::string>& euids)
    {
        ASSERT_FALSE(euids.empty());
        std::string list;
        for (const std::string& euid : euids)
            list += (list.empty() ? "\"" : ",\"") + euid + "\"";
        const JsonValue items = Engine("GetMeasurementItems", R"({"measurementEUIDs":[)" + list + "]}");
        ASSERT_TRUE(items.IsArray()) << Text(items);
        ASSERT_EQ(items.AsArray().size(), euids.size()) << Text(items);
        for (std::size_t index = 0; index < euids.size(); ++index) {
            const JsonObject& item = items.AsArray()[index].AsObject();
            EXPECT_EQ(item.at("measurementEUID"), JsonValue(euids[index]));
            EXPECT_EQ(item.at("measurementType"), JsonValue(1000));
            const JsonValue runs = Engine("GetMeasurementRunList", R"({"measurementEUID":")" + euids[index] + "\"}");
            ASSERT_TRUE(runs.IsObject()) << Text(runs);
            EXPECT_EQ(runs.AsObject().count("ConnectError"), 0u) << euids[index] << " " << Text(runs);
            EXPECT_TRUE(runs.AsObject().at("RunItems").IsArray()) << Text(runs);
        }
        const JsonValue runNumbers = Engine("GetMeasurementsRunList");
        ASSERT_TRUE(runNumbers.IsObject()) << Text(runNumbers);
        const std::set<std::string> summary(euids.begin(), euids.end());
        for (const auto& [euid, numbers] : runNumbers.AsObject()) {
            const JsonValue item = Engine("GetMeasurementItems", R"({"measurementEUIDs":[")" + euid + "\"]}");
            const bool sensorMeasurement = item.IsArray() && item.AsArray().size() == 1 &&
                                           item.AsArray()[0].AsObject().at("measurementType") == JsonValue(1000);
            if (sensorMeasurement) {
                EXPECT_EQ(summary.count(euid), 1u) << euid << " has runs but is not in the summary";
            }
        }
    }

    // The run objects of the measurement; empty when it has none.
    JsonArray RunItems(const std::string& euid)
    {
        const JsonValue runs = Engine("GetMeasurementRunList", R"({"measurementEUID":")" + euid + "\"}");
        if (!runs.IsObject() || runs.AsObject().count("RunItems") == 0)
            return {};
        return runs.AsObject().at("RunItems").AsArray();
    }


    // Copies the saved workbook's main document without its columns and
    // with fresh identities for the sensors' measurements, as a workbook
    // saved elsewhere would hold; each saved EUID with its fresh one.
    static std::map<std::string, std::string> WriteWithoutDataSources(const std::string& from, const std::string& to)
    {
        QString text = MainDocumentOf(from);
        if (text.isEmpty())
            return {};
        text.remove(QRegularExpression(QStringLiteral(R"(<DataSource\b[^>]*?(/>|>.*?</DataSource>))"),
                                       QRegularExpression::DotMatchesEverythingOption));
        if (text.contains(QStringLiteral("<DataSource ")))
            return {};
        std::map<std::string, std::string> fresh;
        const QRegularExpression measurement(QStringLiteral(R"re(<Measurement [^>]*?EUID="(\{[^}]+\})")re"));
        for (QRegularExpressionMatch match = measurement.match(text); match.hasMatch();
             match = measurement.match(text, match.capturedEnd())) {
            const QString euid = QUuid::createUuid().toString();
            fresh[match.captured(1).toStdString()] = euid.toStdString();
            text.replace(match.capturedStart(1), match.capturedLength(1), euid);
        }
        if (!WriteWorkbook(to, text))
            return {};
        return fresh;
    }
};

// The run takes its name from the page's run template; without one it still
// gets the numbered default.
TEST_F(RecordedRunAnswersTest, ARecordedRunIsNamedInItsPushItsRunListsAndTheExportTitles)
{
    const struct {
        const char* format;
        const char* prefix;
    } cases[] = {{"Take %1", "Take "}, {"", "!Run "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        SetRunNameFormat(c.format);
        const std::size_t from = ScriptCount();
        const int run = RecordRun();
        ASSERT_GE(run, 1);
        const std::string name = c.prefix + std::to_string(run) + (*c.format == 0 ? "!" : "");

        const auto events = Events(from);
        const auto created = std::find_if(events.begin(), events.end(), [](const AppTestSupport::DecodedEvent& event) {
            return event.name == "RunCreated";
        });
        ASSERT_NE(created, events.end());
        EXPECT_EQ(created->body.at("RunNumber"), JsonValue(run));
        EXPECT_EQ(Text(created->body.at("RunName")), Text(JsonValue(name)));

        const std::vector<std::string> euids = SummaryEuids();
        ASSERT_FALSE(euids.empty());
        const JsonValue runNumbers = Engine("GetMeasurementsRunList");
        ASSERT_TRUE(runNumbers.IsObject()) << Text(runNumbers);
        for (const std::string& euid : euids) {
            const JsonArray& numbers = runNumbers.AsObject().at(euid).AsArray();
            EXPECT_NE(std::find(numbers.begin(), numbers.end(), JsonValue(run)), numbers.end()) << euid;
            const JsonArray runs = RunItems(euid);
            ASSERT_FALSE(runs.empty()) << euid;
            EXPECT_EQ(Text(runs.back()), Text(JsonObject{{"DataColor", runs.back().AsObject().at("DataColor")},
                                                         {"DataGroup", 1},
                                                         {"DataSymbol", run},
                                                         {"RunName", name},
                                                         {"RunNumber", run}}))
                << euid;
        }

        const std::string path = FilePath("run" + std::to_string(run) + ".csv");
        ASSERT_EQ(Ask("ApplicationService", "exportData", R"({"sourceFilePath":")" + path + "\"}"), JsonValue(true));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return file.exists() && file.size() > 0; }, 5000));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString titles = QTextStream(&file).readLine();
        EXPECT_TRUE(titles.contains(QStringLiteral("Temperature (°C) ") + QString::fromStdString(name)))
            << titles.toStdString();
    }
}

TEST_F(RecordedRunAnswersTest, TheSummaryItemsAndRunListsNameTheSameMeasurementsAcrossAnOpenAndAReset)
{
    const std::string saved = FilePath("with-sensors.vrlab");
    const std::vector<std::string> before = SummaryEuids();
    ExpectSummaryItemsAndRunListsAgree(before);
    ASSERT_EQ(Ask("ApplicationService", "save", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));
    // A workbook whose Hardware section names the sensors under other
    // measurement EUIDs but that holds no columns for them.
    const std::string withoutColumns = FilePath("without-sensor-columns.vrlab");
    const std::map<std::string, std::string> fresh = WriteWithoutDataSources(saved, withoutColumns);
    std::vector<std::string> renamed;
    for (const std::string& euid : before) {
        ASSERT_EQ(fresh.count(euid), 1u) << euid;
        renamed.push_back(fresh.at(euid));
    }

    ASSERT_EQ(Ask("ApplicationService", "resetSubsystems", "{}"), JsonValue(true));
    ASSERT_TRUE(m_page->WaitEvent("SubsytemReset", 5000).has_value());
    const std::vector<std::string> afterReset = SummaryEuids();
    ExpectSummaryItemsAndRunListsAgree(afterReset);

    const struct {
        std::string workbook;
        std::vector<std::string> euids;
    } opened[] = {{saved, before}, {withoutColumns, renamed}};
    for (const auto& open : opened) {
        SCOPED_TRACE(open.workbook);
        ASSERT_EQ(Ask("ApplicationService", "open", R"({"sourceFilePath":")" + open.workbook + "\"}"),
                  JsonValue(true));
        const std::vector<std::string> afterOpen = SummaryEuids();
        EXPECT_EQ(afterOpen, open.euids) << "the sensors' measurements take the workbook's EUIDs";
        ExpectSummaryItemsAndRunListsAgree(afterOpen);

        // A recording after the open is recorded under the summary's EUIDs.
        const int run = RecordRun();
        ASSERT_GE(run, 1);
        const JsonValue runNumbers = Engine("GetMeasurementsRunList");
        ASSERT_TRUE(runNumbers.IsObject()) << Text(runNumbers);
        for (const std::string& euid : SummaryEuids()) {
            ASSERT_EQ(runNumbers.AsObject().count(euid), 1u) << euid;
            EXPECT_EQ(Text(runNumbers.AsObject().at(euid)), Text(JsonArray{run})) << euid;
        }
    }
}

// The computer's own sensors are there whatever the opened workbook held:
// one without a Hardware section, one saved where there are none, the
// program's own save with its Hardware section removed, and saves whose
// element of the computer's sensors is damaged or partial; a recording
// follows each open, also of a workbook that saved no recording settings.
TEST_F(RecordedRunAnswersTest, TheBuiltInSensorsStayAfterOpeningAWorkbookWithoutThem)
{
    // As the program selects at start: its own sensors are supported.
    Engine("SetSupportedSensorInterfaceTypes", R"({"supportedSensorInterfaceTypes":2})");
    const std::size_t builtIn = SummaryEuids().size();
    ASSERT_GT(builtIn, 0u);
    const std::multiset<int> builtInIds = SummarySensorIds();
    ASSERT_EQ(std::set<int>(builtInIds.begin(), builtInIds.end()).size(), builtInIds.size());
    const std::string saved = FilePath("saved.vrlab");
    ASSERT_EQ(Ask("ApplicationService", "save", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));
    const QString text = MainDocumentOf(saved);
    ASSERT_FALSE(text.isEmpty());
    auto without = [&text](const QString& pattern) {
        QString changed = text;
        changed.remove(QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption));
        return changed;
    };
    const QString noOnBoard = without(QStringLiteral(R"(<Interface [^>]*Type="23"[^>]*>.*?</Interface>)"));
    const QString noHardware = without(QStringLiteral(R"(<Hardware\b[^>]*(/>|>.*?</Hardware>))"));
    ASSERT_NE(noOnBoard, text);
    ASSERT_TRUE(noOnBoard.contains(QStringLiteral("<Hardware")));
    ASSERT_FALSE(noHardware.contains(QStringLiteral("<Hardware")));
    // The save with its element of the computer's sensors edited.
    const QRegularExpressionMatch onBoard =
        QRegularExpression(QStringLiteral(R"(<Interface [^>]*Type="23"[^>]*>.*?</Interface>)"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(text);
    ASSERT_TRUE(onBoard.hasMatch());
    auto withOnBoard = [&text, &onBoard](const QString& pattern, const QString& replacement) {
        QString element = onBoard.captured(0);
        element.replace(QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption), replacement);
        EXPECT_NE(element, onBoard.captured(0)) << pattern.toStdString();
        return QString(text).replace(onBoard.capturedStart(0), onBoard.capturedLength(0), element);
    };
    // Attributes come in no fixed order.
    const QString channel = QStringLiteral(R"(<Channel\b[^>/]*\sIndex="%1"[^>/]*(/>|>.*?</Channel>))");

    const struct {
        const char* file;
        QString main;
    } workbooks[] = {{"minimal.vrlab", QStringLiteral("<QuarvoSuiteApplication/>")},
                     {"no-built-in-sensors.vrlab", noOnBoard},
                     {"no-hardware-section.vrlab", noHardware},
                     {"no-built-in-channels.vrlab", withOnBoard(channel.arg(QStringLiteral(R"(\d+)")), QString())},
                     {"one-built-in-channel.vrlab", withOnBoard(channel.arg(QStringLiteral("[1-9]")), QString())},
                     {"bad-channel-index.vrlab", withOnBoard(QStringLiteral(R"((<Channel\b[^>]*\s)Index="3")"),
                                                             QStringLiteral(R"(\1Index="9")"))},
                     {"unknown-built-in-sensor.vrlab", withOnBoard(QStringLiteral(R"((<Sensor\b[^>]*\s)ID="2013")"),
                                                                   QStringLiteral(R"(\1ID="99999")"))}};
    for (const auto& workbook : workbooks) {
        SCOPED_TRACE(workbook.file);
        const std::string path = FilePath(workbook.file);
        ASSERT_TRUE(WriteWorkbook(path, workbook.main));
        ASSERT_EQ(Ask("ApplicationService", "open", R"({"sourceFilePath":")" + path + "\"}"), JsonValue(true));
        const std::vector<std::string> euids = SummaryEuids();
        EXPECT_EQ(euids.size(), builtIn);
        EXPECT_EQ(SummarySensorIds(), builtInIds);
        ExpectSummaryItemsAndRunListsAgree(euids);
        const int run = RecordRun();
        ASSERT_GE(run, 1);
        const JsonValue runNumbers = Engine("GetMeasurementsRunList");
        ASSERT_TRUE(runNumbers.IsObject()) << Text(runNumbers);
        for (const std::string& euid : euids)
            EXPECT_EQ(runNumbers.AsObject().count(euid), 1u) << euid << " recorded nothing";
    }
}

// A sensor the workbook keeps off every interface (a parked one) comes first
// in the manager's whole list; the page's default measurement and its
// measurement list walk the interfaces, in channel order.
TEST_F(RecordedRunAnswersTest, ParkedSensorsAreNotTakenForTheInterfacesSensors)
{
    const std::string saved = FilePath("saved.vrlab");
    ASSERT_EQ(Ask("ApplicationService", "save", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));
    // The temperature sensor once more, parked, under identities of its own.
    QString text = MainDocumentOf(saved);
    ASSERT_FALSE(text.isEmpty());
    const QRegularExpressionMatch sensor =
        QRegularExpression(QStringLiteral(R"(<Sensor [^>]*ID="2013"[^>]*>.*?</Sensor>)"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(text);
    ASSERT_TRUE(sensor.hasMatch());
    QString parked = sensor.captured(0).replace(QStringLiteral("000000002013"), QStringLiteral("00000000a013"));
    parked.replace(QRegularExpression(QStringLiteral(R"(<Measurement EUID="\{[^}]+\})")),
                   QStringLiteral(R"(<Measurement EUID="{6b656c76-616e-4523-8000-00000000b013})"));
    ASSERT_TRUE(text.contains(QStringLiteral("<UnconnectedSensor/>")));
    text.replace(QStringLiteral("<UnconnectedSensor/>"),
                 QStringLiteral("<UnconnectedSensor>") + parked + QStringLiteral("</UnconnectedSensor>"));
    const std::string withParked = FilePath("parked.vrlab");
    ASSERT_TRUE(WriteWorkbook(withParked, text));
    ASSERT_EQ(Ask("ApplicationService", "open", R"({"sourceFilePath":")" + withParked + "\"}"), JsonValue(true));

    const std::vector<std::string> euids = SummaryEuids();
    ASSERT_FALSE(euids.empty());
    const JsonValue first = Engine("GetFirstDefaultSensorMeasurement", R"({"includeDisconnectedSensors":true})");
    ASSERT_TRUE(first.IsObject()) << Text(first);
    const std::set<std::string> summary(euids.begin(), euids.end());
    EXPECT_EQ(summary.count(first.AsObject().at("measurementEUID").AsString()), 1u) << Text(first);
    EXPECT_EQ(Text(first).find("00000000b013"), std::string::npos) << Text(first);
    const JsonValue list = Engine("UpdateMeasurementListForSensors",
                                  R"({"selectedState":{"measList":[],"sensorList":[]}})");
    ASSERT_TRUE(list.IsObject()) << Text(list);
    const JsonArray& measurements = list.AsObject().at("measList").AsArray();
    ASSERT_FALSE(measurements.empty());
    for (const JsonValue& measurement : measurements)
        EXPECT_EQ(summary.count(measurement.AsObject().at("measEUID").AsString()), 1u) << Text(list);
    EXPECT_EQ(Text(list).find("00000000b013"), std::string::npos) << Text(list);
}

}  // namespace

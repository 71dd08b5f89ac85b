// The user's roads walked at random over the real engine thread, the real
// libraries and the page's own requests, with the built-in sensors and a
// sensor-bus adapter on the simulated USB bus. The walk keeps its own model
// of what the user has (the runs recorded and not deleted, with the samples
// the simulated devices gave; the values typed; the staged files with their
// bytes) and after every step checks what a user counts on:
//   1. every run of the model reads back with its samples, and every typed
//      value through the table;
//   2. the sensor summary lists no EUID twice, and the five built-in sensors;
//   3. every request got exactly one reply;
//   4. a save that answered true gives the model back when opened, and a
//      request that answered false left every file as it was.
// A failure is shrunk to the shortest list of the drawn steps that still
// fails and printed with what replays it:
//   kelvane_app_tests --gtest_filter=UserRoadWalk.* --seed N --steps M [--keep i,j,...]
#include "app/viewmodels/experiment/BusAdapterFixture.h"
#include "app/walk/WalkSteps.h"

#include "app/bridge/workbook/WorkbookStaging.h"
#include "data/values/ZNumberedObjectID.h"
#include "platform/zip/ZipArchiveReader.h"
#include "platform/zip/ZipEntryNames.h"
#include "sim/page/DemoScript.h"
#include "sim/page/SessionChecks.h"
#include "support/ZipTestArchive.h"

#include <QtCore/QDirIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

namespace UserRoadWalk {

namespace {

constexpr int kGateTimerId = 23050;
constexpr int kTimerPort = 1;
constexpr int kBusSensorPort = 0;
constexpr double kRate = 10.0;
constexpr double kPeriod = 1.0 / kRate;
constexpr int kBuiltInSensors[] = {2012, 2013, 2014, 2015, 2017};
constexpr int kTemperatureSensor = 2013;
constexpr int kLightSensor = 2015;
constexpr int kPlotWidth = 1000;
constexpr int kPlotHeight = 500;

// The gate timer plugs into the adapter's second port; its second
// measurement is shown in timing configuration 1 only. A photogate timer
// times gate events and the experiment's clock never follows it; the
// simulated adapter streams no samples, and a clock that followed one of its
// sensors would never move.
constexpr char kGateTimerDatasheet[] = R"(    <Sensor ID="23050" Tag="GateTimer" NumInputs="1" IsPhotogateTimer="1" DefaultRate="10Hz" MaxRate="1000Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="1" Type="RawAnalog" DataSize="2" UKTimingMask="2" MeasType="Time"/>
    </Sensor>
)";

// The names a staged file takes: plain ones, ones the archive maps, and one
// that is never written (the missing source).
const QString kStagedNames[] = {QStringLiteral("plot.txt"), QStringLiteral("notes 2.txt"),
                                QStringLiteral("ratio:1.txt"), QStringLiteral("left\\right.txt")};
const QString kMissingName = QStringLiteral("missing.txt");

const JsonValue* Member(const JsonValue& value, const char* key)
{
    return KelvanePage::MemberOf(value, key);
}

bool IsTrue(const JsonValue& value)
{
    return value.IsBool() && value.AsBool();
}

bool ReturnsTrue(const JsonValue& value, const char* key)
{
    const JsonValue* member = Member(value, key);
    return member != nullptr && IsTrue(*member);
}

std::string TextMember(const JsonValue& value, const char* key)
{
    const JsonValue* member = Member(value, key);
    return member != nullptr && member->IsString() ? member->AsString() : std::string();
}

// What the simulated built-in sensors give at time t of their series.
std::optional<double> BuiltInSignal(int sensorId, double t)
{
    if (sensorId == kTemperatureSensor)
        return 20.0 + 5.0 * std::sin(2.0 * std::numbers::pi * 0.2 * t);
    if (sensorId == kLightSensor)
        return 1000.0 + 200.0 * std::sin(2.0 * std::numbers::pi * 0.1 * t);
    return std::nullopt;
}

// ---- The model ----

struct RunModel {
    int number = 0;
    // The built-in measurements' values by EUID, as the run was read when
    // it ended (checked against the signals where the test knows them).
    std::map<std::string, std::vector<double>> values;
    // The temperature's EUID, for the graph.
    std::string temperature;
};

// The values typed into one data set of a column, by row.
using TypedSet = std::map<int, double>;

struct TypedColumn {
    std::string columnId;
    std::string euid;
    bool runTracked = false;
    // By run for a run-tracked column, whose values belong to their run;
    // else the column's one set. The table shows the latest.
    std::map<int, TypedSet> sets;

    // The set the table shows and types into; null when the column has none.
    TypedSet* Shown() { return sets.empty() ? nullptr : &sets.rbegin()->second; }
    const TypedSet* Shown() const { return sets.empty() ? nullptr : &sets.rbegin()->second; }
    int ShownRun() const { return sets.empty() ? 0 : sets.rbegin()->first; }
};

struct Model {
    std::vector<RunModel> runs;
    std::string tableId;
    std::vector<TypedColumn> columns;
    // Below the workbook's images folder, by relative name.
    std::map<QString, QByteArray> files;
};

QString ImagesFolder()
{
    return WorkbookStaging::EpubFolder(WorkbookStaging::WorkbookFolderName()) + QStringLiteral("/images/");
}

// Every file below the folder with its bytes, by path relative to it.
std::map<QString, QByteArray> FilesBelow(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

// ---- The back end the walk runs over ----

class WalkBackEnd final : public ExperimentTestSupport::BusAdapterFixture {
public:
    void TestBody() override {}

    // False when the back end did not come up.
    bool Start()
    {
        SetUp();
        if (testing::Test::HasFatalFailure())
            return false;
        m_files = std::make_unique<QTemporaryDir>();
        // The fixture's own requests are answered already.
        m_scanned = m_page->Scripts().size();
        const std::optional<JsonValue> staged =
            Request("ApplicationService", "createStagingArea", R"({"clearExistingStaging":true})");
        return staged && IsTrue(*staged);
    }
    void Stop()
    {
        OnEngine([] { ZNumberedObjectID::ResetRegistries(); });
        TearDown();
    }

    // Takes the step; the log line says what it did. The failure of the
    // first promise it broke, empty when every one held.
    std::string Take(int index, const Step& step, std::string& log)
    {
        m_index = index;
        m_failure.clear();
        m_log.str({});
        Act(step);
        if (m_failure.empty())
            CheckPromises();
        log = m_log.str();
        return m_failure;
    }

protected:
    void PrepareResources() override
    {
        BusAdapterFixture::PrepareResources();
        ASSERT_TRUE(ExperimentTestSupport::EditDatasheets(SensorsFolder(), [](QString& text) {
            const int sensorsEnd = text.indexOf(QStringLiteral("  </Sensors>"));
            if (sensorsEnd < 0)
                return false;
            text.insert(sensorsEnd, QString::fromLatin1(kGateTimerDatasheet));
            return true;
        }));
        ASSERT_TRUE(SupportSensors(QString::number(kGateTimerId)));
    }

private:
    void Fail(const std::string& promise, const std::string& what)
    {
        if (m_failure.empty())
            m_failure = promise + ": " + what;
    }

    // One request of the page; nothing, and the failure, when no reply came.
    std::optional<JsonValue> Request(const std::string& object, const std::string& method, const std::string& params)
    {
        const std::string id = "walk-" + std::to_string(++m_sent);
        m_page->Send(AppTestSupport::RequestText(id, object, method, params));
        m_awaited.insert(id);
        const std::optional<AppTestSupport::DecodedReply> reply = m_page->WaitReply(id, 10000);
        if (!reply) {
            Fail("3 (one reply each)", method + " " + params + " got no reply");
            return std::nullopt;
        }
        return reply->result;
    }
    JsonValue Engine(const std::string& method, const std::string& params = "{}")
    {
        return Request("DataEngineHandler", method, params).value_or(JsonValue());
    }
    JsonValue View(const std::string& id, const std::string& members)
    {
        return Request("ViewModelHandler", "ViewModelRequest", R"({"ViewModelID":")" + id + "\"," + members + "}")
            .value_or(JsonValue());
    }
    JsonValue Experiment(const std::string& members) { return View(m_id, members); }
    std::string CreateView(int type)
    {
        const JsonValue created =
            Request("ViewModelHandler", "CreateViewModel", R"({"Type":)" + std::to_string(type) + "}")
                .value_or(JsonValue());
        return TextMember(created, "ViewModelID");
    }

    // ---- The steps ----
    void Act(const Step& step)
    {
        switch (step.act) {
        case Act::Record: Record(step); break;
        case Act::StopWhenIdle: StopWhenIdle(); break;
        case Act::DeleteRun: DeleteRun(step); break;
        case Act::ResetHardware: ResetHardware(); break;
        case Act::PlugAdapter: PlugTheAdapter(); break;
        case Act::UnplugAdapter: UnplugTheAdapter(); break;
        case Act::TakeSensor: TakeSensor(step); break;
        case Act::PutSensorBack: PutTheSensorBack(step); break;
        case Act::HideTiming: SetTiming(false); break;
        case Act::ShowTiming: SetTiming(true); break;
        case Act::NewColumn: NewColumn(step); break;
        case Act::Type: TypeValue(step); break;
        case Act::ReadGraph: ReadGraph(step); break;
        case Act::WriteFile: WriteFile(step); break;
        case Act::CopyFile: Transfer(step, "copy"); break;
        case Act::MoveFile: Transfer(step, "move"); break;
        case Act::Save: Save(); break;
        case Act::OpenLastSave: OpenLastSave(); break;
        case Act::OpenMinimal: OpenMinimal(); break;
        case Act::ResetSubsystems: ResetSubsystems(); break;
        case Act::Export: Export(); break;
        }
    }

    // A condition on the experiment's time as the page's options give it;
    // a start condition carries its pre-recording keys too.
    static std::string TimeCondition(bool enabled, double seconds, bool start)
    {
        std::ostringstream text;
        text << R"({"Enabled":)" << (enabled ? "true" : "false")
             << R"(,"Type":0,"TriggerMode":2,"MeasurementEUID":"","Threshold":{"Value":)" << seconds
             << R"(,"UnitType":256})" << (start ? R"(,"PreRecordTime":0,"TriggerOnSensor":false})" : "}");
        return text.str();
    }

    // The built-in sensors' measurements by EUID, with their sensor's id,
    // as the summary lists them now.
    std::map<std::string, int> BuiltInMeasurements()
    {
        std::map<std::string, int> measurements;
        const JsonValue summary =
            Engine("GetSensorSummary", R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":[]})");
        if (!summary.IsArray())
            return measurements;
        for (const JsonValue& sensor : summary.AsArray()) {
            const std::optional<double> id = KelvanePage::NumberMember(sensor, "sensorId");
            const JsonValue* list = Member(sensor, "measurements");
            if (!id || list == nullptr || !list->IsArray() ||
                std::find(std::begin(kBuiltInSensors), std::end(kBuiltInSensors), static_cast<int>(*id)) ==
                    std::end(kBuiltInSensors))
                continue;
            for (const JsonValue& measurement : list->AsArray())
                measurements[TextMember(measurement, "measurementEUID")] = static_cast<int>(*id);
        }
        return measurements;
    }

    // Advances the simulated clock in data polls of 50 ms for that long, or
    // until the controller is idle when told.
    void Advance(double seconds, bool untilIdle)
    {
        for (double now = 0.0; now < seconds - 1e-9; now += 0.05) {
            bool idle = false;
            OnEngine([&] {
                m_clock.AdvanceMilliseconds(50.0);
                QuarvoHardware::Instance()->PollForData();
                idle = ZExperimentControl::Instance()->IsIdle();
            });
            if (untilIdle && idle)
                break;
        }
        TestSupport::ProcessEventsFor(5);
    }

    void Record(const Step& step)
    {
        const double seconds = 1.0 + 0.1 * (step.a % 11);
        const bool stopCondition = step.b % 2 == 1;
        const double delay = step.b % 4 >= 2 ? 0.1 * (3 + step.c % 8) : 0.0;
        m_log << "record " << seconds << " s" << (stopCondition ? " to a stop condition" : " then stop");
        if (delay > 0)
            m_log << ", starting after " << delay << " s";
        const std::map<std::string, int> builtIn = BuiltInMeasurements();
        const std::string start =
            R"("Function":3,"RunningCode":false,"RemoteRecording":false,"SamplingOptions":)"
            R"({"CommonSampleRate":{"Value":10,"UnitType":7936},"RecordingMode":1,"UseCommonSampleRate":true,)"
            R"("TargetSensor":"","StartCondition":)" +
            TimeCondition(delay > 0, delay, true) + R"(,"StopCondition":)" + TimeCondition(stopCondition, seconds, false) +
            R"(,"SensorsSamplingOptions":{}})";
        const std::size_t scriptsBefore = m_page->Scripts().size();
        const JsonValue started = Experiment(start);
        if (!ReturnsTrue(started, "isSamplingStarted")) {
            Fail("1 (runs read back)", "code 3 did not start: " + Text(started));
            return;
        }
        const int run = static_cast<int>(KelvanePage::NumberMember(started, "RunNumber").value_or(0));
        if (stopCondition) {
            Advance(delay + seconds + 0.5, true);
        } else {
            Advance(delay + seconds, false);
            const JsonValue stopped = Experiment(R"("Function":4)");
            if (!ReturnsTrue(stopped, "isSamplingStopped"))
                Fail("1 (runs read back)", "code 4 did not stop: " + Text(stopped));
        }
        const std::optional<AppTestSupport::DecodedEvent> ended = WaitEventFrom(scriptsBefore, "RecordingStopped");
        if (!ended) {
            Fail("1 (runs read back)", "no RecordingStopped");
            return;
        }
        if (ended->body.count("RunDeleted") == 0 || IsTrue(ended->body.at("RunDeleted")) ||
            KelvanePage::NumberMember(JsonValue(ended->body), "RecordingError").value_or(-1) != 0) {
            Fail("1 (runs read back)", "the run ended with " + Text(JsonValue(ended->body)));
            return;
        }
        m_log << ": run " << run;
        RunModel recorded;
        recorded.number = run;
        KelvanePage::ReadRun read;
        if (!ReadRun(run, read))
            return;
        // The stop condition's last sample is the first at or past its time;
        // a stop by hand ends with the poll it came after.
        const int expected = static_cast<int>(std::lround(seconds * kRate)) + (stopCondition ? 1 : 0);
        for (const auto& [euid, sensorId] : builtIn) {
            const auto column = read.find(euid);
            if (column == read.end()) {
                Fail("1 (runs read back)", "run " + std::to_string(run) + " has no block for " + euid);
                return;
            }
            const std::vector<double>& values = column->second.values;
            if (std::abs(static_cast<int>(values.size()) - expected) > 1) {
                Fail("1 (runs read back)", "run " + std::to_string(run) + " holds " + std::to_string(values.size()) +
                                               " samples of " + euid + ", not about " + std::to_string(expected));
                return;
            }
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::optional<double> signal =
                    BuiltInSignal(sensorId, delay + static_cast<double>(i) * kPeriod);
                if (signal && std::abs(*signal - values[i]) > 1e-9 * std::max(1.0, std::abs(*signal))) {
                    Fail("1 (runs read back)", "run " + std::to_string(run) + " sample " + std::to_string(i) +
                                                   " of sensor " + std::to_string(sensorId) + " is " +
                                                   std::to_string(values[i]) + ", the device gave " +
                                                   std::to_string(*signal));
                    return;
                }
            }
            recorded.values[euid] = values;
            if (sensorId == kTemperatureSensor && recorded.temperature.empty())
                recorded.temperature = euid;
        }
        m_model.runs.push_back(std::move(recorded));
        // Each run-tracked column joins the run with a copy of its latest
        // data set, unless it made that run's set already.
        for (TypedColumn& column : m_model.columns)
            if (column.runTracked && column.sets.count(run) == 0)
                column.sets[run] = column.Shown() != nullptr ? *column.Shown() : TypedSet();
    }

    std::optional<AppTestSupport::DecodedEvent> WaitEventFrom(std::size_t first, const std::string& name)
    {
        std::optional<AppTestSupport::DecodedEvent> found;
        TestSupport::ProcessEventsUntil(
            [&] {
                for (const std::string& script : m_page->ScriptsFrom(first)) {
                    std::optional<AppTestSupport::DecodedEvent> event = AppTestSupport::DecodeEventScript(script);
                    if (event && event->name == name) {
                        found = std::move(event);
                        return true;
                    }
                }
                return false;
            },
            5000);
        return found;
    }

    // The run's blocks as "GetPeriodicSensorData" gives them all at once.
    bool ReadRun(int run, KelvanePage::ReadRun& read)
    {
        const JsonValue result = Engine("GetPeriodicSensorData", R"({"runNumber":)" + std::to_string(run) +
                                                                     R"(,"startIndicesMap":{},"encodeAllData":true})");
        std::string error;
        if (!KelvanePage::DecodeSensorBlocks(result, read, error)) {
            Fail("1 (runs read back)", "run " + std::to_string(run) + " reads " + error);
            return false;
        }
        return true;
    }

    void StopWhenIdle()
    {
        const JsonValue stopped = Experiment(R"("Function":4)");
        if (ReturnsTrue(stopped, "isSamplingStopped"))
            Fail("1 (runs read back)", "a stop with nothing recording answered " + Text(stopped));
    }

    void DeleteRun(const Step& step)
    {
        if (m_model.runs.empty()) {
            m_log << "no run to delete";
            return;
        }
        const std::size_t which = step.a % m_model.runs.size();
        const int run = m_model.runs[which].number;
        m_log << "delete run " << run;
        const JsonValue deleted = Engine("DeleteNonProtectedUEDRuns", R"({"runNumber":)" + std::to_string(run) +
                                                                          R"(,"highestRunNumber":)" +
                                                                          std::to_string(run) + "}");
        if (!IsTrue(deleted)) {
            Fail("1 (runs read back)", "deleting run " + std::to_string(run) + " answered " + Text(deleted));
            return;
        }
        m_model.runs.erase(m_model.runs.begin() + static_cast<std::ptrdiff_t>(which));
        // A run-tracked column's data set of the run goes with it; when one
        // is left with none, each gets a fresh first one.
        bool oneLeftEmpty = false;
        for (TypedColumn& column : m_model.columns)
            if (column.runTracked) {
                column.sets.erase(run);
                oneLeftEmpty = oneLeftEmpty || column.sets.empty();
            }
        for (TypedColumn& column : m_model.columns)
            if (column.runTracked && oneLeftEmpty)
                column.sets.try_emplace(1);
    }

    void ResetHardware()
    {
        m_log << "reset hardware";
        Experiment(R"("Function":12)");
        FindTheAdapterAgain();
    }

    void PlugTheAdapter()
    {
        if (m_key != 0) {
            m_log << "the adapter is plugged already";
            return;
        }
        m_log << "plug the adapter";
        PlugAdapter({TestSupport::kBusSensorId, kGateTimerId});
        m_inPort = {true, true};
    }
    void UnplugTheAdapter()
    {
        if (m_key == 0) {
            m_log << "no adapter to unplug";
            return;
        }
        m_log << "unplug the adapter";
        UnplugAdapter();
    }
    void TakeSensor(const Step& step)
    {
        const int port = static_cast<int>(step.a % 2);
        if (m_key == 0 || !m_inPort[static_cast<std::size_t>(port)]) {
            m_log << "no sensor in port " << port;
            return;
        }
        m_log << "take the sensor out of port " << port;
        TakeSensorFromPort(port);
        m_inPort[static_cast<std::size_t>(port)] = false;
    }
    void PutTheSensorBack(const Step& step)
    {
        const int port = static_cast<int>(step.a % 2);
        if (m_key == 0 || m_inPort[static_cast<std::size_t>(port)]) {
            m_log << "port " << port << " is not free";
            return;
        }
        m_log << "put the sensor back into port " << port;
        PutSensorBack(port, port == kTimerPort ? kGateTimerId : TestSupport::kBusSensorId);
        m_inPort[static_cast<std::size_t>(port)] = true;
    }

    void SetTiming(bool shown)
    {
        if (m_key == 0 || !m_inPort[kTimerPort]) {
            m_log << "no gate timer";
            return;
        }
        const std::string sensor = TimerSensorEuid();
        if (sensor.empty()) {
            Fail("2 (the summary)", "the gate timer in its port is not in the summary: " +
                                        Text(Engine("GetSensorSummary", R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":[]})")));
            return;
        }
        m_log << (shown ? "show" : "hide") << " the gate timer's timing measurement";
        const JsonValue set = Request("SensorHandler", "setTimerProperties",
                                      R"({"sensorEUID":")" + sensor + R"(","timerVariables":[],"timerType":)" +
                                          std::to_string(kGateTimerId) + R"(,"UKTimingConfiguration":[0,)" +
                                          (shown ? "1" : "0") + ",1]}")
                                  .value_or(JsonValue());
        if (!IsTrue(set))
            Fail("2 (the summary)", "the timing configuration answered " + Text(set));
    }
    std::string TimerSensorEuid()
    {
        const JsonValue summary =
            Engine("GetSensorSummary", R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":[]})");
        if (!summary.IsArray())
            return {};
        for (const JsonValue& sensor : summary.AsArray())
            if (KelvanePage::NumberMember(sensor, "sensorId") == kGateTimerId && ReturnsTrue(sensor, "isConnected"))
                return TextMember(sensor, "sensorEUID");
        return {};
    }

    // The user's table, made when there is none.
    bool EnsureTable()
    {
        if (!m_model.tableId.empty())
            return true;
        m_model.tableId = CreateView(4);
        if (m_model.tableId.empty())
            Fail("1 (typed values)", "no table was made");
        return !m_model.tableId.empty();
    }

    void NewColumn(const Step& step)
    {
        if (!EnsureTable())
            return;
        const bool runTracked = step.a % 2 == 1;
        const std::size_t index = m_model.columns.size();
        const JsonValue added = View(m_model.tableId, R"("Function":1,"ColumnIndex":)" + std::to_string(index));
        const std::string columnId = TextMember(added, "ColumnID");
        if (columnId.empty()) {
            Fail("1 (typed values)", "code 1 answered " + Text(added));
            return;
        }
        const JsonValue made =
            View(m_model.tableId, R"("Function":15,"ColumnID":")" + columnId +
                                      R"(","MeasurementName":"","UnitName":"","IsRunTracked":)" +
                                      (runTracked ? "true" : "false") + R"(,"FirstSetName":""})");
        TypedColumn column;
        column.columnId = columnId;
        column.euid = TextMember(made, "MeasurementEUID");
        column.runTracked = runTracked;
        const int run = static_cast<int>(KelvanePage::NumberMember(made, "RunNumber").value_or(0));
        // A run-tracked column starts with an empty data set for every run,
        // and shows the latest; without a run it makes one.
        if (runTracked)
            for (const RunModel& recorded : m_model.runs)
                column.sets.try_emplace(recorded.number);
        column.sets.try_emplace(run);
        if (column.ShownRun() != run) {
            Fail("1 (typed values)", "code 15 answered run " + std::to_string(run) + " where the latest run is " +
                                         std::to_string(column.ShownRun()));
            return;
        }
        if (column.euid.empty()) {
            Fail("1 (typed values)", "code 15 answered " + Text(made));
            return;
        }
        m_log << "new " << (runTracked ? "run-tracked " : "") << "column " << index << " (set " << run << ")";
        m_model.columns.push_back(std::move(column));
    }

    void TypeValue(const Step& step)
    {
        if (m_model.columns.empty()) {
            m_log << "no column to type into";
            return;
        }
        const std::size_t index = step.a % m_model.columns.size();
        TypedColumn& column = m_model.columns[index];
        // The next row below the last one may be typed, or one already there.
        TypedSet* shown = column.Shown();
        const int rows = shown == nullptr || shown->empty() ? 0 : shown->rbegin()->first + 1;
        const int row = static_cast<int>(step.b % static_cast<unsigned>(rows + 1));
        const double value = static_cast<double>(step.c) / 4.0;
        std::ostringstream text;
        text << value;
        m_log << "type " << text.str() << " into column " << index << " row " << row;
        const JsonValue written = View(m_model.tableId, R"("Function":7,"ColumnID":")" + column.columnId +
                                                            R"(","DataIndex":)" + std::to_string(row) +
                                                            R"(,"StringValue":")" + text.str() +
                                                            R"(","SetAsNumber":true)");
        // Without a data set the write is refused (error 2) and stores
        // nothing; a run-tracked column's goes into the latest run's.
        const int expected = shown == nullptr ? 2 : 0;
        const bool intoTheRun = shown == nullptr || !column.runTracked ||
                                KelvanePage::NumberMember(written, "RunNumber") == column.ShownRun();
        if (KelvanePage::NumberMember(written, "dataError").value_or(-1) != expected || !intoTheRun) {
            Fail("1 (typed values)", "code 7 into a column " +
                                         (shown == nullptr ? std::string("without data set")
                                                           : "showing run " + std::to_string(column.ShownRun())) +
                                         " answered " + Text(written));
            return;
        }
        if (shown != nullptr)
            (*shown)[row] = value;
    }

    void ReadGraph(const Step& step)
    {
        std::vector<const RunModel*> runs;
        for (const RunModel& run : m_model.runs)
            if (!run.temperature.empty() && run.values.at(run.temperature).size() >= 4)
                runs.push_back(&run);
        if (runs.empty()) {
            m_log << "no run to graph";
            return;
        }
        const RunModel& run = *runs[step.a % runs.size()];
        const std::vector<double>& values = run.values.at(run.temperature);
        m_log << "graph the temperature of run " << run.number;
        const std::size_t made = m_page->Scripts().size();
        const std::string graph = CreateView(10);
        const std::string area = TextMember(View(graph, R"("Function":39,"PlotAreaID":null)"), "PlotAreaID");
        View(graph, R"("Function":41,"PlotAreaID":")" + area + R"(","XPixelOffset":0,"YPixelOffset":0,"PixelWidth":)" +
                        std::to_string(kPlotWidth) + R"(,"PixelHeight":)" + std::to_string(kPlotHeight));
        const std::string time = TimeEuid();
        const std::string xAxis =
            TextMember(View(graph, R"("Function":1,"MeasurementEUID":")" + time + R"(","UnitType":256)"), "AxisID");
        const std::string yAxis =
            TextMember(View(graph, R"("Function":2,"MeasurementEUID":")" + run.temperature +
                                       R"(","UnitType":-1,"PlotAreaID":")" + area + "\""),
                       "AxisID");
        const std::string data = TextMember(
            View(graph, R"("Function":4,"RunNumber":)" + std::to_string(run.number) + R"(,"SpecialRunNumber":0,"AxisID":")" +
                            yAxis + R"(","MeasurementID":")" + run.temperature + "\""),
            "DataInterfaceID");
        if (graph.empty() || area.empty() || xAxis.empty() || yAxis.empty() || data.empty()) {
            Fail("1 (runs read back)", "the graph of run " + std::to_string(run.number) + " did not connect");
            return;
        }
        const double last = static_cast<double>(values.size() - 1) * kPeriod;
        // Fitted: both axes to the run's data, as the graph fits them, once
        // the graph shows them.
        ReadPixels(graph, yAxis, data);
        View(graph, R"("Function":13,"ScaleToFitData":[{"AxisID":")" + yAxis + R"(","DataInterfaceList":[")" + data +
                        R"("]}],"ActiveRunInterfaceID":"")");
        const std::optional<std::pair<double, double>> xBounds = BoundsPushed(made, xAxis);
        const std::optional<std::pair<double, double>> yBounds = BoundsPushed(made, yAxis);
        const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
        if (!xBounds || xBounds->first > 0.0 || xBounds->second < last || !yBounds || yBounds->first > *lowest ||
            yBounds->second < *highest) {
            Fail("1 (runs read back)", "the fitted axes of run " + std::to_string(run.number) +
                                           " does not hold its values");
            return;
        }
        CheckGraphRead(graph, yAxis, data, values, *xBounds, *yBounds, "fitted");
        // Zoomed into a window inside the run.
        const double from = kPeriod * static_cast<double>(1 + step.b % (values.size() / 2));
        const double to = std::min(last, from + kPeriod * static_cast<double>(2 + step.c % 5));
        SetBounds(graph, xAxis, from, to);
        CheckGraphRead(graph, yAxis, data, values, {from, to}, *yBounds, "zoomed");
        Request("ViewModelHandler", "DeleteViewModel", R"({"ViewModelID":")" + graph + "\"}");
    }
    std::string TimeEuid()
    {
        const JsonValue summary =
            Engine("GetSensorSummary", R"({"sourceListIncludesTime":true,"ExcludedMeasurementTypes":[]})");
        const JsonValue pattern(JsonObject{{"measurementName", "Time"}});
        const std::optional<JsonValue> euid =
            KelvanePage::CaptureFrom(summary, JsonValue(JsonObject{{"where", pattern}, {"member", "measurementEUID"}}));
        return euid && euid->IsString() ? euid->AsString() : std::string();
    }
    void SetBounds(const std::string& graph, const std::string& axis, double minimum, double maximum)
    {
        std::ostringstream members;
        members.precision(17);
        members << R"("Function":5,"AxisID":")" << axis << R"(","AxisBoundsMinimum":)" << minimum
                << R"(,"AxisBoundsMaximum":)" << maximum;
        View(graph, members.str());
    }
    // The bounds last pushed for the axis since the script at `first`.
    std::optional<std::pair<double, double>> BoundsPushed(std::size_t first, const std::string& axis)
    {
        std::optional<std::pair<double, double>> bounds;
        TestSupport::ProcessEventsUntil(
            [&] {
                for (const std::string& script : m_page->ScriptsFrom(first)) {
                    const std::optional<AppTestSupport::DecodedEvent> event = AppTestSupport::DecodeEventScript(script);
                    if (!event || event->name != "AxisBoundsChanged")
                        continue;
                    const JsonValue body(event->body);
                    const JsonValue pattern(JsonObject{{"AxisID", axis}});
                    const std::optional<JsonValue> low = KelvanePage::CaptureFrom(
                        body, JsonValue(JsonObject{{"where", pattern}, {"member", "AxisBoundsMinimum"}}));
                    const std::optional<JsonValue> high = KelvanePage::CaptureFrom(
                        body, JsonValue(JsonObject{{"where", pattern}, {"member", "AxisBoundsMaximum"}}));
                    if (low && high && low->IsNumber() && high->IsNumber())
                        bounds = std::make_pair(low->AsNumber(), high->AsNumber());
                }
                return bounds.has_value();
            },
            1000);
        return bounds;
    }
    // The graph's data are aligned by a worker: the page reads again until
    // they are there, as it does on the graph's data pushes.
    JsonValue ReadPixels(const std::string& graph, const std::string& yAxis, const std::string& data)
    {
        JsonValue read;
        TestSupport::ProcessEventsUntil(
            [&] {
                read = View(graph, R"("Function":7,"AxisID":")" + yAxis + R"(","DataInterfaceID":")" + data +
                                       R"(","BeginDataIndex":0,"LastPixelPoint":{"PointX":-1,"PointY":-1},)"
                                       R"("PixelPointCount":-1)");
                const JsonValue* columns = Member(read, "XPixels");
                return columns == nullptr || !columns->IsArray() || !columns->AsArray().empty();
            },
            2000);
        return read;
    }
    // A read of the whole run: every sample inside the X window at its
    // pixel, and beside the plot only the points a line into or out of it
    // needs.
    void CheckGraphRead(const std::string& graph, const std::string& yAxis, const std::string& data,
                        const std::vector<double>& values, std::pair<double, double> x, std::pair<double, double> y,
                        const char* how)
    {
        const JsonValue read = ReadPixels(graph, yAxis, data);
        const JsonValue* xs = Member(read, "XPixels");
        const JsonValue* ys = Member(read, "YPixels");
        if (xs == nullptr || ys == nullptr || !xs->IsArray() || !ys->IsArray() ||
            xs->AsArray().size() != ys->AsArray().size()) {
            Fail("1 (runs read back)", std::string("the ") + how + " graph read answered " + Text(read));
            return;
        }
        std::vector<std::pair<double, double>> expected;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double t = static_cast<double>(i) * kPeriod;
            if (t < x.first - 1e-9 || t > x.second + 1e-9)
                continue;
            expected.emplace_back(std::trunc((t - x.first) * kPlotWidth / (x.second - x.first) + 0.5),
                                  kPlotHeight - std::trunc((values[i] - y.first) * kPlotHeight / (y.second - y.first) + 0.5));
        }
        std::vector<std::pair<double, double>> inside;
        int left = 0;
        int right = 0;
        for (std::size_t i = 0; i < xs->AsArray().size(); ++i) {
            const double column = xs->AsArray()[i].AsNumber();
            if (column < 0)
                ++left;
            else if (column > kPlotWidth)
                ++right;
            else
                inside.emplace_back(column, ys->AsArray()[i].AsNumber());
        }
        bool same = inside.size() == expected.size();
        for (std::size_t i = 0; same && i < inside.size(); ++i)
            same = std::abs(inside[i].first - expected[i].first) <= 1 && std::abs(inside[i].second - expected[i].second) <= 1;
        if (!same) {
            Fail("1 (runs read back)", std::string("the ") + how + " graph shows " + std::to_string(inside.size()) +
                                           " points in the plot where the run has " + std::to_string(expected.size()) +
                                           ": " + Text(read));
            return;
        }
        // Left of the plot only the sample the line into it starts from;
        // right of it the one the line out of it ends on and the run's last,
        // where a continued read would start its line.
        if (left > 1 || right > 2)
            Fail("1 (runs read back)", std::string("the ") + how + " graph sends " + std::to_string(left) +
                                           " points left of the plot and " + std::to_string(right) + " right of it");
    }

    // ---- Files ----
    // The bytes of every file a request could touch: the staged ones and
    // the walk's own saves and exports.
    std::map<QString, QByteArray> EveryFile()
    {
        std::map<QString, QByteArray> files;
        for (auto& [name, bytes] : FilesBelow(ImagesFolder()))
            files[QStringLiteral("staged/") + name] = std::move(bytes);
        for (auto& [name, bytes] : FilesBelow(m_files->path()))
            files[QStringLiteral("own/") + name] = std::move(bytes);
        return files;
    }
    void ExpectFilesAsBefore(const std::map<QString, QByteArray>& before, const std::string& request)
    {
        const std::map<QString, QByteArray> after = EveryFile();
        if (after == before)
            return;
        for (const auto& [name, bytes] : before)
            if (after.count(name) == 0 || after.at(name) != bytes) {
                Fail("4 (false changes nothing)", request + " answered false and changed " + name.toStdString());
                return;
            }
        Fail("4 (false changes nothing)", request + " answered false and added a file");
    }
    static std::string PathText(const QString& path)
    {
        // JSON text of the path: the mapped names hold a backslash.
        return Text(JsonValue(path.toStdString()));
    }

    void WriteFile(const Step& step)
    {
        const QString name = kStagedNames[step.a % std::size(kStagedNames)];
        const QByteArray bytes = QByteArray("step ") + QByteArray::number(m_index) + " of the walk, " +
                                 QByteArray::number(step.b) + "\n";
        m_log << "write " << name.toStdString();
        const std::map<QString, QByteArray> before = EveryFile();
        const JsonValue written =
            Request("FileHandler", "writeTextFile",
                    R"({"destinationFilePath":)" + PathText(ImagesFolder() + name) + R"(,"contents":)" +
                        Text(JsonValue(bytes.toStdString())) + "}")
                .value_or(JsonValue());
        if (!IsTrue(written)) {
            Fail("4 (files)", "writing " + name.toStdString() + " answered " + Text(written));
            ExpectFilesAsBefore(before, "writeTextFile");
            return;
        }
        m_model.files[name] = bytes;
    }

    void Transfer(const Step& step, const char* method)
    {
        const std::size_t names = std::size(kStagedNames);
        // One source in five is missing.
        const QString source = step.a % 5 == 0 ? kMissingName : kStagedNames[step.a % names];
        const QString destination = kStagedNames[step.b % names];
        const bool exists = m_model.files.count(source) != 0;
        m_log << method << " " << source.toStdString() << " to " << destination.toStdString();
        const std::map<QString, QByteArray> before = EveryFile();
        const JsonValue moved = Request("FileHandler", method,
                                        R"({"sourceFilePath":)" + PathText(ImagesFolder() + source) +
                                            R"(,"destinationFilePath":)" + PathText(ImagesFolder() + destination) + "}")
                                    .value_or(JsonValue());
        // A file onto itself is refused as well as a missing one.
        const bool expected = exists && source != destination;
        if (!IsTrue(moved)) {
            if (expected)
                Fail("4 (files)", std::string(method) + " of a staged file answered " + Text(moved));
            ExpectFilesAsBefore(before, method);
            return;
        }
        if (!expected) {
            Fail("4 (files)", std::string(method) + " answered true for " + source.toStdString());
            return;
        }
        m_model.files[destination] = m_model.files[source];
        if (std::string_view(method) == "move")
            m_model.files.erase(source);
    }

    QString OwnFile(const QString& name) const { return m_files->filePath(name); }

    void Save()
    {
        const QString path = OwnFile(QStringLiteral("walk-%1.vrlab").arg(m_index));
        m_log << "save " << QFileInfo(path).fileName().toStdString();
        const std::map<QString, QByteArray> before = EveryFile();
        const JsonValue saved =
            Request("ApplicationService", "save", R"({"sourceFilePath":)" + PathText(path) + "}").value_or(JsonValue());
        if (!IsTrue(saved)) {
            Fail("4 (save)", "save answered " + Text(saved));
            ExpectFilesAsBefore(before, "save");
            return;
        }
        // The archive holds every staged file with its bytes.
        Platform::ZipArchiveReader reader;
        QString error;
        if (!reader.Open(path, error)) {
            Fail("4 (save)", "the saved workbook does not open as an archive: " + error.toStdString());
            return;
        }
        for (const auto& [name, bytes] : m_model.files) {
            QByteArray archived;
            const QString entry = Platform::ZipEntryNameOfPath(QStringLiteral("EPUB/images/") + name);
            if (!reader.ReadEntry(reader.FindEntry(entry), archived, error) || archived != bytes) {
                Fail("4 (save)", "the saved workbook lacks " + name.toStdString());
                return;
            }
        }
        m_lastSave = path;
        m_saved = m_model;
    }

    void OpenLastSave()
    {
        const bool haveSave = !m_lastSave.isEmpty();
        const QString path = haveSave ? m_lastSave : OwnFile(QStringLiteral("never-saved.vrlab"));
        m_log << "open " << QFileInfo(path).fileName().toStdString();
        const std::map<QString, QByteArray> before = EveryFile();
        const JsonValue opened =
            Request("ApplicationService", "open", R"({"sourceFilePath":)" + PathText(path) + "}").value_or(JsonValue());
        if (!IsTrue(opened)) {
            if (haveSave)
                Fail("4 (save)", "opening the last save answered " + Text(opened));
            ExpectFilesAsBefore(before, "open");
            return;
        }
        if (!haveSave) {
            Fail("4 (save)", "opening a missing workbook answered true");
            return;
        }
        m_model = m_saved;
        AfterWorkbookChange();
        ReconnectTypedColumns();
    }

    // A table is the page's and goes with the workbook it showed: the page
    // makes a new one on the opened workbook's typed columns.
    void ReconnectTypedColumns()
    {
        m_model.tableId.clear();
        if (m_model.columns.empty() || !EnsureTable())
            return;
        // Sized first and filled member by member: gcc 12 at -O1 otherwise
        // warns that the moved variants may be read before they are made.
        JsonArray items(m_model.columns.size());
        for (std::size_t c = 0; c < m_model.columns.size(); ++c) {
            TypedColumn& column = m_model.columns[c];
            column.columnId = QUuid::createUuid().toString().toStdString();
            JsonObject item;
            item["ColumnID"] = column.columnId;
            item["ColumnIndex"] = static_cast<double>(c);
            item["MeasurementEUID"] = column.euid;
            item["UnitType"] = -1;
            item["RunNumber"] = column.ShownRun();
            item["DataGroup"] = column.runTracked ? 1 : 2;
            items[c] = JsonValue(std::move(item));
        }
        const JsonValue connected =
            View(m_model.tableId, R"("Function":13,"ConnectionInfoList":)" + Text(JsonValue(std::move(items))));
        if (!ReturnsTrue(connected, "success"))
            Fail("4 (save)", "the opened workbook's typed columns do not connect: " + Text(connected));
    }

    void OpenMinimal()
    {
        const QString path = OwnFile(QStringLiteral("minimal.vrlab"));
        if (!QFileInfo::exists(path)) {
            TestSupport::ZipTestEntry main;
            main.name = QStringLiteral("EPUB/config/main.xml");
            main.bytes = "<QuarvoSuiteApplication/>";
            if (!TestSupport::WriteZipTestArchive(path, {main})) {
                Fail("4 (save)", "the minimal workbook could not be written");
                return;
            }
        }
        m_log << "open the minimal workbook";
        const JsonValue opened =
            Request("ApplicationService", "open", R"({"sourceFilePath":)" + PathText(path) + "}").value_or(JsonValue());
        if (!IsTrue(opened)) {
            Fail("4 (save)", "opening the minimal workbook answered " + Text(opened));
            return;
        }
        m_model = Model();
        AfterWorkbookChange();
    }

    void ResetSubsystems()
    {
        m_log << "reset the subsystems";
        const std::size_t before = m_page->Scripts().size();
        const JsonValue reset = Request("ApplicationService", "resetSubsystems", "{}").value_or(JsonValue());
        if (!IsTrue(reset) || !WaitEventFrom(before, "SubsytemReset")) {
            Fail("4 (save)", "the reset answered " + Text(reset));
            return;
        }
        // A new workbook: the staged files stay until the page clears them.
        const std::map<QString, QByteArray> files = m_model.files;
        m_model = Model();
        m_model.files = files;
        AfterWorkbookChange();
    }

    void AfterWorkbookChange() { FindTheAdapterAgain(); }

    // The manager asks the plugged adapter for its sensors again after the
    // hardware was reset: the simulated ports answer as they did.
    void FindTheAdapterAgain()
    {
        if (m_key != 0)
            for (int port : {kBusSensorPort, kTimerPort})
                if (m_inPort[static_cast<std::size_t>(port)])
                    PutSensorInPort(port, port == kTimerPort ? kGateTimerId : TestSupport::kBusSensorId);
        PollForConnections();
    }

    void Export()
    {
        const QString path = OwnFile(QStringLiteral("export-%1.csv").arg(m_index));
        m_log << "export " << QFileInfo(path).fileName().toStdString();
        const std::map<QString, QByteArray> before = EveryFile();
        const JsonValue exported =
            Request("ApplicationService", "exportData", R"({"sourceFilePath":)" + PathText(path) + "}")
                .value_or(JsonValue());
        if (!IsTrue(exported)) {
            if (!m_model.runs.empty())
                Fail("4 (files)", "the export of recorded runs answered " + Text(exported));
            ExpectFilesAsBefore(before, "exportData");
            return;
        }
        // One line for the header and one per sample of the longest run.
        QFile file(path);
        std::size_t longest = 0;
        for (const RunModel& run : m_model.runs)
            for (const auto& [euid, values] : run.values)
                longest = std::max(longest, values.size());
        const int lines = file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : -1;
        if (lines < static_cast<int>(longest) + 1)
            Fail("4 (files)", "the export holds " + std::to_string(lines) + " lines for runs of up to " +
                                  std::to_string(longest) + " samples");
    }

    // ---- The promises ----
    void CheckPromises()
    {
        CheckOneReplyEach();
        if (m_failure.empty())
            CheckRuns();
        if (m_failure.empty())
            CheckTypedValues();
        if (m_failure.empty())
            CheckSummary();
        if (m_failure.empty())
            CheckStagedFiles();
        if (m_failure.empty())
            CheckOneReplyEach();
    }

    void CheckOneReplyEach()
    {
        // Late or doubled replies have had a moment to arrive.
        TestSupport::ProcessEventsFor(1);
        const std::vector<std::string> scripts = m_page->ScriptsFrom(m_scanned);
        m_scanned += scripts.size();
        for (const std::string& script : scripts) {
            const std::optional<AppTestSupport::DecodedReply> reply = AppTestSupport::DecodeReplyScript(script);
            if (!reply)
                continue;
            if (m_awaited.erase(reply->responseId) == 0) {
                Fail("3 (one reply each)", "a second or unasked reply to " + reply->responseId);
                return;
            }
        }
        // Every request was waited for, so its reply came in the scan.
        if (!m_awaited.empty())
            Fail("3 (one reply each)", "no reply to " + *m_awaited.begin());
    }

    void CheckRuns()
    {
        for (const RunModel& run : m_model.runs) {
            KelvanePage::ReadRun read;
            if (!ReadRun(run.number, read))
                return;
            for (const auto& [euid, values] : run.values) {
                const auto column = read.find(euid);
                if (column == read.end() || column->second.values != values) {
                    Fail("1 (runs read back)",
                         "run " + std::to_string(run.number) + " of " + euid + " reads " +
                             (column == read.end() ? std::string("no block")
                                                   : std::to_string(column->second.values.size()) + " other samples") +
                             " where it recorded " + std::to_string(values.size()));
                    return;
                }
            }
        }
    }

    void CheckTypedValues()
    {
        bool anyTyped = false;
        for (const TypedColumn& column : m_model.columns)
            anyTyped = anyTyped || (column.Shown() != nullptr && !column.Shown()->empty());
        if (!anyTyped)
            return;
        const JsonValue read = View(m_model.tableId, R"("Function":5,"DataIndex":0,"NumPoints":1000,"RecordingMode":1,"GetStatistics":false)");
        const JsonValue* info = Member(read, "TableDataInfo");
        const JsonValue* cells = info != nullptr ? Member(*info, "TableData") : nullptr;
        if (cells == nullptr || !cells->IsArray()) {
            Fail("1 (typed values)", "the table reads " + Text(read));
            return;
        }
        for (std::size_t c = 0; c < m_model.columns.size(); ++c) {
            const TypedSet* shown = m_model.columns[c].Shown();
            for (const auto& [row, value] : shown != nullptr ? *shown : TypedSet()) {
                const JsonArray* column = c < cells->AsArray().size() && cells->AsArray()[c].IsArray()
                                              ? &cells->AsArray()[c].AsArray()
                                              : nullptr;
                const std::size_t r = static_cast<std::size_t>(row);
                if (column == nullptr || r >= column->size() || !(*column)[r].IsString() ||
                    !KelvanePage::ShowsValue((*column)[r].AsString(), value)) {
                    Fail("1 (typed values)", "column " + std::to_string(c) + " row " + std::to_string(row) +
                                                 " does not show " + std::to_string(value) + ": " + Text(*cells));
                    return;
                }
            }
        }
    }

    void CheckSummary()
    {
        const JsonValue summary =
            Engine("GetSensorSummary", R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":[]})");
        if (!summary.IsArray()) {
            Fail("2 (the summary)", "the summary is " + Text(summary));
            return;
        }
        std::set<std::string> euids;
        std::multiset<int> sensors;
        for (const JsonValue& sensor : summary.AsArray()) {
            sensors.insert(static_cast<int>(KelvanePage::NumberMember(sensor, "sensorId").value_or(0)));
            const JsonValue* list = Member(sensor, "measurements");
            for (const JsonValue& measurement : list != nullptr && list->IsArray() ? list->AsArray() : JsonArray()) {
                const std::string euid = TextMember(measurement, "measurementEUID");
                if (!euids.insert(euid).second) {
                    Fail("2 (the summary)", "the summary lists " + euid + " twice: " + Text(summary));
                    return;
                }
            }
        }
        for (const int builtIn : kBuiltInSensors)
            if (sensors.count(builtIn) != 1) {
                Fail("2 (the summary)", "the summary lists the built-in sensor " + std::to_string(builtIn) + " " +
                                            std::to_string(sensors.count(builtIn)) + " times");
                return;
            }
    }

    void CheckStagedFiles()
    {
        const std::map<QString, QByteArray> staged = FilesBelow(ImagesFolder());
        for (const auto& [name, bytes] : m_model.files) {
            const auto found = staged.find(name);
            if (found == staged.end() || found->second != bytes) {
                Fail("4 (files)", "the staged " + name.toStdString() +
                                      (found == staged.end() ? " is gone" : " holds other bytes"));
                return;
            }
        }
    }

    Model m_model;
    Model m_saved;
    QString m_lastSave;
    std::unique_ptr<QTemporaryDir> m_files;
    std::array<bool, 2> m_inPort = {false, false};
    int m_index = 0;
    int m_sent = 0;
    std::set<std::string> m_awaited;
    std::size_t m_scanned = 0;
    std::string m_failure;
    std::ostringstream m_log;
};

// ---- Walking, shrinking and telling ----

struct Outcome {
    // The index into the walked list of the failing step; -1 when none failed.
    int failedAt = -1;
    std::string failure;
    std::vector<std::string> log;
};

// Walks the steps on a fresh back end; told, prints each step as it goes.
Outcome Walk(const std::vector<Step>& steps, bool told = false)
{
    Outcome outcome;
    WalkBackEnd backEnd;
    if (!backEnd.Start()) {
        outcome.failedAt = 0;
        outcome.failure = "the back end did not start";
        backEnd.Stop();
        return outcome;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string line;
        const auto started = std::chrono::steady_clock::now();
        const std::string failure = backEnd.Take(static_cast<int>(i), steps[i], line);
        if (told)
            std::printf("%4zu %-28s %5lld ms  %s\n", i, Describe(steps[i]).c_str(),
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now() - started)
                                                   .count()),
                        line.c_str());
        outcome.log.push_back(line);
        if (!failure.empty()) {
            outcome.failedAt = static_cast<int>(i);
            outcome.failure = failure;
            break;
        }
    }
    backEnd.Stop();
    return outcome;
}

// The promise a failure broke: its number and name, before the colon.
std::string PromiseOf(const std::string& failure)
{
    return failure.substr(0, failure.find(':'));
}

// The shortest sub-list of the indices (into `all`) found that still breaks
// the same promise: chunks left out, halving their size down to one step.
std::vector<int> Shrink(const std::vector<Step>& all, std::vector<int> kept, const std::string& promise,
                        std::chrono::steady_clock::duration budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    const auto fails = [&](const std::vector<int>& indices) {
        std::vector<Step> steps;
        for (int index : indices)
            steps.push_back(all[static_cast<std::size_t>(index)]);
        const Outcome outcome = Walk(steps);
        return outcome.failedAt >= 0 && PromiseOf(outcome.failure) == promise;
    };
    for (std::size_t chunk = std::max<std::size_t>(1, kept.size() / 2); chunk >= 1; chunk /= 2) {
        // The failing step itself stays last.
        for (std::size_t start = 0; start + 1 < kept.size() && std::chrono::steady_clock::now() < deadline;) {
            const std::size_t end = std::min(start + chunk, kept.size() - 1);
            std::vector<int> candidate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(start));
            candidate.insert(candidate.end(), kept.begin() + static_cast<std::ptrdiff_t>(end), kept.end());
            if (fails(candidate))
                kept = std::move(candidate);
            else
                start = end;
        }
        if (chunk == 1)
            break;
    }
    return kept;
}

std::string KeepText(const std::vector<int>& kept)
{
    std::string text;
    for (int index : kept)
        text += (text.empty() ? "" : ",") + std::to_string(index);
    return text;
}

// Walks the request; on a failure, a test failure with the shrunk walk.
// Told, the steps are printed as they are taken.
void WalkAndTell(const WalkRequest& request, bool told)
{
    const std::vector<Step> all = DrawSteps(request.seed, request.steps);
    std::vector<int> indices;
    if (request.keep) {
        for (int index : *request.keep)
            if (index >= 0 && index < request.steps)
                indices.push_back(index);
    } else {
        for (int i = 0; i < request.steps; ++i)
            indices.push_back(i);
    }
    std::vector<Step> steps;
    for (int index : indices)
        steps.push_back(all[static_cast<std::size_t>(index)]);
    const Outcome outcome = Walk(steps, told);
    if (outcome.failedAt < 0)
        return;
    std::vector<int> kept(indices.begin(), indices.begin() + outcome.failedAt + 1);
    if (!request.keep)
        kept = Shrink(all, kept, PromiseOf(outcome.failure), std::chrono::minutes(3));
    std::vector<Step> shrunk;
    for (int index : kept)
        shrunk.push_back(all[static_cast<std::size_t>(index)]);
    const Outcome replayed = Walk(shrunk);
    std::ostringstream report;
    report << "promise " << outcome.failure << "\nafter step " << indices[static_cast<std::size_t>(outcome.failedAt)]
         << " of seed " << request.seed << "; shrunk to " << kept.size() << " steps:\n";
    for (std::size_t i = 0; i < kept.size(); ++i)
        report << "  " << kept[i] << " " << Describe(all[static_cast<std::size_t>(kept[i])]) << ": "
             << (i < replayed.log.size() ? replayed.log[i] : std::string("-")) << "\n";
    report << (replayed.failedAt >= 0 ? "the shrunk walk breaks: " + replayed.failure : std::string("the shrunk walk passes"))
         << "\nreplay: kelvane_app_tests --gtest_filter=UserRoadWalk.* --seed " << request.seed << " --steps "
         << request.steps << " --keep " << KeepText(kept);
    ADD_FAILURE() << report.str();
}

std::optional<WalkRequest> CommandLineWalk()
{
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments())
        arguments.push_back(argument.toStdString());
    return WalkRequestOf(arguments);
}

// The seeds CI walks, and the shortest walks that showed a fault.
const WalkRequest kFixedWalks[] = {
    {1, 200, std::nullopt},
    {2, 200, std::nullopt},
    {3, 200, std::nullopt},
    // A run-tracked column made after a run types into that run's data
    // set, and its values go with the run when the user deletes it.
    {1, 200, std::vector<int>{3, 4, 5, 7}},
    // A run-tracked column made before any run makes run 1's data set;
    // deleting the run recorded into it gives the column a fresh one.
    {2, 200, std::vector<int>{50, 51, 55, 56}},
    // The column follows the latest run: the value typed after a second
    // run is that run's, and an opened save shows it there.
    {3, 200, std::vector<int>{151, 152, 153, 161, 167, 171}},
    // Typed into the second run of a column whose first run it made
    // itself: plugging or resetting the hardware deletes that first run, as
    // it holds no sensor's data, and the table still shows the second.
    {9, 300, std::vector<int>{98, 100, 104, 105, 111, 136}},
    // A zoomed graph sends beside the plot only what a line to it needs.
    {2, 200, std::vector<int>{20, 33}},
    {3, 200, std::vector<int>{12, 17}},
    // Plug, hide and show the timing measurement, record to a stop
    // condition: the experiment's clock must not follow the gate timer.
    {7, 300, std::vector<int>{234, 238, 242, 12}},
};

TEST(UserRoadWalk, TheUsersRoadsKeepWhatTheUserHas)
{
    if (const std::optional<WalkRequest> asked = CommandLineWalk()) {
        WalkAndTell(*asked, true);
        return;
    }
    for (const WalkRequest& walk : kFixedWalks) {
        SCOPED_TRACE("seed " + std::to_string(walk.seed));
        WalkAndTell(walk, false);
    }
}

}  // namespace

}  // namespace UserRoadWalk

// A recording whose columns can no longer grow, through the page's channel:
// the real engine with the computer's built-in sensors, whose samples are
// known functions of their time. The process's file-size limit stands for a
// full data folder: files cannot be enlarged past it, so a storage that has
// to grow fails as it does on a full disk.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using AppTestSupport::DecodedEvent;

constexpr double TwoPi = 6.283185307179586;
constexpr int kRateHertz = 100;
constexpr double kPeriod = 1.0 / kRateHertz;
// The code the page reads for stored data that could not be kept.
constexpr int kDataOverflowError = 3;
constexpr int kHardwareErrorResult = 13;

// What each built-in sensor's column reads at sample time t.
const std::map<std::string, std::function<double(double)>>& SignalOfColumn()
{
    static const std::map<std::string, std::function<double(double)>> signals{
        {"Built-in Motion/Motion X", [](double t) { return std::sin(TwoPi * 0.5 * t); }},
        {"Built-in Motion/Motion Y", [](double t) { return std::cos(TwoPi * 0.5 * t); }},
        {"Built-in Motion/Motion Z", [](double) { return 9.81; }},
        {"Built-in Sound/Sound Wave", [](double t) { return 0.5 * std::sin(TwoPi * 440.0 * t); }},
        {"Built-in Light/Light", [](double t) { return 1000.0 + 200.0 * std::sin(TwoPi * 0.1 * t); }},
        {"Built-in Temperature/Temperature", [](double t) { return 20.0 + 5.0 * std::sin(TwoPi * 0.2 * t); }},
        {"Built-in Field/Field X", [](double t) { return 30.0 * std::cos(TwoPi * 0.05 * t); }},
        {"Built-in Field/Field Y", [](double t) { return 30.0 * std::sin(TwoPi * 0.05 * t); }},
        {"Built-in Field/Field Z", [](double) { return -40.0; }},
        {"Built-in Field/Field Magnitude", [](double) { return 50.0; }},
    };
    return signals;
}

// Files this process writes cannot grow past the given bytes while the
// object lives; the signal that the limit would send is ignored, so a write
// past it fails with an error code instead.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lowered = m_previous;
        lowered.rlim_cur = bytes;
        m_applied = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Applied() const { return m_applied; }

private:
    struct rlimit m_previous {};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_applied = false;
};

class ExperimentStorageFullTest : public ExperimentTestSupport::ExperimentViewModelFixture {
protected:
    void SetUp() override
    {
        ExperimentViewModelFixture::SetUp();
        ASSERT_EQ(Ask("ApplicationService", "createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    }

    // Starts a recording of every built-in sensor at kRateHertz; its run.
    int StartRecording()
    {
        const JsonValue started = Function(
            R"("Function":3,"RunningCode":false,"RemoteRecording":false,"SamplingOptions":)"
            R"({"CommonSampleRate":{"Value":)" +
            std::to_string(kRateHertz) +
            R"(,"UnitType":7936},"RecordingMode":1,"UseCommonSampleRate":true,"TargetSensor":"",)"
            R"("StartCondition":{"Enabled":false,"Type":0,"TriggerMode":2,"MeasurementEUID":"",)"
            R"("Threshold":{"Value":0,"UnitType":0},"PreRecordTime":0,"TriggerOnSensor":false},)"
            R"("StopCondition":{"Enabled":false,"Type":0,"TriggerMode":2,"MeasurementEUID":"",)"
            R"("Threshold":{"Value":0,"UnitType":0}},"SensorsSamplingOptions":{}})");
        EXPECT_TRUE(started.IsObject());
        if (!started.IsObject() || started.AsObject().at("isSamplingStarted") != JsonValue(true))
            return 0;
        return static_cast<int>(started.AsObject().at("RunNumber").AsNumber());
    }

    // Half-second data polls: a run of minutes in a few hundred polls.
    bool PollUntilIdle(double seconds)
    {
        const bool idle = RecordFor(seconds, 500.0);
        Flush();
        return idle;
    }

    struct Column {
        std::vector<double> times;
        std::vector<double> values;
    };
    // The run's samples in every built-in sensor column, by sensor and
    // measurement name.
    std::map<std::string, Column> Columns(int run)
    {
        std::map<std::string, Column> columns;
        ForEachRunColumn(run, [&](const Drosk::ISensor& sensor, const Drosk::IMeasurement& measurement,
                                  ZData::IDataRead& read) {
            Column& out = columns[QString(sensor.GetName() + "/" + measurement.GetName()).toStdString()];
            for (unsigned i = 0; i < read.GetSampleCount(); ++i) {
                ZDataValue time;
                ZDataValue value;
                read.GetIndependentValue(i, time);
                read.GetDependentValue(i, value);
                out.times.push_back(time.ToDouble());
                out.values.push_back(value.ToDouble());
            }
        });
        return columns;
    }

    // Every built-in column holds the sensor's samples from time 0, one per
    // period with none left out, at least the given count of them.
    void ExpectSensorSamples(int run, std::size_t atLeast)
    {
        const std::map<std::string, Column> columns = Columns(run);
        for (const auto& [name, signal] : SignalOfColumn()) {
            SCOPED_TRACE(name);
            const auto found = columns.find(name);
            ASSERT_NE(found, columns.end());
            const Column& column = found->second;
            EXPECT_GE(column.times.size(), atLeast);
            for (std::size_t k = 0; k < column.times.size(); ++k) {
                ASSERT_NEAR(column.times[k], kPeriod * static_cast<double>(k), 1e-9) << k;
                ASSERT_NEAR(column.values[k], signal(column.times[k]), 1e-9) << k;
            }
        }
    }
    std::size_t SmallestCount(int run)
    {
        std::size_t smallest = SIZE_MAX;
        for (const auto& [name, column] : Columns(run))
            smallest = std::min(smallest, column.times.size());
        return smallest;
    }

    JsonValue Application(const std::string& method, const std::string& path)
    {
        return Ask("ApplicationService", method, R"({"sourceFilePath":")" + path + "\"}");
    }
    std::string FilePath(const std::string& name) const
    {
        return m_installation.filePath(QString::fromStdString(name)).toStdString();
    }
    static QByteArray Bytes(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void ResetAndOpen(const std::string& path)
    {
        ASSERT_EQ(Ask("ApplicationService", "resetSubsystems", "{}"), JsonValue(true));
        ASSERT_TRUE(m_page->WaitEvent("SubsytemReset", 5000).has_value());
        ASSERT_EQ(Application("open", path), JsonValue(true));
    }
};

// The limit stands for the space left: room for some thousand samples a
// column, or for none at all. Either way the recording stops at once with
// the error the page shows, and what was stored is a normal run.
TEST_F(ExperimentStorageFullTest, ARecordingThatCannotBeStoredStopsWithAnErrorAndKeepsWhatItStored)
{
    const struct {
        rlim_t limitBytes;
        std::size_t storedAtLeast;
        bool runKept;
    } cases[] = {{100000, 8000, true}, {30000, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limitBytes);
        const std::size_t from = ScriptCount();
        int run = 0;
        std::size_t storedBeforeTheStop = 0;
        {
            FileSizeLimit limit(c.limitBytes);
            ASSERT_TRUE(limit.Applied());
            run = StartRecording();
            ASSERT_GE(run, 1);
            if (c.runKept) {
                // Far less than fits: the recording goes on.
                ASSERT_FALSE(PollUntilIdle(30.0));
                storedBeforeTheStop = SmallestCount(run);
                EXPECT_EQ(storedBeforeTheStop, 3000u);
            }
            // At 100 Hz the space runs out well inside this.
            ASSERT_TRUE(PollUntilIdle(300.0)) << "the recording went on with nothing stored";
        }
        const std::vector<std::string> names = EventNames(from);
        const auto error = std::find(names.begin(), names.end(), "HardwareError");
        const auto stop = std::find(names.begin(), names.end(), "RecordingStopped");
        ASSERT_NE(error, names.end());
        ASSERT_NE(stop, names.end());
        EXPECT_LT(error, stop) << "the page hears why before it hears the stop";
        EXPECT_EQ(CountOf("HardwareError", from), 1u);
        const std::vector<DecodedEvent> events = Events(from);
        for (const DecodedEvent& event : events) {
            if (event.name == "HardwareError") {
                EXPECT_EQ(event.body.at("ErrorCode"), JsonValue(kHardwareErrorResult));
                EXPECT_EQ(event.body.at("HWErrorCode"), JsonValue(kDataOverflowError));
            }
            if (event.name == "RecordingStopped") {
                EXPECT_EQ(event.body.at("RecordingError"), JsonValue(kDataOverflowError));
                EXPECT_EQ(event.body.at("RunDeleted"), JsonValue(!c.runKept));
                EXPECT_EQ(event.body.at("CanStartRecording"), JsonValue(true));
            }
        }
        if (c.runKept) {
            // Nothing recorded before the failure is lost, nothing after it
            // is pretended.
            ExpectSensorSamples(run, std::max(storedBeforeTheStop, c.storedAtLeast));
            const std::string saved = FilePath("storage-full-" + std::to_string(run) + ".vrlab");
            ASSERT_EQ(Application("save", saved), JsonValue(true));
            ResetAndOpen(saved);
            ExpectSensorSamples(run, std::max(storedBeforeTheStop, c.storedAtLeast));
        }
    }

    // With the space back, the next recording stores and ends as usual.
    const std::size_t from = ScriptCount();
    const int next = StartRecording();
    ASSERT_GE(next, 1);
    ASSERT_FALSE(PollUntilIdle(1.0));
    ASSERT_EQ(Function(R"("Function":4)"), JsonValue(JsonObject{{"ReturnValue", true}, {"isSamplingStopped", true}}));
    Flush();
    const std::vector<DecodedEvent> events = Events(from);
    const auto stopped = std::find_if(events.begin(), events.end(),
                                      [](const DecodedEvent& event) { return event.name == "RecordingStopped"; });
    ASSERT_NE(stopped, events.end());
    EXPECT_EQ(stopped->body.at("RecordingError"), JsonValue(0));
    EXPECT_EQ(stopped->body.at("RunDeleted"), JsonValue(false));
    EXPECT_EQ(CountOf("HardwareError", from), 0u);
    ExpectSensorSamples(next, static_cast<std::size_t>(kRateHertz));
    EXPECT_EQ(SmallestCount(next), static_cast<std::size_t>(kRateHertz));
}

// A save that cannot write its workbook says so and leaves the workbook
// saved before as it was; once there is room the same save goes through.
TEST_F(ExperimentStorageFullTest, ASaveThatCannotWriteAnswersFalseAndLeavesTheOldWorkbook)
{
    const int first = StartRecording();
    ASSERT_GE(first, 1);
    ASSERT_FALSE(PollUntilIdle(1.0));
    Function(R"("Function":4)");
    const std::string saved = FilePath("kept.vrlab");
    ASSERT_EQ(Application("save", saved), JsonValue(true));
    const QByteArray before = Bytes(saved);
    ASSERT_FALSE(before.isEmpty());

    // A second, longer run makes the next workbook larger than the first.
    const int second = StartRecording();
    ASSERT_GE(second, 1);
    ASSERT_FALSE(PollUntilIdle(20.0));
    Function(R"("Function":4)");
    {
        FileSizeLimit limit(static_cast<rlim_t>(before.size()));
        ASSERT_TRUE(limit.Applied());
        EXPECT_EQ(Application("save", saved), JsonValue(false));
    }
    EXPECT_EQ(Bytes(saved), before);

    ASSERT_EQ(Application("save", saved), JsonValue(true));
    ResetAndOpen(saved);
    ExpectSensorSamples(first, static_cast<std::size_t>(kRateHertz));
    ExpectSensorSamples(second, static_cast<std::size_t>(20 * kRateHertz));
}

}  // namespace

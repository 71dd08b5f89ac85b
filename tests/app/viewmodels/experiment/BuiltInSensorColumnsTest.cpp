// The computer's own sensors through the page's hardware events: the
// experiment view model's hardware reset (code 12) after a recording, and a
// timer's timing configuration that hides a recorded measurement and shows
// it again. Each sensor and each measurement stays one, and every run reads
// back, through the page's periodic data, the samples the on-board signal
// sources gave.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "data/values/ZNumberedObjectID.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using ExperimentTestSupport::ExperimentViewModelFixture;

constexpr int kTemperatureSensorId = 2013;
// The temperature channel's signal source.
double OnBoardTemperature(double t)
{
    return 20.0 + 5.0 * std::sin(2.0 * M_PI * 0.2 * t);
}

struct SummarySensor {
    int id = 0;
    std::string euid;
    bool connected = false;
    std::vector<std::string> measurements;
};

struct RunSamples {
    std::vector<double> times;
    std::vector<double> values;
};

class BuiltInSensorColumnsTest : public ExperimentViewModelFixture {
protected:
    void SetUp() override
    {
        ExperimentViewModelFixture::SetUp();
        ASSERT_EQ(Ask("ApplicationService", "createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
        // As the program selects at start: its own sensors are supported.
        Ask("DataEngineHandler", "SetSupportedSensorInterfaceTypes", R"({"supportedSensorInterfaceTypes":2})");
    }
    // The run numbers are the process's: the next test starts without ours.
    void TearDown() override
    {
        OnEngine([] { ZNumberedObjectID::ResetRegistries(); });
        ExperimentViewModelFixture::TearDown();
    }

    // The sensors the page's summary lists, in its order.
    std::vector<SummarySensor> Summary()
    {
        std::vector<SummarySensor> sensors;
        const JsonValue summary = Ask("DataEngineHandler", "GetSensorSummary",
                                      R"({"sourceListIncludesTime":false,"ExcludedMeasurementTypes":[]})");
        EXPECT_TRUE(summary.IsArray()) << Text(summary);
        if (!summary.IsArray())
            return sensors;
        for (const JsonValue& group : summary.AsArray()) {
            const JsonObject& sensor = group.AsObject();
            SummarySensor listed;
            listed.id = static_cast<int>(sensor.at("sensorId").AsNumber());
            listed.euid = sensor.at("sensorEUID").AsString();
            listed.connected = sensor.at("isConnected") == JsonValue(true);
            for (const JsonValue& measurement : sensor.at("measurements").AsArray())
                listed.measurements.push_back(measurement.AsObject().at("measurementEUID").AsString());
            sensors.push_back(std::move(listed));
        }
        return sensors;
    }
    // Every listed sensor once and connected, each measurement once; the
    // temperature sensor's first measurement.
    std::string ExpectEachSensorOnceAndConnected(const std::vector<SummarySensor>& sensors,
                                                 const std::set<int>& expectedIds)
    {
        std::set<int> ids;
        std::set<std::string> sensorEuids;
        std::set<std::string> measurementEuids;
        std::string temperature;
        for (const SummarySensor& sensor : sensors) {
            EXPECT_TRUE(sensorEuids.insert(sensor.euid).second) << "sensor " << sensor.euid << " listed twice";
            EXPECT_TRUE(ids.insert(sensor.id).second) << "sensor id " << sensor.id << " listed twice";
            EXPECT_TRUE(sensor.connected) << sensor.id;
            for (const std::string& measurement : sensor.measurements)
                EXPECT_TRUE(measurementEuids.insert(measurement).second) << measurement << " listed twice";
            if (sensor.id == kTemperatureSensorId && !sensor.measurements.empty())
                temperature = sensor.measurements.front();
        }
        EXPECT_EQ(ids, expectedIds);
        return temperature;
    }

    // The hardware reset as the page asks for it.
    void ResetHardware()
    {
        EXPECT_TRUE(Function(R"("Function":12)").IsObject());
        Flush();
    }

    // The samples of the run that the page reads back, by measurement EUID.
    std::map<std::string, RunSamples> PeriodicData(int run)
    {
        std::map<std::string, RunSamples> samples;
        const JsonValue reply =
            Ask("DataEngineHandler", "GetPeriodicSensorData",
                R"({"runNumber":)" + std::to_string(run) + R"(,"startIndicesMap":{},"encodeAllData":true})");
        EXPECT_TRUE(reply.IsObject()) << Text(reply);
        if (!reply.IsObject() || !reply.AsObject().at("data").IsArray())
            return samples;
        for (const JsonValue& block : reply.AsObject().at("data").AsArray()) {
            const JsonObject& fields = block.AsObject();
            const auto count = static_cast<std::size_t>(fields.at("count").AsNumber());
            const bool withTimes = fields.at("type") == JsonValue(2);
            const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(fields.at("data").AsString()));
            // Each record is an attribute word and a little-endian double;
            // the times come first when they travel.
            constexpr std::size_t recordSize = sizeof(quint32) + sizeof(double);
            const std::size_t records = count * (withTimes ? 2 : 1);
            EXPECT_EQ(static_cast<std::size_t>(bytes.size()), records * recordSize) << Text(block);
            if (static_cast<std::size_t>(bytes.size()) != records * recordSize)
                continue;
            RunSamples& read = samples[fields.at("EUID").AsString()];
            for (std::size_t i = 0; i < records; ++i) {
                const double value = qFromLittleEndian<double>(bytes.constData() + i * recordSize + sizeof(quint32));
                (withTimes && i < count ? read.times : read.values).push_back(value);
            }
        }
        return samples;
    }
    // Each measurement of the summary reads back samples of the run, and the
    // temperature's are the signal source's at their times.
    void ExpectRunReadsBack(int run, const std::vector<SummarySensor>& sensors, const std::string& temperature)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::map<std::string, RunSamples> samples = PeriodicData(run);
        for (const SummarySensor& sensor : sensors) {
            for (const std::string& measurement : sensor.measurements) {
                const auto found = samples.find(measurement);
                ASSERT_NE(found, samples.end()) << "no samples of " << measurement << " (sensor " << sensor.id << ")";
                EXPECT_FALSE(found->second.values.empty()) << measurement;
            }
        }
        const auto found = samples.find(temperature);
        ASSERT_NE(found, samples.end());
        const RunSamples& read = found->second;
        ASSERT_GE(read.values.size(), 4u);
        // Periodic samples travel without their times: sample k was taken
        // at k periods of the recording's 10 Hz.
        for (std::size_t i = 0; i < read.values.size(); ++i) {
            const double time = read.times.empty() ? static_cast<double>(i) * 0.1 : read.times.at(i);
            EXPECT_NEAR(read.values[i], OnBoardTemperature(time), 1e-9) << "sample " << i;
        }
    }
    // The run numbers the page's run list gives the measurement.
    std::vector<int> RunNumbersOf(const std::string& measurement)
    {
        std::vector<int> numbers;
        const JsonValue runs =
            Ask("DataEngineHandler", "GetMeasurementRunList", R"({"measurementEUID":")" + measurement + "\"}");
        if (!runs.IsObject() || runs.AsObject().count("RunItems") == 0 || !runs.AsObject().at("RunItems").IsArray())
            return numbers;
        for (const JsonValue& item : runs.AsObject().at("RunItems").AsArray())
            numbers.push_back(static_cast<int>(item.AsObject().at("RunNumber").AsNumber()));
        return numbers;
    }
    std::set<int> SensorIds(const std::vector<SummarySensor>& sensors)
    {
        std::set<int> ids;
        for (const SummarySensor& sensor : sensors)
            ids.insert(sensor.id);
        return ids;
    }
};

// A reset after a recording, a recording, a save and open, another reset
// and a third recording: the built-in sensors are listed once each and
// connected after each reset, and every run reads back its samples.
TEST_F(BuiltInSensorColumnsTest, AHardwareResetAfterARecordingKeepsEachBuiltInSensorOnce)
{
    const std::vector<SummarySensor> atStart = Summary();
    const std::set<int> builtIn = SensorIds(atStart);
    ASSERT_EQ(builtIn.count(kTemperatureSensorId), 1u);
    const std::string temperature = ExpectEachSensorOnceAndConnected(atStart, builtIn);
    ASSERT_FALSE(temperature.empty());

    std::vector<int> runs;
    runs.push_back(RecordRun());
    ResetHardware();
    std::vector<SummarySensor> sensors = Summary();
    EXPECT_EQ(ExpectEachSensorOnceAndConnected(sensors, builtIn), temperature);

    runs.push_back(RecordRun());
    const std::string saved = FilePath("reset.vrlab");
    ASSERT_EQ(Ask("ApplicationService", "save", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));
    ASSERT_EQ(Ask("ApplicationService", "open", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));
    ResetHardware();
    sensors = Summary();
    EXPECT_EQ(ExpectEachSensorOnceAndConnected(sensors, builtIn), temperature);
    runs.push_back(RecordRun());

    ASSERT_EQ(std::set<int>(runs.begin(), runs.end()).size(), 3u);
    EXPECT_EQ(RunNumbersOf(temperature), runs);
    for (int run : runs)
        ExpectRunReadsBack(run, sensors, temperature);
}

// The temperature channel carries a timer sensor whose one measurement the
// timing configuration shows only for configuration type 1 (the page's
// row 0, column 1; column 2 is type 2), as a speed.
class TimedSensorColumnsTest : public BuiltInSensorColumnsTest {
protected:
    static constexpr int kTimerSensorId = 23050;

    void PrepareResources() override
    {
        ASSERT_TRUE(ExperimentTestSupport::EditDatasheets(SensorsFolder(), [](QString& text) {
            const QString supported = QStringLiteral(R"(<Group ID="31" SensorIDs=")");
            const int sensorsEnd = text.indexOf(QStringLiteral("  </Sensors>"));
            if (sensorsEnd < 0 || !text.contains(supported))
                return false;
            text.insert(sensorsEnd,
                        QStringLiteral(R"(    <Sensor ID="23050" Tag="OnBoardTemperature" NumInputs="1")"
                                       R"( DefaultRate="10Hz" MaxRate="1000Hz" MinRate="3600s">)"
                                       R"(<Measurement ID="0" Type="RawDigital" DataSize="8" NameTag="Temperature")"
                                       R"( UnitType="DegC" Visible="1" IsDefaultMeas="1" UKTimingMask="2")"
                                       R"( MeasType="Speed"/></Sensor>)"
                                       "\n"));
            text.replace(supported, supported + QStringLiteral("23050,"));
            return true;
        }));
        QFile file(SensorsFolder() + QStringLiteral("/DefaultHardwareSettings.xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString settings = QString::fromUtf8(file.readAll());
        file.close();
        const QString temperature = QStringLiteral(R"(<Sensor ID="2013")");
        ASSERT_TRUE(settings.contains(temperature));
        settings.replace(temperature, QStringLiteral(R"(<Sensor ID="23050")"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(settings.toUtf8()), settings.toUtf8().size());
    }

    // The page's timing configuration of the timer: its row and column.
    void SetTimingConfiguration(const std::string& timer, int row, int column)
    {
        EXPECT_EQ(Ask("SensorHandler", "setTimerProperties",
                      R"({"sensorEUID":")" + timer + R"(","timerVariables":[],"timerType":23050,)" +
                          R"("UKTimingConfiguration":[)" + std::to_string(row) + "," + std::to_string(column) +
                          ",2]}"),
                  JsonValue(true));
    }
    // The timer's listed measurements; empty when it is not listed.
    std::vector<std::string> TimerMeasurements()
    {
        for (const SummarySensor& sensor : Summary())
            if (sensor.id == kTimerSensorId)
                return sensor.measurements;
        return {};
    }
};

// The configuration hides the recorded measurement and shows it again: the
// second run lands in the column of the first, which the page's look-ups
// find; with the runs deleted, a reset and a save go cleanly (with a second
// column of the EUID, AddressSanitizer saw them read a freed measurement).
TEST_F(TimedSensorColumnsTest, AMeasurementHiddenAndShownAgainKeepsItsOneColumn)
{
    std::string timer;
    for (const SummarySensor& sensor : Summary())
        if (sensor.id == kTimerSensorId)
            timer = sensor.euid;
    ASSERT_FALSE(timer.empty());
    const std::vector<std::string> shown = TimerMeasurements();
    ASSERT_EQ(shown.size(), 1u);
    const std::string measurement = shown.front();

    const int first = RecordRun();
    SetTimingConfiguration(timer, 0, 2);
    EXPECT_TRUE(TimerMeasurements().empty()) << "type 2 hides the measurement";
    SetTimingConfiguration(timer, 0, 1);
    EXPECT_EQ(TimerMeasurements(), shown);
    const int second = RecordRun();

    EXPECT_EQ(RunNumbersOf(measurement), (std::vector<int>{first, second}));
    const std::vector<SummarySensor> sensors = Summary();
    ExpectEachSensorOnceAndConnected(sensors, SensorIds(sensors));
    for (int run : {first, second})
        ExpectRunReadsBack(run, sensors, measurement);

    EXPECT_TRUE(Function(R"("Function":5,"TargetRuns":2,"RunNumber":0)").IsObject());
    EXPECT_TRUE(RunNumbersOf(measurement).empty());
    ResetHardware();
    const std::string saved = FilePath("timed.vrlab");
    EXPECT_EQ(Ask("ApplicationService", "save", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));
    EXPECT_EQ(TimerMeasurements().size(), 1u) << "the reset made the timer again from the default set-up";
}

}  // namespace

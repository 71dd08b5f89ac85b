// A recorded run keeps the sampling period each connected sensor recorded
// at: its sensor columns report the period of the rate the page asked for,
// read back from the run's parameters after the sensors' rates changed again.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "data/measurements/sensor/ZSensorMeasurement.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

using RunSampleRatesTest = ExperimentTestSupport::ExperimentViewModelFixture;

// Gives the members of a "Function":3 request without the outer braces, because Function adds them
// along with the view model id. std::to_string writes six decimals, so 10.0 goes out as 10.000000,
// still a JSON number.
std::string RecordingAt(double hertz)
{
    return R"("Function":3,"RunningCode":false,"RemoteRecording":false,"SamplingOptions":)"
           R"({"CommonSampleRate":{"Value":)" +
           std::to_string(hertz) + R"(,"UnitType":7936},"RecordingMode":1,"UseCommonSampleRate":true,)"
           R"("TargetSensor":"","StartCondition":{"Enabled":false,)"
           R"("Type":0,"TriggerMode":2,"MeasurementEUID":"","Threshold":{"Value":0,"UnitType":0},)"
           R"("PreRecordTime":0,"TriggerOnSensor":false},"StopCondition":{"Enabled":false,)"
           R"("Type":0,"TriggerMode":2,"MeasurementEUID":"","Threshold":{"Value":0,)"
           R"("UnitType":0}},"SensorsSamplingOptions":{}})";
}

TEST_F(RunSampleRatesTest, EachRunRecordsTheRateEveryConnectedSensorSampledAt)
{
    // Both rates differ from the 50 set after the loop: a column answering with the current rate
    // would give 0.02, not 0.1 or 0.05.
    const double runHertz[] = {10.0, 20.0};
    std::vector<int> runNumbers;
    for (double hertz : runHertz) {
        const JsonValue started = Function(RecordingAt(hertz));
        ASSERT_TRUE(started.IsObject());
        ASSERT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(true)) << hertz;
        // Pushed once per pass, so runNumbers[r] belongs to runHertz[r] in the checks below.
        runNumbers.push_back(static_cast<int>(started.AsObject().at("RunNumber").AsNumber()));
        RecordFor(0.5);
        Function(R"("Function":4)");
        // The next pass starts another recording, so the stop must have reached the page first.
        ASSERT_TRUE(m_page->WaitEvent("RecordingStopped", 1000).has_value()) << hertz;
    }
    // The sensors sample at another rate now: each run must answer its own.
    Function(R"("Function":9,"SampleRate":50,"UnitType":7936)");

    // A failing ASSERT in here leaves only the lambda, which is enough since nothing follows it.
    OnEngine([&] {
        ZData::IRepository* repository = ZData::IRepository::Instance();
        const QVector<Drosk::ISensor*> sensors = QuarvoHardware::Instance()->GetSensors();
        // With no sensors the loops below would check nothing and the test would pass.
        ASSERT_FALSE(sensors.isEmpty());
        for (std::size_t r = 0; r < runNumbers.size(); ++r) {
            const int runNumber = runNumbers[r];
            const double hertz = runHertz[r];
            for (Drosk::ISensor* sensor : sensors) {
                for (Drosk::IMeasurement* measurement : sensor->GetMeasurements()) {
                    // The cast gives null for a missing source as well as for one of another type.
                    auto* column = dynamic_cast<ZSensorMeasurement*>(repository->GetDataSource(measurement->GetUuid()));
                    ASSERT_NE(column, nullptr);
                    const QUuid dataSet = repository->GetDataSetIdForGroup(measurement->GetUuid(), 1, runNumber);
                    ASSERT_FALSE(dataSet.isNull()) << runNumber;
                    // The rate is reported as a period in seconds: 0.1 for the 10 Hz run, 0.05 for
                    // the 20 Hz one.
                    EXPECT_DOUBLE_EQ(column->GetDataSetSampleRate(dataSet), 1.0 / hertz)
                        << "run " << runNumber << " " << sensor->GetName().toStdString();
                }
            }
        }
    });
}

}  // namespace

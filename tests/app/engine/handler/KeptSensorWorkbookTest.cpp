// A bus sensor whose columns hold a recorded run is kept when its adapter is
// unplugged; saved, reset and opened again through the page's requests, the
// workbook brings its run back with the same values. The adapter comes up
// the way the program meets it: plugged into the simulated USB bus and found
// by the engine's own hardware manager.
#include "app/viewmodels/experiment/BusAdapterFixture.h"

#include "app/engine/DataEngineController.h"
#include "data/repository/ZDataRepository.h"
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <QtCore/QCoreApplication>

#include <cfloat>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KeptSensorWorkbookTests {

class KeptSensorWorkbookTest : public ExperimentTestSupport::BusAdapterFixture {
protected:
    // Plugs the adapter with the bus sensor in port 0; the sensor's first
    // measurement's column, null when the manager found no sensor.
    QUuid PlugAdapterWithSensor()
    {
        PlugAdapter({TestSupport::kBusSensorId});
        return FirstColumnOf(TestSupport::kBusSensorId);
    }
    // Records run 1 of the column's sensor from samples as a decoded
    // adapter block delivers them.
    void RecordRun(const QUuid& column)
    {
        OnEngine([&] {
            auto* measurement =
                dynamic_cast<QuarvoMeasurement*>(QuarvoHardware::Instance()->FindMeasurementByUuid(column));
            ASSERT_NE(measurement, nullptr);
            ZDataRepository* repository = ZDataRepository::Instance();
            repository->StartRecording(1, 1, QStringLiteral("Run 1"), 1, 0.0, false, DBL_MAX);
            const MacroSamplePair pairs[] = {{0.0, 1.5}, {0.1, 2.5}};
            measurement->DeliverSamples(pairs, 2);
        });
        QCoreApplication::processEvents();
        OnEngine([] { ZDataRepository::Instance()->StopRecording(); });
        QCoreApplication::processEvents();
        OnEngine([] {});
    }
    // The values run 1 of the column holds; empty without one.
    std::vector<double> ValuesOfRun(const QUuid& column)
    {
        std::vector<double> values;
        OnEngine([&] {
            ZData::IRepository* repository = ZData::IRepository::Instance();
            const QUuid dataSet = repository->GetDataSetIdForGroup(column, 1, 1);
            ZData::IDataRead* read = repository->GetDataReadByToken(repository->GetDataSetToken(column, dataSet));
            for (unsigned i = 0; read != nullptr && i < read->GetSampleCount(); ++i) {
                ZDataValue value;
                if (read->GetDependentValue(i, value) == ZDataResultCode::NoError)
                    values.push_back(value.ToDouble());
            }
        });
        return values;
    }
    // The run numbers the page's run list gives the column.
    std::vector<int> RunNumbersOf(const QUuid& column)
    {
        std::vector<int> numbers;
        const JsonValue runs = Ask("DataEngineHandler", "GetMeasurementRunList",
                                   R"({"measurementEUID":")" + column.toString().toStdString() + "\"}");
        if (!runs.IsObject() || runs.AsObject().count("RunItems") == 0 || !runs.AsObject().at("RunItems").IsArray())
            return numbers;
        for (const JsonValue& run : runs.AsObject().at("RunItems").AsArray())
            numbers.push_back(static_cast<int>(run.AsObject().at("RunNumber").AsNumber()));
        return numbers;
    }
    std::string FilePath(const std::string& name) const
    {
        return m_installation.filePath(QString::fromStdString(name)).toStdString();
    }
};

TEST_F(KeptSensorWorkbookTest, AKeptSensorsRunComesBackWithItsValuesAfterSaveResetAndOpen)
{
    ASSERT_EQ(Ask("ApplicationService", "createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    const QUuid column = PlugAdapterWithSensor();
    ASSERT_FALSE(column.isNull());
    RecordRun(column);
    const std::vector<double> recorded = ValuesOfRun(column);
    ASSERT_EQ(recorded, (std::vector<double>{1.5, 2.5}));

    UnplugAdapter();
    ASSERT_EQ(ValuesOfRun(column), recorded) << "the unplug kept the run";

    const std::string saved = FilePath("kept-sensor.vrlab");
    ASSERT_EQ(Ask("ApplicationService", "save", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));
    ASSERT_EQ(Ask("ApplicationService", "resetSubsystems", "{}"), JsonValue(true));
    ASSERT_TRUE(m_page->WaitEvent("SubsytemReset", 5000).has_value());
    ASSERT_TRUE(ValuesOfRun(column).empty()) << "the reset left the run in memory";
    ASSERT_EQ(Ask("ApplicationService", "open", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));

    EXPECT_EQ(ValuesOfRun(column), recorded);
    EXPECT_EQ(RunNumbersOf(column), std::vector<int>{1});
    bool sensorListed = false;
    OnEngine([&] { sensorListed = QuarvoHardware::Instance()->FindMeasurementByUuid(column) != nullptr; });
    EXPECT_TRUE(sensorListed) << "the workbook brought the unconnected sensor back";

    // The adapter back in: the opened sensor is the one its port holds and
    // its run is still there.
    EXPECT_EQ(PlugAdapterWithSensor(), column);
    bool connected = false;
    OnEngine([&] {
        const Drosk::IMeasurement* measurement = QuarvoHardware::Instance()->FindMeasurementByUuid(column);
        connected = measurement != nullptr && measurement->GetSensor() != nullptr &&
                    measurement->GetSensor()->IsConnected();
    });
    EXPECT_TRUE(connected);
    EXPECT_EQ(ValuesOfRun(column), recorded);
}

}  // namespace KeptSensorWorkbookTests

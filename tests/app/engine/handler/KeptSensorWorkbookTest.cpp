// A bus sensor whose columns hold a recorded run is kept when its adapter is
// unplugged; saved, reset and opened again through the page's requests, the
// workbook brings its run back with the same values. The adapter comes up
// the way the program meets it: plugged into the simulated USB bus and found
// by the engine's own hardware manager.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "app/engine/DataEngineController.h"
#include "app/engine/SupportedSensorInterfaceTypes.h"
#include "app/engine/shim/WiredInterfaceRegistration.h"
#include "data/repository/ZDataRepository.h"
#include "hardware/manager/BusSensorDatasheets.h"
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"

#include <QtCore/QCoreApplication>

#include <cfloat>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KeptSensorWorkbookTests {

using SensorBusSim::SimulatedSensorBusDevice;

class KeptSensorWorkbookTest : public ExperimentTestSupport::ExperimentViewModelFixture {
protected:
    void PrepareResources() override
    {
        QFile file(SensorsFolder() + QStringLiteral("/datasheets.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray datasheets = TestSupport::ShippedDatasheetsWithABusSensor();
        ASSERT_EQ(file.write(datasheets), datasheets.size());
        file.close();
        // The program's supported sensors take the bus sensor in.
        ASSERT_TRUE(ExperimentTestSupport::EditDatasheets(SensorsFolder(), [](QString& text) {
            const QString supported = QStringLiteral(R"(<Group ID="31" SensorIDs=")");
            const int ids = text.indexOf(supported);
            if (ids < 0)
                return false;
            text.insert(ids + static_cast<int>(supported.size()),
                        QString::number(TestSupport::kBusSensorId) + QLatin1Char(','));
            return true;
        }));
    }
    void SetUp() override
    {
        UseCableBusInPlaceOfMachines(&m_bus);
        ExperimentViewModelFixture::SetUp();
        ASSERT_TRUE(DataEngineController::SetSupportedSensorInterfaceTypes(SupportedSensorInterfaceTypes::Second));
        OnEngine([] {});
    }
    void TearDown() override
    {
        if (m_key != 0)
            UnplugAdapter();
        ExperimentViewModelFixture::TearDown();
        UseCableBusInPlaceOfMachines(nullptr);
        UsbDriverMgrList::InstalledCablePlatform() = {};
    }

    void PollForConnections()
    {
        OnEngine([] { QuarvoHardware::Instance()->PollForConnections(); });
        QCoreApplication::processEvents();
        OnEngine([] {});
    }
    // Plugs the adapter with the bus sensor in port 0; the sensor's first
    // measurement's column, null when the manager found no sensor.
    QUuid PlugAdapterWithSensor()
    {
        m_adapter.SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x08", 2));
        m_adapter.SetChannelStatus(0, QByteArray(10, '\0') + '\x01');
        m_adapter.QueueSensorAnswers(0, std::vector<std::optional<QByteArray>>(
                                            4, SimulatedSensorBusDevice::SensorIdAnswer(TestSupport::kBusSensorId)));
        m_key = m_bus.Plug(m_adapter);
        PollForConnections();
        QUuid column;
        OnEngine([&] {
            for (Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors())
                if (sensor->GetId() == TestSupport::kBusSensorId && !sensor->GetMeasurements().empty())
                    column = sensor->GetMeasurements().front()->GetUuid();
        });
        return column;
    }
    void UnplugAdapter()
    {
        m_bus.Unplug(std::exchange(m_key, 0));
        PollForConnections();
        // Past the shim's delayed removal of what left, and a data poll
        // that reaches every sensor the manager still holds.
        TestSupport::ProcessEventsFor(700);
        OnEngine([] { QuarvoHardware::Instance()->PollForData(); });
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

    Platform::SimulatedUsbBus m_bus;
    SimulatedSensorBusDevice m_adapter{2};
    std::uint64_t m_key = 0;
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

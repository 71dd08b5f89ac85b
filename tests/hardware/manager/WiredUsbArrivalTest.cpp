// The whole road of a wired USB device: it is plugged into the simulated
// bus, the cable manager the real hardware manager made at its start finds
// it, the registered maker of its type makes the interface over the
// program's own datasheets, and the interface finds its sensor; unplugged,
// the interface goes again.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtXml/QDomDocument>

#include <cfloat>
#include <functional>
#include <vector>
#include <optional>
#include <utility>

#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/datasets/IDataRead.h"
#include "data/values/ZDataValue.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "hardware/api/IOutput.h"
#include "hardware/manager/BusSensorDatasheets.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/HardwareRepositoryLink.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/RefuseSensors.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/WiredInterfaces.h"
#include "hardware/wired/balance/BalanceInterfaces.h"
#include "hardware/wired/balance/OhausInterface.h"
#include "hardware/wired/older/Kv300Interface.h"
#include "hardware/wired/older/Kv710Interface.h"
#include "hardware/wired/older/OlderInterfaces.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinInterface.h"
#include "hardware/wired/sensorbus/digital/DigitalAdapterRegistration.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "hardware/wired/universal/Nx630Interface.h"
#include "hardware/wired/universal/Nx630InterfaceRig.h"
#include "hardware/wired/universal/Nx630Parameters.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/funcgen/SimulatedFunctionGenerator.h"
#include "sim/devices/older/SimulatedKv300.h"
#include "sim/devices/older/SimulatedKv710.h"
#include "sim/devices/older/SimulatedUsbSerialBridge.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"
#include "sim/devices/universal/SimulatedNx630Device.h"

namespace {

using SensorBusSim::SimulatedSensorBusDevice;

using TestSupport::kBusSensorId;

class WiredUsbArrivalTest : public testing::Test {
protected:
    WiredUsbArrivalTest()
    {
        m_folder.Write(QStringLiteral("Sensors/datasheets.xml"), TestSupport::ShippedDatasheetsWithABusSensor());
        m_folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), TestSupport::ShippedDatasheetStrings());
        EXPECT_GT(m_database.Load(), 0);
        // The manager makes its own USB driver managers over this bus.
        UsbDriverMgrList::InstalledCablePlatform() = {&m_bus, nullptr, {}};
        m_hardware = std::make_unique<QuarvoHardware>(true);
        // The sensors it makes read their generic types from these too.
        m_hardware->SetDatasheetDatabase(&m_database);
        RegisterWiredInterfaces([this](int type, const WiredInterfaceMaker& maker) {
            QuarvoHardware::RegisterInterfaceMaker(type, type, [this, maker](int madeType, int) {
                return maker(madeType, {m_hardware.get(), &m_database}).release();
            });
        });
    }
    ~WiredUsbArrivalTest() override
    {
        m_hardware.reset();
        UsbDriverMgrList::InstalledCablePlatform() = {};
        QuarvoHardware::ClearInterfaceMakers();
    }

    // The one interface of the type the poll made, or null.
    QuarvoInterface* OnlyInterfaceOfType(int type) const
    {
        const QVector<QuarvoInterface*> made = m_hardware->GetInterfacesOfType(type, false);
        return made.size() == 1 ? made[0] : nullptr;
    }

    // Samples the sensor, on channel 0 of the adapter, at 20 Hz until the
    // adapter has been read twice.
    void SampleTwoFrames(SimulatedSensorBusDevice& adapter, QuarvoSensor& sensor)
    {
        sensor.SetTurnedOn(true);
        ASSERT_EQ(sensor.SetSampleRate(0.05), 0);
        adapter.QueueStreamRead(SimulatedSensorBusDevice::Frame(0, QByteArray("\x10\x00\x20\x00", 4)));
        ASSERT_EQ(m_hardware->StartSampling(false), 0);
        ASSERT_TRUE(adapter.WaitForStreamReads(2, 10000));
        m_hardware->PollForData();
        EXPECT_EQ(m_hardware->StopSampling(false, false), 0);
    }

    TestSupport::TemporaryResourceFolder m_folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase m_database;
    Platform::SimulatedUsbBus m_bus;
    std::unique_ptr<QuarvoHardware> m_hardware;
};

TEST_F(WiredUsbArrivalTest, TheShippedDatasheetsSupportTheRegisteredCableInterfaces)
{
    for (const int type : {3, 12, 20, 27})
        EXPECT_TRUE(m_database.IsInterfaceInGroup(type, 3)) << type;
    EXPECT_TRUE(m_database.IsSensorInGroup(3001, 31));
    // The spectrometer's measurements are named in the order the
    // acquisition fills them: absorbance before transmittance.
    EXPECT_EQ(m_database.GetMeasurementNameTag(3001, 2), QStringLiteral("Absorbance"));
    EXPECT_EQ(m_database.GetMeasurementNameTag(3001, 3), QStringLiteral("Transmittance"));
    EXPECT_EQ(m_database.GetMeasurementNameTag(3001, 7), QStringLiteral("AbsorbanceSpectrum"));
    EXPECT_EQ(m_database.GetMeasurementNameTag(3001, 8), QStringLiteral("TransmittanceSpectrum"));
    // The cable managers are made once, whoever asks again.
    const std::vector<UsbDriverMgr*> managers = UsbDriverMgr::Managers();
    // The bus's cable family, then the two wireless links'.
    EXPECT_EQ(managers.size(), 3u);
    UsbDriverMgrList::CreateManagers(false);
    EXPECT_EQ(UsbDriverMgr::Managers(), managers);
}

TEST_F(WiredUsbArrivalTest, ASensorBusAdapterComesUpWithItsSensorSamplesAndGoesWhenUnplugged)
{
    SimulatedSensorBusDevice adapter(2);
    // A link program newer than 1.07 needs no image.
    adapter.SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x08", 2));
    adapter.SetChannelStatus(0, QByteArray(10, '\0') + '\x01');
    adapter.QueueSensorAnswers(0, std::vector<std::optional<QByteArray>>(
                                      4, SimulatedSensorBusDevice::SensorIdAnswer(kBusSensorId)));
    const std::uint64_t key = m_bus.Plug(adapter);
    m_hardware->PollForConnections();

    auto* bus = dynamic_cast<QuadrinInterface*>(OnlyInterfaceOfType(3));
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->IsConnected());
    EXPECT_EQ(bus->GetChannelList().size(), 2u);
    QuarvoSensor* sensor = bus->GetChannel(0)->GetSensor();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetId(), kBusSensorId);

    VirtualInterfaceTestSupport::DeliveryRecorder delivered;
    delivered.Follow(*sensor->FindMeasurementById(0));
    SampleTwoFrames(adapter, *sensor);
    ASSERT_EQ(delivered.times.size(), 2u);
    EXPECT_DOUBLE_EQ(delivered.times[1] - delivered.times[0], 0.05);
    EXPECT_NE(delivered.values[0], delivered.values[1]);

    m_bus.Unplug(key);
    m_hardware->PollForConnections();
    EXPECT_TRUE(m_hardware->GetInterfacesOfType(3, false).isEmpty());
}

TEST_F(WiredUsbArrivalTest, ASpectrometerComesUpWithItsSensorAndGoesWhenUnplugged)
{
    SimulatedDevices::SimulatedSpectrometer spectrometer(SpectrometerModels::Usb2000ProductId);
    const std::vector<double> coefficients{400.0, 0.25};
    spectrometer.SetCalibrationBlock(SimulatedDevices::SpectrometerCalibrations::MakerBlock(coefficients));
    spectrometer.SetInfoString(1, "400");
    spectrometer.SetInfoString(2, "0.25");
    spectrometer.SetInfoString(3, "0");
    spectrometer.SetInfoString(4, "0");
    const std::uint64_t key = m_bus.Plug(spectrometer);
    m_hardware->PollForConnections();

    QuarvoInterface* interface = OnlyInterfaceOfType(12);
    ASSERT_NE(interface, nullptr);
    EXPECT_TRUE(interface->IsConnected());
    QuarvoSensor* sensor = interface->GetChannel(0)->GetSensor();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetId(), 3001);
    // The values at the selected wavelength stand against time (1), the
    // spectra against the wavelength (6).
    ASSERT_GE(sensor->GetMeasurementCount(), 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(sensor->GetMeasurementAt(k)->GetIndependentVariableType(), k < 5 ? 1 : 6) << "measurement " << k;

    m_bus.Unplug(key);
    m_hardware->PollForConnections();
    EXPECT_TRUE(m_hardware->GetInterfacesOfType(12, false).isEmpty());
}

// The shipped layouts give the function generator its one output and the
// older larger interface's generator channel its output; both work without
// setting ranges.
TEST_F(WiredUsbArrivalTest, TheFunctionGeneratorComesUpWithItsOutputThatSwitchesTheDevice)
{
    EXPECT_TRUE(m_database.IsInterfaceInGroup(11, 3));
    SimulatedDevices::SimulatedFunctionGenerator generator;
    const std::uint64_t key = m_bus.Plug(generator);
    m_hardware->PollForConnections();
    QuarvoInterface* interface = OnlyInterfaceOfType(11);
    ASSERT_NE(interface, nullptr);
    const QVector<Drosk::IOutput*> outputs = interface->GetOutputs();
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(outputs[0]->GetType(), 4);
    EXPECT_EQ(m_hardware->FindChannelOfOutput(outputs[0]).size(), 1);
    generator.ClearRequests();
    ASSERT_TRUE(outputs[0]->SetEnabled(true));
    ASSERT_FALSE(generator.Requests().isEmpty());
    EXPECT_EQ(generator.Requests().back(), QStringLiteral("65 v=0x0000 i=0x0000")) << "switched on";
    m_bus.Unplug(key);
    m_hardware->PollForConnections();

    const Kv710Interface older({m_hardware.get(), &m_database});
    const QVector<Drosk::IOutput*> olderOutputs = older.GetOutputs();
    ASSERT_EQ(olderOutputs.size(), 1);
    EXPECT_EQ(olderOutputs[0]->GetType(), 4);
    EXPECT_EQ(older.GetChannel(9)->GetOutput(), olderOutputs[0]);
}

TEST_F(WiredUsbArrivalTest, AManagerMadeAfterAnotherMeetsTheDevicesStillPlugged)
{
    SimulatedSensorBusDevice adapter(2);
    adapter.SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x08", 2));
    const std::uint64_t key = m_bus.Plug(adapter);
    m_hardware->PollForConnections();
    ASSERT_NE(OnlyInterfaceOfType(3), nullptr);

    m_hardware.reset();
    m_hardware = std::make_unique<QuarvoHardware>(true);
    m_hardware->PollForConnections();
    QuarvoInterface* again = OnlyInterfaceOfType(3);
    EXPECT_TRUE(again != nullptr && again->IsConnected());
    m_bus.Unplug(key);
    m_hardware->PollForConnections();
}

// The same road with the real data repository following the manager: a
// sensor whose columns hold a recorded run must outlive its device.
class RecordedBusSensorTest : public WiredUsbArrivalTest {
protected:
    RecordedBusSensorTest()
    {
        ZDataRepository::Create();
        m_repository = ZDataRepository::Instance();
        HardwareRepositoryLink::OnHardwareCreated(*m_hardware);
        const RegisterInterfaceMaker registerMaker = [this](int type, VirtualInterfaceMaker maker) {
            QuarvoHardware::RegisterInterfaceMaker(type, type, [this, maker = std::move(maker)](int, int) {
                return maker({m_hardware.get(), &m_database}, false).release();
            });
        };
        RegisterOlderInterfaces(registerMaker);
        RegisterBalanceInterfaces(registerMaker);
        RegisterDigitalAdapter(registerMaker);
    }
    ~RecordedBusSensorTest() override
    {
        HardwareRepositoryLink::OnHardwareDestroying(*m_hardware);
        ZDataRepository::Destroy();
    }

    // Plugs an adapter with the sensor (the bus sensor unless told) on
    // channel 0 and polls; the sensor found, or null.
    QuarvoSensor* PlugAdapterWithSensor(int sensorId = kBusSensorId)
    {
        m_adapter.SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x08", 2));
        m_adapter.SetChannelStatus(0, QByteArray(10, '\0') + '\x01');
        m_adapter.QueueSensorAnswers(0, std::vector<std::optional<QByteArray>>(
                                            4, SimulatedSensorBusDevice::SensorIdAnswer(sensorId)));
        m_key = m_bus.Plug(m_adapter);
        m_hardware->PollForConnections();
        QCoreApplication::processEvents();
        QuarvoInterface* bus = OnlyInterfaceOfType(3);
        return bus != nullptr ? bus->GetChannel(0)->GetSensor() : nullptr;
    }
    void Unplug()
    {
        m_bus.Unplug(std::exchange(m_key, 0));
        m_hardware->PollForConnections();
        QCoreApplication::processEvents();
    }
    // The sensor's column in the repository; null when it is gone or
    // deleted.
    ZData::IDataMeasurement* ColumnOf(const QUuid& measurement) const
    {
        return dynamic_cast<ZData::IDataMeasurement*>(m_repository->FindDataSource(measurement));
    }
    // Records run 1 of the sensor's samples.
    void RecordRun(QuarvoSensor& sensor, const QUuid& measurement)
    {
        m_repository->StartRecording(1, 1, QStringLiteral("Run 1"), 1, 0.0, false, DBL_MAX);
        SampleTwoFrames(m_adapter, sensor);
        QCoreApplication::processEvents();
        m_repository->StopRecording();
        ZData::IDataMeasurement* column = ColumnOf(measurement);
        ASSERT_NE(column, nullptr);
        ASSERT_GT(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
    }
    // The values run 1 of the column holds; empty without one.
    std::vector<double> ValuesOfRun(const QUuid& measurement) const
    {
        std::vector<double> values;
        ZData::IDataMeasurement* column = ColumnOf(measurement);
        ZData::IDataRead* run = column != nullptr ? column->GetDataReadForDataGroup(1) : nullptr;
        for (unsigned i = 0; run != nullptr && i < run->GetSampleCount(); ++i) {
            ZDataValue value;
            if (run->GetDependentValue(i, value) == ZDataResultCode::NoError)
                values.push_back(value.ToDouble());
        }
        return values;
    }
    // Whether a saved workbook's repository element names the column.
    bool SavedWorkbookHolds(const QUuid& measurement) const
    {
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("Repository"));
        document.appendChild(element);
        m_repository->SaveToXml(element);
        return document.toString().contains(measurement.toString(QUuid::WithoutBraces), Qt::CaseInsensitive) ||
               document.toString().contains(measurement.toString(), Qt::CaseInsensitive);
    }

    // Plugs the family's device with a sensor on channel 0 and polls; the
    // sensor found, or null.
    QuarvoSensor* PlugWithSensor(int type)
    {
        if (type == 3)
            return PlugAdapterWithSensor();
        if (type == Nx630Interface::LargerType) {
            UniversalTestSupport::ScriptCleanCalibration(m_universal);
            m_universal.SetParameterAnswer(0, Nx630Parameter::PortStates, 0x0001);
            m_universal.QueueSensorIdAnswers(0, {kBusSensorId, kBusSensorId, kBusSensorId, kBusSensorId});
            m_key = m_bus.Plug(m_universal);
        } else if (type == Kv710Interface::kType || type == Kv300Interface::kType) {
            // The older family is taken only while no other interface has
            // set the hardware family; the earlier cases set it.
            m_hardware->SetCurrentHardwareType(0);
            m_key = m_bus.Plug(type == Kv710Interface::kType ? m_olderLargerBridge : m_olderSmallerBridge);
            m_hardware->PollForConnections();
            m_hardware->ProbeSerialPorts();
            QCoreApplication::processEvents();
            // The user chooses the sensor of an older interface's input; a
            // kept one is still on it when the cable is back.
            QuarvoInterface* interface = OnlyInterfaceOfType(type);
            if (interface == nullptr)
                return nullptr;
            QuarvoSensor* held = interface->GetChannel(0)->GetSensor();
            return held != nullptr ? held : interface->AddSensorToChannel(interface->GetChannel(0), kBusSensorId, false);
        } else {
            m_spectrometer.SetCalibrationBlock(
                SimulatedDevices::SpectrometerCalibrations::MakerBlock(std::vector<double>{400.0, 0.25}));
            m_key = m_bus.Plug(m_spectrometer);
        }
        m_hardware->PollForConnections();
        QCoreApplication::processEvents();
        QuarvoInterface* interface = OnlyInterfaceOfType(type);
        return interface != nullptr ? interface->GetChannel(0)->GetSensor() : nullptr;
    }
    // The sensor's first measurement that has a column; null when none has.
    QuarvoMeasurement* FirstMeasurementWithColumn(const QuarvoSensor& sensor) const
    {
        for (QuarvoMeasurement* each : sensor.GetMeasurementList(false))
            if (ColumnOf(each->GetUuid()) != nullptr)
                return each;
        return nullptr;
    }
    // Records run 1 of two values the measurement delivers, as a decoded
    // device block would; the values its column reads back.
    std::vector<double> RecordDeliveredRun(QuarvoMeasurement& measurement)
    {
        m_repository->StartRecording(1, 1, QStringLiteral("Run 1"), 1, 0.0, false, DBL_MAX);
        const MacroSamplePair pairs[] = {{0.0, 1.5}, {0.1, 2.5}};
        measurement.DeliverSamples(pairs, 2);
        QCoreApplication::processEvents();
        m_repository->StopRecording();
        QCoreApplication::processEvents();
        return ValuesOfRun(measurement.GetUuid());
    }

    // A registered interface of the type with no device behind it; null
    // when none could be made.
    QuarvoInterface* RememberedInterface(int type)
    {
        // The hardware family an earlier case set takes no other.
        m_hardware->SetCurrentHardwareType(0);
        return dynamic_cast<QuarvoInterface*>(m_hardware->CreateInterface(type, 0));
    }

    // The recorded runs' caches live here.
    TestSupport::StagingFolder m_staging;
    ZDataRepository* m_repository = nullptr;
    SimulatedSensorBusDevice m_adapter{2};
    SimulatedDevices::SimulatedSpectrometer m_spectrometer{SpectrometerModels::Usb2000ProductId};
    SimDevices::SimulatedKv710 m_olderLarger;
    SimDevices::SimulatedUsbSerialBridge m_olderLargerBridge{&m_olderLarger};
    SimDevices::SimulatedKv300 m_olderSmaller;
    SimDevices::SimulatedUsbSerialBridge m_olderSmallerBridge{&m_olderSmaller};
    SimulatedDevices::SimulatedNx630Device m_universal{QuarvoInterface::ProductIdOfType(Nx630Interface::LargerType)};
    std::uint64_t m_key = 0;
};

// How a device goes, and whether its sensor's columns held a recorded run.
struct DeviceGoneCase {
    const char* what;
    bool unplugged;  // else the hardware is restored
    bool recorded;
};

TEST_F(RecordedBusSensorTest, ASensorWithARecordedRunKeepsItsColumnsWhenItsDeviceGoesAndOneWithoutGoes)
{
    const DeviceGoneCase cases[] = {
        {"unplugged, recorded", true, true},
        {"unplugged, nothing recorded", true, false},
        {"hardware restored, recorded", false, true},
        {"hardware restored, nothing recorded", false, false},
    };
    for (const DeviceGoneCase& c : cases) {
        SCOPED_TRACE(c.what);
        QuarvoSensor* sensor = PlugAdapterWithSensor();
        ASSERT_NE(sensor, nullptr);
        const QUuid measurement = sensor->FindMeasurementById(0)->GetUuid();
        const QUuid sensorId = sensor->GetUuid();
        ASSERT_NE(ColumnOf(measurement), nullptr);
        if (c.recorded)
            RecordRun(*sensor, measurement);

        if (c.unplugged)
            Unplug();
        else
            m_hardware->RestoreHardware();
        QCoreApplication::processEvents();

        ZData::IDataMeasurement* column = ColumnOf(measurement);
        EXPECT_EQ(column != nullptr, c.recorded);
        EXPECT_EQ(SavedWorkbookHolds(measurement), c.recorded);
        if (column != nullptr) {
            EXPECT_GT(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
        }
        // The kept sensor is still the manager's, so its columns can follow
        // it again; one whose data nobody wanted is gone.
        EXPECT_EQ(m_hardware->FindSensorByUuid(sensorId) != nullptr, c.recorded);
        // Once the user deleted the run nothing keeps the sensor: clean
        // slate for the next case.
        if (m_key != 0)
            Unplug();
        m_repository->DeleteRunByNumber(1, 1, false, 0);
        m_hardware->RestoreHardware();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_hardware->FindSensorByUuid(sensorId), nullptr);
    }
}

// A sensor deleted outright, as a disconnection's delayed removal asks its
// interface, leaves the columns that hold a recorded run behind as recorded
// columns; their runs read back the same and are saved. Without a run the
// columns go with it.
TEST_F(RecordedBusSensorTest, ASensorDeletedOutrightLeavesItsRecordedColumnsBehind)
{
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "recorded" : "nothing recorded");
        QuarvoSensor* sensor = PlugAdapterWithSensor();
        ASSERT_NE(sensor, nullptr);
        const QUuid measurement = sensor->FindMeasurementById(0)->GetUuid();
        std::vector<double> values;
        if (recorded) {
            RecordRun(*sensor, measurement);
            values = ValuesOfRun(measurement);
            ASSERT_FALSE(values.empty());
        }

        QuarvoInterface* bus = OnlyInterfaceOfType(3);
        ASSERT_NE(bus, nullptr);
        EXPECT_TRUE(bus->RemoveSensor(bus->GetChannel(0), false, false, nullptr));
        QCoreApplication::processEvents();

        ZData::IDataMeasurement* column = ColumnOf(measurement);
        EXPECT_EQ(column != nullptr, recorded);
        EXPECT_EQ(SavedWorkbookHolds(measurement), recorded);
        EXPECT_EQ(ValuesOfRun(measurement), values);
        Unplug();
        m_repository->DeleteRunByNumber(1, 1, false, 0);
        QCoreApplication::processEvents();
    }
}

// Every wired family of the simulated bus keeps a sensor whose columns hold
// a recorded run when its device is unplugged, and lets one without go. The
// kept run reads back the same values after the unplug and once the device
// is back, when the kept sensor takes its channel again.
TEST_F(RecordedBusSensorTest, EveryWiredFamilyKeepsASensorWithARecordedRunWhenUnplugged)
{
    struct Case {
        const char* what;
        int type;
        bool recorded;
    };
    const Case cases[] = {
        {"sensor bus, recorded", 3, true},
        {"sensor bus, nothing recorded", 3, false},
        {"spectrometer, recorded", 12, true},
        {"spectrometer, nothing recorded", 12, false},
        {"universal, recorded", Nx630Interface::LargerType, true},
        {"universal, nothing recorded", Nx630Interface::LargerType, false},
        {"older larger, recorded", Kv710Interface::kType, true},
        {"older larger, nothing recorded", Kv710Interface::kType, false},
        {"older smaller, recorded", Kv300Interface::kType, true},
        {"older smaller, nothing recorded", Kv300Interface::kType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuarvoSensor* sensor = PlugWithSensor(c.type);
        ASSERT_NE(sensor, nullptr);
        QuarvoMeasurement* measurement = FirstMeasurementWithColumn(*sensor);
        ASSERT_NE(measurement, nullptr);
        const QUuid column = measurement->GetUuid();
        const QUuid sensorId = sensor->GetUuid();
        const std::vector<double> recorded = c.recorded ? RecordDeliveredRun(*measurement) : std::vector<double>{};
        ASSERT_EQ(recorded.size(), c.recorded ? 2u : 0u);

        Unplug();
        // A poll after the hand-over reaches every sensor the manager keeps.
        m_hardware->PollForData();
        m_hardware->PollForConnections();
        QCoreApplication::processEvents();

        EXPECT_EQ(ColumnOf(column) != nullptr, c.recorded);
        EXPECT_EQ(ValuesOfRun(column), recorded);
        EXPECT_EQ(SavedWorkbookHolds(column), c.recorded);
        EXPECT_EQ(m_hardware->FindSensorByUuid(sensorId) != nullptr, c.recorded);
        // The family's interface says it is in use while it holds the run:
        // it stays, disconnected, with the sensor on its channel.
        QuarvoInterface* kept = OnlyInterfaceOfType(c.type);
        EXPECT_EQ(kept != nullptr, c.recorded) << "the interface is kept";
        if (kept != nullptr) {
            EXPECT_FALSE(kept->IsConnected());
            EXPECT_EQ(kept->GetChannel(0)->GetSensor(), sensor);
        }

        QuarvoSensor* back = PlugWithSensor(c.type);
        m_hardware->PollForData();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetUuid() == sensorId, c.recorded) << "the kept sensor takes its channel again";
        if (kept != nullptr) {
            EXPECT_EQ(OnlyInterfaceOfType(c.type), kept) << "the device comes back to its kept interface";
            EXPECT_EQ(back->GetQuarvoInterface(), kept);
        }
        EXPECT_EQ(ValuesOfRun(column), recorded);

        Unplug();
        m_repository->DeleteRunByNumber(1, 1, false, 0);
        m_hardware->RestoreHardware();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_hardware->FindSensorByUuid(sensorId), nullptr);
    }
}

// A kept adapter reads its ports again when its cable comes back: a sensor
// swapped into a port while the cable was out takes the port, and the kept
// one, whose run it must not lose, waits unconnected with it. The same
// sensor back in its port is the kept one again.
TEST_F(RecordedBusSensorTest, AKeptAdapterReadsItsPortsAgainWhenItsCableReturns)
{
    for (const bool swapped : {true, false}) {
        SCOPED_TRACE(swapped ? "another sensor in the port" : "the same sensor back");
        QuarvoSensor* sensor = PlugAdapterWithSensor();
        ASSERT_NE(sensor, nullptr);
        QuarvoMeasurement* measurement = sensor->FindMeasurementById(0);
        ASSERT_NE(measurement, nullptr);
        const QUuid column = measurement->GetUuid();
        const QUuid sensorId = sensor->GetUuid();
        RecordDeliveredRun(*measurement);
        ASSERT_GT(ColumnOf(column)->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
        Unplug();
        ASSERT_NE(OnlyInterfaceOfType(3), nullptr);

        const int returning = swapped ? TestSupport::kOtherBusSensorId : kBusSensorId;
        m_adapter.QueueSensorAnswers(
            0, std::vector<std::optional<QByteArray>>(4, SimulatedSensorBusDevice::SensorIdAnswer(returning)));
        m_key = m_bus.Plug(m_adapter);
        m_hardware->PollForConnections();
        QCoreApplication::processEvents();
        m_hardware->PollForData();

        QuarvoInterface* bus = OnlyInterfaceOfType(3);
        ASSERT_NE(bus, nullptr);
        const QuarvoSensor* inPort = bus->GetChannel(0)->GetSensor();
        ASSERT_NE(inPort, nullptr);
        EXPECT_EQ(inPort->GetId(), returning);
        EXPECT_EQ(inPort->GetUuid() == sensorId, !swapped);
        EXPECT_NE(m_hardware->FindSensorByUuid(sensorId), nullptr);
        ASSERT_NE(ColumnOf(column), nullptr);
        EXPECT_GT(ColumnOf(column)->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);

        Unplug();
        m_repository->DeleteRunByNumber(1, 1, false, 0);
        m_hardware->RestoreHardware();
        QCoreApplication::processEvents();
    }
}

// A sensor chosen for a port asks the one there two things: whether it may
// be used (SensorQuery: the shim says no once started) and whether it may be
// deleted (SensorDeleteQuery: the data side says no while it holds a run).
// One that says no to either waits unconnected; one that agrees to both is
// detached with its channels on record.
TEST_F(RecordedBusSensorTest, ASensorTheNewOneReplacesWaitsUnconnectedUnlessItAgreesToGo)
{
    struct Case {
        const char* what;
        TestSupport::RefuseSensors::Query refused;  // null: nobody refuses
        bool recorded;
        bool unconnected;
    };
    const Case cases[] = {
        {"nobody refuses", nullptr, false, false},
        {"not available for use", &Drosk::IDrosk::SensorQuery, false, true},
        {"not deletable", &Drosk::IDrosk::SensorDeleteQuery, false, true},
        {"holds a recorded run", nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuarvoSensor* sensor = PlugAdapterWithSensor();
        ASSERT_NE(sensor, nullptr);
        if (c.recorded)
            RecordDeliveredRun(*sensor->FindMeasurementById(0));
        std::optional<TestSupport::RefuseSensors> refusal;
        if (c.refused != nullptr)
            refusal.emplace(*m_hardware, c.refused);

        QuarvoInterface* bus = OnlyInterfaceOfType(3);
        ASSERT_NE(bus, nullptr);
        ASSERT_NE(bus->AddSensorToChannel(bus->GetChannel(0), TestSupport::kOtherBusSensorId, false), nullptr);
        EXPECT_EQ(bus->GetChannel(0)->GetSensor()->GetId(), TestSupport::kOtherBusSensorId);
        EXPECT_EQ(m_hardware->GetUnconnectedSensors().contains(sensor), c.unconnected);
        EXPECT_EQ(sensor->GetQuarvoInterface() == nullptr, c.unconnected);

        refusal.reset();
        Unplug();
        m_repository->DeleteRunByNumber(1, 1, false, 0);
        m_hardware->RestoreHardware();
        QCoreApplication::processEvents();
    }
}

// An interface taken out of service keeps its sensors: what it hands over
// stays the manager's, with its columns, however the interface lets go of
// its channels afterwards (a balance drops its sensor when it disconnects).
// A photogate timer is kept detached, its columns hidden for an undo, unless
// it holds a recorded run: then its columns stay shown and saved like every
// other handed-over sensor's, and a restore keeps it.
TEST_F(RecordedBusSensorTest, AnInterfaceTakenOutOfServiceKeepsTheSensorsItHandsOver)
{
    struct Case {
        const char* what;
        bool balance;  // else a photogate timer on a sensor-bus adapter
        bool recorded;
        bool keepDetached;
        bool unconnected;  // else kept detached, its columns hidden
    };
    const Case cases[] = {
        {"balance", true, false, false, true},
        {"balance, interface parked", true, false, true, true},
        {"photogate timer, recorded", false, true, false, true},
        {"photogate timer, recorded, interface parked", false, true, true, true},
        {"photogate timer, nothing recorded", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuarvoSensor* sensor = nullptr;
        if (c.balance) {
            QuarvoInterface* balance = RememberedInterface(OhausInterface::OhausType);
            ASSERT_NE(balance, nullptr);
            // Its sensor comes with its first poll.
            balance->PollForConnections();
            sensor = balance->GetChannel(0)->GetSensor();
        } else {
            sensor = PlugAdapterWithSensor(TestSupport::kBusPhotogateTimerId);
        }
        ASSERT_NE(sensor, nullptr);
        ASSERT_EQ(sensor->IsPhotogateTimer(), !c.balance);
        QuarvoInterface* interface = sensor->GetQuarvoInterface();
        const int type = interface->GetType();
        QuarvoMeasurement* measurement = FirstMeasurementWithColumn(*sensor);
        ASSERT_NE(measurement, nullptr);
        const QUuid column = measurement->GetUuid();
        const QUuid sensorId = sensor->GetUuid();
        const std::vector<double> recorded = c.recorded ? RecordDeliveredRun(*measurement) : std::vector<double>{};
        ASSERT_EQ(recorded.size(), c.recorded ? 2u : 0u);

        Drosk::SensorChannelMap handed;
        handed.insert(sensor, m_hardware->GetChannelsOfSensor(sensor));
        m_hardware->DetachInterfaceSensors(interface, handed, c.keepDetached);
        QCoreApplication::processEvents();

        EXPECT_EQ(m_hardware->GetUnconnectedSensors().contains(sensor), c.unconnected);
        EXPECT_EQ(m_hardware->IsDetachedSensor(sensor), !c.unconnected);
        EXPECT_TRUE(m_hardware->IsSensorKnown(sensorId, sensor));
        EXPECT_EQ(ColumnOf(column) != nullptr, c.unconnected) << "the columns are shown";
        EXPECT_EQ(SavedWorkbookHolds(column), c.unconnected);
        EXPECT_EQ(ValuesOfRun(column), c.unconnected ? recorded : std::vector<double>{});
        EXPECT_FALSE(m_hardware->GetInterfacesOfType(type, false).contains(interface));

        // A restore keeps what holds a recorded run.
        m_hardware->RestoreHardware();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_hardware->FindSensorByUuid(sensorId) != nullptr, c.recorded);
        EXPECT_EQ(ValuesOfRun(column), recorded);

        if (m_key != 0)
            Unplug();
        m_repository->DeleteRunByNumber(1, 1, false, 0);
        m_hardware->RestoreHardware();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_hardware->FindSensorByUuid(sensorId), nullptr);
    }
}

// A timer deleted with the interface it sits on leaves the digital hub, as a
// timer taken off its channel does: the hub keeps no record of it, and its
// next poll reads no timer.
TEST_F(RecordedBusSensorTest, ATimerDeletedWithItsInterfaceLeavesTheDigitalHub)
{
    struct Case {
        const char* what;
        std::function<void(QuarvoHardware&, QuarvoInterface&)> letGo;
    };
    const Case cases[] = {
        {"neither connected nor in use", [](QuarvoHardware& hardware, QuarvoInterface&) { hardware.RemoveUnusedInterfaces(); }},
        {"discarded", [](QuarvoHardware& hardware, QuarvoInterface& interface) {
             hardware.DiscardInterface(&interface, false);
             // The deletion waits for the next connection poll.
             hardware.PollForConnections();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuarvoInterface* interface = RememberedInterface(3);
        ASSERT_NE(interface, nullptr);
        QuarvoSensor* timer = interface->AddSensorToChannel(interface->GetChannel(0), TestSupport::kDigitalTimerId, false);
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(m_hardware->HasDigitalHub());
        IDigitalHub* hub = m_hardware->GetDigitalHub(false);
        ASSERT_GE(hub->IndexOfSensor(timer), 0);

        c.letGo(*m_hardware, *interface);
        EXPECT_TRUE(m_hardware->GetInterfacesOfType(3, false).isEmpty());
        EXPECT_FALSE(hub->HoldsAnySensor());
        m_hardware->PollForConnections();
        m_hardware->RestoreHardware();
    }
}

}  // namespace

// The shim in the loop with the real manager, a simulated sensor-bus adapter
// and the real data repository: whichever way the shim takes a shown-as-
// connected sensor off, one whose columns hold a recorded run is kept with
// its runs, and one without goes.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtXml/QDomDocument>

#include <cfloat>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

#include "app/engine/PostAndWait.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "data/values/ZDataValue.h"
#include "hardware/manager/BusSensorDatasheets.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/HardwareRepositoryLink.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/WiredInterfaces.h"
#include "hardware/wired/sensorbus/digital/DigitalAdapterRegistration.h"
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"
#include "support/EventLoop.h"

namespace {

using SensorBusSim::SimulatedSensorBusDevice;

class ShimRecordedSensorTest : public testing::Test {
protected:
    // The order matters: the datasheets are written before they are loaded, the simulated bus is
    // installed before the manager exists, and the makers, repository and link are in place before
    // the shim is created.
    ShimRecordedSensorTest()
    {
        m_folder.Write(QStringLiteral("Sensors/datasheets.xml"), TestSupport::ShippedDatasheetsWithABusSensor(true));
        m_folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), TestSupport::ShippedDatasheetStrings());
        EXPECT_GT(m_database.Load(), 0);
        // The tests of shown-as-connected sensors rest on this membership, so a change in the
        // datasheets shows up here rather than as a puzzling removal result.
        EXPECT_TRUE(m_database.IsSensorInGroup(TestSupport::kBusSensorId, QuarvoLibShim::kShownAsConnectedSensorGroup));
        UsbDriverMgrList::InstalledCablePlatform() = {&m_bus, nullptr, {}};
        m_hardware = std::make_unique<QuarvoHardware>(true);
        // The makers are kept by QuarvoHardware itself, not by this manager, and they capture the
        // fixture. That is why the destructor has to clear them. The same type given as both
        // bounds registers exactly one type, and release() hands the new interface over to the
        // caller.
        RegisterWiredInterfaces([this](int type, const WiredInterfaceMaker& maker) {
            QuarvoHardware::RegisterInterfaceMaker(type, type, [this, maker](int madeType, int) {
                return maker(madeType, {m_hardware.get(), &m_database}).release();
            });
        });
        RegisterDigitalAdapter([this](int type, VirtualInterfaceMaker maker) {
            QuarvoHardware::RegisterInterfaceMaker(type, type, [this, maker = std::move(maker)](int, int) {
                return maker({m_hardware.get(), &m_database}, false).release();
            });
        });
        ZDataRepository::Create();
        m_repository = ZDataRepository::Instance();
        // Ties the manager to the repository; its counterpart in the destructor needs both of them
        // still alive.
        HardwareRepositoryLink::OnHardwareCreated(*m_hardware);
        m_shim = std::make_unique<QuarvoLibShim>(*m_hardware, &m_database);
    }
    ~ShimRecordedSensorTest() override
    {
        // The shim goes first because it was built on the manager and the database. The link is
        // then undone while the manager and repository still exist, and the manager is deleted
        // last of the three.
        m_shim.reset();
        HardwareRepositoryLink::OnHardwareDestroying(*m_hardware);
        ZDataRepository::Destroy();
        m_hardware.reset();
        // The installed platform points to m_bus, a member of this fixture, so it must not stay
        // installed for the next test.
        UsbDriverMgrList::InstalledCablePlatform() = {};
        QuarvoHardware::ClearInterfaceMakers();
    }

    QuarvoInterface* OnlyAdapter() const
    {
        const QVector<QuarvoInterface*> made = m_hardware->GetInterfacesOfType(3, false);
        // Null also when there are several, so a test that goes on with the result knows it has
        // exactly one adapter.
        return made.size() == 1 ? made[0] : nullptr;
    }
    // Plugs the adapter with the sensor in port 0 and polls; the sensor, or
    // null.
    QuarvoSensor* PlugAdapterWithSensor()
    {
        m_adapter.SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x08", 2));
        // The status has eleven bytes with the last one set; UnplugSensor later answers with
        // eleven zero bytes to report the port as empty.
        m_adapter.SetChannelStatus(0, QByteArray(10, '\0') + '\x01');
        m_adapter.QueueSensorAnswers(0, std::vector<std::optional<QByteArray>>(
                                            4, SimulatedSensorBusDevice::SensorIdAnswer(TestSupport::kBusSensorId)));
        // The key is what UnplugAdapter hands back to the bus, and a value other than zero marks
        // the adapter as plugged.
        m_key = m_bus.Plug(m_adapter);
        Poll();
        QuarvoInterface* adapter = OnlyAdapter();
        return adapter != nullptr ? adapter->GetChannel(0)->GetSensor() : nullptr;
    }
    // Plugs the adapter with the digital timer in port 0, its first input
    // holding a plug, and polls; the timer's first digital channel on the
    // hub, or null.
    QuarvoInterfaceChannel* PlugAdapterWithTimer()
    {
        m_adapter.SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x08", 2));
        m_adapter.SetChannelStatus(0, QByteArray(10, '\0') + '\x01');
        m_adapter.QueueSensorAnswers(0, std::vector<std::optional<QByteArray>>(
                                            4, SimulatedSensorBusDevice::SensorIdAnswer(TestSupport::kDigitalTimerId)));
        // Set before the adapter is plugged, so the first time the inputs are read the plug is
        // already there.
        SetTimerInputsPlugged(0x1);
        m_key = m_bus.Plug(m_adapter);
        Poll();
        QuarvoInterface* adapter = OnlyAdapter();
        QuarvoSensor* timer = adapter != nullptr ? adapter->GetChannel(0)->GetSensor() : nullptr;
        // The hub is asked for only after HasDigitalHub confirms it; without one the method ends
        // with null, which the caller asserts against.
        auto* hub = m_hardware->HasDigitalHub() ? dynamic_cast<QuadrinDigitalInterface*>(m_hardware->GetDigitalHub(false))
                                                : nullptr;
        if (timer == nullptr || hub == nullptr)
            return nullptr;
        // The hub reads its timers' inputs in the next poll.
        Poll();
        return hub->GetChannelOfSensorInput(timer, 0);
    }
    // The timer's status: bit k set while input k holds a plug.
    void SetTimerInputsPlugged(int inputs)
    {
        constexpr std::uint8_t sensorRequest = 0xC6;
        constexpr std::uint16_t statusCommand = 0x40;
        // Input k is reported in bit 4 + k of a single byte: inputs 0x1 give 0x10 and 0x3 give
        // 0x30. Only the values 0 to 15 fit.
        m_adapter.SetInAnswer(sensorRequest, statusCommand, 0, QByteArray(1, char(inputs << 4)));
    }
    void Poll()
    {
        // The event loop is run after the poll so that work queued on this thread has been handled
        // when the method returns.
        m_hardware->PollForConnections();
        QCoreApplication::processEvents();
    }
    void UnplugAdapter()
    {
        // The key is reset to zero in the same step, so the cleanup in the tests can tell from
        // m_key whether the adapter is still plugged.
        m_bus.Unplug(std::exchange(m_key, 0));
        Poll();
    }
    // The sensor leaves port 0 while the adapter stays.
    void UnplugSensor()
    {
        m_adapter.SetChannelStatus(0, QByteArray(11, '\0'));
        Poll();
    }
    // Past the shim's half-second delayed removal.
    void LetTheShimsTimerFire()
    {
        // Ends as soon as no removal is pending, at the latest after 3000 ms with a failure. It
        // also passes at once when none was ever scheduled, so it does not prove that there was
        // one.
        EXPECT_TRUE(TestSupport::ProcessEventsUntil([this] { return !m_shim->IsRemovalPending(); }, 3000));
        // Leaves a little time for events that the removal itself has posted.
        TestSupport::ProcessEventsFor(50);
    }
    ZData::IDataMeasurement* ColumnOf(const QUuid& measurement) const
    {
        // Null both when the repository has no source of that id and when the source is not a
        // measurement column.
        return dynamic_cast<ZData::IDataMeasurement*>(m_repository->FindDataSource(measurement));
    }
    void RecordRun(QuarvoMeasurement& measurement)
    {
        // The samples have to arrive between start and stop. The event loop is run before
        // StopRecording, so that samples delivered through queued events still fall into the run.
        m_repository->StartRecording(1, 1, QStringLiteral("Run 1"), 1, 0.0, false, DBL_MAX);
        const MacroSamplePair pairs[] = {{0.0, 1.5}, {0.1, 2.5}};
        measurement.DeliverSamples(pairs, 2);
        QCoreApplication::processEvents();
        m_repository->StopRecording();
        QCoreApplication::processEvents();
    }
    // The values run 1 of the column holds; empty without one.
    std::vector<double> ValuesOfRun(const QUuid& measurement) const
    {
        std::vector<double> values;
        ZData::IDataMeasurement* column = ColumnOf(measurement);
        ZData::IDataRead* run = column != nullptr ? column->GetDataReadForDataGroup(1) : nullptr;
        // A missing column or run ends the loop before its first pass. A value that cannot be read
        // is skipped, so it shows up as a result that is too short.
        for (int i = 0; run != nullptr && i < static_cast<int>(run->GetSampleCount()); ++i) {
            ZDataValue value;
            if (run->GetDependentValue(i, value) == ZDataResultCode::NoError)
                values.push_back(value.ToDouble());
        }
        return values;
    }
    // Whether a saved repository element names the column.
    bool SavedRepositoryNames(const QUuid& measurement) const
    {
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("DataRepository"));
        document.appendChild(element);
        m_repository->SaveToXml(element);
        // A text search over the whole saved element, without braces and ignoring case, so it
        // finds the id in whatever form or place it is written.
        return document.toString().contains(measurement.toString(QUuid::WithoutBraces), Qt::CaseInsensitive);
    }

    TestSupport::TemporaryResourceFolder m_folder{QStringLiteral("interfaces-none")};
    TestSupport::StagingFolder m_staging;
    ZDatasheetDatabase m_database;
    Platform::SimulatedUsbBus m_bus;
    std::unique_ptr<QuarvoHardware> m_hardware;
    // Not owned: the repository is freed by ZDataRepository::Destroy in the destructor.
    ZDataRepository* m_repository = nullptr;
    std::unique_ptr<QuarvoLibShim> m_shim;
    SimulatedSensorBusDevice m_adapter{2};
    // Zero while no adapter is plugged.
    std::uint64_t m_key = 0;
};

// Runs four combinations on one fixture: sensor or whole adapter unplugged, with and without a
// run. Each pass must therefore leave neither adapter, run nor sensor behind, or the next one
// would start from a different state.
TEST_F(ShimRecordedSensorTest, AShownAsConnectedSensorWithARecordedRunOutlivesTheShimsRemoval)
{
    struct Case {
        const char* what;
        bool wholeAdapter;  // else only the sensor leaves its port
        bool recorded;
    };
    const Case cases[] = {
        {"sensor unplugged, recorded", false, true},
        {"sensor unplugged, nothing recorded", false, false},
        {"adapter unplugged, recorded", true, true},
        {"adapter unplugged, nothing recorded", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuarvoSensor* sensor = PlugAdapterWithSensor();
        ASSERT_NE(sensor, nullptr);
        // Makes sure the shim knows the sensor before it is unplugged; otherwise the later checks
        // could pass without the shim taking part.
        ASSERT_NE(m_shim->FindSensorRecord(sensor->GetUuid()), nullptr);
        QuarvoMeasurement* measurement = sensor->FindMeasurementById(0);
        ASSERT_NE(measurement, nullptr);
        // Ids are copied while the sensor exists, since without a recorded run the sensor and its
        // measurement are gone by the time of the checks.
        const QUuid column = measurement->GetUuid();
        const QUuid sensorId = sensor->GetUuid();
        // Stays empty in the cases without a run, which is also what ValuesOfRun returns for a
        // missing column, so one comparison below covers both.
        std::vector<double> recorded;
        if (c.recorded) {
            RecordRun(*measurement);
            recorded = ValuesOfRun(column);
            ASSERT_EQ(recorded.size(), 2u);
        }

        if (c.wholeAdapter)
            UnplugAdapter();
        else
            UnplugSensor();
        LetTheShimsTimerFire();
        // A poll reaches every sensor the manager still holds.
        m_hardware->PollForData();

        // The same outcome is checked from four sides: the manager's sensor, the repository's
        // column, the recorded values and the saved form.
        EXPECT_EQ(m_hardware->FindSensorByUuid(sensorId) != nullptr, c.recorded);
        EXPECT_EQ(ColumnOf(column) != nullptr, c.recorded);
        EXPECT_EQ(ValuesOfRun(column), recorded);
        EXPECT_EQ(SavedRepositoryNames(column), c.recorded);

        // Once the user deleted the run nothing keeps the sensor.
        if (m_key != 0)
            UnplugAdapter();
        // Deleting the run comes before the restore, because a sensor with a recorded run is kept.
        // The check below then proves that the run was the only thing holding it.
        m_repository->DeleteRunByNumber(1, 1, false, 0);
        m_hardware->RestoreHardware();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_hardware->FindSensorByUuid(sensorId), nullptr);
    }
}

// The shim's thread is busy while the manager finds the adapter gone and
// deletes its interface: the shim handles the disconnection later, from what
// it read while the event was raised, and reads nothing of the interface.
TEST_F(ShimRecordedSensorTest, ADisconnectionHandledAfterTheInterfaceIsGoneReadsNothingOfIt)
{
    // The fixture's shim lives on the test's thread and would handle the disconnection there, so
    // it is replaced by one on a thread of its own.
    m_shim.reset();
    WinThreadWithMessageQueue engine;
    engine.GetQueue()->Start(QThread::InheritPriority);
    std::unique_ptr<QuarvoLibShim> shim;
    // The shim is created on the engine thread, and PostAndWait returns only when that is done, so
    // it is there before the adapter is plugged.
    ASSERT_TRUE(PostAndWait(&engine, [&] { shim = std::make_unique<QuarvoLibShim>(*m_hardware, &m_database); }));
    m_adapter.SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x08", 2));
    m_key = m_bus.Plug(m_adapter);
    Poll();
    ASSERT_NE(OnlyAdapter(), nullptr);

    DoneFlag busy;
    DoneFlag released;
    // PostAndWait blocks its caller until the task ends, and this task waits for released. A
    // separate thread makes the call, which leaves the test's thread free to unplug.
    std::thread holder([&] { PostAndWait(&engine, [&] { busy.Set(); released.Wait(); }); });
    // Without this wait the unplug could come before the engine thread is held, and the handler
    // might run while the interface still exists.
    busy.Wait();
    UnplugAdapter();
    // Confirms the order under test: the interface is gone while the engine thread is still held.
    ASSERT_EQ(OnlyAdapter(), nullptr);
    released.Set();
    holder.join();

    // Runs after the handlers the unplug posted.
    int records = -1;
    // Posted after the thread was released and behind the queued handlers, so it sees their
    // result. The initial -1 differs from an empty record list.
    ASSERT_TRUE(PostAndWait(&engine, [&] { records = shim->GetSensorRecords().size(); }));
    EXPECT_EQ(records, 0);
    // The shim is destroyed on the thread it was created on, as part of the quit task. The wait
    // that follows lets the thread finish before the engine goes out of scope.
    ASSERT_TRUE(PostQuitAndWait(&engine, [&] { shim.reset(); }));
    engine.GetQueue()->GetThread()->wait();
}

// A photogate on a digital channel of a timer's input, not shown as
// connected by its group, is taken off the same delayed way when its plug
// leaves the input: kept with a recorded run, gone without.
TEST_F(ShimRecordedSensorTest, APhotogateUnpluggedFromATimerInputWithARecordedRunOutlivesTheShimsRemoval)
{
    // The opposite premise to the fixture's: this sensor is outside the group, so its removal
    // cannot be explained by membership.
    ASSERT_FALSE(m_database.IsSensorInGroup(TestSupport::kOtherBusSensorId,
                                            QuarvoLibShim::kShownAsConnectedSensorGroup));
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "recorded" : "nothing recorded");
        QuarvoInterfaceChannel* input = PlugAdapterWithTimer();
        ASSERT_NE(input, nullptr);
        // Checks the starting point: a digital channel that already reports its plug, so the later
        // change of status is a real unplugging.
        ASSERT_EQ(input->GetKind(), QuarvoLibShim::kDigitalChannelType);
        ASSERT_TRUE(input->IsPlugged());
        QuarvoSensor* gate = input->GetInterface() != nullptr
                                 ? dynamic_cast<QuarvoInterface*>(input->GetInterface())
                                       ->AddSensorToChannel(input, TestSupport::kOtherBusSensorId, false)
                                 : nullptr;
        ASSERT_NE(gate, nullptr);
        ASSERT_NE(m_shim->FindSensorRecord(gate->GetUuid()), nullptr);
        QuarvoMeasurement* measurement = gate->FindMeasurementById(0);
        ASSERT_NE(measurement, nullptr);
        const QUuid column = measurement->GetUuid();
        const QUuid gateId = gate->GetUuid();
        std::vector<double> values;
        if (recorded) {
            RecordRun(*measurement);
            values = ValuesOfRun(column);
            ASSERT_EQ(values.size(), 2u);
        }

        // Only the plug in the input goes; timer and adapter stay, which keeps the input channel
        // valid for the checks below.
        SetTimerInputsPlugged(0);
        Poll();
        // Shows that the removal is delayed and not done within the poll. It also gives the wait
        // that follows something to wait for.
        EXPECT_TRUE(m_shim->IsRemovalPending());
        LetTheShimsTimerFire();
        m_hardware->PollForData();

        EXPECT_EQ(m_hardware->FindSensorByUuid(gateId) != nullptr, recorded);
        // Holds in both passes: even a sensor kept for its run no longer occupies the channel.
        EXPECT_EQ(input->GetSensor(), nullptr) << "the input is free for another plug";
        EXPECT_EQ(ColumnOf(column) != nullptr, recorded);
        EXPECT_EQ(ValuesOfRun(column), values);
        EXPECT_EQ(SavedRepositoryNames(column), recorded);

        // Clears adapter, run and kept sensor so that the second pass starts like the first and
        // plugs the same simulated device again.
        UnplugAdapter();
        m_repository->DeleteRunByNumber(1, 1, false, 0);
        m_hardware->RestoreHardware();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_hardware->FindSensorByUuid(gateId), nullptr);
    }
}

}  // namespace

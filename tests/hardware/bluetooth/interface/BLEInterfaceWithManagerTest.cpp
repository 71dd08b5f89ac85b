// Wireless interfaces registered with the real hardware manager, the real
// data repository following it.
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "core/events/ZDelegate.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "hardware/manager/HardwareRepositoryLink.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "sim/devices/bluetooth/LoggedMemoryImage.h"

#include <QtCore/QCoreApplication>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace WirelessInterfaceTest {
namespace {

// Answers the connect-and-harvest question with no.
class DecliningUser : public ZEventHandlerHost {
public:
    explicit DecliningUser(Drosk::IDrosk& hardware)
    {
        hardware.ConnectAndHarvestDataQuery.AddHandler(
            ZTwoArgDelegate<DecliningUser, DecliningUser, Drosk::IDrosk&, Drosk::ConnectAndHarvestDataQueryEventArgs&>(
                this, &DecliningUser::OnQuery));
    }
    int asked = 0;

private:
    void OnQuery(Drosk::IDrosk&, Drosk::ConnectAndHarvestDataQueryEventArgs& args)
    {
        ++asked;
        args.connect = false;
    }
};

class BLEInterfaceWithManagerTest : public WirelessInterfaceRig {
protected:
    BLEInterfaceWithManagerTest()
    {
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        hardware.SetDatasheetDatabase(&database);
        HardwareRepositoryLink::OnHardwareCreated(hardware);
        registered = Register(1025, 0);
    }
    ~BLEInterfaceWithManagerTest() override
    {
        HardwareRepositoryLink::OnHardwareDestroying(hardware);
        ZDataRepository::Destroy();
    }
    // The manager owns the interface once it is registered.
    BLEInterface* Register(int type, int subtype)
    {
        auto* made = new BLEInterface(type, subtype, InterfaceEnvironment{&hardware, &database});
        hardware.AddInterface(made, {});
        return made;
    }
    void ConnectAndPoll()
    {
        ASSERT_TRUE(registered->ConnectToHardware(QStringLiteral("Thermo1")));
        registered->PollForConnections();
        sensor.WaitUntilIdle();
        QCoreApplication::processEvents();
    }
    ZData::IDataMeasurement* ColumnOf(const QUuid& measurement) const
    {
        return dynamic_cast<ZData::IDataMeasurement*>(repository->FindDataSource(measurement));
    }

    // The recorded runs' caches live here.
    TestSupport::StagingFolder staging;
    QuarvoHardware hardware{true};
    ZDataRepository* repository = nullptr;
    BLEInterface* registered = nullptr;
};

// A wireless sensor comes back holding logged data and the user declines to
// connect and harvest: only a sensor whose columns hold no recorded run goes.
TEST_F(BLEInterfaceWithManagerTest, DecliningTheHarvestKeepsASensorWithARecordedRunAndRemovesOneWithout)
{
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "recorded" : "nothing recorded");
        SetLogStatus(false, 0);
        ConnectAndPoll();
        QuarvoSensor* found = registered->GetChannel(0)->GetSensor();
        ASSERT_NE(found, nullptr);
        const QUuid measurement = found->FindMeasurementById(0)->GetUuid();
        const QUuid sensorId = found->GetUuid();
        ASSERT_NE(ColumnOf(measurement), nullptr);
        if (recorded) {
            // A run recorded while the sensor was there.
            repository->StartRecording(1, 1, QStringLiteral("Run 1"), 1, 0.0, false, DBL_MAX);
            repository->StopRecording();
            ASSERT_GT(ColumnOf(measurement)->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
        }

        // The device goes and comes back holding logged data.
        registered->ConnectToHardware(QString());
        SetLogStatus(true, 100);
        DecliningUser user(hardware);
        ConnectAndPoll();
        ASSERT_EQ(user.asked, 1);

        ZData::IDataMeasurement* column = ColumnOf(measurement);
        EXPECT_EQ(column != nullptr, recorded);
        if (column != nullptr) {
            EXPECT_GT(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
        }
        EXPECT_EQ(hardware.FindSensorByUuid(sensorId) != nullptr, recorded);
        EXPECT_FALSE(registered->IsConnected());

        // Once the user deleted the run nothing keeps the sensor: clean
        // slate for the next case.
        repository->DeleteRunByNumber(1, 1, false, 0);
        registered->ResetInterface();
        hardware.RemoveSensor(hardware.FindSensorByUuid(sensorId), false, 0);
        EXPECT_EQ(hardware.FindSensorByUuid(sensorId), nullptr);
    }
}

// A connected wireless interface taken out of service hands its sensor to
// the manager, which keeps it with its columns, though the interface drops
// its sensors when it disconnects.
TEST_F(BLEInterfaceWithManagerTest, AConnectedInterfaceTakenOutOfServiceKeepsTheSensorItHandsOver)
{
    for (const bool keepDetached : {false, true}) {
        SCOPED_TRACE(keepDetached ? "interface parked" : "interface deleted");
        SetLogStatus(false, 0);
        ConnectAndPoll();
        ASSERT_TRUE(registered->IsConnected());
        QuarvoSensor* found = registered->GetChannel(0)->GetSensor();
        ASSERT_NE(found, nullptr);
        const QUuid measurement = found->FindMeasurementById(0)->GetUuid();
        const QUuid sensorId = found->GetUuid();

        Drosk::SensorChannelMap handed;
        handed.insert(found, hardware.GetChannelsOfSensor(found));
        hardware.DetachInterfaceSensors(registered, handed, keepDetached);
        QCoreApplication::processEvents();

        EXPECT_TRUE(hardware.GetUnconnectedSensors().contains(found));
        EXPECT_EQ(hardware.FindSensorByUuid(sensorId), found);
        EXPECT_NE(ColumnOf(measurement), nullptr);
        EXPECT_FALSE(hardware.GetInterfaces().contains(registered));

        hardware.RestoreHardware();
        QCoreApplication::processEvents();
        EXPECT_EQ(hardware.FindSensorByUuid(sensorId), nullptr);
        registered = Register(1025, 0);
    }
}

// The restore deletes a wireless interface without its reset: no reset runs
// (a sensor holding a recorded run stays, unconnected, with its column), and
// the driver that goes with the interface leaves the firmware side.
TEST_F(BLEInterfaceWithManagerTest, ARestoreDeletesTheWirelessInterfaceWithoutItsResetAndItsDriverLeavesTheFirmwareSide)
{
    HeldDrivers firmware;
    ConnectAndPoll();
    QuarvoSensor* found = registered->GetChannel(0)->GetSensor();
    ASSERT_NE(found, nullptr);
    const QUuid measurement = found->FindMeasurementById(0)->GetUuid();
    const QUuid sensorId = found->GetUuid();
    repository->StartRecording(1, 1, QStringLiteral("Run 1"), 1, 0.0, false, DBL_MAX);
    repository->StopRecording();
    ASSERT_EQ(firmware.held, std::vector<const QuarvoBLEDriver*>{registered->GetBLEDriver()});

    TestSupport::LogCapture log;
    hardware.RestoreHardware();
    registered = nullptr;
    EXPECT_TRUE(log.Contains(QStringLiteral("BLE Interface destroyed")));
    EXPECT_FALSE(log.Contains(QStringLiteral("BLEInterface::ResetInterface")));
    EXPECT_TRUE(firmware.held.empty());
    EXPECT_NE(hardware.FindSensorByUuid(sensorId), nullptr) << "kept, with its run";
    EXPECT_NE(ColumnOf(measurement), nullptr);
}

// Runs the action at each of the manager's harvest progress events.
class HarvestProgressAction : public ZEventHandlerHost {
public:
    HarvestProgressAction(Drosk::IDrosk& hardware, std::function<void(Drosk::HarvestDataProgressEventArgs&)> action)
        : m_action(std::move(action))
    {
        hardware.HarvestDataProgress.AddHandler(
            ZTwoArgDelegate<HarvestProgressAction, HarvestProgressAction, Drosk::IDrosk&,
                            Drosk::HarvestDataProgressEventArgs&>(this, &HarvestProgressAction::OnProgress));
    }

private:
    void OnProgress(Drosk::IDrosk&, Drosk::HarvestDataProgressEventArgs& args) { m_action(args); }
    std::function<void(Drosk::HarvestDataProgressEventArgs&)> m_action;
};

// With the manager's idle thread a connection poll runs beside a harvest on
// the engine's thread. The link is lost during the download: the poll,
// which lets the driver of a lost link go, waits for the harvest, which
// ends as failed, and lets the driver go after it.
TEST_F(BLEInterfaceWithManagerTest, AConnectionPollWaitsForAHarvestWhoseLinkIsLostOnTheWay)
{
    ConnectAndPoll();
    QuarvoSensor* counter = registered->GetChannel(0)->GetSensor();
    ASSERT_NE(counter, nullptr);
    std::vector<quint8> memory =
        Sim::LoggedMemoryImage().Block(1, {3}).Period(0, 100'000).Samples(0, {0x10, 0, 0x20, 0}).Stop().Bytes();
    memory.resize(1000, 0);
    sensor.WithMemory([&](Sim::SimulatedDeviceMemory& device) { device.SetLoggedMemory(memory); });
    const int length = int(memory.size());
    sensor.SetReply(SensorCommand::LogStatus, {0, BleProtocolTest::Bytes({0, length & 0xFF, length >> 8, 0, 128, 0})});

    std::thread idlePoll;
    std::atomic<bool> pollEnded{false};
    bool endedFailed = false;
    HarvestProgressAction onProgress(hardware, [&](Drosk::HarvestDataProgressEventArgs& args) {
        if (args.done)
            endedFailed = args.failed;
        if (args.percent <= 0 || args.done || idlePoll.joinable())
            return;
        link.Lose();
        idlePoll = std::thread([&] {
            hardware.PollForConnections();
            pollEnded = true;
        });
        // Time for the poll to take the driver away, were it not held off.
        for (int i = 0; i < 50 && !pollEnded; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const bool harvested = hardware.ExportLoggedDataForSensors({counter}, false);
    ASSERT_TRUE(idlePoll.joinable()) << "the download reported its progress";
    idlePoll.join();
    EXPECT_FALSE(harvested);
    EXPECT_TRUE(endedFailed) << "the last progress tells the failure";
    EXPECT_EQ(registered->GetBLEDriver(), nullptr) << "the poll let the lost link's driver go after the harvest";
}

// The accessory the manager makes for a cart is found through the cart's
// accessory map, as one the cart detected itself would be.
TEST_F(BLEInterfaceWithManagerTest, AnAccessoryMadeForACartIsOneOfTheCartsAccessories)
{
    constexpr int fanOutputType = 7;
    constexpr int fanAccessoryKind = 1;
    BLEInterface* cart = Register(1029, 1);
    Drosk::IOutput* fan = hardware.CreateAccessory(fanOutputType, cart, 0);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(cart->GetAccessories(fanAccessoryKind), (QVector<Drosk::IOutput*>{fan}));
    EXPECT_EQ(cart->GetAccessoryType(), fanAccessoryKind);
}

}  // namespace
}  // namespace WirelessInterfaceTest

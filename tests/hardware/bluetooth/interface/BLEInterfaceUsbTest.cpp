// The wireless interface over its device's USB cable: the simulated sensor
// behind bulk pipes on the simulated bus instead of the radio.
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/bluetooth/SimulatedCabledSensor.h"
#include "updates/IFirmwareQueries.h"

#include <utility>

namespace WirelessInterfaceTest {
namespace {

class BLEInterfaceUsbTest : public WirelessInterfaceRig {
protected:
    BLEInterfaceUsbTest() { cable = std::make_unique<WinUsbDriver>(bus.Open(bus.Plug(cabled)), 0x0945, 1034, false); }
    ~BLEInterfaceUsbTest() override
    {
        // The interface lets go of the cable before it closes.
        wireless.reset();
        manager.interfaces.clear();
    }

    std::vector<int> Codes(const std::vector<Sim::SimulatedWirelessSensor::Command>& commands) const
    {
        std::vector<int> codes;
        for (const auto& command : commands)
            codes.push_back(command.code);
        return codes;
    }

    Sim::SimulatedCabledSensor cabled{sensor, 1034};
    Platform::SimulatedUsbBus bus;
    std::unique_ptr<WinUsbDriver> cable;
    TestSupport::LogCapture log;
};

TEST_F(BLEInterfaceUsbTest, AttachingReadsTheDeviceAndThePollAnnouncesItWithoutTheLoggedDataQuestion)
{
    SetLogStatus(true, 100);
    BLEInterface& made = Make(1025);
    ASSERT_TRUE(made.AttachUsbDriver(cable.get()));
    EXPECT_TRUE(made.IsConnected());
    EXPECT_EQ(made.GetUsbDriver(), cable.get());
    EXPECT_EQ(made.GetDeviceName(), QStringLiteral("TempSen"));
    const std::vector<int> codes = Codes(NewCommands());
    using namespace SensorCommand;
    ASSERT_GE(codes.size(), 5u);
    // The log status reads the session record first.
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 4),
              (std::vector<int>{GetFirmwareVersion, RequestBatteryInfo, ReadNvr, LogStatus}));
    EXPECT_EQ(codes.back(), ReadDeviceName);
    EXPECT_EQ(log.Count(QStringLiteral("BLEInterface successfully connected to ")), 0);
    EXPECT_FALSE(made.IsInUse());

    heard.log.clear();
    made.PollForConnections();
    EXPECT_FALSE(heard.log.contains(QStringLiteral("ConnectAndHarvestDataQuery")));
    EXPECT_TRUE(heard.log.contains(QStringLiteral("InterfaceConnected")));
    EXPECT_TRUE(heard.log.contains(QStringLiteral("SensorConnected 30")));
    EXPECT_TRUE(WithCode(NewCommands(), LogStatus).empty()) << "no log status over the cable";

    // The cable carries the device's clock.
    EXPECT_TRUE(made.SyncTime());
    EXPECT_FALSE(made.IsTimeSyncBusy());
    EXPECT_TRUE(WithCode(NewCommands(), SendSyncEvents).empty());

    EXPECT_TRUE(made.AttachUsbDriver(nullptr));
    EXPECT_FALSE(made.IsConnected());
    EXPECT_EQ(made.GetUsbDriver(), nullptr);
    EXPECT_FALSE(made.SyncTime());
}

// The firmware side as a cabled sensor meets it: which cable and wireless
// driver each question carries. Installed while it lives.
class CableFirmware final : public IFirmwareQueries {
public:
    using Drivers = std::pair<const UsbDriver*, const QuarvoBLEDriver*>;

    CableFirmware() { Install(this); }
    ~CableFirmware() override { Install(nullptr); }
    IFirmwareDevice* FindDeviceByDriver(const UsbDriver*) const override { return nullptr; }
    IFirmwareDevice* FindDeviceByBleDriver(const QuarvoBLEDriver*) const override { return nullptr; }
    void PollDevices(UsbDriverEventHandler&) override {}
    bool AddDevice(UsbDriver* usb, QuarvoBLEDriver* ble) override
    {
        added.emplace_back(usb, ble);
        return true;
    }
    bool LinkBleDriver(const UsbDriver* usb, QuarvoBLEDriver* ble) override
    {
        linked.emplace_back(usb, ble);
        return true;
    }
    QString ReadVersionText(UsbDriver* usb, QuarvoBLEDriver* ble) override
    {
        read.emplace_back(usb, ble);
        return QStringLiteral("Wireless sensor 1.%1").arg(read.size());
    }

    std::vector<Drivers> added;
    std::vector<Drivers> linked;
    std::vector<Drivers> read;
};

TEST_F(BLEInterfaceUsbTest, TheFirmwareSideMeetsTheCabledSensorByItsCableAndItsNewDriver)
{
    CableFirmware firmware;
    BLEInterface& made = Make(1025);
    EXPECT_EQ(made.GetFirmwareVersion(), QString()) << "no device, no question";
    EXPECT_FALSE(made.CheckFirmware());
    ASSERT_TRUE(made.AttachUsbDriver(cable.get()));
    const CableFirmware::Drivers drivers{cable.get(), made.GetBLEDriver()};
    // The device known for the cable is updated over the new driver.
    EXPECT_EQ(firmware.linked, std::vector<CableFirmware::Drivers>{drivers});

    EXPECT_TRUE(made.CheckFirmware());
    EXPECT_EQ(firmware.added, std::vector<CableFirmware::Drivers>{drivers});

    // Each question reads the device again.
    EXPECT_EQ(made.GetFirmwareVersion(), QStringLiteral("Wireless sensor 1.1"));
    EXPECT_EQ(made.GetFirmwareVersion(), QStringLiteral("Wireless sensor 1.2"));
    EXPECT_EQ(firmware.read, (std::vector<CableFirmware::Drivers>{drivers, drivers}));

    // The driver that goes is unlinked first, the next one linked.
    ASSERT_TRUE(made.AttachUsbDriver(cable.get()));
    const CableFirmware::Drivers unlinked{cable.get(), nullptr};
    const CableFirmware::Drivers next{cable.get(), made.GetBLEDriver()};
    EXPECT_EQ(firmware.linked, (std::vector<CableFirmware::Drivers>{drivers, unlinked, next}));
    EXPECT_TRUE(made.AttachUsbDriver(nullptr));
    EXPECT_EQ(firmware.linked.back(), unlinked);
}

TEST_F(BLEInterfaceUsbTest, TheDrivepodGetsItsOutputsAgainOverTheCable)
{
    BLEInterface& made = Make(1064);
    made.SetDrivepodOutputs(0, 7, 8);
    ASSERT_TRUE(made.AttachUsbDriver(cable.get()));
    const auto custom = WithCode(NewCommands(), SensorCommand::CustomCmd);
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0].payload, BleProtocolTest::Bytes({1, 7, 0, 8, 0}));
}

// Over the cable the start time is the bus's frame: it is kept, with the
// first sensor's start delay, though the radio never synchronised.
TEST_F(BLEInterfaceUsbTest, OverTheCableSamplingStartsAtTheCommonStartTime)
{
    BLEInterface& made = Make(1025);
    ASSERT_TRUE(made.AttachUsbDriver(cable.get()));
    made.PollForConnections();
    QuarvoSensor* counter = made.GetChannel(0)->GetSensor();
    ASSERT_NE(counter, nullptr);
    counter->SetTimeOffset(0.0125);
    ASSERT_TRUE(made.PrepareSampling());
    NewCommands();
    ASSERT_TRUE(made.StartSampling(2040));
    const auto starts = WithCode(NewCommands(), SensorCommand::StartSampling);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].payload, BleProtocolTest::Bytes({4, 0})) << "(2040 + 12) modulo 2048";
}

}  // namespace
}  // namespace WirelessInterfaceTest

// The protocol driver over a wireless sensor's USB cable, end to end: the
// simulated sensor behind bulk pipes on the simulated bus.
#include <gtest/gtest.h>

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/bluetooth/SimulatedCabledSensor.h"
#include "support/LogCapture.h"

namespace {

using VendorOut = Sim::SimulatedCabledSensor::VendorOut;

class USBBLEDeviceCableTest : public ::testing::Test {
protected:
    std::unique_ptr<WinUsbDriver> OpenCable()
    {
        return std::make_unique<WinUsbDriver>(bus.Open(bus.Plug(cabled)), 0x0945, 1034, false);
    }

    Platform::SimulatedClock clock{1'000'000'000};
    Sim::SimulatedWirelessSensor sensor{&clock};
    Sim::SimulatedCabledSensor cabled{sensor, 1034};
    Platform::SimulatedUsbBus bus;
    TestSupport::LogCapture log;
};

TEST_F(USBBLEDeviceCableTest, AttachingTellsTheCableReadsTheNameAndCarriesCommands)
{
    sensor.SetDeviceNames("Probe", "Quarvo Probe 12>A7");
    const auto cable = OpenCable();
    QuarvoBLEDriver driver;
    driver.AttachUsbDriver(cable.get(), true);
    EXPECT_EQ(driver.GetDeviceTypeId(), 1034);
    EXPECT_EQ(log.Count(QStringLiteral("Device Name: 'Probe Quarvo Probe 12'")), 1);
    EXPECT_EQ(cabled.VendorRequests(), (std::vector<VendorOut>{{0xFB, 0, 0x3500}}));
    EXPECT_TRUE(driver.SendNop());
    // Commands went out as [service][characteristic][command] packets.
    const auto packets = cabled.OutPackets();
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.back(), (std::vector<quint8>{0x00, 0x02, quint8(SensorCommand::Nop)}));

    driver.AttachUsbDriver(nullptr, false);
    EXPECT_EQ(driver.GetDeviceTypeId(), 0);
    EXPECT_FALSE(driver.SendNop());
    EXPECT_EQ(cabled.VendorRequests(),
              (std::vector<VendorOut>{{0xFB, 0, 0x3500}, {0xFB, 1, 0x3500}, {0xFB, 0, 0x3300}}));
}

TEST_F(USBBLEDeviceCableTest, EmptyFirstNameIsAskedForThreeTimesAndTheSecondIsNotRead)
{
    sensor.SetReply(SensorCommand::ReadDeviceName, {});
    const auto cable = OpenCable();
    QuarvoBLEDriver driver;
    driver.AttachUsbDriver(cable.get(), true);
    EXPECT_EQ(log.Count(QStringLiteral("Device Name: ' '")), 1);
    std::vector<std::vector<quint8>> arguments;
    for (const auto& command : sensor.Commands())
        if (command.code == SensorCommand::ReadDeviceName)
            arguments.push_back(command.payload);
    EXPECT_EQ(arguments, (std::vector<std::vector<quint8>>(3, std::vector<quint8>{0})));
}

TEST_F(USBBLEDeviceCableTest, InstalledMakerAttachesWithoutReadingTheName)
{
    const auto cable = OpenCable();
    const auto driver = QuarvoBLEDriver::InstalledUsbMaker()(*cable);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetDeviceTypeId(), 1034);
    EXPECT_FALSE(log.Contains(QStringLiteral("Device Name:")));
    BLEConnectionInfo info;
    EXPECT_TRUE(driver->GetConnectionInfo(info));
}

}  // namespace

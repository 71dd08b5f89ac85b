#include <gtest/gtest.h>

#include "hardware/bluetooth/protocol/SensorCommands.h"
#include "sim/devices/firmware/SimulatedCC26xxBootLoader.h"
#include "support/LogCapture.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/detection/BleDeviceProbe.h"
#include "updates/manager/StatusRecorder.h"
#include "updates/support/FirmwareFakes.h"
#include "updates/support/FirmwareLinkRig.h"
#include "updates/support/WirelessSensorRig.h"

namespace {

const QString kSensorName = QStringLiteral("Wireless Force 0K2011A5");

// A wireless sensor registering over the radio alone, through the
// manager's probe and the sensor's BLE driver.
class BleSensorRegistration : public ::testing::Test {
protected:
    QuarvoFirmwareDevice* Registered()
    {
        EXPECT_TRUE(manager.AddDevice(nullptr, &sensor.driver));
        return manager.FindDeviceByBleDriver(&sensor.driver);
    }

    Platform::SimulatedClock pauseClock;
    ClockPause pause{pauseClock};
    WirelessSensorRig sensor{1030, kSensorName};
    BleDeviceProbe probe{pause};
    QuarvoFirmwareManager manager{&probe};
};

TEST_F(BleSensorRegistration, TheChipsVersionAndGenerationMakeItsComponent)
{
    ASSERT_TRUE(sensor.ConnectByName());
    QuarvoFirmwareDevice* device = Registered();
    ASSERT_NE(device, nullptr);
    // The simulated sensor runs 2.7 on a third-generation chip.
    EXPECT_EQ(ComponentsText(device->Components()), QStringLiteral("1030@2.7"));
    const FirmwareComponent chip = device->Components()[0];
    EXPECT_TRUE(chip.bleOnly);
    EXPECT_EQ(chip.generation, 3);
    EXPECT_EQ(chip.label, QStringLiteral("Wireless sensor 6 (1-D)")) << "completed from the table";
    EXPECT_EQ(device->GetTypeId(), 1030u);
    EXPECT_EQ(device->GetKindName(), QStringLiteral("Interface 0x0406"));
    EXPECT_TRUE(sensor.WasAsked(SensorCommand::GetFwGeneration));
}

TEST_F(BleSensorRegistration, ItIsNamedAfterItsDriverOrItsConnectedDevice)
{
    ASSERT_TRUE(sensor.ConnectByName());
    QuarvoFirmwareDevice* byDriver = Registered();
    ASSERT_NE(byDriver, nullptr);
    EXPECT_EQ(byDriver->GetName(), kSensorName);
    EXPECT_EQ(byDriver->GetDisplayName(), kSensorName);
    manager.RemoveDevice(nullptr, &sensor.driver);

    WirelessSensorRig unnamed(1029, QStringLiteral("Wireless pH 0P3004C2"));
    unnamed.AttachConnected();
    ASSERT_TRUE(unnamed.driver.GetDeviceName().isEmpty());
    ASSERT_TRUE(manager.AddDevice(nullptr, &unnamed.driver));
    QuarvoFirmwareDevice* byDevice = manager.FindDeviceByBleDriver(&unnamed.driver);
    ASSERT_NE(byDevice, nullptr);
    EXPECT_EQ(byDevice->GetName(), QStringLiteral("Wireless pH 0P3004C2"));
}

TEST_F(BleSensorRegistration, TheConsentRequestCarriesTheBleName)
{
    StatusRecorder recorder(manager, true);
    ASSERT_TRUE(sensor.ConnectByName());
    QuarvoFirmwareDevice* device = Registered();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->GetUpdateState(), FirmwareDeviceAwaitingConsent);
    device->SetForced(true);
    EXPECT_TRUE(device->Update());
    ASSERT_EQ(recorder.Requests().size(), 1u);
    EXPECT_EQ(recorder.Requests()[0].bleName, kSensorName);
    EXPECT_EQ(recorder.Requests()[0].typeId, 1030u);
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceDeclined);
}

TEST_F(BleSensorRegistration, ASensorThatCannotTellItsVersionIsNotRegistered)
{
    sensor.sensor.SetReply(SensorCommand::GetFirmwareVersion, {3, {}});
    ASSERT_TRUE(sensor.ConnectByName());
    EXPECT_EQ(Registered(), nullptr);
    int asked = 0;
    for (const auto& command : sensor.sensor.Commands())
        asked += command.code == SensorCommand::GetFirmwareVersion ? 1 : 0;
    EXPECT_EQ(asked, 2);
}

// A wireless sensor on its USB cable whose BLE chip has no firmware: the
// chip's ROM boot loader behind the bridge tells the chip apart.
class BlankChipBehindTheBridge : public ::testing::Test {
protected:
    BlankChipBehindTheBridge()
    {
        rig.device.SetDeviceInfo(0, 1, 4, QStringLiteral("F Mar052021093015"));
        rig.device.AttachBleChip(&chip);
        sensor.sensor.SetReply(SensorCommand::GetFirmwareVersion, {0, {0, 0}});
    }
    ~BlankChipBehindTheBridge() override { rig.device.AttachBleChip(nullptr); }

    QuarvoFirmwareDevice* Registered()
    {
        EXPECT_TRUE(manager.AddDevice(rig.usb.get(), &sensor.driver));
        return manager.FindDeviceByDriver(rig.usb.get());
    }

    TestSupport::LogCapture log;
    FirmwareLinkRig rig{1030};
    FirmwareSim::SimulatedCC26xxBootLoader chip{0x1002F000, true};
    WirelessSensorRig sensor{1030, kSensorName};
    BleDeviceProbe probe{rig.pause};
    QuarvoFirmwareManager manager{&probe};
};

TEST_F(BlankChipBehindTheBridge, TheSecondGenerationChipGetsItsOwnType)
{
    ASSERT_TRUE(sensor.ConnectByName());
    QuarvoFirmwareDevice* device = Registered();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(ComponentsText(device->Components()), QStringLiteral("1286@0.0 29@1.4"));
    EXPECT_EQ(device->Components()[0].generation, 2);
    EXPECT_EQ(device->Components()[1].label, QStringLiteral("Wireless sensor USB bridge"));
    EXPECT_EQ(chip.Commands().back(), 0x28) << "the chip id was asked";
    EXPECT_EQ(chip.Resets(), 1);
    EXPECT_EQ(rig.pause.pauses, std::vector<int>{1000});
    EXPECT_FALSE(sensor.WasAsked(SensorCommand::GetFwGeneration));
    EXPECT_EQ(device->GetName(), kSensorName) << "named by its BLE driver";
    EXPECT_EQ(device->GetTypeId(), 1030u);
}

TEST_F(BlankChipBehindTheBridge, AChipOfAnotherKindIsNotRegistered)
{
    chip.SetChipId(0x12345678);
    ASSERT_TRUE(sensor.ConnectByName());
    EXPECT_EQ(Registered(), nullptr);
    EXPECT_EQ(log.Count(QStringLiteral("Invalid Chip ID: 0x12345678")), 1);
    EXPECT_TRUE(rig.pause.pauses.empty());
}

}  // namespace

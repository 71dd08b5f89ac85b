#include "updates/flows/FlowFixture.h"

#include <QtCore/QtEndian>

#include "sim/devices/firmware/SimulatedCC26xxBootLoader.h"
#include "updates/flows/WirelessChipImage.h"
#include "updates/support/FirmwareLinkRig.h"
#include "updates/support/WirelessSensorRig.h"

namespace {

using Flow = FirmwareUpdateFlow;
constexpr int kConfigPage = 0xAF000;

// A full chip image whose bytes up to `lastUsed` are 0x11 (none for -1)
// and whose configuration page is 0xC0 and up.
QByteArray ChipImage(int lastUsed)
{
    QByteArray image(kWirelessChipImageBytes, char(0xFF));
    for (int i = 0; i <= lastUsed; ++i)
        image[i] = 0x11;
    for (int i = 0; i < 4096; ++i)
        image[kConfigPage + i] = char(0xC0 + i % 16);
    return image;
}

TEST(WirelessChipImage, OnlyTheUsedPagesAndTheConfigurationPageRemain)
{
    struct Case {
        int lastUsed;
        int page;
    };
    const Case cases[] = {{0x5A3C, 0x6000}, {0x2FFF, 0x3000}, {0x3000, 0x4000}, {-1, 0}, {kConfigPage - 1, kConfigPage}};
    for (const Case& test : cases) {
        const QByteArray full = ChipImage(test.lastUsed);
        QByteArray image = full;
        ASSERT_TRUE(TrimWirelessChipImage(image)) << test.lastUsed;
        EXPECT_EQ(image.size(), test.page + 4096) << test.lastUsed;
        EXPECT_EQ(image.mid(test.page), full.mid(kConfigPage)) << test.lastUsed;
        EXPECT_EQ(image.left(test.lastUsed + 1), full.left(test.lastUsed + 1)) << test.lastUsed;
    }
    QByteArray short_image(0xAF000, char(0x11));
    EXPECT_FALSE(TrimWirelessChipImage(short_image));
    EXPECT_EQ(short_image.size(), 0xAF000);
}

// A wireless sensor over the radio and its firmware record.
class BleWirelessFlow : public testing::Test {
protected:
    BleWirelessFlow() : pause(rig.clock), flow(pause)
    {
        rig.AttachConnected();
        rig.sensor.WaitUntilIdle();
        flow.device.SetBleDriver(&rig.driver);
    }
    void SetChip(int generation)
    {
        FirmwareComponent chip = MakeComponent(1030, {1, 0}, {1, 1});
        chip.generation = generation;
        chip.file = QStringLiteral("wireless1_6.hex");
        flow.device.SetComponents({chip});
    }
    std::vector<quint8> Flash(quint32 address, int length)
    {
        std::vector<quint8> bytes;
        rig.sensor.WithMemory([&](Sim::SimulatedDeviceMemory& memory) { bytes = memory.FlashBytes(address, length); });
        return bytes;
    }

    WirelessSensorRig rig{1030, QStringLiteral("Sensor 1")};
    ClockPause pause;
    FlowRecord flow;
};

TEST_F(BleWirelessFlow, ASecondGenerationImageIsCutToItsUsedPagesAndWrittenOverTheRadio)
{
    SetChip(2);
    const QByteArray full = ChipImage(0x5A3C);
    flow.WriteHex(QStringLiteral("wireless1_6.hex"), 0, full);

    EXPECT_TRUE(flow.Run(Flow::WirelessSensor));
    rig.sensor.WaitUntilIdle();

    const std::vector<quint8> header = Flash(0, 16);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.data()), 0x79A32F68u);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.data() + 8), 0x7000u);
    const std::vector<quint8> page = Flash(16 + 0x6000, 4096);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(page.data()), 4096), full.mid(kConfigPage));
    EXPECT_EQ(flow.FinalFailed(), 0);
    EXPECT_EQ(flow.device.GetUpdateState(), 4);
    EXPECT_EQ(flow.Progress().back(), 100);
}

TEST_F(BleWirelessFlow, ASecondGenerationImageOfAnotherSizeIsRefusedBeforeTheModuleIsTouched)
{
    SetChip(2);
    flow.WriteHex(QStringLiteral("wireless1_6.hex"), 0, QByteArray(0xAF000, char(0x22)));

    EXPECT_TRUE(flow.Run(Flow::WirelessSensor));
    rig.sensor.WaitUntilIdle();

    EXPECT_EQ(flow.log.Count(QStringLiteral("Firmware image size is incorrect: 716800/720896")), 1);
    EXPECT_FALSE(rig.WasAsked(SensorCommand::EraseFlash));
    EXPECT_EQ(flow.FinalFailed(), 1);
    EXPECT_EQ(flow.device.GetUpdateState(), 5);
}

TEST_F(BleWirelessFlow, AMissingOrUnwrittenImageFailsTheUpdate)
{
    SetChip(1);
    EXPECT_TRUE(flow.Run(Flow::WirelessSensor));
    EXPECT_EQ(flow.log.Count(QStringLiteral("Failed to find firmware wireless1_6.hex")), 1);
    EXPECT_EQ(flow.LastFinalFailed(), 1);

    flow.device.SetUpdateState(FirmwareDeviceUpdateDue);
    flow.WriteHex(QStringLiteral("wireless1_6.hex"), 0, QByteArray(0x2000, char(0x33)));
    rig.sensor.SetReply(SensorCommand::EraseFlash, {1, {}});
    EXPECT_TRUE(flow.Run(Flow::WirelessSensor));
    // Over the radio the text has its blank before "to".
    EXPECT_EQ(flow.log.Count(QStringLiteral("Failed to write firmware wireless1_6.hex to device")), 1);
    EXPECT_EQ(flow.LastFinalFailed(), 1);
}

// A wireless sensor behind its USB bridge: the chip (generation 1) and the
// first-generation bridge.
class BridgedWirelessFlow : public testing::Test {
protected:
    BridgedWirelessFlow() : rig(1030), flow(rig.pause)
    {
        flow.device.SetUsbDriver(rig.usb.get());
        FirmwareComponent chip = MakeComponent(1030, {1, 0}, {1, 0});
        chip.generation = 1;
        chip.file = QStringLiteral("wireless1_6.hex");
        FirmwareComponent bridge = MakeComponent(29, {1, 0}, {1, 1});
        bridge.generation = 1;
        bridge.file = QStringLiteral("wireless_bridge.hex");
        flow.device.SetComponents({chip, bridge});
        flow.WriteHex(QStringLiteral("wireless_bridge.hex"), 0x2000, FlowRecord::Pattern(0x800));
        flow.WriteHex(QStringLiteral("wireless1_6.hex"), 0, FlowRecord::Pattern(1000));
    }

    FirmwareLinkRig rig;
    FlowRecord flow;
};

TEST_F(BridgedWirelessFlow, AnOutdatedBridgeSendsTheSensorToItsBootLoaderOnlyWithTheBridgesImage)
{
    EXPECT_FALSE(flow.Run(Flow::WirelessSensor));
    EXPECT_TRUE(rig.device.IsInBootLoader());
    EXPECT_EQ(flow.probe.writes, 1);

    QFile::remove(flow.folder.Path(QStringLiteral("wireless_bridge.hex")));
    FirmwareLinkRig fresh(1030);
    flow.device.SetUsbDriver(fresh.usb.get());
    EXPECT_TRUE(flow.Run(Flow::WirelessSensor));
    EXPECT_FALSE(fresh.device.IsInBootLoader());
    EXPECT_EQ(flow.log.Count(QStringLiteral("Failed to find firmware wireless_bridge.hex")), 1);
}

TEST_F(BridgedWirelessFlow, InTheBootLoaderTheBridgeIsWrittenAndADueChipWaitsForTheReturn)
{
    for (const bool chipDue : {false, true}) {
        FirmwareLinkRig device(1030);
        FlowRecord record(device.pause);
        record.device.SetUsbDriver(device.usb.get());
        record.device.SetComponents(flow.device.Components());
        record.device.SetBootMode(true);
        record.device.SetForced(chipDue);
        device.device.EnterBootLoader();
        // The bridge reads its flash back through memory requests.
        device.device.SetMemoryIsFlash(true);
        record.services.firmwareFolder = flow.services.firmwareFolder;

        EXPECT_EQ(record.Run(Flow::WirelessSensor), !chipDue) << chipDue;

        EXPECT_EQ(device.device.Bytes(FirmwareSim::SimulatedFirmwareDevice::Space::Flash, 0x2100, 0x100),
                  FlowRecord::Pattern(0x800).mid(0x100, 0x100))
            << chipDue;
        EXPECT_EQ(record.device.IsBridgeWritten(), chipDue) << chipDue;
        EXPECT_EQ(record.FinalEvents(), chipDue ? 0 : 1) << chipDue;
    }
}

TEST_F(BridgedWirelessFlow, BackFromTheBridgeTheChipIsWrittenThroughItsRomBootLoaderAndTheDeviceAnnouncedAgain)
{
    FirmwareSim::SimulatedCC26xxBootLoader chip;
    rig.device.AttachBleChip(&chip);
    flow.device.SetBridgeWritten(true);
    flow.device.SetForced(true);

    EXPECT_TRUE(flow.Run(Flow::WirelessSensor));

    EXPECT_EQ(chip.Flash(0, 1000), FlowRecord::Pattern(1000));
    EXPECT_FALSE(flow.device.IsBridgeWritten());
    EXPECT_EQ(flow.FinalFailed(), 0);
    EXPECT_EQ(flow.Progress().front(), 10);
    RecordingUsbListener listener;
    flow.manager.ProcessPendingDevice(listener);
    EXPECT_EQ(listener.arrived, std::vector<UsbDriver*>{rig.usb.get()});
    rig.device.AttachBleChip(nullptr);
}

}  // namespace

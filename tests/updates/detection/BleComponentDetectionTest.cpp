#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/detection/BleComponentDetection.h"
#include "updates/support/FirmwareFakes.h"
#include "updates/support/FirmwareLinkRig.h"
#include "updates/support/ScriptedDeviceQueries.h"
#include "updates/table/FirmwareTable.h"

namespace {

using Version = ScriptedBleDevice::Version;

const Version kNoAnswer = NotAnswered();

class BleComponentDetectionTest : public ::testing::Test {
protected:
    // The bridge reports version 1.4 and running firmware unless a test replaces this.
    BleComponentDetectionTest() { wired.info = {1, 4, QStringLiteral("F Mar052021093015")}; }

    // The components as text, or "failed"; `usb` null for a sensor over the
    // radio alone.
    QString Read(FakeFirmwareUsb* usb)
    {
        device.SetUsbDriver(usb);
        // A null wired device goes with a null driver: both stand for a sensor without a bridge.
        if (!ReadBleComponents(device, ble, usb ? &wired : nullptr, table, pause))
            return QStringLiteral("failed");
        return ComponentsText(device.Components());
    }

    TestSupport::LogCapture log;
    FirmwareTable table;
    QuarvoFirmwareManager manager;
    QuarvoFirmwareDevice device{&manager, 1};
    ScriptedWiredDevice wired;
    ScriptedBleDevice ble;
    Platform::SimulatedClock clock;
    ClockPause pause{clock};
    FakeFirmwareUsb bridge{1030};
};

TEST_F(BleComponentDetectionTest, OverTheRadioTheChipIsItsOnlyComponent)
{
    // The version is asked for at most twice. One silence followed by 3.1 succeeds, while after
    // two silences the 3.1 waiting in third place is not fetched and the read fails. Generation 1
    // gives component 1030 and generation 2 gives 1286.
    const struct {
        std::deque<Version> versions;
        int chipGeneration;
        const char* expected;
        int versionQuestions;
    } cases[] = {
        {{Answered(2, 7, QStringLiteral("Mar052021093015"))}, 1, "1030@2.7", 1},
        {{Answered(2, 7, QStringLiteral("v2.7"))}, 2, "1286@2.7", 1},
        {{kNoAnswer, Answered(3, 1)}, 1, "1030@3.1", 2},
        {{kNoAnswer, kNoAnswer, Answered(3, 1)}, 1, "failed", 2},
    };
    for (const auto& c : cases) {
        // A component that no case expects: a successful read has to replace it, and a failed one
        // has to leave it alone.
        device.SetComponents({MakeComponent(99, {9, 9, 0, 0})});
        ble.versions = c.versions;
        ble.chipGeneration = c.chipGeneration;
        ble.asked.clear();
        const QString read = Read(nullptr);
        EXPECT_EQ(read, QLatin1String(c.expected));
        EXPECT_EQ(ble.asked.count(QStringLiteral("version")), c.versionQuestions) << c.expected;
        if (read == QLatin1String("failed")) {
            EXPECT_EQ(ComponentsText(device.Components()), QStringLiteral("99@9.9")) << "left as it was";
            continue;
        }
        const FirmwareComponent chip = device.Components()[0];
        EXPECT_TRUE(chip.bleOnly);
        EXPECT_EQ(chip.generation, c.chipGeneration);
        EXPECT_FALSE(device.IsWireless());
    }
    EXPECT_TRUE(wired.asked.isEmpty());

    ble.versions = {Answered(2, 7, QStringLiteral("Mar052021093015"))};
    Read(nullptr);
    EXPECT_EQ(device.Components()[0].buildDate, QStringLiteral("Mar 05 2021 09:30:150"));
}

TEST_F(BleComponentDetectionTest, BehindItsBridgeTheBridgeAndTheChipAreRead)
{
    // The bridge's generation picks its component, 29 for the first and 40 for the second.
    // Connection 2 makes the device wireless but does not change what is read.
    const struct {
        int bridgeGeneration;
        int connection;
        const char* expected;
    } cases[] = {
        {1, 1, "1030@2.7 29@1.4"},
        {2, 1, "1030@2.7 40@1.4"},
        {1, 2, "1030@2.7 29@1.4"},
    };
    for (const auto& c : cases) {
        FakeFirmwareUsb usb(1030, c.connection);
        wired.generation = c.bridgeGeneration;
        ble.versions = {Answered(2, 7)};
        EXPECT_EQ(Read(&usb), QLatin1String(c.expected)) << c.bridgeGeneration;
        const QVector<FirmwareComponent> components = device.Components();
        EXPECT_FALSE(components[0].bleOnly);
        EXPECT_EQ(components[1].buildDate, QStringLiteral("Mar 05 2021 09:30:150"));
        EXPECT_EQ(device.IsWireless(), c.connection == 2);
        EXPECT_FALSE(device.IsBootMode());
    }
    EXPECT_FALSE(wired.asked.contains(QStringLiteral("chip id"))) << "a chip with firmware is asked over BLE";
    EXPECT_TRUE(pause.pauses.empty());
}

// A chip reading 0.0 behind a running bridge may be blank: its ROM boot
// loader's chip id tells its generation.
TEST_F(BleComponentDetectionTest, ABlankChipIsToldByItsBootLoader)
{
    // A version of 0.0 and two silences lead to the same question to the boot loader. The chip id
    // then decides: 0x1002F000 is generation 2, 0x80029000 and 0xB0029000 are both generation 1.
    // An id of 0 counts as no answer and an unknown one as invalid; each fails with a log line of
    // its own.
    const struct {
        std::deque<Version> versions;
        quint32 chipId;
        const char* expected;
        const char* logged;
    } cases[] = {
        {{Answered(0, 0)}, 0x1002F000, "1286@0.0 29@1.4", nullptr},
        {{kNoAnswer, kNoAnswer}, 0x1002F000, "1286@0.0 29@1.4", nullptr},
        {{Answered(0, 0)}, 0x80029000, "1030@0.0 29@1.4", nullptr},
        {{Answered(0, 0)}, 0xB0029000, "1030@0.0 29@1.4", nullptr},
        {{Answered(0, 0)}, 0, "failed", "Could not get CC26XX chip ID"},
        {{Answered(0, 0)}, 0x12345678, "failed", "Invalid Chip ID: 0x12345678"},
    };
    for (const auto& c : cases) {
        ble.versions = c.versions;
        // The devices, the pauses and the log are shared by all cases, so what an earlier one left
        // has to go before the next read.
        ble.asked.clear();
        wired.bleChipId = c.chipId;
        pause.pauses.clear();
        log.Clear();
        EXPECT_EQ(Read(&bridge), QLatin1String(c.expected)) << std::hex << c.chipId;
        // The boot loader's id already tells the generation, so the radio is not asked for it.
        EXPECT_FALSE(ble.asked.contains(QStringLiteral("generation")));
        if (c.logged) {
            EXPECT_EQ(log.Count(QLatin1String(c.logged)), 1) << c.logged;
            EXPECT_TRUE(pause.pauses.empty());
        } else {
            EXPECT_EQ(pause.pauses, std::vector<int>{1000}) << "the chip restarts after the question";
            EXPECT_EQ(device.Components()[0].generation, c.chipId == 0x1002F000 ? 2 : 1);
        }
    }
}

TEST_F(BleComponentDetectionTest, ABridgeInItsBootLoaderIsNotAskedForTheChipId)
{
    // The leading "B", where the fixture has "F", marks a bridge that is in its boot loader.
    wired.info = {0, 9, QStringLiteral("B")};
    ble.versions = {Answered(0, 0)};
    ble.chipGeneration = 2;
    // The chip reads 0.0 here too, but the bridge cannot pass on the chip id question. The
    // generation comes from the radio instead, and 2 gives 1286.
    EXPECT_EQ(Read(&bridge), QStringLiteral("1286@0.0 29@0.9"));
    EXPECT_FALSE(wired.asked.contains(QStringLiteral("chip id")));
    EXPECT_TRUE(device.IsBootMode());
    const QVector<FirmwareComponent> components = device.Components();
    // The boot mode belongs to the bridge alone, yet it is enough to make the whole device count
    // as being in boot mode.
    EXPECT_FALSE(components[0].bootMode);
    EXPECT_TRUE(components[1].bootMode);
}

TEST_F(BleComponentDetectionTest, ABridgeThatDoesNotAnswerIsNotRead)
{
    wired.answersInfo = false;
    ble.versions = {Answered(2, 7)};
    EXPECT_EQ(Read(&bridge), QStringLiteral("failed"));
    // The chip would have answered 2.7, but the bridge is asked first, and its silence ends the
    // read before the radio is used.
    EXPECT_TRUE(ble.asked.isEmpty());
}

}  // namespace

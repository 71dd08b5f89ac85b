#include <gtest/gtest.h>

#include "updates/QuarvoFirmwareManager.h"
#include "updates/detection/WiredComponentDetection.h"
#include "updates/support/FirmwareFakes.h"
#include "support/FirmwareFolder.h"
#include "updates/support/ScriptedDeviceQueries.h"
#include "updates/table/FirmwareTable.h"

namespace {

class WiredComponentDetectionTest : public ::testing::Test {
protected:
    // The components' types and major.minor versions as one text.
    QString Read(FakeFirmwareUsb& usb)
    {
        device.SetUsbDriver(&usb);
        if (!ReadWiredComponents(device, wired, table))
            return QStringLiteral("failed");
        return ComponentsText(device.Components());
    }

    FirmwareTable table;
    QuarvoFirmwareManager manager;
    QuarvoFirmwareDevice device{&manager, 1};
    ScriptedWiredDevice wired;
};

TEST_F(WiredComponentDetectionTest, CabletLogicOnlyBetweenOneNineAndTwo)
{
    FakeFirmwareUsb cablet(2);
    wired.cpld = 5;
    const struct {
        int major, minor;
        const char* expected;
    } cases[] = {{1, 10, "1@1.10 3@1.5"}, {1, 9, "1@1.9"}, {2, 0, "8@2.0"}};
    for (const auto& c : cases) {
        wired.info = {c.major, c.minor, QStringLiteral("F Mar052021093015")};
        EXPECT_EQ(Read(cablet), QLatin1String(c.expected)) << c.major << "." << c.minor;
    }
    EXPECT_EQ(device.Components()[0].buildDate, QStringLiteral("Mar 05 2021 09:30:150"));
}

TEST_F(WiredComponentDetectionTest, LoggerInItsBootLoaderTouchesNoFile)
{
    FakeFirmwareUsb logger(6);
    wired.info = {1, 0, QStringLiteral("B")};
    wired.qvxWords = {0x010002, 0x030004, 0x050006};
    EXPECT_EQ(Read(logger), QStringLiteral("14@0.0 15@0.0 16@0.0 17@0.0"));
    EXPECT_TRUE(device.IsBootMode());
    for (const QString& question : wired.asked)
        EXPECT_FALSE(question.startsWith(QLatin1String("file"))) << question.toStdString();

    wired.info = {1, 0, QStringLiteral("G")};
    EXPECT_EQ(Read(logger), QStringLiteral("14@1.2 15@3.4 16@5.6 17@1.0"));
    EXPECT_FALSE(device.IsBootMode());
    EXPECT_TRUE(wired.asked.contains(QStringLiteral("file \\\\__flash\\datasheets\\datasheet.lang")));

    wired.info = {1, 0, QStringLiteral("X")};
    EXPECT_EQ(Read(logger), QStringLiteral("14@0.0 15@0.0 16@0.0 17@0.0"));
    EXPECT_TRUE(device.IsExtendedBootMode());
}

TEST_F(WiredComponentDetectionTest, ProductsGetTheirComponents)
{
    const struct {
        int product;
        int generation;
        const char* mode;
        int major, minor;
        const char* expected;
        bool boot;
    } cases[] = {
        {5, 1, "B", 2, 1, "7@2.1", false},
        {9, 1, "B", 1, 9, "11@1.9", true},
        {9, 1, "G", 2, 1, "25@2.1", false},
        {12, 1, "B", 2, 1, "22@2.1", false},
        {12, 2, "B", 2, 1, "42@2.1", true},
        {14, 1, "B", 2, 1, "28@2.1", false},
        {14, 2, "B", 2, 1, "43@2.1 45@7.8", true},
        {14, 3, "B", 2, 1, "46@2.1 45@7.8", false},
        {32, 2, "B", 2, 1, "44@2.1 45@7.8", true},
        {32, 1, "G", 2, 1, "26@2.1", false},
        {13, 1, "B", 2, 1, "10@2.1", true},
        {256, 1, "B", 1, 4, "0@1.4", false},
        {256, 1, "B", 2, 1, "9@2.1", true},
        {0xFFFF, 1, "B", 2, 1, "29@2.1", true},
        {0x0101, 1, "B", 2, 1, "", false},
        {77, 1, "B", 2, 1, "", false},
    };
    for (const auto& c : cases) {
        FakeFirmwareUsb usb(c.product);
        wired.info = {c.major, c.minor, QString::fromLatin1(c.mode)};
        wired.bridgeInfo = {7, 8, QStringLiteral("B")};
        wired.generation = c.generation;
        EXPECT_EQ(Read(usb), QLatin1String(c.expected)) << c.product << " gen " << c.generation;
        EXPECT_EQ(device.IsBootMode(), c.boot) << c.product << " gen " << c.generation;
    }
}

TEST_F(WiredComponentDetectionTest, TrevaxoLogicTakesTheTablesVersion)
{
    FirmwareFolder folder;
    table.LoadVersions(folder.Write("versions.txt", "trevaxo_logic.jam 3.7\n"));
    FakeFirmwareUsb trevaxo(3);
    wired.info = {4, 2, QStringLiteral("F")};
    EXPECT_EQ(Read(trevaxo), QStringLiteral("4@4.2 6@3.7"));

    FakeFirmwareUsb controller(0x2131, 1, 0x0547);
    wired.asked.clear();
    EXPECT_EQ(Read(controller), QStringLiteral("4@0.0 6@0.0"));
    EXPECT_TRUE(wired.asked.isEmpty()) << "the bare controller is not asked";
}

TEST_F(WiredComponentDetectionTest, ADeviceThatDoesNotAnswerIsNotRead)
{
    FakeFirmwareUsb cablet(2, 2);
    wired.answersInfo = false;
    EXPECT_EQ(Read(cablet), QStringLiteral("failed"));
    wired.answersInfo = true;
    wired.info = {2, 0, QStringLiteral("F")};
    EXPECT_EQ(Read(cablet), QStringLiteral("8@2.0"));
    EXPECT_TRUE(device.IsWireless());
}

TEST_F(WiredComponentDetectionTest, BootModeByProduct)
{
    const struct {
        int product;
        int major;
        const char* mode;
        int generation;
        bool boot;
    } cases[] = {
        {2, 2, "B", 1, true}, {2, 1, "B", 1, false}, {3, 2, "B", 1, false},
        {13, 1, "B", 1, true}, {13, 1, "F", 1, false}, {12, 1, "B", 1, false},
        {12, 1, "B", 2, true}, {1030, 1, "B", 1, true},
    };
    for (const auto& c : cases) {
        FakeFirmwareUsb usb(c.product);
        device.SetUsbDriver(&usb);
        device.SetBootMode(!c.boot);
        wired.info = {c.major, 3, QString::fromLatin1(c.mode)};
        wired.generation = c.generation;
        ASSERT_TRUE(DetectWiredBootMode(device, wired)) << c.product;
        EXPECT_EQ(device.IsBootMode(), c.boot) << c.product;
    }

    FakeFirmwareUsb sensor(1030);
    device.SetUsbDriver(&sensor);
    device.SetComponents({MakeComponent(29, {1, 0, 0, 0}), MakeComponent(1030, {0, 0, 0, 0})});
    wired.info = {4, 9, QStringLiteral("B")};
    ASSERT_TRUE(DetectWiredBootMode(device, wired));
    EXPECT_EQ(device.Components()[1].current, (FirmwareVersion{4, 9, 0, 0}));

    FakeFirmwareUsb controller(0x2131, 1, 0x0547);
    device.SetUsbDriver(&controller);
    device.SetBootMode(false);
    EXPECT_TRUE(DetectWiredBootMode(device, wired));
    EXPECT_TRUE(device.IsBootMode());

    wired.answersInfo = false;
    device.SetUsbDriver(&sensor);
    EXPECT_FALSE(DetectWiredBootMode(device, wired));
}

}  // namespace

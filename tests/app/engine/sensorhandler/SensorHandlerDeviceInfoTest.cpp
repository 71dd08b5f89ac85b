/*
 * Checks the two JSON descriptions of a device: makeInterfaceInfo for an interface that is already
 * open, and makeDiscoveredDeviceInfo for the record of a device that has been found. Both are
 * called directly, without a page or a running engine. For the first, a stub interface hands out
 * stub drivers, and the interface type, the driver's class and the wireless flag together decide
 * the answers. For the second, a small datasheet written to a temporary folder is loaded into a
 * database, which is passed in beside the record. In both, some keys are left out rather than set
 * to false, so the tests check for presence before they read a value.
 */
#include "app/engine/sensorhandler/SensorHandler.h"

#include "app/engine/shim/DeviceIdNumber.h"
#include "core/files/ApplicationFolders.h"
#include "hardware/api/DeviceRecord.h"
#include "hardware/api/NullInterface.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/ble/BleUsbDriver.h"
#include "support/LogCapture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A USB driver that is no more than a plain USB device.
class PlainUsbDriver final : public UsbDriver {
public:
    int GetVendorId() const override { return 0x0945; }
    int GetProductId() const override { return 1; }
    int GetConnectionType() const override { return 1; }
    QString GetDeviceName() const override { return QStringLiteral("USB:1"); }
};

// A BLE driver whose device answers the log-status query as the test says.
class LogStatusDriver final : public QuarvoBLEDriver {
public:
    // Counting the calls lets a test tell a fresh query from a remembered answer.
    BLELogStatus GetLogStatus() override
    {
        ++queries;
        return status;
    }
    // Left at its default, this stands for a device that did not answer, as in the row with the
    // silent driver.
    BLELogStatus status;
    int queries = 0;
};

// The public fields are what a test varies, and the other answers are fixed. The driver pointers
// are not deleted here, so a driver has to outlive the interface; the tests declare the drivers
// first.
class DeviceInterface final : public TestSupport::NullInterface {
public:
    explicit DeviceInterface(int interfaceType) : type(interfaceType) {}
    int GetType() const override { return type; }
    int GetSubType() const override { return subtype; }
    QUuid GetUuid() const override { return uuid; }
    bool IsConnected() const override { return true; }
    bool IsWirelessConnection() const override { return wireless; }
    UsbDriver* GetUsbDriver() const override { return usb; }
    QuarvoBLEDriver* GetBLEDriver() const override { return ble; }
    QString GetFirmwareVersion() const override { return QStringLiteral("1.2.3"); }
    bool IsFirmwareUpdateAvailable() const override { return true; }
    // Both flags are left as the caller set them, and just the level is answered.
    int GetBatteryLevel(bool&, bool&) override { return 42; }
    bool IsBatteryLow() const override { return false; }
    bool SupportsLogging() const override { return true; }
    QString GetAdvertisedName() const override { return QStringLiteral("GDX-TMP 123456"); }

    int type;
    int subtype = 0;
    QUuid uuid = QUuid::createUuid();
    bool wireless = true;
    UsbDriver* usb = nullptr;
    QuarvoBLEDriver* ble = nullptr;
};

// Several rows come in pairs that differ in one input. Type 22 counts as a BLE device with a
// BleUsbDriver but not with a plain USB driver, and type 29 counts as connected via USB when it is
// not wireless. Battery display also depends on the type: 1024 shows it and 1065 does not, though
// both are wireless.
TEST(SensorHandlerInterfaceInfo, BatteryBleFamilyAndLoggedData)
{
    PlainUsbDriver plainUsb;
    BleUsbDriver bleOverUsb;
    LogStatusDriver answering;
    answering.status.answered = true;
    answering.status.hasStoredData = true;
    answering.status.loggedLength = 12;
    LogStatusDriver silent;
    const struct {
        const char* what;
        int type;
        UsbDriver* usb;
        QuarvoBLEDriver* ble;
        bool wireless;
        bool showBattery;
        bool bleDevice;
        bool viaUsb;
        // A value of 0 would mean that the key is present and false. No row has it; that case
        // follows the loop.
        int hasLoggedData;  // -1 absent
    } cases[] = {
        {"unmetered wireless sensor", 1065, nullptr, &answering, true, false, true, false, 1},
        {"wireless sensor, device silent", 1024, nullptr, &silent, true, true, true, false, -1},
        {"multi-port over plain USB", 22, &plainUsb, nullptr, false, false, false, false, -1},
        {"multi-port over BLE USB", 22, &bleOverUsb, nullptr, false, false, true, false, -1},
        {"hub", 18, nullptr, nullptr, true, false, true, false, -1},
        {"dual link over its cable", 29, nullptr, nullptr, false, false, true, true, -1},
        {"dual link over the air", 29, nullptr, nullptr, true, false, true, false, -1},
        {"wired interface", 5, nullptr, nullptr, false, false, false, false, -1},
    };
    for (const auto& c : cases) {
        DeviceInterface interface(c.type);
        interface.usb = c.usb;
        interface.ble = c.ble;
        interface.wireless = c.wireless;
        const JsonObject info = SensorHandler::makeInterfaceInfo(77, interface);
        EXPECT_EQ(info.at("ShowBattery").AsBool(), c.showBattery) << c.what;
        EXPECT_EQ(info.at("IsBLEDevice").AsBool(), c.bleDevice) << c.what;
        EXPECT_EQ(info.at("IsConnectedViaUSB").AsBool(), c.viaUsb) << c.what;
        EXPECT_EQ(info.count("HasLoggedData"), c.hasLoggedData < 0 ? 0u : 1u) << c.what;
        // Reading a missing key with at() would throw, so the value is read just where the row
        // expects the key.
        if (c.hasLoggedData >= 0) {
            EXPECT_EQ(info.at("HasLoggedData").AsBool(), c.hasLoggedData == 1) << c.what;
        }
        EXPECT_EQ(info.at("DeviceId").AsNumber(), 77.0) << c.what;
        EXPECT_EQ(info.at("InterfaceType").AsNumber(), c.type) << c.what;
    }
    // No log length is no logged data.
    answering.status.loggedLength = 0;
    DeviceInterface interface(1030);
    interface.ble = &answering;
    // The answered and hasStoredData flags are still true from the rows above, and only the length
    // went from 12 to 0. The key is therefore present with the value false, unlike for the silent
    // device, where it is missing.
    EXPECT_FALSE(SensorHandler::makeInterfaceInfo(1, interface).at("HasLoggedData").AsBool());
}

TEST(SensorHandlerInterfaceInfo, AsksTheInterfaceEveryTimeAndWritesTheDebugLine)
{
    LogStatusDriver ble;
    ble.status.answered = true;
    DeviceInterface interface(1024);
    interface.ble = &ble;
    TestSupport::LogCapture log;
    const JsonObject info = SensorHandler::makeInterfaceInfo(5, interface);
    SensorHandler::makeInterfaceInfo(5, interface);
    // Two calls with the same device id and interface make two queries, so the log status is not
    // remembered between calls. The debug line is written twice for the same reason.
    EXPECT_EQ(ble.queries, 2);
    EXPECT_EQ(info.at("FirmwareVersion").AsString(), "1.2.3");
    EXPECT_TRUE(info.at("HasUpdateAvailable").AsBool());
    EXPECT_EQ(info.at("BatteryLevelPercent").AsNumber(), 42.0);
    EXPECT_EQ(info.at("DisplayName").AsString(), "GDX-TMP 123456");
    EXPECT_EQ(log.Count(QStringLiteral("SupportsLogging: true, firmware: 1.2.3, battery: 42, IsBatteryLow: false")), 2);
}

// Gives each test its own datasheet: 1024 supports logging, 1030 says it does not, 18 leaves the
// attribute out, and the types 22 and 99999 are not listed at all.
class SensorHandlerDiscoveredDevice : public ::testing::Test {
protected:
    // The common resource path is global state, so it points at the temporary folder just while
    // the database loads and is then put back. The assertion on opening the file comes before the
    // path is changed, so a failure there leaves the path as it was.
    void SetUp() override
    {
        const QString previous = GetCommonResourcePath();
        QDir(m_folder.path()).mkpath(QStringLiteral("Sensors"));
        QFile file(m_folder.path() + QStringLiteral("/Sensors/datasheets.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Datasheets><Sensors><Sensor ID=\"21000\"/></Sensors><Interfaces>"
                   "<Interface ID=\"1024\" SupportsLogging=\"1\"/><Interface ID=\"1030\" SupportsLogging=\"0\"/>"
                   "<Interface ID=\"18\"/></Interfaces></Datasheets>");
        // Closing writes out what is still buffered, and this has to happen before Load reads the
        // file.
        file.close();
        SetCommonResourcePath(m_folder.path());
        database.Load();
        SetCommonResourcePath(previous);
    }

    // The calls in this file keep hasLoggedData at true, so where the key is missing from the
    // result, the interface type is the cause and not the record.
    JsonObject Info(int type, bool hasLoggedData = true)
    {
        Drosk::DeviceRecord device;
        device.DisplayName = QStringLiteral("GDX-ABC 123-456");
        device.InterfaceType = type;
        device.RSSI = -60;
        device.distance = 3;
        device.HasLoggedData = hasLoggedData;
        return SensorHandler::makeDiscoveredDeviceInfo(device, &database);
    }

    // Declared before the database, so the folder is removed after the database is destroyed.
    QTemporaryDir m_folder;
    ZDatasheetDatabase database;
};

TEST_F(SensorHandlerDiscoveredDevice, KeysByInterfaceType)
{
    // Type 1024, which logs according to the datasheet, gets no HasLoggedData key although the
    // record says true, while 1030 and 99999 do get it. Type 99999 is in no datasheet and is still
    // described as a BLE device with a name. Type 18 is a BLE device too, but has neither the name
    // nor the update key.
    const struct {
        int type;
        bool bleDevice;
        bool nameAndUpdate;
        bool hasLoggedData;
        bool supportsLogging;
    } cases[] = {
        {1024, true, true, false, true}, {1030, true, true, true, false}, {18, true, false, false, false},
        {22, false, false, false, false}, {99999, true, true, true, false},
    };
    for (const auto& c : cases) {
        const JsonObject info = Info(c.type);
        EXPECT_EQ(info.at("IsBLEDevice").AsBool(), c.bleDevice) << c.type;
        EXPECT_EQ(info.count("originalName"), c.nameAndUpdate ? 1u : 0u) << c.type;
        EXPECT_EQ(info.count("updateAvailable"), c.nameAndUpdate ? 1u : 0u) << c.type;
        EXPECT_EQ(info.count("HasLoggedData"), c.hasLoggedData ? 1u : 0u) << c.type;
        EXPECT_EQ(info.at("SupportsLogging").AsBool(), c.supportsLogging) << c.type;
        EXPECT_FALSE(info.at("IsConnectedViaUSB").AsBool()) << c.type;
        if (c.nameAndUpdate) {
            EXPECT_EQ(info.at("originalName").AsString(), "GDX-ABC 123-456") << c.type;
            EXPECT_TRUE(info.at("updateAvailable").AsBool()) << c.type;
        }
    }
    const JsonObject info = Info(1024);
    // The id comes from the display name. The expected value is worked out by the same parser, so
    // this ties the key to its source and not to a particular number.
    EXPECT_EQ(info.at("DeviceId").AsNumber(), ParseDeviceIdNumber(QStringLiteral("GDX-ABC 123-456")));
    EXPECT_EQ(info.at("RSSI").AsNumber(), -60.0);
    EXPECT_EQ(info.at("distance").AsNumber(), 3.0);
}

}  // namespace

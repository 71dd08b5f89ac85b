/*
 * Checks the USB driver interface when it is carried over a simulated Bluetooth LE sensor, first
 * for a single BleUsbDriver and then for BleUsbDriverMgr. AddDevice puts a named radio device in
 * reach of the scanner, and opening a driver or looking it up by that name connects to it.
 * Requests then travel through the sensor's tunnel, which records them and can be told to fall
 * silent or answer with a status. The manager tests follow drivers between the live list and the
 * stash by the events a listener writes down.
 */
#include "hardware/wired/usb/ble/BleUsbDriver.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <list>
#include <numeric>

#include "hardware/bluetooth/protocol/SensorLinkFixture.h"
#include "hardware/wired/usb/ble/BleUsbDriverMgr.h"

namespace {

using BleProtocolTest::NamedDeviceScanner;

// A radio device: the simulated sensor and its link.
struct RadioDevice {
    // The link is built from the sensor, so the sensor has to stay declared before it; members are
    // initialized in the order of declaration.
    explicit RadioDevice(Platform::SimulatedClock* clock) : sensor(clock), link(sensor) {}
    Sim::SimulatedWirelessSensor sensor;
    Sim::SimulatedSensorLink link;
};

// Keeps arrivals and removals in one list, so a test can check their order against each other. It
// asks the driver for its name inside the callback, which means a removed driver must still be
// usable at that moment.
class RecordingUsbListener final : public UsbDriverEventHandler {
public:
    void OnUsbDeviceArrived(UsbDriver* driver) override { events << QStringLiteral("added ") + driver->GetDeviceName(); }
    void OnUsbDeviceRemoved(UsbDriver* driver) override
    {
        events << QStringLiteral("removed ") + driver->GetDeviceName();
    }
    QStringList events;
};

class BleUsbDriverTest : public ::testing::Test {
protected:
    // The scanner keeps a pointer to the device's link. A std::list does not move its elements
    // when it grows, so that pointer and the returned reference hold while more devices are added.
    RadioDevice& AddDevice(const QString& name)
    {
        RadioDevice& device = devices.emplace_back(&clock);
        scanner.devices[name] = &device.link;
        return device;
    }

    // Declared before the devices, which take its address, so the clock outlives them.
    Platform::SimulatedClock clock{1'000'000'000};
    std::list<RadioDevice> devices;
    NamedDeviceScanner scanner{BLEScanners::WindowsStandIn()};
    NamedDeviceScanner dongle{BLEScanners::DongleStandIn()};
    TestSupport::LogCapture log;
};

TEST_F(BleUsbDriverTest, OpenTakesTheProductFromTheName)
{
    // The product follows from words in the name, found in any position and in any letter case:
    // "my spectrometer" gives 32 just like "QX SPECTROMETER 7". A name without such a word leaves
    // -1.
    const struct {
        const char* name;
        bool opens;
        int productId;
    } cases[] = {
        {"QX SPECTROMETER 7", true, 32},
        {"my spectrometer", true, 32},
        {"Quarvo 460 INTERFACE", true, 14},
        {"Heart Rate", false, -1},
    };
    for (const auto& each : cases) {
        const QString name = QString::fromLatin1(each.name);
        // "Heart Rate" is put in reach as well, so its refusal comes from the name and not from a
        // missing device.
        AddDevice(name);
        BleUsbDriver driver;
        EXPECT_EQ(driver.Open(name), each.opens) << each.name;
        EXPECT_EQ(driver.GetProductId(), each.productId) << each.name;
        // Without a protocol driver the name is empty too.
        EXPECT_EQ(driver.GetDeviceName(), each.opens ? name : QString()) << each.name;
        EXPECT_EQ(driver.GetVendorId(), 0x0945);
        EXPECT_EQ(driver.GetConnectionType(), 2);
    }
    // The reverse case: the name would do, but no device carries it. The driver stays without a
    // name and refuses requests.
    BleUsbDriver absent;
    EXPECT_FALSE(absent.Open(QStringLiteral("Nowhere Spectrometer")));
    EXPECT_EQ(absent.GetDeviceName(), QString());
    EXPECT_FALSE(absent.VendorRequestOut(1, 0, 0, nullptr, 0));
}

TEST_F(BleUsbDriverTest, RequestsCarryTheFamilyBytes)
{
    RadioDevice& device = AddDevice(QStringLiteral("Spectrometer A"));
    std::vector<quint8> answer(30);
    // Fills the answer with 1 to 30, so a lost or misplaced byte shows in the comparison.
    std::iota(answer.begin(), answer.end(), quint8(1));
    device.sensor.Tunnel().SetInAnswer(0x05, answer);
    BleUsbDriver driver;
    ASSERT_TRUE(driver.Open(QStringLiteral("Spectrometer A")));
    std::vector<quint8> buffer(30);
    int actual = 0;
    EXPECT_TRUE(driver.VendorRequestIn(0x05, 1, 2, buffer.data(), 30, &actual));
    EXPECT_EQ(actual, 30);
    EXPECT_EQ(buffer, answer);
    const quint8 out[3] = {7, 8, 9};
    EXPECT_TRUE(driver.VendorRequestOut(0x06, 3, 4, out, 3));
    ASSERT_EQ(device.sensor.Tunnel().Requests().size(), 2u);
    // Entry 0 is the read before it; entry 1 is the write with its three bytes.
    EXPECT_EQ(device.sensor.Tunnel().Requests()[1].data, (std::vector<quint8>{7, 8, 9}));
}

TEST_F(BleUsbDriverTest, ThreeFailedPassesDisconnectTheRadioDevice)
{
    RadioDevice& device = AddDevice(QStringLiteral("Spectrometer A"));
    // The tunnel is silent before the driver opens, and Open still succeeds: a missing tunnel
    // answer first shows at a request.
    device.sensor.Tunnel().SetSilent(true);
    BleUsbDriver driver;
    ASSERT_TRUE(driver.Open(QStringLiteral("Spectrometer A")));
    quint8 buffer[8] = {};
    EXPECT_FALSE(driver.VendorRequestIn(0x05, 0x0102, 0x0304, buffer, 8, nullptr));
    // Each pass logs one line with its number, 0 to 2, and the request, value and index in
    // hexadecimal. The tunnel sees three requests for the one call.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(log.Count(QStringLiteral("VendorRequestIn: BLE protocol failure (0x05 0102 0304), pass=%1").arg(pass)), 1);
    EXPECT_EQ(device.sensor.Tunnel().Requests().size(), 3u);
    // After the third failed pass the link is given up, so the next request fails as well.
    EXPECT_FALSE(driver.IsLinkConnected());
    EXPECT_FALSE(driver.VendorRequestOut(0x06, 0, 0, nullptr, 0));
}

TEST_F(BleUsbDriverTest, DeviceStatusIsNotRetried)
{
    RadioDevice& device = AddDevice(QStringLiteral("460 Interface"));
    // A status is an answer from the device, not a failure of the link. The call fails after one
    // request, nothing is logged as a protocol failure and the link stays up.
    device.sensor.Tunnel().SetStatus(5);
    BleUsbDriver driver;
    ASSERT_TRUE(driver.Open(QStringLiteral("460 Interface")));
    EXPECT_FALSE(driver.VendorRequestOut(0x06, 0, 0, nullptr, 0));
    EXPECT_EQ(device.sensor.Tunnel().Requests().size(), 1u);
    EXPECT_FALSE(log.Contains(QStringLiteral("BLE protocol failure")));
    EXPECT_TRUE(driver.IsLinkConnected());
}

TEST_F(BleUsbDriverTest, ManagerConnectsByNameStashesAndBringsBack)
{
    AddDevice(QStringLiteral("Spectrometer A"));
    BleUsbDriverMgr manager;
    RecordingUsbListener listener;
    EXPECT_EQ(manager.FindStashedDriver(&listener, QStringLiteral("Heart Rate")), nullptr);
    UsbDriver* found = manager.FindStashedDriver(&listener, QStringLiteral("Spectrometer A"));
    ASSERT_NE(found, nullptr);
    // A second lookup of a live driver returns the same object and announces nothing; the events
    // at the end hold no extra "added" for it.
    EXPECT_EQ(manager.FindStashedDriver(&listener, QStringLiteral("Spectrometer A")), found);
    manager.StashDriver(listener, found);
    std::vector<UsbDriver*> drivers;
    // The list is empty because the driver is stashed, not because of the 99: the same call after
    // the lookup returns it, although a spectrometer's product is 32.
    manager.GetDrivers(drivers, 99);
    EXPECT_TRUE(drivers.empty());
    // The stash keeps the driver object, so the same pointer comes back, this time with a log line
    // and a new "added" event.
    EXPECT_EQ(manager.FindStashedDriver(&listener, QStringLiteral("Spectrometer A")), found);
    EXPECT_EQ(log.Count(QStringLiteral("Found stashed driver: Spectrometer A")), 1);
    manager.GetDrivers(drivers, 99);
    EXPECT_EQ(drivers, std::vector<UsbDriver*>{found});
    EXPECT_EQ(listener.events, (QStringList{QStringLiteral("added Spectrometer A"),
                                            QStringLiteral("removed Spectrometer A"),
                                            QStringLiteral("added Spectrometer A")}));
}

TEST_F(BleUsbDriverTest, ScanRemovesAdjacentDeadDriversAndReturnsTheStash)
{
    const QStringList names{QStringLiteral("Spectrometer A"), QStringLiteral("Spectrometer B"),
                            QStringLiteral("Spectrometer C"), QStringLiteral("460 Interface D")};
    std::vector<RadioDevice*> radios;
    for (const QString& name : names)
        radios.push_back(&AddDevice(name));
    BleUsbDriverMgr manager;
    RecordingUsbListener listener;
    // No listener is passed, so these lookups record no events.
    for (const QString& name : names)
        ASSERT_NE(manager.FindStashedDriver(nullptr, name), nullptr);
    std::vector<UsbDriver*> drivers;
    manager.GetDrivers(drivers, -1);
    // The list follows the order of the lookups, so entry 3 is "460 Interface D".
    manager.StashDriver(listener, drivers[3]);
    // B and C are neighbours in the list. A loop that erased B and then stepped on would pass over
    // C.
    radios[1]->link.Lose();
    radios[2]->link.Lose();
    // Drops the "removed" event of the stashing, so that the scan's own events remain.
    listener.events.clear();
    manager.ScanForDevices(listener);
    EXPECT_EQ(listener.events, (QStringList{QStringLiteral("removed Spectrometer B"),
                                            QStringLiteral("removed Spectrometer C"),
                                            QStringLiteral("added 460 Interface D")}));
    // The list still holds pointers to the drivers that the scan removed, so it is emptied before
    // it is filled again.
    drivers.clear();
    manager.GetDrivers(drivers, -1);
    ASSERT_EQ(drivers.size(), 2u);
    EXPECT_EQ(drivers[0]->GetDeviceName(), names[0]);
    EXPECT_EQ(drivers[1]->GetDeviceName(), names[3]);
    // Back from the stash, the driver hears its device again.
    EXPECT_TRUE(drivers[1]->VendorRequestOut(0x06, 0, 0, nullptr, 0));
    manager.ReleaseDevices(listener, nullptr);
    drivers.clear();
    manager.GetDrivers(drivers, -1);
    EXPECT_TRUE(drivers.empty());
}

}  // namespace

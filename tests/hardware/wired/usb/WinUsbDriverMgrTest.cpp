/*
 * Drives WinUsbDriverMgr over a simulated USB bus with scripted devices, from scan to release. A
 * test plugs devices in, calls ScanForDevices and reads the outcome from three places: the drivers
 * the listener recorded, the bus's count of open handles, and the requests a device received.
 * Plugging or unplugging alone tells the listener nothing, so a scan has to follow before an
 * arrival or removal can be expected. The driver pointers used for requests and lookups are those
 * the listener recorded.
 */
#include <gtest/gtest.h>

#include "hardware/wired/usb/ScriptedUsbDevice.h"
#include "hardware/wired/usb/WinUsbDriverMgr.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/RecordingUsbListener.h"

using Platform::SimulatedUsbBus;
using WiredTestSupport::ScriptedUsbDevice;

namespace WinUsbDriverMgrFakes {

// Fills the image with a pattern that repeats after 251 bytes, a prime, so it does not line up
// with blocks of a power of two: byte 256 is 5, not 0. A block that is lost, swapped or sent twice
// therefore changes the joined result.
QByteArray GeneratedLinkImage()
{
    QByteArray image(5168, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i % 251);
    return image;
}

}  // namespace WinUsbDriverMgrFakes

using namespace WinUsbDriverMgrFakes;

// The bus is declared first, so it exists before the manager that is built on it and outlives it.
// The listener is declared last and is gone before the manager is destroyed.
class WinUsbDriverMgrTest : public ::testing::Test {
protected:
    SimulatedUsbBus bus;
    // The callable supplies the same generated bytes that the adapter test later compares with
    // what the device received.
    WinUsbDriverMgr manager{bus, [] { return GeneratedLinkImage(); }};
    WiredTestSupport::RecordingUsbListener listener;
};

TEST_F(WinUsbDriverMgrTest, ScanReportsTheMakersDevicesOnceAndTheirRemovalAtTheNextScan)
{
    ScriptedUsbDevice sensor(0x0945, 0x10, true);
    // Has the sensor's product number under another vendor, so only the vendor can keep it out of
    // the arrivals.
    ScriptedUsbDevice keyboard(0x046D, 0x10);
    const std::uint64_t sensorKey = bus.Plug(sensor);
    bus.Plug(keyboard);

    manager.ScanForDevices(listener);
    ASSERT_EQ(listener.arrived.size(), 1u);
    UsbDriver* driver = listener.arrived[0];
    EXPECT_EQ(driver->GetVendorId(), 0x0945);
    EXPECT_EQ(driver->GetProductId(), 0x10);
    EXPECT_TRUE(driver->IsHighSpeed());
    EXPECT_EQ(driver->GetConnectionType(), 1);
    EXPECT_EQ(driver->GetCurrentFrameNumber(), -1);
    EXPECT_EQ(driver->GetSecondaryDriver(), driver);

    // Nothing changed on the bus, so a second scan must neither repeat the arrival nor report a
    // removal.
    manager.ScanForDevices(listener);
    EXPECT_EQ(listener.arrived.size(), 1u);
    EXPECT_TRUE(listener.removed.empty());

    // Between the unplug and the next scan the driver object still exists and can be called; its
    // requests just fail. The scan then reports the removal and leaves no handle open.
    bus.Unplug(sensorKey);
    std::uint8_t answer[2] = {};
    EXPECT_FALSE(driver->VendorRequestIn(0xED, 0, 0, answer, 2, nullptr));
    manager.ScanForDevices(listener);
    // The pointer is compared here, not followed.
    EXPECT_EQ(listener.removed, std::vector<UsbDriver*>{driver});
    EXPECT_EQ(bus.OpenHandleCount(), 0);
}

TEST_F(WinUsbDriverMgrTest, AnAdapterWithoutItsProgramGetsTheLinkImageAndIsNotReported)
{
    ScriptedUsbDevice adapter(0x0945, 1);
    bus.Plug(adapter);
    manager.ScanForDevices(listener);

    EXPECT_TRUE(listener.arrived.empty());
    EXPECT_EQ(bus.OpenHandleCount(), 0);
    // Eight requests are one opening and one closing request, both with value 0x7F92, and six
    // between them that carry the image.
    ASSERT_EQ(adapter.received.size(), 8u);
    EXPECT_EQ(adapter.received.front().value, 0x7F92);
    EXPECT_EQ(adapter.received.back().value, 0x7F92);
    QByteArray loaded;
    // Joins the data of requests 1 to 6, leaving out the first and last. Writing i + 1 < size
    // rather than i < size - 1 keeps the unsigned arithmetic from wrapping on an empty list.
    for (std::size_t i = 1; i + 1 < adapter.received.size(); ++i)
        loaded += adapter.received[i].data;
    EXPECT_EQ(loaded, GeneratedLinkImage());
    std::vector<UsbDriver*> drivers;
    // The adapter must be missing from the manager's own list too, not just from the listener's.
    manager.GetDrivers(drivers, -1);
    EXPECT_TRUE(drivers.empty());
}

TEST_F(WinUsbDriverMgrTest, AnAdapterWithItsProgramIsReportedUnderTheProductItAnswers)
{
    struct Case {
        std::optional<QByteArray> answer;
        int expected;
    };
    // The answer counts when it has two bytes, low byte first, and is not zero: 06 00 gives 6. A
    // zero answer, a single byte or a stalled request leaves the descriptor's product, 2.
    const Case cases[] = {
        {QByteArray::fromHex("0600"), 6},
        {QByteArray::fromHex("0000"), 2},
        {QByteArray::fromHex("06"), 2},
        {std::nullopt, 2},
    };
    for (const Case& c : cases) {
        // A bus, manager and listener of its own for each case keep an earlier arrival out of the
        // count. Product 2 already has its program, so the manager gets along without an image
        // source.
        SimulatedUsbBus caseBus;
        WinUsbDriverMgr caseManager(caseBus, nullptr);
        WiredTestSupport::RecordingUsbListener caseListener;
        ScriptedUsbDevice adapter(0x0945, 2);
        adapter.productAnswer = c.answer;
        caseBus.Plug(adapter);
        caseManager.ScanForDevices(caseListener);
        ASSERT_EQ(caseListener.arrived.size(), 1u);
        EXPECT_EQ(caseListener.arrived[0]->GetProductId(), c.expected)
            << (c.answer ? c.answer->toHex().constData() : "stalled");
    }
}

TEST_F(WinUsbDriverMgrTest, StashingClosesAndDeletesTheDriverAndTheNextScanFindsTheDeviceAgain)
{
    ScriptedUsbDevice first(0x0945, 0x10);
    ScriptedUsbDevice second(0x0945, 0x20);
    bus.Plug(first);
    bus.Plug(second);
    manager.ScanForDevices(listener);
    ASSERT_EQ(listener.arrived.size(), 2u);
    EXPECT_EQ(bus.OpenHandleCount(), 2);

    std::vector<UsbDriver*> drivers;
    // A product number narrows the list: 0x20 yields the second device's driver and leaves out the
    // first, 0x10.
    manager.GetDrivers(drivers, 0x20);
    ASSERT_EQ(drivers, std::vector<UsbDriver*>{listener.arrived[1]});

    // Stashing counts as a removal for the listener and closes one of the two handles, although
    // the device stays plugged in.
    manager.StashDriver(listener, listener.arrived[1]);
    EXPECT_EQ(listener.removed, std::vector<UsbDriver*>{listener.arrived[1]});
    EXPECT_EQ(bus.OpenHandleCount(), 1);

    // The stashed device is still on the bus, so the scan reports it as a third arrival; the first
    // device, still open, is not repeated.
    manager.ScanForDevices(listener);
    ASSERT_EQ(listener.arrived.size(), 3u);
    EXPECT_EQ(listener.arrived[2]->GetProductId(), 0x20);

    manager.ReleaseDevices(listener, nullptr);
    // One removal from the stashing and two from the release make three.
    EXPECT_EQ(listener.removed.size(), 3u);
    EXPECT_EQ(bus.OpenHandleCount(), 0);
}

TEST_F(WinUsbDriverMgrTest, TenRecordsHoldTenDevices)
{
    std::vector<std::unique_ptr<ScriptedUsbDevice>> devices;
    // Products run from 0x10 to 0x1A, clear of the adapter products 1 and 2. The eleventh device
    // is neither reported nor left with an open handle.
    for (int i = 0; i < 11; ++i) {
        devices.push_back(std::make_unique<ScriptedUsbDevice>(0x0945, 0x10 + i));
        bus.Plug(*devices.back());
    }
    manager.ScanForDevices(listener);
    EXPECT_EQ(listener.arrived.size(), 10u);
    EXPECT_EQ(bus.OpenHandleCount(), 10);
}

TEST_F(WinUsbDriverMgrTest, FindStashedDriverTakesOnlyALiveDriversIdentity)
{
    ScriptedUsbDevice sensor(0x0945, 0x10);
    bus.Plug(sensor);
    manager.ScanForDevices(listener);
    ASSERT_EQ(listener.arrived.size(), 1u);
    UsbDriver* driver = listener.arrived[0];
    const QString name = driver->GetDeviceName();
    ASSERT_TRUE(name.startsWith("USB:"));

    // A name needs the exact prefix and the identity of a live driver. The last entry is the live
    // driver's own name with the prefix in lower case, so case alone makes it fail.
    for (const QString& refused : {QStringLiteral("USB:"), QStringLiteral("USB:0"), QStringLiteral("USB:xyz"),
                                   QStringLiteral("COM3"), QString(name).replace("USB:", "usb:")}) {
        EXPECT_EQ(manager.FindStashedDriver(&listener, refused), nullptr) << refused.toStdString();
    }
    EXPECT_EQ(listener.arrived.size(), 1u);

    // Without a listener the lookup just returns the driver. With one it also announces it, even
    // though the driver was reported before, so the list ends up holding the same pointer twice.
    EXPECT_EQ(manager.FindStashedDriver(nullptr, name), driver);
    EXPECT_EQ(listener.arrived.size(), 1u);
    EXPECT_EQ(manager.FindStashedDriver(&listener, name), driver);
    EXPECT_EQ(listener.arrived, (std::vector<UsbDriver*>{driver, driver}));
}

TEST_F(WinUsbDriverMgrTest, TransfersPassThroughToTheDevice)
{
    ScriptedUsbDevice sensor(0x0945, 0x10);
    sensor.bulkAnswer = QByteArray::fromHex("c3010203");
    bus.Plug(sensor);
    manager.ScanForDevices(listener);
    ASSERT_EQ(listener.arrived.size(), 1u);
    UsbDriver& driver = *listener.arrived[0];

    std::uint8_t read[8] = {};
    int actual = 0;
    ASSERT_TRUE(driver.ReadPipe(0x82, read, 8, &actual));
    // The buffer has 8 bytes and the answer 4, so the comparison covers just the count returned in
    // actual.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read), actual), sensor.bulkAnswer);
    const std::uint8_t written[3] = {9, 8, 7};
    ASSERT_TRUE(driver.WritePipe(0x02, written, 3, &actual));
    EXPECT_EQ(actual, 3);
    EXPECT_EQ(sensor.bulkWritten, QByteArray::fromHex("090807"));
    EXPECT_TRUE(driver.VendorRequestOut(0x41, 5, 6, nullptr, 0));
    // The bulk read and write leave no entry among the received requests, and neither did the scan
    // for product 0x10; the one entry is the vendor request.
    ASSERT_EQ(sensor.received.size(), 1u);
    EXPECT_EQ(sensor.received[0].request, 0x41);
    EXPECT_TRUE(driver.SetPipeTimeout(0x82, 250));
    EXPECT_TRUE(driver.ResetPipe(0x82));
    EXPECT_TRUE(driver.AbortPipe(0x82));
}

TEST_F(WinUsbDriverMgrTest, TheSpectrometersOfOtherVendorsAreReportedUnderTheirDescriptorsProduct)
{
    // A product 1 or 2 of another vendor is neither loaded nor asked.
    ScriptedUsbDevice spectrometer(0x2457, 0x1002);
    ScriptedUsbDevice vexilume(0x8866, 0x8866);
    ScriptedUsbDevice lowProduct(0x2457, 1);
    ScriptedUsbDevice askedProduct(0x2457, 2);
    // The length is given because the second byte is zero and would otherwise end the string. The
    // device offers 6 as its product, yet is reported as 2.
    askedProduct.productAnswer = QByteArray("\x06\x00", 2);
    for (ScriptedUsbDevice* device : {&spectrometer, &vexilume, &lowProduct, &askedProduct})
        bus.Plug(*device);

    manager.ScanForDevices(listener);
    std::vector<std::pair<int, int>> reported;
    for (const UsbDriver* driver : listener.arrived)
        reported.emplace_back(driver->GetVendorId(), driver->GetProductId());
    // The arrivals come in the order in which the devices were plugged in.
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{0x2457, 0x1002}, {0x8866, 0x8866}, {0x2457, 1}, {0x2457, 2}}));
    EXPECT_TRUE(lowProduct.received.empty());
}

#include <gtest/gtest.h>

#include "hardware/wired/usb/QuarvoUsbDriver.h"
#include "hardware/wired/usb/QuarvoUsbDriverMgr.h"
#include "hardware/wired/usb/SimulatedKernelDriver.h"
#include "hardware/wired/usb/RecordingUsbListener.h"

using WiredTestSupport::SimulatedKernelDriver;


using RecordingListener = WiredTestSupport::RecordingUsbListener;

class QuarvoUsbDriverMgrTest : public ::testing::Test {
protected:
    UsbDriver& PlugAndScan(int number, SimulatedKernelDriver::Device device)
    {
        kernel.devices[QuarvoUsbDriverMgr::DeviceObjectName(number)] = std::move(device);
        const std::size_t before = listener.arrived.size();
        manager.ScanForDevices(listener);
        EXPECT_EQ(listener.arrived.size(), before + 1);
        return *listener.arrived.back();
    }
    std::vector<SimulatedKernelDriver::Call> CallsOf(std::uint32_t code) const
    {
        std::vector<SimulatedKernelDriver::Call> found;
        for (const SimulatedKernelDriver::Call& call : kernel.calls) {
            if (call.code == code)
                found.push_back(call);
        }
        return found;
    }

    SimulatedKernelDriver kernel;
    QuarvoUsbDriverMgr manager{kernel};
    RecordingListener listener;
};

TEST_F(QuarvoUsbDriverMgrTest, WithNoDeviceAScanOpensTheTenNamesAndReportsNothing)
{
    manager.ScanForDevices(listener);
    ASSERT_EQ(kernel.opened.size(), 10);
    EXPECT_EQ(kernel.opened.front(), QStringLiteral("\\\\.\\qvusb-0"));
    EXPECT_EQ(kernel.opened.back(), QStringLiteral("\\\\.\\qvusb-9"));
    EXPECT_TRUE(listener.arrived.empty());

    QuarvoUsbDriverMgr onThisPlatform(Platform::KernelDeviceFiles::NoneOnThisPlatform());
    onThisPlatform.ScanForDevices(listener);
    EXPECT_TRUE(listener.arrived.empty());
}

TEST_F(QuarvoUsbDriverMgrTest, TheAdapterOfProductTwoIsReportedUnderTheProductItAnswers)
{
    struct Case {
        std::optional<QByteArray> answer;
        int expected;
    };
    const Case cases[] = {{QByteArray::fromHex("0500"), 5}, {QByteArray::fromHex("0000"), 0}, {std::nullopt, 2}};
    int number = 0;
    for (const Case& c : cases) {
        SimulatedKernelDriver::Device device = SimulatedKernelDriver::Plain(0x0945, 2, c.answer);
        EXPECT_EQ(PlugAndScan(number++, device).GetProductId(), c.expected);
    }
    EXPECT_EQ(PlugAndScan(number, SimulatedKernelDriver::Plain(0x0946, 2, QByteArray::fromHex("0500")))
                  .GetProductId(),
              2);
}

TEST_F(QuarvoUsbDriverMgrTest, ADeviceWhoseDescriptorComesShortIsNotTakenUntilItComesWhole)
{
    kernel.devices[QuarvoUsbDriverMgr::DeviceObjectName(3)] = SimulatedKernelDriver::Plain(0x0945, 0x20);
    kernel.devices[QuarvoUsbDriverMgr::DeviceObjectName(3)].descriptor.chop(1);
    manager.ScanForDevices(listener);
    EXPECT_TRUE(listener.arrived.empty());
    EXPECT_EQ(kernel.openChannels, 0);

    kernel.devices[QuarvoUsbDriverMgr::DeviceObjectName(3)].descriptor = SimulatedKernelDriver::Descriptor(0x0945, 0x20);
    manager.ScanForDevices(listener);
    ASSERT_EQ(listener.arrived.size(), 1u);
    EXPECT_EQ(listener.arrived[0]->GetVendorId(), 0x0945);
    EXPECT_EQ(listener.arrived[0]->GetProductId(), 0x20);
    EXPECT_EQ(kernel.openChannels, 2);
}

TEST_F(QuarvoUsbDriverMgrTest, VendorRequestsCarryTheTenByteRecord)
{
    UsbDriver& driver = PlugAndScan(0, SimulatedKernelDriver::Plain(0x0945, 0x20, QByteArray::fromHex("0b00")));
    kernel.calls.clear();
    std::uint8_t answer[4] = {};
    int actual = 0;
    ASSERT_TRUE(driver.VendorRequestIn(0xED, 0x1234, 0x5678, answer, 2, &actual));
    EXPECT_EQ(actual, 2);
    EXPECT_EQ(answer[0], 0x0B);
    ASSERT_TRUE(driver.VendorRequestOut(0x41, 0x0102, 0x0304, nullptr, 0));
    const auto requests = CallsOf(QuarvoUsbDriver::kVendorRequest);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].input, QByteArray::fromHex("01020200ed0034127856"));
    EXPECT_EQ(requests[1].input, QByteArray::fromHex("00020200410002010403"));
    EXPECT_FALSE(driver.SetPipeTimeout(0x82, 100));
    EXPECT_TRUE(driver.GetDeviceName().isEmpty());
    EXPECT_FALSE(driver.IsHighSpeed());
    EXPECT_EQ(driver.GetConnectionType(), 1);
}

TEST_F(QuarvoUsbDriverMgrTest, FrameNumberNeedsAllFourBytes)
{
    UsbDriver& driver = PlugAndScan(0, SimulatedKernelDriver::Plain(0x0945, 0x20));
    EXPECT_EQ(driver.GetCurrentFrameNumber(), 42);
    kernel.devices.begin()->second.frameAnswer = QByteArray::fromHex("2a0000");
    EXPECT_EQ(driver.GetCurrentFrameNumber(), -1);
}

TEST_F(QuarvoUsbDriverMgrTest, FourEndpointsAreCachedAndAFifthGetsPipeMinusOne)
{
    SimulatedKernelDriver::Device device = SimulatedKernelDriver::Plain(0x0945, 0x20);
    device.pipes = {{0x81, 0}, {0x02, 1}, {0x83, 2}, {0x04, 3}, {0x85, 4}};
    UsbDriver& driver = PlugAndScan(0, device);
    kernel.calls.clear();

    std::uint8_t buffer[8] = {};
    int actual = 0;
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(driver.ReadPipe(0x81, buffer, 8, &actual));
        EXPECT_TRUE(driver.WritePipe(0x02, buffer, 8, &actual));
        EXPECT_TRUE(driver.ResetPipe(0x83));
        EXPECT_TRUE(driver.AbortPipe(0x04));
    }
    const auto lookups = CallsOf(QuarvoUsbDriver::kGetPipeNumber);
    ASSERT_EQ(lookups.size(), 4u);
    EXPECT_EQ(lookups[0].input, QByteArray::fromHex("01010200"));
    EXPECT_EQ(lookups[1].input, QByteArray::fromHex("00020200"));
    EXPECT_EQ(CallsOf(QuarvoUsbDriver::kBulkRead).back().input, QByteArray::fromHex("00000000"));

    EXPECT_FALSE(driver.ReadPipe(0x85, buffer, 8, &actual));
    EXPECT_EQ(CallsOf(QuarvoUsbDriver::kGetPipeNumber).size(), 4u);
    EXPECT_EQ(CallsOf(QuarvoUsbDriver::kBulkRead).back().input, QByteArray::fromHex("ffffffff"));
}

TEST_F(QuarvoUsbDriverMgrTest, ARefusedEndpointIsNotCached)
{
    SimulatedKernelDriver::Device device = SimulatedKernelDriver::Plain(0x0945, 0x20);
    device.pipes = {{0x81, 7}};
    UsbDriver& driver = PlugAndScan(0, device);
    kernel.calls.clear();
    std::uint8_t buffer[4] = {};
    EXPECT_FALSE(driver.ReadPipe(0x86, buffer, 4, nullptr));
    EXPECT_EQ(CallsOf(QuarvoUsbDriver::kGetPipeNumber).size(), 4u);
    EXPECT_TRUE(driver.ReadPipe(0x81, buffer, 4, nullptr));
    EXPECT_EQ(CallsOf(QuarvoUsbDriver::kBulkRead).back().input, QByteArray::fromHex("07000000"));
}

TEST_F(QuarvoUsbDriverMgrTest, TheCompanionRunsOnTheSecondOpenAndDiesWithItsDriver)
{
    UsbDriver& driver = PlugAndScan(0, SimulatedKernelDriver::Plain(0x0945, 0x20));
    const int controlChannel = kernel.calls.front().channel;
    UsbDriver* companion = driver.GetSecondaryDriver();
    ASSERT_NE(companion, &driver);
    EXPECT_EQ(driver.GetSecondaryDriver(), companion);
    EXPECT_EQ(companion->GetProductId(), 0x20);

    kernel.calls.clear();
    EXPECT_NE(companion->GetCurrentFrameNumber(), -1);
    EXPECT_NE(kernel.calls.back().channel, controlChannel);

    EXPECT_EQ(kernel.openChannels, 2);
    manager.ReleaseDevices(listener, &driver);
    EXPECT_EQ(kernel.openChannels, 0);
}

TEST_F(QuarvoUsbDriverMgrTest, StashingDeletesAndAGoneDeviceIsRemovedAtTheNextScan)
{
    UsbDriver& first = PlugAndScan(0, SimulatedKernelDriver::Plain(0x0945, 0x20));
    UsbDriver& second = PlugAndScan(4, SimulatedKernelDriver::Plain(0x0945, 0x30));
    PlugAndScan(7, SimulatedKernelDriver::Plain(0x0945, 0x30));
    std::vector<UsbDriver*> drivers;
    manager.GetDrivers(drivers, 0x30);
    EXPECT_EQ(drivers.size(), 2u);
    EXPECT_EQ(manager.FindStashedDriver(&listener, QString()), nullptr);

    manager.StashDriver(listener, &second);
    EXPECT_EQ(listener.removed, std::vector<UsbDriver*>{&second});
    manager.ScanForDevices(listener);
    EXPECT_EQ(listener.arrived.size(), 4u);

    kernel.devices.erase(QuarvoUsbDriverMgr::DeviceObjectName(0));
    manager.ScanForDevices(listener);
    EXPECT_EQ(listener.removed, (std::vector<UsbDriver*>{&second, &first}));

    manager.StashDriver(listener, nullptr);
    EXPECT_EQ(listener.removed.size(), 4u);
    EXPECT_EQ(kernel.openChannels, 0);
}

/*
 * Plugs a scripted device into a simulated USB bus and follows it through the public calls: Plug
 * yields a key, ListDevices shows that key with the device's descriptor, Open turns the key into a
 * handle, and transfers on the handle are answered by the device's own methods. A handle may
 * outlive its device, and its transfers then fail. The last test runs on the machine's real bus,
 * so it asserts nothing that depends on what is attached there.
 */
#include <gtest/gtest.h>

#include "platform/usb/LibUsbBus.h"
#include "platform/usb/SimulatedUsbBus.h"

namespace SimulatedUsbBusFakes {

class EchoDevice final : public Platform::SimulatedUsbDevice {
public:
    // Byte 0 is the descriptor's own length and byte 1 its type, 1 for a device; the fourteen
    // bytes not named here are zero.
    std::array<std::uint8_t, 18> Descriptor() const override { return {18, 1, 0, 2}; }
    bool OnControlIn(std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t*, int length, int& actual) override
    {
        // With claimedExtra at 1 a request for 4 bytes reports 5, more than the caller's buffer
        // holds.
        actual = length + claimedExtra;
        return true;
    }
    bool OnControlOut(std::uint8_t, std::uint16_t, std::uint16_t, const std::uint8_t*, int) override { return true; }
    bool OnBulk(std::uint8_t, std::uint8_t*, int length, int& actual) override
    {
        actual = length;
        return true;
    }
    // Bytes the device claims beyond what it was asked for.
    int claimedExtra = 0;
};

}  // namespace SimulatedUsbBusFakes

using SimulatedUsbBusFakes::EchoDevice;

TEST(SimulatedUsbBusTest, UnpluggedDevicesLeaveTheListingAndFailTheirOpenHandles)
{
    Platform::SimulatedUsbBus bus;
    EchoDevice device;
    const std::uint64_t key = bus.Plug(device);
    ASSERT_EQ(bus.ListDevices().size(), 1u);
    EXPECT_EQ(bus.ListDevices()[0].key, key);
    EXPECT_EQ(bus.ListDevices()[0].descriptor[0], 18);

    std::unique_ptr<Platform::UsbDeviceHandle> handle = bus.Open(key);
    ASSERT_TRUE(handle);
    std::uint8_t buffer[4] = {};
    int actual = 0;
    EXPECT_TRUE(handle->Bulk(0x82, buffer, 4, actual));
    EXPECT_EQ(bus.OpenHandleCount(), 1);

    bus.Unplug(key);
    EXPECT_TRUE(bus.ListDevices().empty());
    EXPECT_FALSE(handle->Bulk(0x82, buffer, 4, actual));
    // EchoDevice answers with the full length, so 0 shows that the failed transfer cleared the
    // count.
    EXPECT_EQ(actual, 0);
    EXPECT_FALSE(handle->ControlOut(1, 0, 0, nullptr, 0));
    EXPECT_FALSE(bus.Open(key));
    // Dropping the handle after its device is gone must still bring the count back to zero.
    handle.reset();
    EXPECT_EQ(bus.OpenHandleCount(), 0);
}

TEST(SimulatedUsbBusTest, AnUnopenableDeviceStaysListedAndADeviceOverrunningTheBufferFails)
{
    Platform::SimulatedUsbBus bus;
    EchoDevice device;
    const std::uint64_t key = bus.Plug(device);
    bus.SetOpenable(key, false);
    EXPECT_EQ(bus.ListDevices().size(), 1u);
    EXPECT_FALSE(bus.Open(key));

    bus.SetOpenable(key, true);
    std::unique_ptr<Platform::UsbDeviceHandle> handle = bus.Open(key);
    ASSERT_TRUE(handle);
    std::uint8_t buffer[4] = {};
    int actual = 0;
    device.claimedExtra = 1;
    EXPECT_FALSE(handle->ControlIn(1, 0, 0, buffer, 4, actual));
}

TEST(LibUsbBusTest, ListsTheMachinesDevicesWithWholeDescriptorsAndOpensNoUnknownKey)
{
    Platform::LibUsbBus bus;
    for (const Platform::UsbDeviceListing& listing : bus.ListDevices()) {
        EXPECT_EQ(listing.descriptor[0], 18);
        EXPECT_EQ(listing.descriptor[1], 1);
    }
    EXPECT_FALSE(bus.Open(0));
}

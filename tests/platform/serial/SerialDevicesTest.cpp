/*
 * Checks how USB vendor and product numbers become hardware ids in the Windows form, and how a
 * simulated device list stands in for the machine's own.
 */
#include <gtest/gtest.h>

#include "platform/serial/SerialDevices.h"
#include "platform/serial/SimulatedSerialDevices.h"

namespace {

TEST(SerialDevicesTest, HardwareIdsTakeTheFormWindowsWrites)
{
    struct Case {
        quint16 vendor;
        quint16 product;
        const char* id;
    };
    // Vendor 0x0403 takes the FTDIBUS form, the others the plain USB one. The hex digits are upper
    // case and padded to four: 0x1a86 gives 1A86, 0x0001 gives 0001.
    const Case cases[] = {
        {0x0403, 0x6001, "FTDIBUS\\COMPORT&VID_0403&PID_6001"},
        {0x0403, 0x6015, "FTDIBUS\\COMPORT&VID_0403&PID_6015"},
        {0x1a86, 0x7523, "USB\\VID_1A86&PID_7523"},
        {0x2458, 0x0001, "USB\\VID_2458&PID_0001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::WindowsFormHardwareId(c.vendor, c.product), QString::fromLatin1(c.id));
}

TEST(SerialDevicesTest, SimulatedDevicesReplaceTheMachinesWhileTheyLive)
{
    {
        Platform::SimulatedSerialDevices devices;
        devices.Plug({QStringLiteral("ttyUSB0"), QStringLiteral("USB\\VID_1A86&PID_7523")});
        devices.Plug({QStringLiteral("ttyUSB1"), QString()});
        // The port name alone picks the device to remove.
        devices.Unplug(QStringLiteral("ttyUSB0"));
        const std::vector<Platform::SerialDeviceInfo> listed = Platform::CurrentSerialDevices().ListDevices();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].portName, QStringLiteral("ttyUSB1"));
        EXPECT_EQ(&Platform::CurrentSerialDevices(), &devices);
    }
    // The machine's real ports can't be known here, so the test looks at the type of the current
    // list and not at its contents.
    EXPECT_EQ(dynamic_cast<const Platform::SimulatedSerialDevices*>(&Platform::CurrentSerialDevices()), nullptr);
}

}  // namespace

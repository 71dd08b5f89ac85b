/*
 * Checks that installing the serial layer connects the port names, the serial port list maker and
 * the Bluetooth scanner to the simulated platform, and that removing it takes all three away
 * again.
 */
#include <gtest/gtest.h>

#include "hardware/wired/ComPortNames.h"
#include "hardware/wired/ISerialportManagerList.h"
#include "hardware/wired/WinBTScanner.h"
#include "hardware/wired/serial/SerialLayer.h"
#include "platform/bluetooth/classic/SimulatedClassicRadio.h"
#include "platform/serial/SimulatedSerialDevices.h"

namespace {

TEST(SerialLayerTest, TheHardwareManagersFacesReachTheSerialLayerWhileInstalled)
{
    Platform::SimulatedSerialDevices devices;
    Platform::SimulatedClassicRadio radio;
    radio.AddDevice({QStringLiteral("Link Adapter 10234"), 1, true, true, QStringLiteral("8096")});
    devices.Plug({QStringLiteral("ttyUSB1"), QString()});
    devices.Plug({QStringLiteral("ttyUSB0"), QString()});

    InstallSerialLayer();
    // The devices were plugged in as ttyUSB1, then ttyUSB0, so this order shows that the names
    // come sorted.
    EXPECT_EQ(GetComPortNames(), (QStringList{QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1")}));
    // Asserted, not just expected, because the next line calls the maker; the scanner is asserted
    // for the same reason.
    ASSERT_TRUE(ISerialportManagerList::InstalledMaker());
    EXPECT_NE(ISerialportManagerList::InstalledMaker()(), nullptr);
    ASSERT_NE(WinBTScanner::Instance(), nullptr);
    std::vector<ClassicBluetoothDevice> paired;
    WinBTScanner::Instance()->GetDevices(paired);
    ASSERT_EQ(paired.size(), 1u);
    EXPECT_EQ(paired[0].name, QStringLiteral("Link Adapter 10234"));

    RemoveSerialLayer();
    EXPECT_TRUE(GetComPortNames().isEmpty());
    EXPECT_FALSE(ISerialportManagerList::InstalledMaker());
    EXPECT_EQ(WinBTScanner::Instance(), nullptr);
}

}  // namespace

/*
 * Scans simulated serial devices with the balance port manager, directly and through the manager
 * list, and checks what a listener is told. Devices are plugged before a scan, and changes are
 * noticed only at the next scan. The listener keeps events in call order, so the tests index into
 * its vectors to tie a removal to the arrival it undoes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/ISerialportManagerList.h"
#include "hardware/wired/balance/OhausBalanceManager.h"
#include "hardware/wired/serial/SerialPortManagers.h"
#include "platform/serial/SimulatedSerialDevices.h"
#include "sim/devices/serial/PseudoTerminal.h"

namespace {

// Name and hardware id are copied on arrival because a port loses its name once it is closed. The
// pointers in removed serve for comparison only, not for access.
class BalancePortListener final : public ISerialPortEventHandler {
public:
    void OnSerialPortArrived(ISerialPort* port) override
    {
        arrived.push_back({port, port->GetPortName(), port->GetHardwareId()});
    }
    void OnSerialPortRemoved(ISerialPort* port) override { removed.push_back(port); }

    struct Arrival {
        ISerialPort* port;
        QString name;
        QString hardwareId;
    };
    std::vector<Arrival> arrived;
    std::vector<ISerialPort*> removed;
};

const Platform::SerialDeviceInfo kCableFtdi6001{QStringLiteral("ttyUSB0"), QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6001")};
const Platform::SerialDeviceInfo kCableFtdi6015{QStringLiteral("ttyUSB1"), QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6015")};
const Platform::SerialDeviceInfo kCableCh340{QStringLiteral("ttyUSB2"), QStringLiteral("USB\\VID_1A86&PID_7523")};
const Platform::SerialDeviceInfo kCableDongle{QStringLiteral("ttyACM0"), QStringLiteral("USB\\VID_2458&PID_0001")};

TEST(OhausBalanceManagerTest, BalanceCablesArriveOnceAndOthersAreIgnored)
{
    Platform::SimulatedSerialDevices devices;
    for (const auto& device : {kCableFtdi6001, kCableFtdi6015, kCableCh340, kCableDongle})
        devices.Plug(device);
    BalancePortListener listener;
    OhausBalanceManager manager;
    EXPECT_TRUE(manager.ScanPorts(listener));
    // A second scan of unchanged devices must report nothing again: the count stays at 3, not 6.
    EXPECT_TRUE(manager.ScanPorts(listener));
    ASSERT_EQ(listener.arrived.size(), 3u);
    EXPECT_EQ(listener.arrived[0].name, kCableFtdi6001.portName);
    EXPECT_EQ(listener.arrived[0].hardwareId, kCableFtdi6001.hardwareId);
    // Arrivals follow plug order, so index 2 is the third cable; the fourth is the one ignored.
    EXPECT_EQ(listener.arrived[2].hardwareId, kCableCh340.hardwareId);
    EXPECT_TRUE(listener.removed.empty());
}

TEST(OhausBalanceManagerTest, VanishedCablesAreRemovedAndClosedPortsReplaced)
{
    Platform::SimulatedSerialDevices devices;
    PseudoTerminal terminal;
    // The pseudo terminal's path serves as port name so that Open below succeeds on a real line.
    const Platform::SerialDeviceInfo cable{terminal.LinePath(), kCableCh340.hardwareId};
    devices.Plug(kCableFtdi6001);
    devices.Plug(cable);
    BalancePortListener listener;
    OhausBalanceManager manager;
    manager.ScanPorts(listener);
    ASSERT_EQ(listener.arrived.size(), 2u);

    devices.Unplug(kCableFtdi6001.portName);
    manager.ScanPorts(listener);
    EXPECT_EQ(listener.removed, std::vector<ISerialPort*>{listener.arrived[0].port});

    // The driver closed it: the port lost its name, a fresh one takes over.
    ISerialPort* closed = listener.arrived[1].port;
    ASSERT_TRUE(closed->Open());
    closed->ClosePort();
    manager.ScanPorts(listener);
    // One scan does both: it reports the closed port as removed and a new port under the same
    // name.
    ASSERT_EQ(listener.arrived.size(), 3u);
    EXPECT_EQ(listener.arrived[2].name, cable.portName);
    EXPECT_EQ(listener.removed.back(), closed);

    // A null port here releases what is left. That is one port, making three removals: the
    // unplugged, the closed and the replacement.
    EXPECT_TRUE(manager.RemovePorts(listener, nullptr));
    EXPECT_EQ(listener.removed.back(), listener.arrived[2].port);
    EXPECT_EQ(listener.removed.size(), 3u);
}

TEST(OhausBalanceManagerTest, TheManagerListScansAndReleasesTheBalanceCables)
{
    Platform::SimulatedSerialDevices devices;
    devices.Plug(kCableFtdi6015);
    BalancePortListener listener;
    SerialPortManagers managers;
    managers.Scan(listener);
    ASSERT_EQ(listener.arrived.size(), 1u);
    managers.ReleaseAll(listener);
    EXPECT_EQ(listener.removed, std::vector<ISerialPort*>{listener.arrived[0].port});
}

}  // namespace

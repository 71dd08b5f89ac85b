/*
 * Drives a QuarvoHardware with fake serial ports and fake USB bridges and checks which interfaces
 * appear, take a port, lose it or go away. Two routes lead in. OnSerialPortArrived hands over a
 * port whose identifier alone picks the interface type, while PlugBridge announces a USB device
 * whose line is then asked by scripted probes which model answers. The probe lists can change
 * between calls, which is how a test makes a model show up or fall silent. Both the arrival of a
 * bridge and a direct ProbeSerialPorts call can run the probes.
 */
#include <gtest/gtest.h>

#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/detection/ConnectionEventLog.h"
#include "hardware/manager/detection/DetectionFakes.h"
#include "platform/clock/SimulatedClock.h"
#include "support/LogCapture.h"

#include <memory>

namespace {

using namespace HardwareTestSupport;

// PlugBridge gives each fake bridge this vendor and product, so two bridges in a test differ only
// in their identifier.
constexpr int kSerialTestVendor = 0x0945;
constexpr int kSerialTestBridgeProduct = 0x0100;
const QString kSerialTestFtdi = QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6001");

class QuarvoHardwareSerialPorts : public ::testing::Test {
protected:
    QVector<QuarvoInterface*> OfType(int type) const { return hardware.GetInterfacesOfType(type, false); }
    // A USB-serial bridge device whose line has the identifier.
    FakeUsbDevice& PlugBridge(const QString& identifier)
    {
        // The manager gets the raw address of the device, so each one is allocated separately; a
        // vector of plain devices would move them when it grows.
        devices.push_back(std::make_unique<FakeUsbDevice>(kSerialTestVendor, kSerialTestBridgeProduct, identifier));
        hardware.OnUsbDeviceArrived(devices.back().get());
        return *devices.back();
    }

    // The devices outlive the manager: deleting a bridge stops its reader
    // on the device.
    std::vector<std::unique_ptr<FakeUsbDevice>> devices;
    // Built before hardware, when &hardware is no more than an address. Members go in reverse
    // order, so log is destroyed first, then hardware, then maker.
    ManagedInterfaceMaker maker{&hardware};
    QuarvoHardware hardware;
    HardwareEventLog log{hardware};
};

TEST_F(QuarvoHardwareSerialPorts, OnlyTheBridgeIdentifiersMakeInterfaces)
{
    // Type 0 means that no interface is expected. The rows show that letter case counts, that a
    // neighbouring product number is not enough (6010 beside 6001, 7522 beside 7523), and that
    // text after the product, as in the third row, does no harm.
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6001"), 18},
        {QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6015"), 18},
        {QStringLiteral("USB\\VID_1A86&PID_7523\\5&2a"), 29},
        {QStringLiteral("ftdibus\\comport&vid_0403&pid_6001"), 0},
        {QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6010"), 0},
        {QStringLiteral("USB\\VID_1A86&PID_7522"), 0},
    };
    for (const auto& [identifier, type] : cases) {
        SCOPED_TRACE(identifier.toStdString());
        // A new manager for each row keeps the expected count at exactly 0 or 1; with a shared
        // one, interfaces of earlier rows would be counted or reused.
        QuarvoHardware fresh;
        FakeSerialPort port(identifier);
        fresh.OnSerialPortArrived(&port);
        const QVector<Drosk::IInterface*> made = fresh.GetInterfaces();
        ASSERT_EQ(made.size(), type == 0 ? 0 : 1);
        if (type != 0) {
            EXPECT_EQ(made.first()->GetType(), type);
            EXPECT_EQ(AsManaged(made.first())->serialPort, &port);
        }
    }
}

TEST_F(QuarvoHardwareSerialPorts, ADisconnectedBridgeInterfaceIsReusedAndRemovalOnlyDisconnects)
{
    FakeSerialPort first(kSerialTestFtdi);
    FakeSerialPort second(kSerialTestFtdi);
    hardware.OnSerialPortArrived(&first);
    hardware.OnSerialPortArrived(&second);
    // The first interface still holds its port, so the second port cannot reuse it and gets an
    // interface of its own, although both identifiers are equal.
    ASSERT_EQ(OfType(18).size(), 2);
    EXPECT_EQ(log.Count("InterfaceAdded"), 2);
    EXPECT_EQ(hardware.GetInterfaces()[1]->GetLabel(), QStringLiteral("B"));

    ManagedInterface* bridge = AsManaged(OfType(18).first());
    hardware.OnSerialPortRemoved(&first);
    // Taking the port away clears the pointer and nothing more: both interfaces stay registered
    // and no removal is logged.
    EXPECT_EQ(bridge->serialPort, nullptr);
    EXPECT_EQ(OfType(18).size(), 2);
    EXPECT_EQ(log.Count("InterfaceRemoved 1"), 0);

    // The test clears the flag itself, so that the interface counts as free when the next port
    // arrives.
    bridge->connected = false;
    FakeSerialPort ch340(QStringLiteral("USB\\VID_1A86&PID_7523"));
    hardware.OnSerialPortArrived(&ch340);
    // This kind of identifier made type 29 in the table above, yet the free interface of type 18
    // takes the port. Reuse goes across the bridge types, so the total stays at 2.
    EXPECT_EQ(bridge->serialPort, &ch340);
    EXPECT_EQ(hardware.GetInterfaces().size(), 2);
}

TEST_F(QuarvoHardwareSerialPorts, NothingToProbeLogsNothing)
{
    TestSupport::LogCapture capture;
    ScriptedSerialProbes probes;
    hardware.ProbeSerialPorts();
    EXPECT_TRUE(capture.Messages().isEmpty());
    EXPECT_EQ(probes.probes, 0);
}

TEST_F(QuarvoHardwareSerialPorts, AFoundDeviceGetsANewInterfaceOnePortPerCall)
{
    TestSupport::LogCapture capture;
    ScriptedSerialProbes probes;
    // The probes answer by identifier: a port named "bridge A" reports as a Kv710 and one named
    // "bridge B" as a Kv300.
    probes.kv710Identifiers = {QStringLiteral("bridge A")};
    probes.kv300Identifiers = {QStringLiteral("bridge B")};
    PlugBridge(QStringLiteral("bridge A"));
    // No probe was requested here; the arrival of the bridge ran it.
    ASSERT_EQ(OfType(9).size(), 1);
    auto* kv710 = AsManaged(OfType(9).first());
    // Scripts a good answer to connection requests, so that later probe rounds find this interface
    // alive and leave it its port.
    kv710->onConnect = [](const QString&) { return true; };
    EXPECT_EQ(kv710->serialPort, hardware.GetSerialPortList().first());
    EXPECT_EQ(capture.Count(QStringLiteral("Detected Kv710 on serial port")), 1);
    EXPECT_EQ(capture.Count(QStringLiteral("Created new interface for serial device")), 1);
    EXPECT_EQ(hardware.GetCurrentHardwareType(), 9);

    // The filter refuses the other older model while this one is in use.
    PlugBridge(QStringLiteral("bridge B"));
    // The model is recognised and logged, but with the current type at 9 no interface is made.
    // Once the type is reset to 0, the next probe accepts the same port, which brings
    // InterfaceAdded to 2 in total.
    EXPECT_EQ(capture.Count(QStringLiteral("Detected Kv300 on serial port")), 1);
    EXPECT_TRUE(OfType(10).isEmpty());
    hardware.SetCurrentHardwareType(0);
    hardware.ProbeSerialPorts();
    EXPECT_EQ(OfType(10).size(), 1);
    EXPECT_EQ(log.Count("InterfaceAdded"), 2);
}

TEST_F(QuarvoHardwareSerialPorts, TwoFoundPortsTakeTwoCalls)
{
    ScriptedSerialProbes probes;
    PlugBridge(QStringLiteral("bridge A"));
    PlugBridge(QStringLiteral("bridge B"));
    // Filled in after both bridges are plugged, so the probes run by their arrival find nothing
    // and the two explicit calls below do all the work.
    probes.kv710Identifiers = {QStringLiteral("bridge A"), QStringLiteral("bridge B")};
    hardware.ProbeSerialPorts();
    ASSERT_EQ(OfType(9).size(), 1);
    AsManaged(OfType(9).first())->onConnect = [](const QString&) { return true; };
    // The first call stopped after one found port. This one leaves that interface alone and gives
    // the other port a second interface, hence the check that the two ports differ.
    hardware.ProbeSerialPorts();
    ASSERT_EQ(OfType(9).size(), 2);
    EXPECT_NE(AsManaged(OfType(9)[0])->serialPort, AsManaged(OfType(9)[1])->serialPort);
}

TEST_F(QuarvoHardwareSerialPorts, ARestoredInterfaceWithoutPortTakesTheFoundOne)
{
    TestSupport::LogCapture capture;
    ManagerSensors sensors(hardware);
    // Stands for an interface that is registered before its hardware is there: type 9, with a
    // sensor on channel 0 and no serial port.
    auto* restored = AsManaged(hardware.CreateAndRegisterInterface(9, 0, true, false));
    QuarvoSensor* sensor = sensors.Make(7);
    restored->Place(*sensor, 0);
    ScriptedSerialProbes probes;
    probes.kv710Identifiers = {QStringLiteral("bridge A")};
    // Drops what the setup logged, so that the single SensorConnected counted below comes from the
    // port being attached.
    log.Clear();
    ConnectionEventLog connections(hardware);
    PlugBridge(QStringLiteral("bridge A"));
    // The comparison covers the order too: the interface is announced before its channel.
    EXPECT_EQ(connections.events, (QStringList{"InterfaceConnected", "ChannelConnected"}));
    EXPECT_EQ(OfType(9).size(), 1);
    EXPECT_NE(restored->serialPort, nullptr);
    EXPECT_EQ(capture.Count(QStringLiteral("Attached serial device to interface")), 1);
    EXPECT_EQ(log.Count("SensorConnected"), 1);
}

TEST_F(QuarvoHardwareSerialPorts, ASilentSerialInterfaceLosesItsPortButStays)
{
    TestSupport::LogCapture capture;
    ScriptedSerialProbes probes;
    probes.kv710Identifiers = {QStringLiteral("bridge A")};
    PlugBridge(QStringLiteral("bridge A"));
    ASSERT_EQ(OfType(9).size(), 1);
    auto* kv710 = AsManaged(OfType(9).first());
    // From here on no port answers as a Kv710, so the next round finds the existing interface
    // silent.
    probes.kv710Identifiers.clear();
    ConnectionEventLog connections(hardware);
    hardware.ProbeSerialPorts();
    EXPECT_EQ(connections.Count("InterfaceDisconnected"), 1);
    EXPECT_EQ(kv710->serialPort, nullptr);
    EXPECT_EQ(capture.Count(QStringLiteral("Interface not responding to connection request")), 1);
    // Silence costs the interface its port but not its registration, unlike the removal of the
    // bridge device in the last test.
    EXPECT_EQ(hardware.GetInterfaces().size(), 1);
}

TEST_F(QuarvoHardwareSerialPorts, ProbingSilentPortsWaitsForEachKv710Probe)
{
    Platform::SimulatedClock clock;
    ScriptedSerialProbes probes;
    // Simulated time moves by 500 ms for a Kv710 probe only; the other probes are free, so the
    // elapsed time counts the Kv710 probes.
    probes.onProbe = [&](bool kv710) {
        if (kv710)
            clock.AdvanceMilliseconds(500);
    };
    for (const char* name : {"one", "two", "three"})
        PlugBridge(QString::fromLatin1(name));
    // Read after the bridges are plugged, because their arrival can run probes that advance the
    // clock as well.
    const std::int64_t start = clock.Nanoseconds();
    hardware.ProbeSerialPorts();
    // Three silent ports, one Kv710 probe each: 3 * 500 ms = 1,500 ms, or 1,500,000,000 ns. A
    // skipped or repeated probe would change the sum.
    EXPECT_EQ(clock.Nanoseconds() - start, 3 * 500 * 1000000LL);
    EXPECT_EQ(hardware.GetInterfaces().size(), 0);
}

TEST_F(QuarvoHardwareSerialPorts, NoPortIsProbedWhileSampling)
{
    ScriptedSerialProbes probes;
    probes.kv710Identifiers = {QStringLiteral("bridge A")};
    auto* sampling = AsManaged(hardware.CreateAndRegisterInterface(5, 0, true, false));
    sampling->usbDriver = true;
    sampling->usbFrameNumber = 100;
    // A result of 0 means that sampling started. Without these two checks the absence of probes
    // below would prove nothing.
    ASSERT_EQ(hardware.StartSampling(false), 0);
    ASSERT_TRUE(hardware.IsSampling());
    PlugBridge(QStringLiteral("bridge A"));
    EXPECT_EQ(probes.probes, 0);
    hardware.StopSampling(false, true);
    // The sampling interface made its type the hardware family's.
    hardware.SetCurrentHardwareType(0);
    // The port that was passed over on arrival is still listed, so one explicit call after
    // sampling finds it.
    hardware.ProbeSerialPorts();
    EXPECT_EQ(OfType(9).size(), 1);
}

TEST_F(QuarvoHardwareSerialPorts, TheBridgeDeviceLeavingTakesItsLineAndItsInterface)
{
    ScriptedSerialProbes probes;
    probes.kv710Identifiers = {QStringLiteral("bridge A")};
    FakeUsbDevice& device = PlugBridge(QStringLiteral("bridge A"));
    ASSERT_EQ(hardware.GetSerialPortList().size(), 1);
    ASSERT_EQ(OfType(9).size(), 1);
    // Removing the USB device takes both its port and its interface, with a logged removal.
    // OnSerialPortRemoved, by contrast, only clears the port.
    hardware.OnUsbDeviceRemoved(&device);
    EXPECT_TRUE(hardware.GetSerialPortList().isEmpty());
    EXPECT_TRUE(OfType(9).isEmpty());
    EXPECT_EQ(log.Count("InterfaceRemoved 1"), 1);
}

}  // namespace

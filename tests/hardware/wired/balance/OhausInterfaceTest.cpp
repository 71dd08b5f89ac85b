/*
 * Tests the balance interface from its period rounding up to a cable found by the hardware
 * manager. The first tests build an interface by hand, attach a port to a simulated balance and
 * move a simulated clock, while the port's bytes travel in real time. That is why they mix clock
 * advances with short sleeps and waits. The arrival tests let the hardware manager create port and
 * interface during a poll. Channel zero's sensor is looked up after a call to PollForConnections.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <QtXml/QDomElement>

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/detection/ConnectionEventLog.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"
#include "hardware/wired/EventThreadRecorder.h"
#include "hardware/wired/balance/BalanceInterfaces.h"
#include "hardware/wired/balance/OhausInterface.h"
#include "hardware/wired/ISerialportManagerList.h"
#include "hardware/wired/serial/SerialPort.h"
#include "hardware/wired/serial/SerialPortManagers.h"
#include "platform/serial/SimulatedSerialDevices.h"
#include "support/LogCapture.h"
#include "platform/clock/SimulatedClock.h"
#include "hardware/wired/serial/EventuallyTrue.h"
#include "sim/devices/serial/SimulatedBalance.h"

namespace {

using namespace std::chrono_literals;
using VirtualInterfaceTestSupport::DeliveryRecorder;
using VirtualInterfaceTestSupport::ErrorRecorder;

// The shipped datasheets, which hold the balance interfaces: one channel
// and one sensor that reads one little-endian double of grams a record.
struct BalanceDatasheets {
    // Runs after the members are built, so the resource folder scope is already in force when the
    // datasheets load.
    BalanceDatasheets() { EXPECT_GT(database.Load(), 0); }
    // Must stay the first member: the database loads from the folder it selects, and the manager
    // refers to the database.
    TestSupport::ResourceFolderScope scope{VirtualInterfaceTestSupport::ShippedResourcesFolder()};
    ZDatasheetDatabase database;
    InterfaceTestSupport::FakeManager manager{database};
};

class OhausInterfaceTest : public ::testing::Test {
protected:
    std::unique_ptr<OhausInterface> Make(int type)
    {
        return std::make_unique<OhausInterface>(type, InterfaceEnvironment{&datasheets.manager, &datasheets.database});
    }

    Platform::SimulatedClock clock{5'000'000'000};
    BalanceDatasheets datasheets;
};

TEST_F(OhausInterfaceTest, PeriodsAreWholeSecondsAndNeverZero)
{
    const std::unique_ptr<OhausInterface> balance = Make(OhausInterface::OhausType);
    // Pairs of requested and granted period. 1.9996 goes up to 2, 2.5 goes down to 2, so a half is
    // not simply rounded up, and 0.5 and 0 are held at the minimum of 1.
    const std::pair<double, double> cases[] = {{1.9996, 2.0}, {2.5, 2.0}, {10.0, 10.0}, {0.5, 1.0}, {0.0, 1.0}};
    for (const auto& [requested, limited] : cases)
        EXPECT_EQ(balance->LimitSampleRate(nullptr, requested, false), limited) << requested;
}

TEST_F(OhausInterfaceTest, RegisteredMakersBuildBothTypesWithTheirSensorOnChannelZero)
{
    std::vector<std::pair<int, VirtualInterfaceMaker>> makers;
    // The callback collects the makers instead of registering them, so each can be called directly
    // below.
    RegisterBalanceInterfaces([&](int type, VirtualInterfaceMaker maker) { makers.emplace_back(type, std::move(maker)); });
    ASSERT_EQ(makers.size(), 2u);
    // In the order the makers are registered: entry i belongs to makers[i].
    const int sensorIds[] = {3002, 3004};
    for (std::size_t i = 0; i < makers.size(); ++i) {
        std::unique_ptr<QuarvoInterface> made = makers[i].second({&datasheets.manager, &datasheets.database}, false);
        auto* balance = dynamic_cast<OhausInterface*>(made.get());
        ASSERT_NE(balance, nullptr);
        EXPECT_EQ(balance->GetType(), makers[i].first);
        EXPECT_EQ(balance->GetName(), QStringLiteral("OHaus Balance"));
        EXPECT_FALSE(balance->IsConnected());
        // No port is attached at this point, so the sensor on channel zero does not depend on a
        // connection.
        balance->PollForConnections();
        const QuarvoSensor* sensor = balance->GetChannel(0) ? balance->GetChannel(0)->GetSensor() : nullptr;
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(sensor->GetId(), sensorIds[i]);
        QVector<QPair<QString, int>> choices;
        EXPECT_TRUE(balance->GetSensorsForChannel(0, choices));
        ASSERT_EQ(choices.size(), 1);
        EXPECT_EQ(choices[0].second, sensorIds[i]);
    }
}

TEST_F(OhausInterfaceTest, APortThatDoesNotOpenLeavesTheInterfaceUnconnected)
{
    const std::unique_ptr<OhausInterface> balance = Make(OhausInterface::OhausType);
    SerialPort port(QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6001"), QStringLiteral("/dev/kelvane-no-such-line"));
    // Attaching succeeds although the line cannot be opened; the interface keeps the port but
    // stays unconnected.
    EXPECT_TRUE(balance->AttachSerialPort(&port));
    EXPECT_FALSE(balance->IsConnected());
    EXPECT_EQ(balance->GetSerialPort(), &port);
    // The failed connection makes the interface drop the port. The port is declared after the
    // interface and so destroyed before it; by then no pointer to it remains.
    EXPECT_FALSE(balance->ConnectToHardware(QStringLiteral("OHBT_1")));
    EXPECT_EQ(balance->GetSerialPort(), nullptr);
}

TEST_F(OhausInterfaceTest, AnOhausBalanceIsReadAtThePeriodItsSensorTimesTheReadingsWith)
{
    SimulatedBalance ohaus(SimulatedBalance::Kind::Ohaus);
    // Simulator, port and interface are declared in this order so that destruction runs backwards:
    // the interface goes before the port it points to, and the port before its line.
    SerialPort port(QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6015"), ohaus.LinePath());
    const std::unique_ptr<OhausInterface> balance = Make(OhausInterface::OhausType);
    ASSERT_TRUE(balance->AttachSerialPort(&port));
    // The greeting is command 1, so the first reading is command 2 and the next one command 3.
    // Waiting here keeps these counts fixed.
    ASSERT_TRUE(ohaus.WaitForCommands(1, 2000)) << "the greeting";
    balance->PollForConnections();
    QuarvoSensor* sensor = balance->GetChannel(0)->GetSensor();
    ASSERT_NE(sensor, nullptr);
    // Asked for a hair under two seconds, the sensor samples at two.
    sensor->SetSampleRate(1.9996);
    ASSERT_EQ(sensor->GetSampleRate(true), 2.0);
    clock.AdvanceMilliseconds(200);
    ASSERT_TRUE(balance->PrepareSampling());
    ASSERT_TRUE(balance->StartSampling(0));
    ASSERT_TRUE(ohaus.WaitForCommands(2, 2000)) << "the first reading, at once";
    // Only half the period passes on the simulated clock. The real sleep then gives a wrongly
    // timed reading the chance to show up before the commands are counted.
    clock.AdvanceMilliseconds(1000);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ohaus.Commands().size(), 2u) << "no reading a second on";
    clock.AdvanceMilliseconds(1000);
    ASSERT_TRUE(ohaus.WaitForCommands(3, 2000));
    const auto commands = ohaus.Commands();
    EXPECT_EQ(commands[2].text, QStringLiteral("P"));
    // Command times come from the simulated clock, so the difference is exactly the 1000 + 1000 ms
    // advanced since the first reading.
    EXPECT_EQ(commands[2].atMs - commands[1].atMs, 2000);
    balance->StopSampling();
}

TEST_F(OhausInterfaceTest, AnAdamBalanceDeliversItsLinesAndIsDroppedWhenSilent)
{
    SimulatedBalance adam(SimulatedBalance::Kind::Adam);
    SerialPort port(QStringLiteral("USB\\VID_1A86&PID_7523"), adam.LinePath());
    const std::unique_ptr<OhausInterface> balance = Make(OhausInterface::AdamType);
    ErrorRecorder errors(datasheets.manager);
    // The port's receive thread takes the lines; every event waits for a poll.
    WiredTestSupport::EventThreadRecorder events(datasheets.manager);
    ASSERT_TRUE(balance->AttachSerialPort(&port));
    EXPECT_TRUE(balance->IsConnected());
    EXPECT_EQ(balance->GetDeviceAddress(), QStringLiteral("ADAM Balance"));
    balance->PollForConnections();
    QuarvoSensor* sensor = balance->GetChannel(0)->GetSensor();
    ASSERT_NE(sensor, nullptr);
    DeliveryRecorder deliveries;
    // Both recorders follow the same measurement: one keeps the delivered values, the other the
    // thread the event was raised on.
    deliveries.Follow(*sensor->GetMeasurementList(true).front());
    events.Follow(*sensor->GetMeasurementList(true).front());
    ASSERT_TRUE(balance->PrepareSampling());
    ASSERT_TRUE(balance->StartSampling(0));

    // The first reading came before any line, so it gave no sample; the
    // next one, a period later, reads the line.
    ASSERT_TRUE(adam.Send("  10.00 GN\r\n"));
    // The line crosses to the receive thread in real time, which the simulated clock does not
    // move. Without this sleep the next reading could come before the text has arrived.
    std::this_thread::sleep_for(150ms);
    clock.AdvanceMilliseconds(1000);
    // The reading is made on another thread, so the poll is repeated until its sample comes
    // through.
    ASSERT_TRUE(SerialTestSupport::EventuallyTrue([&] {
        balance->PollForData();
        return !deliveries.values.empty();
    }));
    // The line is in grains and the sensor in grams: 10.00 times 0.0647989 is 0.647989.
    EXPECT_NEAR(deliveries.values.front(), 0.647989, 1e-9);

    // No further line was sent, so after 3001 ms of silence a single poll reports the error,
    // disconnects, clears the sensor and closes the port.
    clock.AdvanceMilliseconds(3001);
    balance->PollForData();
    EXPECT_EQ(errors.codes, std::vector<int>{2});
    EXPECT_TRUE(errors.lastFlag);
    EXPECT_FALSE(balance->IsConnected());
    EXPECT_EQ(balance->GetChannel(0)->GetSensor(), nullptr);
    EXPECT_FALSE(port.IsOpen());
    // Shows that data events did occur; otherwise the check for events raised elsewhere would pass
    // with nothing recorded.
    EXPECT_NE(events.Counts()[QStringLiteral("data")], 0);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(events.RaisedElsewhere().empty()) << events.RaisedElsewhere().front().toStdString();
}

// The whole road: the cable appears, the balance manager makes its port,
// the hardware manager a type-29 interface, which sets the line for an Adam
// balance.
class BalanceCableArrivalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the hardware manager is created, so that it is in place whenever the manager
        // asks for its port managers.
        ISerialportManagerList::InstalledMaker() = [] { return std::make_unique<SerialPortManagers>(); };
        hardware = std::make_unique<QuarvoHardware>(true);
        RegisterBalanceInterfaces([this](int type, VirtualInterfaceMaker maker) {
            // The maker captures the fixture and is held statically, so TearDown has to clear it.
            // release() hands the new interface to the caller as a raw pointer.
            QuarvoHardware::RegisterInterfaceMaker(type, type, [this, maker](int, int) {
                return maker({hardware.get(), &datasheets.database}, false).release();
            });
        });
        // The cable is plugged once the makers are registered, so the one poll that follows can go
        // all the way from port to connected interface.
        devices.Plug({adam.LinePath(), QStringLiteral("USB\\VID_1A86&PID_7523")});
        hardware->PollForConnections();
    }
    void TearDown() override
    {
        // The hardware goes first, while the devices, datasheets and makers it may use still
        // exist.
        hardware.reset();
        QuarvoHardware::ClearInterfaceMakers();
        ISerialportManagerList::InstalledMaker() = nullptr;
    }
    // Gives null for none as well as for several, so a non-null result also proves that the cable
    // made exactly one interface.
    QuarvoInterface* OnlyAdamInterface() const
    {
        const QVector<QuarvoInterface*> made = hardware->GetInterfacesOfType(OhausInterface::AdamType, false);
        return made.size() == 1 ? made[0] : nullptr;
    }

    Platform::SimulatedClock clock;
    BalanceDatasheets datasheets;
    Platform::SimulatedSerialDevices devices;
    SimulatedBalance adam{SimulatedBalance::Kind::Adam};
    // Captures from before SetUp runs, so counts include the messages of the first connection.
    TestSupport::LogCapture log;
    std::unique_ptr<QuarvoHardware> hardware;
};

TEST_F(BalanceCableArrivalTest, ACh340CableBecomesAConnectedAdamInterfaceThatLetsThePortGoWithTheCable)
{
    QuarvoInterface* balance = OnlyAdamInterface();
    ASSERT_NE(balance, nullptr);
    EXPECT_TRUE(balance->IsConnected());
    ASSERT_NE(balance->GetSerialPort(), nullptr);
    EXPECT_EQ(log.Count(QStringLiteral("Comm State: baud=4800 parity=N data=8 stop=1")), 1);

    devices.Unplug(adam.LinePath());
    // The poll notices the missing cable. The interface object outlives its port, so the same
    // pointer can still be asked for its state.
    hardware->PollForConnections();
    EXPECT_EQ(balance->GetSerialPort(), nullptr);
    EXPECT_FALSE(balance->IsConnected());
}

// The probe that follows a USB-serial bridge's arrival checks the older
// models' interfaces; a working balance keeps its balance and its sensor.
TEST_F(BalanceCableArrivalTest, ProbingTheSerialPortsLeavesAWorkingBalanceAlone)
{
    QuarvoInterface* balance = OnlyAdamInterface();
    ASSERT_NE(balance, nullptr);
    balance->PollForConnections();
    ASSERT_NE(balance->GetChannel(0)->GetSensor(), nullptr);
    // Created after the connection is up, so it records only what the probe causes.
    HardwareTestSupport::HardwareEventLog events(*hardware);

    hardware->ProbeSerialPorts();
    EXPECT_TRUE(balance->IsConnected());
    EXPECT_NE(balance->GetSerialPort(), nullptr);
    EXPECT_NE(balance->GetChannel(0)->GetSensor(), nullptr);
    EXPECT_EQ(events.Count(QStringLiteral("InterfaceRemoved 1")), 0);
    EXPECT_EQ(log.Count(QStringLiteral("Interface not responding to connection request")), 0);
}

// Loading settings releases every device: the balance is told its port
// goes before the port is deleted, and the next poll finds the cable again.
TEST_F(BalanceCableArrivalTest, LoadingSettingsReleasesThePortFirstAndTheNextPollFindsItAgain)
{
    ASSERT_NE(OnlyAdamInterface(), nullptr);
    HardwareTestSupport::ConnectionEventLog connections(*hardware);

    hardware->LoadSettings(QDomElement());
    EXPECT_EQ(connections.Count(QStringLiteral("InterfaceDisconnected")), 1);
    // Unlike an unplugged cable, loading settings removes the interface itself, so pointers taken
    // earlier must not be used afterwards.
    EXPECT_TRUE(hardware->GetInterfacesOfType(OhausInterface::AdamType, false).isEmpty());

    hardware->PollForConnections();
    QuarvoInterface* found = OnlyAdamInterface();
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsConnected());
    // Two in all: one from the connection in SetUp and one from the poll after the settings were
    // loaded.
    EXPECT_EQ(log.Count(QStringLiteral("Comm State: baud=4800 parity=N data=8 stop=1")), 2);
}

}  // namespace

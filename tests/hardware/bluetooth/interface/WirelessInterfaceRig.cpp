/*
 * Builds the fixture that runs a wireless interface against a simulated sensor and a fake manager.
 * The constructor prepares datasheets, the scanner entry and the sensor's replies, so it must
 * finish before a test makes an interface. What the interface then does shows up in two places,
 * the events in the heard log and the commands the sensor received, and both can be emptied so
 * that a test sees only its own step.
 */
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

namespace WirelessInterfaceTest {

ManagerEvents::ManagerEvents(InterfaceTestSupport::FakeManager& manager)
{
    using Self = ManagerEvents;
    // Handlers append to one shared log, so the order across different events can be checked too.
    manager.InterfaceConnected.AddHandler(
        ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::InterfaceEventArgs&>(this, &Self::OnInterfaceConnected));
    manager.InterfaceUpdated.AddHandler(
        ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::InterfaceEventArgs&>(this, &Self::OnInterfaceUpdated));
    manager.HardwareError.AddHandler(
        ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::ErrorEventArgs&>(this, &Self::OnError));
    manager.BatteryStatusChanged.AddHandler(
        ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::BatteryStatusChangedEventArgs&>(this, &Self::OnBattery));
    manager.ConnectAndHarvestDataQuery.AddHandler(
        ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::ConnectAndHarvestDataQueryEventArgs&>(
            this, &Self::OnHarvestQuery));
    manager.InterfaceRemoved.AddHandler(
        ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs&>(this, &Self::OnInterfaceRemoved));
    manager.SensorConnected.AddHandler(
        ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::SensorEventArgs&>(this, &Self::OnSensorConnected));
    manager.HardwareTriggered.AddHandler(ZOneArgDelegate<Self, Self, int>(this, &Self::OnHardwareTriggered));
    manager.FrameSamplingStarted.AddHandler(ZOneArgDelegate<Self, Self, int>(this, &Self::OnFrameSamplingStarted));
}

WirelessInterfaceRig::WirelessInterfaceRig(const QString& datasheets)
{
    // Both files must be on disk before the database loads.
    folder.Write(QStringLiteral("Sensors/datasheets.xml"), datasheets.toUtf8());
    folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), InterfaceTestSupport::InterfaceStrings);
    EXPECT_GT(database.Load(), 0);
    systemScanner.devices[QStringLiteral("Thermo1")] = &link;
    sensor.SetDeviceNames("Thermo1", "TempSensorLong");
    SetLogStatus(false, 0);
}

WirelessInterfaceRig::~WirelessInterfaceRig()
{
    // The interface goes while the manager and the database it was given still exist; the list
    // holds only a raw pointer to it.
    wireless.reset();
    manager.interfaces.clear();
}

BLEInterface& WirelessInterfaceRig::Make(int type)
{
    wireless = std::make_unique<BLEInterface>(type, 0, InterfaceEnvironment{&manager, &database});
    manager.interfaces.push_back(wireless.get());
    return *wireless;
}

BLEInterface& WirelessInterfaceRig::Connected(int type)
{
    BLEInterface& made = Make(type);
    EXPECT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    made.PollForConnections();
    sensor.WaitUntilIdle();
    // Discards the commands of connecting and polling by moving the mark past them.
    NewCommands();
    heard.log.clear();
    return made;
}

std::vector<Sim::SimulatedWirelessSensor::Command> WirelessInterfaceRig::NewCommands()
{
    sensor.WaitUntilIdle();
    const std::vector<Sim::SimulatedWirelessSensor::Command> all = sensor.Commands();
    std::vector<Sim::SimulatedWirelessSensor::Command> fresh;
    for (size_t i = m_seenCommands; i < all.size(); ++i)
        if (all[i].code != SensorCommand::ProbeMaxPacketSize && all[i].code != SensorCommand::SetMaxPacketSize)
            fresh.push_back(all[i]);
    // The mark counts the skipped negotiation commands as well, since it indexes the full list:
    // from 4 seen to 7 with one probe, two are returned and the mark becomes 7.
    m_seenCommands = all.size();
    return fresh;
}

void WirelessInterfaceRig::SetLogStatus(bool logging, int length)
{
    // The length goes low byte first and keeps 16 bits: 1000 is sent as 0xE8, 0x03.
    sensor.SetReply(SensorCommand::LogStatus,
                    {0, BleProtocolTest::Bytes({logging ? 1 : 0, length & 0xFF, (length >> 8) & 0xFF, 0, 0x40, 0})});
}

}  // namespace WirelessInterfaceTest

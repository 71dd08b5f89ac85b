#pragma once

#include <gtest/gtest.h>

#include "hardware/bluetooth/interface/BLEInterface.h"
#include "hardware/bluetooth/interface/DeviceCommandDatasheets.h"
#include "hardware/bluetooth/protocol/SensorLinkFixture.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"

#include "updates/IFirmwareQueries.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <map>

#include <memory>
#include <vector>

namespace WirelessInterfaceTest {

// Wireless interface types of the tests, on top of the interface tests'
// sensors: 1025 a two-channel sensor whose channel 0 carries sensor 30,
// 1057 three requested channels, 1065 the melt-temperature apparatus,
// 1073 an output with an overcurrent watch on channel 2, 1051 triggered in whole microseconds,
// 1024 the bus adapter carrying sensor 40. Sensor 43 triggers like 40; its
// second measurement falls as the raw value rises.
inline QString WirelessDatasheets()
{
    QString text = QString::fromUtf8(InterfaceTestSupport::InterfaceDatasheets);
    text.replace(QStringLiteral("</Sensors>"),
                 QStringLiteral(R"(<Sensor ID="40" Tag="Fast" NumInputs="1" DefaultRate="100Hz" MaxRate="10000Hz"
                        MinRate="5000s" MaxBurstRate="1000000Hz" SupportsTrigger="1"
                        MaxBurstSamples="500">
                     <Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
                   <Sensor ID="43" Tag="Inverted" NumInputs="1" DefaultRate="100Hz" MaxRate="10000Hz"
                        MinRate="5000s" MaxBurstRate="1000000Hz" SupportsTrigger="1"
                        MaxBurstSamples="500">
                     <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
                     <Measurement ID="1" Type="LinearConv" Inputs="0" Params="-2,0"/></Sensor>
                   <Sensor ID="41" Tag="Rated" NumInputs="1" DefaultRate="100Hz" ZeroOnStart="1">
                     <Measurement ID="0" Type="RawAnalog" DataSize="2"/><SupportedCmd ID="65"/></Sensor>
                   </Sensors>)"));
    text.replace(QStringLiteral("</Interfaces>"), QStringLiteral(R"(
    <Interface ID="1025" NameTag="Wireless" SupportsLogging="1">
      <Channel ID="0" Type="Quadrin" SensorID="30"/>
      <Channel ID="1" Type="Quadrin"/>
    </Interface>
    <Interface ID="1057" NameTag="Triple">
      <Channel ID="0" Type="Quadrin" SensorID="30"/>
      <Channel ID="1" Type="Quadrin" SensorID="10"/>
      <Channel ID="2" Type="Quadrin" SensorID="11"/>
      <Channel ID="3" Type="Quadrin" SensorID="60"/>
    </Interface>
    <Interface ID="1065" NameTag="MeltTemp">
      <Channel ID="0" Type="Quadrin" SensorID="30"/>
    </Interface>
    <Interface ID="1073" NameTag="Driven">
      <Channel ID="0" Type="Quadrin" SensorID="30"/>
      <Channel ID="1" Type="Quadrin"/>
      <Channel ID="2" Type="Output" OutputType="4"/>
    </Interface>
    <Interface ID="1051" NameTag="Microsecond">
      <Channel ID="0" Type="Quadrin"/>
    </Interface>
    <Interface ID="1024" NameTag="BusAdapter">
      <Channel ID="0" Type="Quadrin" SensorID="40"/>
    </Interface>
  </Interfaces>)"));
    return WithDeviceCommandDatasheets(text);
}

// The commands of one code, in order.
inline std::vector<Sim::SimulatedWirelessSensor::Command> WithCode(
    const std::vector<Sim::SimulatedWirelessSensor::Command>& commands, int code)
{
    std::vector<Sim::SimulatedWirelessSensor::Command> found;
    for (const auto& command : commands)
        if (command.code == code)
            found.push_back(command);
    return found;
}

// The byte strings one after the other.
inline std::vector<quint8> Joined(std::initializer_list<std::vector<quint8>> parts)
{
    std::vector<quint8> joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// The firmware side as the interface leaves it: the wireless drivers it was
// given (offered, or linked to a cable) and not yet told to forget, one
// entry per telling, so that a freed driver's address taken again by the
// next driver still shows. Installed while it lives.
class HeldDrivers final : public IFirmwareQueries {
public:
    HeldDrivers() { Install(this); }
    ~HeldDrivers() override { Install(nullptr); }
    IFirmwareDevice* FindDeviceByDriver(const UsbDriver*) const override { return nullptr; }
    IFirmwareDevice* FindDeviceByBleDriver(const QuarvoBLEDriver*) const override { return nullptr; }
    void PollDevices(UsbDriverEventHandler&) override {}
    bool AddDevice(UsbDriver*, QuarvoBLEDriver* ble) override
    {
        if (ble != nullptr)
            held.push_back(ble);
        return true;
    }
    void RemoveDevice(UsbDriver*, QuarvoBLEDriver* ble) override { Forget(ble); }
    bool LinkBleDriver(const UsbDriver* usb, QuarvoBLEDriver* ble) override
    {
        Forget(m_linked[usb]);
        m_linked[usb] = ble;
        if (ble != nullptr)
            held.push_back(ble);
        return true;
    }

    std::vector<const QuarvoBLEDriver*> held;

private:
    void Forget(const QuarvoBLEDriver* ble)
    {
        const auto found = std::find(held.begin(), held.end(), ble);
        if (found != held.end())
            held.erase(found);
    }
    std::map<const UsbDriver*, QuarvoBLEDriver*> m_linked;
};

// What the hardware manager heard from the interface, in order.
class ManagerEvents : public ZEventHandlerHost {
public:
    explicit ManagerEvents(InterfaceTestSupport::FakeManager& manager);

    QStringList log;
    // The answer handlers give to the connect-and-harvest question.
    bool connectAnswer = true;

private:
    void OnInterfaceConnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs&) { log << QStringLiteral("InterfaceConnected"); }
    void OnInterfaceUpdated(Drosk::IDrosk&, Drosk::InterfaceEventArgs&) { log << QStringLiteral("InterfaceUpdated"); }
    void OnInterfaceRemoved(Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs&) { log << QStringLiteral("InterfaceRemoved"); }
    void OnError(Drosk::IDrosk&, Drosk::ErrorEventArgs& args)
    {
        log << QStringLiteral("HardwareError %1 %2").arg(args.code).arg(args.detail);
    }
    void OnBattery(Drosk::IDrosk&, Drosk::BatteryStatusChangedEventArgs& args)
    {
        log << QStringLiteral("Battery %1").arg(int(args.batteryLow));
    }
    void OnHarvestQuery(Drosk::IDrosk&, Drosk::ConnectAndHarvestDataQueryEventArgs& args)
    {
        log << QStringLiteral("ConnectAndHarvestDataQuery");
        args.connect = connectAnswer;
    }
    void OnHardwareTriggered(int value) { log << QStringLiteral("HardwareTriggered %1").arg(value); }
    void OnFrameSamplingStarted(int value) { log << QStringLiteral("FrameSamplingStarted %1").arg(value); }
    void OnSensorConnected(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
    {
        log << QStringLiteral("SensorConnected %1").arg(args.sensor ? args.sensor->GetId() : 0);
    }
};

// A wireless interface of the manager over a simulated sensor found by the
// name "Thermo1", on a simulated clock.
class WirelessInterfaceRig : public BleProtocolTest::SensorLinkTest {
protected:
    // datasheets: the text of the datasheet file the interfaces are made from.
    explicit WirelessInterfaceRig(const QString& datasheets = WirelessDatasheets());
    ~WirelessInterfaceRig() override;

    BLEInterface& Make(int type);
    // Connects and runs the first connection poll.
    BLEInterface& Connected(int type);
    // The commands since the last call, without the packet-size negotiation.
    std::vector<Sim::SimulatedWirelessSensor::Command> NewCommands();
    // The sensor's answer to LOG_STATUS: logging flag and logged length.
    void SetLogStatus(bool logging, int length);

    TestSupport::TemporaryResourceFolder folder{QStringLiteral("wireless-interfaces")};
    ZDatasheetDatabase database;
    InterfaceTestSupport::FakeManager manager{database};
    ManagerEvents heard{manager};
    std::unique_ptr<BLEInterface> wireless;

private:
    size_t m_seenCommands = 0;
};

}  // namespace WirelessInterfaceTest

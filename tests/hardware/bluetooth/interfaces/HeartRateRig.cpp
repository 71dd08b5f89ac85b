#include "hardware/bluetooth/interfaces/HeartRateRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/events/ZDelegate.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"

namespace HeartRateTestSupport {

namespace {

const char* const HeartRateDatasheets = R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Sensors>
    <Sensor ID="2400" Tag="HeartRate" NumInputs="1" DefaultRate="1s" MaxRate="1s" MinRate="3600s">
      <Measurement ID="0" Type="RawDigital" DataSize="2" NameTag="HeartRate" IsDefaultMeas="1"/>
    </Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="24" NameTag="HeartRateBelt">
      <Channel ID="0" Type="Wireless" SensorID="2400"/>
    </Interface>
  </Interfaces>
</Datasheets>
)";

const char* const HeartRateStrings = "[InterfaceStrings]\nHeartRateBelt=Heart Rate\n"
                                     "[SensorStrings]\nHeartRate=Heart Rate\n";

using InterfaceEventDelegate =
    ZTwoArgDelegate<InterfaceEventLog, InterfaceEventLog, Drosk::IDrosk&, Drosk::InterfaceEventArgs&>;

// Long enough for a loaded machine; the sampling thread needs microseconds.
constexpr std::chrono::seconds QueueWaitLimit{10};

}  // namespace

ScannerStandIns::ScannerStandIns(IBLEScanner& windows, IBLEScanner& dongle)
{
    BLEScanners::WindowsStandIn() = &windows;
    BLEScanners::DongleStandIn() = &dongle;
}

ScannerStandIns::~ScannerStandIns()
{
    BLEScanners::WindowsStandIn() = nullptr;
    BLEScanners::DongleStandIn() = nullptr;
}

InterfaceEventLog::InterfaceEventLog(InterfaceTestSupport::FakeManager& manager) : m_manager(manager)
{
    manager.InterfaceConnected.AddHandler(InterfaceEventDelegate(this, &InterfaceEventLog::OnConnected));
    manager.InterfaceDisconnected.AddHandler(InterfaceEventDelegate(this, &InterfaceEventLog::OnDisconnected));
}

void InterfaceEventLog::OnConnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    m_manager.log.append(QStringLiteral("InterfaceConnected %1").arg(args.interface->GetType()));
}

void InterfaceEventLog::OnDisconnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    m_manager.log.append(QStringLiteral("InterfaceDisconnected %1").arg(args.interface->GetType()));
}

HeartRateRig::HeartRateRig()
{
    folder.Write(QStringLiteral("Sensors/datasheets.xml"), HeartRateDatasheets);
    folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), HeartRateStrings);
    EXPECT_GT(database.Load(), 0);
    systemScanner.StartScan();
    EXPECT_TRUE(belt.Advertise(BeltName));
}

HeartRateRig::~HeartRateRig()
{
    interface.reset();
}

StandardBLEInterface& HeartRateRig::Make()
{
    interface = std::make_unique<StandardBLEInterface>(StandardBLEInterface::InterfaceType,
                                                       InterfaceEnvironment{&manager, &database});
    return *interface;
}

StandardBLEInterface& HeartRateRig::Connected()
{
    StandardBLEInterface& made = Make();
    EXPECT_TRUE(made.ConnectToHardware(BeltName));
    made.PollForConnections();
    EXPECT_NE(Sensor(), nullptr);
    return made;
}

QuarvoSensor* HeartRateRig::Sensor() const
{
    const QuarvoInterfaceChannel* channel = interface ? interface->GetChannel(0) : nullptr;
    return channel ? channel->GetSensor() : nullptr;
}

QuarvoMeasurement* HeartRateRig::HeartRate() const
{
    QuarvoSensor* sensor = Sensor();
    return sensor ? sensor->FindMeasurementById(0) : nullptr;
}

void HeartRateRig::BeltSends(std::vector<std::uint8_t> measurement)
{
    belt.Notify(std::move(measurement));
    EXPECT_EQ(belt.Flush(), 1) << "the notification reached no listening link";
}

bool HeartRateRig::WaitForQueuedReadings(int count) const
{
    const auto limit = std::chrono::steady_clock::now() + QueueWaitLimit;
    while (interface->QueuedReadingCount() < count) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return interface->QueuedReadingCount() == count;
}

}  // namespace HeartRateTestSupport

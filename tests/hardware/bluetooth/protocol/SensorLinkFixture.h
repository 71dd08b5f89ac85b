/*
 * Gives the protocol tests a driver wired to a simulated sensor, link and clock, with a receiver
 * that records events as text. Tests attach the driver through the fixture, act on the sensor or
 * the link, and read back the sensor's commands and the recorded events. The recorder locks its
 * list, since events may arrive on a thread other than the one that reads them.
 */
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <map>
#include <vector>

#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/bluetooth/NamedDeviceScanner.h"
#include "sim/devices/bluetooth/SimulatedSensorLink.h"
#include "sim/devices/bluetooth/SimulatedWirelessSensor.h"
#include "support/LogCapture.h"

namespace BleProtocolTest {

using Sim::NamedDeviceScanner;

// What a driver's receiver heard, in order.
class RecordingDriverEvents final : public IQuarvoBLEDriverEvents {
public:
    // The three flags are joined without blanks, so a low, charging and full battery at 3600 mV
    // and 50 percent reads as battery 3600 50 111.
    void OnBatteryInfo(int millivolts, int percent, bool low, bool charging, bool full) override
    {
        Add(QStringLiteral("battery %1 %2 %3%4%5").arg(millivolts).arg(percent).arg(int(low)).arg(int(charging)).arg(int(full)));
    }
    void OnSensorID(int channel, int sensorId) override { Add(QStringLiteral("id %1 %2").arg(channel).arg(sensorId)); }
    void OnTimeSync() override { Add(QStringLiteral("sync")); }
    void OnInterfaceConnected() override { Add(QStringLiteral("connected")); }
    void OnInterfaceDisconnected(int code) override { Add(QStringLiteral("disconnected %1").arg(code)); }
    void OnInterfaceRemoved() override { Add(QStringLiteral("removed")); }
    void OnAccessoryDetect(bool present) override { Add(QStringLiteral("accessory %1").arg(int(present))); }
    void OnInterfaceError(int code) override { Add(QStringLiteral("interface error %1").arg(code)); }
    void OnDeviceError(quint32 id, int code) override
    {
        // The id is written in hex without a prefix and in lower case, as in device error 4a000002
        // 1.
        Add(QStringLiteral("device error %1 %2").arg(id, 0, 16).arg(code));
    }
    void OnBurstBegin(int channel, quint32 timestamp) override
    {
        Add(QStringLiteral("burst begin %1 %2").arg(channel).arg(timestamp));
    }
    void OnBurstEnd(int channel) override { Add(QStringLiteral("burst end %1").arg(channel)); }
    void OnGlyphetEvent(int event, int code) override { Add(QStringLiteral("glyphet %1 %2").arg(event).arg(code)); }
    void OnMeltTempEvent(int event) override { Add(QStringLiteral("melt %1").arg(event)); }
    void OnGMEvent(int event) override { Add(QStringLiteral("gm %1").arg(event)); }
    void OnOverload() override { Add(QStringLiteral("overload")); }

    // Returns a copy made under the lock, so a test can go through it while further events are
    // being added.
    QStringList Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    void Add(const QString& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << event;
    }
    mutable std::mutex m_mutex;
    QStringList m_events;
};

// A driver over a simulated sensor, on a simulated clock that the sensor
// moves on whenever it will not answer.
class SensorLinkTest : public ::testing::Test {
protected:
    void AttachDriver()
    {
        driver.AttachDevice(&link);
        // Without this wait the commands of the negotiation could still come in and mix with those
        // of the test, which would upset LastCommand.
        sensor.WaitUntilIdle();
    }
    // The commands the sensor took after the negotiation.
    std::vector<Sim::SimulatedWirelessSensor::Command> CommandsSinceAttach() const
    {
        // Skips the leading run of negotiation commands and stops at the first other one; a probe
        // sent later stays in the result. If nothing else was sent, the result is empty.
        std::vector<Sim::SimulatedWirelessSensor::Command> commands = sensor.Commands();
        const auto negotiation = std::find_if(commands.begin(), commands.end(), [](const auto& command) {
            return command.code != SensorCommand::ProbeMaxPacketSize && command.code != SensorCommand::GetUsbBleInfo &&
                   command.code != SensorCommand::SetMaxPacketSize;
        });
        return {negotiation, commands.end()};
    }
    Sim::SimulatedWirelessSensor::Command LastCommand() const
    {
        // One snapshot serves both the check and the access, so a command arriving in between
        // can't matter. An empty list gives a default command instead of an invalid access.
        const auto commands = sensor.Commands();
        return commands.empty() ? Sim::SimulatedWirelessSensor::Command{} : commands.back();
    }
    std::vector<Sim::SimulatedWirelessSensor::Command> CommandsOf(int code) const
    {
        std::vector<Sim::SimulatedWirelessSensor::Command> found;
        for (const auto& command : sensor.Commands())
            if (command.code == code)
                found.push_back(command);
        return found;
    }

    // The order of these members matters: the sensor needs the clock and the link needs the
    // sensor. The driver comes last and is therefore destroyed first, while the link it releases
    // and the receiver it tells of its removal still exist.
    Platform::SimulatedClock clock{1'000'000'000};
    Sim::SimulatedWirelessSensor sensor{&clock};
    Sim::SimulatedSensorLink link{sensor};
    RecordingDriverEvents events;
    NamedDeviceScanner systemScanner{BLEScanners::WindowsStandIn()};
    NamedDeviceScanner dongleScanner{BLEScanners::DongleStandIn()};
    QuarvoBLEDriver driver;
};

// Takes int so that literals and expressions such as i & 1 need no cast at the call. Just the low
// eight bits of each value are kept.
inline std::vector<quint8> Bytes(std::initializer_list<int> values)
{
    std::vector<quint8> bytes;
    for (int value : values)
        bytes.push_back(quint8(value));
    return bytes;
}

}  // namespace BleProtocolTest

/*
 * Ties one simulated sensor, its link and a scanner together, so that a device list read through
 * the scanner shows the sensor. The scanner reads the link's fields afresh on each call, so a
 * change to the link appears in the next list. What the sensor logged is told in several places,
 * its LOG_STATUS reply, a non-volatile record and the link's mark, and HoldLoggedData sets them
 * together.
 */
#include "sim/devices/bluetooth/WirelessSensorInReach.h"

#include "hardware/bluetooth/protocol/SensorCommands.h"

#include <algorithm>

namespace Sim {
namespace {

// The non-volatile record a logging session leaves until it is harvested.
constexpr int LoggedSessionRecord = 0x1F;
constexpr int ReachableSensorMemoryKiB = 128;

// LOG_STATUS: flags (bit 0 logging now), logged length (24 bits) and the
// memory size in KiB (16 bits), little-endian.
SimulatedWirelessSensor::Reply LogStatusReply(int loggedLength, int memoryKiB)
{
    // The first 0 is the reply's error, the second the flags (not logging now). A length of 1000
    // (0x3E8) with 128 KiB gives the payload 00 E8 03 00 80 00.
    return {0,
            {0, quint8(loggedLength), quint8(loggedLength >> 8), quint8(loggedLength >> 16), quint8(memoryKiB),
             quint8(memoryKiB >> 8)}};
}

}  // namespace

void AdvertisingDeviceScanner::GetDeviceList(QVector<BLEDeviceSummary>& devices)
{
    for (const auto& [name, device] : this->devices) {
        BLEDeviceSummary summary;
        summary.name = name;
        summary.typeId = device->typeId;
        summary.subKind = device->subKind;
        summary.connected = device->connected;
        summary.inUse = device->HasDriver();
        summary.logFlag = device->logFlag;
        devices.append(summary);
    }
    // The sort covers the whole vector, entries the caller had already put in it included; equal
    // names keep their order.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const BLEDeviceSummary& a, const BLEDeviceSummary& b) { return a.name < b.name; });
}

WirelessSensorInReach::WirelessSensorInReach(Platform::SimulatedClock& clock, const QString& advertisedName,
                                             int interfaceType)
    : sensor(&clock)
{
    link.name = advertisedName;
    link.typeId = interfaceType;
    // The scanner holds the address of the link member, so this object has to stay where it is;
    // its deleted copy operations see to that.
    m_computerScanner.devices[advertisedName] = &link;
    sensor.SetReply(SensorCommand::LogStatus, LogStatusReply(0, ReachableSensorMemoryKiB));
}

void WirelessSensorInReach::HoldLoggedData(const std::vector<quint8>& memory)
{
    sensor.WithMemory([&](SimulatedDeviceMemory& held) { held.SetLoggedMemory(memory); });
    sensor.SetReply(SensorCommand::LogStatus, LogStatusReply(int(memory.size()), ReachableSensorMemoryKiB));
    sensor.SetNvr(LoggedSessionRecord, {1});
    link.logFlag = true;
}

bool WirelessSensorInReach::MarksLoggedSession() const
{
    const std::vector<quint8> record = sensor.GetNvr(LoggedSessionRecord);
    // A record that is absent or empty counts as no session, as does one whose first byte is 0.
    return !record.empty() && record.front() != 0;
}

}  // namespace Sim

#pragma once

#include "hardware/bluetooth/IBLEScanner.h"
#include "sim/devices/bluetooth/NamedDeviceScanner.h"
#include "sim/devices/bluetooth/SimulatedSensorLink.h"
#include "sim/devices/bluetooth/SimulatedWirelessSensor.h"

#include <QtCore/QString>

#include <vector>

namespace Platform {
class SimulatedClock;
}

namespace Sim {

// The computer's scanner as the sensors it was given advertise to it: it
// lists them (name, interface type, logged-data mark, connection, whether a
// driver holds them), which is what the hardware manager's device list and
// its reconnection read, and lends them by name.
class AdvertisingDeviceScanner final : public NamedDeviceScanner {
public:
    using NamedDeviceScanner::NamedDeviceScanner;
    void GetDeviceList(QVector<BLEDeviceSummary>& devices) override;
};

// A simulated wireless sensor within the computer's reach, on a simulated
// clock: it advertises under a name to the computer's scanner, the USB
// dongle finds nothing, and it holds no logged data until told to.
class WirelessSensorInReach {
public:
    WirelessSensorInReach(Platform::SimulatedClock& clock, const QString& advertisedName, int interfaceType);
    WirelessSensorInReach(const WirelessSensorInReach&) = delete;
    WirelessSensorInReach& operator=(const WirelessSensorInReach&) = delete;

    // The sensor kept these bytes from a logging session, says so when asked
    // for its log status and advertises it.
    void HoldLoggedData(const std::vector<quint8>& memory);
    // Whether the sensor still marks a logging session as not harvested.
    bool MarksLoggedSession() const;

    SimulatedWirelessSensor sensor;
    SimulatedSensorLink link{sensor};

private:
    AdvertisingDeviceScanner m_computerScanner{BLEScanners::WindowsStandIn()};
    NamedDeviceScanner m_dongleScanner{BLEScanners::DongleStandIn()};
};

}  // namespace Sim

#pragma once

#include <QtCore/QString>

#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/bluetooth/protocol/SensorLinkFixture.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/bluetooth/SimulatedSensorLink.h"
#include "sim/devices/bluetooth/SimulatedWirelessSensor.h"

// A simulated wireless sensor advertising a name and a device type, and the
// host's BLE driver for it, on a simulated clock the sensor moves on
// whenever it will not answer. The clock is installed for the rig's life:
// make the rig after any other simulated clock of the test.
class WirelessSensorRig {
public:
    WirelessSensorRig(int typeId, const QString& advertisedName)
    {
        link.typeId = typeId;
        link.name = advertisedName;
        systemScanner.devices[advertisedName] = &link;
    }

    // The driver finds the sensor by its name, as the hardware manager's does.
    bool ConnectByName() { return driver.Connect(link.name); }
    // The driver takes the connected link without a name of its own.
    void AttachConnected()
    {
        link.Connect(0);
        driver.AttachDevice(&link);
    }
    // Whether the host sent the command since the rig was made.
    bool WasAsked(int code) const
    {
        for (const auto& command : sensor.Commands())
            if (command.code == code)
                return true;
        return false;
    }

    Platform::SimulatedClock clock{1'000'000'000};
    Sim::SimulatedWirelessSensor sensor{&clock};
    Sim::SimulatedSensorLink link{sensor};
    BleProtocolTest::NamedDeviceScanner systemScanner{BLEScanners::WindowsStandIn()};
    BleProtocolTest::NamedDeviceScanner dongleScanner{BLEScanners::DongleStandIn()};
    QuarvoBLEDriver driver;
};

/*
 * Answers two questions about wireless hardware from its current state: whether a BLE sensor hangs
 * on a USB cable, and which measurements it shows.
 */
#include "app/engine/sensorhandler/WirelessDeviceKinds.h"

#include "hardware/api/IInterface.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/sensors/QuarvoSensor.h"

namespace WirelessDeviceKinds {

bool IsBleSensorOnUsb(const Drosk::IInterface& interface)
{
    const int type = interface.GetType();
    // May be null; the test below checks it before asking for the device.
    const QuarvoBLEDriver* ble = interface.GetBLEDriver();
    return type >= kFirstBleSensorType && type <= kLastBleSensorType && interface.IsConnected() &&
           interface.GetUsbDriver() != nullptr && ble != nullptr && ble->GetDevice() != nullptr;
}

std::vector<QuarvoMeasurement*> VisibleMeasurements(Drosk::ISensor& sensor)
{
    // A sensor of another class yields an empty list, so callers can loop without a test.
    const auto* quarvo = dynamic_cast<const QuarvoSensor*>(&sensor);
    return quarvo != nullptr ? quarvo->GetMeasurementList(false) : std::vector<QuarvoMeasurement*>{};
}

}  // namespace WirelessDeviceKinds

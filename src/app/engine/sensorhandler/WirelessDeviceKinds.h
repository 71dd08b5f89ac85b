#pragma once

#include <vector>

class QuarvoMeasurement;

namespace Drosk {
class IInterface;
class ISensor;
}  // namespace Drosk

// The interface types and tests the sensor handler's wireless families
// share.
namespace WirelessDeviceKinds {

// Types from the first on are wireless sensors of the BLE family; up to the
// last they are single sensors.
constexpr int kFirstBleSensorType = 1024;
constexpr int kLastBleSensorType = 1278;
constexpr int kWirelessHubType = 18;
constexpr int kDualLinkType = 29;

// A wireless sensor connected through a USB cable while its radio's record
// is kept.
bool IsBleSensorOnUsb(const Drosk::IInterface& interface);
// The sensor's measurements shown to the user; none for a sensor of
// another library.
std::vector<QuarvoMeasurement*> VisibleMeasurements(Drosk::ISensor& sensor);

}  // namespace WirelessDeviceKinds

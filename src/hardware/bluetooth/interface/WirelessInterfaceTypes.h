#pragma once

// Interface type codes of wireless devices whose behaviour differs.
namespace WirelessInterfaceType {
// Carries one wired-bus sensor, reached through the SPI pass-through.
constexpr int BusAdapter = 1024;
// A cart with an accessory port and subtypes.
constexpr int Cart = 1029;
// Carries a magnetic-field sensor that needs the declination.
constexpr int MagneticField = 1036;
// Asks for raw data on channel 2.
constexpr int RawData = 1056;
// Three channels whose sensors are requested by id.
constexpr int RequestedChannels = 1057;
// The programmable controller.
constexpr int Drivepod = 1064;
// The melt-temperature apparatus.
constexpr int MeltTempApparatus = 1065;
}  // namespace WirelessInterfaceType

#pragma once

// The USB identities the firmware side tells devices apart by.

constexpr int kQuarvoVendorId = 0x0945;
// The Trevaxo's bare USB controller in its boot state.
constexpr int kTrevaxoBootVendorId = 0x0547;
constexpr int kTrevaxoBootProductId = 0x2131;
// The Kv710 is never asked for its device information.
constexpr int kNeverAskedProductId = 0x0101;

// UsbDriver::GetConnectionType of a cable and of a wireless bridge.
constexpr int kUsbCableConnection = 1;
constexpr int kUsbWirelessConnection = 2;

// Wireless sensors behind their USB bridge, and the bridge's own id.
inline bool IsWirelessSensorProduct(int productId)
{
    return (productId >= 1024 && productId <= 1279) || productId == 0xFFFF;
}

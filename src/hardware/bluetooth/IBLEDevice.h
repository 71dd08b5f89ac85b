#pragma once

// One wireless device a BLE scanner found. Only what the hardware manager
// asks is declared so far; the Bluetooth layer completes it.
class IBLEDevice {
public:
    virtual ~IBLEDevice() = default;
    // Blocks up to timeoutMs for the connection.
    virtual bool Connect(int timeoutMs) = 0;
};

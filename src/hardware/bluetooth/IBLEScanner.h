#pragma once

// A Bluetooth LE scanner: the computer's own radio or the USB dongle.
class IBLEScanner {
public:
    virtual ~IBLEScanner() = default;

    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void ReleaseDevices() = 0;
    // Idle suspension pauses scanning; resume takes it up again.
    virtual void Sleep() = 0;
    virtual void Resume() = 0;
    virtual int GetScanResult() const = 0;
};

// The two process-wide scanners; null until the Bluetooth layer installs
// them.
struct BLEScanners {
    static IBLEScanner*& Windows()
    {
        static IBLEScanner* scanner = nullptr;
        return scanner;
    }
    static IBLEScanner*& Dongle()
    {
        static IBLEScanner* scanner = nullptr;
        return scanner;
    }
};

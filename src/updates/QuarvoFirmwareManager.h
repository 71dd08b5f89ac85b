#pragma once

class UsbDriverEventHandler;

// The firmware layer as the hardware manager's connection poll reaches it:
// devices in a firmware update are polled with the manager's USB listener.
class QuarvoFirmwareManager {
public:
    virtual ~QuarvoFirmwareManager() = default;

    virtual void PollDevices(UsbDriverEventHandler& listener) = 0;

    // Null while the firmware layer is not running.
    static QuarvoFirmwareManager* Instance() { return s_instance; }
    static void SetInstance(QuarvoFirmwareManager* manager) { s_instance = manager; }

private:
    static inline QuarvoFirmwareManager* s_instance = nullptr;
};

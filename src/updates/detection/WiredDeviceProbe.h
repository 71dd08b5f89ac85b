#pragma once

#include "updates/IFirmwareDeviceProbe.h"

class FirmwarePause;

// Asks wired devices over their USB drivers: each question makes the wired
// link's driver on the device's USB driver for its duration. A device with
// a BLE driver alone cannot be read here (the BLE device probe reads it).
class WiredDeviceProbe : public IFirmwareDeviceProbe {
public:
    // The pause (where the link waits for a device) must outlive the probe.
    explicit WiredDeviceProbe(FirmwarePause& pause);

    quint32 ReadDeviceUniqueId(UsbDriver* usb) override;
    bool DetectBootMode(QuarvoFirmwareDevice& device) override;
    bool ReadFirmwareInfo(QuarvoFirmwareDevice& device) override;
    bool WriteUniqueId(QuarvoFirmwareDevice& device) override;

protected:
    FirmwarePause& Pause() const { return m_pause; }

private:
    FirmwarePause& m_pause;
};

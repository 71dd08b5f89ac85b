#pragma once

#include "updates/detection/WiredDeviceProbe.h"

// The firmware manager's probe: the wired probe's questions, and the
// components of a device with a BLE driver (a wireless sensor over the
// radio, or behind its USB bridge) read over that driver and, with a USB
// driver, over the wired link too.
class BleDeviceProbe final : public WiredDeviceProbe {
public:
    using WiredDeviceProbe::WiredDeviceProbe;

    bool ReadFirmwareInfo(QuarvoFirmwareDevice& device) override;
};

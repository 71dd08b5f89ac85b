#pragma once

#include "hardware/bluetooth/transport/ProcessWideScanner.h"
#include "hardware/bluetooth/transport/ZBLEScanner.h"

// The scanner over the USB BLE dongle. The dongle's protocol is not built
// yet: this one never finds a dongle, so it does not scan and lists nothing,
// and the hardware manager falls back to the computer's own scanner.
class BLEDScanner final : public ZBLEScanner, public ProcessWideScanner<BLEDScanner> {
public:
    BLEDScanner() = default;

    // False: no dongle was found.
    bool StartScan() override;
    bool Advertise(const QString& text) override;
    void GetDeviceList(QVector<BLEDeviceSummary>& list) override;
};

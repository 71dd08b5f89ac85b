#pragma once

#include <atomic>

#include "hardware/bluetooth/transport/ProcessWideScanner.h"
#include "hardware/bluetooth/transport/ZBLEScanner.h"
#include "platform/bluetooth/BleRadio.h"

class WinBLEDevice;

// The scanner over the computer's own Bluetooth stack (on Linux the
// platform radio): it listens actively to advertisements and keeps a
// WinBLEDevice for every system device heard while disconnected.
// Instance() is the process-wide scanner over the process's radio.
class WinBLEScanner final : public ZBLEScanner, public ProcessWideScanner<WinBLEScanner> {
public:
    // Milliseconds without an advertisement before a device it made counts
    // as gone.
    static constexpr quint32 StaleTimeoutMs = 15000;

    // Over that radio; null for the process's radio at each scan.
    explicit WinBLEScanner(Platform::BleRadio* radio = nullptr);
    ~WinBLEScanner() override;
    WinBLEScanner(const WinBLEScanner&) = delete;
    WinBLEScanner& operator=(const WinBLEScanner&) = delete;

    // Forgets the unconnected devices and starts listening; true even when
    // there is no radio (the list then stays empty).
    bool StartScan() override;
    // Answers false, as it always has; callers do not rely on it.
    bool StopScan() override;
    bool Advertise(const QString& text) override;
    void GetDeviceList(QVector<BLEDeviceSummary>& list) override;

    // One advertisement, on the radio's thread.
    void OnAdvertisementReceived(const Platform::BleAdvertisement& advertisement);

private:
    // With devicesMutex held.
    WinBLEDevice* FindByAddressLocked(quint64 address) const;

    Platform::BleRadio* const m_radio;
    // The radio the scan runs on, which the devices it makes use.
    std::atomic<Platform::BleRadio*> m_scanRadio{nullptr};
};

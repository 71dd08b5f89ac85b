#pragma once

#include <QtCore/QVector>

#include <atomic>
#include <memory>
#include <mutex>

#include "hardware/bluetooth/IBLEDevice.h"
#include "platform/bluetooth/BleRadio.h"

// A peer found by the system scanner, reached through the computer's own
// Bluetooth stack (on Linux the platform radio, BlueZ). It lists every
// characteristic of the peer's own services under its id, writes without
// response and forwards notifications to the driver.
class WinBLEDevice final : public IBLEDevice {
public:
    // How long a write may take before it counts as failed.
    static constexpr int SendTimeoutMs = 2000;

    WinBLEDevice(Platform::BleRadio& radio, quint64 bluetoothAddress);
    ~WinBLEDevice() override;

    // Each step of the connection waits at most timeoutMs.
    bool Connect(int timeoutMs) override;
    bool Disconnect() override;
    bool IsConnected() override;
    // Answers true; an id the device does not have changes nothing.
    bool EnableNotifications(quint32 characteristicId, bool enable) override;
    bool SendData(quint32 characteristicId, const quint8* bytes, int length, bool reserved = false) override;

    // The 48-bit address the scanner heard the device at.
    const quint64 bluetoothAddress;

private:
    struct GattCharacteristicEntry {
        quint32 id = 0;
        Platform::BleUuid uuid{};
        bool notifying = false;
    };

    // Radio thread: only record and forward.
    void OnValueChanged(const Platform::BleUuid& characteristic, const quint8* bytes, int length);
    void OnConnectionStatusChanged();

    // With m_linkMutex held.
    void ReleaseLinkLocked();
    // Drops what a lost link left behind; with m_linkMutex held.
    void ForgetLostLinkLocked();
    bool ListCharacteristicsLocked(int timeoutMs);
    const GattCharacteristicEntry* FindLocked(quint32 characteristicId) const;

    Platform::BleRadio& m_radio;
    // Guards the link and the characteristics among the calling threads;
    // the radio thread takes it never, so a call waiting on the radio
    // cannot block it.
    std::mutex m_linkMutex;
    std::unique_ptr<Platform::BleLink> m_leDevice;
    QVector<GattCharacteristicEntry> m_characteristics;
    // Set by the radio thread when the link dropped; the next call drops
    // the link object.
    std::atomic<bool> m_linkLost{false};
    std::mutex m_sendMutex;
};

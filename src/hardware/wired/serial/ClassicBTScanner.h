#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "hardware/wired/WinBTScanner.h"
#include "hardware/wired/serial/JoinableThread.h"
#include "platform/bluetooth/classic/ClassicRadio.h"

class BTSocket;

// One classic device a discovery pass accepted.
struct BTDeviceRecord {
    QString name;
    Platform::ClassicDevice device;
};

// The process-wide classic Bluetooth scanner. Its thread makes one pass
// over the devices the system knows, then passes with a 6.4 s inquiry 200 ms
// apart until stopped; a pass in progress is never cut short. Only devices
// whose names the link adapters use are kept (see IsListedName).
class ClassicBTScanner final : public JoinableThread, public WinBTScanner {
public:
    // An inquiry lasts this many units of 1.28 s.
    static constexpr int InquiryMultiplier = 5;
    static constexpr int InquiryUnitMs = 1280;
    static constexpr int PassSpacingMs = 200;

    static ClassicBTScanner& GetInstance();
    // Stops the thread, waiting for its pass to end, and deletes the
    // instance (the hardware manager's teardown).
    static void DestroyInstance();

    // Restarts the thread, after the running pass ends.
    bool Start() override;
    // The thread ends after its current pass.
    void Stop() override;
    // The paired devices, sorted by name; with the thread stopped a pass
    // without inquiry runs first.
    void GetDevices(std::vector<ClassicBluetoothDevice>& devices) const override;
    // Every accepted device, after a pass without inquiry if the thread is
    // stopped.
    std::vector<BTDeviceRecord> GetDeviceRecords() const;
    // A new, closed link; the caller owns it.
    std::unique_ptr<BTSocket> CreateSerialPort() const;

    // "ADAM " anywhere; otherwise ten characters or more whose last six are
    // a non-digit, then digits at the second and the sixth.
    static bool IsListedName(const QString& name);

protected:
    void RunThread() override;

private:
    ClassicBTScanner() = default;
    ~ClassicBTScanner() override;
    void StopThread();
    // One pass with an inquiry of multiplier × 1.28 s (none for 0); without
    // a radio the last pass's devices stay.
    void ScanDevices(int multiplier) const;

    std::atomic<bool> m_stop{false};
    std::mutex m_sleepMutex;
    std::condition_variable m_stopWake;
    mutable std::mutex m_mutex;
    mutable std::vector<BTDeviceRecord> m_devices;
};

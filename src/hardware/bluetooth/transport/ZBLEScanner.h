#pragma once

#include <QtCore/QVector>

#include <atomic>
#include <functional>
#include <mutex>

#include "hardware/bluetooth/IBLEScanner.h"

// What both scanners share: the list of devices seen (owned), pruning of
// those that went silent, hand-out by name and idle suspension.
class ZBLEScanner : public IBLEScanner {
public:
    ~ZBLEScanner() override;

    // Marks every device heard now and restarts its RSSI history; the
    // scanners call it before starting their radio.
    bool StartScan() override;
    bool StopScan() override;
    bool IsScanning() override;
    IBLEDevice* FindDevice(const QString& name) override;
    void DetachConnectedDevices() override;
    void Sleep() override;
    void Resume() override;
    void RemoveDevice(IBLEDevice* device) override;
    void ReleaseDevices() override;
    bool IsAvailable() override;

protected:
    ZBLEScanner() = default;

    // Deletes (outside the list lock, as a device's end may wait on its
    // transport's thread) the devices the test picks; with devicesMutex not
    // held.
    void RemoveDevicesWhere(const std::function<bool(const IBLEDevice&)>& test);
    // Drops the unclaimed, unconnected devices that went stale and marks
    // the connected ones heard; with devicesMutex held. The dropped ones go
    // into removed, for the caller to delete once unlocked.
    void PruneStaleDevicesLocked(QVector<IBLEDevice*>& removed);
    // Summary fields both scanners fill alike.
    static BLEDeviceSummary SummaryOf(const IBLEDevice& device);
    static void SortByName(QVector<BLEDeviceSummary>& devices);

    std::mutex devicesMutex;
    QVector<IBLEDevice*> devices;
    std::atomic<bool> scanning{false};
    std::atomic<bool> sleeping{false};
};

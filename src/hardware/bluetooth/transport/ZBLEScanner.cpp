/*
 * Keeps the owned device list that concrete scanners fill, and guards it with devicesMutex.
 * Devices leave it by explicit removal, by a test or by going stale, and are unlinked under the
 * lock but deleted after it. A claim, set when a device is handed out by name, protects it from
 * pruning and ReleaseDevices, though not from RemoveDevice. Sleep and Resume use a flag to restart
 * only a scan that they interrupted.
 */
#include "hardware/bluetooth/transport/ZBLEScanner.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "hardware/bluetooth/IBLEDevice.h"

ZBLEScanner::~ZBLEScanner()
{
    RemoveDevice(nullptr);
}

bool ZBLEScanner::StartScan()
{
    {
        std::lock_guard<std::mutex> lock(devicesMutex);
        const quint32 now = IBLEDevice::NowMs();
        for (IBLEDevice* device : std::as_const(devices)) {
            device->lastSeen = now;
            device->ResetRssi();
        }
    }
    scanning = true;
    return true;
}

bool ZBLEScanner::StopScan()
{
    scanning = false;
    // Waits out a list operation that may still be running.
    std::lock_guard<std::mutex> lock(devicesMutex);
    return true;
}

bool ZBLEScanner::IsScanning()
{
    return scanning;
}

IBLEDevice* ZBLEScanner::FindDevice(const QString& name)
{
    std::lock_guard<std::mutex> lock(devicesMutex);
    for (IBLEDevice* device : std::as_const(devices)) {
        if (device->name == name) {
            // Claimed under the same lock as the search, so no pruning can delete the device
            // between finding it and handing it out. The list still owns it.
            device->claimed = true;
            return device;
        }
    }
    return nullptr;
}

void ZBLEScanner::DetachConnectedDevices()
{
    std::lock_guard<std::mutex> lock(devicesMutex);
    for (IBLEDevice* device : std::as_const(devices))
        if (device->IsConnected())
            device->SetDriver(nullptr);
}

void ZBLEScanner::Sleep()
{
    qInfo().noquote() << "QuarvoBLE ZBLEScanner::Sleep";
    if (scanning) {
        // Set only when a scan was running, so Resume leaves an idle scanner idle. StopScan is
        // virtual and reaches the radio of the derived scanner.
        sleeping = true;
        StopScan();
    }
}

void ZBLEScanner::Resume()
{
    qInfo().noquote() << "QuarvoBLE ZBLEScanner::Resume";
    // Reads and clears the flag in one step, so of two Resume calls only one starts the scan.
    if (sleeping.exchange(false))
        StartScan();
}

void ZBLEScanner::RemoveDevice(IBLEDevice* device)
{
    if (device == nullptr) {
        RemoveDevicesWhere([](const IBLEDevice&) { return true; });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(devicesMutex);
        const int index = devices.lastIndexOf(device);
        // A pointer that is not in the list is not deleted, as the list does not own it.
        if (index < 0)
            return;
        devices.remove(index);
    }
    delete device;
}

void ZBLEScanner::ReleaseDevices()
{
    RemoveDevicesWhere([](const IBLEDevice& device) { return !device.claimed; });
}

bool ZBLEScanner::IsAvailable()
{
    return true;
}

void ZBLEScanner::RemoveDevicesWhere(const std::function<bool(const IBLEDevice&)>& test)
{
    QVector<IBLEDevice*> removed;
    {
        std::lock_guard<std::mutex> lock(devicesMutex);
        // Runs backwards because a removal shifts only later entries, which are already tested:
        // taking B out of A, B, C moves C to index 1, and the next index is 0.
        for (int i = devices.size() - 1; i >= 0; --i) {
            if (test(*devices[i])) {
                removed.append(devices[i]);
                devices.remove(i);
            }
        }
    }
    qDeleteAll(removed);
}

void ZBLEScanner::PruneStaleDevicesLocked(QVector<IBLEDevice*>& removed)
{
    for (int i = devices.size() - 1; i >= 0; --i) {
        IBLEDevice* device = devices[i];
        const quint32 now = IBLEDevice::NowMs();
        if (device->IsStale(now) && !device->claimed) {
            removed.append(device);
            devices.remove(i);
        } else if (device->connected) {
            // A connected peer may stop advertising. Renewing its time here lets the timeout run
            // from the last query that saw it connected.
            device->lastSeen = now;
        }
    }
}

BLEDeviceSummary ZBLEScanner::SummaryOf(const IBLEDevice& device)
{
    // The connected field is not filled here; WinBLEScanner sets it after the call.
    BLEDeviceSummary summary;
    summary.name = device.name;
    summary.typeId = device.typeId;
    summary.subKind = device.subKind;
    summary.averageRssi = device.GetAverageRssi();
    summary.inUse = device.HasDriver();
    summary.logFlag = device.logFlag;
    return summary;
}

void ZBLEScanner::SortByName(QVector<BLEDeviceSummary>& devices)
{
    // Stable, so devices of equal name keep their list order from query to query. The comparison
    // is case-sensitive: "Zeta" comes before "alpha".
    std::stable_sort(devices.begin(), devices.end(),
                     [](const BLEDeviceSummary& a, const BLEDeviceSummary& b) { return a.name < b.name; });
}

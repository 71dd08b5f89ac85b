#pragma once

#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/IBLEScanner.h"

#include <QtCore/QString>

#include <map>

namespace Sim {

// A scanner that finds the devices it was given, standing in for one of the
// two process-wide scanners for its lifetime. It lists none of them.
class NamedDeviceScanner : public IBLEScanner {
public:
    explicit NamedDeviceScanner(IBLEScanner*& place) : m_place(place), m_previous(place) { m_place = this; }
    ~NamedDeviceScanner() override { m_place = m_previous; }
    NamedDeviceScanner(const NamedDeviceScanner&) = delete;
    NamedDeviceScanner& operator=(const NamedDeviceScanner&) = delete;

    bool StartScan() override { return true; }
    bool StopScan() override { return true; }
    bool IsScanning() override { return false; }
    bool Advertise(const QString&) override { return false; }
    void GetDeviceList(QVector<BLEDeviceSummary>&) override {}
    void DetachConnectedDevices() override {}
    void Sleep() override {}
    void Resume() override {}
    IBLEDevice* FindDevice(const QString& name) override
    {
        ++searches;
        const auto found = devices.find(name);
        if (found == devices.end())
            return nullptr;
        found->second->claimed = true;
        return found->second;
    }

    std::map<QString, IBLEDevice*> devices;
    int searches = 0;

private:
    IBLEScanner*& m_place;
    IBLEScanner* m_previous;
};

}  // namespace Sim

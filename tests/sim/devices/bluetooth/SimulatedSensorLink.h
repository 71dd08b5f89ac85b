#pragma once

#include <QtCore/QtGlobal>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "hardware/bluetooth/IBLEDevice.h"
#include "sim/devices/bluetooth/SimulatedWirelessSensor.h"

namespace Sim {

// The Bluetooth LE link to a simulated wireless sensor, as a driver sees it:
// writes go to the sensor, its notifications come back on the sensor's
// thread. A test can refuse the connection, notifications or writes, and
// lose the link.
class SimulatedSensorLink final : public IBLEDevice, public ISensorRadio {
public:
    explicit SimulatedSensorLink(SimulatedWirelessSensor& sensor);
    ~SimulatedSensorLink() override;

    bool Connect(int timeoutMs) override;
    bool Disconnect() override;
    bool IsConnected() override { return connected; }
    bool EnableNotifications(quint32 characteristicId, bool enable) override;
    bool SendData(quint32 characteristicId, const quint8* bytes, int length, bool reserved = false) override;

    void Notify(quint32 characteristicId, const quint8* bytes, int length) override;

    // The link drops by itself: one disconnection with -1.
    void Lose();
    // A failure below the GATT level.
    void FailLink(int code);

    std::atomic<bool> refuseConnection{false};
    // Writes fail (and report OnError) from then on.
    std::atomic<bool> refuseWrites{false};
    std::set<quint32> refusedNotifications;
    // Ids enabled, in order.
    std::vector<quint32> EnabledNotifications() const;
    int ConnectTimeout() const { return m_connectTimeout; }

private:
    SimulatedWirelessSensor& m_sensor;
    mutable std::mutex m_mutex;
    std::vector<quint32> m_enabled;
    int m_connectTimeout = 0;
};

}  // namespace Sim

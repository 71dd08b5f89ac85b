#pragma once

#include <QtCore/QString>

#include <mutex>
#include <utility>
#include <vector>

#include "platform/bluetooth/SimulatedBleRadio.h"

namespace SimDevices {

// A BLE peripheral with a fixed GATT table that records what it is written
// and can advertise and notify through its radio. Registers itself while it
// lives.
class GattPeripheral final : public Platform::SimulatedBlePeripheral {
public:
    using Write = std::pair<Platform::BleUuid, std::vector<std::uint8_t>>;

    GattPeripheral(Platform::SimulatedBleRadio& radio, std::uint64_t address, std::vector<Service> services,
                   QString stackName = {});
    ~GattPeripheral() override;
    GattPeripheral(const GattPeripheral&) = delete;
    GattPeripheral& operator=(const GattPeripheral&) = delete;

    // One advertisement under that local name (and manufacturer data).
    bool Advertise(const QString& localName, int rssi,
                   std::vector<Platform::BleManufacturerData> manufacturerData = {});
    bool Notify(const Platform::BleUuid& characteristic, const std::vector<std::uint8_t>& bytes);
    std::vector<Write> Writes() const;

    std::uint64_t Address() const override { return m_address; }
    QString StackName() const override { return m_stackName; }
    std::vector<Service> Services() const override { return m_services; }
    void OnWrite(const Platform::BleUuid& characteristic, const std::vector<std::uint8_t>& bytes) override;

private:
    Platform::SimulatedBleRadio& m_radio;
    const std::uint64_t m_address;
    const std::vector<Service> m_services;
    const QString m_stackName;
    mutable std::mutex m_mutex;
    std::vector<Write> m_writes;
};

// The maker's UUID of a service's characteristic: 4A xx xx ss xx cc ...
Platform::BleUuid MakerUuid(std::uint8_t service, std::uint8_t characteristic);

}  // namespace SimDevices

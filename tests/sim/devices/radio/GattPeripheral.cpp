/*
 * Offers a BLE peripheral with a table fixed at construction, which sends advertisements and
 * notifications through the radio under its own address and logs writes in the order they arrive.
 * The radio is held by reference and used again in the destructor, so it must outlive the object.
 * The mutex guards just the write log, as the other members do not change.
 */
#include "sim/devices/radio/GattPeripheral.h"

namespace SimDevices {

GattPeripheral::GattPeripheral(Platform::SimulatedBleRadio& radio, std::uint64_t address,
                               std::vector<Service> services, QString stackName)
    : m_radio(radio), m_address(address), m_services(std::move(services)), m_stackName(std::move(stackName))
{
    // Registered last, once the address and table are set.
    m_radio.Register(*this);
}

GattPeripheral::~GattPeripheral()
{
    m_radio.Unregister(m_address);
}

bool GattPeripheral::Advertise(const QString& localName, int rssi,
                               std::vector<Platform::BleManufacturerData> manufacturerData)
{
    Platform::BleAdvertisement advertisement;
    advertisement.address = m_address;
    advertisement.localName = localName;
    advertisement.rssi = rssi;
    advertisement.manufacturerData = std::move(manufacturerData);
    return m_radio.Advertise(advertisement);
}

bool GattPeripheral::Notify(const Platform::BleUuid& characteristic, const std::vector<std::uint8_t>& bytes)
{
    return m_radio.Notify(m_address, characteristic, bytes);
}

std::vector<GattPeripheral::Write> GattPeripheral::Writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

void GattPeripheral::OnWrite(const Platform::BleUuid& characteristic, const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writes.emplace_back(characteristic, bytes);
}

Platform::BleUuid MakerUuid(std::uint8_t service, std::uint8_t characteristic)
{
    // MakerUuid(1, 2) starts 4A 5B 6C 01 00 02.
    return {0x4A, 0x5B, 0x6C, service, 0x00, characteristic, 0x10, 0x00, 0x80, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
}

}  // namespace SimDevices

#pragma once

#include <QtCore/QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/bluetooth/SimulatedBleRadio.h"
#include "sim/devices/radio/GattPeripheral.h"

namespace SimDevices {

// A heart-rate belt of the standard Heart Rate Service: its measurement
// characteristic, notified from the belt's own thread in the order the test
// queues the measurements. Registers itself with the radio while it lives.
class HeartRatePeripheral {
public:
    static constexpr std::uint16_t HeartRateServiceNumber = 0x180D;
    static constexpr std::uint16_t MeasurementCharacteristicNumber = 0x2A37;

    HeartRatePeripheral(Platform::SimulatedBleRadio& radio, std::uint64_t address, QString stackName = {});
    ~HeartRatePeripheral();
    HeartRatePeripheral(const HeartRatePeripheral&) = delete;
    HeartRatePeripheral& operator=(const HeartRatePeripheral&) = delete;

    // Measurements in the characteristic's two forms (flags, value, and no
    // further field).
    static std::vector<std::uint8_t> EightBitMeasurement(std::uint8_t beatsPerMinute);
    static std::vector<std::uint8_t> SixteenBitMeasurement(std::uint16_t beatsPerMinute);

    bool Advertise(const QString& localName, int rssi = -60);
    // Queues one notification, sent by the belt's thread.
    void Notify(std::vector<std::uint8_t> measurement);
    // Waits until the belt's thread has sent everything queued; answers how
    // many of those notifications reached a link that listens.
    int Flush();

    Platform::SimulatedBleRadio& Radio() { return m_radio; }
    std::uint64_t Address() const { return m_gatt.Address(); }

private:
    void Run();

    Platform::SimulatedBleRadio& m_radio;
    GattPeripheral m_gatt;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<std::uint8_t>> m_pending;
    bool m_sending = false;
    bool m_stop = false;
    int m_delivered = 0;
    std::thread m_thread;
};

}  // namespace SimDevices

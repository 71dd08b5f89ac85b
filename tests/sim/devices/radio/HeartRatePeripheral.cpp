/*
 * Simulates a heart-rate belt that sends its measurements from a thread of its own. Notify queues
 * a measurement, Run passes the queued ones on in order through the inner GATT peripheral, and
 * Flush waits for that to finish and returns how many were heard. One condition variable serves
 * both directions, so each waiter checks its own predicate.
 */
#include "sim/devices/radio/HeartRatePeripheral.h"

#include <chrono>

namespace SimDevices {

namespace {

// Real time a flush may take before the test goes on and fails on what it
// finds; the belt's thread needs microseconds.
constexpr std::chrono::seconds BeltFlushLimit{10};

}  // namespace

// Run starts before the constructor returns, so the members it uses must be declared ahead of
// m_thread.
HeartRatePeripheral::HeartRatePeripheral(Platform::SimulatedBleRadio& radio, std::uint64_t address,
                                         QString stackName)
    : m_radio(radio),
      m_gatt(radio, address,
             {{Platform::BleUuidFromShort(HeartRateServiceNumber),
               {Platform::BleUuidFromShort(MeasurementCharacteristicNumber)}}},
             std::move(stackName)),
      m_thread([this] { Run(); })
{
}

HeartRatePeripheral::~HeartRatePeripheral()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Run checks this before the queue, so measurements still pending are dropped; call Flush
        // first if they matter.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::vector<std::uint8_t> HeartRatePeripheral::EightBitMeasurement(std::uint8_t beatsPerMinute)
{
    return {0x00, beatsPerMinute};
}

std::vector<std::uint8_t> HeartRatePeripheral::SixteenBitMeasurement(std::uint16_t beatsPerMinute)
{
    // Low byte first: 300 beats give 01 2C 01.
    return {0x01, static_cast<std::uint8_t>(beatsPerMinute & 0xFF), static_cast<std::uint8_t>(beatsPerMinute >> 8)};
}

bool HeartRatePeripheral::Advertise(const QString& localName, int rssi)
{
    return m_gatt.Advertise(localName, rssi);
}

void HeartRatePeripheral::Notify(std::vector<std::uint8_t> measurement)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(std::move(measurement));
    }
    m_changed.notify_all();
}

int HeartRatePeripheral::Flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough, as the last measurement may still be on its way. Called from a
    // receiver's callback, this would wait out the whole limit, because m_sending stays set until
    // that callback returns.
    m_changed.wait_for(lock, BeltFlushLimit, [this] { return m_pending.empty() && !m_sending; });
    const int delivered = m_delivered;
    // Each Flush counts from the previous one.
    m_delivered = 0;
    return delivered;
}

void HeartRatePeripheral::Run()
{
    const Platform::BleUuid characteristic = Platform::BleUuidFromShort(MeasurementCharacteristicNumber);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_pending.empty(); });
        if (m_stop)
            return;
        const std::vector<std::uint8_t> measurement = std::move(m_pending.front());
        m_pending.pop_front();
        m_sending = true;
        // Sent unlocked: the receiver's callbacks run on this thread.
        lock.unlock();
        const bool heard = m_gatt.Notify(characteristic, measurement);
        lock.lock();
        m_sending = false;
        if (heard)
            ++m_delivered;
        m_changed.notify_all();
    }
}

}  // namespace SimDevices

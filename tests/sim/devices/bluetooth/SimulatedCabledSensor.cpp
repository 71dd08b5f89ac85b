/*
 * Puts a simulated sensor behind a pair of USB bulk pipes. Host writes go through OnBulk straight
 * to the sensor, while Notify queues the sensor's packets for the IN branch of OnBulk to take out.
 * One mutex guards the queue, the counters and the records. One condition variable wakes both
 * sides, the reads waiting for a packet and the notifications waiting for a reader.
 */
#include "sim/devices/bluetooth/SimulatedCabledSensor.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Sim {

namespace {

constexpr std::uint8_t CableOutEndpoint = 0x03;
constexpr std::uint8_t CableInEndpoint = 0x82;
constexpr int CablePacketSize = 64;
constexpr std::uint8_t CableRequest = 0xFB;
constexpr std::uint16_t CableDetachIndex = 0x3300;
constexpr quint8 CableReadFlag = 0x80;
constexpr std::chrono::milliseconds QuietPipePeriod{10};
constexpr std::chrono::seconds DeliveryBound{2};

}  // namespace

SimulatedCabledSensor::SimulatedCabledSensor(SimulatedWirelessSensor& sensor, int productId)
    : m_sensor(sensor), m_productId(productId)
{
    m_sensor.AttachRadio(this);
}

SimulatedCabledSensor::~SimulatedCabledSensor()
{
    {
        // First, so that a notification waiting for the host ends.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_arrived.notify_all();
    }
    // The lock is released before this call, since a notification woken by m_closing needs the
    // mutex to leave its wait.
    m_sensor.AttachRadio(nullptr);
}

std::array<std::uint8_t, 18> SimulatedCabledSensor::Descriptor() const
{
    std::array<std::uint8_t, 18> descriptor{18, 1, 0x00, 0x02};
    descriptor[8] = 0x45;
    descriptor[9] = 0x09;
    // Low byte first: product 0x0102 is stored as 0x02, 0x01.
    descriptor[10] = std::uint8_t(m_productId & 0xFF);
    descriptor[11] = std::uint8_t(m_productId >> 8);
    return descriptor;
}

bool SimulatedCabledSensor::OnControlIn(std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t*, int, int& actual)
{
    actual = 0;
    return false;
}

bool SimulatedCabledSensor::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                         const std::uint8_t*, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vendorRequests.push_back({request, value, index});
    if (request == CableRequest && index == CableDetachIndex) {
        ++m_detachCount;
        m_arrived.notify_all();
    }
    return true;
}

bool SimulatedCabledSensor::OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual)
{
    actual = 0;
    if (endpoint == CableOutEndpoint) {
        if (length < 2)
            return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_outPackets.emplace_back(buffer, buffer + length);
        }
        actual = length;
        // m_mutex is free during this call, so that a Notify raised within it can take the mutex.
        // Service 0x02 and characteristic 0x01 give the identifier 0x4A000201. A packet with the
        // read flag is only recorded.
        if ((buffer[0] & CableReadFlag) == 0)
            m_sensor.Write(0x4A000000u | quint32(buffer[0]) << 8 | buffer[1], buffer + 2, length - 2);
        return true;
    }
    if (endpoint != CableInEndpoint)
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Comparing with a remembered count lets one detach end all reads waiting at that moment,
    // without failing reads that start later.
    const int detachCount = m_detachCount;
    ++m_readersWaiting;
    // Wakes Notify, for which a waiting reader and an empty queue mean that its packet has been
    // handled.
    m_arrived.notify_all();
    // A quiet pipe answers an empty packet now and then, so a host reader
    // that missed the detach request still sees its stop flag.
    m_arrived.wait_for(lock, QuietPipePeriod,
                       [&] { return !m_inPackets.empty() || m_detachCount != detachCount || m_closing; });
    --m_readersWaiting;
    // A queued packet is delivered even if a detach came as well. With none, a timeout succeeds
    // with actual at 0, and a detach or closing fails the read.
    if (m_inPackets.empty())
        return m_detachCount == detachCount && !m_closing;
    const std::vector<quint8> packet = std::move(m_inPackets.front());
    m_inPackets.pop_front();
    actual = std::min(length, int(packet.size()));
    std::memcpy(buffer, packet.data(), size_t(actual));
    return true;
}

void SimulatedCabledSensor::Notify(quint32 characteristicId, const quint8* bytes, int length)
{
    std::vector<quint8> packet{quint8((characteristicId >> 8) & 0xFF), quint8(characteristicId & 0xFF)};
    // At most 62 payload bytes fit behind the two header bytes; the rest is cut, and a negative
    // length counts as 0.
    packet.insert(packet.end(), bytes, bytes + std::clamp(length, 0, CablePacketSize - 2));
    std::unique_lock<std::mutex> lock(m_mutex);
    m_inPackets.push_back(std::move(packet));
    m_arrived.notify_all();
    // As over the radio, the notification is handled before the sensor goes
    // on (and, idle, moves the clock on): the host has taken it once its
    // reader asks for the next one. Bounded, for a host that stopped reading.
    m_arrived.wait_for(lock, DeliveryBound, [this] { return m_closing || (m_inPackets.empty() && m_readersWaiting > 0); });
}

std::vector<SimulatedCabledSensor::VendorOut> SimulatedCabledSensor::VendorRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vendorRequests;
}

std::vector<std::vector<quint8>> SimulatedCabledSensor::OutPackets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outPackets;
}

}  // namespace Sim

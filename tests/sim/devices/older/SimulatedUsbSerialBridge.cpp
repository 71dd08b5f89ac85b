/*
 * Plays the device side of a USB-serial adapter: control requests are logged and steer the line,
 * bulk transfers carry its bytes. A bulk write reaches the peer within the same call, and the
 * answer waits in one queue, behind any bytes from Deliver, until a bulk read drains it. One mutex
 * guards the log and the queue and is held while the peer runs, so a peer must not call back into
 * the bridge.
 */
#include "sim/devices/older/SimulatedUsbSerialBridge.h"

namespace SimDevices {

std::array<std::uint8_t, 18> SimulatedUsbSerialBridge::Descriptor() const
{
    std::array<std::uint8_t, 18> descriptor{18, 1};
    descriptor[8] = 0x45;
    descriptor[9] = 0x09;
    // Ids are little-endian: 00 01 reads 0x0100, product 256.
    descriptor[10] = 0x00;
    descriptor[11] = 0x01;
    return descriptor;
}

bool SimulatedUsbSerialBridge::OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t,
                                           std::uint8_t* buffer, int length, int& actual)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Logged before the check, so refused requests appear in Requests too.
    m_requests.push_back({request, value});
    if (request != 0x17 || length < 4)
        return false;
    // With pendingStatusReads at 2, two reads report 1 in byte 2 and the third reports 0.
    const bool pending = pendingStatusReads.load() > 0;
    if (pending)
        pendingStatusReads.fetch_sub(1);
    buffer[0] = 0;
    buffer[1] = 0;
    buffer[2] = pending ? 1 : 0;
    buffer[3] = 0;
    actual = 4;
    return true;
}

bool SimulatedUsbSerialBridge::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t,
                                            const std::uint8_t*, int)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back({request, value});
    if (request == 0x19 && value == 1)
        m_toHost.clear();
    if (m_peer != nullptr && request == 0x11)
        m_peer->OnLineRate(value);
    // The value is a divisor here: 3 gives 750000 / 3 = 250000. Zero is skipped because it cannot
    // divide.
    if (m_peer != nullptr && request == 0x12 && value != 0)
        m_peer->OnLineRate(0xB71B0 / value);
    return true;
}

bool SimulatedUsbSerialBridge::OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    actual = 0;
    if (endpoint == 0x02) {
        if (m_peer != nullptr) {
            const std::vector<std::uint8_t> answer = m_peer->Receive(buffer, length);
            m_toHost.insert(m_toHost.end(), answer.begin(), answer.end());
        }
        // The write counts as fully taken even with no peer.
        actual = length;
        return true;
    }
    if (endpoint != 0x82 || failReads.load())
        return false;
    while (actual < length && !m_toHost.empty()) {
        buffer[actual++] = m_toHost.front();
        m_toHost.pop_front();
    }
    // An empty queue is a success with actual 0; the read does not wait.
    return true;
}

void SimulatedUsbSerialBridge::Deliver(const std::vector<std::uint8_t>& bytes)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_toHost.insert(m_toHost.end(), bytes.begin(), bytes.end());
}

std::vector<SimulatedUsbSerialBridge::Request> SimulatedUsbSerialBridge::Requests() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::size_t SimulatedUsbSerialBridge::Undelivered() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_toHost.size();
}

}  // namespace SimDevices

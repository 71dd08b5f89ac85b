#include "sim/devices/older/SimulatedKv710.h"

#include <algorithm>
#include <cstring>

namespace SimDevices {
namespace {

constexpr int kCdbLength = 6;
constexpr std::uint8_t kSerialInquiry = 0x01;

// The data phase to the device that the block announces (the
// configuration), in bytes.
int DataToDevice(const std::vector<std::uint8_t>& cdb)
{
    return cdb[0] == 0x0A ? cdb[4] : 0;
}

}  // namespace

std::vector<std::uint8_t> SimulatedKv710::InquiryReply() const
{
    std::vector<std::uint8_t> reply(36, 0);
    const char vendor[] = "QUARVO";
    const char product[] = "Kv710 Interface";
    std::memcpy(reply.data() + 8, vendor, sizeof vendor - 1);
    std::memcpy(reply.data() + 16, product, sizeof product - 1);
    reply[32] = inquiryMarker;
    reply[33] = '1';
    reply[34] = '.';
    reply[35] = '2';
    return reply;
}

void SimulatedKv710::Execute(const Command& command)
{
    m_commands.push_back(command);
    if (command.cdb[0] == 0x02)
        m_streaming = true;
    if (command.cdb[0] == 0x05)
        m_streaming = false;
}

std::vector<std::uint8_t> SimulatedKv710::Receive(const std::uint8_t* bytes, int length)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::uint8_t> reply;
    m_pending.insert(m_pending.end(), bytes, bytes + length);
    while (!m_pending.empty()) {
        if (m_pending[0] == kSerialInquiry) {
            m_pending.erase(m_pending.begin());
            m_commands.push_back({{0x12}, {}});
            const std::vector<std::uint8_t> inquiry = InquiryReply();
            reply.insert(reply.end(), inquiry.begin(), inquiry.end());
            continue;
        }
        if (int(m_pending.size()) < kCdbLength)
            break;
        const std::vector<std::uint8_t> cdb(m_pending.begin(), m_pending.begin() + kCdbLength);
        const int data = DataToDevice(cdb);
        if (int(m_pending.size()) < kCdbLength + data)
            break;
        Command command{cdb, std::vector<std::uint8_t>(m_pending.begin() + kCdbLength,
                                                       m_pending.begin() + kCdbLength + data)};
        m_pending.erase(m_pending.begin(), m_pending.begin() + kCdbLength + data);
        Execute(command);
        if (data > 0)
            reply.push_back(status);
        if (cdb[0] == 0x08 && cdb[1] == 0x20)
            reply.insert(reply.end(), singleReading.begin(), singleReading.end());
    }
    if (m_streaming) {
        reply.insert(reply.end(), m_stream.begin(), m_stream.end());
        m_stream.clear();
    }
    return reply;
}

std::array<std::uint8_t, 18> SimulatedKv710::Descriptor() const
{
    std::array<std::uint8_t, 18> descriptor{18, 1};
    descriptor[8] = 0x45;
    descriptor[9] = 0x09;
    descriptor[10] = 0x09;
    return descriptor;
}

bool SimulatedKv710::OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                 std::uint8_t* buffer, int length, int& actual)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back({request, value, index});
    std::vector<std::uint8_t> reply;
    if (request == 0x12)
        reply = InquiryReply();
    else if (request == 0x08 && value == 0x0020)
        reply = singleReading;
    else
        return false;
    actual = std::min(length, int(reply.size()));
    std::memcpy(buffer, reply.data(), std::size_t(actual));
    return true;
}

bool SimulatedKv710::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                  const std::uint8_t* data, int length)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back({request, value, index});
    const std::vector<std::uint8_t> cdb{request, std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(index),
                                        std::uint8_t(index >> 8), 0};
    Execute({cdb, std::vector<std::uint8_t>(data, data + length)});
    return true;
}

bool SimulatedKv710::OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    actual = 0;
    if (endpoint != 0x82 || failBulk)
        return false;
    while (actual < length && !m_stream.empty()) {
        buffer[actual++] = m_stream.front();
        m_stream.pop_front();
    }
    return true;
}

void SimulatedKv710::QueueStream(const std::vector<std::uint8_t>& bytes)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stream.insert(m_stream.end(), bytes.begin(), bytes.end());
}

std::vector<SimulatedKv710::Command> SimulatedKv710::Commands() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

std::vector<SimulatedKv710::Request> SimulatedKv710::Requests() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::size_t SimulatedKv710::StreamLeft() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_stream.size();
}

bool SimulatedKv710::IsStreaming() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_streaming;
}

}  // namespace SimDevices

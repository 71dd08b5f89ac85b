/*
 * Answers tunnelled USB requests packet by packet and keeps a record of them for a test. A SETUP
 * opens a request: an IN request is answered at once with its data and a STATUS, while an OUT
 * request collects data until its length is reached. The IN bytes stay in m_inBytes until the next
 * IN request, so a RESEND can cut the same packets again.
 */
#include "sim/devices/bluetooth/SimulatedUsbTunnel.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace Sim {

namespace {

constexpr quint8 TunnelSetup = 0x51;
constexpr quint8 TunnelOut = 0x52;
constexpr quint8 TunnelIn = 0x53;
constexpr quint8 TunnelStatus = 0x54;
constexpr quint8 TunnelResend = 0x55;
constexpr int SetupLength = 9;
constexpr quint8 RequestTypeIn = 0xC0;

}  // namespace

bool SimulatedUsbTunnel::Carries(quint8 code)
{
    return code == TunnelSetup || code == TunnelOut || code == TunnelResend;
}

SimulatedUsbTunnel::Packets SimulatedUsbTunnel::Receive(const std::vector<quint8>& packet)
{
    // Held for the whole call; AnswerIn, InPacket and Status rely on it and take no lock
    // themselves.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (packet.empty())
        return {};
    if (packet[0] == TunnelSetup && int(packet.size()) >= SetupLength) {
        Request request;
        request.requestType = packet[1];
        request.request = packet[2];
        request.value = qFromLittleEndian<quint16>(packet.data() + 3);
        request.index = qFromLittleEndian<quint16>(packet.data() + 5);
        request.length = qFromLittleEndian<quint16>(packet.data() + 7);
        m_requests.push_back(request);
        if (request.requestType == RequestTypeIn)
            return AnswerIn(request);
        // An OUT request without data is complete already; otherwise the STATUS waits for the OUT
        // packets.
        return request.length == 0 ? Packets{Status(0)} : Packets{};
    }
    if (packet[0] == TunnelOut && packet.size() >= 2 && !m_requests.empty()) {
        // OUT data belongs to the latest SETUP. The byte after the code is skipped.
        Request& request = m_requests.back();
        request.data.insert(request.data.end(), packet.begin() + 2, packet.end());
        request.outPacketSizes.push_back(int(packet.size()) - 2);
        // With a length of 30 and parts of 18 and 12 bytes, only the second part brings a STATUS,
        // with 30.
        return int(request.data.size()) >= request.length ? Packets{Status(int(request.data.size()))} : Packets{};
    }
    if (packet[0] == TunnelResend) {
        m_resends.push_back(packet);
        Packets answer;
        // Each byte after the code is the number of an IN packet to send again. Losses set by a
        // test do not apply here.
        for (size_t at = 1; at < packet.size(); ++at)
            answer.push_back(InPacket(packet[at]));
        answer.push_back(Status(int(m_inBytes.size())));
        return answer;
    }
    return {};
}

SimulatedUsbTunnel::Packets SimulatedUsbTunnel::AnswerIn(const Request& request)
{
    const auto found = m_answers.find(request.request);
    m_inBytes = found == m_answers.end() ? std::vector<quint8>() : found->second;
    // Cuts the answer to the length the host asked for; a shorter one stays short.
    m_inBytes.resize(std::min<size_t>(m_inBytes.size(), size_t(request.length)));
    const int chunk = m_packetSize - 2;
    Packets answer;
    // Packets of 20 bytes carry 18 of data, so 40 bytes go out as 18, 18 and 4.
    for (int number = 0; number * chunk < int(m_inBytes.size()); ++number) {
        // The erase uses up the loss, so the same number gets through next time.
        if (m_losing.erase(number) == 0)
            answer.push_back(InPacket(number));
    }
    // Strays are not used up: each later IN request gets them again.
    for (const auto& [number, count] : m_strays) {
        std::vector<quint8> stray{TunnelIn, quint8(number)};
        stray.resize(size_t(2 + count), 0xEE);
        answer.push_back(stray);
    }
    answer.push_back(Status(int(m_inBytes.size())));
    return answer;
}

std::vector<quint8> SimulatedUsbTunnel::InPacket(int number) const
{
    const int chunk = m_packetSize - 2;
    // A number past the end gives a packet with its two header bytes and no data.
    const int from = std::min(number * chunk, int(m_inBytes.size()));
    const int to = std::min(from + chunk, int(m_inBytes.size()));
    std::vector<quint8> packet{TunnelIn, quint8(number)};
    packet.insert(packet.end(), m_inBytes.begin() + from, m_inBytes.begin() + to);
    return packet;
}

std::vector<quint8> SimulatedUsbTunnel::Status(int actual) const
{
    // An empty packet stands for none; the sensor skips it when sending.
    if (m_silent)
        return {};
    return {TunnelStatus, quint8(m_status), quint8(actual & 0xFF), quint8((actual >> 8) & 0xFF)};
}

void SimulatedUsbTunnel::SetInAnswer(int request, std::vector<quint8> bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[request] = std::move(bytes);
}

void SimulatedUsbTunnel::SetStatus(int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = status;
}

void SimulatedUsbTunnel::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

void SimulatedUsbTunnel::SetPacketSize(int size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_packetSize = size;
}

void SimulatedUsbTunnel::LoseInPacketOnce(int number)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_losing.insert(number);
}

void SimulatedUsbTunnel::AddStrayInPacket(int number, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strays.emplace_back(number, count);
}

std::vector<SimulatedUsbTunnel::Request> SimulatedUsbTunnel::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

SimulatedUsbTunnel::Packets SimulatedUsbTunnel::Resends() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_resends;
}

}  // namespace Sim

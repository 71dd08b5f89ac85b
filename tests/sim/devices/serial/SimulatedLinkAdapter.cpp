#include "sim/devices/serial/SimulatedLinkAdapter.h"

#include "sim/devices/serial/RealTimeWait.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kLinkAdapterPollMs = 2;
// The host frame: 55 00 Lh Ll, lingo, command, counter, 00 01, then the
// request packet at byte 10; 24 bytes without data.
constexpr int kHostFrameOverhead = 24;

std::uint16_t LinkAdapterLittleEndian(const QByteArray& bytes, int at)
{
    return static_cast<std::uint16_t>(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

}  // namespace

SimulatedLinkAdapter::~SimulatedLinkAdapter()
{
    HangUp();
}

void SimulatedLinkAdapter::Attach(int descriptor)
{
    m_descriptor = descriptor;
    m_server = std::thread([this] { Serve(); });
}

void SimulatedLinkAdapter::HangUp()
{
    m_stop = true;
    if (m_server.joinable())
        m_server.join();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

void SimulatedLinkAdapter::SetAnswer(std::uint8_t code, const QByteArray& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[code] = data;
}

void SimulatedLinkAdapter::Ignore(std::uint8_t code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ignored.insert(code);
}

QByteArray SimulatedLinkAdapter::PacketFrame(std::uint8_t flags, std::uint8_t code, const QByteArray& data)
{
    QByteArray packet("\xAF\x78\xE6", 3);
    packet.append(char(flags)).append(char(code));
    packet.append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
    for (int parameter = 0; parameter < 2 * (flags & 7); ++parameter)
        packet.append('\0');
    packet.append('\0');  // header checksum, which the host ignores
    packet.append(data);
    packet.append('\0');  // data checksum, likewise
    QByteArray payload("\x00\x42\x00\x01\x00\x01", 6);
    payload.append(packet);
    QByteArray frame;
    frame.append('\x55').append('\0').append(char(payload.size() >> 8)).append(char(payload.size() & 0xFF));
    frame.append(payload);
    unsigned sum = 0;
    for (int i = 1; i < frame.size(); ++i)
        sum += std::uint8_t(frame[i]);
    frame.append(char((0x100 - (sum & 0xFF)) & 0xFF));
    return frame;
}

bool SimulatedLinkAdapter::SendStream(const QByteArray& data)
{
    return SendRaw(PacketFrame(0x42, 0x08, data));
}

bool SimulatedLinkAdapter::SendRaw(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    return m_descriptor >= 0 && ::send(m_descriptor, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) ==
                                    ssize_t(bytes.size());
}

std::vector<SimulatedLinkAdapter::Request> SimulatedLinkAdapter::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool SimulatedLinkAdapter::WaitForRequests(std::size_t count, int timeoutMs) const
{
    return SimDevices::WaitInRealTime([&] { return Requests().size() >= count; }, timeoutMs);
}

void SimulatedLinkAdapter::Serve()
{
    while (!m_stop) {
        pollfd entry{m_descriptor, POLLIN, 0};
        if (::poll(&entry, 1, kLinkAdapterPollMs) <= 0 || (entry.revents & POLLIN) == 0)
            continue;
        char bytes[512];
        const ssize_t got = ::read(m_descriptor, bytes, sizeof bytes);
        if (got <= 0)
            return;
        m_pending.append(bytes, int(got));
        TakeFrames();
    }
}

void SimulatedLinkAdapter::TakeFrames()
{
    for (;;) {
        const int sync = m_pending.indexOf('\x55');
        if (sync < 0) {
            m_pending.clear();
            return;
        }
        m_pending.remove(0, sync);
        if (m_pending.size() < 4)
            return;
        const int total = (std::uint8_t(m_pending[2]) << 8 | std::uint8_t(m_pending[3])) + 5;
        if (total < kHostFrameOverhead) {
            m_pending.remove(0, 1);
            continue;
        }
        if (m_pending.size() < total)
            return;
        const QByteArray frame = m_pending.left(total);
        m_pending.remove(0, total);
        Request request;
        request.counter = std::uint8_t(frame[6]) << 8 | std::uint8_t(frame[7]);
        request.flags = std::uint8_t(frame[13]);
        request.code = std::uint8_t(frame[14]);
        request.length = LinkAdapterLittleEndian(frame, 15);
        request.value = LinkAdapterLittleEndian(frame, 17);
        request.index = LinkAdapterLittleEndian(frame, 19);
        request.data = frame.mid(22, total - kHostFrameOverhead);
        Answer(request);
    }
}

void SimulatedLinkAdapter::Answer(const Request& request)
{
    QByteArray data;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        if (m_ignored.count(request.code) != 0)
            return;
        if (request.IsIn())
            data = m_answers[request.code].left(request.length);
    }
    SendRaw(PacketFrame(0x02, request.code, data));
}

#include "hardware/bluetooth/protocol/UsbTunnel.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/clock/ClockWaits.h"

namespace {

constexpr quint8 RequestTypeIn = 0xC0;
constexpr quint8 RequestTypeOut = 0x40;
constexpr int StatusLength = 4;
constexpr int InHeaderLength = 2;
constexpr int StatusTimeoutMs = 1000;

}  // namespace

UsbTunnel::UsbTunnel(PacketWriter writer) : m_writer(std::move(writer)) {}

bool UsbTunnel::WriteSetup(quint8 requestType, quint8 request, quint16 value, quint16 index, int length)
{
    std::array<quint8, SetupLength> setup{SetupPacket, requestType, request};
    qToLittleEndian<quint16>(value, setup.data() + 3);
    qToLittleEndian<quint16>(index, setup.data() + 5);
    qToLittleEndian<quint16>(quint16(length), setup.data() + 7);
    return m_writer(setup.data(), SetupLength);
}

int UsbTunnel::RequestIn(quint8 request, quint16 value, quint16 index, quint8* buffer, int length, int* actual)
{
    length = buffer == nullptr ? 0 : std::clamp(length, 0, 0xFFFF);
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_direction = Direction::In;
        m_destination = buffer;
        m_expected = length;
        m_actual = 0;
        m_status = -1;
        m_done = false;
        m_received.reset();
    }
    if (!WriteSetup(RequestTypeIn, request, value, index, length))
        return Finish(0, actual);
    return Finish(length + StatusTimeoutMs, actual);
}

int UsbTunnel::RequestOut(quint8 request, quint16 value, quint16 index, const quint8* data, int length)
{
    length = data == nullptr ? 0 : std::clamp(length, 0, 0xFFFF);
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_direction = Direction::Out;
        m_destination = nullptr;
        m_actual = 0;
        m_status = -1;
        m_done = false;
    }
    if (!WriteSetup(RequestTypeOut, request, value, index, length))
        return Finish(0, nullptr);
    std::array<quint8, 2 + OutDataBytes> packet{OutPacket};
    for (int offset = 0, number = 0; offset < length; offset += OutDataBytes, ++number) {
        const int count = std::min(OutDataBytes, length - offset);
        packet[1] = quint8(number);
        std::memcpy(packet.data() + 2, data + offset, size_t(count));
        if (!m_writer(packet.data(), 2 + count))
            return Finish(0, nullptr);
    }
    return Finish(StatusTimeoutMs, nullptr);
}

int UsbTunnel::Finish(int timeoutMs, int* actual)
{
    std::unique_lock<std::mutex> locker(m_mutex);
    if (timeoutMs > 0)
        Platform::WaitOnCondition(m_completed, locker, timeoutMs, [this] { return m_done; });
    // A status that only led to a RESEND did not deliver the data: the
    // request failed as if no status had come, so the caller retries.
    const int result = m_done ? m_status : -1;
    if (actual != nullptr)
        *actual = m_done ? m_actual : 0;
    // Late packets must not reach a buffer the caller has taken back.
    m_direction = Direction::None;
    m_destination = nullptr;
    return result;
}

void UsbTunnel::OnInData(const quint8* bytes, int length, int chunk)
{
    const int count = length - InHeaderLength;
    if (bytes == nullptr || count <= 0 || chunk <= 0)
        return;
    const int number = bytes[1];
    const int offset = number * chunk;
    std::lock_guard<std::mutex> locker(m_mutex);
    if (m_direction != Direction::In || m_destination == nullptr || offset + count > m_expected)
        return;
    std::memcpy(m_destination + offset, bytes + InHeaderLength, size_t(count));
    m_received.set(size_t(number));
}

void UsbTunnel::OnStatus(const quint8* bytes, int length, int chunk)
{
    if (bytes == nullptr || length < StatusLength)
        return;
    const int status = bytes[1];
    const int reported = qFromLittleEndian<quint16>(bytes + 2);
    std::vector<quint8> resend{ResendPacket};
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (m_direction == Direction::None || m_done)
            return;
        m_status = status;
        // Only an IN request has data packets to miss.
        if (m_direction == Direction::In && chunk > 0) {
            const int packets = std::min((reported + chunk - 1) / chunk, MostInPackets);
            for (int number = 0; number < packets && int(resend.size()) <= MostResent; ++number)
                if (!m_received.test(size_t(number)))
                    resend.push_back(quint8(number));
        }
        if (resend.size() == 1) {
            m_actual = m_direction == Direction::In ? std::min(reported, m_expected) : reported;
            m_done = true;
            m_completed.notify_all();
            return;
        }
    }
    m_writer(resend.data(), int(resend.size()));
}

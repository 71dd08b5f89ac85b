#include "hardware/wired/sensorbus/QuadrinTunnel.h"

#include <QtCore/QtEndian>

namespace QuadrinTunnel {

void WriteHeader(const Header& header, std::uint8_t (&bytes)[kHeaderBytes])
{
    qToLittleEndian<quint16>(kHeaderSignature, bytes);
    qToLittleEndian<quint16>(header.sequence, bytes + 2);
    bytes[4] = header.type;
    bytes[5] = header.request;
    qToLittleEndian<quint16>(header.value, bytes + 6);
    qToLittleEndian<quint16>(header.index, bytes + 8);
    qToLittleEndian<quint16>(header.length, bytes + 10);
}

bool ReadHeader(const std::uint8_t* bytes, int count, Header& header)
{
    if (count < kHeaderBytes || qFromLittleEndian<quint16>(bytes) != kHeaderSignature)
        return false;
    header.sequence = qFromLittleEndian<quint16>(bytes + 2);
    header.type = bytes[4];
    header.request = bytes[5];
    header.value = qFromLittleEndian<quint16>(bytes + 6);
    header.index = qFromLittleEndian<quint16>(bytes + 8);
    header.length = qFromLittleEndian<quint16>(bytes + 10);
    return true;
}

void WriteReply(const Reply& reply, std::uint8_t (&bytes)[kReplyBytes])
{
    qToLittleEndian<quint16>(kReplySignature, bytes);
    qToLittleEndian<quint16>(0, bytes + 2);
    qToLittleEndian<quint16>(reply.length, bytes + 4);
    qToLittleEndian<quint16>(reply.status, bytes + 6);
}

bool ReadReply(const std::uint8_t* bytes, int count, Reply& reply)
{
    if (count != kReplyBytes || qFromLittleEndian<quint16>(bytes) != kReplySignature)
        return false;
    reply.length = qFromLittleEndian<quint16>(bytes + 4);
    reply.status = qFromLittleEndian<quint16>(bytes + 6);
    return true;
}

}  // namespace QuadrinTunnel

std::uint16_t QuadrinSequenceCounter::Take()
{
    std::uint16_t last = m_last.load(std::memory_order_relaxed);
    std::uint16_t next = 0;
    do {
        next = m_skipZero ? std::uint16_t(last == 0xFFFF ? 1 : last + 1) : std::uint16_t(last + 1);
    } while (!m_last.compare_exchange_weak(last, next, std::memory_order_relaxed));
    return m_skipZero ? next : last;
}

QuadrinSequenceCounter& QuadrinSequenceCounter::TunnelIn()
{
    static QuadrinSequenceCounter counter(false, 0);
    return counter;
}

QuadrinSequenceCounter& QuadrinSequenceCounter::TunnelOut()
{
    static QuadrinSequenceCounter counter(false, 0);
    return counter;
}

QuadrinSequenceCounter& QuadrinSequenceCounter::FileOpen()
{
    static QuadrinSequenceCounter counter(true, 0);
    return counter;
}

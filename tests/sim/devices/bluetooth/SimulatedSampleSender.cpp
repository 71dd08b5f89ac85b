/*
 * Cuts a run of samples into numbered packets and settles while queueing which first transmissions
 * get lost, doubled or delayed. SendNext then plays the queue one entry at a time and stores each
 * packet under its sequence number, where OnAcknowledgement finds it for resending. Once the queue
 * is empty, PollIfOutstanding sends a bare header to draw the next acknowledgement.
 */
#include "sim/devices/bluetooth/SimulatedSampleSender.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace Sim {

namespace {
constexpr quint8 RetransmissionBit = 0x80;
constexpr int SequenceMask = 31;
}  // namespace

void SimulatedSampleSender::Reset()
{
    m_queue.clear();
    m_held.clear();
    for (auto& entry : m_history)
        entry.clear();
    m_nextSequence = 0;
    // One before sequence 0, so an acknowledgement naming 31 before anything was sent counts as
    // complete.
    m_lastSent = SequenceMask;
    m_outstanding = false;
}

void SimulatedSampleSender::Queue(const quint8* samples, int count, int bytesPerPacket, const StreamFaults& faults)
{
    m_faults = faults;
    // Seeding for each run makes the same seed and input give the same faults.
    m_random.seed(faults.seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<Queued> packets;
    for (int offset = 0; offset < count; offset += bytesPerPacket) {
        Queued entry;
        entry.packet = {quint8(m_nextSequence)};
        entry.packet.insert(entry.packet.end(), samples + offset, samples + std::min(count, offset + bytesPerPacket));
        // The index counts packets of this call, not sequence numbers. A listed packet draws no
        // random number.
        entry.lost = faults.lostPackets.count(int(packets.size())) != 0 || chance(m_random) < faults.lossRate;
        m_nextSequence = (m_nextSequence + 1) & SequenceMask;
        packets.push_back(std::move(entry));
    }
    // The last packet is never late, as no later one would release it.
    for (size_t index = 0; index + 1 < packets.size(); ++index)
        packets[index].late = !packets[index].lost && chance(m_random) < faults.reorderRate;
    for (Queued& entry : packets) {
        const bool twice = !entry.lost && chance(m_random) < faults.duplicateRate;
        if (twice)
            m_queue.push_back(entry);
        m_queue.push_back(std::move(entry));
    }
}

bool SimulatedSampleSender::Lose()
{
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    return chance(m_random) < m_faults.lossRate;
}

void SimulatedSampleSender::Transmit1(const std::vector<quint8>& packet, const Transmit& transmit)
{
    ++m_packetsSent;
    m_outstanding = true;
    transmit(packet);
}

bool SimulatedSampleSender::SendNext(const Transmit& transmit)
{
    if (m_queue.empty())
        return false;
    const Queued entry = std::move(m_queue.front());
    m_queue.pop_front();
    const int sequence = entry.packet[0] & SequenceMask;
    // Stored even when lost or late, so that the host can ask for it.
    m_history[size_t(sequence)] = entry.packet;
    m_lastSent = sequence;
    m_outstanding = true;
    // Taken out before this packet may be held in turn. If 4 is late and 5 is not, 5 goes out
    // first, then 4.
    std::vector<quint8> held = std::move(m_held);
    m_held.clear();
    if (entry.late)
        m_held = entry.packet;
    else if (!entry.lost)
        Transmit1(entry.packet, transmit);
    if (!held.empty())
        Transmit1(held, transmit);
    return true;
}

void SimulatedSampleSender::OnAcknowledgement(const quint8* bytes, int length, const Transmit& transmit)
{
    if (length < 5)
        return;
    const quint32 missing = qFromLittleEndian<quint32>(bytes);
    const int lastReceived = bytes[4] & SequenceMask;
    // Even a resend the air loses leaves something to ask about.
    m_outstanding = true;
    // Bit n stands for sequence n: a mask of 5 resends 0 and 2.
    for (int sequence = 0; sequence < Window; ++sequence) {
        if (!(missing & (quint32(1) << sequence)) || m_history[size_t(sequence)].empty())
            continue;
        std::vector<quint8> packet = m_history[size_t(sequence)];
        packet[0] = quint8(packet[0] | RetransmissionBit);
        ++m_retransmissions;
        if (!Lose())
            Transmit1(packet, transmit);
    }
    if (missing != 0 || !m_queue.empty())
        return;
    // The host has all up to lastReceived; what follows is new to it and is
    // sent again as it first was.
    if (lastReceived == m_lastSent) {
        m_outstanding = false;
        return;
    }
    // Walks round the ring: with 30 received and 1 sent last, it resends 31, 0 and 1.
    for (int sequence = (lastReceived + 1) & SequenceMask;; sequence = (sequence + 1) & SequenceMask) {
        ++m_retransmissions;
        if (!Lose())
            Transmit1(m_history[size_t(sequence)], transmit);
        if (sequence == m_lastSent)
            break;
    }
}

bool SimulatedSampleSender::PollIfOutstanding(const Transmit& transmit)
{
    if (!m_outstanding || !m_queue.empty())
        return false;
    // Cleared so that one header goes out per acknowledgement. Transmit1 would set the flag again.
    m_outstanding = false;
    ++m_packetsSent;
    transmit({quint8(m_lastSent)});
    return true;
}

}  // namespace Sim

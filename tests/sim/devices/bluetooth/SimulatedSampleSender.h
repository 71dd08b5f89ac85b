#pragma once

#include <QtCore/QtGlobal>

#include <array>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace Sim {

// What goes wrong on the air while a channel streams.
struct StreamFaults {
    // Chances per packet of losing it (retransmissions too), of sending it
    // twice and of sending it after the next one.
    double lossRate = 0.0;
    double duplicateRate = 0.0;
    double reorderRate = 0.0;
    // First transmissions lost for sure, by packet index in the run.
    std::set<int> lostPackets;
    unsigned seed = 1;
};

// The device side of one channel's sample stream: cuts sample bytes into
// packets [sequence][bytes], keeps the last 32 for retransmission, answers
// acknowledgements by resending what they report missing (header bit 7 set)
// and what came after the last packet the host saw, and asks for an
// acknowledgement with a header alone while the host may still miss some.
class SimulatedSampleSender {
public:
    using Transmit = std::function<void(const std::vector<quint8>& packet)>;

    // Queues the packets of a run; the first packet after Reset carries 0.
    void Queue(const quint8* samples, int count, int bytesPerPacket, const StreamFaults& faults);
    void Reset();
    // Sends the next queued packet; false when none is left.
    bool SendNext(const Transmit& transmit);
    void OnAcknowledgement(const quint8* bytes, int length, const Transmit& transmit);
    // Sends a header alone when the host may miss packets; false when
    // nothing is outstanding.
    bool PollIfOutstanding(const Transmit& transmit);

    int PacketsSent() const { return m_packetsSent; }
    int Retransmissions() const { return m_retransmissions; }

private:
    static constexpr int Window = 32;
    void Transmit1(const std::vector<quint8>& packet, const Transmit& transmit);
    bool Lose();

    struct Queued {
        std::vector<quint8> packet;
        // The air loses this first transmission.
        bool lost = false;
        // The air delivers it after the next one.
        bool late = false;
    };
    std::deque<Queued> m_queue;
    std::array<std::vector<quint8>, Window> m_history;
    // A late packet the air still holds.
    std::vector<quint8> m_held;
    int m_nextSequence = 0;
    int m_lastSent = Window - 1;
    // Every packet since the last complete acknowledgement arrived.
    bool m_outstanding = false;
    StreamFaults m_faults;
    std::mt19937 m_random{1};
    int m_packetsSent = 0;
    int m_retransmissions = 0;
};

}  // namespace Sim

#pragma once

#include <QtCore/QtGlobal>

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace Sim {

// A wireless sensor's end of tunnelled USB vendor requests: takes the
// host's SETUP (0x51), OUT data (0x52) and RESEND (0x55) packets and answers
// with IN data packets (0x53) and a STATUS (0x54), with the faults a test
// asks for. Called on the sensor's thread.
class SimulatedUsbTunnel {
public:
    struct Request {
        int requestType = 0;
        int request = 0;
        int value = 0;
        int index = 0;
        int length = 0;
        // The OUT data the host sent.
        std::vector<quint8> data;
        // The data bytes of each OUT packet, in order.
        std::vector<int> outPacketSizes;
    };
    using Packets = std::vector<std::vector<quint8>>;

    static bool Carries(quint8 code);
    // What the sensor sends back for one host packet.
    Packets Receive(const std::vector<quint8>& packet);

    // --- Behaviour ------------------------------------------------------------

    // The bytes an IN request with this request code answers.
    void SetInAnswer(int request, std::vector<quint8> bytes);
    // The status of every STATUS packet (0 success).
    void SetStatus(int status);
    // Send no STATUS at all.
    void SetSilent(bool silent);
    // The device's packet size (its IN packets carry size - 2 bytes).
    void SetPacketSize(int size);
    // The first sending of IN packet n is lost.
    void LoseInPacketOnce(int number);
    // Before the STATUS of an IN request, one more packet with this number
    // and count data bytes.
    void AddStrayInPacket(int number, int count);

    // --- What the host did ------------------------------------------------------

    std::vector<Request> Requests() const;
    Packets Resends() const;

private:
    Packets AnswerIn(const Request& request);
    std::vector<quint8> InPacket(int number) const;
    std::vector<quint8> Status(int actual) const;

    mutable std::mutex m_mutex;
    std::map<int, std::vector<quint8>> m_answers;
    int m_status = 0;
    bool m_silent = false;
    int m_packetSize = 20;
    std::set<int> m_losing;
    std::vector<std::pair<int, int>> m_strays;

    std::vector<Request> m_requests;
    Packets m_resends;
    // The open request's IN bytes, for resending.
    std::vector<quint8> m_inBytes;
};

}  // namespace Sim

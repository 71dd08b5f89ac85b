#pragma once

#include <QtCore/QByteArray>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// A wireless link adapter at the far end of a classic Bluetooth link (a
// socket of the simulated classic radio): it reads the host's iAP request
// frames and answers each with a response packet, the IN requests with the
// data set for their code (cut to the length asked), the OUT requests with
// none. Requests it is told to ignore get no answer. It can send stream data
// on its own and any raw bytes.
class SimulatedLinkAdapter {
public:
    struct Request {
        std::uint8_t flags = 0;
        std::uint8_t code = 0;
        std::uint16_t length = 0;
        std::uint16_t value = 0;
        std::uint16_t index = 0;
        int counter = 0;
        QByteArray data;
        bool IsIn() const { return (flags & 0x80) != 0; }
    };

    SimulatedLinkAdapter() = default;
    ~SimulatedLinkAdapter();
    SimulatedLinkAdapter(const SimulatedLinkAdapter&) = delete;
    SimulatedLinkAdapter& operator=(const SimulatedLinkAdapter&) = delete;

    // Serves the link's far end, which it then owns.
    void Attach(int descriptor);
    // Closes its end of the link.
    void HangUp();

    void SetAnswer(std::uint8_t code, const QByteArray& data);
    void Ignore(std::uint8_t code);

    // A stream-data packet (request 0x08 on the adapter's own initiative).
    bool SendStream(const QByteArray& data);
    bool SendRaw(const QByteArray& bytes);
    // The long-form frame of one request packet the adapter sends.
    static QByteArray PacketFrame(std::uint8_t flags, std::uint8_t code, const QByteArray& data);

    std::vector<Request> Requests() const;
    // Blocks (for real, at most timeoutMs) until count requests came.
    bool WaitForRequests(std::size_t count, int timeoutMs) const;

private:
    void Serve();
    void TakeFrames();
    void Answer(const Request& request);

    int m_descriptor = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_server;
    mutable std::mutex m_mutex;
    std::mutex m_writeMutex;
    QByteArray m_pending;
    std::map<std::uint8_t, QByteArray> m_answers;
    std::set<std::uint8_t> m_ignored;
    std::vector<Request> m_requests;
};

#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <deque>
#include <vector>

#include "hardware/wired/ISerialPort.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/older/SimulatedSerialPeer.h"

namespace OlderTestSupport {

// A serial line in memory with a simulated peer at its far end: what the
// host writes goes to the peer at once and its answer waits to be read. A
// read that finds fewer bytes than asked moves the simulated clock on by
// its time-out, and every byte moved takes its time at the configured baud
// rate (10 bit times), so waits and transfer times are counted, not slept.
class FakeSerialLine final : public ISerialPort {
public:
    FakeSerialLine(SimDevices::SimulatedSerialPeer* peer, Platform::SimulatedClock& clock)
        : m_peer(peer), m_clock(clock)
    {
    }

    QString GetDeviceIdentifier() const override { return QStringLiteral("COM7"); }
    bool Configure(int baud, int parity, int dataBits, int stopBits) override
    {
        log.append(QStringLiteral("Configure %1 %2 %3 %4").arg(baud).arg(parity).arg(dataBits).arg(stopBits));
        m_baud = baud;
        if (m_peer != nullptr)
            m_peer->OnLineRate(baud);
        return true;
    }
    void Flush() override { log.append(QStringLiteral("Flush")); }
    void PurgeReceive() override
    {
        log.append(QStringLiteral("PurgeReceive"));
        m_received.clear();
    }
    void PurgeTransmit() override { log.append(QStringLiteral("PurgeTransmit")); }
    bool ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs) override
    {
        if (failReads)
            return false;
        unsigned got = 0;
        while (got < length && !m_received.empty()) {
            buffer[got++] = char(m_received.front());
            m_received.pop_front();
        }
        if (bytesRead != nullptr)
            *bytesRead = int(got);
        if (got < length)
            m_clock.AdvanceMilliseconds(timeoutMs);
        Spend(int(got));
        return true;
    }
    bool WriteData(const char* buffer, unsigned length) override
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer);
        written.insert(written.end(), bytes, bytes + length);
        if (failWrites)
            return false;
        Spend(int(length));
        if (m_peer != nullptr) {
            const std::vector<std::uint8_t> answer = m_peer->Receive(bytes, int(length));
            m_received.insert(m_received.end(), answer.begin(), answer.end());
        }
        return true;
    }

    // Bytes as if the line had received them.
    void Arrive(const std::vector<std::uint8_t>& bytes) { m_received.insert(m_received.end(), bytes.begin(), bytes.end()); }
    std::size_t Unread() const { return m_received.size(); }

    QStringList log;
    std::vector<std::uint8_t> written;
    bool failWrites = false;
    bool failReads = false;

private:
    void Spend(int bytes)
    {
        if (m_baud > 0)
            m_clock.AdvanceNanoseconds(std::int64_t(bytes) * 10 * 1'000'000'000 / m_baud);
    }

    SimDevices::SimulatedSerialPeer* m_peer;
    Platform::SimulatedClock& m_clock;
    std::deque<std::uint8_t> m_received;
    int m_baud = 0;
};

}  // namespace OlderTestSupport

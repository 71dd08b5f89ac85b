#pragma once

#include <QtCore/QtGlobal>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

// Where a sample stream writes its acknowledgements: [missing mask (uint32
// LE)][last received], to characteristic 5 of the channel's service.
class ISampleAcknowledger {
public:
    static constexpr int AcknowledgementLength = 5;
    virtual void SendAcknowledgement(int channel, const quint8* acknowledgement, int length) = 0;

protected:
    ~ISampleAcknowledger() = default;
};

// The sample stream of one wireless channel: packets [header][sample bytes]
// whose header carries a 5-bit sequence number (bit 7 marks a
// retransmission). Packets ahead of a gap wait in a cache until the device
// resends what the acknowledgements report missing; sample bytes come out
// in order and in whole samples. Packets are taken on the transport's
// thread, samples read on the owner's.
class SampleStream {
public:
    static constexpr int Window = 32;

    explicit SampleStream(int channel);
    SampleStream(const SampleStream&) = delete;
    SampleStream& operator=(const SampleStream&) = delete;

    // Sequence numbering restarts at 0; cached and unread bytes go.
    void Reset();

    void ProcessPacket(const quint8* bytes, int length, ISampleAcknowledger& acknowledger);
    // Moves at most maxBytes, in whole samples of sampleSize bytes, into
    // buffer (null discards them); answers the bytes moved. Nothing while a
    // triggered burst has not ended.
    int ReadSamples(quint8* buffer, int maxBytes, int sampleSize);

    void SetTriggered(bool triggered) { m_triggered.store(triggered); }
    bool IsTriggered() const { return m_triggered.load(); }
    void EndBurst() { m_burstEnded.store(true); }
    bool HasBurstEnded() const { return m_burstEnded.load(); }
    // Stores the burst's start time; the caller announces it under the
    // lock, so that a reader sees the time and the announcement together.
    std::mutex& Mutex() { return m_mutex; }
    void SetBurstTimestampLocked(quint32 timestamp) { m_burstTimestamp = timestamp; }
    quint32 GetBurstTimestamp() const;

    // Unread sample bytes.
    int GetPendingBytes() const;

private:
    static constexpr int SequenceMask = Window - 1;
    // Packets this far behind the newest are late copies, not new ones.
    static constexpr int NewestAheadLimit = 28;
    static constexpr int InOrderPacketsPerAcknowledgement = 8;

    bool LiesInGapLocked(int sequence) const;
    void CacheLocked(int sequence, const quint8* bytes, int length);
    void AppendLocked(const quint8* bytes, int length);
    void DrainCacheLocked();
    // Fills the acknowledgement for the current state.
    void BuildAcknowledgementLocked(quint8* acknowledgement);

    const int m_channel;
    std::atomic<bool> m_triggered{false};
    std::atomic<bool> m_burstEnded{false};
    mutable std::mutex m_mutex;
    quint32 m_burstTimestamp = 0;
    std::vector<quint8> m_samples;
    int m_lastProcessed = SequenceMask;
    int m_lastReceived = SequenceMask;
    int m_sinceAcknowledgement = 0;
    std::array<std::vector<quint8>, Window> m_cache;
};

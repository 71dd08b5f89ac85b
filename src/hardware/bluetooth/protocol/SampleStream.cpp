#include "hardware/bluetooth/protocol/SampleStream.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace {
constexpr quint8 RetransmissionBit = 0x80;
constexpr size_t ReservedSampleBytes = 4096;
}  // namespace

SampleStream::SampleStream(int channel) : m_channel(channel)
{
    m_samples.reserve(ReservedSampleBytes);
    Reset();
}

void SampleStream::Reset()
{
    m_triggered.store(false);
    m_burstEnded.store(false);
    std::lock_guard<std::mutex> locker(m_mutex);
    m_sinceAcknowledgement = 0;
    m_lastProcessed = m_lastReceived = SequenceMask;
    for (std::vector<quint8>& entry : m_cache)
        entry.clear();
    m_samples.clear();
}

quint32 SampleStream::GetBurstTimestamp() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_burstTimestamp;
}

int SampleStream::GetPendingBytes() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return int(m_samples.size());
}

bool SampleStream::LiesInGapLocked(int sequence) const
{
    const int processed = m_lastProcessed;
    const int received = m_lastReceived;
    if (received >= processed)
        return processed < sequence && sequence < received;
    return sequence > processed || sequence < received;
}

void SampleStream::CacheLocked(int sequence, const quint8* bytes, int length)
{
    m_cache[size_t(sequence)].assign(bytes, bytes + length);
}

void SampleStream::AppendLocked(const quint8* bytes, int length)
{
    m_samples.insert(m_samples.end(), bytes, bytes + length);
}

void SampleStream::DrainCacheLocked()
{
    const int end = (m_lastReceived + 1) & SequenceMask;
    for (int i = (m_lastProcessed + 1) & SequenceMask; i != end && !m_cache[size_t(i)].empty();
         i = (i + 1) & SequenceMask) {
        std::vector<quint8>& entry = m_cache[size_t(i)];
        AppendLocked(entry.data() + 1, int(entry.size()) - 1);
        m_lastProcessed = i;
        entry.clear();
    }
}

void SampleStream::BuildAcknowledgementLocked(quint8* acknowledgement)
{
    quint32 missing = 0;
    for (int i = (m_lastProcessed + 1) & SequenceMask; i != m_lastReceived && m_lastProcessed != m_lastReceived;
         i = (i + 1) & SequenceMask)
        if (m_cache[size_t(i)].empty())
            missing |= quint32(1) << i;
    qToLittleEndian<quint32>(missing, acknowledgement);
    acknowledgement[4] = quint8(m_lastReceived);
    m_sinceAcknowledgement = 0;
}

void SampleStream::ProcessPacket(const quint8* bytes, int length, ISampleAcknowledger& acknowledger)
{
    if (bytes == nullptr || length < 1)
        return;
    quint8 acknowledgement[ISampleAcknowledger::AcknowledgementLength];
    bool acknowledge = true;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        const int sequence = bytes[0] & SequenceMask;
        const int ahead = (sequence - m_lastReceived) & SequenceMask;
        if (length == 1) {
            // A header alone asks for an acknowledgement.
        } else if (LiesInGapLocked(sequence)) {
            CacheLocked(sequence, bytes, length);
            DrainCacheLocked();
        } else if (bytes[0] & RetransmissionBit) {
            qDebug("Ignoring unexpected retry packet %02x", unsigned(sequence));
            acknowledge = false;
        } else if (ahead == 0 || ahead > NewestAheadLimit) {
            // A late copy is dropped even while packets are outstanding: taken
            // as the newest it would move the window back and leave a stale
            // cache entry to be delivered a lap later.
            qDebug("Ignoring duplicate packet %02x", unsigned(sequence));
            acknowledge = false;
        } else if (ahead == 1 && m_lastReceived == m_lastProcessed) {
            AppendLocked(bytes + 1, length - 1);
            m_lastProcessed = m_lastReceived = sequence;
            acknowledge = ++m_sinceAcknowledgement >= InOrderPacketsPerAcknowledgement;
        } else {
            CacheLocked(sequence, bytes, length);
            m_lastReceived = sequence;
        }
        if (acknowledge)
            BuildAcknowledgementLocked(acknowledgement);
    }
    // Written outside the lock, so the reader never waits on the radio.
    if (acknowledge)
        acknowledger.SendAcknowledgement(m_channel, acknowledgement, ISampleAcknowledger::AcknowledgementLength);
}

int SampleStream::ReadSamples(quint8* buffer, int maxBytes, int sampleSize)
{
    if (sampleSize <= 0 || maxBytes <= 0 || (m_triggered.load() && !m_burstEnded.load()))
        return 0;
    std::lock_guard<std::mutex> locker(m_mutex);
    int count = std::min(maxBytes, int(m_samples.size()));
    if (count < sampleSize)
        return 0;
    count -= count % sampleSize;
    if (buffer != nullptr)
        std::memcpy(buffer, m_samples.data(), size_t(count));
    m_samples.erase(m_samples.begin(), m_samples.begin() + count);
    return count;
}

#include "platform/onboard/SignalSourceAdapter.h"

#include "platform/clock/IMonotonicClock.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {
constexpr int MaxSignalValues = 8;
}

SignalSourceAdapter::SignalSourceAdapter(int valueCount, SignalFunction signal)
    : m_valueCount(std::clamp(valueCount, 1, MaxSignalValues)),
      m_signal(signal)
{
}

void SignalSourceAdapter::Start(double samplePeriodSeconds)
{
    m_running = false;
    if (!std::isfinite(samplePeriodSeconds) || samplePeriodSeconds < 1e-9 || samplePeriodSeconds > 1e9)
        return;
    m_periodSeconds = samplePeriodSeconds;
    m_periodNanoseconds = std::llround(samplePeriodSeconds * 1e9);
    m_startNanoseconds = CurrentClock().Nanoseconds();
    m_handedOut = 0;
    m_running = true;
}

bool SignalSourceAdapter::ReadSamples(std::vector<quint8>& records)
{
    records.clear();
    if (!m_running)
        return false;
    const std::int64_t due = (CurrentClock().Nanoseconds() - m_startNanoseconds) / m_periodNanoseconds;
    const std::int64_t count = std::min<std::int64_t>(due - m_handedOut, MaxRecordsPerRead);
    if (count <= 0)
        return false;
    const std::size_t recordSize = static_cast<std::size_t>(RecordSize());
    records.resize(static_cast<std::size_t>(count) * recordSize);
    double values[MaxSignalValues];
    quint8* out = records.data();
    for (std::int64_t k = 0; k < count; ++k) {
        m_signal(static_cast<double>(m_handedOut + k) * m_periodSeconds, values);
        for (int i = 0; i < m_valueCount; ++i) {
            quint64 bits;
            std::memcpy(&bits, &values[i], sizeof bits);
            qToLittleEndian(bits, out);
            out += sizeof bits;
        }
    }
    m_handedOut += count;
    return true;
}

bool SoundSignalSource::ReadSamples(std::vector<quint8>& records)
{
    if (m_closed) {
        records.clear();
        return false;
    }
    return SignalSourceAdapter::ReadSamples(records);
}

void SoundSignalSource::Close()
{
    SignalSourceAdapter::Close();
    m_closed = true;
}

}  // namespace Platform

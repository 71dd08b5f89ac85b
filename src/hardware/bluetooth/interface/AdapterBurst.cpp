/*
 * Splits the bytes of a triggered burst into whole samples for the sensor, however the polls cut
 * them. Begin opens the burst, Take consumes it poll by poll, and End or the last byte closes it
 * until Clear arms anew.
 */
#include "hardware/bluetooth/interface/AdapterBurst.h"

#include "hardware/sensors/QuarvoSensor.h"

#include <algorithm>

void AdapterBurst::Begin(int totalBytes, int sampleSize)
{
    m_sampleSize = std::max(1, sampleSize);
    m_remaining = std::max(0, totalBytes);
    m_state = m_remaining > 0 ? State::Open : State::Ended;
    m_pollsWithoutBytes = 0;
    m_cut.resize(size_t(m_sampleSize));
    m_cutBytes = 0;
}

void AdapterBurst::Clear()
{
    m_state = State::Armed;
    m_remaining = 0;
    m_cutBytes = 0;
}

void AdapterBurst::End()
{
    if (m_state == State::Open)
        m_state = State::Ended;
    m_remaining = 0;
    m_cutBytes = 0;
}

void AdapterBurst::Take(QuarvoSensor& sensor, const quint8* bytes, int count)
{
    if (!IsOpen())
        return;
    if (count <= 0) {
        if (++m_pollsWithoutBytes >= PollsWithoutBytesEndingABurst)
            End();
        return;
    }
    m_pollsWithoutBytes = 0;
    // Bytes beyond the burst's length are dropped.
    count = std::min(count, m_remaining);
    m_remaining -= count;
    if (m_cutBytes > 0) {
        const int completing = std::min(m_sampleSize - m_cutBytes, count);
        std::copy_n(bytes, completing, m_cut.begin() + m_cutBytes);
        m_cutBytes += completing;
        bytes += completing;
        count -= completing;
        if (m_cutBytes == m_sampleSize) {
            sensor.DecodeSamples(m_cut.data(), m_sampleSize, false);
            m_cutBytes = 0;
        }
    }
    // With samples of 3 bytes, 8 bytes decode 6 and leave 2 for the next poll.
    const int whole = count - count % m_sampleSize;
    if (whole > 0)
        sensor.DecodeSamples(bytes, whole, false);
    // A burst that ends inside a sample leaves nothing to complete.
    if (m_remaining > 0) {
        // If the cut sample is still incomplete, count is 0 here and nothing is copied, so its
        // bytes are kept.
        std::copy_n(bytes + whole, count - whole, m_cut.begin() + m_cutBytes);
        m_cutBytes += count - whole;
    } else {
        End();
    }
}

/*
 * Keeps a list of sensor ids by channel and two bit masks that follow a requested id until the
 * device confirms it. Request stores the id and marks the channel pending, Report turns a matching
 * answer into a confirmation, and TakeConfirmedChannel collects it. The public methods lock the
 * mutex themselves and it is not recursive, so none of them may call another while holding it.
 */
#include "hardware/bluetooth/interface/WirelessSensorIds.h"

#include <algorithm>

void WirelessSensorIds::Append(int sensorId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ids.push_back(sensorId);
}

int WirelessSensorIds::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_ids.size());
}

int WirelessSensorIds::Get(int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return channel >= 0 && channel < int(m_ids.size()) ? m_ids[size_t(channel)] : 0;
}

void WirelessSensorIds::Set(int channel, int sensorId)
{
    if (channel < 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (channel >= int(m_ids.size()))
        m_ids.resize(size_t(channel) + 1, 0);
    m_ids[size_t(channel)] = sensorId;
}

void WirelessSensorIds::Request(int channel, int sensorId, bool confirm)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (channel < 0 || channel >= int(m_ids.size()))
        return;
    m_ids[size_t(channel)] = sensorId;
    // The masks have 32 bits and a shift by 32 or more is undefined, so a higher channel stores
    // its id without waiting for a confirmation.
    if (confirm && HasBit(channel))
        m_pendingMask |= 1u << channel;
}

void WirelessSensorIds::Clear(int channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (channel < 0 || channel >= int(m_ids.size()))
        return;
    m_ids[size_t(channel)] = 0;
    if (HasBit(channel))
        m_pendingMask &= ~(1u << channel);
}

void WirelessSensorIds::ClearFirst(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count is kept within the list. Pending marks stay as they are, unlike in Clear.
    std::fill_n(m_ids.begin(), std::min(std::max(count, 0), int(m_ids.size())), 0);
}

void WirelessSensorIds::SetPending(int channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (HasBit(channel))
        m_pendingMask |= 1u << channel;
}

bool WirelessSensorIds::Report(int channel, int sensorId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (channel < 0 || channel >= int(m_ids.size()))
        return false;
    const quint32 bit = HasBit(channel) ? 1u << channel : 0u;
    const bool wasPending = (m_pendingMask & bit) != 0;
    // After Request(2, 2048, true) a report of 0 changes nothing, 2048 confirms channel 2, and any
    // other id replaces 2048 and ends the wait unconfirmed.
    if (sensorId == 0 && wasPending)
        return true;
    const int requested = m_ids[size_t(channel)];
    m_ids[size_t(channel)] = sensorId;
    m_pendingMask &= ~bit;
    if (wasPending && sensorId == requested)
        m_confirmedMask |= bit;
    return true;
}

int WirelessSensorIds::TakeConfirmedChannel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_confirmedMask == 0)
        return -1;
    int channel = 0;
    // Ends within the 32 bits because the mask is known to be nonzero here.
    while ((m_confirmedMask & (1u << channel)) == 0)
        ++channel;
    m_confirmedMask = 0;
    return channel;
}

#pragma once

#include <QtCore/QtGlobal>

#include <mutex>
#include <vector>

// The sensor id each channel of a wireless device should carry, as the
// device reported it or the application asked for it, with the channels
// that wait for the device to confirm a requested id and those it
// confirmed. The driver's receive thread reports ids while the polls read
// and change them, so the list and both masks live under one lock.
class WirelessSensorIds {
public:
    void Append(int sensorId);
    int Count() const;
    // 0 outside the list.
    int Get(int channel) const;
    // Grows the list with zeros to hold the channel.
    void Set(int channel, int sensorId);
    // Stores the id and, when confirm is set, waits for the device to
    // confirm it; ignored outside the list.
    void Request(int channel, int sensorId, bool confirm);
    // Clears the channel's entry and its pending mark.
    void Clear(int channel);
    void ClearFirst(int count);
    void SetPending(int channel);

    // A report from the device: a zero for a channel still waiting is
    // ignored; the id that was asked for confirms the channel. False for a
    // channel outside the list.
    bool Report(int channel, int sensorId);
    // The lowest confirmed channel, clearing every confirmation; -1 when
    // none is confirmed.
    int TakeConfirmedChannel();

private:
    static bool HasBit(int channel) { return channel >= 0 && channel < 32; }

    mutable std::mutex m_mutex;
    std::vector<int> m_ids;
    quint32 m_pendingMask = 0;
    quint32 m_confirmedMask = 0;
};

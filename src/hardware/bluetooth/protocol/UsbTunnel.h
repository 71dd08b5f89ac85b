#pragma once

#include <QtCore/QtGlobal>

#include <bitset>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "hardware/bluetooth/protocol/SensorCommands.h"

// The host end of USB vendor requests carried over the sensor protocol to a
// device's USB function: a SETUP packet with the eight setup bytes, data
// packets of at most 18 bytes each way, and a STATUS packet that ends the
// request. IN data packet n carries the bytes from n * chunk, where chunk is
// the device's packet size less the two header bytes; a STATUS that finds
// IN packets missing asks for them again (RESEND) and keeps the request
// open.
//
// One request at a time: the caller serialises them. The receive side runs
// on the transport's thread and never touches a caller's buffer once its
// request has returned.
class UsbTunnel {
public:
    // Writes one packet to the device's command characteristic; false when
    // it did not go out.
    using PacketWriter = std::function<bool(const quint8* packet, int length)>;

    static constexpr quint8 SetupPacket = SensorCommand::BleUsbSetupCmd;
    static constexpr quint8 OutPacket = SensorCommand::BleUsbOutCmd;
    static constexpr quint8 ResendPacket = SensorCommand::BleUsbResendCmd;
    static constexpr int SetupLength = 9;
    static constexpr int OutDataBytes = 18;
    static constexpr int MostResent = 17;
    // The IN packets one request can account for.
    static constexpr int MostInPackets = 256;

    explicit UsbTunnel(PacketWriter writer);

    // The device's status (0 success), or -1 when nothing went out or no
    // STATUS completed the request in time (length + 1000 ms). actual, when
    // given, gets the length the device reported (0 unless completed).
    int RequestIn(quint8 request, quint16 value, quint16 index, quint8* buffer, int length, int* actual);
    // The same host to device; data may be null when length is 0. Waits
    // 1000 ms for the STATUS.
    int RequestOut(quint8 request, quint16 value, quint16 index, const quint8* data, int length);

    // From the receive thread: [0x53][n][data] and [0x54][status][actual].
    // chunk is the device's packet size less 2.
    void OnInData(const quint8* bytes, int length, int chunk);
    void OnStatus(const quint8* bytes, int length, int chunk);

private:
    enum class Direction { None, In, Out };

    bool WriteSetup(quint8 requestType, quint8 request, quint16 value, quint16 index, int length);
    // Waits for the completing STATUS and closes the request.
    int Finish(int timeoutMs, int* actual);

    PacketWriter m_writer;
    std::mutex m_mutex;
    std::condition_variable m_completed;
    // Under m_mutex: the open request.
    Direction m_direction = Direction::None;
    quint8* m_destination = nullptr;
    int m_expected = 0;
    int m_actual = 0;
    int m_status = -1;
    bool m_done = false;
    std::bitset<MostInPackets> m_received;
};

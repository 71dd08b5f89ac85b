#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QVector>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/transport/BgLibPacket.h"

class BLEDScanner;

// A peer found by the dongle scanner. It connects and discovers the
// services and characteristics it knows with the dongle's commands, which
// go through its scanner one at a time, and addresses characteristics by
// their attribute handles while the layers above use ids. The scanner's
// event thread hands it the dongle's connection and GATT events.
class BLEDDevice final : public IBLEDevice {
public:
    // Milliseconds without a scan response before it counts as gone.
    static constexpr quint32 StaleTimeoutMs = 5000;
    // Disconnection reasons: the local host ended the link (reported as 0),
    // the peer's user ended it, it never came up.
    static constexpr quint16 LocalHostTerminated = 0x0216;
    static constexpr quint16 RemoteUserTerminated = 0x0213;
    static constexpr quint16 ConnectionFailedToEstablish = 0x023E;

    BLEDDevice(BLEDScanner& scanner, const BgLib::BdAddress& address, bool publicAddress);
    ~BLEDDevice() override;

    // Up to four passes of connection and discovery; the time-out is not
    // used (each step has its own). False after four failed passes, yet the
    // device is marked connected so that the scanner keeps it.
    bool Connect(int timeoutMs) override;
    // Asks the dongle to end the link and waits up to 3 s for the end; true.
    bool Disconnect() override;
    bool IsConnected() override;
    // Writes 01 00 (or 00 00) to the handle after the characteristic's.
    bool EnableNotifications(quint32 characteristicId, bool enable) override;
    bool SendData(quint32 characteristicId, const quint8* bytes, int length, bool reserved = false) override;
    bool RecvDataReq(quint32 characteristicId, int length) override;

    // The attribute handle of the first characteristic of that id; 0 when
    // none was discovered.
    quint32 HandleOf(quint32 characteristicId) const;
    // The dongle failed: the link is gone without a word to it.
    void DropConnection();
    // The ids of the services and characteristics that discovery kept, in
    // the order found.
    void DiscoveredIds(QVector<quint32>& services, QVector<quint32>& characteristics) const;

    const BgLib::BdAddress bdAddress;
    const bool publicAddress;
    int Connection() const { return m_connection; }

    // ---- The scanner's event thread ----
    void OnConnectionStatus(int connection, quint8 flags);
    void OnGroupFound(quint16 start, quint16 end, const QByteArray& uuid);
    void OnInformationFound(quint16 handle, const QByteArray& uuid);
    void OnProcedureCompleted(quint16 result, quint16 characteristicHandle);
    void OnAttributeValue(quint8 type, quint16 handle, const QByteArray& value);
    void OnDisconnected(quint16 reason);
    // The response to a read by handle or an attribute write.
    void OnAttributeResponse(quint16 result);

    // The id of a UUID as BGLib delivers it (least significant byte first).
    static quint32 IdOfDeliveredUuid(const QByteArray& uuid);

    // Trace switches of every dongle device, both off by default: the send
    // trace logs writes, read requests, attribute values and completed
    // procedures; the discovery trace logs the connection and discovery
    // events and the failed id and handle look-ups.
    static void SetSendTrace(bool on) { s_sendTrace = on; }
    static void SetDiscoveryTrace(bool on) { s_discoveryTrace = on; }

private:
    struct BLEDService {
        quint32 id = 0;
        quint32 start = 0;
        quint32 end = 0;
    };
    struct BLEDCharacteristic {
        quint32 id = 0;
        quint32 handle = 0;
    };

    // One pass of Connect: true when the device is connected and discovered.
    bool ConnectPass(int pass, bool scanning);
    void ClearLists();
    // Sets the flag and wakes the waiter.
    void Raise(std::atomic<bool>& flag);
    // Waits up to that many milliseconds of the platform clock.
    bool WaitFor(const std::atomic<bool>& flag, int timeoutMs);
    void RestartDiscoveryIf(bool scanning);
    quint32 CharacteristicIdOfHandle(quint32 handle) const;

    static std::atomic<bool> s_sendTrace;
    static std::atomic<bool> s_discoveryTrace;

    BLEDScanner& m_scanner;
    std::atomic<int> m_connection{-1};
    mutable std::mutex m_listMutex;
    QVector<BLEDService> m_services;
    QVector<BLEDCharacteristic> m_characteristics;
    std::mutex m_waitMutex;
    std::condition_variable m_waitCondition;
    std::atomic<bool> m_eventFlag{false};
    std::atomic<bool> m_groupFlag{false};
};

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "hardware/bluetooth/transport/BgLibPacket.h"
#include "hardware/wired/ISerialPort.h"

namespace SimDevices {

// The USB BLE dongle at the far end of an in-memory serial line: it answers
// every BGLib command at once, connects to and discovers the GATT tables of
// the peers the test gives it, and sends what the test scripts (scan
// responses, notifications, dropped links). The line may fail to open or be
// unplugged. Thread-safe: the scanner writes from several threads while its
// receive thread reads.
class BgLibDongle final : public ISerialPort {
public:
    // One attribute of a peer: its handle and its UUID as BGLib sends it
    // (least significant byte first).
    struct Attribute {
        quint16 handle = 0;
        QByteArray uuid;
    };
    struct Service {
        quint16 start = 0;
        quint16 end = 0;
        QByteArray uuid;
        std::vector<Attribute> attributes;
    };
    struct Peer {
        BgLib::BdAddress address{};
        // A peer out of reach takes connection requests without ever
        // connecting.
        bool reachable = true;
        std::vector<Service> services;
    };
    struct Command {
        quint8 classId = 0;
        quint8 messageId = 0;
        QByteArray payload;
    };

    // A 16-bit UUID as BGLib sends it.
    static QByteArray ShortUuid(quint16 number);
    // A heart-rate belt: generic access (handles 1-5), the Heart Rate service
    // (10-14, its measurement's value at 12 and configuration at 13) and a
    // battery service (20-23).
    static Peer HeartRateBelt(const BgLib::BdAddress& address);
    // Advertising data: one structure per (type, value).
    static QByteArray AdvertisingData(const std::vector<std::pair<quint8, QByteArray>>& structures);

    // A line to this dongle for a scanner to own; the dongle stays the
    // caller's and must outlive it.
    std::unique_ptr<ISerialPort> MakeLine();

    // ---- ISerialPort ----
    QString GetDeviceIdentifier() const override { return QStringLiteral("USB\\VID_2458&PID_0001"); }
    bool OpenPort(const QString& name) override;
    bool IsOpen() const override;
    bool Configure(int baud, int parity, int dataBits, int stopBits) override;
    void ClosePort() override;
    QString GetPortName() const override;
    // Time-out 0 waits at most a real millisecond for bytes.
    bool ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs) override;
    bool WriteData(const char* buffer, unsigned length) override;

    // ---- Script ----
    void SetOpenable(bool openable);
    void AddPeer(const Peer& peer);
    void SendScanResponse(const BgLib::BdAddress& sender, int rssi, const QByteArray& advertisingData,
                          quint8 addressType = 0);
    // A notification (or read value) of the attribute on the connection.
    void SendAttributeValue(int connection, quint16 handle, const QByteArray& value);
    void DropLink(int connection, quint16 reason);
    // The answer later reads by handle and attribute writes get.
    void SetAttributeResult(quint16 result);
    // Every later read fails, as when the dongle is pulled out.
    void Unplug();
    // A dongle that takes commands without ever answering them.
    void SetSilent(bool silent);

    std::vector<Command> Commands() const;
    // The commands of that class and id, in order.
    std::vector<Command> Commands(quint8 classId, quint8 messageId) const;
    QString ConfiguredLine() const;
    // The connection a peer has; -1 when none.
    int ConnectionOf(const BgLib::BdAddress& address) const;

private:
    // With m_mutex held.
    void QueueLocked(bool event, quint8 classId, quint8 messageId, const QByteArray& payload);
    void HandleCommandLocked(const Command& command);
    void ConnectLocked(const QByteArray& payload);
    void DiscoverServicesLocked(quint8 connection);
    void DiscoverAttributesLocked(quint8 connection, quint16 start, quint16 end);
    const Peer* PeerOfConnectionLocked(int connection) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_readable;
    bool m_openable = true;
    bool m_open = false;
    bool m_unplugged = false;
    bool m_silent = false;
    QString m_portName;
    QString m_configuration;
    QByteArray m_toHost;
    QByteArray m_fromHost;
    std::vector<Command> m_commands;
    std::vector<Peer> m_peers;
    std::map<int, BgLib::BdAddress> m_connections;
    int m_nextConnection = 0;
    quint16 m_attributeResult = 0;
};

}  // namespace SimDevices

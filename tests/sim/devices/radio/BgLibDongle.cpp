/*
 * Emulates a BLE dongle that speaks BGLib packets over a serial port. WriteData gathers the host's
 * bytes into whole commands, records them and lets HandleCommandLocked append the response and its
 * events to one outgoing byte queue, which ReadData drains. The scripting methods append their
 * events to the same queue, so the host reads everything in the order it was queued. One mutex
 * guards the state; methods ending in Locked need it held, and whatever queues bytes or ends the
 * line then wakes the reader through m_readable.
 */
#include "sim/devices/radio/BgLibDongle.h"

#include <algorithm>
#include <chrono>

namespace SimDevices {

namespace {

using BgLib::PayloadReader;
using BgLib::PayloadWriter;
namespace Ids = BgLib::Ids;

// Reported when the host itself asked to disconnect; DropLink takes its reason from the test
// instead.
constexpr quint16 LocalHostTerminated = 0x0216;
// Connected, and its set-up completed.
constexpr quint8 EstablishedFlags = 0x05;

// What a scanner owns: a line that forwards to the test's dongle.
class DongleLineEnd final : public ISerialPort {
public:
    // Lines made this way share the one dongle: closing through one closes it for the others,
    // while destroying a line leaves the port as it is.
    explicit DongleLineEnd(BgLibDongle& dongle) : m_dongle(dongle) {}
    QString GetDeviceIdentifier() const override { return m_dongle.GetDeviceIdentifier(); }
    bool OpenPort(const QString& name) override { return m_dongle.OpenPort(name); }
    bool IsOpen() const override { return m_dongle.IsOpen(); }
    bool Configure(int baud, int parity, int dataBits, int stopBits) override
    {
        return m_dongle.Configure(baud, parity, dataBits, stopBits);
    }
    void ClosePort() override { m_dongle.ClosePort(); }
    QString GetPortName() const override { return m_dongle.GetPortName(); }
    bool ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs) override
    {
        return m_dongle.ReadData(buffer, length, bytesRead, timeoutMs);
    }
    bool WriteData(const char* buffer, unsigned length) override { return m_dongle.WriteData(buffer, length); }

private:
    BgLibDongle& m_dongle;
};

}  // namespace

std::unique_ptr<ISerialPort> BgLibDongle::MakeLine()
{
    return std::make_unique<DongleLineEnd>(*this);
}

QByteArray BgLibDongle::ShortUuid(quint16 number)
{
    // 0x180D becomes the bytes 0D 18.
    return PayloadWriter().U16(number).Bytes();
}

BgLibDongle::Peer BgLibDongle::HeartRateBelt(const BgLib::BdAddress& address)
{
    Peer belt;
    belt.address = address;
    // Discovery filters by attribute handle and not by service, so handles must be unique across
    // the table and lie within their service's range.
    belt.services = {
        {1, 5, ShortUuid(0x1800), {{1, ShortUuid(0x2800)}, {2, ShortUuid(0x2803)}, {3, ShortUuid(0x2A00)}}},
        {10,
         14,
         ShortUuid(0x180D),
         {{10, ShortUuid(0x2800)},
          {11, ShortUuid(0x2803)},
          {12, ShortUuid(0x2A37)},
          {13, ShortUuid(0x2902)},
          {14, ShortUuid(0x2A38)}}},
        {20, 23, ShortUuid(0x180F), {{20, ShortUuid(0x2800)}, {21, ShortUuid(0x2803)}, {22, ShortUuid(0x2A19)}}},
    };
    return belt;
}

QByteArray BgLibDongle::AdvertisingData(const std::vector<std::pair<quint8, QByteArray>>& structures)
{
    QByteArray data;
    for (const auto& [type, value] : structures) {
        // The length byte counts the type byte as well but not itself: a 2-byte value gets length
        // 3. A value can therefore have at most 254 bytes.
        data.append(static_cast<char>(value.size() + 1));
        data.append(static_cast<char>(type));
        data.append(value);
    }
    return data;
}

bool BgLibDongle::OpenPort(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_portName = name;
    // Opening resets nothing else: bytes still queued in either direction stay, and an unplugged
    // dongle keeps failing reads and writes.
    m_open = m_openable;
    return m_open;
}

bool BgLibDongle::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

bool BgLibDongle::Configure(int baud, int parity, int dataBits, int stopBits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded even while the port is closed; only the return value tells the difference. For
    // example, 115200, 0, 8 and 1 give "115200 0 8 1".
    m_configuration = QStringLiteral("%1 %2 %3 %4").arg(baud).arg(parity).arg(dataBits).arg(stopBits);
    return m_open;
}

void BgLibDongle::ClosePort()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }
    // Wakes a waiting ReadData, which then sees the closed port and returns false. Notifying after
    // the lock is released lets the reader take the mutex at once.
    m_readable.notify_all();
}

QString BgLibDongle::GetPortName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open ? m_portName : QString();
}

void BgLibDongle::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

bool BgLibDongle::ReadData(char* buffer, unsigned length, int* bytesRead, int)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The caller's time-out is ignored: the wait ends after a millisecond, or sooner when bytes
    // arrive or the line goes away. The predicate is checked on each wake-up, so a notification
    // without new bytes does not end the wait.
    m_readable.wait_for(lock, std::chrono::milliseconds(1),
                        [this] { return !m_toHost.isEmpty() || !m_open || m_unplugged; });
    // Comes before the queue is looked at, so bytes still waiting are not handed out once the port
    // is closed or unplugged.
    if (!m_open || m_unplugged)
        return false;
    // Takes what fits and leaves the rest: with 10 bytes queued and a length of 4, this read gets
    // 4 and 6 remain. With nothing queued the read succeeds with a count of 0.
    const int count = std::min<int>(static_cast<int>(length), m_toHost.size());
    std::copy(m_toHost.constBegin(), m_toHost.constBegin() + count, buffer);
    m_toHost.remove(0, count);
    if (bytesRead != nullptr)
        *bytesRead = count;
    return true;
}

bool BgLibDongle::WriteData(const char* buffer, unsigned length)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open || m_unplugged)
            return false;
        // A write need not match a packet. Bytes are kept until a header and its full payload are
        // there, so a packet may come in pieces, and one write holding two packets runs the loop
        // twice.
        m_fromHost.append(buffer, static_cast<int>(length));
        while (m_fromHost.size() >= BgLib::HeaderSize) {
            const BgLib::Header header = BgLib::ParseHeader(reinterpret_cast<const quint8*>(m_fromHost.constData()));
            const int size = BgLib::HeaderSize + header.payloadLength;
            if (m_fromHost.size() < size)
                break;
            const Command command{header.classId, header.messageId, m_fromHost.mid(BgLib::HeaderSize, header.payloadLength)};
            // The command holds its own copy of the payload, so the packet can be removed before
            // it is handled.
            m_fromHost.remove(0, size);
            // Recorded before the silent check, so a test can still see the commands that a silent
            // dongle leaves unanswered.
            m_commands.push_back(command);
            if (!m_silent)
                HandleCommandLocked(command);
        }
    }
    m_readable.notify_all();
    return true;
}

void BgLibDongle::QueueLocked(bool event, quint8 classId, quint8 messageId, const QByteArray& payload)
{
    // The header is four bytes: event flag, payload length, class, message. A response of 2 bytes
    // to class 6, message 3 starts 00 02 06 03. The length has a single byte here, so a payload
    // must not exceed 255 bytes.
    m_toHost.append(static_cast<char>(event ? 0x80 : 0x00));
    m_toHost.append(static_cast<char>(payload.size()));
    m_toHost.append(static_cast<char>(classId));
    m_toHost.append(static_cast<char>(messageId));
    m_toHost.append(payload);
}

void BgLibDongle::HandleCommandLocked(const Command& command)
{
    // The reader moves on with each call, so fields must be read in the order the command carries
    // them.
    PayloadReader payload(reinterpret_cast<const quint8*>(command.payload.constData()), command.payload.size());
    const auto respond = [&](const QByteArray& response) {
        QueueLocked(false, command.classId, command.messageId, response);
    };
    // Handled apart from respond because its response also carries the connection number, which
    // ConnectLocked picks.
    if (command.classId == Ids::GapClass && command.messageId == Ids::ConnectDirect) {
        ConnectLocked(command.payload);
        return;
    }
    if (command.classId == Ids::ConnectionClass && command.messageId == Ids::Disconnect) {
        const quint8 connection = payload.U8();
        respond(PayloadWriter().U8(connection).U16(0).Bytes());
        // An unknown connection still gets a response with result 0, but the event follows only if
        // there was a link to erase.
        if (m_connections.erase(connection) != 0)
            QueueLocked(true, Ids::ConnectionClass, Ids::Disconnected,
                        PayloadWriter().U8(connection).U16(LocalHostTerminated).Bytes());
        return;
    }
    if (command.classId == Ids::AttClientClass) {
        const quint8 connection = payload.U8();
        if (command.messageId == Ids::ReadByGroupType) {
            // The response goes into the queue before the events of the procedure, so the host
            // learns that it was accepted before results arrive. The handle range and group type
            // in the command are not read: all services are reported.
            respond(PayloadWriter().U8(connection).U16(0).Bytes());
            DiscoverServicesLocked(connection);
            return;
        }
        if (command.messageId == Ids::FindInformation) {
            const quint16 start = payload.U16();
            const quint16 end = payload.U16();
            respond(PayloadWriter().U8(connection).U16(0).Bytes());
            DiscoverAttributesLocked(connection, start, end);
            return;
        }
        if (command.messageId == Ids::ReadByHandle) {
            const quint16 handle = payload.U16();
            // A result other than 0 ends the read here with no value event. With 0, the value is
            // the single byte 2A for whatever handle was asked; the handle is not looked up in the
            // peer's table.
            respond(PayloadWriter().U8(connection).U16(m_attributeResult).Bytes());
            if (m_attributeResult == 0)
                QueueLocked(true, Ids::AttClientClass, Ids::AttributeValue,
                            PayloadWriter().U8(connection).U16(handle).U8(0).LengthPrefixed("\x2A").Bytes());
            return;
        }
        respond(PayloadWriter().U8(connection).U16(0).Bytes());
        return;
    }
    // Every other command answers a result of 0.
    respond(PayloadWriter().U16(0).Bytes());
}

void BgLibDongle::ConnectLocked(const QByteArray& payload)
{
    PayloadReader reader(reinterpret_cast<const quint8*>(payload.constData()), payload.size());
    const BgLib::BdAddress address = reader.Address();
    const auto peer = std::find_if(m_peers.begin(), m_peers.end(),
                                   [&address](const Peer& each) { return each.address == address; });
    // The number is announced even when no connection follows, but the counter moves on only when
    // one does. After a failed first attempt that was told 0, the next attempt is told 0 again,
    // and once that one connects the following gets 1.
    const int connection = m_nextConnection;
    QueueLocked(false, Ids::GapClass, Ids::ConnectDirect, PayloadWriter().U16(0).U8(static_cast<quint8>(connection)).Bytes());
    if (peer == m_peers.end() || !peer->reachable)
        return;
    ++m_nextConnection;
    m_connections[connection] = address;
    // The numeric fields behind the address are fixed, whatever parameters the host asked for.
    QueueLocked(true, Ids::ConnectionClass, Ids::ConnectionStatus,
                PayloadWriter()
                    .U8(static_cast<quint8>(connection))
                    .U8(EstablishedFlags)
                    .Bytes(address.data(), static_cast<int>(address.size()))
                    .U8(0)
                    .U16(40)
                    .U16(500)
                    .U16(0)
                    .U8(0xFF)
                    .Bytes());
}

void BgLibDongle::DiscoverServicesLocked(quint8 connection)
{
    if (const Peer* peer = PeerOfConnectionLocked(connection))
        for (const Service& service : peer->services)
            QueueLocked(true, Ids::AttClientClass, Ids::GroupFound,
                        PayloadWriter().U8(connection).U16(service.start).U16(service.end).LengthPrefixed(service.uuid).Bytes());
    // Sent even when the connection is unknown or the peer has no services, so a host waiting for
    // the end of the procedure gets it.
    QueueLocked(true, Ids::AttClientClass, Ids::ProcedureCompleted, PayloadWriter().U8(connection).U16(0).U16(0).Bytes());
}

void BgLibDongle::DiscoverAttributesLocked(quint8 connection, quint16 start, quint16 end)
{
    if (const Peer* peer = PeerOfConnectionLocked(connection))
        for (const Service& service : peer->services)
            for (const Attribute& attribute : service.attributes)
                if (attribute.handle >= start && attribute.handle <= end)
                    QueueLocked(true, Ids::AttClientClass, Ids::InformationFound,
                                PayloadWriter().U8(connection).U16(attribute.handle).LengthPrefixed(attribute.uuid).Bytes());
    QueueLocked(true, Ids::AttClientClass, Ids::ProcedureCompleted, PayloadWriter().U8(connection).U16(0).U16(0).Bytes());
}

// Goes from connection number to address to peer; the first peer added with that address wins. The
// pointer leads into m_peers, so it must not be kept past the lock: AddPeer may move the elements.
const BgLibDongle::Peer* BgLibDongle::PeerOfConnectionLocked(int connection) const
{
    const auto link = m_connections.find(connection);
    if (link == m_connections.end())
        return nullptr;
    for (const Peer& peer : m_peers)
        if (peer.address == link->second)
            return &peer;
    return nullptr;
}

void BgLibDongle::SetOpenable(bool openable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Takes effect at the next OpenPort; a port already open stays open.
    m_openable = openable;
}

void BgLibDongle::AddPeer(const Peer& peer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peers.push_back(peer);
}

void BgLibDongle::SendScanResponse(const BgLib::BdAddress& sender, int rssi, const QByteArray& advertisingData,
                                   quint8 addressType)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The signal strength travels as a two's complement byte: -60 is sent as 0xC4. The event
        // is queued whether or not the host has started a scan.
        QueueLocked(true, Ids::GapClass, Ids::ScanResponse,
                    PayloadWriter()
                        .U8(static_cast<quint8>(rssi))
                        .U8(0)
                        .Bytes(sender.data(), static_cast<int>(sender.size()))
                        .U8(addressType)
                        .U8(0xFF)
                        .LengthPrefixed(advertisingData)
                        .Bytes());
    }
    m_readable.notify_all();
}

void BgLibDongle::SendAttributeValue(int connection, quint16 handle, const QByteArray& value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The 1 after the handle sets this event apart from the answer to a read by handle, which
        // carries 0. The connection is not checked against the open ones.
        QueueLocked(true, Ids::AttClientClass, Ids::AttributeValue,
                    PayloadWriter().U8(static_cast<quint8>(connection)).U16(handle).U8(1).LengthPrefixed(value).Bytes());
    }
    m_readable.notify_all();
}

void BgLibDongle::DropLink(int connection, quint16 reason)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Erased together with queuing the event, so ConnectionOf no longer finds the link even
        // before the host has read about it. The event is queued for an unknown connection too.
        m_connections.erase(connection);
        QueueLocked(true, Ids::ConnectionClass, Ids::Disconnected,
                    PayloadWriter().U8(static_cast<quint8>(connection)).U16(reason).Bytes());
    }
    m_readable.notify_all();
}

void BgLibDongle::SetAttributeResult(quint16 result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_attributeResult = result;
}

void BgLibDongle::Unplug()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing sets this back, so a replugged dongle needs a new object. Writes fail from here
        // on as well.
        m_unplugged = true;
    }
    m_readable.notify_all();
}

std::vector<BgLibDongle::Command> BgLibDongle::Commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

std::vector<BgLibDongle::Command> BgLibDongle::Commands(quint8 classId, quint8 messageId) const
{
    std::vector<Command> matching;
    // Commands() takes the mutex itself and returns a copy. Locking here as well would deadlock,
    // since std::mutex is not recursive.
    for (const Command& command : Commands())
        if (command.classId == classId && command.messageId == messageId)
            matching.push_back(command);
    return matching;
}

QString BgLibDongle::ConfiguredLine() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_configuration;
}

int BgLibDongle::ConnectionOf(const BgLib::BdAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [connection, peer] : m_connections)
        if (peer == address)
            return connection;
    // Connection numbers start at 0, so 0 is a valid answer and callers must compare with -1.
    return -1;
}

}  // namespace SimDevices

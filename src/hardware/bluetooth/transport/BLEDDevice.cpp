#include "hardware/bluetooth/transport/BLEDDevice.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "core/files/Log.h"
#include "hardware/bluetooth/transport/BLEDScanner.h"
#include "platform/clock/ClockWaits.h"

namespace {

using BgLib::PayloadWriter;
namespace Ids = BgLib::Ids;

constexpr int ConnectPasses = 4;
constexpr int ConnectionWaitMs = 6000;
constexpr int ServiceEventWaitMs = 2000;
constexpr int DiscoveryWaitMs = 6000;
constexpr int DisconnectWaitMs = 10 * 300;
// Connection interval 10 to 50 (x 1.25 ms), supervision time-out 500
// (x 10 ms), no slave latency.
constexpr quint16 ConnectIntervalMin = 10, ConnectIntervalMax = 50, SupervisionTimeout = 500, SlaveLatency = 0;
constexpr quint16 PrimaryServiceUuid = 0x2800;
// Status flags of a connection: connected, and its set-up completed.
constexpr quint8 ConnectedFlag = 0x01, CompletedFlag = 0x04;
// A write command's payload is the connection, the handle and a
// length-prefixed value, within the 255 bytes of a packet.
constexpr int MaxWrittenValue = BgLib::MaxPayloadSize - 4;

bool IsAcceptedService(quint32 id)
{
    return id >> 24 == 0x4A || id == 0x0D18 || id == 0xE0FF || id == 0x70C399CD;
}

bool IsAcceptedCharacteristic(quint32 id, const QByteArray& writtenOrder)
{
    const bool makersOwn = writtenOrder.size() == 16 && static_cast<quint8>(writtenOrder[0]) == 0x4A &&
                           static_cast<quint8>(writtenOrder[1]) == 0x5C;
    return makersOwn || id == 0x372A || id == 0xE1FF || id == 0x6EC399CD;
}

QByteArray WrittenOrder(const QByteArray& delivered)
{
    QByteArray written(delivered);
    std::reverse(written.begin(), written.end());
    return written;
}

}  // namespace

std::atomic<bool> BLEDDevice::s_sendTrace{false};
std::atomic<bool> BLEDDevice::s_discoveryTrace{false};

BLEDDevice::BLEDDevice(BLEDScanner& scanner, const BgLib::BdAddress& address, bool isPublic)
    : bdAddress(address), publicAddress(isPublic), m_scanner(scanner)
{
    staleTimeout = StaleTimeoutMs;
}

BLEDDevice::~BLEDDevice()
{
    SetDriver(nullptr);
    Disconnect();
    // Taken once more, so an event handler still waking waiters is done
    // with the device before it goes.
    std::lock_guard<std::mutex> lock(m_waitMutex);
    m_waitCondition.notify_all();
}

quint32 BLEDDevice::IdOfDeliveredUuid(const QByteArray& uuid)
{
    const QByteArray written = WrittenOrder(uuid);
    return CharacteristicIdFromUuid(reinterpret_cast<const quint8*>(written.constData()), written.size());
}

bool BLEDDevice::Connect(int)
{
    if (m_connection != -1) {
        connected = true;
        lastSeen = NowMs();
        return true;
    }
    const bool scanning = m_scanner.IsScanning();
    for (int pass = 0; pass < ConnectPasses; ++pass) {
        if (ConnectPass(pass, scanning))
            return true;
    }
    if (scanning)
        m_scanner.Discover();
    // Marked connected all the same, so the scanner does not prune it.
    connected = true;
    lastSeen = NowMs();
    return false;
}

bool BLEDDevice::ConnectPass(int pass, bool scanning)
{
    qDebug("Connect request: pass=%d", pass);
    ClearLists();
    m_eventFlag = false;
    m_scanner.SendCommand(Ids::GapClass, Ids::ConnectDirect,
                          PayloadWriter()
                              .Bytes(bdAddress.data(), static_cast<int>(bdAddress.size()))
                              .U8(publicAddress ? 0 : 1)
                              .U16(ConnectIntervalMin)
                              .U16(ConnectIntervalMax)
                              .U16(SupervisionTimeout)
                              .U16(SlaveLatency)
                              .Bytes());
    if (!WaitFor(m_eventFlag, ConnectionWaitMs)) {
        qDebug("Timed out waiting for connection: pass %d", pass);
        RestartDiscoveryIf(scanning);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        if (!m_services.isEmpty()) {
            qDebug("Discovered %d services and %d characteristics", m_services.size(), m_characteristics.size());
            return false;
        }
    }
    const quint8 connection = static_cast<quint8>(m_connection.load());
    m_eventFlag = false;
    m_groupFlag = false;
    m_scanner.SendCommand(Ids::AttClientClass, Ids::ReadByGroupType,
                          PayloadWriter()
                              .U8(connection)
                              .U16(1)
                              .U16(0xFFFF)
                              .LengthPrefixed(PayloadWriter().U16(PrimaryServiceUuid).Bytes())
                              .Bytes());
    if (!WaitFor(m_groupFlag, ServiceEventWaitMs)) {
        qDebug("Timed out waiting for service event");
        return false;
    }
    if (!WaitFor(m_eventFlag, DiscoveryWaitMs)) {
        qDebug("Timed out waiting for service discovery");
        RestartDiscoveryIf(scanning);
        return false;
    }
    QVector<BLEDService> services;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        services = m_services;
    }
    for (const BLEDService& service : std::as_const(services)) {
        m_eventFlag = false;
        m_scanner.SendCommand(Ids::AttClientClass, Ids::FindInformation,
                              PayloadWriter()
                                  .U8(connection)
                                  .U16(static_cast<quint16>(service.start))
                                  .U16(static_cast<quint16>(service.end))
                                  .Bytes());
        if (!WaitFor(m_eventFlag, DiscoveryWaitMs)) {
            qDebug("Timed out waiting for characteristic discovery");
            RestartDiscoveryIf(scanning);
        }
    }
    servicesDiscovered = true;
    if (scanning)
        m_scanner.Discover();
    connected = true;
    lastSeen = NowMs();
    return true;
}

bool BLEDDevice::Disconnect()
{
    const int connection = m_connection;
    if (connection != -1)
        m_scanner.SendCommand(Ids::ConnectionClass, Ids::Disconnect,
                              PayloadWriter().U8(static_cast<quint8>(connection)).Bytes());
    connected = false;
    ClearLists();
    if (connection != -1) {
        std::unique_lock<std::mutex> lock(m_waitMutex);
        Platform::WaitUntilMilliseconds(m_waitCondition, lock, Platform::NowMilliseconds() + DisconnectWaitMs,
                             [this] { return m_connection == -1; });
    }
    lastSeen = NowMs();
    return true;
}

bool BLEDDevice::IsConnected()
{
    return m_connection != -1 && connected;
}

bool BLEDDevice::EnableNotifications(quint32 characteristicId, bool enable)
{
    const quint32 handle = HandleOf(characteristicId);
    if (handle == 0)
        return false;
    const quint8 configuration[] = {static_cast<quint8>(enable ? 1 : 0), 0};
    m_scanner.SendCommand(Ids::AttClientClass, Ids::WriteCommand,
                          PayloadWriter()
                              .U8(static_cast<quint8>(m_connection.load()))
                              .U16(static_cast<quint16>(handle + 1))
                              .LengthPrefixed(QByteArray(reinterpret_cast<const char*>(configuration), 2))
                              .Bytes());
    return true;
}

bool BLEDDevice::SendData(quint32 characteristicId, const quint8* bytes, int length, bool)
{
    if (length < 0 || length > MaxWrittenValue || (bytes == nullptr && length > 0))
        return false;
    const quint32 handle = HandleOf(characteristicId);
    const int connection = m_connection;
    if (!connected || handle == 0 || connection == -1)
        return false;
    if (s_sendTrace) {
        qDebug("BLEDDevice::SendData: %d bytes, charID=0x%08x, attrHandle=%04x", length, characteristicId, handle);
        LogHexDump(bytes, length);
    }
    m_scanner.SendCommand(Ids::AttClientClass, Ids::WriteCommand,
                          PayloadWriter()
                              .U8(static_cast<quint8>(connection))
                              .U16(static_cast<quint16>(handle))
                              .LengthPrefixed(QByteArray(reinterpret_cast<const char*>(bytes), length))
                              .Bytes());
    return true;
}

bool BLEDDevice::RecvDataReq(quint32 characteristicId, int length)
{
    const quint32 handle = HandleOf(characteristicId);
    if (handle == 0)
        return false;
    if (s_sendTrace)
        qDebug("BLEDDevice::RecvDataReq: %d bytes, charID=0x%08x, attrHandle=%04x", length, characteristicId, handle);
    m_scanner.SendCommand(Ids::AttClientClass, Ids::ReadByHandle,
                          PayloadWriter()
                              .U8(static_cast<quint8>(m_connection.load()))
                              .U16(static_cast<quint16>(handle))
                              .Bytes());
    return true;
}

quint32 BLEDDevice::HandleOf(quint32 characteristicId) const
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    for (const BLEDCharacteristic& characteristic : m_characteristics)
        if (characteristic.id == characteristicId)
            return characteristic.handle;
    if (s_discoveryTrace)
        qDebug("Could not find attribute handle for ID 0x%08x", characteristicId);
    return 0;
}

quint32 BLEDDevice::CharacteristicIdOfHandle(quint32 handle) const
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    for (const BLEDCharacteristic& characteristic : m_characteristics)
        if (characteristic.handle == handle)
            return characteristic.id;
    if (s_discoveryTrace)
        qDebug("Could not find characteristic ID for handle 0x%04x", handle);
    return 0;
}

void BLEDDevice::DropConnection()
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_connection = -1;
    }
    Disconnect();
    RaiseDisconnected(-1);
}

void BLEDDevice::DiscoveredIds(QVector<quint32>& services, QVector<quint32>& characteristics) const
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    for (const BLEDService& service : m_services)
        services.append(service.id);
    for (const BLEDCharacteristic& characteristic : m_characteristics)
        characteristics.append(characteristic.id);
}

void BLEDDevice::ClearLists()
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_services.clear();
    m_characteristics.clear();
}

void BLEDDevice::Raise(std::atomic<bool>& flag)
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    flag = true;
    m_waitCondition.notify_all();
}

bool BLEDDevice::WaitFor(const std::atomic<bool>& flag, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_waitMutex);
    return Platform::WaitUntilMilliseconds(m_waitCondition, lock, Platform::NowMilliseconds() + timeoutMs,
                                [&flag] { return flag.load(); });
}

void BLEDDevice::RestartDiscoveryIf(bool scanning)
{
    if (!scanning)
        return;
    m_scanner.EndProcedure();
    m_scanner.Discover();
}

void BLEDDevice::OnConnectionStatus(int connection, quint8 flags)
{
    if (s_discoveryTrace)
        qDebug("Connection Status: stat=%d, hnd=%d, bdaddr=%02x:%02x:%02x:%02x:%02x:%02x", flags, connection,
               bdAddress[5], bdAddress[4], bdAddress[3], bdAddress[2], bdAddress[1], bdAddress[0]);
    m_connection = connection;
    const quint8 established = ConnectedFlag | CompletedFlag;
    if ((flags & established) == established && !m_eventFlag)
        Raise(m_eventFlag);
}

void BLEDDevice::OnGroupFound(quint16 start, quint16 end, const QByteArray& uuid)
{
    const quint32 id = IdOfDeliveredUuid(uuid);
    if (s_discoveryTrace) {
        qDebug("Group Found: connection=%d, start=0x%04x, end=0x%04x", m_connection.load(), start, end);
        qDebug("Service id = 0x%08x (%u)", id, id);
    }
    if (IsAcceptedService(id)) {
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_services.append({id, start, end});
    }
    if (!m_groupFlag)
        Raise(m_groupFlag);
}

void BLEDDevice::OnInformationFound(quint16 handle, const QByteArray& uuid)
{
    const quint32 id = IdOfDeliveredUuid(uuid);
    if (s_discoveryTrace) {
        qDebug("Info Found: connection=%d, chrhandle=0x%04x", m_connection.load(), handle);
        qDebug("Char id = 0x%08x (%u)", id, id);
    }
    if (!IsAcceptedCharacteristic(id, WrittenOrder(uuid)))
        return;
    if (s_discoveryTrace)
        qDebug("Add Characteristic: %08x", id);
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_characteristics.append({id, handle});
}

void BLEDDevice::OnProcedureCompleted(quint16 result, quint16 characteristicHandle)
{
    if (s_sendTrace || s_discoveryTrace)
        qDebug("Procedure Completed: connection=%d, result=0x%04x, chrhandle=0x%04x", m_connection.load(), result,
               characteristicHandle);
    if (!m_eventFlag)
        Raise(m_eventFlag);
}

void BLEDDevice::OnAttributeValue(quint8 type, quint16 handle, const QByteArray& value)
{
    const quint32 id = CharacteristicIdOfHandle(handle);
    if (s_sendTrace)
        qDebug("Attr Value: connection=%d, type=%d, hattr=0x%04x, charID=0x%08x", m_connection.load(), type, handle,
               id);
    if (id != 0)
        RaiseDataReceived(id, reinterpret_cast<const quint8*>(value.constData()), value.size());
}

void BLEDDevice::OnDisconnected(quint16 reason)
{
    connected = false;
    RaiseDisconnected(reason == LocalHostTerminated ? 0 : reason);
    // The last touch of the device: a Disconnect waiting for this may
    // delete it as soon as the lock is free.
    std::lock_guard<std::mutex> lock(m_waitMutex);
    m_connection = -1;
    m_waitCondition.notify_all();
}

void BLEDDevice::OnAttributeResponse(quint16 result)
{
    if (result != 0)
        RaiseLinkError(result);
}

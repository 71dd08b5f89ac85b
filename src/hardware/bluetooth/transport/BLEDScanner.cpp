#include "hardware/bluetooth/transport/BLEDScanner.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/transport/BLEDDevice.h"
#include "hardware/bluetooth/transport/BgLibPacketReader.h"
#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/serial/SerialPort.h"
#include "platform/clock/ClockWaits.h"

namespace {

using BgLib::PayloadReader;
using BgLib::PayloadWriter;
namespace Ids = BgLib::Ids;

// Scan interval and window in units of 0.625 ms: 46.875 ms and 31.25 ms.
constexpr quint16 ScanInterval = 75, ScanWindow = 50;
constexpr int OpenLineWaitMs = 20 * 100;
constexpr int DongleBaudRate = 115200;
constexpr quint16 DonglePolarCompanyId = 107;
constexpr quint16 DongleAdamCompanyId = 22596;
constexpr int ActiveScanStepMs = 1000;
constexpr int AdvertiseStepMs = 200;
// An advertised text leaves room for its structure within one payload.
constexpr int MaxAdvertisedTextBytes = 250;

constexpr quint8 CompleteLocalNameType = 0x09;
constexpr quint8 TxPowerLevelType = 0x0A;
constexpr quint8 ManufacturerDataType = 0xFF;

const QString PolarPlaceholderName = QStringLiteral("Polar");
const QString AdamPlaceholderName = QStringLiteral("ADAM Balance");

constexpr int MessageKey(quint8 classId, quint8 messageId)
{
    return classId << 8 | messageId;
}

// The commands this scanner and its devices send, whose responses carry
// nothing it acts on (but end the wait).
bool IsPlainResponse(int key)
{
    static constexpr int plain[] = {
        MessageKey(Ids::ConnectionClass, Ids::Disconnect),
        MessageKey(Ids::AttClientClass, Ids::ReadByGroupType),
        MessageKey(Ids::AttClientClass, Ids::FindInformation),
        MessageKey(Ids::AttClientClass, Ids::WriteCommand),
        MessageKey(Ids::GapClass, Ids::SetMode),
        MessageKey(Ids::GapClass, Ids::Discover),
        MessageKey(Ids::GapClass, Ids::ConnectDirect),
        MessageKey(Ids::GapClass, Ids::EndProcedure),
        MessageKey(Ids::GapClass, Ids::SetScanParameters),
        MessageKey(Ids::GapClass, Ids::SetAdvertisingParameters),
        MessageKey(Ids::GapClass, Ids::SetAdvertisingData),
    };
    return std::find(std::begin(plain), std::end(plain), key) != std::end(plain);
}

bool IsAttributeValueEvent(const QByteArray& packet)
{
    const BgLib::Header header = BgLib::ParseHeader(reinterpret_cast<const quint8*>(packet.constData()));
    return header.classId == Ids::AttClientClass && header.messageId == Ids::AttributeValue;
}

// What one scan response's advertising data says.
struct ScanResponseContent {
    bool accepted = true;
    bool named = false;
    bool fromLocalName = false;
    AdvertisedName decoded;
    bool hasTxPower = false;
    int txPower = 0;
    bool special = false;
};

ScanResponseContent ReadAdvertisingData(const QByteArray& data)
{
    ScanResponseContent content;
    const auto classify = [&content](const QString& text, bool localName) {
        AdvertisedName decoded;
        if (!DecodeAdvertisedName(text, decoded))
            return false;
        // A complete local name outranks the placeholder of a maker's data.
        if (localName || !content.fromLocalName) {
            content.decoded = decoded;
            content.named = true;
            content.fromLocalName = localName;
        }
        return true;
    };
    for (int at = 0; at < data.size();) {
        const int length = static_cast<quint8>(data[at]);
        if (length == 0 || at + 1 + length > data.size())
            break;
        const quint8 type = static_cast<quint8>(data[at + 1]);
        const QByteArray value = data.mid(at + 2, length - 1);
        if (type == CompleteLocalNameType && !classify(QString::fromUtf8(value), true)) {
            content.accepted = false;
            return content;
        }
        if (type == TxPowerLevelType && !value.isEmpty()) {
            content.txPower = static_cast<quint8>(value[0]);
            content.hasTxPower = true;
        }
        if (type == ManufacturerDataType) {
            const quint16 company =
                value.size() < 2 ? 0 : static_cast<quint16>(static_cast<quint8>(value[0]) | static_cast<quint8>(value[1]) << 8);
            if (company != DonglePolarCompanyId && company != DongleAdamCompanyId) {
                content.accepted = false;
                return content;
            }
            content.special = true;
            classify(company == DonglePolarCompanyId ? PolarPlaceholderName : AdamPlaceholderName, false);
        }
        at += length + 1;
    }
    return content;
}

}  // namespace

BLEDScanner::BLEDScanner()
    : BLEDScanner(DongleLine{&SerialPort::FindDonglePort, [] { return std::make_unique<SerialPort>(); }})
{
}

BLEDScanner::BLEDScanner(DongleLine line) : m_line(std::move(line)) {}

BLEDScanner::~BLEDScanner()
{
    // The devices go first: a connected one still sends its disconnection.
    RemoveDevice(nullptr);
    m_stopThreads = true;
    if (m_portOpen.exchange(false))
        m_port->ClosePort();
    StopThreads();
}

// ---- Scanning ----

bool BLEDScanner::StartScan()
{
    const QString portName = m_line.findPortName ? m_line.findPortName() : QString();
    qDebug().noquote() << QStringLiteral("Dongle serial port name: ") + portName;
    if (portName.isEmpty())
        return false;
    if (!m_threadsRunning) {
        // Threads that ended after a line failure are joined before anew.
        StopThreads();
        m_portName = portName;
        m_stopThreads = false;
        m_threadsRunning = true;
        m_receiveThread.start();
        m_eventThread.start();
    }
    if (scanning)
        return true;
    ZBLEScanner::StartScan();
    if (!WaitForOpenLine()) {
        qWarning("BLEDScanner::StartScan: Failed to open BLED device");
        scanning = false;
        StopThreads();
        return false;
    }
    m_specialDeviceSeen = false;
    SetScanParameters(false);
    Discover();
    return true;
}

bool BLEDScanner::WaitForOpenLine()
{
    std::unique_lock<std::mutex> lock(m_responseMutex);
    return Platform::WaitUntilMilliseconds(m_responseArrived, lock, Platform::NowMilliseconds() + OpenLineWaitMs,
                                [this] { return m_portOpen || m_stopThreads; }) &&
           m_portOpen;
}

bool BLEDScanner::StopScan()
{
    if (!scanning)
        return true;
    ZBLEScanner::StopScan();
    m_activeScanCountdown = 0;
    {
        std::lock_guard<std::mutex> lock(m_activeScanMutex);
    }
    m_activeScanWake.notify_all();
    m_activeScanThread.Join();
    EndProcedure();
    return true;
}

void BLEDScanner::GetDeviceList(QVector<BLEDeviceSummary>& list)
{
    QVector<IBLEDevice*> removed;
    {
        std::lock_guard<std::mutex> lock(devicesMutex);
        PruneStaleDevicesLocked(removed);
        for (int i = devices.size() - 1; i >= 0; --i) {
            auto* device = dynamic_cast<BLEDDevice*>(devices[i]);
            if (device == nullptr)
                break;
            BLEDeviceSummary summary = SummaryOf(*device);
            summary.distance = device->GetDistance();
            summary.connected = device->IsConnected();
            device->DiscoveredIds(summary.serviceIds, summary.characteristicIds);
            list.append(summary);
        }
        SortByName(list);
    }
    qDeleteAll(removed);
}

bool BLEDScanner::Advertise(const QString& text)
{
    QByteArray data = text.toUtf8().left(MaxAdvertisedTextBytes);
    data.prepend(static_cast<char>(CompleteLocalNameType));
    data.prepend(static_cast<char>(data.size() + 1));
    data.append('0');
    const auto setData = [this, &data] {
        SendCommand(Ids::GapClass, Ids::SetAdvertisingData, PayloadWriter().U8(0).LengthPrefixed(data).Bytes());
    };
    setData();
    SendCommand(Ids::GapClass, Ids::SetAdvertisingParameters, PayloadWriter().U16(50).U16(50).U8(7).Bytes());
    SendCommand(Ids::GapClass, Ids::SetMode, PayloadWriter().U8(4).U8(0).Bytes());
    for (char digit = '0'; digit <= '9'; ++digit) {
        Platform::SleepMilliseconds(AdvertiseStepMs);
        data[data.size() - 1] = digit;
        setData();
    }
    SendCommand(Ids::GapClass, Ids::SetMode, PayloadWriter().U8(0).U8(0).Bytes());
    return true;
}

void BLEDScanner::RemoveDevice(IBLEDevice* device)
{
    QVector<IBLEDevice*> leaving;
    {
        std::lock_guard<std::mutex> lock(devicesMutex);
        if (device == nullptr)
            leaving = devices;
        else if (devices.contains(device))
            leaving.append(device);
    }
    for (IBLEDevice* each : std::as_const(leaving))
        each->Disconnect();
    ZBLEScanner::RemoveDevice(device);
}

// ---- Commands ----

void BLEDScanner::BgLibOutput(const quint8* header, int headerLength, const quint8* payload, int payloadLength)
{
    if (!m_portOpen)
        return;
    std::lock_guard<std::mutex> output(m_outputMutex);
    {
        std::lock_guard<std::mutex> lock(m_responseMutex);
        m_awaitingResponse = true;
    }
    m_port->WriteData(reinterpret_cast<const char*>(header), static_cast<unsigned>(headerLength));
    if (payloadLength > 0)
        m_port->WriteData(reinterpret_cast<const char*>(payload), static_cast<unsigned>(payloadLength));
    std::unique_lock<std::mutex> lock(m_responseMutex);
    Platform::WaitUntilMilliseconds(m_responseArrived, lock, Platform::NowMilliseconds() + CommandResponseWaitMs,
                         [this] { return !m_awaitingResponse || m_stopThreads; });
    if (m_awaitingResponse)
        qWarning("BLEDScanner::BgLibOutput: Timed out waiting for response");
}

void BLEDScanner::SendCommand(quint8 classId, quint8 messageId, const QByteArray& payload)
{
    if (payload.size() > BgLib::MaxPayloadSize) {
        qWarning("BLEDScanner::SendCommand: a %d-byte payload does not fit a packet", payload.size());
        return;
    }
    const auto header = BgLib::CommandHeader(classId, messageId, payload.size());
    BgLibOutput(header.data(), BgLib::HeaderSize, reinterpret_cast<const quint8*>(payload.constData()),
                payload.size());
}

void BLEDScanner::Discover()
{
    SendCommand(Ids::GapClass, Ids::Discover, PayloadWriter().U8(1).Bytes());
}

void BLEDScanner::EndProcedure()
{
    SendCommand(Ids::GapClass, Ids::EndProcedure, {});
}

void BLEDScanner::SetScanParameters(bool active)
{
    SendCommand(Ids::GapClass, Ids::SetScanParameters,
                PayloadWriter().U16(ScanInterval).U16(ScanWindow).U8(active ? 1 : 0).Bytes());
}

BLEDDevice* BLEDScanner::FindDeviceByAddress(const BgLib::BdAddress& address)
{
    std::lock_guard<std::mutex> lock(devicesMutex);
    return FindDeviceByAddressLocked(address);
}

BLEDDevice* BLEDScanner::FindDeviceByAddressLocked(const BgLib::BdAddress& address) const
{
    for (IBLEDevice* device : devices) {
        auto* dongleDevice = static_cast<BLEDDevice*>(device);
        if (dongleDevice->bdAddress == address)
            return dongleDevice;
    }
    return nullptr;
}

BLEDDevice* BLEDScanner::FindDeviceByConnection(int connection)
{
    std::lock_guard<std::mutex> lock(devicesMutex);
    for (IBLEDevice* device : std::as_const(devices)) {
        auto* dongleDevice = static_cast<BLEDDevice*>(device);
        if (dongleDevice->Connection() == connection)
            return dongleDevice;
    }
    return nullptr;
}

// ---- Threads ----

void BLEDScanner::StopThreads()
{
    m_stopThreads = true;
    m_activeScanCountdown = 0;
    {
        std::lock_guard<std::mutex> lock(m_activeScanMutex);
    }
    m_activeScanWake.notify_all();
    WakeEventThread();
    EndCommandWait();
    // Each ends within one step once woken: joined without a limit.
    m_receiveThread.Join();
    m_eventThread.Join();
    m_activeScanThread.Join();
    m_threadsRunning = false;
}

void BLEDScanner::WakeEventThread()
{
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
    }
    m_eventQueued.notify_all();
}

void BLEDScanner::EndCommandWait()
{
    {
        std::lock_guard<std::mutex> lock(m_responseMutex);
        m_awaitingResponse = false;
    }
    m_responseArrived.notify_all();
}

void BLEDScanner::ReceivePackets()
{
    if (!OpenLine()) {
        m_stopThreads = true;
        WakeEventThread();
        EndCommandWait();
        return;
    }
    BgLib::PacketReader reader;
    const auto handle = [this](const quint8* packet, int size) { HandlePacket(packet, size); };
    while (!m_stopThreads) {
        if (!reader.ReadPackets(*m_port, m_stopThreads, handle)) {
            if (!m_stopThreads)
                OnLineFailed();
            return;
        }
    }
}

bool BLEDScanner::OpenLine()
{
    if (m_port == nullptr && m_line.makePort)
        m_port = m_line.makePort();
    if (m_port == nullptr || !m_port->OpenPort(m_portName)) {
        qWarning("BLEDScanner::run: Could not open serial port %s", qPrintable(m_portName));
        return false;
    }
    if (!m_port->Configure(DongleBaudRate, 0, 8, 1)) {
        qWarning("BLEDScanner::run: Could not set baud rate");
        m_port->ClosePort();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_responseMutex);
        m_portOpen = true;
    }
    m_responseArrived.notify_all();
    return true;
}

void BLEDScanner::OnLineFailed()
{
    qWarning("BLEDScanner::ReadNextPacket: read data failed");
    if (m_portOpen.exchange(false))
        m_port->ClosePort();
    m_stopThreads = true;
    scanning = false;
    WakeEventThread();
    EndCommandWait();
    QVector<IBLEDevice*> everyDevice;
    {
        std::lock_guard<std::mutex> lock(devicesMutex);
        everyDevice = devices;
    }
    // Told unlocked: a driver may look devices up from inside.
    for (IBLEDevice* device : std::as_const(everyDevice))
        static_cast<BLEDDevice*>(device)->DropConnection();
    // A device a driver still holds stays, disconnected, until it is given
    // back; the others go.
    RemoveDevicesWhere([](const IBLEDevice& device) { return !device.claimed; });
    m_threadsRunning = false;
}

void BLEDScanner::HandlePacket(const quint8* bytes, int size)
{
    if (size < BgLib::HeaderSize)
        return;
    const BgLib::Header header = BgLib::ParseHeader(bytes);
    if (header.event) {
        // The queue keeps a copy: the reader's buffer is read into again.
        const QByteArray packet(reinterpret_cast<const char*>(bytes), size);
        {
            std::lock_guard<std::mutex> lock(m_eventMutex);
            // The end of a procedure overtakes the notifications queued
            // behind the last other event, so a discovery step resumes at
            // once, but never the discovery results it waits for.
            if (header.classId == Ids::AttClientClass && header.messageId == Ids::ProcedureCompleted) {
                auto position = m_eventQueue.end();
                while (position != m_eventQueue.begin() && IsAttributeValueEvent(*(position - 1)))
                    --position;
                m_eventQueue.insert(position, packet);
            } else {
                m_eventQueue.push_back(packet);
            }
        }
        m_eventQueued.notify_all();
        return;
    }
    DispatchResponse(header, PayloadReader(bytes + BgLib::HeaderSize, size - BgLib::HeaderSize));
    EndCommandWait();
}

void BLEDScanner::DispatchResponse(const BgLib::Header& header, PayloadReader payload)
{
    const int key = MessageKey(header.classId, header.messageId);
    if (key == MessageKey(Ids::AttClientClass, Ids::ReadByHandle) ||
        key == MessageKey(Ids::AttClientClass, Ids::AttributeWrite)) {
        const quint8 connection = payload.U8();
        const quint16 result = payload.U16();
        if (payload.Ok())
            if (BLEDDevice* device = FindDeviceByConnection(connection))
                device->OnAttributeResponse(result);
        return;
    }
    if (!IsPlainResponse(key))
        qWarning("Warning: Message not found:%d:%d", header.classId, header.messageId);
}

void BLEDScanner::ProcessEvents()
{
    for (;;) {
        QByteArray packet;
        {
            std::unique_lock<std::mutex> lock(m_eventMutex);
            m_eventQueued.wait(lock, [this] { return m_stopThreads || !m_eventQueue.empty(); });
            if (m_stopThreads) {
                m_eventQueue.clear();
                return;
            }
            packet = m_eventQueue.front();
            m_eventQueue.pop_front();
        }
        if (packet.size() > 3)
            DispatchEvent(packet);
    }
}

void BLEDScanner::DispatchEvent(const QByteArray& packet)
{
    if (packet.size() < BgLib::HeaderSize)
        return;
    const auto* bytes = reinterpret_cast<const quint8*>(packet.constData());
    const BgLib::Header header = BgLib::ParseHeader(bytes);
    if (!header.event)
        return;
    PayloadReader payload(bytes + BgLib::HeaderSize, packet.size() - BgLib::HeaderSize);
    switch (MessageKey(header.classId, header.messageId)) {
    case MessageKey(Ids::SystemClass, Ids::SystemBoot):
        EndCommandWait();
        return;
    case MessageKey(Ids::ConnectionClass, Ids::ConnectionStatus): {
        const quint8 connection = payload.U8();
        const quint8 flags = payload.U8();
        const BgLib::BdAddress address = payload.Address();
        if (payload.Ok())
            if (BLEDDevice* device = FindDeviceByAddress(address))
                device->OnConnectionStatus(connection, flags);
        return;
    }
    case MessageKey(Ids::ConnectionClass, Ids::Disconnected): {
        const quint8 connection = payload.U8();
        const quint16 reason = payload.U16();
        if (payload.Ok())
            OnDisconnected(connection, reason);
        return;
    }
    case MessageKey(Ids::AttClientClass, Ids::ProcedureCompleted): {
        const quint8 connection = payload.U8();
        const quint16 result = payload.U16();
        const quint16 characteristicHandle = payload.U16();
        if (payload.Ok())
            if (BLEDDevice* device = FindDeviceByConnection(connection))
                device->OnProcedureCompleted(result, characteristicHandle);
        return;
    }
    case MessageKey(Ids::AttClientClass, Ids::GroupFound): {
        const quint8 connection = payload.U8();
        const quint16 start = payload.U16();
        const quint16 end = payload.U16();
        const QByteArray uuid = payload.LengthPrefixed();
        if (payload.Ok())
            if (BLEDDevice* device = FindDeviceByConnection(connection))
                device->OnGroupFound(start, end, uuid);
        return;
    }
    case MessageKey(Ids::AttClientClass, Ids::InformationFound): {
        const quint8 connection = payload.U8();
        const quint16 handle = payload.U16();
        const QByteArray uuid = payload.LengthPrefixed();
        if (payload.Ok())
            if (BLEDDevice* device = FindDeviceByConnection(connection))
                device->OnInformationFound(handle, uuid);
        return;
    }
    case MessageKey(Ids::AttClientClass, Ids::AttributeValue): {
        const quint8 connection = payload.U8();
        const quint16 handle = payload.U16();
        const quint8 type = payload.U8();
        const QByteArray value = payload.LengthPrefixed();
        if (payload.Ok())
            if (BLEDDevice* device = FindDeviceByConnection(connection))
                device->OnAttributeValue(type, handle, value);
        return;
    }
    case MessageKey(Ids::GapClass, Ids::ScanResponse):
        OnScanResponse(payload);
        return;
    default:
        qWarning("Warning: Event not found:%d:%d", header.classId, header.messageId);
    }
}

void BLEDScanner::OnDisconnected(int connection, quint16 reason)
{
    BLEDDevice* device = FindDeviceByConnection(connection);
    if (device == nullptr)
        return;
    const bool kept = reason == BLEDDevice::LocalHostTerminated || reason == BLEDDevice::RemoteUserTerminated ||
                      reason == BLEDDevice::ConnectionFailedToEstablish;
    device->OnDisconnected(reason);
    if (kept)
        return;
    // A device its driver still holds is not deleted under it; it goes once
    // given back and silent. Read under the list lock, which whoever
    // deletes a device takes first.
    bool unclaimed = false;
    {
        std::lock_guard<std::mutex> lock(devicesMutex);
        unclaimed = devices.contains(device) && !device->claimed;
    }
    if (unclaimed)
        RemoveDevice(device);
}

void BLEDScanner::OnScanResponse(PayloadReader payload)
{
    const int rssi = payload.I8();
    payload.U8();
    const BgLib::BdAddress sender = payload.Address();
    const quint8 addressType = payload.U8();
    payload.U8();
    const QByteArray data = payload.LengthPrefixed();
    if (!payload.Ok())
        return;
    const ScanResponseContent content = ReadAdvertisingData(data);
    if (!content.accepted)
        return;
    if (content.special)
        m_specialDeviceSeen = true;
    if (m_specialDeviceSeen)
        NoteSpecialDevice();
    {
        // Under the list lock: the list's readers read these fields.
        std::lock_guard<std::mutex> lock(devicesMutex);
        if (BLEDDevice* known = FindDeviceByAddressLocked(sender)) {
            known->lastSeen = IBLEDevice::NowMs();
            if (content.named) {
                known->subKind = content.decoded.subKind;
                known->nameFlagB = content.decoded.nameFlagB;
                known->logFlag = content.decoded.logFlag;
                known->name = content.decoded.displayName;
            }
            if (content.hasTxPower)
                known->AddRssiSample(rssi, content.txPower);
            return;
        }
    }
    if (!content.named)
        return;
    auto device = std::make_unique<BLEDDevice>(*this, sender, addressType == 0);
    device->name = content.decoded.displayName;
    device->typeId = content.decoded.typeId;
    device->subKind = content.decoded.subKind;
    device->logFlag = content.decoded.logFlag;
    device->nameFlagB = content.decoded.nameFlagB;
    device->lastSeen = IBLEDevice::NowMs();
    device->AddRssiSample(rssi, content.hasTxPower ? content.txPower : 0);
    std::lock_guard<std::mutex> lock(devicesMutex);
    devices.append(device.release());
}

void BLEDScanner::NoteSpecialDevice()
{
    bool placeholderListed = false;
    {
        std::lock_guard<std::mutex> lock(devicesMutex);
        for (const IBLEDevice* device : std::as_const(devices))
            placeholderListed |= device->name == PolarPlaceholderName || device->name == AdamPlaceholderName;
    }
    const bool running = m_activeScanThread.isRunning();
    if (running && !placeholderListed) {
        m_activeScanCountdown = 0;
        {
            std::lock_guard<std::mutex> lock(m_activeScanMutex);
        }
        m_activeScanWake.notify_all();
    } else if (!running && placeholderListed) {
        m_activeScanThread.Join();
        m_activeScanCountdown = ActiveScanSeconds;
        m_activeScanThread.start();
    }
}

void BLEDScanner::RunActiveScan()
{
    if (!scanning)
        return;
    qDebug("Start active scan");
    EndProcedure();
    SetScanParameters(true);
    Discover();
    while (m_activeScanCountdown > 0 && !m_stopThreads) {
        std::unique_lock<std::mutex> lock(m_activeScanMutex);
        const bool cut = Platform::WaitUntilMilliseconds(m_activeScanWake, lock, Platform::NowMilliseconds() + ActiveScanStepMs,
                                              [this] { return m_activeScanCountdown <= 0 || m_stopThreads; });
        if (!cut)
            --m_activeScanCountdown;
    }
    qDebug("Stop active scan");
    EndProcedure();
    SetScanParameters(false);
    if (scanning)
        Discover();
}

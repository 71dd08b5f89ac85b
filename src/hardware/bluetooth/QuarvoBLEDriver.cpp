/*
 * Speaks the sensor packet protocol over a device borrowed from a scanner or a cable device the
 * driver owns. A command goes out under m_commandMutex, one at a time, and its sender sleeps until
 * OnResponse fills the shared answer under m_responseMutex. OnDataReceived sorts incoming packets
 * to the tunnel, the burst and clock handlers, the channel streams or the event handlers, which
 * report to one receiver under m_sinkMutex. The driver must be the device's receiver before a
 * command that waits is sent, since answers arrive only that way. m_device is atomic because the
 * disconnect callback clears it without the command lock.
 */
#include "hardware/bluetooth/QuarvoBLEDriver.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/threads/ZStopwatch.h"
#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/bluetooth/transport/USBBLEDevice.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "platform/clock/ClockWaits.h"

namespace {

using namespace SensorPacket;

// A GATT packet carries 20 bytes at the default ATT MTU of 23, after 3 bytes of header.
constexpr int DefaultPacketSize = 20;
// The payload of the probe's answer in a 140-byte packet.
constexpr int ExtendedProbePayload = ExtendedPacketSize - ResponseHeaderLength;
constexpr int ConnectTimeoutMs = 5000;
constexpr int ProbeTimeoutMs = 1000;
constexpr quint32 MakerIdMask = 0xFF000000;
// The device clock counts in 10 microseconds; offsets are kept modulo 2048 ms.
constexpr quint32 DeviceTicksPerMs = 100;
constexpr quint32 SyncOffsetMask = 0x7FF;
// The cable connection's own request: told when the host takes the cable
// connection up (0) and before it drops it (1).
constexpr quint8 UsbCableRequest = 0xFB;
constexpr quint16 UsbCableAttached = 0;
constexpr quint16 UsbCableDropping = 1;
constexpr quint16 UsbCableAttachIndex = 0x3500;
constexpr int UsbNameAttempts = 3;
constexpr int UsbNameRetryMs = 200;

}  // namespace

// Writes a stream's acknowledgements to characteristic 5 of its channel.
class QuarvoBLEDriver::StreamAcknowledger final : public ISampleAcknowledger {
public:
    explicit StreamAcknowledger(QuarvoBLEDriver& driver) : m_driver(driver) {}
    void SendAcknowledgement(int channel, const quint8* acknowledgement, int length) override
    {
        // Channels count from 0, but their services from 1, as service 0 belongs to the device as
        // a whole.
        m_driver.SendChannelData(channel + 1, int(AcknowledgeCharacteristic), acknowledgement, length, false);
    }

private:
    QuarvoBLEDriver& m_driver;
};

// Returns a reference, so assigning to it replaces the maker for later calls. This maker attaches
// the cable without reading the device's name, which spares the retries and their waits.
QuarvoBLEDriver::UsbMaker& QuarvoBLEDriver::InstalledUsbMaker()
{
    static UsbMaker maker = [](UsbDriver& device) {
        auto driver = std::make_unique<QuarvoBLEDriver>();
        driver->AttachUsbDriver(&device, false);
        return driver;
    };
    return maker;
}

QuarvoBLEDriver::DeviceMaker& QuarvoBLEDriver::InstalledDeviceMaker()
{
    // The manager reaches the maker through this function, so production
    // always links it.
    static DeviceMaker maker = [](IBLEDevice& device) {
        auto driver = std::make_unique<QuarvoBLEDriver>();
        driver->AttachDevice(&device);
        return driver;
    };
    return maker;
}

// Tunnel packets leave through SendChannelData, which takes no command lock, so they can go out
// while a command waits for its answer.
QuarvoBLEDriver::QuarvoBLEDriver()
    : m_acknowledger(std::make_unique<StreamAcknowledger>(*this)),
      m_tunnel([this](const quint8* packet, int length) {
          return SendChannelData(0, int(CommandCharacteristic), packet, length, false);
      })
{
    for (int channel = 0; channel < ChannelCount; ++channel)
        m_channels[size_t(channel)] = std::make_unique<SampleStream>(channel);
}

QuarvoBLEDriver::~QuarvoBLEDriver()
{
    // Detached first, outside the command lock: once SetDriver returns no
    // transport callback runs into this driver.
    DropDevice();
    // Held through the last call, so a receiver clearing itself on another thread through
    // SetEventHandler returns only after this notification has ended.
    std::lock_guard<std::recursive_mutex> sinkLocker(m_sinkMutex);
    if (m_sink != nullptr)
        m_sink->OnInterfaceRemoved();
}

// The lock stays held while the receiver runs, so SetEventHandler on another thread waits for the
// call to finish. The mutex is recursive, so the receiver may also replace itself from inside the
// callback. Without a receiver the event is dropped.
template <typename Raise>
void QuarvoBLEDriver::Notify(Raise&& raise)
{
    std::lock_guard<std::recursive_mutex> locker(m_sinkMutex);
    if (m_sink != nullptr)
        raise(*m_sink);
}

// Detaches before giving up the claim: in the other order the scanner could delete the unclaimed
// device, or lend it out, while this driver is still its receiver.
void QuarvoBLEDriver::ReleaseDevice(IBLEDevice* device)
{
    device->SetDriver(nullptr);
    device->claimed = false;
}

// The exchange hands the pointer to one caller only, so this and OnDisconnected cannot both
// release the device. m_device is cleared before m_ownedDevice is reset because for a cable it
// points to that same object. A borrowed device is released without a call to Disconnect, so
// closing its link is the caller's business.
void QuarvoBLEDriver::DropDevice()
{
    if (IBLEDevice* device = m_device.exchange(nullptr))
        ReleaseDevice(device);
    // The cable device goes with its reader, which no longer calls in.
    m_ownedDevice.reset();
    m_linkDriver = nullptr;
}

bool QuarvoBLEDriver::Connect(const QString& name)
{
    // The transport is let go and connected outside the command lock: it
    // raises its events under its own lock, and they reach listeners (the
    // firmware side) that ask this driver under theirs.
    DropDevice();
    {
        std::lock_guard<std::mutex> locker(m_commandMutex);
        m_deviceName = name;
    }
    if (name.isEmpty())
        return false;
    // The dongle is asked only when the computer's own scanner has no device of that name.
    IBLEDevice* device = nullptr;
    for (IBLEScanner* scanner : {BLEScanners::Windows(), BLEScanners::Dongle()})
        if (device == nullptr && scanner != nullptr)
            device = scanner->FindDevice(name);
    if (device == nullptr) {
        qDebug().noquote() << QStringLiteral("QuarvoBLEDriver failed to find BLE device for ") + name;
        return false;
    }
    // FindDevice has already marked the device claimed, so a failed connection must give the claim
    // back or the device would stay taken.
    if (!device->Connect(ConnectTimeoutMs)) {
        ReleaseDevice(device);
        qDebug().noquote() << QStringLiteral("QuarvoBLEDriver failed to connect to ") + name;
        return false;
    }
    // Set only once the link is up, so events raised during Connect do not reach this driver, but
    // before the negotiation below, whose answers need the receiver.
    device->SetDriver(this);
    bool firstChannelEnabled = false;
    {
        std::lock_guard<std::mutex> locker(m_commandMutex);
        m_device = device;
        // The first failure ends the chain, yet Connect still succeeds. Only a failure on service
        // 0 or 1 is logged; later channels may simply not take part.
        bool enabled = device->EnableNotifications(CharacteristicId(0, ResponseCharacteristic), true);
        for (int service = 1; enabled && service <= ChannelCount; ++service) {
            enabled = device->EnableNotifications(CharacteristicId(service, SampleCharacteristic), true) &&
                      device->EnableNotifications(CharacteristicId(service, ResponseCharacteristic), true);
            firstChannelEnabled = firstChannelEnabled || (service == 1 && enabled);
        }
    }
    if (!firstChannelEnabled)
        qDebug() << "QuarvoBLEDriver could not enable sensor notifications";
    // Called after the block released the command lock, which the negotiation takes itself and
    // which is not recursive.
    NegotiatePacketSize();
    return true;
}

// Neither connects the device nor turns its notifications on; null only lets go of the current
// one. Taking the command lock makes the swap wait for a running exchange.
void QuarvoBLEDriver::AttachDevice(IBLEDevice* device)
{
    {
        std::lock_guard<std::mutex> locker(m_commandMutex);
        DropDevice();
        if (device == nullptr)
            return;
        // The negotiation's answers arrive only through the receiver.
        device->SetDriver(this);
        m_device = device;
    }
    NegotiatePacketSize();
}

void QuarvoBLEDriver::AttachUsbDriver(UsbDriver* link, bool readName)
{
    {
        std::lock_guard<std::mutex> locker(m_commandMutex);
        // The old cable is told before DropDevice clears the link, and only when nothing replaces
        // it.
        UsbDriver* previous = m_linkDriver.load();
        if (previous != nullptr && link == nullptr)
            previous->VendorRequestOut(UsbCableRequest, UsbCableDropping, UsbCableAttachIndex, nullptr, 0);
        DropDevice();
        if (link == nullptr)
            return;
        auto device = std::make_unique<USBBLEDevice>();
        device->SetUsbDriver(link);
        device->SetDriver(this);
        m_linkDriver = link;
        // A borrowed pointer into the object that m_ownedDevice takes over on the next line, so
        // both must be dropped together.
        m_device = device.get();
        m_ownedDevice = std::move(device);
        // Sent once the receiver and m_device are in place, so a packet the device sends in reply
        // finds both.
        link->VendorRequestOut(UsbCableRequest, UsbCableAttached, UsbCableAttachIndex, nullptr, 0);
    }
    if (readName)
        ReadUsbDeviceName();
}

// Joins two name parts with a space: AB and CD 123-456>5 give AB CD 123-456. Without a mark,
// indexOf gives -1 and left keeps the whole second part. Each empty first part costs a 200 ms
// pause, 600 ms over three attempts besides the reads themselves, and the second part is asked for
// only once the first has arrived.
void QuarvoBLEDriver::ReadUsbDeviceName()
{
    QString first;
    for (int attempt = 0; attempt < UsbNameAttempts && first.isEmpty(); ++attempt) {
        first = ReadDeviceName(0);
        if (first.isEmpty())
            Platform::SleepMilliseconds(UsbNameRetryMs);
    }
    const QString second = first.isEmpty() ? QString() : ReadDeviceName(1);
    // The second name has the advertised form: its display part ends at '>'.
    const QString name = first + QLatin1Char(' ') + second.left(second.indexOf(QLatin1Char('>')));
    if (IBLEDevice* device = m_device.load())
        device->name = name;
    qDebug("Device Name: '%s'", qUtf8Printable(name));
}

// Takes no lock, so a link can be closed while a command still waits for its answer. m_device
// stays set here; OnDisconnected or DropDevice clears it.
bool QuarvoBLEDriver::Disconnect()
{
    IBLEDevice* device = m_device.load();
    return device != nullptr && device->Disconnect();
}

bool QuarvoBLEDriver::IsDeviceConnected()
{
    IBLEDevice* device = m_device.load();
    return device != nullptr && device->IsConnected();
}

// Makes this driver the receiver again, for instance after OnLinkError detached it but kept
// m_device.
void QuarvoBLEDriver::ReclaimDevice()
{
    if (IBLEDevice* device = m_device.load())
        device->SetDriver(this);
}

void QuarvoBLEDriver::SetEventHandler(IQuarvoBLEDriverEvents* handler)
{
    // The receiver lock, not the command lock: a command waiting for its
    // answer would hold a departing receiver up to its time-out.
    std::lock_guard<std::recursive_mutex> locker(m_sinkMutex);
    m_sink = handler;
}

int QuarvoBLEDriver::GetDeviceTypeId()
{
    IBLEDevice* device = m_device.load();
    return device != nullptr ? device->typeId : 0;
}

// Tries three sources in turn: a probe for long packets, the sizes the device reports, then the
// default. The block around the probe ends before SendCommand, which takes the same non-recursive
// lock.
void QuarvoBLEDriver::NegotiatePacketSize()
{
    const quint8 requested = ExtendedPacketSize;
    Answer answer;
    {
        std::lock_guard<std::mutex> locker(m_commandMutex);
        ExchangeLocked(0, SensorCommand::ProbeMaxPacketSize, &requested, 1, true, Wait::Generic, ProbeTimeoutMs,
                       &answer);
    }
    // An answer without error is not enough: its payload must fill a long packet, which shows that
    // one gets through whole.
    if (answer.error == 0 && answer.length == ExtendedProbePayload) {
        m_sendPacketSize = m_recvPacketSize = ExtendedPacketSize;
        m_extendedPackets = true;
        SendCommand(0, SensorCommand::SetMaxPacketSize, &requested, 1, false, 0);
        qDebug("BLE Packet Size: %d", ExtendedPacketSize);
        return;
    }
    BLEConnectionInfo info;
    if (GetConnectionInfo(info)) {
        // The sizes cross over: what the device can receive limits what this side sends.
        m_sendPacketSize = info.deviceReceiveSize;
        m_recvPacketSize = info.deviceTransmitSize;
        m_extendedPackets = info.sizesValid;
        qDebug("BLE Packet Size: send=%d, recv=%d, interval=%d", info.deviceReceiveSize, info.deviceTransmitSize,
               info.intervalMs);
        return;
    }
    m_sendPacketSize = m_recvPacketSize = DefaultPacketSize;
    m_extendedPackets = false;
    qDebug("BLE Packet Size: Default(20)");
}

bool QuarvoBLEDriver::SendCommand(int service, int code, const quint8* payload, int length, bool needResponse,
                                  int timeoutMs)
{
    std::lock_guard<std::mutex> locker(m_commandMutex);
    // Without a positive time-out the call returns as soon as the packet is handed over, so true
    // then means sent, not carried out.
    return ExchangeLocked(service, code, payload, length, needResponse, timeoutMs > 0 ? Wait::Generic : Wait::None,
                          timeoutMs, nullptr);
}

// The caller holds m_commandMutex, which leaves one command in flight and one set of answer
// fields. needResponse only appears in the log; wait and timeoutMs decide whether the call blocks.
bool QuarvoBLEDriver::ExchangeLocked(int service, int code, const quint8* payload, int length, bool needResponse,
                                     Wait wait, int timeoutMs, Answer* answer)
{
    IBLEDevice* device = m_device.load();
    if (device == nullptr)
        return false;
    std::array<quint8, ResponseCapacity> packet;
    // The code takes the first byte, so with 20-byte packets a 30-byte payload is cut to 19. The
    // second limit keeps the copy inside the local buffer, and a negative length counts as 0.
    const int payloadLength =
        payload == nullptr ? 0 : std::clamp(std::min(length, m_sendPacketSize.load() - 1), 0, int(packet.size()) - 1);
    packet[0] = quint8(code);
    if (payloadLength > 0)
        std::memcpy(packet.data() + 1, payload, size_t(payloadLength));
    {
        // Prepared before the send because the answer can arrive on the transport's thread before
        // SendData returns. The lock is released again so that OnResponse can record it meanwhile.
        std::lock_guard<std::mutex> locker(m_responseMutex);
        m_responseError = -1;
        m_responseLength = 0;
        m_pendingCommand = code;
    }
    if (!device->SendData(CharacteristicId(service, CommandCharacteristic), packet.data(), payloadLength + 1)) {
        qDebug("Failed to send generic data: ch=%d, gcmd=%d, size=%d, needResp=%d", service, code, payloadLength,
               int(needResponse));
        return false;
    }
    // Lets the caller tell a command that went out unanswered from one that never left.
    if (answer != nullptr)
        answer->sent = true;
    if (wait == Wait::None || timeoutMs <= 0)
        return true;
    int error = -1;
    {
        std::unique_lock<std::mutex> locker(m_responseMutex);
        // The device's error is an unsigned byte, 0 to 255, so -1 can only mean that no answer has
        // come. After a time-out it is still -1 and the exchange fails.
        Platform::WaitOnCondition(m_responseSignal, locker, timeoutMs,
                                  [this] { return m_responseError != -1; });
        error = m_responseError;
        if (answer != nullptr) {
            // Only this response's bytes: the rest stays zero, never an
            // earlier answer's.
            answer->error = error;
            answer->length = error == -1 ? 0 : m_responseLength;
            std::copy_n(m_response.begin(), answer->length, answer->payload.begin());
        }
    }
    if (error != 0 && wait == Wait::Generic)
        qDebug("Error %d response to generic BLE cmd 0x%02x (%s)", error, unsigned(code), GetCommandName(code));
    return error == 0;
}

bool QuarvoBLEDriver::Exchange(int service, int code, const CommandPayload& payload, Wait wait, int timeoutMs,
                               Answer* answer)
{
    std::lock_guard<std::mutex> locker(m_commandMutex);
    return ExchangeLocked(service, code, payload.Data(), payload.Length(), true, wait, timeoutMs, answer);
}

// Takes no command lock. Stream acknowledgements are sent from the receive path while a command
// thread may hold that lock waiting for an answer the same path must deliver; locking here would
// stall both until the time-out.
bool QuarvoBLEDriver::SendChannelData(int service, int characteristic, const quint8* bytes, int length,
                                      bool needResponse)
{
    IBLEDevice* device = m_device.load();
    if (device == nullptr || !device->SendData(CharacteristicId(service, quint32(characteristic)), bytes, length)) {
        qDebug("Failed to send data: ch=%d, cmd=%d, size=%d, needResp=%d", service, characteristic, length,
               int(needResponse));
        return false;
    }
    return true;
}

void QuarvoBLEDriver::OnDataReceived(quint32 characteristicId, const quint8* bytes, int length)
{
    if (bytes == nullptr || length <= 0 || (characteristicId & MakerIdMask) != MakerIdBase)
        return;
    // An id ending in 0x0205 is service 2, characteristic 5.
    const int service = int((characteristicId >> 8) & 0xFF);
    const quint32 characteristic = characteristicId & 0xFF;
    const quint8 kind = bytes[0];
    // These kinds are handled whichever service they arrive on, ahead of the channel and event
    // handlers.
    if (characteristic == ResponseCharacteristic) {
        if (kind == TunnelData) {
            m_tunnel.OnInData(bytes, length, TunnelChunk());
            return;
        }
        if (kind == TunnelStatus) {
            m_tunnel.OnStatus(bytes, length, TunnelChunk());
            return;
        }
        if (kind == BurstData || kind == BurstDone) {
            OnBurstPacket(bytes, length);
            return;
        }
        if (kind == GenericResponse) {
            OnResponse(bytes, length);
            return;
        }
        // Six bytes are the kind, one further byte and a four-byte counter. A shorter packet falls
        // through to the handlers below.
        if (kind == TimeSyncEvent && length >= 6) {
            OnTimeSyncEvent(bytes);
            return;
        }
    }
    if (service >= 1) {
        // A service beyond the last channel is dropped here, before it could index m_channels. A
        // packet the channel does not recognise goes on to OnDeviceEvent.
        if (service > ChannelCount || OnChannelPacket(service - 1, characteristic, bytes, length))
            return;
    }
    if (characteristic == ResponseCharacteristic)
        OnDeviceEvent(service, bytes, length);
}

void QuarvoBLEDriver::OnResponse(const quint8* bytes, int length)
{
    // Matched and cleared under the lock the next exchange sets it under, so
    // a late answer cannot clear the next command's code or fill its answer.
    std::lock_guard<std::mutex> locker(m_responseMutex);
    if (length < ResponseHeaderLength || bytes[2] != m_pendingCommand.load())
        return;
    m_pendingCommand = 0;
    m_responseError = bytes[1];
    // An answer with only a header, or one above LongestResponse, counts as having no payload and
    // nothing is copied. Its error byte still stands and the waiting sender still wakes.
    m_responseLength = length < ResponseHeaderLength + 1 || length > LongestResponse ? 0 : length - ResponseHeaderLength;
    std::memcpy(m_response.data(), bytes + ResponseHeaderLength, size_t(m_responseLength));
    m_responseSignal.notify_one();
}

void QuarvoBLEDriver::OnTimeSyncEvent(const quint8* bytes)
{
    const quint32 host = quint32(qint64(std::llround(ZStopwatch::CurrentMilliseconds())));
    const quint32 device = qFromLittleEndian<quint32>(bytes + 2);
    // Unsigned arithmetic wraps, so a negative difference stays in range: a counter of 100000 is
    // 1000 ms, and with the host at 1500 the offset is -500 modulo 2048, or 1548.
    const int offset = int((device / DeviceTicksPerMs - host) & SyncOffsetMask);
    m_syncMaxOffset = std::max(m_syncMaxOffset.load(), offset);
    m_syncMinOffset = std::min(m_syncMinOffset.load(), offset);
    if (bytes[1] != 0)
        return;
    // A zero second byte ends the run of events. Delay on the way makes the host time later and
    // the offset smaller, so the largest offset comes from the least delayed event.
    m_timeOffset = m_syncMaxOffset.load();
    Notify([](IQuarvoBLEDriverEvents& sink) { sink.OnTimeSync(); });
}

// Returns whether the packet was consumed; false passes it on to OnDeviceEvent.
bool QuarvoBLEDriver::OnChannelPacket(int channel, quint32 characteristic, const quint8* bytes, int length)
{
    SampleStream& stream = *m_channels[size_t(channel)];
    if (characteristic == SampleCharacteristic) {
        stream.ProcessPacket(bytes, length, *m_acknowledger);
        return true;
    }
    if (characteristic != ResponseCharacteristic)
        return false;
    if (bytes[0] == BurstBeginEvent && length >= 5) {
        const quint32 timestamp = qFromLittleEndian<quint32>(bytes + 1);
        // Stays held through the notification, so OnBurstBegin must not lock the same stream's
        // mutex.
        std::lock_guard<std::mutex> locker(stream.Mutex());
        stream.SetBurstTimestampLocked(timestamp);
        Notify([&](IQuarvoBLEDriverEvents& sink) { sink.OnBurstBegin(channel, timestamp); });
        return true;
    }
    if (bytes[0] == BurstEndEvent) {
        // Ended before the notification, so the receiver finds the stream already closed.
        stream.EndBurst();
        Notify([&](IQuarvoBLEDriverEvents& sink) { sink.OnBurstEnd(channel); });
        return true;
    }
    return false;
}

void QuarvoBLEDriver::OnDeviceEvent(int service, const quint8* bytes, int length)
{
    const quint8 kind = bytes[0];
    if (kind == SensorIdEvent && length >= 3 && service != 0) {
        // Each id takes two bytes and its position is the channel: a length of 7 gives three ids
        // for channels 0 to 2, and an odd last byte is ignored.
        Notify([&](IQuarvoBLEDriverEvents& sink) {
            for (int index = 0; index < (length - 1) / 2; ++index)
                sink.OnSensorID(index, qFromLittleEndian<quint16>(bytes + 1 + 2 * index));
        });
        // A request for sensor ids is completed by this event instead of a generic response. The
        // receiver is notified first, so it has the ids by the time the requester wakes.
        std::lock_guard<std::mutex> locker(m_responseMutex);
        if (m_pendingCommand.load() == SensorCommand::RequestSensorId) {
            m_responseError = 0;
            m_responseSignal.notify_one();
        }
        return;
    }
    if (kind == BatteryEvent && length >= 6 && service == 0) {
        const int millivolts = qFromLittleEndian<quint16>(bytes + 1);
        const int percent = qFromLittleEndian<quint16>(bytes + 3);
        const quint8 flags = bytes[5];
        Notify([&](IQuarvoBLEDriverEvents& sink) {
            // Passes flag bit 1 first, then bit 0, then bit 2.
            sink.OnBatteryInfo(millivolts, percent, flags & 2, flags & 1, flags & 4);
        });
        return;
    }
    // The events below need a value byte. A battery or sensor id event that failed its test above
    // also gets here and ends in the default case.
    if (length < 2)
        return;
    const int value = bytes[1];
    switch (kind) {
    case AccessoryEvent:
        Notify([&](IQuarvoBLEDriverEvents& sink) { sink.OnAccessoryDetect(value != 0); });
        break;
    case DeviceErrorEvent:
        Notify([&](IQuarvoBLEDriverEvents& sink) { sink.OnDeviceError(0, value); });
        break;
    case GlyphetEvent:
        // The check before the switch covers two bytes only, and this event reads a third.
        if (length >= 3)
            Notify([&](IQuarvoBLEDriverEvents& sink) { sink.OnGlyphetEvent(value, bytes[2]); });
        break;
    case MeltTempEvent:
        Notify([&](IQuarvoBLEDriverEvents& sink) { sink.OnMeltTempEvent(value); });
        break;
    case GMEvent:
        Notify([&](IQuarvoBLEDriverEvents& sink) { sink.OnGMEvent(value); });
        break;
    case OverloadEvent:
        Notify([](IQuarvoBLEDriverEvents& sink) { sink.OnOverload(); });
        break;
    default:
        break;
    }
}

void QuarvoBLEDriver::OnConnected()
{
    Notify([](IQuarvoBLEDriverEvents& sink) { sink.OnInterfaceConnected(); });
}

// A cable device is only detached here and stays in m_ownedDevice until the next DropDevice: the
// call comes from inside that object, so deleting it now would destroy it under its own callback.
void QuarvoBLEDriver::OnDisconnected(int code)
{
    // No command lock here: a command thread may hold it while the transport
    // reports its failed write through the receiver lock this call holds.
    if (IBLEDevice* device = m_device.exchange(nullptr))
        ReleaseDevice(device);
    Notify([code](IQuarvoBLEDriverEvents& sink) { sink.OnInterfaceDisconnected(code); });
}

// Stops further callbacks but keeps m_device and the claim, so ReclaimDevice can take the same
// device up again.
void QuarvoBLEDriver::OnLinkError(int code)
{
    if (IBLEDevice* device = m_device.load())
        device->SetDriver(nullptr);
    Notify([code](IQuarvoBLEDriverEvents& sink) { sink.OnInterfaceError(code); });
}

// Leaves the answer fields alone; an exchange learns that its packet did not go out from the
// result of SendData.
void QuarvoBLEDriver::OnError(quint32 characteristicId, int code)
{
    {
        std::lock_guard<std::recursive_mutex> locker(m_sinkMutex);
        qDebug().noquote() << QStringLiteral("QuarvoBLEDriver::OnError ") +
                                  (m_sink != nullptr ? QStringLiteral("with") : QStringLiteral("Without")) +
                                  QStringLiteral(" event handler");
    }
    Notify([&](IQuarvoBLEDriverEvents& sink) { sink.OnDeviceError(characteristicId, code); });
}

// Runs a packet through the same stream as OnDataReceived does, but with a channel number counted
// from 0.
void QuarvoBLEDriver::ProcessSamplePacket(int channel, const quint8* bytes, int length)
{
    if (channel < 0 || channel >= ChannelCount)
        return;
    m_channels[size_t(channel)]->ProcessPacket(bytes, length, *m_acknowledger);
}

quint32 QuarvoBLEDriver::GetBurstTimestamp(int channel) const
{
    if (channel < 0 || channel >= ChannelCount)
        return 0;
    return m_channels[size_t(channel)]->GetBurstTimestamp();
}

// An unknown channel reads as having no samples.
int QuarvoBLEDriver::ReadSamples(int channel, quint8* buffer, int maxBytes, int sampleSize)
{
    if (channel < 0 || channel >= ChannelCount)
        return 0;
    return m_channels[size_t(channel)]->ReadSamples(buffer, maxBytes, sampleSize);
}

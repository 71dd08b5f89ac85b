/*
 * Plays a wireless sensor on a thread of its own: writes and events wait in queues, and Run works
 * them off one at a time through Step. A command gets its reply from a test's settings, the device
 * memory or the built-in Answer, and Send hands it to the attached radio. One mutex guards the
 * queues, settings and records, and it is released while the radio or a reply's callback runs.
 * With nothing left to do, the thread reports idle and moves the simulated clock on to the
 * earliest deadline.
 */
#include "sim/devices/bluetooth/SimulatedWirelessSensor.h"

#include <QtCore/QtEndian>

#include <chrono>
#include <cmath>

#include "core/threads/ZStopwatch.h"
#include "hardware/bluetooth/protocol/SensorCommands.h"
#include "platform/clock/SimulatedClock.h"

namespace Sim {

namespace {

using namespace SensorPacket;

constexpr int ExtendedProbePayload = ExtendedPacketSize - ResponseHeaderLength;
// Real time the sensor's thread sleeps between looks for work and waiters.
constexpr auto IdleCheck = std::chrono::milliseconds(1);
// Bounds WaitUntilIdle, so a sensor that never settles gives false instead of a hang.
constexpr auto IdleWaitLimit = std::chrono::seconds(20);

// Commands the host sends without waiting: the sensor leaves them unanswered.
bool IsUnanswered(int code)
{
    using namespace SensorCommand;
    switch (code) {
    case Nop:
    case SetSamplePeriod:
    case SetSampleSize:
    case StartSampling:
    case StopSampling:
    case DoFirmwareUpgrade:
    case SetTriggerMode:
    case LightSourceCmd:
    case SetMaxPacketSize:
        return true;
    default:
        return false;
    }
}

// Appends the low byte first: 0x0102 becomes 02 01.
void PutU16(std::vector<quint8>& bytes, int value)
{
    bytes.push_back(quint8(value));
    bytes.push_back(quint8(value >> 8));
}

}  // namespace

SimulatedWirelessSensor::SimulatedWirelessSensor(Platform::SimulatedClock* clock)
    : m_clock(clock),
      // Connected elsewhere: no; serial 123456; 20-byte packets both ways;
      // 30 ms interval; 1000 bytes free.
      m_connectionInfo{0x00, 0x40, 0xE2, 0x01, 20, 20, 24, 0, 0xE8, 0x03},
      m_sensorIds{0x0101, 0x0202}
{
    m_names = {"Temp", "Temp 123-456>K"};
    // Started last, since Run uses the other members at once.
    m_thread = std::thread([this] { Run(); });
}

SimulatedWirelessSensor::~SimulatedWirelessSensor()
{
    {
        // Set under the lock so the thread cannot miss it between its check and its wait. Work
        // still queued is dropped.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined without the lock, which Run needs in order to leave its loop.
    m_thread.join();
}

// Once this returns, the former radio is no longer called. Calling it from inside the radio's
// Notify would wait forever, because that call is what it waits for.
void SimulatedWirelessSensor::AttachRadio(ISensorRadio* radio)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A radio that goes must not be in use.
    m_idle.wait(lock, [this] { return !m_notifying; });
    m_radio = radio;
}

void SimulatedWirelessSensor::Write(quint32 characteristicId, const quint8* bytes, int length)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The bytes are copied, so the caller's buffer may go as soon as this returns.
        m_incoming.push_back({characteristicId, std::vector<quint8>(bytes, bytes + length)});
        // Set together with the queueing, so a WaitUntilIdle right after the write cannot see the
        // idle state from before it.
        m_busy = true;
    }
    m_wake.notify_all();
}

void SimulatedWirelessSensor::SetReply(int code, Reply reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[code] = std::move(reply);
}

void SimulatedWirelessSensor::SetCustomReply(int subCommand, Reply reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The key is the first payload byte of a CustomCmd.
    m_customReplies[subCommand] = std::move(reply);
}

void SimulatedWirelessSensor::SetLargePackets(bool large)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_largePackets = large;
}

void SimulatedWirelessSensor::SetConnectionInfo(std::vector<quint8> payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connectionInfo = std::move(payload);
}

void SimulatedWirelessSensor::SetSensorIds(std::vector<quint16> ids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sensorIds = std::move(ids);
}

void SimulatedWirelessSensor::SetBattery(int millivolts, int percent, quint8 flags)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both numbers go low byte first: 3700 mV is stored as 0x74, 0x0E.
    m_battery = {quint8(millivolts), quint8(millivolts >> 8), quint8(percent), quint8(percent >> 8), flags};
}

void SimulatedWirelessSensor::SetSyncOffsets(std::vector<int> offsetsMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_syncOffsets = std::move(offsetsMs);
}

void SimulatedWirelessSensor::SetNvr(int tag, std::vector<quint8> bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nvr[tag] = std::move(bytes);
}

std::vector<quint8> SimulatedWirelessSensor::GetNvr(int tag) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto record = m_nvr.find(tag);
    // A missing record and an empty one look the same to the caller.
    return record != m_nvr.end() ? record->second : std::vector<quint8>();
}

void SimulatedWirelessSensor::WithMemory(const std::function<void(SimulatedDeviceMemory&)>& use)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Runs with the mutex held, so the callback must not call methods of this sensor that lock it;
    // they would deadlock.
    use(m_memory);
}

void SimulatedWirelessSensor::SetDeviceNames(std::string first, std::string second)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_names = {std::move(first), std::move(second)};
}

void SimulatedWirelessSensor::Notify(quint32 characteristicId, std::vector<quint8> bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Joins the same queue as the sensor's own events, so it goes out after those already
        // waiting.
        m_outgoing.push_back({characteristicId, std::move(bytes)});
        m_busy = true;
    }
    m_wake.notify_all();
}

void SimulatedWirelessSensor::SendEvent(int service, std::vector<quint8> bytes)
{
    Notify(CharacteristicId(service, ResponseCharacteristic), std::move(bytes));
}

void SimulatedWirelessSensor::StreamSamples(int channel, std::vector<quint8> samples, int bytesPerPacket,
                                           StreamFaults faults)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Channels count from 0, while their packets go out on service channel + 1. The faults
        // replace the channel's former ones, but packets already queued keep their marks.
        m_senders[size_t(channel)].Queue(samples.data(), int(samples.size()), bytesPerPacket, faults);
        m_busy = true;
    }
    m_wake.notify_all();
}

std::vector<SimulatedWirelessSensor::Command> SimulatedWirelessSensor::Commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

std::vector<std::vector<quint8>> SimulatedWirelessSensor::Acknowledgements(int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_acknowledgements[size_t(channel)];
}

std::vector<std::pair<quint32, std::vector<quint8>>> SimulatedWirelessSensor::OtherWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_otherWrites;
}

int SimulatedWirelessSensor::Retransmissions(int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_senders[size_t(channel)].Retransmissions();
}

bool SimulatedWirelessSensor::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // False means the sensor was still busy when the limit ran out.
    return m_idle.wait_for(lock, IdleWaitLimit, [this] { return !m_busy; });
}

void SimulatedWirelessSensor::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        // Works without a pause as long as Step finds something; only a pass that finds nothing
        // makes the sensor idle.
        if (Step(lock))
            continue;
        m_busy = false;
        m_idle.notify_all();
        // Nothing will come from this sensor: a host waiting for it times out.
        // Under the lock, so a write that arrives meanwhile is taken before
        // its waiter's time is moved past.
        if (m_clock != nullptr)
            m_clock->AdvanceToEarliestDeadline();
        // Releases the lock while waiting. The short limit brings the thread back to the clock
        // even when nobody wakes it.
        m_wake.wait_for(lock, IdleCheck);
    }
}

// Does one piece of work, in a fixed order: host writes, then queued notifications, then samples.
// An acknowledgement that has arrived is therefore handled before the next sample packet is made.
bool SimulatedWirelessSensor::Step(std::unique_lock<std::mutex>& lock)
{
    if (!m_incoming.empty()) {
        // Taken off the queue first, since handling it can release the lock and let further writes
        // in.
        const Outgoing write = std::move(m_incoming.front());
        m_incoming.pop_front();
        HandleWrite(write.characteristicId, write.bytes, lock);
        return true;
    }
    if (!m_outgoing.empty()) {
        const Outgoing notification = std::move(m_outgoing.front());
        m_outgoing.pop_front();
        Send(notification.characteristicId, notification.bytes, lock);
        return true;
    }
    // Starts from channel 0 each time, so a lower channel empties its queue before a higher one
    // sends.
    for (int channel = 0; channel < ChannelCount; ++channel) {
        std::vector<std::vector<quint8>> packets;
        // Packets are collected and sent afterwards, because Send releases the lock and the sender
        // must not be changed by another thread halfway through its work.
        const auto collect = [&packets](const std::vector<quint8>& packet) { packets.push_back(packet); };
        SimulatedSampleSender& sender = m_senders[size_t(channel)];
        // SendNext is true for a lost or late packet as well, so this step may count as work and
        // send nothing.
        if (!sender.SendNext(collect) && !sender.PollIfOutstanding(collect))
            continue;
        m_busy = true;
        for (const auto& packet : packets)
            Send(CharacteristicId(channel + 1, SampleCharacteristic), packet, lock);
        return true;
    }
    return false;
}

void SimulatedWirelessSensor::HandleWrite(quint32 characteristicId, const std::vector<quint8>& bytes,
                                          std::unique_lock<std::mutex>& lock)
{
    // Bits 8 to 15 hold the service and the low byte the characteristic: 0x0203 is characteristic
    // 3 of service 2.
    const int service = int((characteristicId >> 8) & 0xFF);
    const quint32 characteristic = characteristicId & 0xFF;
    if (characteristic == CommandCharacteristic && !bytes.empty()) {
        HandleCommand(service, bytes, lock);
        return;
    }
    // The range check keeps the channel index inside the arrays.
    if (characteristic == AcknowledgeCharacteristic && service >= 1 && service <= ChannelCount) {
        const int channel = service - 1;
        // Recorded even when it is too short for the sender to act on.
        m_acknowledgements[size_t(channel)].push_back(bytes);
        std::vector<std::vector<quint8>> packets;
        m_senders[size_t(channel)].OnAcknowledgement(
            bytes.data(), int(bytes.size()), [&packets](const std::vector<quint8>& packet) { packets.push_back(packet); });
        for (const auto& packet : packets)
            Send(CharacteristicId(service, SampleCharacteristic), packet, lock);
        return;
    }
    // Everything else is only recorded, including an empty write to the command characteristic.
    m_otherWrites.emplace_back(characteristicId, bytes);
}

void SimulatedWirelessSensor::HandleCommand(int service, const std::vector<quint8>& packet,
                                            std::unique_lock<std::mutex>& lock)
{
    // Tunnel packets do not show up among the recorded commands.
    if (service == 0 && SimulatedUsbTunnel::Carries(packet[0])) {
        for (const auto& answer : m_tunnel.Receive(packet))
            if (!answer.empty())
                Send(CharacteristicId(0, ResponseCharacteristic), answer, lock);
        return;
    }
    const int code = packet[0];
    const std::vector<quint8> payload(packet.begin() + 1, packet.end());
    m_commands.push_back({service, code, payload});
    // Resets all channels whatever service the command came on: queued packets are dropped and
    // numbering starts at 0 again.
    if (code == SensorCommand::StartSampling)
        for (SimulatedSampleSender& sender : m_senders)
            sender.Reset();
    Reply reply;
    // Without a sub-command byte there is nothing to look up, and the end iterator means no custom
    // reply.
    const auto custom = code == SensorCommand::CustomCmd && !payload.empty() ? m_customReplies.find(payload[0])
                                                                             : m_customReplies.end();
    const auto configured = m_replies.find(code);
    // A custom reply wins over one set for the code, then come the memory and the built-in
    // answers. Replies are copied, so each serves any number of commands.
    if (custom != m_customReplies.end())
        reply = custom->second;
    else if (configured != m_replies.end())
        reply = configured->second;
    else if (m_memory.Takes(code)) {
        SimulatedDeviceMemory::Answer answer = m_memory.Take(code, payload);
        // These packets go out before the response and on service 0, whatever service was asked.
        for (const auto& burst : answer.packets)
            Send(CharacteristicId(0, ResponseCharacteristic), burst, lock);
        if (!answer.respond)
            return;
        reply.error = answer.error;
        reply.payload = std::move(answer.payload);
    } else
        reply = Answer(service, code, payload);
    // Called without the lock, so it may use the sensor's own methods. What it queues with Notify
    // follows the response, which is sent directly.
    if (reply.first) {
        lock.unlock();
        reply.first();
        lock.lock();
    }
    if (reply.silent)
        return;
    std::vector<quint8> response;
    response.reserve(ResponseHeaderLength + reply.payload.size());
    // A response is the marker, the error and the code, then the payload. A reply can name another
    // code than the one received.
    response.push_back(GenericResponse);
    response.push_back(quint8(reply.error));
    response.push_back(quint8(reply.answeredCode >= 0 ? reply.answeredCode : code));
    for (quint8 byte : reply.payload)
        response.push_back(byte);
    Send(CharacteristicId(service, ResponseCharacteristic), response, lock);
}

// Builds the built-in reply with the lock held. Events are therefore pushed to m_outgoing
// directly, as Notify would lock the mutex a second time.
SimulatedWirelessSensor::Reply SimulatedWirelessSensor::Answer(int service, int code,
                                                               const std::vector<quint8>& payload)
{
    using namespace SensorCommand;
    Reply reply;
    const int first = payload.empty() ? 0 : payload[0];
    switch (code) {
    case ProbeMaxPacketSize:
        // Every byte is 20; with large packets they fill an extended packet, otherwise there is
        // just one.
        reply.payload.assign(m_largePackets ? ExtendedProbePayload : 1, 20);
        break;
    case GetUsbBleInfo:
        reply.payload = m_connectionInfo;
        break;
    case ReadDeviceName:
        // The lowest bit of the first byte picks the name, so the index stays 0 or 1.
        reply.payload.assign(m_names[size_t(first & 1)].begin(), m_names[size_t(first & 1)].end());
        break;
    case ReadOneSample:
        // Asked for 3 bytes, it returns 1, 2, 3.
        for (int i = 0; i < first; ++i)
            reply.payload.push_back(quint8(i + 1));
        break;
    case RequestSensorId: {
        // Answered by the event alone.
        std::vector<quint8> event;
        event.push_back(SensorIdEvent);
        for (quint16 id : m_sensorIds)
            PutU16(event, id);
        m_outgoing.push_back({CharacteristicId(service, ResponseCharacteristic), event});
        reply.silent = true;
        break;
    }
    case GetFirmwareVersion:
        // The text ends at the zero byte; a host that reads past it would show the x.
        reply.payload = {2, 7, 'v', '2', '.', '7', 0, 'x'};
        break;
    case RequestBatteryInfo: {
        std::vector<quint8> event;
        event.push_back(BatteryEvent);
        for (quint8 byte : m_battery)
            event.push_back(byte);
        // Goes out on service 0, unlike the sensor ids, which use the service that asked.
        m_outgoing.push_back({CharacteristicId(0, ResponseCharacteristic), event});
        reply.silent = true;
        break;
    }
    case LogStatus:
        reply.payload = {1, 0x10, 0, 0, 0x40, 0};
        break;
    case WriteNvr:
        // The first byte is the tag and the rest replaces the record. An empty payload has no tag
        // to skip, so it empties record 0.
        m_nvr[first].assign(payload.begin() + (payload.empty() ? 0 : 1), payload.end());
        break;
    case ReadNvr: {
        const auto record = m_nvr.find(first);
        // The second byte limits the answer: a 4-byte record read with 10 gives 4 bytes, and
        // without a limit none.
        const size_t count = payload.size() > 1 ? payload[1] : 0;
        if (record == m_nvr.end())
            reply.error = 3;
        else
            reply.payload.assign(record->second.begin(),
                                 record->second.begin() + long(std::min(count, record->second.size())));
        break;
    }
    case DeleteNvr:
        m_nvr.erase(first);
        break;
    case SendSyncEvents: {
        // Read once, so the events differ by their offsets alone.
        const double host = std::round(ZStopwatch::CurrentMilliseconds());
        for (size_t i = 0; i < m_syncOffsets.size(); ++i) {
            // Device time counts 100 ticks per millisecond: host 1000 with offset 5 gives 100500.
            // It wraps at 32 bits, after about 12 hours.
            const quint32 device = quint32(qint64(host) + m_syncOffsets[i]) * 100u;
            // The second byte counts down to 0 at the last event: three offsets give 2, 1, 0.
            std::vector<quint8> event = {TimeSyncEvent, quint8(m_syncOffsets.size() - 1 - i), quint8(device),
                                         quint8(device >> 8), quint8(device >> 16), quint8(device >> 24)};
            m_outgoing.push_back({CharacteristicId(0, ResponseCharacteristic), event});
        }
        break;
    }
    case RwCo2RawCmd:
        return AnswerModule(payload);
    case XferQdrSpiData:
        for (int i = 0; i < first; ++i)
            reply.payload.push_back(quint8(0xA0 + i));
        break;
    case XferAccessoryCmd:
        reply.payload = m_accessoryPort.Answer(service, payload);
        break;
    case SetAccessoryPort:
        reply.payload = {m_accessoryPort.PortState()};
        break;
    case SendJtagBit:
        reply.payload = {quint8((first & 2) ? 1 : 0)};
        break;
    // Payload bytes 9 to 16 come back; with fewer than 17 bytes the reply stays empty.
    case SendJtagBits:
        // TDO follows TDI.
        if (payload.size() >= 17)
            reply.payload.assign(payload.begin() + 9, payload.begin() + 17);
        break;
    case GetFwGeneration:
        reply.payload = {3};
        break;
    case ReadGlyphetStatus:
        reply.payload = {1, 5, 0};
        break;
    default:
        // A code without a case here gets an empty reply, unless the host does not wait for one.
        reply.silent = IsUnanswered(code);
        break;
    }
    return reply;
}

// Passes the bytes behind the sub-command to the probe. A write is answered with an empty payload;
// what the probe has to say is fetched by a later read.
SimulatedWirelessSensor::Reply SimulatedWirelessSensor::AnswerModule(const std::vector<quint8>& payload)
{
    Reply reply;
    if (payload.empty())
        return reply;
    const int subCommand = payload[0];
    const quint8* data = payload.data() + 1;
    const int count = int(payload.size()) - 1;
    if (subCommand == ModuleSubCommand::Write || subCommand == ModuleSubCommand::WriteDeferred)
        m_probe.Write(data, count, subCommand == ModuleSubCommand::WriteDeferred);
    else if (subCommand == ModuleSubCommand::Read)
        reply.payload = m_probe.Read(count > 0 ? data[0] : 0);
    return reply;
}

// Expects the lock held and returns with it held, but other threads may change the sensor's state
// in between. Without a radio the packet is dropped.
void SimulatedWirelessSensor::Send(quint32 characteristicId, const std::vector<quint8>& bytes,
                                   std::unique_lock<std::mutex>& lock)
{
    // Copied while locked; m_notifying then keeps AttachRadio from replacing the radio during the
    // call.
    ISensorRadio* radio = m_radio;
    if (radio == nullptr)
        return;
    // Unlocked: the host answers (acknowledgements) from inside the call.
    m_notifying = true;
    lock.unlock();
    radio->Notify(characteristicId, bytes.data(), int(bytes.size()));
    lock.lock();
    m_notifying = false;
    // Wakes a waiting AttachRadio. WaitUntilIdle shares the condition but goes on waiting while
    // m_busy is set.
    m_idle.notify_all();
}

}  // namespace Sim

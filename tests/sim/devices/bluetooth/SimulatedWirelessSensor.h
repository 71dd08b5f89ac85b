#pragma once

#include <QtCore/QtGlobal>

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/devices/bluetooth/SimulatedAccessoryPort.h"
#include "sim/devices/bluetooth/SimulatedDeviceMemory.h"
#include "sim/devices/bluetooth/SimulatedOdoProbe.h"
#include "sim/devices/bluetooth/SimulatedSampleSender.h"
#include "sim/devices/bluetooth/SimulatedUsbTunnel.h"

namespace Platform {
class SimulatedClock;
}

namespace Sim {

// Where a simulated sensor's notifications go: the link the host's driver
// listens to.
class ISensorRadio {
public:
    virtual void Notify(quint32 characteristicId, const quint8* bytes, int length) = 0;

protected:
    ~ISensorRadio() = default;
};

// A wireless sensor's side of the sensor protocol. The host's writes queue
// up and are taken on the sensor's own thread, which answers commands with
// generic responses [0xC0][error][code][payload], volunteers events
// (0x81 to 0x8C), streams samples with the faults a test asks for and
// resends what acknowledgements report missing. Given a simulated clock,
// the sensor lets time pass to the earliest waiter's deadline whenever it has
// nothing to do, so a host waiting for an answer that will not come times
// out at once.
class SimulatedWirelessSensor {
public:
    struct Command {
        int service = 0;
        int code = 0;
        std::vector<quint8> payload;
    };
    struct Reply {
        int error = 0;
        std::vector<quint8> payload;
        // Answer with this code instead of the command's (-1: the command's).
        int answeredCode = -1;
        // Send nothing at all.
        bool silent = false;
        // Done on the sensor's thread, outside its lock, before it answers
        // (the link it drops while asked, say).
        std::function<void()> first{};
    };

    explicit SimulatedWirelessSensor(Platform::SimulatedClock* clock = nullptr);
    ~SimulatedWirelessSensor();
    SimulatedWirelessSensor(const SimulatedWirelessSensor&) = delete;
    SimulatedWirelessSensor& operator=(const SimulatedWirelessSensor&) = delete;

    void AttachRadio(ISensorRadio* radio);
    // A write of the host, from any thread.
    void Write(quint32 characteristicId, const quint8* bytes, int length);

    // --- What the sensor answers (set before the exchange) -------------------

    // Replaces the built-in answer to a command code.
    void SetReply(int code, Reply reply);
    // Replaces the answer to one CUSTOM_CMD sub-command.
    void SetCustomReply(int subCommand, Reply reply);
    // Answers the packet-size probe with a 140-byte packet.
    void SetLargePackets(bool large);
    void SetConnectionInfo(std::vector<quint8> payload);
    void SetSensorIds(std::vector<quint16> ids);
    void SetBattery(int millivolts, int percent, quint8 flags);
    // Offsets (ms) of the device clock from the host's, one per
    // synchronisation event the host asks for.
    void SetSyncOffsets(std::vector<int> offsetsMs);
    void SetNvr(int tag, std::vector<quint8> bytes);
    std::vector<quint8> GetNvr(int tag) const;
    void SetDeviceNames(std::string first, std::string second);
    SimulatedOdoProbe& Probe() { return m_probe; }
    // The sensor's USB function, reached by tunnelled vendor requests.
    SimulatedUsbTunnel& Tunnel() { return m_tunnel; }
    // The burst RAM, records, flash and logged memory, used under the
    // sensor's lock.
    void WithMemory(const std::function<void(SimulatedDeviceMemory&)>& use);
    SimulatedAccessoryPort& AccessoryPort() { return m_accessoryPort; }

    // --- What the sensor volunteers (sent from its thread) -------------------

    void Notify(quint32 characteristicId, std::vector<quint8> bytes);
    void SendEvent(int service, std::vector<quint8> bytes);
    // Streams sample bytes on a channel, bytesPerPacket per packet.
    void StreamSamples(int channel, std::vector<quint8> samples, int bytesPerPacket, StreamFaults faults = {});

    // --- What the host did ---------------------------------------------------

    std::vector<Command> Commands() const;
    // The acknowledgements written to a channel.
    std::vector<std::vector<quint8>> Acknowledgements(int channel) const;
    // The characteristic ids of other plain writes, with their bytes.
    std::vector<std::pair<quint32, std::vector<quint8>>> OtherWrites() const;
    int Retransmissions(int channel) const;
    // Waits (real time, bounded) until nothing is queued or streaming.
    bool WaitUntilIdle();

private:
    struct Outgoing {
        quint32 characteristicId;
        std::vector<quint8> bytes;
    };
    void Run();
    // One step of work under the lock released around notifications; false
    // when there was none.
    bool Step(std::unique_lock<std::mutex>& lock);
    void HandleWrite(quint32 characteristicId, const std::vector<quint8>& bytes, std::unique_lock<std::mutex>& lock);
    void HandleCommand(int service, const std::vector<quint8>& packet, std::unique_lock<std::mutex>& lock);
    // The built-in answer; events to send go to m_outgoing.
    Reply Answer(int service, int code, const std::vector<quint8>& payload);
    Reply AnswerModule(const std::vector<quint8>& payload);
    void Send(quint32 characteristicId, const std::vector<quint8>& bytes, std::unique_lock<std::mutex>& lock);

    Platform::SimulatedClock* m_clock;
    ISensorRadio* m_radio = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_stopping = false;
    bool m_busy = false;
    bool m_notifying = false;
    std::deque<Outgoing> m_incoming;
    std::deque<Outgoing> m_outgoing;

    std::map<int, Reply> m_replies;
    std::map<int, Reply> m_customReplies;
    bool m_largePackets = false;
    std::vector<quint8> m_connectionInfo;
    std::vector<quint16> m_sensorIds;
    std::array<quint8, 5> m_battery{};
    std::vector<int> m_syncOffsets;
    std::map<int, std::vector<quint8>> m_nvr;
    SimulatedDeviceMemory m_memory{m_nvr};
    std::array<std::string, 2> m_names;
    SimulatedOdoProbe m_probe;
    SimulatedUsbTunnel m_tunnel;
    SimulatedAccessoryPort m_accessoryPort;
    std::array<SimulatedSampleSender, 4> m_senders;

    std::vector<Command> m_commands;
    std::array<std::vector<std::vector<quint8>>, 4> m_acknowledgements;
    std::vector<std::pair<quint32, std::vector<quint8>>> m_otherWrites;

    std::thread m_thread;
};

}  // namespace Sim

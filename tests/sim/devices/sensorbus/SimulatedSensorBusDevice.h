#pragma once

#include <QtCore/QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedLoggerFiles.h"

namespace SensorBusSim {

class SimulatedStagedCopy;

// The device side of the wired sensor bus on the simulated USB bus: vendor
// requests as control transfers or through the two-endpoint tunnel, the
// sample stream on endpoint 0x82, sensor ids and datasheets per channel,
// channel status and presence, and framed blocks on endpoint 3. Every
// request is recorded. Safe to use from the test thread while a driver's
// reader reads the stream.
class SimulatedSensorBusDevice final : public Platform::SimulatedUsbDevice {
public:
    static constexpr int kVendorId = 0x0945;
    static constexpr std::uint8_t kStreamEndpoint = 0x82;
    static constexpr std::uint8_t kBlockEndpoint = 3;

    struct Request {
        bool in = false;
        bool tunnelled = false;
        std::uint8_t request = 0;
        std::uint16_t value = 0;
        std::uint16_t index = 0;
        // IN: the length asked for; OUT: the data's.
        int length = 0;
        QByteArray data;
    };

    explicit SimulatedSensorBusDevice(int productId);

    // ---- Platform::SimulatedUsbDevice ----
    std::array<std::uint8_t, 18> Descriptor() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override;

    // ---- Requests ----
    // Request 0xF0 names these tunnel endpoints (OUT first, IN second);
    // afterwards the device takes requests through them.
    void SetTunnelEndpoints(std::uint8_t outEndpoint, std::uint8_t inEndpoint);
    // A tunnel reply announces this many bytes more than it sends (a
    // device overstating its answer), and carries this status.
    void SetTunnelReplyFault(int extraLength, std::uint16_t status);
    // The answer to an IN request with that code, value and index; an IN
    // request without one answers as many zeros as asked.
    void SetInAnswer(std::uint8_t request, std::uint16_t value, std::uint16_t index, const QByteArray& answer);
    // Requests with that code stall (IN and OUT).
    void FailRequest(std::uint8_t request);
    std::vector<Request> Requests() const;
    // Tunnel reads the device holds that nobody took.
    int PendingTunnelReads() const;
    void ClearRequests();

    // ---- Sensors ----
    // What the next requests 0x01 on the channel answer, in turn: bytes, or
    // none for a stall. When the script runs out they stall.
    void QueueSensorAnswers(int channel, const std::vector<std::optional<QByteArray>>& answers);
    // A sensor's id as request 0x01 answers it.
    static QByteArray SensorIdAnswer(int sensorId);
    // A datasheet as a sensor gives it: the 8-byte header, then its bytes.
    static QByteArray DatasheetHeader(int sensorId, int maximumSize, int datasheetSize, int extendedSize);
    void SetChannelStatus(int channel, const QByteArray& record);
    void SetPresenceMask(std::uint32_t mask);

    // ---- Stream ----
    // What the next reads of the stream endpoint give, one entry a read; a
    // read with nothing queued succeeds with no bytes.
    void QueueStreamRead(const QByteArray& bytes);
    void QueueStreamFailure();
    // A frame of the multiplexed stream.
    static QByteArray Frame(std::uint8_t channel, const QByteArray& payload);
    // Waits (on a condition, up to the time-out) until the stream endpoint
    // has been read `reads` times; false on time-out.
    bool WaitForStreamReads(int reads, int timeoutMilliseconds) const;
    int StreamReads() const;
    QByteArray BlockEndpointBytes() const;

    // ---- Peers behind the device ----
    // The handheld logger's staged copies take their requests (recorded
    // here first); not owned, null detaches.
    void AttachStagedCopy(SimulatedStagedCopy* copy);
    // Control requests with that code go to the peer (recorded here
    // first), as the logger's file system takes request 0x90; not owned.
    void RouteRequest(std::uint8_t request, Platform::SimulatedUsbDevice* peer);
    // ---- Logger ----
    // The files of a logger; from the first call on they answer the file
    // and logged-file requests (before, those answer as any other).
    SimulatedLoggerFiles& LoggerFiles();

private:
    bool AnswerIn(const Request& request, std::uint8_t* buffer, int length, int& actual);
    bool TakeOut(const Request& request);
    bool TunnelWrite(const std::uint8_t* data, int length);
    bool TunnelRead(std::uint8_t* buffer, int length, int& actual);
    bool StreamRead(std::uint8_t* buffer, int length, int& actual);

    int m_productId;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_streamRead;
    std::vector<Request> m_requests;
    std::map<std::tuple<int, int, int>, QByteArray> m_inAnswers;
    std::set<int> m_failing;
    std::map<int, std::deque<std::optional<QByteArray>>> m_sensorAnswers;
    std::map<int, QByteArray> m_channelStatus;
    std::uint32_t m_presenceMask = 0;

    std::uint8_t m_tunnelOut = 0;
    std::uint8_t m_tunnelIn = 0;
    int m_tunnelExtraLength = 0;
    std::uint16_t m_tunnelStatus = 0;
    // An OUT header whose data phase is still to come.
    std::optional<Request> m_pendingOut;
    std::deque<QByteArray> m_tunnelReplies;

    std::deque<std::optional<QByteArray>> m_stream;
    int m_streamReads = 0;
    QByteArray m_blockBytes;

    SimulatedStagedCopy* m_stagedCopy = nullptr;
    std::map<int, Platform::SimulatedUsbDevice*> m_routes;
    std::unique_ptr<SimulatedLoggerFiles> m_loggerFiles;
};

}  // namespace SensorBusSim

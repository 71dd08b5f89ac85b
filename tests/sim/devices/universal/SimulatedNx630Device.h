#pragma once

#include "platform/usb/SimulatedUsbBus.h"

#include <QtCore/QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace SimulatedDevices {

// The universal interface at the far end of the simulated USB bus: it keeps
// the parameters it is sent (singly or batched), answers the status block,
// the calibration record, the rear-panel id, the memory of the smart sensors
// on its ports and their command answers, channel readings, and streams the
// blocks a test queues on its bulk pipe. Every request is recorded. Safe to
// use from the test thread while the driver's reader reads the pipe.
class SimulatedNx630Device final : public Platform::SimulatedUsbDevice {
public:
    struct Request {
        bool in = false;
        std::uint8_t request = 0;
        std::uint16_t value = 0;
        std::uint16_t index = 0;
        QByteArray data;
        // What an IN request asked for.
        int length = 0;
    };

    explicit SimulatedNx630Device(int productId);

    // ---- Platform::SimulatedUsbDevice ----
    std::array<std::uint8_t, 18> Descriptor() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override;

    // ---- Script ----
    // Requests with this code stall.
    void Stall(std::uint8_t request);
    void Unstall(std::uint8_t request);
    // The value an IN 0x61 of (channel, parameter) answers; written
    // parameters answer themselves.
    void SetParameterAnswer(int channel, int parameter, std::uint32_t value);
    void SetStatusBlock(const QByteArray& block);
    void SetCalibrationRecord(const QByteArray& record);
    // Answers of IN 0x67, in turn (none: a stall); the last one repeats.
    void QueueRearPanelAnswers(const std::vector<std::optional<int>>& ids);
    // The memory of the smart sensor on a port: its id in the first two
    // bytes, then its datasheet.
    void SetPortMemory(int port, const QByteArray& memory);
    // Answers of IN 0x01 for a port's id reads, in turn, before its memory.
    void QueueSensorIdAnswers(int port, const std::vector<std::optional<int>>& ids);
    void SetChannelReading(int channel, const QByteArray& bytes);
    void QueueSensorResponse(int port, const QByteArray& bytes);
    void SetFirmwareVersion(std::int8_t major, std::int8_t minor, std::int8_t build);
    // Bytes the bulk pipe gives: one queued chunk per transfer.
    void QueueStream(const QByteArray& bytes);
    void FailBulkReads(bool fail);
    // Waits (for real, bounded) until the reader has taken every queued
    // chunk and asked again, so what it took is in its buffer; false when
    // it did not in time.
    bool WaitUntilStreamTaken(int milliseconds = 5000);

    // ---- What the driver sent ----
    std::vector<Request> Requests() const;
    std::vector<Request> RequestsOf(std::uint8_t request) const;
    std::optional<std::uint32_t> Parameter(int channel, int parameter) const;
    void ClearRecord();
    bool IsStreaming() const;

private:
    bool AnswerIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, QByteArray& answer);
    void StoreParameter(int channel, int parameter, std::uint32_t value);

    int m_productId;
    mutable std::mutex m_mutex;
    std::condition_variable m_streamTaken;
    std::set<std::uint8_t> m_stalled;
    std::map<std::pair<int, int>, std::uint32_t> m_parameters;
    QByteArray m_statusBlock;
    QByteArray m_calibrationRecord;
    std::deque<std::optional<int>> m_rearAnswers;
    std::map<int, QByteArray> m_portMemory;
    std::map<int, std::deque<std::optional<int>>> m_idAnswers;
    std::map<int, QByteArray> m_channelReadings;
    std::map<int, std::deque<QByteArray>> m_sensorResponses;
    QByteArray m_firmwareVersion = QByteArray("\x01\x02\x03", 3);
    std::deque<QByteArray> m_stream;
    bool m_emptyReadSeen = false;
    bool m_failBulk = false;
    bool m_streaming = false;
    std::vector<Request> m_requests;
};

}  // namespace SimulatedDevices

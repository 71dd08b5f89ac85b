/*
 * Plays the device end of the universal interface on the simulated USB bus from a script that the
 * test sets up. Control requests are recorded and then answered from stored parameters, fixed
 * blocks or queues; bulk reads drain the queued stream chunks. The test's thread and the reader's
 * thread share all of this under m_mutex, and an empty bulk read wakes a test that waits for the
 * stream to be used up.
 */
#include "sim/devices/universal/SimulatedNx630Device.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace SimulatedDevices {

namespace {

constexpr int MakerVendorId = 0x0945;

// Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by 24 as
// a plain int would run into the sign bit.
std::uint32_t Word(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

QByteArray WordBytes(std::uint32_t value)
{
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

// Low byte first: id 0x0123 becomes 23 01.
QByteArray IdBytes(int id)
{
    QByteArray bytes(2, 0);
    bytes[0] = char(id & 0xFF);
    bytes[1] = char((id >> 8) & 0xFF);
    return bytes;
}

// Answers queued in turn; the last one stays.
template <class Value>
Value TakeInTurn(std::deque<Value>& queue)
{
    // The queue must not be empty, which the caller checks. With answers 3 and 5 the calls give 3,
    // 5, 5 and so on.
    Value value = queue.front();
    if (queue.size() > 1)
        queue.pop_front();
    return value;
}

}  // namespace

SimulatedNx630Device::SimulatedNx630Device(int productId) : m_productId(productId) {}

std::array<std::uint8_t, 18> SimulatedNx630Device::Descriptor() const
{
    std::array<std::uint8_t, 18> descriptor{18, 1};
    descriptor[8] = std::uint8_t(MakerVendorId);
    descriptor[9] = std::uint8_t(MakerVendorId >> 8);
    descriptor[10] = std::uint8_t(m_productId);
    descriptor[11] = std::uint8_t(m_productId >> 8);
    return descriptor;
}

bool SimulatedNx630Device::OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                       std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the request is judged, so stalled and unanswered requests show up in the
    // record too.
    m_requests.push_back({true, request, value, index, {}, length});
    QByteArray answer;
    // The stall test comes first, so a stalled request does not use up a queued answer.
    if (m_stalled.count(request) || !AnswerIn(request, value, index, answer))
        return false;
    actual = std::min(length, int(answer.size()));
    std::memcpy(buffer, answer.constData(), std::size_t(actual));
    return true;
}

bool SimulatedNx630Device::AnswerIn(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                    QByteArray& answer)
{
    switch (request) {
    case 0x61: {
        // The key is channel and parameter, taken from value and index. A parameter that was never
        // stored reads as 0 and does not fail.
        const auto it = m_parameters.find({value, index});
        answer = WordBytes(it == m_parameters.end() ? 0 : it->second);
        return true;
    }
    // An empty block stands for one that was not set, and the request then fails; the calibration
    // record below follows the same rule.
    case 0x66: answer = m_statusBlock; return !answer.isEmpty();
    case 0xA1: answer = m_calibrationRecord; return !answer.isEmpty();
    case 0xF2: answer = m_firmwareVersion; return true;
    case 0x67: {
        if (m_rearAnswers.empty())
            return false;
        // An entry without an id makes this read fail. As the last entry stays in the queue, an
        // empty one at the end makes later reads fail too.
        const std::optional<int> id = TakeInTurn(m_rearAnswers);
        if (!id)
            return false;
        // The id sits in bytes 4 and 5 of an eight-byte answer whose other bytes are zero.
        answer = QByteArray(8, 0);
        answer.replace(4, 2, IdBytes(*id));
        return true;
    }
    case 0x01: {
        // Queued ids go before the port's memory and are used up, unlike the rear panel's last
        // answer. With a missing id and then 7 queued, the first read fails, the second gives 07
        // 00 and the third falls back to the memory, or fails without one.
        auto queued = m_idAnswers.find(value);
        if (queued != m_idAnswers.end() && !queued->second.empty()) {
            const std::optional<int> id = queued->second.front();
            queued->second.pop_front();
            if (!id)
                return false;
            answer = IdBytes(*id);
            return true;
        }
        const auto memory = m_portMemory.find(value);
        if (memory == m_portMemory.end())
            return false;
        answer = memory->second;
        return true;
    }
    case 0x21: {
        const auto reading = m_channelReadings.find(value);
        if (reading == m_channelReadings.end())
            return false;
        answer = reading->second;
        return true;
    }
    case 0xC6: {
        // Each response is given once, and the request fails when none is left, whereas a channel
        // reading above can be read again and again.
        auto responses = m_sensorResponses.find(value);
        if (responses == m_sensorResponses.end() || responses->second.empty())
            return false;
        answer = responses->second.front();
        responses->second.pop_front();
        return true;
    }
    default: return false;
    }
}

bool SimulatedNx630Device::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                        const std::uint8_t* data, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(
        {false, request, value, index, QByteArray(reinterpret_cast<const char*>(data), length), 0});
    if (m_stalled.count(request))
        return false;
    // Goes into the same table that request 0x61 reads from, so a written value can be read back.
    if (request == 0x61 && length == 4)
        StoreParameter(value, index, Word(data));
    if (request == 0x62) {
        // The data is a list of eight-byte entries, a key word and a value word. Key 0x00050002
        // means channel 2, parameter 5. A partial entry at the end is ignored, so 20 bytes store
        // two.
        for (int i = 0; i + 8 <= length; i += 8) {
            const std::uint32_t key = Word(data + i);
            StoreParameter(int(key & 0xFFFF), int(key >> 16), Word(data + i + 4));
        }
    }
    // The flag records the host's start and stop for IsStreaming; bulk reads do not depend on it.
    if (request == 0x82)
        m_streaming = true;
    if (request == 0x83)
        m_streaming = false;
    return true;
}

// Expects the caller to hold m_mutex, as it is reached both from control transfers and from
// SetParameterAnswer.
void SimulatedNx630Device::StoreParameter(int channel, int parameter, std::uint32_t value)
{
    m_parameters[{channel, parameter}] = value;
}

bool SimulatedNx630Device::OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A failed read leaves the queued chunks in place, so they can still be read after the failure
    // is lifted.
    if (endpoint != 0x82 || m_failBulk)
        return false;
    if (m_stream.empty()) {
        // The reader has stored what it took before and asks again.
        m_emptyReadSeen = true;
        m_streamTaken.notify_all();
        return true;
    }
    QByteArray& chunk = m_stream.front();
    // A read takes from one chunk and never joins two. A 10-byte chunk read 4 bytes at a time
    // comes as 4, 4 and 2.
    actual = std::min(length, int(chunk.size()));
    std::memcpy(buffer, chunk.constData(), std::size_t(actual));
    chunk.remove(0, actual);
    // The chunk goes as soon as its last byte is taken, but the waiting test is woken by the next
    // read, which finds the queue empty.
    if (chunk.isEmpty())
        m_stream.pop_front();
    return true;
}

// ---- Script ----

void SimulatedNx630Device::Stall(std::uint8_t request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stalled.insert(request);
}

void SimulatedNx630Device::Unstall(std::uint8_t request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stalled.erase(request);
}

void SimulatedNx630Device::SetParameterAnswer(int channel, int parameter, std::uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    StoreParameter(channel, parameter, value);
}

void SimulatedNx630Device::SetStatusBlock(const QByteArray& block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statusBlock = block;
}

void SimulatedNx630Device::SetCalibrationRecord(const QByteArray& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calibrationRecord = record;
}

void SimulatedNx630Device::QueueRearPanelAnswers(const std::vector<std::optional<int>>& ids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces what is left of an earlier script; it does not add to it.
    m_rearAnswers.assign(ids.begin(), ids.end());
}

void SimulatedNx630Device::SetPortMemory(int port, const QByteArray& memory)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Empty memory stands for a port with nothing to read: without queued ids its request then
    // fails.
    if (memory.isEmpty())
        m_portMemory.erase(port);
    else
        m_portMemory[port] = memory;
}

void SimulatedNx630Device::QueueSensorIdAnswers(int port, const std::vector<std::optional<int>>& ids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces this port's remaining ids and leaves other ports alone.
    m_idAnswers[port].assign(ids.begin(), ids.end());
}

void SimulatedNx630Device::SetChannelReading(int channel, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_channelReadings[channel] = bytes;
}

void SimulatedNx630Device::QueueSensorResponse(int port, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sensorResponses[port].push_back(bytes);
}

void SimulatedNx630Device::SetFirmwareVersion(std::int8_t major, std::int8_t minor, std::int8_t build)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firmwareVersion = QByteArray(3, 0);
    m_firmwareVersion[0] = char(major);
    m_firmwareVersion[1] = char(minor);
    m_firmwareVersion[2] = char(build);
}

void SimulatedNx630Device::QueueStream(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stream.push_back(bytes);
    // Clears the mark of earlier empty reads, so that WaitUntilStreamTaken waits for one that
    // comes after these bytes. Queue the bytes before waiting.
    m_emptyReadSeen = false;
}

void SimulatedNx630Device::FailBulkReads(bool fail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failBulk = fail;
}

bool SimulatedNx630Device::WaitUntilStreamTaken(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait releases the mutex, without which OnBulk could not run. The predicate covers
    // spurious wakes and an empty read that came before the call; the result is false if the time
    // runs out first.
    return m_streamTaken.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_emptyReadSeen; });
}

// ---- Record ----

std::vector<SimulatedNx630Device::Request> SimulatedNx630Device::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Hands out a copy made under the lock, so the test can walk through it while transfers go on.
    return m_requests;
}

std::vector<SimulatedNx630Device::Request> SimulatedNx630Device::RequestsOf(std::uint8_t request) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Request> matching;
    std::copy_if(m_requests.begin(), m_requests.end(), std::back_inserter(matching),
                 [request](const Request& r) { return r.request == request; });
    return matching;
}

std::optional<std::uint32_t> SimulatedNx630Device::Parameter(int channel, int parameter) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_parameters.find({channel, parameter});
    // Tells a parameter that was never stored from one stored as 0, which a read over the bus
    // cannot do.
    if (it == m_parameters.end())
        return std::nullopt;
    return it->second;
}

void SimulatedNx630Device::ClearRecord()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clears the list of requests alone; parameters, scripted answers, stalls and the stream stay
    // as they are.
    m_requests.clear();
}

bool SimulatedNx630Device::IsStreaming() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streaming;
}

}  // namespace SimulatedDevices

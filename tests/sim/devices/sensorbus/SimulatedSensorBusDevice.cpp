/*
 * Plays a sensor-bus device for a driver: control transfers and tunnelled requests both end in
 * AnswerIn or TakeOut, so one request gets the same treatment by either way. Those two record the
 * request, apply scripted failures, offer it to attached peers and only then use the device's own
 * answers. OnBulk sorts bulk traffic by endpoint into stream, block bytes and tunnel, where a
 * write queues replies that later reads collect in order. One mutex guards all state; the public
 * methods take it, and the private ones expect it held, except StreamRead, which locks for itself.
 */
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "hardware/wired/sensorbus/QuadrinRequestCodes.h"
#include "hardware/wired/sensorbus/QuadrinTunnel.h"
#include "sim/devices/sensorbus/SimulatedStagedCopy.h"

namespace SensorBusSim {

namespace {

// Every channel status answer is brought to this length before it is copied out.
constexpr int kChannelStatusBytes = 16;

// Cuts the answer to what the host asked for; the returned count tells the host of a shorter one.
int CopyAnswer(const QByteArray& answer, std::uint8_t* buffer, int length)
{
    const int given = std::min(length, int(answer.size()));
    if (given > 0)
        std::memcpy(buffer, answer.constData(), std::size_t(given));
    return given;
}

// Plays the script's next answer: its bytes, or a stall for none; with
// nothing scripted the result is `whenEmpty`, with no bytes.
bool PlayNext(std::deque<std::optional<QByteArray>>& script, std::uint8_t* buffer, int length, int& actual,
              bool whenEmpty)
{
    actual = 0;
    if (script.empty())
        return whenEmpty;
    // Copied rather than referenced, because pop_front destroys the entry while its bytes are
    // still needed.
    const std::optional<QByteArray> answer = script.front();
    script.pop_front();
    if (!answer)
        return false;
    actual = CopyAnswer(*answer, buffer, length);
    return true;
}

}  // namespace

SimulatedSensorBusDevice::SimulatedSensorBusDevice(int productId) : m_productId(productId) {}

std::array<std::uint8_t, 18> SimulatedSensorBusDevice::Descriptor() const
{
    // Length and type of a standard USB device descriptor, then vendor and product id at offsets 8
    // and 10, low byte first: 0x0945 is stored as 45 09. The other fields stay zero.
    std::array<std::uint8_t, 18> descriptor{18, 1};
    qToLittleEndian<quint16>(quint16(kVendorId), descriptor.data() + 8);
    qToLittleEndian<quint16>(quint16(m_productId), descriptor.data() + 10);
    return descriptor;
}

bool SimulatedSensorBusDevice::OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                           std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return AnswerIn({true, false, request, value, index, length, {}}, buffer, length, actual);
}

bool SimulatedSensorBusDevice::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                            const std::uint8_t* data, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Null data is recorded as empty bytes, while the request keeps the length it was called with.
    return TakeOut({false, false, request, value, index, length,
                    QByteArray(reinterpret_cast<const char*>(data), data ? length : 0)});
}

bool SimulatedSensorBusDevice::OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual)
{
    // Goes first because StreamRead takes the mutex itself; calling it under the lock below would
    // deadlock.
    if (endpoint == kStreamEndpoint)
        return StreamRead(buffer, length, actual);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (endpoint == kBlockEndpoint) {
        // Successive writes are joined into one array, so the borders between transfers are not
        // kept.
        m_blockBytes.append(reinterpret_cast<const char*>(buffer), length);
        actual = length;
        return true;
    }
    // Endpoint 0 means that no tunnel has been set up, so it must not match here.
    if (m_tunnelOut != 0 && endpoint == m_tunnelOut) {
        actual = length;
        return TunnelWrite(buffer, length);
    }
    if (m_tunnelIn != 0 && endpoint == m_tunnelIn)
        return TunnelRead(buffer, length, actual);
    return false;
}

// The order decides who answers: failing codes, staged copy, routed peer, logger files, the
// device's own requests, and last the answers of SetInAnswer. An answer set for a code that an
// earlier stage handles is therefore not used.
bool SimulatedSensorBusDevice::AnswerIn(const Request& request, std::uint8_t* buffer, int length, int& actual)
{
    // Recorded before anything can stall, so a test also sees the requests that failed.
    m_requests.push_back(request);
    actual = 0;
    if (m_failing.count(request.request))
        return false;
    bool peerResult = false;
    // The return value says whether the staged copy took the request; how it went is in
    // peerResult. If it was not taken, the search goes on.
    if (m_stagedCopy && m_stagedCopy->AnswerIn(request.request, request.value, request.index, buffer, length, actual,
                                               peerResult))
        return peerResult;
    const auto route = m_routes.find(request.request);
    if (route != m_routes.end())
        return route->second->OnControlIn(request.request, request.value, request.index, buffer, length, actual);
    if (m_loggerFiles && SimulatedLoggerFiles::Answers(request.request))
        return m_loggerFiles->AnswerIn(request.request, request.value, request.index, buffer, length, actual);
    switch (request.request) {
    case QuadrinRequest::kTunnelEndpoints: {
        // Without a tunnel the request stalls. With one, the answer is two bytes: endpoints 1 and
        // 0x81 give 01 81.
        if (m_tunnelOut == 0)
            return false;
        const QByteArray endpoints{reinterpret_cast<const char*>(&m_tunnelOut), 1};
        actual = CopyAnswer(endpoints + char(m_tunnelIn), buffer, length);
        return true;
    }
    case QuadrinRequest::kSensorId:
        // The channel is in the index. Ids and datasheet parts come from the same script, so a
        // test must queue them in the order the driver asks.
        return PlayNext(m_sensorAnswers[request.index], buffer, length, actual, false);
    case QuadrinRequest::kChannelStatus: {
        // Cut to 16 bytes, then filled up with zeros: a record of 5 bytes gets 11 more, and a
        // channel without a record answers 16 zeros. The cut keeps the fill length below from
        // going negative.
        QByteArray record = m_channelStatus[request.index].left(kChannelStatusBytes);
        record.append(QByteArray(kChannelStatusBytes - record.size(), '\0'));
        actual = CopyAnswer(record, buffer, length);
        return true;
    }
    case QuadrinRequest::kPresence: {
        std::uint8_t mask[4];
        qToLittleEndian<quint32>(m_presenceMask, mask);
        actual = CopyAnswer(QByteArray(reinterpret_cast<const char*>(mask), 4), buffer, length);
        return true;
    }
    default:
        break;
    }
    const auto answer = m_inAnswers.find({request.request, request.value, request.index});
    if (answer != m_inAnswers.end()) {
        actual = CopyAnswer(answer->second, buffer, length);
    } else {
        if (length > 0)
            std::memset(buffer, 0, std::size_t(length));
        actual = length;
    }
    return true;
}

// Goes through the same stages as AnswerIn; an OUT request that nobody claims is accepted and only
// leaves its record.
bool SimulatedSensorBusDevice::TakeOut(const Request& request)
{
    m_requests.push_back(request);
    if (m_failing.count(request.request))
        return false;
    bool peerResult = false;
    if (m_stagedCopy && m_stagedCopy->TakeOut(request.request, request.value, request.index, request.data, peerResult))
        return peerResult;
    const auto route = m_routes.find(request.request);
    if (route != m_routes.end())
        return route->second->OnControlOut(request.request, request.value, request.index,
                                           reinterpret_cast<const std::uint8_t*>(request.data.constData()),
                                           request.data.size());
    if (m_loggerFiles && SimulatedLoggerFiles::Answers(request.request))
        return m_loggerFiles->TakeOut(request.request, request.value, request.index,
                                      reinterpret_cast<const std::uint8_t*>(request.data.constData()),
                                      int(request.data.size()));
    return true;
}

// The copy must outlive its attachment. It is called with this device's mutex held, so it must not
// call back into methods here that lock; the same goes for the peers of RouteRequest.
void SimulatedSensorBusDevice::AttachStagedCopy(SimulatedStagedCopy* copy)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stagedCopy = copy;
}

// One peer per code: a second call replaces the first, and null gives the code back to the stages
// after it.
void SimulatedSensorBusDevice::RouteRequest(std::uint8_t request, Platform::SimulatedUsbDevice* peer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (peer)
        m_routes[request] = peer;
    else
        m_routes.erase(request);
}

// Takes one bulk write, which is either a header or the data that an earlier OUT header announced.
// The reply carries a length and a status; a stalled request becomes status 1 in the reply, while
// the write itself still succeeds.
bool SimulatedSensorBusDevice::TunnelWrite(const std::uint8_t* data, int length)
{
    std::uint8_t reply[QuadrinTunnel::kReplyBytes];
    // Checked before any parsing: after an OUT header with a length, the next write is data
    // whatever its bytes look like. The pending request is cleared first, so the write after that
    // is read as a header again.
    if (m_pendingOut) {
        Request out = *m_pendingOut;
        m_pendingOut.reset();
        out.data = QByteArray(reinterpret_cast<const char*>(data), length);
        const bool taken = TakeOut(out);
        QuadrinTunnel::WriteReply({0, std::uint16_t(taken ? m_tunnelStatus : 1)}, reply);
        m_tunnelReplies.emplace_back(reinterpret_cast<const char*>(reply), QuadrinTunnel::kReplyBytes);
        return true;
    }
    QuadrinTunnel::Header header;
    // A header that can't be read fails the transfer itself; nothing is recorded and no reply is
    // queued.
    if (!QuadrinTunnel::ReadHeader(data, length, header))
        return false;
    Request request{header.type == QuadrinTunnel::kTypeIn, true, header.request, header.value, header.index,
                    header.length, {}};
    if (request.in) {
        // Sized to the length asked for and cut to what was really answered, so only real bytes
        // are sent on.
        QByteArray answer(header.length, '\0');
        int actual = 0;
        const bool answered =
            AnswerIn(request, reinterpret_cast<std::uint8_t*>(answer.data()), header.length, actual);
        answer.truncate(actual);
        // The extra length changes the announcement alone: 2 answered bytes with an extra of 3 are
        // announced as 5, and 2 are sent.
        QuadrinTunnel::WriteReply({std::uint16_t(actual + m_tunnelExtraLength),
                                   std::uint16_t(answered ? m_tunnelStatus : 1)},
                                  reply);
        m_tunnelReplies.emplace_back(reinterpret_cast<const char*>(reply), QuadrinTunnel::kReplyBytes);
        // The data is a queue entry of its own, so the host needs a second read for it. An empty
        // answer must queue none, or each later reply would come one read late.
        if (answered && actual > 0)
            m_tunnelReplies.push_back(answer);
        return true;
    }
    // No reply yet, and no record either: both wait until TakeOut runs with the data.
    if (header.length > 0) {
        m_pendingOut = request;
        return true;
    }
    const bool taken = TakeOut(request);
    QuadrinTunnel::WriteReply({0, std::uint16_t(taken ? m_tunnelStatus : 1)}, reply);
    m_tunnelReplies.emplace_back(reinterpret_cast<const char*>(reply), QuadrinTunnel::kReplyBytes);
    return true;
}

// Each read uses up one queued entry, so bytes that don't fit the buffer are lost and not left for
// the next read. With nothing queued the read fails, unlike a read of the stream.
bool SimulatedSensorBusDevice::TunnelRead(std::uint8_t* buffer, int length, int& actual)
{
    if (m_tunnelReplies.empty())
        return false;
    actual = CopyAnswer(m_tunnelReplies.front(), buffer, length);
    m_tunnelReplies.pop_front();
    return true;
}

bool SimulatedSensorBusDevice::StreamRead(std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts every read, also one that fails or finds nothing queued. The waiter is notified under
    // the lock, so it can go on only once this read has taken its entry.
    ++m_streamReads;
    m_streamRead.notify_all();
    return PlayNext(m_stream, buffer, length, actual, true);
}

// Zeros switch the tunnel off again, both in OnBulk and in the answer that names the endpoints.
void SimulatedSensorBusDevice::SetTunnelEndpoints(std::uint8_t outEndpoint, std::uint8_t inEndpoint)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tunnelOut = outEndpoint;
    m_tunnelIn = inEndpoint;
}

// Stays in force until set again. The extra length shows in replies to IN requests only; the
// status goes into replies to requests that succeeded, since failed ones carry 1.
void SimulatedSensorBusDevice::SetTunnelReplyFault(int extraLength, std::uint16_t status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tunnelExtraLength = extraLength;
    m_tunnelStatus = status;
}

// Counts queue entries, not requests: an IN answer with data that nobody read counts as 2.
int SimulatedSensorBusDevice::PendingTunnelReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_tunnelReplies.size());
}

void SimulatedSensorBusDevice::SetInAnswer(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                           const QByteArray& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inAnswers[{request, value, index}] = answer;
}

// Codes add up over calls, and no method here takes one out again.
void SimulatedSensorBusDevice::FailRequest(std::uint8_t request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failing.insert(request);
}

std::vector<SimulatedSensorBusDevice::Request> SimulatedSensorBusDevice::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// Empties the record alone; scripts, answers and the count of stream reads stay.
void SimulatedSensorBusDevice::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

// Appends to what is still queued for the channel, so a script can be given in parts.
void SimulatedSensorBusDevice::QueueSensorAnswers(int channel, const std::vector<std::optional<QByteArray>>& answers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& queue = m_sensorAnswers[channel];
    queue.insert(queue.end(), answers.begin(), answers.end());
}

// Low byte first: id 0x1234 gives 34 12.
QByteArray SimulatedSensorBusDevice::SensorIdAnswer(int sensorId)
{
    return QByteArray(1, char(sensorId & 0xFF)) + char((sensorId >> 8) & 0xFF);
}

// Four 16-bit fields, low byte first: id 5 with sizes 128, 64 and 0 gives 05 00 80 00 40 00 00 00.
// Only the header is returned; the datasheet bytes are the caller's to add.
QByteArray SimulatedSensorBusDevice::DatasheetHeader(int sensorId, int maximumSize, int datasheetSize,
                                                     int extendedSize)
{
    std::uint8_t header[8];
    qToLittleEndian<quint16>(quint16(sensorId), header);
    qToLittleEndian<quint16>(quint16(maximumSize), header + 2);
    qToLittleEndian<quint16>(quint16(datasheetSize), header + 4);
    qToLittleEndian<quint16>(quint16(extendedSize), header + 6);
    return QByteArray(reinterpret_cast<const char*>(header), 8);
}

void SimulatedSensorBusDevice::SetChannelStatus(int channel, const QByteArray& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_channelStatus[channel] = record;
}

void SimulatedSensorBusDevice::SetPresenceMask(std::uint32_t mask)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_presenceMask = mask;
}

void SimulatedSensorBusDevice::QueueStreamRead(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stream.emplace_back(bytes);
}

void SimulatedSensorBusDevice::QueueStreamFailure()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stream.emplace_back(std::nullopt);
}

// Byte 0xC3, the channel, the payload's length in two bytes with the low one first, then the
// payload: 300 bytes give the length 2C 01.
QByteArray SimulatedSensorBusDevice::Frame(std::uint8_t channel, const QByteArray& payload)
{
    QByteArray frame;
    frame.append(char(0xC3));
    frame.append(char(channel));
    frame.append(char(payload.size() & 0xFF));
    frame.append(char((payload.size() >> 8) & 0xFF));
    return frame + payload;
}

// The count runs from the device's creation and is never reset, so to wait for new reads a test
// adds them to StreamReads(). Reads that came before the call count at once, and the wait releases
// the mutex so that the reader can get in.
bool SimulatedSensorBusDevice::WaitForStreamReads(int reads, int timeoutMilliseconds) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_streamRead.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                                 [&] { return m_streamReads >= reads; });
}

int SimulatedSensorBusDevice::StreamReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streamReads;
}

QByteArray SimulatedSensorBusDevice::BlockEndpointBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blockBytes;
}

// The files live as long as the device, so the reference stays valid after the lock is released,
// and they guard themselves with their own mutex. Merely calling this switches the file requests
// over to them.
SimulatedLoggerFiles& SimulatedSensorBusDevice::LoggerFiles()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_loggerFiles)
        m_loggerFiles = std::make_unique<SimulatedLoggerFiles>();
    return *m_loggerFiles;
}

}  // namespace SensorBusSim

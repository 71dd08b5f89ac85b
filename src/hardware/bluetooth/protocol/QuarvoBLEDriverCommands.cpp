// The host commands of the wireless sensor protocol and what is taken from
// their answers.

#include "hardware/bluetooth/QuarvoBLEDriver.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

#include "core/threads/TickCount.h"

namespace {

using namespace SensorCommand;

// Turns host requests into Exchange calls, each with a service number, a command code, a
// CommandPayload filled in wire order and a kind of wait. Service 0 is used for requests to the
// device as a whole, while ChannelService gives the number for a single channel. Methods that need
// a reply pass an Answer and take their result from its error, length and payload; the others
// return what Exchange reports. Shared state is touched in few places: StartSampling and
// SetTriggerMode act on the channel streams, SendSyncEvents resets the sync offsets, and
// GetLogStatus builds on ReadNvr.
constexpr int NvrMaxBytes = 16;
// NVR record that GetLogStatus reads to learn whether a log session exists.
constexpr int LogSessionTag = 0x1F;
// 128 * 1024, taken when the log status answer is too short to carry a memory size.
constexpr int DefaultLogMemoryBytes = 131072;
// Eight 16-bit values fill 16 payload bytes.
constexpr int StartSamplingMaxValues = 8;
constexpr int OneSampleMaxBytes = 16;
// One less than 16, because SendLightSourceData puts its own byte in front of the data.
constexpr int LightSourceMaxBytes = 15;
constexpr int QuickSensorIdDefaultMs = 50;

// Service 0 is taken by the device-wide commands, so channels are shifted up by one: channel 0
// becomes service 1.
int ChannelService(int channel)
{
    return channel + 1;
}

// Little-endian, and reads exactly three bytes, so it can be used where no fourth byte follows.
// The bytes 34 12 01 (hex) give 0x011234, or 70196. The result is at most 16777215, so callers can
// cast it to int without loss.
quint32 Read24(const quint8* bytes)
{
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16;
}

}  // namespace

bool QuarvoBLEDriver::SendNop()
{
    return Exchange(0, Nop, CommandPayload(), Wait::None);
}

bool QuarvoBLEDriver::SetSamplePeriod(int channel, quint32 periodMicroseconds, int sampleSize, bool resetOnStart)
{
    // Bit 1 (compressed samples) stays clear: the stream takes samples as
    // they come.
    return Exchange(ChannelService(channel), SensorCommand::SetSamplePeriod,
                    CommandPayload().U32(periodMicroseconds).U8(quint32(sampleSize)).U8(resetOnStart ? 1 : 0),
                    Wait::None);
}

// The size goes out as two bytes here, but as one byte in SetSamplePeriod; the two layouts must
// not be mixed.
bool QuarvoBLEDriver::SetSampleSize(int channel, int size)
{
    return Exchange(ChannelService(channel), SensorCommand::SetSampleSize, CommandPayload().U16(quint32(size)),
                    Wait::None);
}

// An empty string stands for failure as well as for an empty name.
QString QuarvoBLEDriver::ReadDeviceName(int which)
{
    Answer answer;
    const bool answered =
        Exchange(0, SensorCommand::ReadDeviceName, CommandPayload().U8(quint32(which)), Wait::Own, 1000, &answer);
    if (!answered) {
        // A command that was not sent is passed over silently; the error is logged only once the
        // request has gone out.
        if (answer.sent)
            qDebug("Error %d reading device name", answer.error);
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(answer.payload.data()), answer.length);
}

bool QuarvoBLEDriver::ReadOneSample(int channel, quint8* buffer, int count)
{
    // Limits both the count requested from the device and the copy below: a count of 40 becomes
    // 16, and a negative one becomes 0.
    const int wanted = std::clamp(count, 0, OneSampleMaxBytes);
    Answer answer;
    if (!Exchange(ChannelService(channel), SensorCommand::ReadOneSample, CommandPayload().U8(quint32(wanted)), Wait::Own, 1000,
                  &answer)) {
        qDebug("Error %d while reading a sample", answer.error);
        return false;
    }
    if (buffer != nullptr)
        std::memcpy(buffer, answer.payload.data(), size_t(wanted));
    return true;
}

bool QuarvoBLEDriver::StartSampling(const quint16* values, int count)
{
    // The streams are reset before the command goes out, so that samples of the new run do not
    // meet state left from the last one. This happens even if the command then fails.
    for (const auto& stream : m_channels)
        stream->Reset();
    CommandPayload payload;
    // A null pointer gives an empty payload, and values past the eighth are dropped without an
    // error.
    for (int i = 0; values != nullptr && i < std::min(count, StartSamplingMaxValues); ++i)
        payload.U16(values[i]);
    return Exchange(0, SensorCommand::StartSampling, payload, Wait::None);
}

bool QuarvoBLEDriver::StopSampling()
{
    return Exchange(0, SensorCommand::StopSampling, CommandPayload(), Wait::None);
}

// No Answer is passed, so the caller learns only whether the exchange succeeded; the id itself is
// not handed back here.
bool QuarvoBLEDriver::RequestSensorId(int channel)
{
    return Exchange(ChannelService(channel), SensorCommand::RequestSensorId, CommandPayload(), Wait::Generic, 5000);
}

// The same request as RequestSensorId with a wait the caller chooses. Zero or a negative timeout
// selects the 50 ms default instead of meaning no wait.
bool QuarvoBLEDriver::RequestSensorIdQuick(int channel, int timeoutMs)
{
    return Exchange(ChannelService(channel), SensorCommand::RequestSensorId, CommandPayload(), Wait::Generic,
                    timeoutMs > 0 ? timeoutMs : QuickSensorIdDefaultMs);
}

bool QuarvoBLEDriver::StartFirmwareUpgrade(quint32 address)
{
    return Exchange(0, DoFirmwareUpgrade, CommandPayload().U32(address), Wait::None);
}

// Bytes 0 and 1 are the version numbers and the rest is optional text. The outputs are written
// only on success, so on false they keep the caller's values.
bool QuarvoBLEDriver::GetFirmwareVersion(int& major, int& minor, QString* text)
{
    Answer answer;
    Exchange(0, SensorCommand::GetFirmwareVersion, CommandPayload(), Wait::Own, 500, &answer);
    // The result of Exchange is not used; an error of 0 and at least two bytes are what count as
    // an answer.
    if (answer.error != 0 || answer.length < 2) {
        qDebug("Error %d while getting firmware version", answer.error);
        return false;
    }
    major = answer.payload[0];
    minor = answer.payload[1];
    if (text != nullptr) {
        // The text may fill the answer without a terminating zero, so the search for one is
        // bounded by the bytes received. An answer of exactly two bytes gives an empty string.
        const char* start = reinterpret_cast<const char*>(answer.payload.data() + 2);
        *text = QString::fromUtf8(start, int(qstrnlen(start, uint(answer.length - 2))));
    }
    return true;
}

bool QuarvoBLEDriver::RequestBatteryInfo()
{
    return Exchange(0, SensorCommand::RequestBatteryInfo, CommandPayload(), Wait::None);
}

bool QuarvoBLEDriver::StartLogging(quint64 startTimeMs, bool flag)
{
    Answer answer;
    if (Exchange(0, LogStart, CommandPayload().U64(startTimeMs).U8(flag ? 1 : 0), Wait::Own, 1000, &answer))
        return true;
    qDebug("Error %d while starting logging", answer.error);
    return false;
}

bool QuarvoBLEDriver::StopLogging()
{
    Answer answer;
    if (Exchange(0, LogStop, CommandPayload(), Wait::Own, 1000, &answer))
        return true;
    qDebug("Error %d while stopping logging", answer.error);
    return false;
}

// Combines two requests: the NVR session record, then the log status itself. The result is
// returned in every case, so callers must look at answered before relying on the log fields.
BLELogStatus QuarvoBLEDriver::GetLogStatus()
{
    BLELogStatus status;
    quint8 session = 0;
    int count = 0;
    // A session counts only if the record yields exactly one byte and that byte is not zero. A
    // failed read, an empty record and a stored 0 all mean no session.
    status.hasSession = ReadNvr(LogSessionTag, &session, 1, &count) && count == 1 && session != 0;
    Answer answer;
    Exchange(0, LogStatus, CommandPayload(), Wait::Generic, 2000, &answer);
    // With this error only hasSession has been filled in. Other errors are logged, and the bytes
    // that came are still decoded, though answered then stays false.
    if (answer.error == -1)
        return status;
    if (answer.error != 0)
        qDebug("Error %d while getting log status", answer.error);
    // Bit 0 of byte 0 is the active flag and bytes 1 to 3 are the length: 01 00 10 00 (hex) means
    // logging is active with a length of 4096.
    if (answer.length >= 4) {
        status.loggingActive = answer.payload[0] & 1;
        status.loggedLength = int(Read24(answer.payload.data() + 1));
    }
    // Bytes 4 and 5 count units of 1024 bytes, so 128 gives 131072, the same as the default.
    status.memoryBytes =
        answer.length >= 6 ? qFromLittleEndian<quint16>(answer.payload.data() + 4) * 1024 : DefaultLogMemoryBytes;
    status.answered = answer.error == 0 && answer.length >= 4;
    status.hasStoredData = status.hasSession && status.loggedLength != 0;
    return status;
}

// Accepts 1 to 16 bytes and refuses other lengths before anything is sent, rather than cutting the
// record short.
bool QuarvoBLEDriver::WriteNvr(int recordTag, const quint8* bytes, int length)
{
    if (length < 1 || length > NvrMaxBytes || bytes == nullptr) {
        qDebug("Invalid count %d while writing NVR", length);
        return false;
    }
    Answer answer;
    if (Exchange(0, SensorCommand::WriteNvr, CommandPayload().U8(quint32(recordTag)).Bytes(bytes, length), Wait::Own,
                 1000, &answer))
        return true;
    qDebug("Error %d while writing NVR", answer.error);
    return false;
}

// The limits are those of WriteNvr. On success count tells how many bytes of buffer were filled,
// which can be fewer than maxBytes; on failure neither buffer nor count is changed.
bool QuarvoBLEDriver::ReadNvr(int recordTag, quint8* buffer, int maxBytes, int* count)
{
    if (maxBytes < 1 || maxBytes > NvrMaxBytes || buffer == nullptr) {
        qDebug("Invalid count %d while reading NVR", maxBytes);
        return false;
    }
    Answer answer;
    if (!Exchange(0, SensorCommand::ReadNvr, CommandPayload().U8(quint32(recordTag)).U8(quint32(maxBytes)),
                  Wait::Own, 1000, &answer))
        return false;
    // The smaller of the two lengths protects the caller's buffer from a long answer and keeps a
    // short one from being read past its end.
    const int copied = std::min(maxBytes, answer.length);
    std::memcpy(buffer, answer.payload.data(), size_t(copied));
    if (count != nullptr)
        *count = copied;
    return true;
}

bool QuarvoBLEDriver::DeleteNvr(int recordTag)
{
    Answer answer;
    if (Exchange(0, SensorCommand::DeleteNvr, CommandPayload().U8(quint32(recordTag)), Wait::Own, 1000, &answer))
        return true;
    qDebug("Error %d while writing NVR", answer.error);
    return false;
}

// True means the exchange had no error, not that the fields were filled: with fewer than four
// bytes info keeps its defaults, and with four to nine only connected and serial are set. Callers
// check sizesValid before using the rest.
bool QuarvoBLEDriver::GetConnectionInfo(BLEConnectionInfo& info)
{
    // Clears what an earlier call left, so a failed or short answer cannot pass for old values.
    info = BLEConnectionInfo();
    Answer answer;
    Exchange(0, GetUsbBleInfo, CommandPayload(), Wait::Generic, 1000, &answer);
    if (answer.error > 0)
        qDebug("Error %d while getting connection info", answer.error);
    if (answer.error != 0)
        return false;
    const quint8* bytes = answer.payload.data();
    if (answer.length >= 4) {
        info.connected = bytes[0] != 0;
        info.serial = int(Read24(bytes + 1));
    }
    if (answer.length >= 10) {
        info.sizesValid = true;
        info.deviceTransmitSize = bytes[4];
        info.deviceReceiveSize = bytes[5];
        // The raw interval is in the 1.25 ms units of Bluetooth LE. Multiplying before dividing
        // keeps the precision until the end: 24 gives 30 ms, while 6 gives 7 because the half is
        // cut off.
        info.intervalMs = qFromLittleEndian<quint16>(bytes + 6) * 5 / 4;
        info.heap = qFromLittleEndian<quint16>(bytes + 8);
    }
    return true;
}

bool QuarvoBLEDriver::SetRange(int channel, int measurement, int range)
{
    Answer answer;
    if (Exchange(ChannelService(channel), SensorCommand::SetRange,
                 CommandPayload().U8(0).U8(quint32(measurement)).U8(quint32(range)), Wait::Own, 1000, &answer))
        return true;
    qDebug("Error %d while calling SetRange", answer.error);
    return false;
}

// Any mode other than 0 marks the channel's stream as triggered.
bool QuarvoBLEDriver::SetTriggerMode(int channel, int mode, int level, int preSamples, int postSamples, int source)
{
    // The range check guards only the local array; the command is sent for any channel. The stream
    // is switched first, so it already has the new mode when the device acts on the command, and
    // it keeps that mode if the send fails.
    if (channel >= 0 && channel < SensorPacket::ChannelCount)
        m_channels[size_t(channel)]->SetTriggered(mode != 0);
    return Exchange(ChannelService(channel), SensorCommand::SetTriggerMode,
                    CommandPayload()
                        .U16(quint32(mode))
                        .U16(quint32(level))
                        .U16(quint32(preSamples))
                        .U16(quint32(postSamples))
                        .U8(quint32(source)),
                    Wait::None);
}

// Returns 0 if the command was not sent, the first answer byte (0 to 255) if one came, and -1 if
// the exchange failed or the answer was empty.
int QuarvoBLEDriver::SetAccessoryPort(int value)
{
    Answer answer;
    const bool sent = Exchange(0, SensorCommand::SetAccessoryPort, CommandPayload().U8(quint32(value)), Wait::Own,
                               1000, &answer);
    if (!answer.sent)
        return 0;
    if (sent && answer.length > 0)
        return answer.payload[0];
    if (answer.error != 0)
        qDebug("Error %d while setting accessory port", answer.error);
    return -1;
}

bool QuarvoBLEDriver::EnableRawData(int channel, int value)
{
    Answer answer;
    if (Exchange(ChannelService(channel), SensorCommand::EnableRawData, CommandPayload().U16(quint32(value)),
                 Wait::Own, 1000, &answer))
        return true;
    qDebug("Error %d while enabling raw data", answer.error);
    return false;
}

// Starts a new round of clock matching: the old offsets are dropped before the request, so that
// anything arriving during the wait is measured from a fresh start.
bool QuarvoBLEDriver::SendSyncEvents(int count, quint32 parameter1, quint32 parameter2)
{
    m_timeOffset = -1;
    // The maximum starts low and the minimum high, so that the first offset between them can
    // replace both.
    m_syncMaxOffset = 0;
    m_syncMinOffset = 1000000;
    return Exchange(0, SensorCommand::SendSyncEvents, CommandPayload().U8(quint32(count)).U32(parameter1).U32(parameter2),
                    Wait::Generic, 1000);
}

bool QuarvoBLEDriver::SendLightSourceCommand(int a, int b)
{
    return Exchange(0, LightSourceCmd, CommandPayload().U8(quint32(a)).U8(quint32(b)), Wait::None);
}

// Data past 15 bytes is dropped without an error, and a negative count sends only the leading
// byte.
bool QuarvoBLEDriver::SendLightSourceData(int a, const quint8* data, int count)
{
    return Exchange(0, LightSourceCmd,
                    CommandPayload().U8(quint32(a)).Bytes(data, std::clamp(count, 0, LightSourceMaxBytes)),
                    Wait::None);
}

// Waits up to 10 seconds, far longer than the other commands, and logs the time taken unless the
// error is -1.
bool QuarvoBLEDriver::EraseLogMemory()
{
    const qint64 started = GetTickCountMs();
    Answer answer;
    const bool erased = Exchange(0, LogEraseMem, CommandPayload(), Wait::Generic, 10000, &answer);
    if (answer.error != -1)
        qDebug("Erase log memory took %d ms", int(GetTickCountMs() - started));
    if (!erased)
        qDebug("Error %d while erasing log memory", answer.error);
    return erased;
}

bool QuarvoBLEDriver::ExecuteGlyphet(bool run, int argument)
{
    return Exchange(0, SensorCommand::ExecuteGlyphet, CommandPayload().U8(run ? 1 : 0).U8(quint32(argument)),
                    Wait::Generic, 1000);
}

// All three outputs are set together, and only when at least three bytes came.
bool QuarvoBLEDriver::ReadGlyphetStatus(bool& running, int& code, bool& flag)
{
    Answer answer;
    if (!Exchange(0, SensorCommand::ReadGlyphetStatus, CommandPayload(), Wait::Generic, 1000, &answer) ||
        answer.length < 3)
        return false;
    running = answer.payload[0] != 0;
    code = answer.payload[1];
    flag = answer.payload[2] != 0;
    return true;
}

// Generation 1 is the fallback when the exchange fails or the answer is empty, so callers need no
// error path.
int QuarvoBLEDriver::GetFirmwareGeneration()
{
    Answer answer;
    if (!Exchange(0, GetFwGeneration, CommandPayload(), Wait::Generic, 1000, &answer) || answer.length < 1)
        return 1;
    return answer.payload[0];
}

// The channel travels as the first payload byte, unshifted, and the request goes to service 0
// instead of the channel's own service.
bool QuarvoBLEDriver::SendZeroFlag(int channel, bool unzero)
{
    return Exchange(0, SetZeroFlag, CommandPayload().U8(quint32(channel)).U8(unzero ? 1 : 0), Wait::Generic, 1000);
}

// Conversations with the simpler devices inside a wireless sensor: the
// wired-bus sensor of an adapter (SPI), the accessory port, the serial
// module (carbon dioxide, the optical dissolved-oxygen probe) and JTAG.

#include "hardware/bluetooth/QuarvoBLEDriver.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cstring>

#include "hardware/bluetooth/protocol/OdoProbeFrames.h"
#include "platform/clock/ClockWaits.h"

namespace {

using namespace SensorCommand;

// Carries data to and from devices behind the sensor, splitting what is too long for one command
// into several Exchange calls. The SPI and JTAG methods send and receive in the same call. The
// serial module works in separate steps instead: WriteRawModule sends a frame in chunks, a sleep
// gives the module time, and ReadModule fetches the answer. On top of these, the probe methods
// select the probe, send frames built by OdoProbe and let it check the replies. Steps run in order
// and a sequence generally ends at the first failure, without undoing what was already sent.
constexpr int SpiMaxBytes = 16;
// Limit for one raw command; SendRawModuleCommand refuses more, while WriteRawModule stays well
// below it by cutting at 16.
constexpr int ModuleMaxData = 59;
constexpr int ModuleChunkBytes = 16;
constexpr int JtagMaxBits = 64;
// Room for JtagMaxBits, at eight bits a byte; the two constants must change together.
constexpr int JtagFieldBytes = 8;
constexpr int PortAccessoryService = 3;

constexpr std::array<quint8, 10> Co2ZeroCommand = {0xFF, 0x01, 0x87, 0x00, 0x00, 0x00, 0x00, 0x00, 0x78, 0x00};
constexpr int ProbeAnswerWaitMs = 100;
constexpr int CapAnswerWaitMs = 500;
constexpr int CapGroupPauseMs = 200;
constexpr int ProbeAnswerMax = 32;
constexpr int CapAnswerMax = 16;

}  // namespace

// One transfer of at most 16 bytes each way. The payload starts with the number of bytes wanted
// back, followed by the bytes to write.
bool QuarvoBLEDriver::XferSingleQuadrinSpiData(int channel, const quint8* write, int writeCount, quint8* read,
                                               int readCount)
{
    if (writeCount > SpiMaxBytes || readCount > SpiMaxBytes || writeCount < 0 || readCount < 0) {
        qDebug("XferSingleQuadrinSpiData: Rd/Wr count %d/%d is incorrect", readCount, writeCount);
        return false;
    }
    Answer answer;
    Exchange(channel + 1, XferQdrSpiData, CommandPayload().U8(quint32(readCount)).Bytes(write, writeCount), Wait::Own,
             1000, &answer);
    if (answer.error > 0)
        qDebug("Error %d reading Quadrin SPI data", answer.error);
    // The copy stops at the shorter of the answer and the request, so it cannot overrun read;
    // bytes past a short answer keep their old content.
    if (answer.error == 0 && answer.length > 0 && read != nullptr)
        std::memcpy(read, answer.payload.data(), size_t(std::min(answer.length, readCount)));
    return answer.error == 0;
}

// Splits longer transfers into pieces of 16 bytes. A long write cannot be combined with a read,
// whereas a long read may follow a short write.
bool QuarvoBLEDriver::XferQuadrinSpiData(int channel, const quint8* write, int writeCount, quint8* read,
                                         int readCount)
{
    if (writeCount > SpiMaxBytes && readCount != 0) {
        qDebug("XferQuadrinSpiData: Write count %d is too long", writeCount);
        return false;
    }
    // The first transfer carries the start of both directions, so a short command and the
    // beginning of its reply share one exchange.
    int written = std::min(writeCount, SpiMaxBytes);
    int taken = std::min(readCount, SpiMaxBytes);
    if (!XferSingleQuadrinSpiData(channel, write, written, read, taken))
        return false;
    // Sends the rest of a long write: 40 bytes go out as 16, 16 and 8. With 16 or fewer the loop
    // does not run.
    for (; written < writeCount; written += SpiMaxBytes)
        if (!XferSingleQuadrinSpiData(channel, write + written, std::min(writeCount - written, SpiMaxBytes), nullptr,
                                      0))
            return false;
    // Fetches the rest of a long read with nothing to write, each piece going behind the last one
    // in read.
    for (; taken < readCount; taken += SpiMaxBytes)
        if (!XferSingleQuadrinSpiData(channel, nullptr, 0, read + taken, std::min(readCount - taken, SpiMaxBytes)))
            return false;
    return true;
}

// The buffer serves both ways: the answer overwrites the command in place. If the exchange fails,
// the command is still there unchanged.
bool QuarvoBLEDriver::SendAccessoryCommand(quint8* buffer, int length)
{
    if (buffer == nullptr || length < 0)
        return false;
    Answer answer;
    if (!Exchange(0, XferAccessoryCmd, CommandPayload().Bytes(buffer, length), Wait::Own, 1000, &answer)) {
        qDebug("Error %d while sending accessory cmd", answer.error);
        return false;
    }
    std::memcpy(buffer, answer.payload.data(), size_t(std::min(length, int(answer.payload.size()))));
    return true;
}

bool QuarvoBLEDriver::SendPortAccessoryCommand(int a, int value)
{
    Answer answer;
    if (Exchange(PortAccessoryService, XferAccessoryCmd,
                 CommandPayload().U8(0x64).U8(0x00).U8(0xB7).U8(quint32(a)).U8(quint32(value)), Wait::Own, 1000,
                 &answer))
        return true;
    qDebug("Error %d while sending accessory cmd", answer.error);
    return false;
}

// Too much data is refused, not shortened. Commands without data pass a null pointer and a count
// of 0.
bool QuarvoBLEDriver::SendRawModuleCommand(int subCommand, const quint8* data, int count)
{
    if (count > ModuleMaxData)
        return false;
    return Exchange(0, RwCo2RawCmd, CommandPayload().U8(quint32(subCommand)).Bytes(data, count), Wait::Generic, 1000);
}

// Sends 40 bytes as pieces of 16, 16 and 8. If one fails, the earlier pieces have already gone
// out. A count of 0 sends nothing and returns true.
bool QuarvoBLEDriver::WriteRawModule(const quint8* data, int count, bool deferred)
{
    for (int sent = 0; sent < count; sent += ModuleChunkBytes)
        if (!SendRawModuleCommand(deferred ? ModuleSubCommand::WriteDeferred : ModuleSubCommand::Write, data + sent,
                                  std::min(count - sent, ModuleChunkBytes)))
            return false;
    return true;
}

// The command is shorter than one chunk, so it goes out whole without WriteRawModule.
bool QuarvoBLEDriver::SendCo2ZeroCommand()
{
    return SendRawModuleCommand(ModuleSubCommand::Write, Co2ZeroCommand.data(), int(Co2ZeroCommand.size()));
}

bool QuarvoBLEDriver::SendCo2FollowUp()
{
    return SendRawModuleCommand(ModuleSubCommand::CalibrationFollowUp, nullptr, 0);
}

// The answer buffer must hold maximum bytes, and maximum must fit in the single byte that carries
// it. An exchange that succeeds but brings no data returns false.
bool QuarvoBLEDriver::ReadModule(int maximum, quint8* answer, int& count)
{
    Answer reply;
    const quint8 wanted = quint8(maximum);
    // Cleared before the exchange, so a failure leaves 0 and not the count of an earlier read.
    count = 0;
    if (!Exchange(0, RwCo2RawCmd, CommandPayload().U8(ModuleSubCommand::Read).U8(wanted), Wait::Generic, 1000, &reply))
        return false;
    count = std::min(maximum, reply.length);
    std::memcpy(answer, reply.payload.data(), size_t(count));
    return count > 0;
}

// Asks two questions in turn, versions and then serial number. If the second fails, the versions
// may already have been stored although the result is false.
bool QuarvoBLEDriver::ReadOdoProbeInfo(int& version1, int& version2, QString& serial)
{
    std::array<quint8, ProbeAnswerMax> answer{};
    int count = 0;
    // The probe has to be selected before frames are written to the module. The result is not
    // checked here; a failure shows up in the steps that follow.
    SendRawModuleCommand(ModuleSubCommand::SelectProbe, nullptr, 0);
    const OdoProbe::Frame versions = OdoProbe::GetVersionsFrame();
    if (!WriteRawModule(versions.bytes.data(), versions.length, false)) {
        qDebug() << "Failed to send 'Get Versions' cmd to ODO probe";
        return false;
    }
    // The answer is fetched by a separate read, so the probe needs time to prepare it first.
    Platform::SleepMilliseconds(ProbeAnswerWaitMs);
    if (!ReadModule(ProbeAnswerMax, answer.data(), count) ||
        !OdoProbe::ParseVersionsAnswer(answer.data(), count, version1, version2)) {
        qDebug() << "Failed to read 'Get Versions' response from ODO probe";
        return false;
    }
    const OdoProbe::Frame serialNumber = OdoProbe::GetSerialNumberFrame();
    if (!WriteRawModule(serialNumber.bytes.data(), serialNumber.length, false)) {
        qDebug() << "Failed to send 'Get Serial Number' cmd to ODO probe";
        return false;
    }
    Platform::SleepMilliseconds(ProbeAnswerWaitMs);
    if (!ReadModule(ProbeAnswerMax, answer.data(), count) ||
        !OdoProbe::ParseSerialNumberAnswer(answer.data(), count, serial)) {
        qDebug() << "Failed to read 'Get Serial Number' response from ODO probe";
        return false;
    }
    return true;
}

// Writes one group and waits for the probe to confirm it. The frame may exceed one chunk, in which
// case it goes out in two parts.
bool QuarvoBLEDriver::WriteCapGroup(int group, const OdoCapCoefficients& values)
{
    SendRawModuleCommand(ModuleSubCommand::SelectProbe, nullptr, 0);
    const OdoProbe::Frame frame = OdoProbe::WriteCapCoefficientFrame(group, values.data());
    const int first = std::min(frame.length, ModuleChunkBytes);
    bool sent = true;
    // A frame of 20 bytes, say, sends its first 16 as a deferred write and the other 4 as a plain
    // one. If the deferred write fails, the same bytes are sent again as a plain write. A frame
    // that fits in one chunk skips the deferred form.
    if (frame.length > ModuleChunkBytes && !WriteRawModule(frame.bytes.data(), first, true)) {
        qDebug("Failed to send 'Deferred Write Cap Coefficient %d' cmd1 to ODO probe, resending", group);
        sent = WriteRawModule(frame.bytes.data(), first, false);
    } else if (frame.length <= ModuleChunkBytes) {
        sent = WriteRawModule(frame.bytes.data(), first, false);
    }
    if (!sent) {
        qDebug("Failed to send 'Write Cap Coefficient %d' cmd1 to ODO probe", group);
        return false;
    }
    if (frame.length > first && !WriteRawModule(frame.bytes.data() + first, frame.length - first, false)) {
        qDebug("Failed to send 'Write Cap Coefficient %d' cmd2 to ODO probe", group);
        return false;
    }
    Platform::SleepMilliseconds(CapAnswerWaitMs);
    std::array<quint8, CapAnswerMax> answer{};
    int count = 0;
    int received = 0;
    int expected = 0;
    // A read that fails or brings nothing is treated like an answer that cannot be understood.
    const OdoProbe::CapAnswer verdict =
        ReadModule(CapAnswerMax, answer.data(), count)
            ? OdoProbe::CheckCapCoefficientAnswer(group, answer.data(), count, received, expected)
            : OdoProbe::CapAnswer::Unreadable;
    switch (verdict) {
    case OdoProbe::CapAnswer::Unreadable:
        qDebug("Failed to read 'Write Cap Coefficient %d' response from ODO probe", group);
        return false;
    case OdoProbe::CapAnswer::WrongRegister:
        qDebug("Invalid register value (0x%02x/0x%02x) in response to 'Write Cap Coefficient %d' to ODO probe",
               unsigned(received), unsigned(expected), group);
        return false;
    // A wrong CRC in the reply is only a warning: the group counts as written, and the sequence
    // goes on.
    case OdoProbe::CapAnswer::AcceptedWithBadCrc:
        qDebug("Warning: 'Write Cap Coefficient %d': incorrect CRC from ODO probe: %04x/%04x", group,
               unsigned(received), unsigned(expected));
        break;
    case OdoProbe::CapAnswer::Accepted:
        break;
    }
    // Reached only after an accepted group, this leaves a gap before the next one is sent.
    Platform::SleepMilliseconds(CapGroupPauseMs);
    return true;
}

// Stops at the first group that fails; groups written before it stay in the probe.
bool QuarvoBLEDriver::WriteOdoCapCoefficients(const OdoCapCoefficients& values)
{
    for (int group = 0; group < OdoProbe::CapGroupCount; ++group)
        if (!WriteCapGroup(group, values))
            return false;
    return true;
}

bool QuarvoBLEDriver::SendJtagBit(bool tms, bool tdi, bool* tdo)
{
    Answer answer;
    // Both signals share one byte, tms in bit 0 and tdi in bit 1, so setting both sends 3.
    if (!Exchange(0, SensorCommand::SendJtagBit, CommandPayload().U8(quint32(tms ? 1 : 0) | quint32(tdi ? 2 : 0)),
                  Wait::Generic, 1000, &answer) ||
        answer.length < 1)
        return false;
    if (tdo != nullptr)
        *tdo = answer.payload[0] != 0;
    return true;
}

// Bits are packed lowest first: bit 10 is bit 2 of byte 1. Long sequences go out in blocks of 64,
// so 70 bits take one block of 64 and one of 6. If a later block fails, tdo already holds the bits
// of the earlier ones.
bool QuarvoBLEDriver::SendJtagBits(int count, const quint8* tms, const quint8* tdi, quint8* tdo)
{
    if (count <= 0 || tms == nullptr || tdi == nullptr)
        return false;
    bool exchanged = false;
    int bytePosition = 0;
    for (int done = 0; done < count;) {
        const int bits = std::min(count - done, JtagMaxBits);
        // Rounds up to whole bytes: 8 bits need 1 byte, and 9 need 2.
        const int bytes = (bits - 1) / 8 + 1;
        // The fields are always sent at full width, so a short last block is padded with zeros.
        std::array<quint8, JtagFieldBytes> tmsField{};
        std::array<quint8, JtagFieldBytes> tdiField{};
        std::memcpy(tmsField.data(), tms + bytePosition, size_t(bytes));
        std::memcpy(tdiField.data(), tdi + bytePosition, size_t(bytes));
        Answer answer;
        exchanged = Exchange(0, SensorCommand::SendJtagBits,
                             CommandPayload().U8(quint32(bits)).Bytes(tmsField.data(), JtagFieldBytes).Bytes(
                                 tdiField.data(), JtagFieldBytes),
                             Wait::Generic, 1000, &answer);
        if (!exchanged)
            break;
        for (int bit = 0; tdo != nullptr && bit < bits; ++bit) {
            const int target = done + bit;
            const bool value = (answer.payload[size_t(bit / 8)] >> (bit % 8)) & 1;
            // Each bit is set or cleared on its own, so bits of the last tdo byte beyond count
            // keep their value.
            if (value)
                tdo[target / 8] = quint8(tdo[target / 8] | (1 << (target % 8)));
            else
                tdo[target / 8] = quint8(tdo[target / 8] & ~(1 << (target % 8)));
        }
        // Only the last block can be shorter than 64 bits, so each further block starts on a byte
        // boundary.
        bytePosition += bytes;
        done += bits;
    }
    return exchanged;
}

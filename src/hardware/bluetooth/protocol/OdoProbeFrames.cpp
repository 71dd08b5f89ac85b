/*
 * Builds the probe's request frames and reads its answers. Each request is a fixed head, optional
 * coefficient data and a CRC that AppendCrc adds last, because it covers all the bytes before it.
 * The parsers first drop a leading zero byte, so their byte positions count from the slave
 * address. The CapGroups table drives both the coefficient writes and the check of their answers.
 */
#include "hardware/bluetooth/protocol/OdoProbeFrames.h"

#include <QtCore/QtEndian>

#include <cstring>

#include "hardware/bluetooth/Crc16Modbus.h"

namespace OdoProbe {

namespace {

constexpr quint8 SlaveAddress = 1;
constexpr quint8 ReadHoldingRegisters = 3;
constexpr quint8 WriteMultipleRegisters = 0x10;
// Versions: two registers at bytes 3..6; serial text: bytes 4..15.
constexpr int VersionsAnswerLength = 7;
constexpr int SerialFirstByte = 4;
constexpr int SerialEndByte = 16;
constexpr int ShortestCapAnswer = 4;
constexpr int LongestCapAnswer = 14;

struct CapGroup {
    quint8 startRegisterHigh;
    int registers;
    int firstCoefficient;
};
// A coefficient fills two registers, so the groups carry coefficients 0 to 4, 5 to 7 and 8, which
// makes nine. The largest frame is 7 head bytes, 20 data bytes and 2 of CRC, exactly LongestFrame;
// a bigger group needs a bigger frame.
constexpr std::array<CapGroup, CapGroupCount> CapGroups = {{{0x0F, 10, 0}, {0x10, 6, 5}, {0x0D, 2, 8}}};

void AppendCrc(Frame& frame)
{
    // The CRC is taken before the length grows, so it does not cover itself.
    const quint16 crc = Crc16Modbus(frame.bytes.data(), frame.length);
    frame.bytes[size_t(frame.length++)] = quint8(crc & 0xFF);
    frame.bytes[size_t(frame.length++)] = quint8(crc >> 8);
}

Frame ReadRegistersFrame(quint8 startHigh, quint8 count)
{
    Frame frame;
    const quint8 head[] = {SlaveAddress, ReadHoldingRegisters, startHigh, 0, 0, count};
    std::memcpy(frame.bytes.data(), head, sizeof head);
    frame.length = int(sizeof head);
    AppendCrc(frame);
    return frame;
}

// The answer without a leading zero byte.
void SkipLeadingZero(const quint8*& answer, int& length)
{
    if (length > 0 && answer[0] == 0) {
        ++answer;
        --length;
    }
}

}  // namespace

Frame GetVersionsFrame()
{
    return ReadRegistersFrame(0x07, 2);
}

Frame GetSerialNumberFrame()
{
    return ReadRegistersFrame(0x09, 7);
}

quint8 CapGroupStartRegisterHigh(int group)
{
    // The group is not range-checked; it must be 0 to CapGroupCount - 1.
    return CapGroups[size_t(group)].startRegisterHigh;
}

Frame WriteCapCoefficientFrame(int group, const double* coefficients)
{
    const CapGroup& layout = CapGroups[size_t(group)];
    Frame frame;
    const quint8 head[] = {SlaveAddress,     WriteMultipleRegisters, layout.startRegisterHigh, 0, 0,
                           quint8(layout.registers), quint8(2 * layout.registers)};
    std::memcpy(frame.bytes.data(), head, sizeof head);
    frame.length = int(sizeof head);
    for (int i = 0; i < layout.registers / 2; ++i) {
        const float value = float(coefficients[layout.firstCoefficient + i]);
        quint32 bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Coefficients go low byte first, unlike the version registers: 1.0 is written as 00 00 80
        // 3F.
        qToLittleEndian<quint32>(bits, frame.bytes.data() + frame.length);
        frame.length += 4;
    }
    AppendCrc(frame);
    return frame;
}

bool ParseVersionsAnswer(const quint8* answer, int length, int& version1, int& version2)
{
    SkipLeadingZero(answer, length);
    if (length < VersionsAnswerLength)
        return false;
    version1 = qFromBigEndian<quint16>(answer + 3);
    version2 = qFromBigEndian<quint16>(answer + 5);
    return true;
}

bool ParseSerialNumberAnswer(const quint8* answer, int length, QString& serial)
{
    SkipLeadingZero(answer, length);
    if (length < SerialEndByte)
        return false;
    const char* text = reinterpret_cast<const char*>(answer + SerialFirstByte);
    // The text ends at the first zero byte or after 12 characters, whichever comes first.
    serial = QString::fromLatin1(text, int(qstrnlen(text, SerialEndByte - SerialFirstByte)));
    return true;
}

CapAnswer CheckCapCoefficientAnswer(int group, const quint8* answer, int length, int& received, int& expected)
{
    // The limits apply to the length with any leading zero still counted. At the minimum of 4,
    // three bytes remain after the skip, so reading answer[2] stays in range. An unreadable answer
    // leaves received and expected untouched.
    if (length < ShortestCapAnswer || length > LongestCapAnswer)
        return CapAnswer::Unreadable;
    SkipLeadingZero(answer, length);
    if (answer[2] != CapGroupStartRegisterHigh(group)) {
        received = answer[2];
        expected = CapGroupStartRegisterHigh(group);
        return CapAnswer::WrongRegister;
    }
    received = qFromLittleEndian<quint16>(answer + length - 2);
    expected = Crc16Modbus(answer, length - 2);
    // A wrong CRC does not reject the answer, since its register byte already matched; the caller
    // gets both CRCs to report.
    return received == expected ? CapAnswer::Accepted : CapAnswer::AcceptedWithBadCrc;
}

}  // namespace OdoProbe

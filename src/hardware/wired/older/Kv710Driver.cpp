/*
 * Turns inquiry replies into text and physical output values into six-byte command blocks, which
 * go through the ExecuteCommand that a subclass supplies. The setters for frequency, amplitude and
 * DC level scale and limit their value in a static code function, then split the code high byte
 * first. Output commands carry no data phase, so their result says only whether the command went
 * through.
 */
#include "hardware/wired/older/Kv710Driver.h"

#include <cmath>
#include <cstring>

namespace {

// ASCII up to the first zero byte, trimmed.
QString InquiryText(const std::uint8_t* bytes, int length)
{
    int end = 0;
    while (end < length && bytes[end] != 0)
        ++end;
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), end).trimmed();
}

// Truncated toward zero and limited to the range; not-a-number gives 0.
double TruncatedWithin(double value, double lowest, double highest)
{
    if (std::isnan(value))
        return 0.0;
    // Limiting comes before the callers' integer casts because converting an out-of-range double
    // to an integer is undefined. An infinite value ends at the nearer limit.
    return std::trunc(std::fmin(std::fmax(value, lowest), highest));
}

}  // namespace

bool Kv710Driver::Inquiry(QString& vendor, QString& product, QString& revision)
{
    std::uint8_t reply[kInquiryLength];
    // No received count is requested, so a reply too short to reach byte 32 leaves a zero there
    // and fails the check below.
    std::memset(reply, 0, sizeof reply);
    const Cdb cdb{kInquiry, 0, 0, 0, kInquiryLength, 0};
    if (!ExecuteCommand(cdb, false, reply, kInquiryLength, nullptr, 500))
        return false;
    if (reply[32] != 'U' && reply[32] != 'D')
        return false;
    // The caller's strings are written only after the reply is accepted; a failed inquiry leaves
    // them as they were.
    revision = InquiryText(reply + 32, 4);
    product = InquiryText(reply + 16, 16);
    vendor = InquiryText(reply + 8, 8);
    return true;
}

std::uint32_t Kv710Driver::FrequencyCode(double hertz)
{
    // 440.5 Hz gives 440500, or 0x0006B8B4, sent as 00 06 B8 B4.
    return static_cast<std::uint32_t>(TruncatedWithin(hertz * 1000.0, 0.0, 4294967295.0));
}

std::uint16_t Kv710Driver::AmplitudeCode(double volts)
{
    // 2.5 V gives 2047.5, truncated to 2047.
    return static_cast<std::uint16_t>(TruncatedWithin(volts / 5.0 * 4095.0, 0.0, 4095.0));
}

std::int16_t Kv710Driver::DCLevelCode(double volts)
{
    return static_cast<std::int16_t>(TruncatedWithin(-volts * 32767.0 / 5.0, -32767.0, 32767.0));
}

bool Kv710Driver::SendOutputCommand(const Cdb& cdb)
{
    return ExecuteCommand(cdb, true, nullptr, 0, nullptr, 0);
}

bool Kv710Driver::SetOutputFrequency(double hertz)
{
    const std::uint32_t code = FrequencyCode(hertz);
    return SendOutputCommand({kSetOutputFrequency, std::uint8_t(code >> 24), std::uint8_t(code >> 16),
                              std::uint8_t(code >> 8), std::uint8_t(code), 0});
}

bool Kv710Driver::SetOutputAmplitude(double volts)
{
    const std::uint16_t code = AmplitudeCode(volts);
    return SendOutputCommand({kSetOutputAmplitude, std::uint8_t(code >> 8), std::uint8_t(code), 0, 0, 0});
}

bool Kv710Driver::SetOutputWaveform(int code)
{
    return SendOutputCommand({kSetOutputWaveform, std::uint8_t(code), 0, 0, 0, 0});
}

bool Kv710Driver::OutputOff()
{
    return SendOutputCommand({kOutputOff, 0, 0, 0, 0, 0});
}

bool Kv710Driver::SetOutputDCLevel(double volts)
{
    // The unsigned copy keeps the two's complement bits for the shifts: 2.5 V gives -16383, sent
    // as C0 01.
    const auto code = static_cast<std::uint16_t>(DCLevelCode(volts));
    return SendOutputCommand({kSetOutputDCLevel, std::uint8_t(code >> 8), std::uint8_t(code), 0, 0, 0});
}

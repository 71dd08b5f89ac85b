/*
 * Decodes one block payload at a time by its type and reports the contents to a sink. Analog
 * blocks go through DecodeScans, which writes volts into one shared buffer, and DeliverAnalog then
 * hands out pointers into it, so these hold only until the next analog block. Configure must come
 * first, since the scan entries decide how a payload is divided. The alignment history carries
 * over from block to block until Restart or Configure.
 */
#include "hardware/wired/universal/Nx630BlockDecoder.h"

#include "hardware/wired/universal/Nx630BlockReader.h"
#include "hardware/wired/universal/Nx630ScanTiming.h"

#include <QtCore/QDebug>

namespace {

constexpr int Nx630MinuteTick = 15;
constexpr double Nx630CodeFraction = 1.0 / 16384.0;
// The most values a 16-bit scan block can carry.
constexpr std::size_t Nx630MaxScanValues = Nx630BlockReader::MaxPayload / 2;

namespace Nx630BlockType {
enum : int {
    AnalogCodes = 4,
    DigitalEvents = 5,
    TriggerPosition = 6,
    TriggerFired = 7,
    DeviceOverflow = 8,
    AnalogSums = 9,
    ChannelValues = 10,
    ChannelDifferences = 11,
    SensorDisconnect = 12,
};
}  // namespace Nx630BlockType

std::uint16_t ScanCode16(const std::uint8_t* bytes)
{
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

}  // namespace

Nx630BlockDecoder::Nx630BlockDecoder()
{
    // 16-bit codes are the densest analog format, and scans times entries cannot exceed this
    // number, so DecodeScans needs no bounds check for payloads up to MaxPayload.
    m_values.resize(Nx630MaxScanValues);
}

void Nx630BlockDecoder::Configure(const Settings& settings)
{
    m_settings = settings;
    const std::size_t count = settings.entries.size();
    m_weights.assign(count, 1.0);
    m_history.assign(count, 0.0);
    if (count > 2 && settings.period > 0.0) {
        // Entries are converted in pairs, each pair one spacing after the one before. With a
        // spacing of 5 µs and a period of 100 µs, entries 2 and 3 weigh 0.95 and entries 4 and 5
        // weigh 0.90; the first pair keeps 1.
        for (std::size_t j = 2; j < count; ++j)
            m_weights[j] = 1.0 - double(j / 2) * settings.spacing / settings.period;
    }
    m_firstBlock = true;
}

double Nx630BlockDecoder::ChannelScale(int channel) const
{
    // A channel without a listed scale is passed on unscaled.
    return channel >= 0 && channel < int(m_settings.channelScales.size())
               ? m_settings.channelScales[std::size_t(channel)]
               : 1.0;
}

// Codes are converted entry by entry (entry-major values), each entry
// aligned against its own history.
template <class Code>
int Nx630BlockDecoder::DecodeScans(int scans, Code code)
{
    const int entries = int(m_settings.entries.size());
    // Values() uses this count as its stride, so it must match the layout written below.
    m_scans = scans;
    const double span = m_settings.adc.span * Nx630CodeFraction;
    for (int j = 0; j < entries; ++j) {
        const Nx630ScanEntry& entry = m_settings.entries[std::size_t(j)];
        // The code is subtracted from the base, so a higher code means a lower voltage: code 0
        // gives the base and code 8192 the base less half the span.
        const double base = m_settings.adc.base - entry.offset;
        const double scale = entry.scale;
        double* out = m_values.data() + std::size_t(j) * std::size_t(scans);
        const double weight = m_weights[std::size_t(j)];
        // These entries need no alignment, and the plain loop gives the same result as the
        // weighted one.
        if (weight == 1.0) {
            for (int k = 0; k < scans; ++k)
                out[k] = (base - code(k, j) * span) * scale;
            if (scans > 0)
                m_history[std::size_t(j)] = base - code(scans - 1, j) * span;
            continue;
        }
        double history = m_history[std::size_t(j)];
        // After a restart there is no earlier scan; starting from the block's own first value
        // keeps the first result from being drawn towards an old one or zero.
        if (m_firstBlock && scans > 0)
            history = base - code(0, j) * span;
        for (int k = 0; k < scans; ++k) {
            const double value = base - code(k, j) * span;
            // Interpolates between the previous scan and this one, back to the moment of the first
            // pair: from 1.0 to 2.0 with weight 0.95 gives 1.95. The history stays unscaled, so
            // the scale is applied once.
            out[k] = (history + (value - history) * weight) * scale;
            history = value;
        }
        m_history[std::size_t(j)] = history;
    }
    m_firstBlock = false;
    return scans;
}

int Nx630BlockDecoder::DecodeCodes(const std::uint8_t* payload, int length)
{
    const int entries = int(m_settings.entries.size());
    if (entries == 0)
        return m_scans = 0;
    // An incomplete scan at the end is dropped: 26 bytes with 4 entries give 3 scans, or 24 bytes.
    const int scans = length / entries / 2;
    return DecodeScans(scans, [payload, entries](int k, int j) {
        // The payload is ordered scan by scan, while the output is ordered entry by entry.
        return double(ScanCode16(payload + 2 * (k * entries + j)));
    });
}

bool Nx630BlockDecoder::Decode(int type, const std::uint8_t* payload, int length, Nx630BlockSink& sink)
{
    const int entries = int(m_settings.entries.size());
    switch (type) {
    // For types 0 to 3 the type itself is the port number.
    case 0:
    case 1:
    case 2:
    case 3: sink.OnPortData(type, payload, length); return true;
    case Nx630BlockType::AnalogCodes: DeliverAnalog(DecodeCodes(payload, length), sink); return true;
    case Nx630BlockType::AnalogSums: {
        if (length < 4 || entries == 0)
            return true;
        const std::uint32_t conversions = Nx630BlockReader::Word(payload);
        if (conversions == 0) {
            qWarning("Nx630 analog sum block without conversions skipped");
            return true;
        }
        const std::uint8_t* sums = payload + 4;
        // Each sum covers this many conversions, so the quotient is a mean code that may have a
        // fraction: 819200 over 100 conversions is 8192.
        const double divisor = double(conversions);
        // The leading word is not part of the scans: 36 bytes with 4 entries hold 2 scans.
        const int scans = (length - 4) / (4 * entries);
        DeliverAnalog(DecodeScans(scans,
                                  [sums, entries, divisor](int k, int j) {
                                      return double(std::int32_t(Nx630BlockReader::Word(sums + 4 * (k * entries + j)))) /
                                             divisor;
                                  }),
                      sink);
        return true;
    }
    case Nx630BlockType::DigitalEvents: DecodeDigital(payload, length, sink); return true;
    case Nx630BlockType::TriggerPosition:
        if (length >= 4)
            sink.OnTriggerPosition(Nx630BlockReader::Word(payload));
        return true;
    case Nx630BlockType::TriggerFired: sink.OnTriggerFired(); return true;
    case Nx630BlockType::DeviceOverflow: sink.OnDeviceOverflow(); return false;
    case Nx630BlockType::ChannelValues: DecodeChannelValues(payload, length, sink); return true;
    case Nx630BlockType::ChannelDifferences: DecodeDifferences(payload, length, sink); return true;
    case Nx630BlockType::SensorDisconnect:
        // A payload too short for a source is reported as source 0, so the sink still learns of
        // the disconnect.
        sink.OnSensorDisconnect(length >= 4 ? std::int32_t(Nx630BlockReader::Word(payload)) : 0);
        return false;
    // An unknown type is passed over without ending the poll.
    default: return true;
    }
}

void Nx630BlockDecoder::DeliverAnalog(int scans, Nx630BlockSink& sink) const
{
    const int entries = int(m_settings.entries.size());
    for (int j = 0; j < entries; ++j) {
        const int channel = m_settings.entries[std::size_t(j)].channel;
        // The entry after channel 11 carries its second signal; it is delivered along with it and
        // then skipped, so the sink does not get it again as an entry of its own.
        const bool pair = m_settings.larger && channel == 11 && j + 1 < entries;
        if (channel != Nx630Scan::FreeEntry)
            sink.OnAnalogValues(channel, Values(j), pair ? Values(j + 1) : nullptr, scans);
        if (pair)
            ++j;
    }
}

void Nx630BlockDecoder::DecodeDigital(const std::uint8_t* payload, int length, Nx630BlockSink& sink) const
{
    // The words fill the padded payload: a length of 6 carries two.
    const int padded = Nx630BlockReader::PaddedLength(length);
    for (int offset = 0; offset + 4 <= padded; offset += 4) {
        const std::uint32_t word = Nx630BlockReader::Word(payload + offset);
        // Bits 30 and 31 hold the kind, 26 to 29 the channel and the lower 26 the value.
        // 0x84000005 is kind 2 on the second digital channel with value 5.
        const int k = int((word >> 26) & 0x0F);
        if (k == Nx630MinuteTick) {
            sink.OnMinuteTick();
            continue;
        }
        const int channel = m_settings.firstDigital + k;
        // With the default lastDigital of -1 no event passes, but minute ticks, handled above,
        // still do.
        if (channel > m_settings.lastDigital)
            continue;
        sink.OnDigitalEvent(channel, int(word >> 30), word & 0x03FFFFFF);
    }
}

void Nx630BlockDecoder::DecodeChannelValues(const std::uint8_t* payload, int length, Nx630BlockSink& sink) const
{
    for (int offset = 0; offset + 8 <= length; offset += 8) {
        const std::uint32_t channel = Nx630BlockReader::Word(payload + offset);
        // The unsigned comparison rejects oversized numbers and those that would be negative in
        // one test.
        if (channel >= std::uint32_t(m_settings.channelCount))
            continue;
        // Values arrive as signed thousandths: 1500 becomes 1.5 and -200 becomes -0.2.
        const double value = std::int32_t(Nx630BlockReader::Word(payload + offset + 4)) / 1000.0;
        sink.OnChannelValue(int(channel), value);
    }
}

void Nx630BlockDecoder::DecodeDifferences(const std::uint8_t* payload, int length, Nx630BlockSink& sink) const
{
    if (length < 4)
        return;
    // 64-bit arithmetic keeps b - a from overflowing when the two words lie at opposite ends of
    // the 32-bit range.
    const std::int64_t divisor = std::int32_t(Nx630BlockReader::Word(payload));
    if (divisor == 0) {
        qWarning("Nx630 difference block without divisor skipped");
        return;
    }
    for (int offset = 4; offset + 12 <= length; offset += 12) {
        const std::uint32_t channel = Nx630BlockReader::Word(payload + offset);
        if (channel >= std::uint32_t(m_settings.channelCount))
            continue;
        const std::int64_t a = std::int32_t(Nx630BlockReader::Word(payload + offset + 4));
        const std::int64_t b = std::int32_t(Nx630BlockReader::Word(payload + offset + 8));
        // The division is between integers, so the quotient is in whole codes. A difference of
        // 32768 with divisor 4 is 8192 codes, or half of adc.base.
        const double volts = double((b - a) / divisor) * Nx630CodeFraction * m_settings.adc.base;
        sink.OnChannelValue(int(channel), volts * ChannelScale(int(channel)));
    }
}

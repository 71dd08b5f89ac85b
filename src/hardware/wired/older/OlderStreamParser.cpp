#include "hardware/wired/older/OlderStreamParser.h"

#include <cstring>

namespace {

std::int16_t SignedWord(const std::uint8_t* bytes)
{
    return static_cast<std::int16_t>(bytes[0] << 8 | bytes[1]);
}

bool TakesTwoValues(OlderStreamParser::EntryKind kind)
{
    return kind == OlderStreamParser::EntryKind::AnalogDoubled ||
           kind == OlderStreamParser::EntryKind::AnalogWithCurrent ||
           kind == OlderStreamParser::EntryKind::CountDifference;
}

}  // namespace

void OlderStreamParser::SetEntries(const std::vector<Entry>& entries)
{
    m_entries = entries;
    m_valueCount = 0;
    for (const Entry& entry : m_entries)
        m_valueCount += TakesTwoValues(entry.kind) ? 2 : 1;
}

void OlderStreamParser::Restart()
{
    m_held = 0;
    m_lastInputs = 0x0F;
}

int OlderStreamParser::RecordLength(std::uint8_t first, int valueCount)
{
    switch (first >> 4) {
    case 0x1:
        return 1 + 2 * valueCount;
    case 0x2:
    case 0xF:
        return 5;
    case 0x5:
        return 7;
    default:
        return 1;
    }
}

void OlderStreamParser::ParseValues(const std::uint8_t* values, OlderStreamSink& sink) const
{
    for (const Entry& entry : m_entries) {
        const std::int16_t raw = SignedWord(values);
        switch (entry.kind) {
        case EntryKind::Analog: {
            const double value = raw / kCountsPerVolt / entry.divisor;
            sink.OnAnalogSample(entry.channel, &value, 1);
            break;
        }
        case EntryKind::AnalogDoubled: {
            const double pair[2] = {2.0 * (raw / kCountsPerVolt / entry.divisor), SignedWord(values + 2) / kCountsPerVolt};
            sink.OnAnalogSample(entry.channel, pair, 2);
            break;
        }
        case EntryKind::AnalogWithCurrent: {
            const double pair[2] = {raw / kCountsPerVolt / entry.divisor, SignedWord(values + 2) * 0.05 / kCountsPerVolt};
            sink.OnAnalogSample(entry.channel, pair, 2);
            break;
        }
        case EntryKind::CountDifference:
            sink.OnCountDifference(entry.channel, std::int32_t(raw) - std::int32_t(SignedWord(values + 2)));
            break;
        case EntryKind::Digital:
            sink.OnDigitalValue(entry.channel, raw);
            break;
        }
        values += TakesTwoValues(entry.kind) ? 4 : 2;
    }
}

void OlderStreamParser::Accept(int count, OlderStreamSink& sink)
{
    if (count <= 0)
        return;
    m_held += count < FreeCount() ? count : FreeCount();
    int at = 0;
    while (at < m_held) {
        const std::uint8_t* record = m_buffer.data() + at;
        const int length = RecordLength(record[0], m_valueCount);
        if (m_held - at < length)
            break;
        switch (record[0] >> 4) {
        case 0x1:
            if (!m_entries.empty())
                ParseValues(record + 1, sink);
            break;
        case 0x2: {
            const unsigned state = record[0] & 0x0F;
            const unsigned changed = state ^ m_lastInputs;
            m_lastInputs = state;
            const std::uint32_t ticks = std::uint32_t(record[1]) << 24 | std::uint32_t(record[2]) << 16 |
                                        std::uint32_t(record[3]) << 8 | record[4];
            sink.OnInputsChanged(changed, state, ticks / 10000.0);
            break;
        }
        case 0x5:
            sink.OnCount(record[0] & 0x0F, std::uint16_t(record[1] << 8 | record[2]));
            break;
        default:
            if (record[0] == 0x62) {
                sink.OnOverflowMarker();
                m_held = 0;
                return;
            }
            break;
        }
        at += length;
    }
    m_held -= at;
    if (at > 0 && m_held > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + at, std::size_t(m_held));
}

/*
 * Turns the devices' byte stream into calls on a sink, however the bytes were cut into reads.
 * SetEntries lays out the columns of a value record, and Restart clears what is carried from one
 * read to the next. Accept splits the buffer into records by the high half of their first byte and
 * gathers neighbouring value records into runs. DeliverRun then decodes a run one column at a time
 * into shared scratch arrays, and an incomplete record waits at the front of the buffer for the
 * next read.
 */
#include "hardware/wired/older/OlderStreamParser.h"

#include <QtCore/QDebug>

#include <cstring>
#include <limits>

namespace {

// 3,276.8 counts per volt is 16,384 / 5: for every 16-bit raw the product
// with the exact 5 / 16,384 is the same double as the quotient by the
// counts per volt, and a multiplication is far cheaper than a division.
constexpr double kOlderVoltsPerCount = 5.0 / 16384.0;

std::int16_t OlderStreamWord(const std::uint8_t* bytes)
{
    // The high byte comes first: 0xFF 0x38 is 65,336, which as a signed word is -200.
    return static_cast<std::int16_t>(bytes[0] << 8 | bytes[1]);
}

bool OlderStreamTakesTwoValues(OlderStreamParser::EntryKind kind)
{
    return kind == OlderStreamParser::EntryKind::AnalogDoubled ||
           kind == OlderStreamParser::EntryKind::AnalogWithCurrent ||
           kind == OlderStreamParser::EntryKind::CountDifference;
}

// Whether raw / counts per volt / divisor is raw x factor for every raw,
// so that the column needs no division.
bool OlderStreamFoldsDivisor(double divisor, double factor)
{
    // The counter is an int because a 16-bit one could never pass 32,767 to end the loop. All
    // 65,536 raws are tried once per entry with a divisor, so that decoding can do without the
    // division.
    for (int raw = std::numeric_limits<std::int16_t>::min(); raw <= std::numeric_limits<std::int16_t>::max(); ++raw) {
        if (raw / OlderStreamParser::kCountsPerVolt / divisor != raw * factor)
            return false;
    }
    return true;
}

// The first value of a column into every `Step`th double, one a record.
// A divisor of 0 means none.
template <int Step>
void OlderStreamScale(double* values, const std::uint8_t* word, int records, int stride, double factor,
                      double divisor)
{
    double* const end = values + Step * records;
    for (double* value = values; value != end; value += Step, word += stride)
        *value = OlderStreamWord(word) * factor;
    if (divisor != 0.0) {
        // Dividing in a pass of its own keeps the result identical to raw / counts per volt /
        // divisor where a single factor would round differently.
        for (double* value = values; value != end; value += Step)
            *value /= divisor;
    }
}

}  // namespace

void OlderStreamParser::SetEntries(const std::vector<Entry>& entries)
{
    m_columns.clear();
    m_valueCount = 0;
    for (const Entry& entry : entries) {
        Column column;
        column.entry = entry;
        // The first byte of a record is its type, and each value takes two. After one entry with
        // two values, the next starts at 1 + 2 x 2 = 5.
        column.offset = 1 + 2 * m_valueCount;
        if (entry.divisor != 1.0) {
            const double folded = kOlderVoltsPerCount / entry.divisor;
            // A divisor of 0 fails the test at raw 0, where 0 / 0 is not a number, and so keeps
            // the plain factor; scaling then takes the 0 as no division.
            column.divides = !OlderStreamFoldsDivisor(entry.divisor, folded);
            column.factor = column.divides ? kOlderVoltsPerCount : folded;
        } else {
            column.factor = kOlderVoltsPerCount;
        }
        m_columns.push_back(column);
        m_valueCount += OlderStreamTakesTwoValues(entry.kind) ? 2 : 1;
    }
}

void OlderStreamParser::Restart()
{
    m_held = 0;
    m_discarding = 0;
    // All four inputs count as high at first, so the first input record reports as changed just
    // those that are low.
    m_lastInputs = 0x0F;
}

int OlderStreamParser::RecordLength(std::uint8_t first, int valueCount)
{
    // The high half of the first byte is the record type. A value record with three values is 7
    // bytes long; an unknown type counts as one byte, so parsing moves on to the next.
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

void OlderStreamParser::ScaleFirstValues(const Column& column, const std::uint8_t* first, int records, int stride)
{
    const double divisor = column.divides ? column.entry.divisor : 0.0;
    // Step 2 leaves every second double free for the entry's other value.
    if (OlderStreamTakesTwoValues(column.entry.kind))
        OlderStreamScale<2>(m_values.data(), first + column.offset, records, stride, column.factor, divisor);
    else
        OlderStreamScale<1>(m_values.data(), first + column.offset, records, stride, column.factor, divisor);
}

void OlderStreamParser::DeliverRun(const std::uint8_t* first, int records, OlderStreamSink& sink)
{
    const int stride = 1 + 2 * m_valueCount;
    // Each channel gets all its samples of the run before the next channel gets its first. The
    // scratch arrays are filled anew for every column, so a sink must use the values before it
    // returns.
    for (const Column& column : m_columns) {
        const int channel = column.entry.channel;
        const std::uint8_t* word = first + column.offset;
        switch (column.entry.kind) {
        case EntryKind::Analog:
            ScaleFirstValues(column, first, records, stride);
            sink.OnAnalogSamples(channel, m_values.data(), 1, records);
            break;
        case EntryKind::AnalogDoubled:
            ScaleFirstValues(column, first, records, stride);
            for (int record = 0; record < records; ++record, word += stride) {
                // The doubling comes after the entry's divisor, which applies to the first value
                // alone. Record 3 fills places 6 and 7.
                m_values[std::size_t(2 * record)] *= 2.0;
                m_values[std::size_t(2 * record + 1)] = OlderStreamWord(word + 2) * kOlderVoltsPerCount;
            }
            sink.OnAnalogSamples(channel, m_values.data(), 2, records);
            break;
        case EntryKind::AnalogWithCurrent:
            ScaleFirstValues(column, first, records, stride);
            // The second value has a scale of its own: a raw of 16,384 gives 0.25.
            for (int record = 0; record < records; ++record, word += stride)
                m_values[std::size_t(2 * record + 1)] = OlderStreamWord(word + 2) * 0.05 / kCountsPerVolt;
            sink.OnAnalogSamples(channel, m_values.data(), 2, records);
            break;
        case EntryKind::CountDifference:
            // The words are widened before subtracting: 32,767 - (-32,768) = 65,535 would not fit
            // in 16 bits.
            for (int record = 0; record < records; ++record, word += stride)
                m_differences[std::size_t(record)] =
                    std::int32_t(OlderStreamWord(word)) - std::int32_t(OlderStreamWord(word + 2));
            sink.OnCountDifferences(channel, m_differences.data(), records);
            break;
        case EntryKind::Digital:
            for (int record = 0; record < records; ++record, word += stride)
                m_raws[std::size_t(record)] = OlderStreamWord(word);
            sink.OnDigitalValues(channel, m_raws.data(), records);
            break;
        }
    }
}

void OlderStreamParser::Accept(int count, OlderStreamSink& sink)
{
    if (count <= 0)
        return;
    // The new bytes already lie in the free space; the count is capped so that m_held cannot pass
    // the end of the buffer.
    count = count < FreeCount() ? count : FreeCount();
    if (m_discarding > 0) {
        // The rest of a record too long for the buffer, as it goes by.
        const int dropped = count < m_discarding ? count : m_discarding;
        // Whatever follows the dropped part moves down to join the bytes already held; the ranges
        // may overlap, hence memmove.
        std::memmove(FreeSpace(), FreeSpace() + dropped, std::size_t(count - dropped));
        m_discarding -= dropped;
        count -= dropped;
    }
    m_held += count;
    const int valueLength = 1 + 2 * m_valueCount;
    int at = 0;
    int runStart = 0;
    int runRecords = 0;
    while (at < m_held) {
        const std::uint8_t* record = m_buffer.data() + at;
        const int length = RecordLength(record[0], m_valueCount);
        if (length > kBufferSize) {
            // It could never be whole here and would stall the stream.
            qDebug().noquote() << "OlderStreamParser::Accept: dropping a value record of" << length
                               << "bytes, longer than the" << kBufferSize << "byte buffer";
            // If 1,000 bytes of a 9,001-byte record are here, 8,001 are still to be dropped.
            // Setting m_held to its start removes the part already read, while a run before it is
            // still delivered below.
            m_discarding = length - (m_held - at);
            m_held = at;
            break;
        }
        // An incomplete record stays in the buffer until the next call brings the rest.
        if (m_held - at < length)
            break;
        if ((record[0] >> 4) == 0x1) {
            // Value records without entries are single bytes and say nothing.
            if (!m_columns.empty()) {
                if (runRecords == 0)
                    runStart = at;
                ++runRecords;
                // Runs are extended without decoding anything, and only by records that are whole.
                // They lie back to back, which is what lets DeliverRun step through them with one
                // stride.
                for (at += length; m_held - at >= valueLength && (m_buffer[std::size_t(at)] >> 4) == 0x1;
                     at += valueLength)
                    ++runRecords;
            } else {
                at += length;
            }
            continue;
        }
        // Values that came before this record are delivered first, so the sink gets everything in
        // stream order.
        if (runRecords > 0) {
            DeliverRun(m_buffer.data() + runStart, runRecords, sink);
            runRecords = 0;
        }
        switch (record[0] >> 4) {
        case 0x2: {
            const unsigned state = record[0] & 0x0F;
            // The exclusive or marks the inputs that differ from the last record: 0x0F followed by
            // 0x0E gives 0x01.
            const unsigned changed = state ^ m_lastInputs;
            m_lastInputs = state;
            const std::uint32_t ticks = std::uint32_t(record[1]) << 24 | std::uint32_t(record[2]) << 16 |
                                        std::uint32_t(record[3]) << 8 | record[4];
            // The 32-bit count, high byte first, is in ten-thousandths: 25,000 gives 2.5.
            sink.OnInputsChanged(changed, state, ticks / 10000.0);
            break;
        }
        case 0x5:
            sink.OnCount(record[0] & 0x0F, std::uint16_t(record[1] << 8 | record[2]));
            break;
        default:
            // Nothing behind the marker is parsed: the whole buffer is emptied, including any
            // further markers in it. Other types are skipped by their length.
            if (record[0] == 0x62) {
                sink.OnOverflowMarker();
                m_held = 0;
                return;
            }
            break;
        }
        at += length;
    }
    if (runRecords > 0)
        DeliverRun(m_buffer.data() + runStart, runRecords, sink);
    // What is left is the start of an incomplete record, moved to the front so that the next bytes
    // continue it.
    m_held -= at;
    if (at > 0 && m_held > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + at, std::size_t(m_held));
}

/*
 * Feeds byte streams to OlderStreamParser and compares the calls it makes on a sink with expected
 * text, block sizes or exact doubles. Bytes are copied into the parser's free space and then
 * announced with Accept, which delivers complete records and holds an incomplete one for the next
 * read. Consecutive value records may be delivered together as a run, so several tests cut the
 * same stream in different ways and demand the same outcome. The entries set beforehand decide how
 * long a value record is and what its words mean.
 */
#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "hardware/wired/older/OlderStreamParser.h"

namespace {

using Kind = OlderStreamParser::EntryKind;

// Every sample and every other call as a line of text (values to the
// last bit), and the size of every block.
class RecordingSink final : public OlderStreamSink {
public:
    void OnAnalogSamples(int channel, const double* values, int valuesPerSample, int samples) override
    {
        // One number per call, while `lines` gets one line per sample. Together they show how
        // samples were grouped as well as what they were.
        blocks.push_back(samples);
        for (int sample = 0; sample < samples; ++sample) {
            QString line = QStringLiteral("analog %1:").arg(channel);
            // Samples lie one after another with their values side by side, so value i of a sample
            // is at sample * valuesPerSample + i. Seventeen significant digits are enough to tell
            // any two different doubles apart.
            for (int i = 0; i < valuesPerSample; ++i)
                line += QStringLiteral(" %1").arg(values[sample * valuesPerSample + i], 0, 'g', 17);
            lines.append(line);
        }
    }
    void OnCountDifferences(int channel, const std::int32_t* differences, int samples) override
    {
        blocks.push_back(samples);
        for (int sample = 0; sample < samples; ++sample)
            lines.append(QStringLiteral("difference %1: %2").arg(channel).arg(differences[sample]));
    }
    void OnDigitalValues(int channel, const std::int16_t* raws, int samples) override
    {
        blocks.push_back(samples);
        for (int sample = 0; sample < samples; ++sample)
            lines.append(QStringLiteral("digital %1: %2").arg(channel).arg(raws[sample]));
    }
    void OnInputsChanged(unsigned changed, unsigned state, double seconds) override
    {
        // Edges, counts and the marker add no block, so `blocks` describes value records alone.
        lines.append(QStringLiteral("inputs %1 %2 at %3").arg(changed).arg(state).arg(seconds));
    }
    void OnCount(unsigned selector, std::uint16_t count) override
    {
        lines.append(QStringLiteral("count %1: %2").arg(selector).arg(count));
    }
    void OnOverflowMarker() override { lines.append(QStringLiteral("overflow")); }

    QStringList lines;
    std::vector<int> blocks;
};

void Feed(OlderStreamParser& parser, const std::vector<std::uint8_t>& bytes, OlderStreamSink& sink)
{
    // Nothing checks the room here: the caller must not pass more bytes than the parser has free.
    // FeedInReads is for longer streams.
    std::copy(bytes.begin(), bytes.end(), parser.FreeSpace());
    parser.Accept(int(bytes.size()), sink);
}

TEST(OlderStreamParser, ValueRecordsGoEntryByEntry)
{
    OlderStreamParser parser;
    parser.SetEntries({{Kind::Analog, 1, 10.0},
                       {Kind::AnalogDoubled, 0, 1.0},
                       {Kind::AnalogWithCurrent, 3, 1.0},
                       {Kind::CountDifference, 5, 1.0},
                       {Kind::Digital, 7, 1.0}});
    // Words per record: 1 + 2 + 2 + 2 + 1 = 8, which with the head byte makes the 17 bytes fed
    // below.
    EXPECT_EQ(parser.ValueCount(), 8);
    RecordingSink sink;
    Feed(parser,
         {0x10, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x80, 0x00, 0x00, 0x0A, 0x00, 0x03, 0xFF, 0xFF},
         sink);
    // 0x4000 is 16384 counts, or 5 volts, and the divisor 10 turns it into 0.5. The doubled entry
    // gives 2 * 5 = 10 and then 5. The current word 0x8000 is -32768, which gives -10 * 0.05 =
    // -0.5. The count difference is 0x0A - 0x03 = 7, and 0xFFFF is -1 as a signed 16-bit value.
    EXPECT_EQ(sink.lines, (QStringList{QStringLiteral("analog 1: 0.5"), QStringLiteral("analog 0: 10 5"),
                                       QStringLiteral("analog 3: 5 -0.5"), QStringLiteral("difference 5: 7"),
                                       QStringLiteral("digital 7: -1")}))
        << sink.lines.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(parser.Held(), 0);
}

TEST(OlderStreamParser, AnIncompleteRecordWaitsForTheNextRead)
{
    OlderStreamParser parser;
    parser.SetEntries({{Kind::Analog, 0, 1.0}, {Kind::Analog, 1, 1.0}});
    RecordingSink sink;
    Feed(parser, {0xF0, 1, 2, 3, 4, 0x10, 0x00, 0x01, 0x00}, sink);
    EXPECT_TRUE(sink.lines.isEmpty()) << "the 0xF0 record is ignored, the value record lacks a byte";
    // Two entries make a record of 1 + 2 * 2 = 5 bytes, and four of them have arrived.
    EXPECT_EQ(parser.Held(), 4);
    Feed(parser, {0x02}, sink);
    EXPECT_EQ(sink.lines.size(), 2);
    EXPECT_EQ(parser.Held(), 0);
}

// 1,100 entries make a value record of 2,201 bytes, more than the buffer
// holds: it is dropped as it arrives, cut any way, and the records behind
// it are parsed.
TEST(OlderStreamParser, AValueRecordLongerThanTheBufferIsDroppedAndTheStreamGoesOn)
{
    constexpr int kEntries = 1100;
    constexpr int kRecordBytes = 1 + 2 * kEntries;
    // Selector 3 and count 0x0102 = 258. The same record stands before and behind the long one, so
    // a parser that loses its place misses the second.
    const std::vector<std::uint8_t> count = {0x53, 0x01, 0x02, 0, 0, 0, 0};
    std::vector<std::uint8_t> stream = count;
    stream.push_back(0x10);
    stream.insert(stream.end(), kRecordBytes - 1, 0x00);
    stream.insert(stream.end(), count.begin(), count.end());
    // The cuts give single bytes, reads that end exactly with the first count record, reads that
    // split the long record twice, and reads that fill the buffer.
    const int cuts[] = {1, 7, 1000, OlderStreamParser::kBufferSize};
    for (int cut : cuts) {
        OlderStreamParser parser;
        parser.SetEntries(std::vector<OlderStreamParser::Entry>(kEntries, {Kind::Analog, 0, 1.0}));
        RecordingSink sink;
        for (std::size_t at = 0; at < stream.size(); at += std::size_t(cut)) {
            const auto end = stream.begin() + std::ptrdiff_t(std::min(stream.size(), at + std::size_t(cut)));
            // Feed does not check for room, so the largest cut also relies on the parser having
            // emptied its buffer after the read before.
            Feed(parser, std::vector<std::uint8_t>(stream.begin() + std::ptrdiff_t(at), end), sink);
        }
        EXPECT_EQ(sink.lines, (QStringList{QStringLiteral("count 3: 258"), QStringLiteral("count 3: 258")}))
            << "reads of " << cut;
        EXPECT_EQ(parser.Held(), 0) << "reads of " << cut;
    }
}

TEST(OlderStreamParser, EdgesCompareWithTheLastStateStartingAtAllHigh)
{
    OlderStreamParser parser;
    RecordingSink sink;
    Feed(parser, {0x2C, 0x00, 0x00, 0x27, 0x10, 0x2D, 0x00, 0x00, 0x4E, 0x20}, sink);
    // Puts the remembered state back to all high. Without it the next record would compare 15 with
    // 13 and report a change of 2 instead of 0.
    parser.Restart();
    Feed(parser, {0x2F, 0, 0, 0, 0}, sink);
    // The low four bits are the new state and the change is its difference from the last one: 15 ^
    // 12 = 3, then 12 ^ 13 = 1. Times count 10000 ticks per second, so 0x2710 is 1 and 0x4E20 is
    // 2.
    EXPECT_EQ(sink.lines, (QStringList{QStringLiteral("inputs 3 12 at 1"), QStringLiteral("inputs 1 13 at 2"),
                                       QStringLiteral("inputs 0 15 at 0")}));
}

TEST(OlderStreamParser, CountsOverflowAndOtherKinds)
{
    OlderStreamParser parser;
    parser.SetEntries({{Kind::Analog, 0, 1.0}});
    RecordingSink sink;
    // 0x65 and 0x33 deliver nothing and must not swallow the count record behind them. The four 9s
    // are the tail of that record. The three bytes after 0x62 would be a complete value record for
    // the single entry, yet they must not be delivered.
    Feed(parser, {0x65, 0x33, 0x55, 0x01, 0x02, 9, 9, 9, 9, 0x62, 0x10, 0x00, 0x01}, sink);
    EXPECT_EQ(sink.lines, (QStringList{QStringLiteral("count 5: 258"), QStringLiteral("overflow")}));
    EXPECT_EQ(parser.Held(), 0) << "the rest of the buffer goes with the marker";
}

TEST(OlderStreamParser, ValueRecordsWithoutEntriesAreOneByte)
{
    OlderStreamParser parser;
    RecordingSink sink;
    // With no entries a value record is its head byte alone, so both 0x10 bytes are skipped and
    // the count record is found directly after them.
    Feed(parser, {0x10, 0x10, 0x55, 0, 3, 0, 0, 0, 0}, sink);
    EXPECT_EQ(sink.lines, (QStringList{QStringLiteral("count 5: 3")}));
    // The high four bits choose the length, and only value records depend on the number of words:
    // 1 + 2 * 5 = 11. The low four bits make no difference.
    EXPECT_EQ(OlderStreamParser::RecordLength(0x17, 5), 11);
    EXPECT_EQ(OlderStreamParser::RecordLength(0x2A, 5), 5);
    EXPECT_EQ(OlderStreamParser::RecordLength(0xFE, 5), 5);
    EXPECT_EQ(OlderStreamParser::RecordLength(0x5A, 5), 7);
    EXPECT_EQ(OlderStreamParser::RecordLength(0x00, 5), 1);
}

// Reads of at most `readSize` bytes, as a poll would make them.
void FeedInReads(OlderStreamParser& parser, const std::vector<std::uint8_t>& bytes, int readSize, OlderStreamSink& sink)
{
    for (std::size_t at = 0; at < bytes.size();) {
        // Limited by the free space as well, because a held partial record takes up part of the
        // buffer. Accept has to leave some room each time, since a chunk of 0 would never advance
        // the loop.
        const int chunk = std::min({readSize, parser.FreeCount(), int(bytes.size() - at)});
        std::copy_n(bytes.begin() + std::ptrdiff_t(at), chunk, parser.FreeSpace());
        parser.Accept(chunk, sink);
        at += std::size_t(chunk);
    }
}

// The lines with each run of samples between two other calls grouped by
// channel: what must not change when runs are cut differently, since only
// the interleaving of channels inside a run may.
QStringList ChannelOrder(const QStringList& lines)
{
    QStringList ordered;
    QStringList run;
    const auto endRun = [&] {
        // The key is the text before the colon, kind and channel together. The sort has to be
        // stable, because samples of one channel must keep their order. For example "analog 3: a",
        // "analog 1: b", "analog 3: c" becomes b, a, c.
        std::stable_sort(run.begin(), run.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char(':'), 0, 0) < b.section(QLatin1Char(':'), 0, 0);
        });
        ordered += run;
        run.clear();
    };
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("analog")) || line.startsWith(QLatin1String("difference")) ||
            line.startsWith(QLatin1String("digital"))) {
            run.append(line);
        } else {
            // Edges, counts and markers are fixed points: samples are never sorted across them, so
            // a sample delivered on the wrong side still shows up as a difference.
            endRun();
            ordered.append(line);
        }
    }
    // The last run has no other call behind it to close it.
    endRun();
    return ordered;
}

// Eight words in five entries, in the same layout as the entry-by-entry test, so a record is 17
// bytes.
const std::vector<OlderStreamParser::Entry> kEveryKind = {{Kind::Analog, 1, 10.0},
                                                          {Kind::AnalogDoubled, 0, 1.0},
                                                          {Kind::AnalogWithCurrent, 3, 100.0},
                                                          {Kind::CountDifference, 5, 1.0},
                                                          {Kind::Digital, 7, 1.0}};

// A value record for kEveryKind (eight words) whose words differ with n.
std::vector<std::uint8_t> ValueRecord(int n)
{
    // The low bits of the head vary as well, which checks that the parser ignores them for value
    // records.
    std::vector<std::uint8_t> record{std::uint8_t(0x10 | (n & 0x0F))};
    for (int word = 0; word < 8; ++word) {
        // The sum is wrapped to 16 bits. Record 0 starts with -30000, which becomes 35536 and goes
        // out as 0x8A 0xD0, high byte first. The words therefore cover negative and positive
        // values.
        const auto value = std::uint16_t(n * 4099 + word * 9973 - 30000);
        record.push_back(std::uint8_t(value >> 8));
        record.push_back(std::uint8_t(value));
    }
    return record;
}

std::vector<std::uint8_t> Concatenated(const std::vector<std::vector<std::uint8_t>>& parts)
{
    std::vector<std::uint8_t> bytes;
    for (const std::vector<std::uint8_t>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

TEST(OlderStreamParser, RunsCutAnyWayDeliverWhatRecordByRecordParsingDelivers)
{
    const std::vector<std::uint8_t> edge = {0x25, 0x00, 0x00, 0x27, 0x10};
    const std::vector<std::uint8_t> laterEdge = {0x2A, 0x00, 0x00, 0x4E, 0x20};
    const std::vector<std::uint8_t> count = {0x53, 0x01, 0x02, 0, 0, 0, 0};
    const std::vector<std::uint8_t> next = ValueRecord(9);
    // Nine of 17 bytes: the head and four whole words. A parser that delivered the words already
    // there would be caught.
    const std::vector<std::uint8_t> partOfNext(next.begin(), next.begin() + 9);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } streams[] = {
        {"a run of value records", Concatenated({ValueRecord(0), ValueRecord(1), ValueRecord(2), ValueRecord(3),
                                                 ValueRecord(4), ValueRecord(5)})},
        {"a run cut by an edge record",
         Concatenated({ValueRecord(0), ValueRecord(1), ValueRecord(2), edge, ValueRecord(3), ValueRecord(4)})},
        {"a run cut by a count record", Concatenated({ValueRecord(0), count, ValueRecord(1), ValueRecord(2)})},
        {"ignored records inside a run",
         Concatenated({ValueRecord(0), {0xF3, 1, 2, 3, 4, 0x63, 0x00}, ValueRecord(1), ValueRecord(2)})},
        {"other records back to back between runs",
         Concatenated({ValueRecord(0), edge, laterEdge, ValueRecord(1), count, edge, ValueRecord(2)})},
        {"a run ending in an incomplete record", Concatenated({ValueRecord(0), ValueRecord(1), partOfNext})},
    };
    for (const auto& stream : streams) {
        // One byte a read: no run holds more than one record.
        OlderStreamParser reference;
        reference.SetEntries(kEveryKind);
        RecordingSink byRecord;
        FeedInReads(reference, stream.bytes, 1, byRecord);
        // Two empty lists would compare equal, so the reference must have delivered something.
        ASSERT_FALSE(byRecord.lines.isEmpty()) << stream.name;
        // Confirms that the reference really went record by record, which the comparison relies
        // on.
        EXPECT_TRUE(std::all_of(byRecord.blocks.begin(), byRecord.blocks.end(), [](int n) { return n == 1; }));
        // Sizes around the 17-byte record: 5 cuts inside words, 16 and 18 drift by one byte per
        // read, 17 fits exactly until a shorter record shifts it, and 40 holds two records and
        // part of a third.
        for (const int readSize : {5, 16, 17, 18, 40, OlderStreamParser::kBufferSize}) {
            OlderStreamParser parser;
            parser.SetEntries(kEveryKind);
            RecordingSink sink;
            FeedInReads(parser, stream.bytes, readSize, sink);
            EXPECT_EQ(ChannelOrder(sink.lines), ChannelOrder(byRecord.lines))
                << stream.name << ", reads of " << readSize << " bytes:\n"
                << sink.lines.join(QStringLiteral("\n")).toStdString();
            // The unfinished tail has to be the same too; in the last stream both parsers keep
            // nine bytes.
            EXPECT_EQ(parser.Held(), reference.Held()) << stream.name << ", reads of " << readSize << " bytes";
        }
    }
}

TEST(OlderStreamParser, ARunIsOneBlockPerEntryHandedOnBeforeTheRecordAfterIt)
{
    OlderStreamParser parser;
    parser.SetEntries(kEveryKind);
    RecordingSink sink;
    Feed(parser, Concatenated({ValueRecord(0), ValueRecord(1), ValueRecord(2), {0x55, 0, 7, 0, 0, 0, 0}, ValueRecord(3)}),
         sink);
    // Three records in a row give each of the five entries one block of 3. The count record ends
    // that run, so the fourth record starts blocks of 1.
    EXPECT_EQ(sink.blocks, (std::vector<int>{3, 3, 3, 3, 3, 1, 1, 1, 1, 1}));
    ASSERT_EQ(sink.lines.size(), 3 * 5 + 1 + 5);
    EXPECT_EQ(sink.lines[15], QStringLiteral("count 5: 7")) << "after the whole first run, before the record after it";

    RecordingSink beforeMarker;
    // The parser is reused and must start clean after the previous feed. Record 6 lies behind the
    // marker and is lost, which leaves two records of five samples and the overflow line.
    Feed(parser, Concatenated({ValueRecord(4), ValueRecord(5), {0x62}, ValueRecord(6)}), beforeMarker);
    EXPECT_EQ(beforeMarker.blocks, (std::vector<int>{2, 2, 2, 2, 2}));
    ASSERT_EQ(beforeMarker.lines.size(), 2 * 5 + 1);
    EXPECT_EQ(beforeMarker.lines.last(), QStringLiteral("overflow")) << "the run before the marker is kept";
    EXPECT_EQ(parser.Held(), 0);
}

// Every value of each channel, in order.
class CollectingSink final : public OlderStreamSink {
public:
    void OnAnalogSamples(int channel, const double* values, int valuesPerSample, int samples) override
    {
        std::vector<double>& into = values_[channel];
        // With two values per sample they stay interleaved: sample i is at 2 * i and 2 * i + 1.
        into.insert(into.end(), values, values + valuesPerSample * samples);
    }
    void OnCountDifferences(int, const std::int32_t*, int) override {}
    void OnDigitalValues(int, const std::int16_t*, int) override {}
    void OnInputsChanged(unsigned, unsigned, double) override {}
    void OnCount(unsigned, std::uint16_t) override {}
    void OnOverflowMarker() override {}

    std::map<int, std::vector<double>> values_;
};

bool SameBits(double a, double b)
{
    // Compares the stored bytes, because == would accept 0.0 for -0.0.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(OlderStreamParser, EveryRawScalesToTheSameDoubleAsTheDivisions)
{
    // 3.7 is a divisor whose division cannot be folded into a factor.
    for (const double divisor : {1.0, 10.0, 100.0, 3.7}) {
        OlderStreamParser parser;
        parser.SetEntries({{Kind::Analog, 0, divisor}, {Kind::AnalogDoubled, 1, divisor},
                           {Kind::AnalogWithCurrent, 2, divisor}});
        std::vector<std::uint8_t> stream;
        // The counter is an int, so it can step past 32767 and end the loop; a 16-bit counter
        // could not.
        for (int raw = std::numeric_limits<std::int16_t>::min(); raw <= std::numeric_limits<std::int16_t>::max();
             ++raw) {
            stream.push_back(0x10);
            for (int word = 0; word < 5; ++word) {
                // Words alternate between raw and its complement, so the two values of an entry
                // always differ and a swap is noticed. The first entry gets raw; the other two get
                // the complement and then raw.
                const auto value = std::uint16_t(word % 2 == 0 ? raw : ~raw);
                stream.push_back(std::uint8_t(value >> 8));
                stream.push_back(std::uint8_t(value));
            }
        }
        CollectingSink sink;
        // The stream is 65536 records of 11 bytes, so it goes in as many buffer-sized reads.
        FeedInReads(parser, stream, OlderStreamParser::kBufferSize, sink);
        // The sizes must be right before the loop below indexes these vectors.
        ASSERT_EQ(sink.values_[0].size(), 65536u);
        ASSERT_EQ(sink.values_[1].size(), 2 * 65536u);
        ASSERT_EQ(sink.values_[2].size(), 2 * 65536u);
        int wrong = 0;
        for (int i = 0; i < 65536; ++i) {
            const double raw = std::int16_t(i - 32768);
            const double complement = std::int16_t(~(i - 32768));
            const double c = OlderStreamParser::kCountsPerVolt;
            // Spells out the order of operations that has to be matched to the last bit, since
            // dividing by c and then by the divisor can round differently from one combined
            // factor. Only the first value of a two-value entry uses the divisor.
            const bool same = SameBits(sink.values_[0][std::size_t(i)], raw / c / divisor) &&
                              SameBits(sink.values_[1][std::size_t(2 * i)], 2.0 * (complement / c / divisor)) &&
                              SameBits(sink.values_[1][std::size_t(2 * i + 1)], raw / c) &&
                              SameBits(sink.values_[2][std::size_t(2 * i)], complement / c / divisor) &&
                              SameBits(sink.values_[2][std::size_t(2 * i + 1)], raw * 0.05 / c);
            // Every mismatch is counted, but only the first is described, so a broken scale does
            // not print thousands of lines.
            if (!same && wrong++ == 0)
                ADD_FAILURE() << "divisor " << divisor << ": raw " << raw << " scales differently";
        }
        EXPECT_EQ(wrong, 0) << "divisor " << divisor;
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "hardware/wired/older/OlderStreamParser.h"

namespace {

using Kind = OlderStreamParser::EntryKind;

// Every delivery as a line of text.
class RecordingSink final : public OlderStreamSink {
public:
    void OnAnalogSample(int channel, const double* values, int count) override
    {
        QString line = QStringLiteral("analog %1:").arg(channel);
        for (int i = 0; i < count; ++i)
            line += QStringLiteral(" %1").arg(values[i], 0, 'g', 6);
        lines.append(line);
    }
    void OnCountDifference(int channel, std::int32_t difference) override
    {
        lines.append(QStringLiteral("difference %1: %2").arg(channel).arg(difference));
    }
    void OnDigitalValue(int channel, std::int16_t raw) override
    {
        lines.append(QStringLiteral("digital %1: %2").arg(channel).arg(raw));
    }
    void OnInputsChanged(unsigned changed, unsigned state, double seconds) override
    {
        lines.append(QStringLiteral("inputs %1 %2 at %3").arg(changed).arg(state).arg(seconds));
    }
    void OnCount(unsigned selector, std::uint16_t count) override
    {
        lines.append(QStringLiteral("count %1: %2").arg(selector).arg(count));
    }
    void OnOverflowMarker() override { lines.append(QStringLiteral("overflow")); }

    QStringList lines;
};

void Feed(OlderStreamParser& parser, const std::vector<std::uint8_t>& bytes, OlderStreamSink& sink)
{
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
    EXPECT_EQ(parser.ValueCount(), 8);
    RecordingSink sink;
    Feed(parser,
         {0x10, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x80, 0x00, 0x00, 0x0A, 0x00, 0x03, 0xFF, 0xFF},
         sink);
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
    EXPECT_EQ(parser.Held(), 4);
    Feed(parser, {0x02}, sink);
    EXPECT_EQ(sink.lines.size(), 2);
    EXPECT_EQ(parser.Held(), 0);
}

TEST(OlderStreamParser, EdgesCompareWithTheLastStateStartingAtAllHigh)
{
    OlderStreamParser parser;
    RecordingSink sink;
    Feed(parser, {0x2C, 0x00, 0x00, 0x27, 0x10, 0x2D, 0x00, 0x00, 0x4E, 0x20}, sink);
    parser.Restart();
    Feed(parser, {0x2F, 0, 0, 0, 0}, sink);
    EXPECT_EQ(sink.lines, (QStringList{QStringLiteral("inputs 3 12 at 1"), QStringLiteral("inputs 1 13 at 2"),
                                       QStringLiteral("inputs 0 15 at 0")}));
}

TEST(OlderStreamParser, CountsOverflowAndOtherKinds)
{
    OlderStreamParser parser;
    parser.SetEntries({{Kind::Analog, 0, 1.0}});
    RecordingSink sink;
    Feed(parser, {0x65, 0x33, 0x55, 0x01, 0x02, 9, 9, 9, 9, 0x62, 0x10, 0x00, 0x01}, sink);
    EXPECT_EQ(sink.lines, (QStringList{QStringLiteral("count 5: 258"), QStringLiteral("overflow")}));
    EXPECT_EQ(parser.Held(), 0) << "the rest of the buffer goes with the marker";
}

TEST(OlderStreamParser, ValueRecordsWithoutEntriesAreOneByte)
{
    OlderStreamParser parser;
    RecordingSink sink;
    Feed(parser, {0x10, 0x10, 0x55, 0, 3, 0, 0, 0, 0}, sink);
    EXPECT_EQ(sink.lines, (QStringList{QStringLiteral("count 5: 3")}));
    EXPECT_EQ(OlderStreamParser::RecordLength(0x17, 5), 11);
    EXPECT_EQ(OlderStreamParser::RecordLength(0x2A, 5), 5);
    EXPECT_EQ(OlderStreamParser::RecordLength(0xFE, 5), 5);
    EXPECT_EQ(OlderStreamParser::RecordLength(0x5A, 5), 7);
    EXPECT_EQ(OlderStreamParser::RecordLength(0x00, 5), 1);
}

}  // namespace

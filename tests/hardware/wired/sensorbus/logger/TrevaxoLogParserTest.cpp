#include "hardware/wired/sensorbus/logger/TrevaxoLogParser.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <limits>
#include <set>

#include "hardware/wired/sensorbus/logger/TrevaxoLogBuilder.h"
#include "support/LogCapture.h"

namespace {

using namespace TrevaxoLogBuilder;

// Writes down what the parser reports, one line an event.
class RecordingLogSink final : public ITrevaxoLogSink {
public:
    void OnRunStart(double startSeconds, double endSeconds) override
    {
        events << QStringLiteral("start %1 %2").arg(startSeconds).arg(endSeconds);
    }
    bool OnSensorSelect(int sensorId) override
    {
        events << QStringLiteral("select %1").arg(sensorId);
        return known.count(sensorId) != 0;
    }
    void OnValue(int measurementId, double time, double value) override
    {
        events << QStringLiteral("value %1 t=%2 %3").arg(measurementId).arg(time).arg(value);
        values.push_back(value);
    }
    void OnCalibration(int measurementId, const double* calibration, int count) override
    {
        QStringList shown;
        for (int i = 0; i < count; ++i)
            shown << QString::number(calibration[i]);
        events << QStringLiteral("calibration %1 [%2]").arg(measurementId).arg(shown.join(QLatin1Char(' ')));
    }
    void OnRawSamples(double period, const std::uint8_t* payload, int length) override
    {
        events << QStringLiteral("raw %1 %2")
                      .arg(period)
                      .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(payload), length).toHex()));
    }

    std::set<int> known{2101};
    QStringList events;
    std::vector<double> values;
};

struct ParseResult {
    QString runName;
    QStringList events;
};

ParseResult Parse(const QByteArray& file, RecordingLogSink sink = {})
{
    const QString name = TrevaxoLogParser::Parse(file, sink);
    return {name, sink.events};
}

TEST(TrevaxoLogParserTest, TimeStampsStartTheRunOnceAndTimeTheValuesFromIt)
{
    struct Case {
        const char* what;
        QByteArray file;
        QStringList events;
    };
    const Case cases[] = {
        {"milliseconds", StampMs(0, 500) + Select(2101) + SingleValues({{0, 1.5f}}) + StampMs(2, 0) +
                             SingleValues({{0, 2.5f}}),
         {"start 0.5 0.5", "select 2101", "value 0 t=0 1.5", "value 0 t=1.5 2.5"}},
        // The fraction byte 0xFF is -1 hundredth.
        {"signed hundredths", StampHundredths(10, -1) + Select(2101) + SingleValues({{0, 4.0f}}) + StampMs(11, 0) +
                                  SingleValues({{0, 5.0f}}),
         {"start 9.99 9.99", "select 2101", "value 0 t=0 4", "value 0 t=1.01 5"}},
        {"values before the first stamp are at 0", Select(2101) + SingleValues({{3, 1.0f}}) + StampMs(100, 0),
         {"select 2101", "value 3 t=0 1", "start 100 100"}},
        {"a first stamp at the epoch itself starts once", StampMs(0, 0) + StampMs(5, 0) + Select(2101) +
                                                               SingleValues({{0, 7.0f}}),
         {"start 0 0", "select 2101", "value 0 t=5 7"}},
        {"later end stamp", StampMs(1000, 0) + Select(2101) + StampMs(1060, 250),
         {"start 1000 1060.25", "select 2101"}},
        {"earlier end stamp", StampMs(1000, 0) + Select(2101) + StampMs(999, 0),
         {"start 1000 1000", "select 2101"}},
        {"end stamp too far", StampMs(1000, 0) + Select(2101) + StampMs(1000 + 1000001, 0),
         {"start 1000 1000", "select 2101"}},
        {"end stamp a million seconds on", StampMs(1000, 0) + Select(2101) + StampMs(1000 + 1000000, 0),
         {"start 1000 1.001e+06", "select 2101"}},
        {"first stamp in hundredths ignores the end stamp", StampHundredths(1000, 0) + StampMs(1060, 0),
         {"start 1000 1000"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.file).events, c.events) << c.what;
}

TEST(TrevaxoLogParserTest, ValueBlocksHoldAsManyWholeEntriesAsTheirLength)
{
    // Form 1 with length 13: two 6-byte entries.
    const QByteArray single = SingleValues({{0, 1.0f}, {1, 2.0f}});
    ASSERT_EQ(single.size() - 4, 13);
    EXPECT_EQ(Parse(Select(2101) + single).events,
              (QStringList{"select 2101", "value 0 t=0 1", "value 1 t=0 2"}));
    EXPECT_EQ(Parse(Select(2101) + DoubleValues({{4, 0.125}, {5, -3.5}})).events,
              (QStringList{"select 2101", "value 4 t=0 0.125", "value 5 t=0 -3.5"}));
    // A stray byte inside the block is not an entry; the next block follows.
    QByteArray ragged = Block(5, Le<qint8>(1) + Le<quint16>(0) + F32(9.0f) + QByteArray(3, 'x'));
    EXPECT_EQ(Parse(Select(2101) + ragged + Select(2101)).events,
              (QStringList{"select 2101", "value 0 t=0 9", "select 2101"}));
    // Values of an unknown sensor are skipped.
    EXPECT_EQ(Parse(Select(77) + single).events, QStringList{"select 77"});
}

TEST(TrevaxoLogParserTest, ValuesAreLimitedToTheFiniteRange)
{
    RecordingLogSink sink;
    const QByteArray file = Select(2101) + SingleValues({{0, std::numeric_limits<float>::infinity()},
                                                         {0, -std::numeric_limits<float>::infinity()}});
    TrevaxoLogParser::Parse(file, sink);
    ASSERT_EQ(sink.values.size(), 2u);
    EXPECT_EQ(sink.values[0], std::numeric_limits<double>::max());
    EXPECT_EQ(sink.values[1], -std::numeric_limits<double>::max());
}

TEST(TrevaxoLogParserTest, CalibrationsAndRawSamplesComeOnlyForTheCurrentSensor)
{
    EXPECT_EQ(Parse(Select(2101) + Calibration(6, 2, 20, 1.0, 0.5)).events,
              (QStringList{"select 2101", "calibration 2 [1 1.5 2 2.5 3 3.5 4 4.5 5 5.5 6 6.5 7 7.5 8 8.5]"}));
    EXPECT_EQ(Parse(Select(2101) + Calibration(8, 0, 2, -0.25, 1.0)).events,
              (QStringList{"select 2101", "calibration 0 [-0.25 0.75]"}));
    EXPECT_EQ(Parse(Period(0.5f) + RawSamples("\x01\x02") + Select(2101) + RawSamples("\x03\x04")).events,
              (QStringList{"select 2101", "raw 0.5 0304"}));
    EXPECT_EQ(Parse(Select(2101) + Select(99) + RawSamples("\x03\x04") + Calibration(7, 0, 1, 1, 0)).events,
              (QStringList{"select 2101", "select 99"}));
}

TEST(TrevaxoLogParserTest, TheRunNameIsBoundedByItsBlock)
{
    EXPECT_EQ(Parse(Name("Pond") + StampMs(1, 0)).runName, QStringLiteral("Pond"));
    // No terminator inside the block: the name ends with it, not in the
    // next block's bytes.
    const ParseResult unterminated = Parse(Block(1, "Lake") + Select(2101));
    EXPECT_EQ(unterminated.runName, QStringLiteral("Lake"));
    EXPECT_EQ(unterminated.events, QStringList{"select 2101"});
    EXPECT_EQ(Parse(Block(1, QByteArray("Gr\xc3\xbcn\0tail", 10))).runName, QString::fromUtf8("Gr\xc3\xbcn"));
    EXPECT_EQ(Parse(StampMs(1, 0)).runName, QString());
}

TEST(TrevaxoLogParserTest, DamagedFilesStayInsideTheirBytes)
{
    TestSupport::LogCapture log;
    // A length beyond the data is cut to it, and logged.
    QByteArray overlong = Le<quint16>(5) + Le<quint16>(200) + Le<qint8>(1) + Le<quint16>(0) + F32(3.0f);
    EXPECT_EQ(Parse(Select(2101) + overlong).events, (QStringList{"select 2101", "value 0 t=0 3"}));
    EXPECT_EQ(log.Count(QStringLiteral("RetrieveLoggedTrevaxoData: Block count too large.")), 1);
    // A 32-bit length far past the end.
    EXPECT_EQ(Parse(Le<quint16>(0x8001) + Le<quint32>(0xFFFFFFF0u) + "ab").events, QStringList{});
    // One stray byte where a block would start ends the parse there.
    const ParseResult stray = Parse(Name("Run") + Select(2101) + QByteArray(1, '\x05'));
    EXPECT_EQ(stray.runName, QStringLiteral("Run"));
    EXPECT_EQ(stray.events, QStringList{"select 2101"});
    // A block with no room for its fields reads them as 0 and the next
    // block still starts behind it.
    EXPECT_EQ(Parse(Block(3, {}) + Block(9, {}) + Select(2101)).events,
              (QStringList{"select 0", "select 2101"}));
    // A kind only, its length missing.
    EXPECT_EQ(Parse(Select(2101) + Le<quint16>(2)).events, (QStringList{"select 2101", "start 0 0"}));
    // Unknown kinds are passed over by their length.
    EXPECT_EQ(Parse(Block(0x44, "xyz") + Block(0x8044, "abcdef") + Select(2101)).events, QStringList{"select 2101"});
    EXPECT_EQ(Parse({}).events, QStringList{});
}

}  // namespace

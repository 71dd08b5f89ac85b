/*
 * Checks the path from a raw byte stream to the calls a block sink receives. SimulatedBlockStream
 * builds the blocks, Nx630BlockReader cuts them out of a byte source, and Nx630BlockDecoder turns
 * each payload into channel values or events. The recording sink writes the calls down as text, so
 * a comparison covers their values and their order alike. The decoder needs its settings before
 * the first block, because they say which channel each code belongs to.
 */
#include "hardware/wired/universal/Nx630BlockDecoder.h"
#include "hardware/wired/universal/Nx630BlockReader.h"
#include "sim/devices/universal/SimulatedBlockStream.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

using SimulatedDevices::MemoryByteSource;
using SimulatedDevices::SimulatedBlockStream;

namespace {

// Records what the decoder tells, one line per call.
class RecordingSink final : public Nx630BlockSink {
public:
    // The second array is null for channels without a partner signal, so it is tested before it is
    // read. Six significant digits keep rounding noise out of the expected texts.
    void OnAnalogValues(int channel, const double* values, const double* second, int count) override
    {
        QStringList numbers;
        for (int k = 0; k < count; ++k)
            numbers.append(QString::number(values[k], 'g', 6) +
                           (second ? QLatin1Char('/') + QString::number(second[k], 'g', 6) : QString()));
        log.append(QStringLiteral("analog %1: %2").arg(channel).arg(numbers.join(QLatin1Char(' '))));
    }
    void OnMinuteTick() override { log.append(QStringLiteral("minute")); }
    void OnDigitalEvent(int channel, int kind, std::uint32_t value) override
    {
        log.append(QStringLiteral("digital %1 kind %2 value %3").arg(channel).arg(kind).arg(value));
    }
    void OnChannelValue(int channel, double value) override
    {
        log.append(QStringLiteral("value %1: %2").arg(channel).arg(value));
    }
    void OnPortData(int port, const std::uint8_t*, int length) override
    {
        log.append(QStringLiteral("port %1: %2 bytes").arg(port).arg(length));
    }
    void OnTriggerPosition(std::uint32_t index) override { log.append(QStringLiteral("position %1").arg(index)); }
    void OnTriggerFired() override { log.append(QStringLiteral("fired")); }
    void OnDeviceOverflow() override { log.append(QStringLiteral("overflow")); }
    void OnSensorDisconnect(std::int32_t source) override { log.append(QStringLiteral("disconnect %1").arg(source)); }

    QStringList log;
};

// Settings that leave values as they are: each entry has offset 0 and factor 1, and the channel
// scales are 1. The order of the channels is the order of the codes within a scan.
Nx630BlockDecoder::Settings Plain(std::vector<int> channels, bool larger = true)
{
    Nx630BlockDecoder::Settings settings;
    settings.larger = larger;
    for (int channel : channels)
        settings.entries.push_back({channel, 0.0, 1.0});
    settings.channelCount = 52;
    settings.firstDigital = 23;
    settings.lastDigital = 34;
    settings.channelScales.assign(52, 1.0);
    return settings;
}

// Runs every block of the stream through the decoder.
QStringList Decode(const QByteArray& stream, const Nx630BlockDecoder::Settings& settings)
{
    // Reader and decoder are new for each stream, so neither a pending header nor a remembered
    // scan carries over to the next call.
    Nx630BlockDecoder decoder;
    decoder.Configure(settings);
    Nx630BlockReader reader;
    MemoryByteSource source(stream);
    RecordingSink sink;
    for (;;) {
        const Nx630BlockReader::Step step = reader.Next(source);
        // The source never grows here, so NeedMore means the end of the stream. A Header step
        // simply goes round again to fetch the payload.
        if (step == Nx630BlockReader::Step::NeedMore || step == Nx630BlockReader::Step::InvalidHeader)
            break;
        // When the decoder returns false, the rest of the stream stays undecoded.
        if (step == Nx630BlockReader::Step::Block &&
            !decoder.Decode(reader.Type(), reader.Payload(), reader.Length(), sink))
            break;
    }
    return sink.log;
}

}  // namespace

TEST(Nx630BlockStream, SixteenBitBlockCarriesLengthOverEntriesScans)
{
    // Codes 8192 are 0 V, 0 is 10 V, 16384 would be -10 V.
    const QByteArray stream = SimulatedBlockStream().Codes({8192, 0, 4096, 12288, 0, 8192, 16383, 4096}).Bytes();
    // The header is the byte C3, the block type 4 and the payload length as a little-endian word:
    // eight codes of two bytes are 16.
    EXPECT_EQ(stream.left(4), QByteArray("\xC3\x04\x10\x00", 4));
    // 16 bytes over two entries make four scans, with the codes taking turns: channel 4 gets 8192,
    // 4096, 0 and 16383. The voltage is 10 − code × 20 / 16384, so the highest code stops just
    // short of −10 V.
    EXPECT_EQ(Decode(stream, Plain({4, 5})),
              (QStringList{QStringLiteral("analog 4: 0 5 10 -9.99878"), QStringLiteral("analog 5: 10 -5 0 5")}));
}

TEST(Nx630BlockStream, ConvertsWithTheCalibrationAndScalesPerChannel)
{
    Nx630BlockDecoder::Settings settings = Plain({4, 5});
    // At the test gain code 0 stands for 10.417 V. The offset comes off before the factor is
    // applied: (10.417 − 0.5) × 2 = 19.834. The other order would give 20.334.
    settings.adc = Nx630Calibration::AdcScale::ForTestGain(true);
    settings.entries[0] = {4, 0.5, 2.0};
    settings.entries[1] = {5, -0.25, 1.0};
    const QByteArray stream = SimulatedBlockStream().Codes({0, 0}).Bytes();
    EXPECT_EQ(Decode(stream, settings), (QStringList{QStringLiteral("analog 4: 19.834"),
                                                     QStringLiteral("analog 5: 10.667")}));
}

TEST(Nx630BlockStream, EventBlockIsPaddedToWholeWords)
{
    // Length 6: two event words' worth of padded payload, the second cut.
    QByteArray payload = SimulatedBlockStream::WordBytes({SimulatedBlockStream::EventWord(7, 0, 2)});
    // These two bytes are filled up with zeros to a whole event word: value 5, channel 0, kind 0.
    payload.append(QByteArray("\x05\x00", 2));
    const QByteArray stream =
        SimulatedBlockStream().Block(5, payload).Words(6, {42}).Bytes();
    // The six payload bytes take up eight in the stream. The reader has to pass over the two
    // padding bytes, or it would look for the next header in the wrong place; the position 42
    // shows that it does not.
    EXPECT_EQ(stream.size(), 4 + 8 + 4 + 4);
    EXPECT_EQ(Decode(stream, Plain({})), (QStringList{QStringLiteral("digital 23 kind 2 value 7"),
                                                       QStringLiteral("digital 23 kind 0 value 5"),
                                                       QStringLiteral("position 42")}));
}

TEST(Nx630BlockStream, MinuteTickAndChannelsBeyondTheLastAreNotEvents)
{
    using W = SimulatedBlockStream;
    const QByteArray stream =
        W().Words(5, {W::EventWord(0, 15, 0), W::EventWord(250, 1, 1), W::EventWord(9, 12, 0)}).Bytes();
    // Event channels count from the first digital channel: 1 becomes 24, while 12 becomes 35, past
    // the last one at 34, and is dropped. Channel 15 is the minute tick and has to be recognised
    // before that range check.
    EXPECT_EQ(Decode(stream, Plain({})),
              (QStringList{QStringLiteral("minute"), QStringLiteral("digital 24 kind 1 value 250")}));
}

TEST(Nx630BlockStream, EntriesFromTheThirdOnAreAlignedAfterTheFirstScan)
{
    Nx630BlockDecoder::Settings settings = Plain({4, 5, 6, 7});
    settings.spacing = 0.25;
    settings.period = 1.0;
    // Entry 2 and 3 lie one pair (a quarter period) later: weight 0.75.
    const QByteArray stream =
        SimulatedBlockStream().Codes({8192, 8192, 8192, 8192, 8192, 8192, 0, 0}).Codes({0, 0, 8192, 0}).Bytes();
    // Channel 6 reads 0, 10 and 0 V. The first scan has no predecessor and stays as it is, the
    // second is 0.25 × 0 + 0.75 × 10 = 7.5, and the third is 0.25 × 10 + 0.75 × 0 = 2.5. The third
    // lies in a new block, so the decoder has to keep the last scan across blocks.
    EXPECT_EQ(Decode(stream, settings),
              (QStringList{QStringLiteral("analog 4: 0 0"), QStringLiteral("analog 5: 0 0"),
                           QStringLiteral("analog 6: 0 7.5"), QStringLiteral("analog 7: 0 7.5"),
                           QStringLiteral("analog 4: 10"), QStringLiteral("analog 5: 10"),
                           QStringLiteral("analog 6: 2.5"), QStringLiteral("analog 7: 10")}));
}

TEST(Nx630BlockStream, ChannelElevenDeliversItsSecondSignalWithIt)
{
    const QByteArray stream = SimulatedBlockStream().Codes({8192, 0, 0, 8192}).Bytes();
    // On the larger model channel 14 is handed over as the second signal of channel 11 and makes
    // no call of its own. The smaller model reports both separately from the same bytes.
    EXPECT_EQ(Decode(stream, Plain({11, 14})), (QStringList{QStringLiteral("analog 11: 0/10 10/0")}));
    EXPECT_EQ(Decode(stream, Plain({11, 14}, false)),
              (QStringList{QStringLiteral("analog 11: 0 10"), QStringLiteral("analog 14: 10 0")}));
}

TEST(Nx630BlockStream, BlocksWithoutCountOrDivisorAndForeignChannelsAreSkipped)
{
    // The leading zero of the first and third block would be a division by zero, so they are
    // skipped. In the second block 8192 over a count of 2 is code 4096, or 5 V. Channels 99, 52
    // and 0xFFFFFFFF lie outside the 52 known channels and are passed over, without losing the
    // valid entries before them. The 1500 for channel 5 is in thousandths.
    const QByteArray stream = SimulatedBlockStream()
                                  .Words(9, {0, 1000, 2000})
                                  .Words(9, {2, 8192})
                                  .Words(11, {0, 4, 0, 8192})
                                  .Words(11, {2, 4, 0, 16384, 99, 0, 16384})
                                  .Words(10, {5, 1500, 52, 1, 0xFFFFFFFF, 7})
                                  .Bytes();
    EXPECT_EQ(Decode(stream, Plain({4})), (QStringList{QStringLiteral("analog 4: 5"), QStringLiteral("value 4: 5"),
                                                       QStringLiteral("value 5: 1.5")}));
}

TEST(Nx630BlockStream, OverflowAndDisconnectEndTheBlocks)
{
    // An overflow ends decoding, so the second trigger block is not reported. A sensor disconnect
    // does the same to the port data behind it.
    const QByteArray overflow = SimulatedBlockStream().Block(7, {}).Block(8, {}).Block(7, {}).Bytes();
    EXPECT_EQ(Decode(overflow, Plain({})), (QStringList{QStringLiteral("fired"), QStringLiteral("overflow")}));
    const QByteArray disconnect = SimulatedBlockStream().Words(12, {3}).Block(2, QByteArray("abc")).Bytes();
    EXPECT_EQ(Decode(disconnect, Plain({})), (QStringList{QStringLiteral("disconnect 3")}));
    // A block of type 40 leads to no call.
    const QByteArray port = SimulatedBlockStream().Block(2, QByteArray("abcde")).Block(40, QByteArray("x")).Bytes();
    EXPECT_EQ(Decode(port, Plain({})), (QStringList{QStringLiteral("port 2: 5 bytes")}));
}

TEST(Nx630BlockReader, AnInvalidHeaderIsDroppedAndTheRestLeftUnread)
{
    MemoryByteSource source(SimulatedBlockStream().Raw(QByteArray("\x55\x04\x00\x00", 4)).Codes({1, 2}).Bytes());
    Nx630BlockReader reader;
    EXPECT_EQ(reader.Next(source), Nx630BlockReader::Step::InvalidHeader);
    // The bytes are read as a little-endian word and kept for the caller to report. Only those
    // four are taken: the eight left are the header and payload of the next block.
    EXPECT_EQ(reader.HeaderWord(), 0x00000455u);
    EXPECT_EQ(source.BytesWaiting(), 8);
}

TEST(Nx630BlockReader, AHeaderWaitsForItsWholePayload)
{
    const QByteArray stream = SimulatedBlockStream().Codes({1, 2, 3}).Bytes();
    Nx630BlockReader reader;
    MemoryByteSource partial(stream.left(9));
    // The header is used up and remembered, but five of the six payload bytes are not enough for a
    // block.
    EXPECT_EQ(reader.Next(partial), Nx630BlockReader::Step::Header);
    EXPECT_EQ(reader.Next(partial), Nx630BlockReader::Step::NeedMore);
    // Starts behind the header, which the reader still holds from the first source.
    MemoryByteSource rest(stream.mid(4));
    EXPECT_EQ(reader.Next(rest), Nx630BlockReader::Step::Block);
    // The length is that of the payload without padding; byte 4 is the low byte of the third code.
    EXPECT_EQ(reader.Length(), 6);
    EXPECT_EQ(reader.Payload()[4], 3);
    MemoryByteSource tooFew(QByteArray("\xC3\x04\x00", 3));
    EXPECT_EQ(reader.Next(tooFew), Nx630BlockReader::Step::NeedMore);
}

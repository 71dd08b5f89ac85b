#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <algorithm>
#include <future>
#include <vector>

#include "hardware/wired/usb/tarvex/IapFrames.h"
#include "hardware/wired/usb/tarvex/IapLinkReceiver.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/serial/SimulatedLinkAdapter.h"
#include "support/LogCapture.h"

namespace {

std::vector<std::uint8_t> IapBytes(const QByteArray& bytes)
{
    return std::vector<std::uint8_t>(bytes.cbegin(), bytes.cend());
}

TEST(IapFramesTest, AnInRequestIsTheTwentyFourByteFrameOfTheTable)
{
    std::uint8_t frame[IapFrames::RequestFrameOverhead] = {};
    ASSERT_EQ(IapFrames::BuildRequestFrame(frame, true, 0xED, 0, 0, nullptr, 2, 1, 0x00), 24);
    const std::vector<std::uint8_t> expected = {0x55, 0x00, 0x00, 0x13, 0x00, 0x43, 0x00, 0x01, 0x00, 0x01, 0xAF, 0x78,
                                                0xE6, 0xC2, 0xED, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB1, 0x00, 0x39};
    EXPECT_EQ(std::vector<std::uint8_t>(frame, frame + 24), expected);
}

TEST(IapFramesTest, AnOutRequestCarriesItsDataWithTheirChecksumAndTheToggle)
{
    const std::uint8_t data[] = {0x10, 0x20, 0x33};
    std::uint8_t frame[IapFrames::RequestFrameOverhead + 3] = {};
    ASSERT_EQ(IapFrames::BuildRequestFrame(frame, false, 0x21, 0x0102, 0x0304, data, 3, 0x1234, 0x10), 27);
    EXPECT_EQ(frame[2], 0x00);
    EXPECT_EQ(frame[3], 0x16);
    EXPECT_EQ(frame[6], 0x12);
    EXPECT_EQ(frame[7], 0x34);
    EXPECT_EQ(frame[13], 0x52);
    EXPECT_EQ(frame[15], 0x03);
    EXPECT_EQ(frame[16], 0x00);
    EXPECT_EQ(frame[17], 0x02) << "value, little-endian";
    EXPECT_EQ(frame[20], 0x03) << "index, little-endian";
    EXPECT_EQ(std::vector<std::uint8_t>(frame + 22, frame + 25), std::vector<std::uint8_t>(data, data + 3));
    EXPECT_EQ(frame[25], 0x63);
    unsigned sum = 0;
    for (int i = 1; i < 27; ++i)
        sum += frame[i];
    EXPECT_EQ(sum % 256, 0u) << "the frame checksum balances every byte after the sync byte";
}

struct ParsedIapFrame {
    std::vector<std::uint8_t> bytes;
    bool checksumGood;
};

// Fed in pieces of `piece` bytes (all at once for 0), as reads may split
// anywhere; one byte at a time unless told.
std::vector<ParsedIapFrame> ParseIap(const std::vector<std::uint8_t>& stream, std::size_t piece = 1)
{
    IapFrames::Parser parser;
    std::vector<ParsedIapFrame> frames;
    const std::size_t step = piece == 0 ? std::max<std::size_t>(stream.size(), 1) : piece;
    for (std::size_t at = 0; at < stream.size(); at += step)
        parser.Feed(stream.data() + at, int(std::min(step, stream.size() - at)),
                    [&](const std::uint8_t* frame, int length, bool good) {
                        frames.push_back({std::vector<std::uint8_t>(frame, frame + length), good});
                    });
    return frames;
}

bool operator==(const ParsedIapFrame& a, const ParsedIapFrame& b)
{
    return a.bytes == b.bytes && a.checksumGood == b.checksumGood;
}

TEST(IapFramesTest, TheParserCutsShortAndLongFramesAndChecksTheirSums)
{
    const QByteArray longFrame = SimulatedLinkAdapter::PacketFrame(0x02, 0x10, "abc");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stream;
        std::size_t frames;
        bool good;
    };
    std::vector<std::uint8_t> junkThenLong = {0x01, 0xFF, 0x00};
    const std::vector<std::uint8_t> longBytes = IapBytes(longFrame);
    junkThenLong.insert(junkThenLong.end(), longBytes.cbegin(), longBytes.cend());
    std::vector<std::uint8_t> badLong = longBytes;
    badLong[12] ^= 0x01;
    const Case cases[] = {
        {"short frame", {0x55, 0x02, 0x00, 0x38, 0xC6}, 1, true},
        {"short frame, bad sum", {0x55, 0x02, 0x00, 0x38, 0xC5}, 1, false},
        {"junk before the sync byte", junkThenLong, 1, true},
        {"long frame, bad sum", badLong, 1, false},
        {"unfinished", {0x55, 0x02, 0x00}, 0, false},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t(1), std::size_t(0)}) {
            const std::vector<ParsedIapFrame> frames = ParseIap(c.stream, piece);
            ASSERT_EQ(frames.size(), c.frames) << c.what << ", pieces of " << piece;
            if (c.frames == 1) {
                EXPECT_EQ(frames[0].checksumGood, c.good) << c.what << ", pieces of " << piece;
            }
        }
    }
    EXPECT_EQ(ParseIap({0x55, 0x02, 0x00, 0x38, 0xC6})[0].bytes.size(), 5u);
}

// A long frame of `total` bytes in all whose sum balances.
std::vector<std::uint8_t> IapLongFrame(int total)
{
    const int payload = total - 5;
    std::vector<std::uint8_t> frame = {0x55, 0x00, std::uint8_t(payload >> 8), std::uint8_t(payload)};
    unsigned sum = frame[2] + frame[3];
    for (int i = 0; i < payload; ++i) {
        frame.push_back(std::uint8_t(i * 7 + 1));
        sum += frame.back();
    }
    frame.push_back(std::uint8_t(0x100 - sum % 256));
    return frame;
}

TEST(IapFramesTest, FramesComeTheSameWhereverTheReadsEnd)
{
    TestSupport::LogCapture log;
    const std::vector<std::uint8_t> longBytes = IapBytes(SimulatedLinkAdapter::PacketFrame(0x42, 0x08, "stream"));
    std::vector<std::uint8_t> stream = {0x01, 0x55, 0x02, 0x00, 0x38, 0xC6, 0x55, 0x02, 0x00, 0x38, 0xC5, 0x00};
    stream.insert(stream.end(), longBytes.cbegin(), longBytes.cend());
    stream.insert(stream.end(), longBytes.cbegin(), longBytes.cend());
    stream.insert(stream.end(), {0x55, 0x01, 0x38, 0xC7, 0x55, 0x02});
    const std::vector<ParsedIapFrame> byteByByte = ParseIap(stream);
    ASSERT_EQ(byteByByte.size(), 5u);
    EXPECT_EQ(ParseIap(stream, 0), byteByByte);
    // Cut once at every place.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        IapFrames::Parser parser;
        std::vector<ParsedIapFrame> frames;
        const auto keep = [&](const std::uint8_t* frame, int length, bool good) {
            frames.push_back({std::vector<std::uint8_t>(frame, frame + length), good});
        };
        parser.Feed(stream.data(), int(cut), keep);
        parser.Feed(stream.data() + cut, int(stream.size() - cut), keep);
        EXPECT_EQ(frames, byteByByte) << "cut at " << cut;
    }
    // The largest frame the buffer takes, and one a byte longer, which is
    // dropped once it has all come, fed whole or not.
    const std::vector<std::uint8_t> largest = IapLongFrame(IapFrames::MaxFrameBytes - 1);
    std::vector<std::uint8_t> large = largest;
    const std::vector<std::uint8_t> tooLarge = IapLongFrame(IapFrames::MaxFrameBytes);
    large.insert(large.end(), tooLarge.cbegin(), tooLarge.cend());
    large.insert(large.end(), largest.cbegin(), largest.cend());
    for (const std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(4096)}) {
        const int dropsBefore = log.Count(QStringLiteral("iAP Packet count too large: 8192"));
        const std::vector<ParsedIapFrame> frames = ParseIap(large, piece);
        ASSERT_EQ(frames.size(), 2u) << "pieces of " << piece;
        EXPECT_EQ(frames[0].bytes, largest) << "pieces of " << piece;
        EXPECT_TRUE(frames[0].checksumGood) << "pieces of " << piece;
        EXPECT_EQ(frames[1].bytes, largest) << "pieces of " << piece;
        EXPECT_EQ(log.Count(QStringLiteral("iAP Packet count too large: 8192")), dropsBefore + 1)
            << "pieces of " << piece;
    }
}

TEST(IapFramesTest, EveryByteOfAFrameOfAnyLengthCountsInItsSum)
{
    // Lengths around every block size of the sum, each frame whole in one
    // feed and with each byte after the sync byte changed in turn.
    for (int total = 5; total <= 150; ++total) {
        const std::vector<std::uint8_t> frame = IapLongFrame(total);
        const std::vector<ParsedIapFrame> good = ParseIap(frame, 0);
        ASSERT_EQ(good.size(), 1u) << total << " bytes";
        EXPECT_TRUE(good[0].checksumGood) << total << " bytes";
        for (int changed = 4; changed < total; ++changed) {
            std::vector<std::uint8_t> bad = frame;
            bad[std::size_t(changed)] ^= 0x01;
            const std::vector<ParsedIapFrame> parsed = ParseIap(bad, 0);
            ASSERT_EQ(parsed.size(), 1u) << total << " bytes, byte " << changed << " changed";
            EXPECT_FALSE(parsed[0].checksumGood) << total << " bytes, byte " << changed << " changed";
        }
    }
}

TEST(IapFramesTest, AnOversizedFrameIsDroppedAsSoonAsItsLengthShows)
{
    TestSupport::LogCapture log;
    // Length 8,188: 8,193 bytes in all, one too many.
    std::vector<std::uint8_t> stream = {0x55, 0x00, 0x1F, 0xFC};
    EXPECT_TRUE(ParseIap(stream).empty());
    EXPECT_EQ(log.Count(QStringLiteral("iAP Packet count too large: 4")), 1);
    // The payload that follows is skipped up to the next sync byte.
    stream.insert(stream.end(), {0x00, 0x38, 0x55, 0x02, 0x00, 0x38, 0xC6});
    EXPECT_EQ(ParseIap(stream).size(), 1u);
}

class IapLinkReceiverTest : public ::testing::Test {
protected:
    void Feed(const QByteArray& bytes)
    {
        receiver.Feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
    }

    Platform::SimulatedClock clock{3'000'000'000};
    TestSupport::LogCapture log;
    int closes = 0;
    IapLinkReceiver receiver{[this] { ++closes; }};
};

TEST_F(IapLinkReceiverTest, AResponseOfAnotherRequestLeavesTheRequesterWaiting)
{
    char answer[4] = {};
    receiver.BeginRequest(0x11, answer, sizeof answer, 10000);
    Feed(SimulatedLinkAdapter::PacketFrame(0x02, 0x10, "zz"));
    EXPECT_EQ(log.Count(QStringLiteral("Invalid Quarvo packet response:L 11|10")), 1);
    // Longer than the buffer: cut to it.
    Feed(SimulatedLinkAdapter::PacketFrame(0x02, 0x11, "abcdef"));
    EXPECT_EQ(receiver.AwaitResponse(), 4);
    EXPECT_EQ(QByteArray(answer, 4), QByteArray("abcd"));
    Feed(SimulatedLinkAdapter::PacketFrame(0x02, 0x11, "late"));
    EXPECT_EQ(log.Count(QStringLiteral("Invalid Quarvo packet response:L 00|11")), 1);
    EXPECT_EQ(closes, 0);
}

TEST(IapLinkReceiverLockTest, StreamDataAResponseAndABadSumInOneReadEachGetTheirTurn)
{
    // Closing the link empties the stream buffer, as the driver's close does:
    // the stream lock must be let go by then.
    IapLinkReceiver* self = nullptr;
    int closes = 0;
    IapLinkReceiver receiver([&] {
        ++closes;
        self->ClearStream();
    });
    self = &receiver;
    TestSupport::LogCapture log;
    char answer[8] = {};
    receiver.BeginRequest(0x11, answer, sizeof answer, 10000);
    const QByteArray read = SimulatedLinkAdapter::PacketFrame(0x42, 0x08, "stream") +
                            SimulatedLinkAdapter::PacketFrame(0x02, 0x11, "reply") +
                            SimulatedLinkAdapter::PacketFrame(0x42, 0x08, "more");
    const auto feed = [&](const QByteArray& bytes) {
        receiver.Feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
    };
    std::vector<std::uint8_t> taken(64);
    feed(read);
    EXPECT_EQ(receiver.TakeStream(taken.data(), 64), 10);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(taken.data()), 10), QByteArray("streammore"));
    EXPECT_EQ(receiver.AwaitResponse(), 5);
    EXPECT_EQ(QByteArray(answer, 5), QByteArray("reply"));

    QByteArray badSum = SimulatedLinkAdapter::PacketFrame(0x42, 0x08, "lost");
    badSum[badSum.size() - 1] = char(badSum[badSum.size() - 1] ^ 0x01);
    feed(SimulatedLinkAdapter::PacketFrame(0x42, 0x08, "gone") + badSum);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(receiver.TakeStream(taken.data(), 64), 0) << "the close emptied the buffer";
}

TEST_F(IapLinkReceiverTest, AnUnansweredRequestTimesOutOnThePlatformClock)
{
    char answer[2] = {};
    receiver.BeginRequest(0xED, answer, sizeof answer, 10000);
    auto waited = std::async(std::launch::async, [&] { return receiver.AwaitResponse(); });
    clock.AdvanceMilliseconds(9999);
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    clock.AdvanceMilliseconds(1);
    EXPECT_EQ(waited.get(), -1);
    // The buffer was given up: a response now only logs.
    Feed(SimulatedLinkAdapter::PacketFrame(0x02, 0xED, "xy"));
    EXPECT_EQ(QByteArray(answer, 2), QByteArray(2, '\0'));
}

TEST_F(IapLinkReceiverTest, StreamDataFillTheBufferAndWhatDoesNotFitIsDropped)
{
    const QByteArray chunk(8000, 'q');
    for (int i = 0; i < 9; ++i)
        Feed(SimulatedLinkAdapter::PacketFrame(0x42, 0x08, chunk));
    Feed(SimulatedLinkAdapter::PacketFrame(0x42, 0x08, "tail"));
    std::vector<std::uint8_t> taken(IapLinkReceiver::StreamBufferBytes + 100);
    EXPECT_EQ(receiver.TakeStream(taken.data(), int(taken.size())), IapLinkReceiver::StreamBufferBytes);
    EXPECT_EQ(receiver.TakeStream(taken.data(), int(taken.size())), 0);
    EXPECT_TRUE(log.Messages().isEmpty());
}

TEST_F(IapLinkReceiverTest, BadAndUnexpectedFramesAreLoggedAndOnlyABadSumClosesTheLink)
{
    QByteArray badSignature = SimulatedLinkAdapter::PacketFrame(0x02, 0x10, "a");
    badSignature[10] = '\x00';
    badSignature[badSignature.size() - 1] = char(badSignature.back() + 0xAF);
    const QByteArray shortFrame("\x55\x02\x00\x99\x65", 5);
    struct Case {
        QByteArray bytes;
        const char* message;
    };
    const Case cases[] = {
        {SimulatedLinkAdapter::PacketFrame(0x42, 0x09, "a"), "Unexpected Quarvo request packet: 09"},
        {shortFrame, "Unexpected iAP packet: 99"},
        {badSignature, "Invalid Quarvo packet header"},
        {QByteArray("\x55\x02\x00\x38\xC6", 5), nullptr},
    };
    for (const Case& c : cases) {
        log.Clear();
        Feed(c.bytes);
        EXPECT_EQ(log.Messages(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
    }
    EXPECT_EQ(closes, 0);

    Feed(QByteArray("\x55\x02\x00\x38\xC5", 5));
    EXPECT_EQ(log.Count(QStringLiteral("Recv IAP Checksum Failed\r\n")), 1);
    EXPECT_EQ(closes, 1);
}

}  // namespace

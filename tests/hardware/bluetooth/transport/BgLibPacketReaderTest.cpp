/*
 * Feeds BgLib::PacketReader from a scripted serial line and checks that it cuts the byte stream
 * into whole packets wherever the reads happen to end. The reader holds bytes over from one call
 * to the next, so a test keeps the same reader and line until its script is used up. A call to
 * ReadPackets ends in success once it has handed out packets or the stop flag is set, and fails
 * when the line does.
 */
#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <atomic>
#include <deque>
#include <vector>

#include "hardware/bluetooth/transport/BgLibPacketReader.h"
#include "hardware/wired/ISerialPort.h"

namespace {

// A line that hands out the scripted reads one by one (a read never takes
// more than asked; the rest of that chunk comes with the next), then
// nothing, or fails once the script says so.
class ScriptedDongleLine final : public ISerialPort {
public:
    QString GetDeviceIdentifier() const override { return {}; }
    bool ReadData(char* buffer, unsigned length, int* bytesRead, int) override
    {
        // Counts each call, including those that bring nothing, so a test can tell how often the
        // reader went to the line.
        ++reads;
        *bytesRead = 0;
        // With the script used up, bytesRead stays 0: a quiet line still reports success, a failed
        // one returns false.
        if (chunks.empty())
            return !failWhenEmpty;
        // A reference into the queue, so removing bytes shortens the chunk in place; it must not
        // be used after pop_front.
        QByteArray& chunk = chunks.front();
        const int count = std::min<int>(int(length), chunk.size());
        std::copy(chunk.constBegin(), chunk.constBegin() + count, buffer);
        chunk.remove(0, count);
        if (chunk.isEmpty())
            chunks.pop_front();
        *bytesRead = count;
        return true;
    }

    std::deque<QByteArray> chunks;
    bool failWhenEmpty = true;
    int reads = 0;
};

// Builds a packet of a four-byte header and payloadLength fill bytes. The length has eleven bits,
// so 0x7FF is the most it can hold.
QByteArray DonglePacket(bool event, int payloadLength, char fill)
{
    QByteArray packet;
    // The top bit marks an event and the low three bits are the length's high part: an event of
    // 0x7FF bytes starts with 0x87 0xFF, a non-event of 0x123 bytes with 0x01 0x23.
    packet.append(char((event ? 0x80 : 0x00) | (payloadLength >> 8)));
    packet.append(char(payloadLength & 0xFF));
    // Two fixed bytes complete the header; the tests need them just to come through unchanged.
    packet.append(char(4)).append(char(5));
    return packet + QByteArray(payloadLength, fill);
}

// One call's packets, and whether it succeeded.
struct DongleReadResult {
    bool ok = false;
    std::vector<QByteArray> packets;
};

DongleReadResult ReadDonglePackets(BgLib::PacketReader& reader, ISerialPort& line, const std::atomic<bool>& stop)
{
    DongleReadResult result;
    result.ok = reader.ReadPackets(line, stop, [&](const quint8* data, int size) {
        // Copied, so the result does not depend on what the reader later does with its buffer.
        result.packets.emplace_back(reinterpret_cast<const char*>(data), size);
    });
    return result;
}

TEST(BgLibPacketReaderTest, PacketsAreCutOutWhereverTheReadsEnd)
{
    const QByteArray first = DonglePacket(true, 9, 'a');
    const QByteArray second = DonglePacket(false, 2, 'b');
    const QByteArray longest = DonglePacket(true, 0x7FF, 'c');
    // The packets take 13, 6, 2051 and 13 bytes, 2083 in all. The short one at the end shows that
    // the reader finds its place again after the longest.
    const QByteArray stream = first + second + longest + first;
    struct Case {
        const char* name;
        std::vector<int> cuts;
        // Each call hands out what its reads completed.
        int calls;
        bool bytewise = false;
    };
    // The calls follow from where packets are completed. With cuts at 719 and 1919, the first read
    // completes two packets and ends call 1; the next two reads complete the other two in call 2.
    // Byte by byte, each packet ends a call of its own.
    const Case cases[] = {
        {"all in one read", {}, 1},
        {"a header cut in two", {2}, 1},
        {"every byte on its own", {}, 4, true},
        {"the longest packet across reads", {first.size() + second.size() + 700, first.size() + second.size() + 1900},
         2},
    };
    for (const Case& c : cases) {
        ScriptedDongleLine line;
        int at = 0;
        for (int cut : c.cuts) {
            line.chunks.push_back(stream.mid(at, cut - at));
            at = cut;
        }
        if (c.bytewise) {
            for (char byte : stream)
                line.chunks.push_back(QByteArray(1, byte));
        } else {
            line.chunks.push_back(stream.mid(at));
        }
        BgLib::PacketReader reader;
        const std::atomic<bool> stop{false};
        std::vector<QByteArray> packets;
        int calls = 0;
        // The same reader is called until the line fails; calls counts the successful ones.
        for (DongleReadResult read; (read = ReadDonglePackets(reader, line, stop)).ok; ++calls) {
            ASSERT_FALSE(read.packets.empty()) << c.name << ": a call returns with a packet";
            packets.insert(packets.end(), read.packets.cbegin(), read.packets.cend());
        }
        EXPECT_EQ(packets, (std::vector<QByteArray>{first, second, longest, first}))
            << c.name << ": the failed line shows once the bytes are used";
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

// Tries each cut position in a stream of 2144 bytes, so the cut falls once between any two
// neighbouring bytes, in headers and payloads alike. The varied lengths and fill bytes make a lost
// or repeated byte show.
TEST(BgLibPacketReaderTest, PacketsComeTheSameWhereverOneCutFalls)
{
    // Short packets of many lengths, the longest a one-byte length gives,
    // and one whose length needs the high bits, then short ones again.
    std::vector<QByteArray> sent;
    for (int length = 0; length < 40; ++length)
        sent.push_back(DonglePacket(length % 2 == 0, length, char('a' + length % 26)));
    sent.push_back(DonglePacket(true, 0xFF, 'm'));
    sent.push_back(DonglePacket(false, 0x123, 'n'));
    for (int length = 0; length < 20; ++length)
        sent.push_back(DonglePacket(true, 3 * length, char('A' + length)));
    QByteArray stream;
    for (const QByteArray& packet : sent)
        stream += packet;
    for (int cut = 0; cut < stream.size(); ++cut) {
        ScriptedDongleLine line;
        // Cut 0 leaves the stream whole; an empty chunk here would add a read that succeeds with 0
        // bytes.
        if (cut > 0)
            line.chunks.push_back(stream.left(cut));
        line.chunks.push_back(stream.mid(cut));
        BgLib::PacketReader reader;
        const std::atomic<bool> stop{false};
        std::vector<QByteArray> packets;
        for (DongleReadResult read; (read = ReadDonglePackets(reader, line, stop)).ok;)
            packets.insert(packets.end(), read.packets.cbegin(), read.packets.cend());
        ASSERT_EQ(packets, sent) << "cut at " << cut;
    }
}

TEST(BgLibPacketReaderTest, AQuietLineIsReadUntilStopIsSet)
{
    ScriptedDongleLine line;
    line.failWhenEmpty = false;
    // Five of seven bytes: the header is complete, but two payload bytes never come.
    line.chunks.push_back(DonglePacket(true, 3, 'x').left(5));
    BgLib::PacketReader reader;
    std::atomic<bool> stop{false};
    // The line reports nothing from its second read on; the stop ends the wait.
    struct StopAfterReads final : ISerialPort {
        ScriptedDongleLine& inner;
        std::atomic<bool>& stop;
        StopAfterReads(ScriptedDongleLine& line, std::atomic<bool>& flag) : inner(line), stop(flag) {}
        QString GetDeviceIdentifier() const override { return {}; }
        // Read 1 brings the five bytes and reads 2 to 5 nothing. Before the sixth the flag is set,
        // yet that read still goes through, so the reader has to notice the stop after it and end
        // with six reads counted.
        bool ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs) override
        {
            if (inner.reads == 5)
                stop = true;
            return inner.ReadData(buffer, length, bytesRead, timeoutMs);
        }
    } stopping(line, stop);
    const DongleReadResult read = ReadDonglePackets(reader, stopping, stop);
    // Being stopped is not a failure; that is kept for a line that breaks.
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.packets.empty()) << "an incomplete packet is not handed out";
    EXPECT_EQ(line.reads, 6);
}

// One read brings three packets, and the callback sets the flag while the second is handed out.
// The reader therefore has to look at the flag before each packet, not just before each read.
TEST(BgLibPacketReaderTest, NoPacketGoesOutOnceStopIsSet)
{
    ScriptedDongleLine line;
    line.chunks.push_back(DonglePacket(true, 1, 'a') + DonglePacket(true, 2, 'b') + DonglePacket(true, 3, 'c'));
    BgLib::PacketReader reader;
    std::atomic<bool> stop{false};
    std::vector<QByteArray> packets;
    EXPECT_TRUE(reader.ReadPackets(line, stop, [&](const quint8* data, int size) {
        packets.emplace_back(reinterpret_cast<const char*>(data), size);
        stop = packets.size() == 2;
    }));
    EXPECT_EQ(packets, (std::vector<QByteArray>{DonglePacket(true, 1, 'a'), DonglePacket(true, 2, 'b')}));
    stop = false;
    const DongleReadResult rest = ReadDonglePackets(reader, line, stop);
    // The script is empty and a further read would fail, so success means that the third packet
    // came from the bytes the reader held; the read count of 1 confirms it.
    EXPECT_TRUE(rest.ok);
    EXPECT_EQ(rest.packets, (std::vector<QByteArray>{DonglePacket(true, 3, 'c')})) << "the held packet comes next";
    EXPECT_EQ(line.reads, 1);
}

}  // namespace

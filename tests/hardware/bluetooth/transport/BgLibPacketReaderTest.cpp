#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <atomic>
#include <deque>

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
        ++reads;
        *bytesRead = 0;
        if (chunks.empty())
            return !failWhenEmpty;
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

QByteArray DonglePacket(bool event, int payloadLength, char fill)
{
    QByteArray packet;
    packet.append(char((event ? 0x80 : 0x00) | (payloadLength >> 8)));
    packet.append(char(payloadLength & 0xFF));
    packet.append(char(4)).append(char(5));
    return packet + QByteArray(payloadLength, fill);
}

QByteArray Read(const BgLib::PacketReader& reader)
{
    return QByteArray(reinterpret_cast<const char*>(reader.PacketData()), reader.PacketSize());
}

TEST(BgLibPacketReaderTest, PacketsAreCutOutWhereverTheReadsEnd)
{
    const QByteArray first = DonglePacket(true, 9, 'a');
    const QByteArray second = DonglePacket(false, 2, 'b');
    const QByteArray longest = DonglePacket(true, 0x7FF, 'c');
    const QByteArray stream = first + second + longest + first;
    struct Case {
        const char* name;
        std::vector<int> cuts;
        bool bytewise = false;
    };
    const Case cases[] = {
        {"all in one read", {}},
        {"a header cut in two", {2}},
        {"every byte on its own", {}, true},
        {"the longest packet across reads", {first.size() + second.size() + 700, first.size() + second.size() + 1900}},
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
        for (const QByteArray& expected : {first, second, longest, first}) {
            ASSERT_TRUE(reader.ReadPacket(line, stop)) << c.name;
            EXPECT_EQ(Read(reader), expected) << c.name;
        }
        EXPECT_FALSE(reader.ReadPacket(line, stop)) << c.name << ": the failed line shows once the bytes are used";
        EXPECT_EQ(reader.PacketSize(), 0) << c.name;
    }
}

TEST(BgLibPacketReaderTest, AQuietLineIsReadUntilStopIsSet)
{
    ScriptedDongleLine line;
    line.failWhenEmpty = false;
    line.chunks.push_back(DonglePacket(true, 3, 'x').left(5));
    BgLib::PacketReader reader;
    std::atomic<bool> stop{false};
    // The line reports nothing from its second read on; the stop ends the wait.
    struct StopAfterReads final : ISerialPort {
        ScriptedDongleLine& inner;
        std::atomic<bool>& stop;
        StopAfterReads(ScriptedDongleLine& line, std::atomic<bool>& flag) : inner(line), stop(flag) {}
        QString GetDeviceIdentifier() const override { return {}; }
        bool ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs) override
        {
            if (inner.reads == 5)
                stop = true;
            return inner.ReadData(buffer, length, bytesRead, timeoutMs);
        }
    } stopping(line, stop);
    EXPECT_TRUE(reader.ReadPacket(stopping, stop));
    EXPECT_EQ(reader.PacketSize(), 0) << "an incomplete packet is not handed out";
    EXPECT_EQ(line.reads, 6);
}

}  // namespace

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstring>
#include <vector>

#include "updates/protocols/BcspCodec.h"

namespace {

QByteArray BcspFrameOf(const BcspPacket& packet)
{
    std::vector<quint8> frame;
    EXPECT_TRUE(Bcsp::EncodeFrame(packet, frame));
    return QByteArray(reinterpret_cast<const char*>(frame.data()), int(frame.size()));
}

BcspPacket BcspPacketWith(const QByteArray& payload)
{
    BcspPacket packet;
    packet.channel = BcspPacket::kDfuChannel;
    packet.reliable = true;
    packet.seq = 5;
    packet.ack = 3;
    packet.length = int(payload.size());
    std::memcpy(packet.payload.data(), payload.constData(), std::size_t(payload.size()));
    return packet;
}

std::vector<BcspPacket> BcspDecodeAll(const QByteArray& wire, int* badCrcs = nullptr)
{
    BcspDecoder decoder;
    std::vector<BcspPacket> packets;
    BcspPacket packet;
    for (char byte : wire) {
        const BcspDecoder::Result result = decoder.Feed(quint8(byte), packet);
        if (result == BcspDecoder::Result::Packet)
            packets.push_back(packet);
        if (result == BcspDecoder::Result::BadCrc && badCrcs)
            ++*badCrcs;
    }
    return packets;
}

TEST(BcspCodec, TheCrcIsTheReflectedCcittOneSentBitReversed)
{
    const QByteArray check("123456789");
    const quint16 crc = Bcsp::Crc(reinterpret_cast<const quint8*>(check.constData()), 9);
    EXPECT_EQ(crc, 0x6F91);
    EXPECT_EQ(Bcsp::CrcOnWire(crc), 0x89F6);
    EXPECT_EQ(Bcsp::BitReverse(0x0001), 0x8000);
}

TEST(BcspCodec, AFrameCarriesItsHeaderCheckAndEscapes)
{
    // An acknowledgement: unreliable, with CRC, channel 0, ack 4, no payload.
    BcspPacket ack;
    ack.ack = 4;
    const QByteArray frame = BcspFrameOf(ack);
    ASSERT_EQ(frame.size(), 8);
    const quint16 crc = Bcsp::CrcOnWire(Bcsp::Crc(reinterpret_cast<const quint8*>("\x60\x00\x00\x9f"), 4));
    EXPECT_EQ(frame, QByteArray::fromHex("c06000009f") + char(crc >> 8) + char(crc & 0xFF) + char(0xC0));
    ASSERT_EQ(BcspDecodeAll(frame).size(), 1u);
    EXPECT_EQ(BcspDecodeAll(frame)[0].ack, 4);

    // 0xC0 and 0xDB inside the payload are escaped and come back.
    const QByteArray payload = QByteArray::fromHex("00c0db01");
    const QByteArray escaped = BcspFrameOf(BcspPacketWith(payload));
    EXPECT_TRUE(escaped.contains(QByteArray::fromHex("dbdc")));
    EXPECT_TRUE(escaped.contains(QByteArray::fromHex("dbdd")));
    const std::vector<BcspPacket> decoded = BcspDecodeAll(escaped);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(decoded[0].payload.data()), decoded[0].length), payload);
    EXPECT_EQ(decoded[0].seq, 5);
    EXPECT_EQ(decoded[0].ack, 3);
    EXPECT_EQ(decoded[0].channel, 12);
    EXPECT_TRUE(decoded[0].reliable);
}

TEST(BcspCodec, DamagedFramesAreDropped)
{
    const QByteArray good = BcspFrameOf(BcspPacketWith("abc"));
    QByteArray badCrc = good;
    badCrc[badCrc.size() - 2] = char(badCrc[badCrc.size() - 2] ^ 1);
    QByteArray badHeader = good;
    badHeader[4] = char(badHeader[4] ^ 1);
    int badCrcs = 0;
    EXPECT_TRUE(BcspDecodeAll(badCrc, &badCrcs).empty());
    EXPECT_EQ(badCrcs, 1);
    EXPECT_TRUE(BcspDecodeAll(badHeader).empty());
    // Bytes before a frame, and a frame after a damaged one, do no harm.
    EXPECT_EQ(BcspDecodeAll("noise" + badHeader + good).size(), 1u);
}

TEST(BcspCodec, PayloadsOverTheLimitAreRefusedBothWays)
{
    BcspPacket packet;
    packet.length = BcspPacket::kMaxPayload + 1;
    std::vector<quint8> frame;
    EXPECT_FALSE(Bcsp::EncodeFrame(packet, frame));
    // A header announcing 4095 bytes is dropped before any payload is kept.
    QByteArray header = QByteArray::fromHex("40ffff");
    header.append(char(~(0x40 + 0xFF + 0xFF)));
    EXPECT_TRUE(BcspDecodeAll(char(0xC0) + header + QByteArray(5000, 'x') + char(0xC0)).empty());
}

}  // namespace

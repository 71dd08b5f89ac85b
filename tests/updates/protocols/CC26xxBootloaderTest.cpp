#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstring>
#include <vector>

#include "hardware/wired/usb/UsbDriver.h"
#include "support/LogCapture.h"
#include "updates/protocols/CC26xxBootloader.h"

namespace {

// Keeps the packets sent and answers each response read with the next of
// its scripted answers.
class PacketRecorder final : public UsbDriver {
public:
    bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                          int length) override
    {
        sent.push_back({request, value, index, QByteArray(static_cast<const char*>(data), length)});
        return !failSend;
    }
    bool VendorRequestIn(std::uint8_t request, std::uint16_t, std::uint16_t index, void* buffer, int length,
                         int* actual) override
    {
        if (request != 0xFB || index != 0x3200 || answers.empty())
            return false;
        const QByteArray answer = answers.front();
        answers.erase(answers.begin());
        const int count = std::min(length, int(answer.size()));
        std::memcpy(buffer, answer.constData(), std::size_t(count));
        *actual = count;
        return true;
    }

    struct Sent {
        std::uint8_t request;
        std::uint16_t value;
        std::uint16_t index;
        QByteArray bytes;
    };
    std::vector<Sent> sent;
    std::vector<QByteArray> answers;
    bool failSend = false;
};

TEST(CC26xxBootloader, FramesEachCommandWithItsSizeAndChecksum)
{
    PacketRecorder usb;
    CC26xxBootloader loader(&usb);
    const quint8 data[] = {1, 2, 3};
    ASSERT_TRUE(loader.AutoBaud());
    ASSERT_TRUE(loader.Ping());
    ASSERT_TRUE(loader.Download(0x00012345, 0x21000));
    ASSERT_TRUE(loader.SendData(data, 3));
    ASSERT_TRUE(loader.BankErase());
    const QByteArray expected[] = {
        QByteArray::fromHex("5555"),
        QByteArray::fromHex("032020"),
        // 0x21 + 0x01 + 0x23 + 0x45 + 0x02 + 0x10 = 0x9C
        QByteArray::fromHex("0b9c210001234500021000"),
        QByteArray::fromHex("062a24010203"),
        QByteArray::fromHex("032c2c"),
    };
    ASSERT_EQ(usb.sent.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(usb.sent[i].bytes, expected[i]) << i;
        EXPECT_EQ(usb.sent[i].request, 0xFB);
        EXPECT_EQ(usb.sent[i].index, 0x3200);
        EXPECT_EQ(usb.sent[i].value, 0);
    }
    EXPECT_EQ(loader.GetReceived(), 0);
}

TEST(CC26xxBootloader, ReadsStatusAndChipIdOnlyAsFarAsTheyArrived)
{
    PacketRecorder usb;
    CC26xxBootloader loader(&usb);
    usb.answers = {QByteArray::fromHex("034040"), QByteArray::fromHex("06021002f000"), QByteArray::fromHex("03"),
                   QByteArray::fromHex("031010"), QByteArray::fromHex("0410")};
    EXPECT_EQ(loader.GetStatus(), 0x40u);
    EXPECT_EQ(usb.sent.back().bytes, QByteArray::fromHex("032323"));
    EXPECT_EQ(usb.sent.back().value, 1);
    EXPECT_EQ(loader.GetChipId(), 0x1002F000u);
    EXPECT_EQ(loader.GetReceived(), 6);
    // One byte passes the checksum test but holds no status.
    EXPECT_EQ(loader.GetStatus(), CC26xxBootloader::kNoStatus);
    EXPECT_EQ(loader.GetReceived(), 1);
    // A status frame is too short for an id; two bytes hold none either.
    EXPECT_EQ(loader.GetChipId(), 0u);
    EXPECT_EQ(loader.GetChipId(), 0u);
}

TEST(CC26xxBootloader, FailuresAreLoggedAndAnswerNothing)
{
    TestSupport::LogCapture log;
    CC26xxBootloader unconnected(nullptr);
    EXPECT_FALSE(unconnected.Ping());
    EXPECT_TRUE(log.Contains(QStringLiteral("CC26xxBootloader::DoCmd: No driver specified")));

    PacketRecorder usb;
    CC26xxBootloader loader(&usb);
    usb.answers = {QByteArray::fromHex("034041")};
    EXPECT_EQ(loader.GetStatus(), CC26xxBootloader::kNoStatus);
    EXPECT_TRUE(log.Contains(QStringLiteral("CC26xxBootloader::DoCmd: Checksum failed: 0041/0040")));
    EXPECT_EQ(loader.GetStatus(), CC26xxBootloader::kNoStatus);
    EXPECT_TRUE(log.Contains(QStringLiteral("CC26xxBootloader::DoCmd: Failed to read response")));
    usb.failSend = true;
    EXPECT_FALSE(loader.BankErase());
    EXPECT_TRUE(log.Contains(QStringLiteral("CC26xxBootloader::DoCmd: Failed to send request")));
}

TEST(CC26xxBootloader, DataPiecesAreAtMost252Bytes)
{
    PacketRecorder usb;
    CC26xxBootloader loader(&usb);
    const QByteArray data(253, '\x11');
    const auto* bytes = reinterpret_cast<const quint8*>(data.constData());
    EXPECT_FALSE(loader.SendData(bytes, 253));
    EXPECT_TRUE(usb.sent.empty());
    ASSERT_TRUE(loader.SendData(bytes, 252));
    ASSERT_EQ(usb.sent.size(), 1u);
    EXPECT_EQ(usb.sent[0].bytes.size(), 255);
    EXPECT_EQ(quint8(usb.sent[0].bytes[0]), 255);
    // 0x24 + 252 * 0x11 = 0x24 + 0x10BC = 0x10E0.
    EXPECT_EQ(quint8(usb.sent[0].bytes[1]), 0xE0);
}

}  // namespace

/*
 * Checks how the driver clocks JTAG pins through the sensor, one bit at a time and in long shifts.
 * Replies are scripted on the simulated sensor, then the recorded packets and the captured TDO
 * bits are compared byte for byte.
 */
#include "hardware/bluetooth/protocol/SensorLinkFixture.h"

#include <vector>

namespace BleProtocolTest {
namespace {

class QuarvoBLEDriverJtag : public SensorLinkTest {
protected:
    void SetUp() override { AttachDriver(); }
};

TEST_F(QuarvoBLEDriverJtag, OneClockSendsThePinsAsBitsAndReadsTdoFromTheFirstAnswerByte)
{
    struct Case {
        bool tms;
        bool tdi;
        std::vector<quint8> answer;
        // TMS is bit 0 and TDI is bit 1, so both high give 0x03.
        quint8 sent;
        bool tdo;
    };
    // The 0x80 row shows that a non-zero byte reads as high even with bit 0 clear.
    const Case cases[] = {
        {true, false, Bytes({1}), 0x01, true},
        {false, true, Bytes({0}), 0x02, false},
        {true, true, Bytes({0x80}), 0x03, true},
        // An empty answer captures nothing.
        {false, false, {}, 0x00, false},
    };
    for (const Case& test : cases) {
        sensor.SetReply(SensorCommand::SendJtagBit, {0, test.answer});
        // Starts opposite to the expected value, so an output left unwritten is noticed.
        bool tdo = !test.tdo;
        EXPECT_TRUE(driver.JtagIo(test.tms, test.tdi, tdo));
        sensor.WaitUntilIdle();
        EXPECT_EQ(LastCommand().code, 87);
        EXPECT_EQ(LastCommand().payload, Bytes({test.sent}));
        EXPECT_EQ(tdo, test.tdo);
    }
    // A failed exchange must also clear the caller's bit, which is set beforehand to prove it.
    sensor.SetReply(SensorCommand::SendJtagBit, {4, {}});
    bool tdo = true;
    EXPECT_FALSE(driver.JtagIo(true, true, tdo));
    EXPECT_FALSE(tdo);
}

// 100 bits go as 64 and 36; each packet's captured bits land at their own
// place in the TDO string, and the last byte's bits past the hundredth keep
// what the caller had there.
TEST_F(QuarvoBLEDriverJtag, AShiftGoesIn64BitPacketsAndCollectsTheCapturedBits)
{
    // 100 bits need 13 bytes, the last one only half used.
    std::vector<quint8> tms(13);
    std::vector<quint8> tdi(13);
    for (int i = 0; i < 13; ++i) {
        tms[std::size_t(i)] = quint8(i + 1);
        tdi[std::size_t(i)] = quint8(0xF0 | i);
    }
    sensor.SetReply(SensorCommand::SendJtagBits, {0, Bytes({0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8})});
    // The fourteenth byte is a guard that the shift must not touch.
    std::vector<quint8> tdo(14, 0xF0);

    EXPECT_TRUE(driver.JtagShift(100, tms.data(), tdi.data(), tdo.data()));
    sensor.WaitUntilIdle();

    const auto sent = CommandsOf(88);
    ASSERT_EQ(sent.size(), 2u);
    std::vector<quint8> first{64};
    first.insert(first.end(), tms.begin(), tms.begin() + 8);
    first.insert(first.end(), tdi.begin(), tdi.begin() + 8);
    EXPECT_EQ(sent[0].payload, first);
    // The remaining 36 bits take 5 bytes per pin. Each group is padded to 8 with zeros, so both
    // packets are 17 bytes long.
    std::vector<quint8> second{36};
    second.insert(second.end(), tms.begin() + 8, tms.end());
    second.insert(second.end(), 3, 0);
    second.insert(second.end(), tdi.begin() + 8, tdi.end());
    second.insert(second.end(), 3, 0);
    EXPECT_EQ(sent[1].payload, second);
    // The same reply serves both packets, so the bytes start over at index 8. In byte 12 the low
    // four bits come from 0xA5 and the high four stay F, giving 0xF5.
    EXPECT_EQ(tdo, (std::vector<quint8>{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA1, 0xA2, 0xA3, 0xA4, 0xF5,
                                        0xF0}));
}

TEST_F(QuarvoBLEDriverJtag, AFailedPacketEndsTheShift)
{
    // 128 bits would need two packets; only one may be sent.
    const std::vector<quint8> bits(16, 0xFF);
    sensor.SetReply(SensorCommand::SendJtagBits, {2, {}});
    EXPECT_FALSE(driver.JtagShift(128, bits.data(), bits.data(), nullptr));
    sensor.WaitUntilIdle();
    EXPECT_EQ(CommandsOf(88).size(), 1u);
    EXPECT_FALSE(driver.JtagShift(0, bits.data(), bits.data(), nullptr));
}

}  // namespace
}  // namespace BleProtocolTest

// Bursts to and from a simulated sensor's burst RAM, the copies between
// burst RAM and its storage, and what a burst packet may do to the host.
#include "hardware/bluetooth/protocol/SensorLinkFixture.h"

#include <numeric>

namespace BleProtocolTest {
namespace {

using Sim::BurstFaults;
using Sim::SimulatedDeviceMemory;

// Used both as the tag under which the simulated sensor stores a record and as the address
// argument of TransferBurstRam, so the two refer to the same record.
constexpr int RecordTag = 12;

// Byte i is i * 31 + seed, cut to eight bits: 7, 38, 69, 100 and so on. As 31 is odd, no value
// repeats within 256 bytes, so a packet stored at the wrong place in such a block shows up in the
// comparison.
std::vector<quint8> Pattern(int size, int seed = 7)
{
    std::vector<quint8> bytes(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[size_t(i)] = quint8(i * 31 + seed);
    return bytes;
}

TEST(BurstLayoutTest, ChunkFollowsThePacketSizeAndBlocksStayWithinThirtyTwoPackets)
{
    struct Case {
        int packetSize;
        int chunk;
    };
    // A packet loses two bytes to its header, so 21 leaves 19 and 66 leaves 64. Sizes of 20 and
    // below give 16, and sizes above 130 stay at 128.
    for (const Case& c : {Case{12, 16}, Case{20, 16}, Case{21, 19}, Case{66, 64}, Case{130, 128}, Case{131, 128},
                          Case{140, 128}}) {
        EXPECT_EQ(BurstLayout::ChunkFor(c.packetSize), c.chunk) << c.packetSize;
    }
    EXPECT_EQ(BurstLayout::PacketCount(256, 16), 16);
    // 100 bytes make six full packets of 16 and one of 4. An exact multiple such as 256 has a full
    // last packet of 16, not one of 0.
    EXPECT_EQ(BurstLayout::PacketCount(100, 16), 7);
    EXPECT_EQ(BurstLayout::LastPacketBytes(100, 16), 4);
    EXPECT_EQ(BurstLayout::LastPacketBytes(256, 16), 16);
    EXPECT_TRUE(BurstLayout::Fits(512, 16));
    EXPECT_FALSE(BurstLayout::Fits(513, 16));
    // Two limits apply. With 16-byte chunks the 32 packets end at 512 bytes. With 128-byte chunks
    // 1025 bytes would need just nine packets, but the block may not exceed 1024 bytes.
    EXPECT_TRUE(BurstLayout::Fits(1024, 128));
    EXPECT_FALSE(BurstLayout::Fits(1025, 128));
    EXPECT_FALSE(BurstLayout::Fits(0, 16));
    // 32 packets is the edge case: shifting a 32-bit one by 32 is undefined in C++, so the mask
    // cannot come from that plain shift.
    EXPECT_EQ(BurstLayout::FullMask(32), 0xFFFFFFFFu);
    EXPECT_EQ(BurstLayout::FullMask(7), 0x7Fu);
    const quint8 block[] = {0x01, 0x02, 0xFF};
    // The sum 0x01 + 0x02 + 0xFF is 0x0102, and its 16-bit complement is 0xFEFD.
    EXPECT_EQ(BurstLayout::Checksum(block, 3), quint16(~0x0102 & 0xFFFF));
}

// The receive side on its own: what a packet may copy into the buffer.
TEST(BurstTransferTest, CopiesOnlyPacketsThatFitTheBlockAndOnlyDuringTheRead)
{
    // Four bytes longer than the 36-byte block, so a write past the block's end would change a
    // 0xEE. The block splits into packets of 16, 16 and 4, which gives the starting mask 0x7.
    std::vector<quint8> buffer(40, 0xEE);
    BurstTransfer burst;
    burst.BeginRead(buffer.data(), 36, 16);
    const std::vector<quint8> tooLong = [] {
        std::vector<quint8> packet = {0x0A, 0};
        packet.resize(2 + 17, 0x11);
        return packet;
    }();
    burst.OnPacket(tooLong.data(), int(tooLong.size()));
    // Sequence 5 would land at offset 80, far outside a block of three packets.
    std::vector<quint8> beyond = {0x0A, 5, 0x22, 0x22};
    burst.OnPacket(beyond.data(), int(beyond.size()));
    // The last packet holds 4 bytes: a longer one lands nowhere and stays
    // missing.
    std::vector<quint8> longLast = {0x0A, 2, 1, 2, 3, 4, 5};
    burst.OnPacket(longLast.data(), int(longLast.size()));
    EXPECT_EQ(burst.Missing(), 0x7u);
    EXPECT_EQ(buffer, std::vector<quint8>(40, 0xEE));

    std::vector<quint8> last = {0x0A, 0x22, 1, 2, 3, 4};  // sequence 2 in the low five bits
    // 0x22 masked with 0x1F is 2, so the four bytes go to offset 32 and bit 2 leaves the mask,
    // turning 0x7 into 0x3. The fifth byte compared next must still hold its 0xEE.
    burst.OnPacket(last.data(), int(last.size()));
    EXPECT_EQ(burst.Missing(), 0x3u);
    EXPECT_EQ(std::vector<quint8>(buffer.begin() + 32, buffer.begin() + 37), Bytes({1, 2, 3, 4, 0xEE}));

    // The done packet of a read leaves the host's mask alone.
    const std::vector<quint8> done = {0x0B, 0, 0, 0, 0, 0x34, 0x12};
    // A done packet needs seven bytes: the code, four mask bytes and a checksum with its low byte
    // first, here 0x1234. Six bytes are not accepted. The zero mask in the packet must not be
    // taken to mean that nothing is missing.
    EXPECT_FALSE(burst.OnPacket(done.data(), 6));
    EXPECT_TRUE(burst.OnPacket(done.data(), 7));
    EXPECT_EQ(burst.Missing(), 0x3u);
    EXPECT_EQ(burst.DeviceChecksum(), 0x1234);

    burst.End();
    std::vector<quint8> late = {0x0A, 0, 9, 9, 9};
    burst.OnPacket(late.data(), int(late.size()));
    EXPECT_EQ(buffer[0], 0xEE);
    // The same seven bytes that were accepted during the read are turned down once End has been
    // called.
    EXPECT_FALSE(burst.OnPacket(done.data(), 7));
}

class QuarvoBLEDriverBursts : public SensorLinkTest {
protected:
    // Tests that change the device's packet sizes call AttachDriver a second time, so that the
    // driver works with the new sizes.
    void SetUp() override { AttachDriver(); }

    void StoreRecord(const std::vector<quint8>& bytes) { sensor.SetNvr(RecordTag, bytes); }
    // The fields are, in order, the packets lost on the way to the host, the packets lost on the
    // way to the device, how often the latter are lost (-1 for no end), a wrong checksum, and a
    // done answer that is held back.
    void SetFaults(BurstFaults faults)
    {
        sensor.WithMemory([&](SimulatedDeviceMemory& memory) { memory.SetBurstFaults(faults); });
    }
    int CountCommands(int code) const
    {
        const auto commands = sensor.Commands();
        return int(std::count_if(commands.begin(), commands.end(), [code](const auto& c) { return c.code == code; }));
    }
    // Copies the bytes out inside the callback, because the simulated memory is handed out for the
    // length of that call.
    std::vector<quint8> BurstRam(int length)
    {
        std::vector<quint8> bytes;
        sensor.WithMemory([&](SimulatedDeviceMemory& memory) { bytes = memory.BurstRam(length); });
        return bytes;
    }

    TestSupport::LogCapture log;
};

TEST_F(QuarvoBLEDriverBursts, ReadsARecordThroughBurstRamInSixteenBytePackets)
{
    const std::vector<quint8> record = Pattern(256);
    StoreRecord(record);
    int stored = 0;
    ASSERT_TRUE(driver.TransferBurstRam(true, SimulatedDeviceMemory::RecordLocation, RecordTag, 256, &stored));
    EXPECT_EQ(stored, 256);
    // The tag fills four bytes and the length two, low byte first, so 256 is sent as 0, 1.
    EXPECT_EQ(LastCommand().payload, Bytes({0x83, RecordTag, 0, 0, 0, 0, 1}));

    std::vector<quint8> buffer(256);
    ASSERT_TRUE(driver.BurstRead(buffer.data(), 256));
    EXPECT_EQ(buffer, record);
    EXPECT_EQ(LastCommand().code, SensorCommand::StartBurstXfer);
    // 1 stands for a read, followed by the length 0x0100 with its low byte first and the chunk
    // size of 16. A write sends 0 in the first place.
    EXPECT_EQ(LastCommand().payload, Bytes({1, 0x00, 0x01, 16}));
}

TEST_F(QuarvoBLEDriverBursts, LargePacketsReadAKilobyteInEightPackets)
{
    sensor.SetLargePackets(true);
    AttachDriver();
    ASSERT_EQ(driver.GetRecvPacketSize(), 140);
    const std::vector<quint8> record = Pattern(1024, 3);
    StoreRecord(record);
    ASSERT_TRUE(driver.TransferBurstRam(true, SimulatedDeviceMemory::RecordLocation, RecordTag, 1024, nullptr));
    std::vector<quint8> buffer(1024);
    ASSERT_TRUE(driver.BurstRead(buffer.data(), 1024));
    EXPECT_EQ(buffer, record);
    EXPECT_EQ(LastCommand().payload, Bytes({1, 0x00, 0x04, 128}));
}

TEST_F(QuarvoBLEDriverBursts, WritesAHundredBytesInSevenPacketsAndStoresThem)
{
    const std::vector<quint8> data = Pattern(100);
    ASSERT_TRUE(driver.BurstWrite(data.data(), 100));
    const auto commands = CommandsSinceAttach();
    // One start, seven data packets and one done make nine commands. The assertion protects the
    // indexing up to 8 below.
    ASSERT_GE(commands.size(), 9u);
    EXPECT_EQ(commands[0].code, SensorCommand::StartBurstXfer);
    EXPECT_EQ(commands[0].payload, Bytes({0, 100, 0, 16}));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(commands[size_t(1 + i)].code, SensorCommand::WriteBurstData);
        EXPECT_EQ(commands[size_t(1 + i)].payload[0], i);
        // A data command carries its sequence number before the data: 1 + 16 bytes for the first
        // six packets and 1 + 4 for the last.
        EXPECT_EQ(commands[size_t(1 + i)].payload.size(), i < 6 ? 17u : 5u) << i;
    }
    EXPECT_EQ(commands[8].code, SensorCommand::BurstDataDone);
    EXPECT_EQ(commands[8].payload, Bytes({0, 0, 0, 0}));
    EXPECT_EQ(BurstRam(100), data);

    ASSERT_TRUE(driver.TransferBurstRam(false, SimulatedDeviceMemory::RecordLocation, RecordTag, 100, nullptr));
    EXPECT_EQ(sensor.GetNvr(RecordTag), data);
}

TEST_F(QuarvoBLEDriverBursts, WriteResendsOnlyThePacketsTheDeviceMissed)
{
    SetFaults({{}, {2, 5}, 1, false, false});
    const std::vector<quint8> data = Pattern(100);
    ASSERT_TRUE(driver.BurstWrite(data.data(), 100));
    // Bits 2 and 5 make 0x24, and seven packets make a full mask of 0x7f. The loss happens once,
    // so the second pass sends just those two and completes the block.
    EXPECT_EQ(log.Count("Not all burst packets made it to the device.  Retrying: 0x00000024/0000007f"), 1);
    const auto commands = CommandsSinceAttach();
    std::vector<int> written;
    for (const auto& command : commands)
        if (command.code == SensorCommand::WriteBurstData)
            written.push_back(command.payload[0]);
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 2, 5}));
    EXPECT_EQ(BurstRam(100), data);
}

TEST_F(QuarvoBLEDriverBursts, WriteGivesUpAfterFivePassesWithPacketsMissing)
{
    SetFaults({{}, {6}, -1, false, false});
    const std::vector<quint8> data = Pattern(100);
    EXPECT_FALSE(driver.BurstWrite(data.data(), 100));
    EXPECT_EQ(log.Count("Not all burst packets made it to the device.  Retrying: 0x00000040/0000007f"), 5);
    // The first pass sends seven packets and the four after it resend packet 6 alone. All five
    // passes end with bit 6 missing, hence five log lines.
    EXPECT_EQ(CountCommands(SensorCommand::WriteBurstData), 7 + 4);
}

// Retries repair missing packets, not a wrong sum. With a full mask there is nothing to resend, so
// the write ends after seven data packets and a single done request.
TEST_F(QuarvoBLEDriverBursts, GoodMaskWithAWrongChecksumFailsAtOnce)
{
    SetFaults({{}, {}, 0, true, false});
    const std::vector<quint8> data = Pattern(100);
    EXPECT_FALSE(driver.BurstWrite(data.data(), 100));
    const quint16 checksum = BurstLayout::Checksum(data.data(), 100);
    EXPECT_EQ(log.Count(QString::asprintf("Failed write burst transfer due to checksum failure: %04x/%04x",
                                          unsigned(quint16(checksum + 1)), unsigned(checksum))),
              1);
    EXPECT_EQ(CountCommands(SensorCommand::WriteBurstData), 7);
    EXPECT_EQ(CountCommands(SensorCommand::BurstDataDone), 1);
}

TEST_F(QuarvoBLEDriverBursts, WriteAsksThreeTimesForADoneThatNeverComes)
{
    SetFaults({{}, {}, 0, false, true});
    const std::vector<quint8> data = Pattern(20);
    EXPECT_FALSE(driver.BurstWrite(data.data(), 20));
    EXPECT_EQ(CountCommands(SensorCommand::BurstDataDone), 3);
    EXPECT_EQ(log.Count("Failed write burst transfer due to DONE request not being received"), 1);
}

TEST_F(QuarvoBLEDriverBursts, ReadMissingTwoPacketsRetriesFivePassesAndFails)
{
    StoreRecord(Pattern(256));
    ASSERT_TRUE(driver.TransferBurstRam(true, SimulatedDeviceMemory::RecordLocation, RecordTag, 256, nullptr));
    SetFaults({{2, 5}, {}, 0, false, false});
    std::vector<quint8> buffer(256);
    EXPECT_FALSE(driver.BurstRead(buffer.data(), 256));
    EXPECT_EQ(log.Count("Not all burst packets made it from the device.  Retrying: 0x00000024/0000ffff"), 5);
    // The first pass is set off by the start command, and the four passes that follow are each
    // requested with a done command.
    EXPECT_EQ(CountCommands(SensorCommand::BurstDataDone), 4);
}

// The device's packets come after the host gave up: the caller's buffer,
// which may be gone by then, is not written.
TEST_F(QuarvoBLEDriverBursts, PacketsAfterAReadTimedOutTouchNothing)
{
    SetFaults({{}, {}, 0, false, true});
    std::vector<quint8> buffer(64, 0x5A);
    EXPECT_FALSE(driver.BurstRead(buffer.data(), 64));
    EXPECT_EQ(log.Count("Failed read burst transfer due to DONE request not being received"), 1);
    // The failed read may already have filled the buffer, so it is reset here. A change after this
    // point can come from the late packets alone.
    buffer.assign(64, 0x5A);
    sensor.SendEvent(0, Bytes({0x0A, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    sensor.SendEvent(0, Bytes({0x0B, 0, 0, 0, 0, 0, 0}));
    sensor.WaitUntilIdle();
    EXPECT_EQ(buffer, std::vector<quint8>(64, 0x5A));

    // The next transfer starts clean.
    SetFaults({});
    StoreRecord(Pattern(64));
    ASSERT_TRUE(driver.TransferBurstRam(true, SimulatedDeviceMemory::RecordLocation, RecordTag, 64, nullptr));
    ASSERT_TRUE(driver.BurstRead(buffer.data(), 64));
    EXPECT_EQ(buffer, Pattern(64));
}

TEST_F(QuarvoBLEDriverBursts, RefusesBlocksOutsideTheBurstLimitsWithoutSending)
{
    const size_t before = sensor.Commands().size();
    // Larger than the longest length tried, so a block that was wrongly accepted would fail the
    // checks without running past the buffer.
    std::vector<quint8> buffer(1100);
    EXPECT_FALSE(driver.BurstRead(nullptr, 16));
    EXPECT_FALSE(driver.BurstRead(buffer.data(), 0));
    EXPECT_FALSE(driver.BurstRead(buffer.data(), 1025));
    // Thirty-three packets of sixteen bytes.
    EXPECT_FALSE(driver.BurstRead(buffer.data(), 513));
    EXPECT_FALSE(driver.BurstWrite(nullptr, 16));
    EXPECT_FALSE(driver.BurstWrite(buffer.data(), 513));
    // A command still on its way has to arrive before the counts are compared, or a wrongly sent
    // one could go unnoticed.
    sensor.WaitUntilIdle();
    EXPECT_EQ(sensor.Commands().size(), before);
}

TEST_F(QuarvoBLEDriverBursts, StartThatDoesNotGoOutFails)
{
    link.refuseWrites = true;
    const std::vector<quint8> data = Pattern(20);
    std::vector<quint8> buffer(20);
    EXPECT_FALSE(driver.BurstWrite(data.data(), 20));
    EXPECT_FALSE(driver.BurstRead(buffer.data(), 20));
    EXPECT_EQ(log.Count("Failed to start burst write transfer"), 1);
    EXPECT_EQ(log.Count("Failed to start burst read transfer"), 1);
}

TEST_F(QuarvoBLEDriverBursts, EraseAndTransferSendTheirFieldsAndLogErrorAnswers)
{
    ASSERT_TRUE(driver.EraseFlash(0x22000, 4096, 0));
    EXPECT_EQ(LastCommand().code, SensorCommand::EraseFlash);
    // The address 0x22000 goes out in four bytes, low byte first, then the length 4096 as 0x00,
    // 0x10, then the last argument.
    EXPECT_EQ(LastCommand().payload, Bytes({0x00, 0x20, 0x02, 0x00, 0x00, 0x10, 0}));
    sensor.WithMemory([](SimulatedDeviceMemory& memory) {
        EXPECT_EQ(memory.Erases(), (std::vector<SimulatedDeviceMemory::Erase>{{0x22000, 4096, 0}}));
    });

    const std::vector<quint8> data = Pattern(48);
    ASSERT_TRUE(driver.BurstWrite(data.data(), 48));
    ASSERT_TRUE(driver.TransferBurstRam(false, SimulatedDeviceMemory::FlashLocation, 0x22010, 48, nullptr));
    EXPECT_EQ(LastCommand().payload, Bytes({0x01, 0x10, 0x20, 0x02, 0x00, 48, 0}));
    sensor.WithMemory([&](SimulatedDeviceMemory& memory) { EXPECT_EQ(memory.FlashBytes(0x22010, 48), data); });

    sensor.SetReply(SensorCommand::EraseFlash, {4, {}});
    // The error answer still carries a length of 16. The driver must not pass it on: result goes
    // from -1 to 0.
    sensor.SetReply(SensorCommand::XferBurstRam, {6, {0x10, 0x00}});
    int result = -1;
    EXPECT_FALSE(driver.EraseFlash(0x23000, 4096, 0));
    EXPECT_FALSE(driver.TransferBurstRam(true, 3, 28, 8, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.Count("Error 4 erasing flash"), 1);
    EXPECT_EQ(log.Count("Error 6 reading flash into RAM"), 1);
}

TEST_F(QuarvoBLEDriverBursts, BlockSizeGrowsOnlyWithTheLargerRadioPackets)
{
    EXPECT_EQ(driver.GetMaxBurstSize(true), 256);
    EXPECT_EQ(driver.GetMaxBurstSize(false), 256);
    // The device sends 40-byte packets and takes 70-byte ones.
    sensor.SetConnectionInfo({0, 0x40, 0xE2, 0x01, 40, 70, 24, 0, 0xE8, 0x03});
    AttachDriver();
    // Reading depends on the 40-byte packets the device sends, writing on the 70-byte ones it
    // takes, so the two directions reach different block sizes on the same link.
    EXPECT_EQ(driver.GetMaxBurstSize(true), 512);
    EXPECT_EQ(driver.GetMaxBurstSize(false), 1024);
    sensor.SetLargePackets(true);
    AttachDriver();
    EXPECT_EQ(driver.GetMaxBurstSize(true), 1024);
}

}  // namespace
}  // namespace BleProtocolTest

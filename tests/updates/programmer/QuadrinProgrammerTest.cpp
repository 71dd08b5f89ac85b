#include "updates/programmer/ProgrammerFixture.h"

#include <QtCore/QtEndian>

#include "updates/programmer/ImageStamps.h"

namespace {

// Request codes and the command byte of request 0xFB, as the device sees them.
constexpr std::uint8_t kCommand = 0xFB;
constexpr std::uint8_t kMemory = 0xA0;
constexpr int kExt = 0x03;
constexpr int kRead = 0x04;
constexpr int kProgram = 0x05;
constexpr int kErase = 0x06;
constexpr int kControl = 0x18;

class QuadrinProgrammerLimits : public ProgrammerFixture {};

// Which lengths each operation takes, and that a refused image reaches no
// request at all.
TEST_F(QuadrinProgrammerLimits, LengthsOutsideTheLimitsAreRefusedBeforeAnyRequest)
{
    struct Case {
        const char* name;
        Operation write;
        int length;
        int error;
    };
    const Case cases[] = {
        {"boot loader 256", &QuadrinProgrammer::WriteByBootLoader, 256, 3},
        {"boot loader 257", &QuadrinProgrammer::WriteByBootLoader, 257, 0},
        {"cyacd 256", &QuadrinProgrammer::WriteCyacdRows, 256, 3},
        {"cyacd 257", &QuadrinProgrammer::WriteCyacdRows, 257, 0},
        {"BLE bridge 256", [](QuadrinProgrammer& p) { return p.WriteBleBridgeDeviceFirmware(false); }, 256, 3},
        // Too short to hold its words at 0x400 to 0x40B.
        {"BLE bridge 257", [](QuadrinProgrammer& p) { return p.WriteBleBridgeDeviceFirmware(false); }, 257, 3},
        {"BLE bridge 0x40C", [](QuadrinProgrammer& p) { return p.WriteBleBridgeDeviceFirmware(false); }, 0x40C, 0},
        {"controller RAM 0", &QuadrinProgrammer::LoadControllerRam, 0, 3},
        {"controller RAM 8192", &QuadrinProgrammer::LoadControllerRam, 8192, 0},
        {"controller RAM 8193", &QuadrinProgrammer::LoadControllerRam, 8193, 3},
        {"bridge gen 2 empty", &QuadrinProgrammer::WriteFirmwareToUsbBridge, 0, 3},
        {"bridge gen 2 0x1F00", &QuadrinProgrammer::WriteFirmwareToUsbBridge, 0x1F00, 3},
        {"bridge gen 2 0x1F01", &QuadrinProgrammer::WriteFirmwareToUsbBridge, 0x1F01, 0},
        {"bridge gen 1 empty", &QuadrinProgrammer::WriteFirmwareToUsbBridgeGen1, 0, 3},
        {"bridge gen 1 1", &QuadrinProgrammer::WriteFirmwareToUsbBridgeGen1, 1, 0},
        // Nothing past 0x18000 to write: the copy would spread what memory
        // holds over the configuration.
        {"config 0x18000", &QuadrinProgrammer::WriteAmpbayConfigEeprom, 0x18000, 3},
        {"config 0x18001", &QuadrinProgrammer::WriteAmpbayConfigEeprom, 0x18001, 0},
        {"config 0x2FFFF", &QuadrinProgrammer::WriteAmpbayConfigEeprom, 0x2FFFF, 0},
        {"config 0x30000", &QuadrinProgrammer::WriteAmpbayConfigEeprom, 0x30000, 3},
        {"logger empty", &QuadrinProgrammer::WriteTrevaxoFirmware, 0, 3},
        {"Rk40 0x800", &QuadrinProgrammer::WriteRk40Gen2Firmware, 0x800, 3},
        {"Rk40 0x801", &QuadrinProgrammer::WriteRk40Gen2Firmware, 0x801, 0},
        {"Nx copy empty", &QuadrinProgrammer::CopyNxFirmwareToEeprom, 0, 3},
        {"Nx copy 1", &QuadrinProgrammer::CopyNxFirmwareToEeprom, 1, 0},
    };
    for (const Case& test : cases) {
        rig.device.ClearRequests();
        // The bridges' memory requests reach their flash.
        rig.device.SetMemoryIsFlash(QByteArray(test.name).startsWith("bridge"));
        auto fresh = ProgrammerWith(Pattern(test.length), 0x0F);
        fresh->SetNxDriver(&rig.Nx());
        EXPECT_EQ(test.write(*fresh), test.error == 0) << test.name;
        EXPECT_EQ(fresh->GetError(), test.error) << test.name;
        if (test.error != 0) {
            EXPECT_TRUE(rig.device.Requests().empty()) << test.name;
        }
    }
    EXPECT_TRUE(log.Contains(QStringLiteral("QuadrinProgrammer error #3")));
}

TEST_F(QuadrinProgrammerLimits, EveryOperationNeedsItsLink)
{
    const Operation operations[] = {
        &QuadrinProgrammer::WriteByBootLoader,
        &QuadrinProgrammer::WriteFirmwareToUsbBridge,
        &QuadrinProgrammer::WriteFirmwareToUsbBridgeGen1,
        [](QuadrinProgrammer& p) { return p.WriteBleBridgeDeviceFirmware(true); },
        &QuadrinProgrammer::WriteCyacdRows,
        &QuadrinProgrammer::WriteAmpbayConfigEeprom,
        &QuadrinProgrammer::WriteTrevaxoFirmware,
        &QuadrinProgrammer::LoadControllerRam,
        &QuadrinProgrammer::WriteRk40Gen2Firmware,
        &QuadrinProgrammer::CopyNxFirmwareToEeprom,
    };
    for (const Operation& write : operations) {
        QuadrinProgrammer unlinked(rig.pause);
        ProgressRecorder quiet(unlinked);
        unlinked.SetImageBytes(Pattern(0x19000));
        EXPECT_FALSE(write(unlinked));
        EXPECT_EQ(unlinked.GetError(), 2);
        EXPECT_TRUE(quiet.values.empty());
    }
    EXPECT_TRUE(rig.device.Requests().empty());
    EXPECT_EQ(log.Count(QStringLiteral("QuadrinProgrammer error #2")), 10);
    EXPECT_EQ(log.Count(QStringLiteral("WriteFirmwareToUsbBridge: No driver specified")), 2);
}

class QuadrinProgrammerBootLoader : public ProgrammerFixture {};

TEST_F(QuadrinProgrammerBootLoader, ErasesProgramsAndVerifiesFrom0x3000AndLeavesTheBootLoader)
{
    rig.device.EnterBootLoader();
    programmer.SetImageBytes(Pattern(5000));
    ASSERT_TRUE(programmer.WriteByBootLoader());
    EXPECT_EQ(programmer.GetError(), 0);
    // 5000 bytes pad to 5120: two erase blocks and twenty pages.
    EXPECT_EQ(AddressesOf(kCommand, kErase), Steps(0x3000, 2, 0x1000));
    EXPECT_EQ(AddressesOf(kCommand, kProgram), Steps(0x3000, 20, 0x100));
    EXPECT_EQ(AddressesOf(kCommand, kRead), Steps(0x3000, 20, 0x100));
    const auto requests = rig.device.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().index, 0x1800);
    EXPECT_EQ(requests.back().data, QByteArray(4, '\0'));
    EXPECT_EQ(rig.device.Bytes(Space::Flash, 0x3000, 5120), programmer.GetImage());
    EXPECT_EQ(ImageWord(programmer.GetImage(), 0x44), 5000u);
    EXPECT_FALSE(rig.device.IsInBootLoader());
}

TEST_F(QuadrinProgrammerBootLoader, StampsInPlaceAndReportsEachStep)
{
    programmer.SetImageBytes(QByteArray(257, '\x01'));
    ASSERT_TRUE(programmer.WriteByBootLoader());
    const QByteArray header = rig.device.Bytes(Space::Flash, 0x3040, 8);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.constData()), 0xFFFFFF04u);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.constData() + 4), 257u);
    // One erase block of 4096, pages at 0 and 256 of 512.
    EXPECT_EQ(progress.values, (std::vector<int>{0, 0, 25, 62, 100}));
}

TEST_F(QuadrinProgrammerBootLoader, AFailedRequestStopsAtOnceWithItsCode)
{
    struct Case {
        const char* name;
        int failing;
        int error;
        int programs;
    };
    // Requests: erase, erase, then program and read per page.
    const Case cases[] = {
        {"second erase", 2, 7, 0},
        {"first program", 3, 11, 1},
        {"second read-back", 6, 10, 2},
    };
    for (const Case& test : cases) {
        rig.device.ClearRequests();
        rig.device.EnterBootLoader();
        rig.device.FailRequestNumber(test.failing);
        auto fresh = ProgrammerWith(Pattern(5000));
        EXPECT_FALSE(fresh->WriteByBootLoader()) << test.name;
        EXPECT_EQ(fresh->GetError(), test.error) << test.name;
        EXPECT_EQ(int(rig.device.RequestsOf(kCommand, kProgram).size()), test.programs) << test.name;
        EXPECT_TRUE(rig.device.RequestsOf(kCommand, kControl).empty()) << test.name;
        EXPECT_TRUE(rig.device.IsInBootLoader()) << test.name;
    }
}

TEST_F(QuadrinProgrammerBootLoader, AFlippedReadBackByteFailsTheVerify)
{
    rig.device.FlipReadBack(Space::Flash, 0x3123);
    programmer.SetImageBytes(Pattern(5000));
    EXPECT_FALSE(programmer.WriteByBootLoader());
    EXPECT_EQ(programmer.GetError(), 6);
    EXPECT_EQ(rig.device.RequestsOf(kCommand, kProgram).size(), 2u);
    EXPECT_TRUE(log.Contains(QStringLiteral("QuadrinProgrammer error #6")));
}

class QuadrinProgrammerBridge : public ProgrammerFixture {
protected:
    QuadrinProgrammerBridge()
    {
        rig.device.SetMemoryIsFlash(true);
        rig.device.SetEraseBlockBytes(512);
    }
};

TEST_F(QuadrinProgrammerBridge, SecondGenerationUnlocksErasesPagesAndEndsOnSelectorZero)
{
    programmer.SetImageBytes(Pattern(0x1F88));
    ASSERT_TRUE(programmer.WriteFirmwareToUsbBridge());
    // 0x2000 bytes: 16 erase pages of 512, each read once; 32 pages.
    EXPECT_EQ(AddressesOf(kCommand, kErase), Steps(0xC000, 16, 0x200));
    const auto writes = rig.device.RequestsOf(kMemory);
    int reads = 0;
    int programs = 0;
    for (const auto& sent : writes)
        (sent.in ? reads : programs)++;
    EXPECT_EQ(programs, 32);
    EXPECT_EQ(reads, 16 + 32);
    const auto selects = rig.device.RequestsOf(0xA3);
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects.front().value, 2);
    EXPECT_EQ(selects.back().value, 0);
    EXPECT_EQ(rig.device.Bytes(Space::Flash, 0xC000, 0x2000), programmer.GetImage());
    EXPECT_EQ(ImageWord(programmer.GetImage(), 0x1F84), 0x2000u);
    EXPECT_EQ(ImageWordSum(programmer.GetImage()), 0xFFFFFFFFu);
}

TEST_F(QuadrinProgrammerBridge, AVerifyDifferenceInTheLastPageLogsBothPages)
{
    rig.device.FlipReadBack(Space::Flash, 0xDF10, 1000);
    programmer.SetImageBytes(Pattern(0x1F88));
    EXPECT_FALSE(programmer.WriteFirmwareToUsbBridge());
    EXPECT_EQ(programmer.GetError(), 6);
    EXPECT_TRUE(log.Contains(QStringLiteral("WriteFirmwareToUsbBridge: Verify failed at addr=0000df00")));
    // Two dumps of 256 bytes at 16 a line.
    int dumpLines = 0;
    for (const QString& line : log.Messages())
        dumpLines += line.startsWith(QStringLiteral("0010: ")) ? 1 : 0;
    EXPECT_EQ(dumpLines, 2);
    EXPECT_EQ(rig.device.MemorySelect(), 0);
    EXPECT_TRUE(rig.device.RequestsOf(kCommand, kControl).empty());
}

TEST_F(QuadrinProgrammerBridge, AFailedUnlockSelectsZeroAndErasesNothing)
{
    rig.device.FailRequestNumber(1);
    programmer.SetImageBytes(Pattern(0x1F88));
    EXPECT_FALSE(programmer.WriteFirmwareToUsbBridge());
    EXPECT_EQ(programmer.GetError(), 7);
    EXPECT_TRUE(log.Contains(QStringLiteral("WriteFirmwareToUsbBridge: Failed to unlock for generation 2 firmware")));
    EXPECT_TRUE(rig.device.RequestsOf(kCommand, kErase).empty());
    EXPECT_EQ(rig.device.RequestsOf(0xA3).back().value, 0);
}

TEST_F(QuadrinProgrammerBridge, FirstGenerationErasesBlocksFrom0x2000AndProgramsFlash)
{
    rig.device.SetEraseBlockBytes(0x1000);
    programmer.SetImageBytes(Pattern(0x1100));
    ASSERT_TRUE(programmer.WriteFirmwareToUsbBridgeGen1());
    EXPECT_EQ(AddressesOf(kCommand, kErase), Steps(0x2000, 2, 0x1000));
    EXPECT_EQ(AddressesOf(kCommand, kProgram), Steps(0x2000, 17, 0x100));
    EXPECT_EQ(AddressesOf(kMemory), Steps(0x2000, 17, 0x100));
    EXPECT_TRUE(rig.device.RequestsOf(0xA3).empty());
    EXPECT_EQ(rig.device.Bytes(Space::Flash, 0x2000, 0x1100), programmer.GetImage());
    EXPECT_EQ(ImageWordSum(programmer.GetImage()), 0xFFFFFFFFu);
}

class QuadrinProgrammerBleBridge : public ProgrammerFixture {};

TEST_F(QuadrinProgrammerBleBridge, WritesKilobyteBlocksFrom0x6000WithKeepAliveRequests)
{
    programmer.SetMemorySelect(5);
    programmer.SetImageBytes(Pattern(0x900));
    ASSERT_TRUE(programmer.WriteBleBridgeDeviceFirmware(true));
    // 0x900 pads to 0xC00: three blocks, an empty request around each write
    // and one at the end.
    std::vector<quint32> writes;
    for (const auto& sent : rig.device.RequestsOf(kMemory))
        if (!sent.in)
            writes.push_back(quint32(sent.index) << 16 | sent.value);
    EXPECT_EQ(writes, Steps(0x6000, 3, 0x400));
    EXPECT_EQ(rig.device.RequestsOf(0x00).size(), 7u);
    const auto selects = rig.device.RequestsOf(0xA3);
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects.front().value, 5);
    EXPECT_EQ(selects.back().value, 0);
    EXPECT_EQ(rig.device.Bytes(Space::Memory, 0x6000, 0xC00), programmer.GetImage());
    EXPECT_EQ(ImageWordSum(programmer.GetImage().left(0x900)), 0u);
    EXPECT_EQ(rig.device.RequestsOf(kCommand, kControl).size(), 1u);
}

TEST_F(QuadrinProgrammerBleBridge, AFailureSendsTheEmptyRequestAndSelectsZero)
{
    programmer.SetMemorySelect(5);
    rig.device.FlipReadBack(Space::Memory, 0x6400);
    programmer.SetImageBytes(Pattern(0x900));
    EXPECT_FALSE(programmer.WriteBleBridgeDeviceFirmware(false));
    EXPECT_EQ(programmer.GetError(), 6);
    const auto requests = rig.device.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2].request, 0x00);
    EXPECT_EQ(requests.back().request, 0xA3);
    EXPECT_EQ(requests.back().value, 0);
}

class QuadrinProgrammerCyacd : public ProgrammerFixture {};

TEST_F(QuadrinProgrammerCyacd, RowsFrom96CrossIntoTheNextArrayThenTheDeviceChecks)
{
    const QByteArray image = Pattern(161 * 288);
    programmer.SetImageBytes(image);
    ASSERT_TRUE(programmer.WriteCyacdRows());
    const auto rows = rig.device.CyacdRows();
    ASSERT_EQ(rows.size(), 161u);
    EXPECT_EQ(rows.begin()->first, 96u);
    EXPECT_EQ(rows.begin()->second, image.left(288));
    // Row 256 is row 0 of array 1.
    EXPECT_EQ(rows.rbegin()->first, 1u << 16);
    EXPECT_EQ(rows.rbegin()->second, image.right(288));
    EXPECT_EQ(rig.device.RequestsOf(0xA1).size(), 1u);
    EXPECT_EQ(progress.values.front(), 0);
    EXPECT_EQ(progress.values.back(), 100);
}

TEST_F(QuadrinProgrammerCyacd, ANegativeCheckFailsWithSix)
{
    rig.device.SetCheckResult(0);
    programmer.SetImageBytes(Pattern(2 * 288));
    EXPECT_FALSE(programmer.WriteCyacdRows());
    EXPECT_EQ(programmer.GetError(), 6);
    EXPECT_TRUE(rig.device.RequestsOf(kCommand, kControl).empty());
}

class QuadrinProgrammerConfig : public ProgrammerFixture {};

TEST_F(QuadrinProgrammerConfig, WritesThePartFrom0x18000AndOrdersTheCopy)
{
    const QByteArray image = Pattern(0x18000 + 5000);
    programmer.SetImageBytes(image);
    ASSERT_TRUE(programmer.WriteAmpbayConfigEeprom());
    EXPECT_EQ(AddressesOf(kCommand, kExt), (std::vector<quint32>{0x18000, 0x18000, 0x19000, 0x19000}));
    EXPECT_EQ(rig.device.Bytes(Space::External, 0x18000, 5000), image.mid(0x18000));
    // The device copied its 0x18000 bytes from 0x18000 to 0x100000.
    EXPECT_EQ(rig.device.Bytes(Space::External, 0x100000, 5000), image.mid(0x18000));
    const auto windows = rig.device.RequestsOf(kCommand, 0x11);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front().data, QByteArray::fromHex("000010000080010000800100"));
    EXPECT_EQ(progress.values, (std::vector<int>{0, 77, 100}));
}

TEST_F(QuadrinProgrammerConfig, AFailedCopyRequestIsAFailure)
{
    programmer.SetImageBytes(Pattern(0x18000 + 16));
    // Write, read-back, then the copy.
    rig.device.FailRequestNumber(3);
    EXPECT_FALSE(programmer.WriteAmpbayConfigEeprom());
    EXPECT_EQ(programmer.GetError(), 7);
}

class QuadrinProgrammerLogger : public ProgrammerFixture {
protected:
    QuadrinProgrammerLogger() : ProgrammerFixture(3) {}
};

TEST_F(QuadrinProgrammerLogger, ProgramsTheBanksOfTheMaskAndSkipsBankTwoUnread)
{
    rig.device.Put(Space::External, 0x1C000, QByteArray(0x4000, '\x33'));
    programmer.SetImageBytes(Pattern(0x10000), 0x0B);
    ASSERT_TRUE(programmer.WriteTrevaxoFirmware());
    std::vector<quint32> programmed = Steps(0x0000, 8, 0x1000);
    for (quint32 address : Steps(0xC000, 4, 0x1000))
        programmed.push_back(address);
    EXPECT_EQ(AddressesOf(kCommand, kProgram), programmed);
    for (quint32 address : AddressesOf(kCommand, kRead))
        EXPECT_TRUE(address < 0x8000 || address >= 0xC000) << address;
    EXPECT_EQ(rig.device.Bytes(Space::Flash, 0x8000, 0x4000), QByteArray(0x4000, '\xFF'));
    EXPECT_EQ(rig.device.Bytes(Space::Flash, 0xC000, 0x4000), Pattern(0x10000).mid(0xC000));
    EXPECT_EQ(rig.device.Bytes(Space::External, 0x1C000, 0x4000), QByteArray(0x4000, '\0'));
    const auto texts = rig.device.DisplayTexts();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts.front(), QByteArray("Erasing"));
    EXPECT_EQ(texts[1], QByteArray("0%  "));
    EXPECT_EQ(texts[2], QByteArray("Program"));
    EXPECT_EQ(texts[texts.size() - 2], QByteArray("Success!"));
    EXPECT_EQ(texts.back(), QByteArray("     "));
    EXPECT_EQ(progress.values.front(), 0);
    EXPECT_EQ(progress.values[1], 5);
    EXPECT_EQ(progress.values[2], 25);
}

// Bytes past the eighth bank could never be written into the erased flash:
// such an image is refused before anything is erased.
TEST_F(QuadrinProgrammerLogger, AnImagePastTheMaskedBanksIsRefusedBeforeTheErase)
{
    programmer.SetImageBytes(Pattern(0x20001), 0xFF);
    EXPECT_FALSE(programmer.WriteTrevaxoFirmware());
    EXPECT_EQ(programmer.GetError(), 3);
    EXPECT_TRUE(rig.device.DisplayTexts().empty());
    EXPECT_TRUE(rig.device.RequestsOf(kCommand, kProgram).empty());
}

TEST_F(QuadrinProgrammerLogger, AnEraseThatNeverShowsTimesOutAfterFortyPolls)
{
    rig.device.FlipReadBack(Space::Flash, 0, 1000);
    programmer.SetImageBytes(Pattern(0x1000), 0x01);
    const std::int64_t before = rig.clock.Nanoseconds();
    EXPECT_FALSE(programmer.WriteTrevaxoFirmware());
    EXPECT_EQ(programmer.GetError(), 8);
    EXPECT_EQ(rig.pause.pauses, std::vector<int>(40, 500));
    EXPECT_EQ(rig.clock.Nanoseconds() - before, 20'000'000'000);
    EXPECT_EQ(rig.device.RequestsOf(kCommand, kRead).size(), 80u);
    EXPECT_EQ(rig.device.DisplayTexts()[40], QByteArray("278%  "));
}

TEST_F(QuadrinProgrammerLogger, ABlockThatIsNotBlankIsNotProgrammed)
{
    programmer.SetImageBytes(Pattern(0x2000), 0x01);
    // The blank check of the second block reads it first.
    rig.device.FlipReadBack(Space::Flash, 0x1800);
    EXPECT_FALSE(programmer.WriteTrevaxoFirmware());
    EXPECT_EQ(programmer.GetError(), 5);
    EXPECT_EQ(AddressesOf(kCommand, kProgram), Steps(0, 1, 0));
}

TEST_F(QuadrinProgrammerLogger, AFailedConfigClearFailsWithNine)
{
    programmer.SetImageBytes(Pattern(0x1000), 0x01);
    // Text, chip erase, text, two reads, text, then the first clear.
    rig.device.FailRequestNumber(7);
    EXPECT_FALSE(programmer.WriteTrevaxoFirmware());
    EXPECT_EQ(programmer.GetError(), 9);
    EXPECT_TRUE(log.Contains(QStringLiteral("QuadrinProgrammer error #4")));
    EXPECT_TRUE(rig.device.RequestsOf(kCommand, kProgram).empty());
}

class QuadrinProgrammerControllerRam : public ProgrammerFixture {};

TEST_F(QuadrinProgrammerControllerRam, LoadsChunksWhileTheCpuIsHeldSilently)
{
    const QByteArray image = Pattern(8192);
    programmer.SetImageBytes(image);
    ASSERT_TRUE(programmer.LoadControllerRam());
    const auto requests = rig.device.RequestsOf(kMemory);
    ASSERT_EQ(requests.size(), 11u);
    EXPECT_EQ(requests.front().value, 0x7F92);
    EXPECT_EQ(requests.front().data, QByteArray(1, '\x01'));
    EXPECT_EQ(requests.back().value, 0x7F92);
    EXPECT_EQ(requests.back().data, QByteArray(1, '\0'));
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(requests[std::size_t(i)].value, (i - 1) * 1008);
        EXPECT_EQ(requests[std::size_t(i)].length, i < 9 ? 1008 : 8192 - 8 * 1008);
    }
    EXPECT_EQ(rig.device.Bytes(Space::Memory, 0, 8192), image);
    EXPECT_FALSE(rig.device.IsControllerHeld());
    EXPECT_TRUE(progress.values.empty());
}

TEST_F(QuadrinProgrammerControllerRam, AFailedChunkIsALoadFailure)
{
    programmer.SetImageBytes(Pattern(3000));
    rig.device.FailRequestNumber(3);
    EXPECT_FALSE(programmer.LoadControllerRam());
    EXPECT_EQ(programmer.GetError(), 4);
    EXPECT_TRUE(rig.device.IsControllerHeld());
}

class QuadrinProgrammerUniversal : public ProgrammerFixture {
protected:
    QuadrinProgrammerUniversal() : ProgrammerFixture(0x0FF0)
    {
        programmer.SetLink(nullptr);
        programmer.SetNxDriver(&rig.Nx());
    }
};

TEST_F(QuadrinProgrammerUniversal, Rk40ErasesWritesAndPassesAVerifyAtTheThirdRead)
{
    rig.device.FlipReadBack(Space::Memory, 0x9D000810, 2);
    programmer.SetImageBytes(Pattern(0x1001));
    ASSERT_TRUE(programmer.WriteRk40Gen2Firmware());
    EXPECT_EQ(rig.device.RequestsOf(0xA6).size(), 1u);
    std::vector<quint32> writes;
    std::vector<quint32> reads;
    for (const auto& sent : rig.device.RequestsOf(kMemory))
        (sent.in ? reads : writes).push_back(quint32(sent.index) << 16 | sent.value);
    EXPECT_EQ(writes, Steps(0x9D000000, 3, 0x800));
    EXPECT_EQ(reads, (std::vector<quint32>{0x9D000000, 0x9D000800, 0x9D000800, 0x9D000800, 0x9D001000}));
    EXPECT_EQ(rig.device.Bytes(Space::Memory, 0x9D000000, 0x1800), programmer.GetImage());
    EXPECT_EQ(rig.device.RequestsOf(0xA3).front().value, 2);
    EXPECT_EQ(rig.device.RequestsOf(0xA5).back().value, 0);
    EXPECT_TRUE(log.Contains(QStringLiteral("Finish Rk40 Gen2 upgrade")));
}

TEST_F(QuadrinProgrammerUniversal, Rk40FailsAfterThreeDifferingReads)
{
    rig.device.FlipReadBack(Space::Memory, 0x9D000810, 3);
    programmer.SetImageBytes(Pattern(0x1001));
    EXPECT_FALSE(programmer.WriteRk40Gen2Firmware());
    EXPECT_EQ(programmer.GetError(), 6);
    EXPECT_TRUE(log.Contains(QStringLiteral("Failed to verify firmware at addr 0x9d000800")));
    EXPECT_TRUE(rig.device.RequestsOf(0xA5).empty());
}

TEST_F(QuadrinProgrammerUniversal, NxCopySendsTheWordSumComplementAndWaitsForTheEeprom)
{
    rig.device.SetEepromBusyPolls(3);
    programmer.SetImageBytes(QByteArray::fromHex("0102030405"));
    ASSERT_TRUE(programmer.CopyNxFirmwareToEeprom());
    const auto allocation = rig.device.RequestsOf(0xA3);
    ASSERT_EQ(allocation.size(), 1u);
    EXPECT_TRUE(allocation.front().in);
    EXPECT_EQ(allocation.front().value, 108);
    EXPECT_EQ(rig.device.Bytes(Space::Memory, 0x20010000, 8), QByteArray::fromHex("0102030405000000"));
    EXPECT_EQ(rig.device.EepromCopy(), (std::array<std::uint32_t, 4>{0x20010000, 0, 8, 0xFBFCFDF9}));
    EXPECT_EQ(rig.pause.pauses, std::vector<int>(4, 1000));
    EXPECT_EQ(log.Count(QStringLiteral("Waiting for Nx460/Nx630 to finish writing main firmware to config EEPROM")), 3);
    EXPECT_EQ(progress.values, (std::vector<int>{0, 100}));
}

TEST_F(QuadrinProgrammerUniversal, NxCopyRetriesAChunkAndGivesUpOnAnEepromThatNeverAnswers)
{
    // Allocation, then the first chunk's first attempt fails.
    rig.device.FailRequestNumber(2);
    rig.device.SetEepromBusyPolls(20);
    programmer.SetImageBytes(Pattern(5000));
    EXPECT_FALSE(programmer.CopyNxFirmwareToEeprom());
    EXPECT_EQ(rig.device.Bytes(Space::Memory, 0x20010000, 5000), Pattern(5000));
    EXPECT_TRUE(log.Contains(QStringLiteral("Nx460/Nx630 timed out while waiting for main firmware to finish writing")));
    EXPECT_TRUE(rig.device.RequestsOf(0xA5).empty());
}

TEST_F(QuadrinProgrammerUniversal, NxCopyWithoutABufferFailsWithFifteen)
{
    rig.device.SetEepromBufferAddress(0);
    programmer.SetImageBytes(Pattern(16));
    EXPECT_FALSE(programmer.CopyNxFirmwareToEeprom());
    EXPECT_EQ(programmer.GetError(), 15);
}

}  // namespace

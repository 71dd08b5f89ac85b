/*
 * Checks how FirmwareImage turns Intel HEX, S-record, cyacd and raw files into one byte array.
 * Load takes a window, given as base address and size, and a fill byte: records inside the window
 * are placed relative to the base and gaps take the fill. When the named .hex file is absent, a
 * set of bank files beside it is put together instead. The record helpers that build input lines
 * are first checked against fixed strings, since later tests rely on them. Failures are read from
 * the image's error field.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include "core/firmware/FirmwareImage.h"
#include "support/FirmwareFolder.h"
#include "support/ImageRecords.h"

namespace {

using ImageRecords::CyacdRow;
using ImageRecords::HexRecord;
using ImageRecords::SRecord;

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    // Takes int because values such as 0xDE do not fit a signed char and would be refused as
    // narrowing in a braced list; the cast keeps the low eight bits.
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

// Worked out with python3 for these tests:
//   def hexrec(a, t, d): b = [len(d), a >> 8, a & 255, t] + d
//       return ':' + ''.join('%02X' % x for x in b) + '%02X' % (-sum(b) & 255)
//   def srec(t, a, d): b = [t + 2 + len(d)] + list(a.to_bytes(t + 1, 'big')) + d
//       return 'S%d' % t + ''.join('%02X' % x for x in b) + '%02X' % (~sum(b) & 255)
TEST(ImageRecordsTest, WritesTheRecordsWorkedOutOffline)
{
    // Checksum by hand: 04+10+00+00+DE+AD+BE+EF is 0x34C, and the negated low byte 0x4C gives B4.
    EXPECT_EQ(HexRecord(0x1000, 0, {0xDE, 0xAD, 0xBE, 0xEF}), ":04100000DEADBEEFB4");
    EXPECT_EQ(HexRecord(0, 1, {}), ":00000001FF");
    EXPECT_EQ(HexRecord(0, 5, {0x12, 0x34, 0x56, 0x78}), ":0400000512345678E3");
    // The count 05 covers two address bytes, two data bytes and the checksum. 05+10+00+01+02 is
    // 0x18, and its complement is E7.
    EXPECT_EQ(SRecord(1, 0x1000, {1, 2}), "S10510000102E7");
    EXPECT_EQ(SRecord(3, 0x1004, {5, 6}), "S307000010040506D9");
}

TEST(DecodeHexBytesTest, DecodesPairsOrNothing)
{
    // Filled with a pattern so that a byte left untouched can be told from a decoded one.
    quint8 out[2] = {0x55, 0x55};
    EXPECT_TRUE(DecodeHexBytes("0aFf", out, 2));
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xFF);
    out[0] = out[1] = 0x55;
    // The first pair "12" is valid, yet out[0] must keep 0x55, so the digits are checked before
    // anything is stored.
    EXPECT_FALSE(DecodeHexBytes("12g4", out, 2));
    EXPECT_EQ(out[0], 0x55) << "nothing decoded when a digit is bad";
    EXPECT_FALSE(DecodeHexBytes("1 ", out, 1));
}

class FirmwareImageTest : public ::testing::Test {
protected:
    FirmwareFolder folder;
    FirmwareImage image;
};

TEST_F(FirmwareImageTest, EmptyFileLoadsAnEmptyImage)
{
    EXPECT_TRUE(image.Load(folder.Write("empty.hex", {}), 0, 0x100, 0xFF));
    EXPECT_EQ(image.error, 0);
    // The window is 0x100 bytes, but the image ends at the last data byte, so without data no fill
    // appears either.
    EXPECT_TRUE(image.bytes.isEmpty());
    // The lowest mask is the first four banks of 16 KB, that is 64 KB, even with no data.
    EXPECT_EQ(image.bankMask, 0x0F);
}

// A single file's mask reaches every 16 KB bank its data reach, so a
// programmer that skips banks outside the mask writes all of them.
TEST_F(FirmwareImageTest, ASingleFilesMaskCoversEveryBankItsDataReach)
{
    // Two bytes are written at lastAddress, so 0x17FFE ends at 0x17FFF, which lies in bank 5
    // (0x17FFF / 0x4000), and bits 0 to 5 give 0x3F.
    const struct {
        const char* what;
        int lastAddress;
        int mask;
    } cases[] = {
        {"within the first 64 KB", 0x1000, 0x0F},
        {"into bank 4", 0x10000, 0x1F},
        {"into bank 5", 0x17FFE, 0x3F},
        {"into bank 7", 0x1FFFE, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A HEX data record carries 16 address bits; the upper ones go into a type 04 record
        // placed before it.
        const auto upper = static_cast<std::uint8_t>(c.lastAddress >> 16);
        const auto low = static_cast<std::uint16_t>(c.lastAddress & 0xFFFF);
        const QString path =
            folder.WriteLines("banks.hex", {HexRecord(0, 4, {0, upper}), HexRecord(low, 0, {1, 2}), HexRecord(0, 1, {})});
        ASSERT_TRUE(image.Load(path, 0, 0x30000, 0x00));
        EXPECT_EQ(image.bankMask, c.mask);
    }
}

TEST_F(FirmwareImageTest, HexKeepsOnlyRecordsWhollyInsideTheWindow)
{
    // The window is 0x1000 to 0x100F. The record at 0x100E would end at 0x1011 and is dropped
    // whole, not cut. Reading goes on after the end record, which also clears the extended
    // address: otherwise the next record would lie at 0x11008 and be lost.
    const QString path = folder.WriteLines("window.hex", {
                                                             ":04100000DEADBEEFB4",  // 0x1000, inside
                                                             ":04100E0001020304D4",  // straddles the end
                                                             ":020FFE000506E6",      // before the window
                                                             ":020000040001F9",      // extended 0x10000
                                                             ":021008001122B3",      // 0x11008, outside
                                                             ":00000001FF",          // resets the extension
                                                             ":0210080033446F",      // 0x1008, inside
                                                             ":0400000512345678E3",  // start address
                                                         });
    ASSERT_TRUE(image.Load(path, 0x1000, 0x10, 0x00));
    // The last data byte is at offset 9, so the image has ten bytes, with offsets 4 to 7 filled.
    EXPECT_EQ(image.bytes, Bytes({0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0, 0x33, 0x44}));
    EXPECT_EQ(image.startAddress, 0x12345678u);
    EXPECT_EQ(image.base, 0x1000u);
}

TEST_F(FirmwareImageTest, SegmentAddressMovesLaterRecords)
{
    // The segment 0x0100 counts in units of 16 bytes, so it adds 0x1000, and the record at 0x0004
    // lands at 0x1004, offset 4 in the window.
    const QString path = folder.WriteLines("segment.hex", {":020000020100FB", ":01000400AB50", ":00000001FF"});
    ASSERT_TRUE(image.Load(path, 0x1000, 0x10, 0xFF));
    EXPECT_EQ(image.bytes, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xAB}));
}

TEST_F(FirmwareImageTest, BadLinesAreErrorTwo)
{
    // The last case has a correct checksum (02+10+00 is 0x12, complement ED) and fails on its
    // count alone: 2 leaves no room for the checksum after two address bytes. A blank line is an
    // error here because a record follows it.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"wrong checksum", ":04100000DEADBEEFB5\n"},
        {"data without checksum, no line end", ":04100000DEADBEEF"},
        {"data without checksum", ":04100000DEADBEEF\n"},
        {"non-hexadecimal data", ":04100000DEADBEXFB4\n"},
        {"non-hexadecimal length", ":0G100000DEADBEEFB4\n"},
        {"unknown first character", ";04100000DEADBEEFB4\n"},
        {"blank line before more records", ":04100000DEADBEEFB4\n\n:00000001FF\n"},
        {"S and a letter", "SX0510000102E7\n"},
        {"S-record checksum", "S10510000102E8\n"},
        {"S-record count below its address", "S1021000ED\n"},
    };
    for (const auto& c : cases) {
        // A new image for each case, so the error cannot be left over from the one before.
        FirmwareImage fresh;
        EXPECT_FALSE(fresh.Load(folder.Write("bad.hex", c.content), 0x1000, 0x10, 0)) << c.name;
        EXPECT_EQ(fresh.error, FirmwareImageBadRecord) << c.name;
    }
}

TEST_F(FirmwareImageTest, TrailingBlankLinesEndTheFileWithTheFullWindow)
{
    const QString path = folder.Write("blank.hex", ":04100000DEADBEEFB4\r\n\r\n\n  \n");
    ASSERT_TRUE(image.Load(path, 0x1000, 0x10, 0xFF));
    // 16 + 256 = 272 bytes: ending on blank lines skips the usual cut after the last data byte, so
    // the fill stays in the image.
    ASSERT_EQ(image.bytes.size(), 0x10 + 256);
    EXPECT_EQ(image.bytes.left(5), Bytes({0xDE, 0xAD, 0xBE, 0xEF, 0xFF}));
}

TEST_F(FirmwareImageTest, SRecordsOfThreeAddressSizesAndSkippedTypes)
{
    // S1, S2 and S3 carry addresses of two, three and four bytes, here 0x1000, 0x1002 and 0x1004.
    // The data join without a gap only if each width is read correctly; S0, S5 and S9 add no
    // bytes.
    const QString path = folder.WriteLines("image.srec", {
                                                             "S0060000686472BB",
                                                             "S10510000102E7",
                                                             "S2060010020304E0",
                                                             "S307000010040506D9",
                                                             "S5030003F9",
                                                             "S9030000FC",
                                                         });
    ASSERT_TRUE(image.Load(path, 0x1000, 0x100, 0x00));
    EXPECT_EQ(image.bytes, Bytes({1, 2, 3, 4, 5, 6}));
}

TEST_F(FirmwareImageTest, VersionHeaderLineIsNotARecord)
{
    const QString path = folder.Write("versioned.srec", "Version-0312\r\nS10510000102E7\n");
    ASSERT_TRUE(image.Load(path, 0x1000, 0x10, 0x00));
    // The four digits are read as two decimal pairs, 03 and 12, with the first in the upper 16
    // bits.
    EXPECT_EQ(image.version, 3u * 0x10000 + 12);
    EXPECT_EQ(image.bytes, Bytes({1, 2}));
}

TEST_F(FirmwareImageTest, CyacdRowsLieAtTheirStride)
{
    // Holds 0 to 255 and then starts again at 0, so byte 287 is 31.
    std::vector<std::uint8_t> row(288);
    for (int i = 0; i < 288; ++i)
        row[i] = static_cast<std::uint8_t>(i);
    // The window starts at flash row 0x40 (base 0x4000); array 1 row 0 is
    // row 256 and lies outside a window of four rows.
    const QString path = folder.WriteLines("image.cyacd", {"1E9602AA0000", CyacdRow(0, 0x41, row),
                                                           CyacdRow(0, 0x3F, row), CyacdRow(1, 0, row)});
    // The base advances by 0x100 for each row while a row fills 288 bytes of the image. Row 0x41
    // is one row after the start and goes to offset 288; row 0x3F lies before the window.
    ASSERT_TRUE(image.Load(path, 0x4000, 4 * 288, 0xFF));
    ASSERT_EQ(image.bytes.size(), 2 * 288);
    // Row 0x40 is not in the file, so its place holds the fill.
    EXPECT_EQ(image.bytes.left(288), QByteArray(288, '\xFF'));
    EXPECT_EQ(static_cast<quint8>(image.bytes[288 + 287]), 287 & 0xFF);
}

TEST_F(FirmwareImageTest, CyacdRefusesOtherRowsAndBlankLines)
{
    const std::vector<std::uint8_t> row(288, 0xA5);
    QByteArray damaged = CyacdRow(0, 1, row);
    // Swaps one digit for another valid one, so a check of the digits alone would not notice.
    damaged[20] = damaged[20] == '0' ? '1' : '0';
    const struct {
        const char* name;
        QList<QByteArray> lines;
    } cases[] = {
        {"a row of 256 bytes", {"header", CyacdRow(0, 1, std::vector<std::uint8_t>(256, 1))}},
        {"a blank line", {"header", CyacdRow(0, 1, row), ""}},
        {"a damaged row", {"header", damaged}},
    };
    for (const auto& c : cases) {
        FirmwareImage fresh;
        EXPECT_FALSE(fresh.Load(folder.WriteLines("bad.CYACD", c.lines), 0, 0x10000, 0)) << c.name;
        EXPECT_EQ(fresh.error, FirmwareImageBadRecord) << c.name;
    }
}

TEST_F(FirmwareImageTest, BankedSetTakesTheBanksThatExist)
{
    // Bank files are whole 64 KB windows: 0x0000-0xBFFF common, then the bank.
    folder.WriteLines("set.h03", {HexRecord(0x0000, 0, {0xC0}), HexRecord(0xC000, 0, {0x33})});
    folder.WriteLines("set.h05", {HexRecord(0x0000, 0, {0xC0}), HexRecord(0xFFFF, 0, {0x55})});
    ASSERT_TRUE(image.Load(folder.Path("set.hex"), 0, 0x10000, 0xFF));
    EXPECT_EQ(image.bankMask, 0x2F);
    ASSERT_EQ(image.bytes.size(), 0x18000);
    EXPECT_EQ(static_cast<quint8>(image.bytes[0]), 0xC0);
    EXPECT_EQ(static_cast<quint8>(image.bytes[1]), 0x00) << "a bank file's gaps read as zeros";
    EXPECT_EQ(static_cast<quint8>(image.bytes[0xC000]), 0x33);
    EXPECT_EQ(image.bytes.mid(0x10000, 0x4000), QByteArray(0x4000, '\xFF'));
    EXPECT_EQ(static_cast<quint8>(image.bytes[0x17FFF]), 0x55);
}

TEST_F(FirmwareImageTest, BankedSetFailures)
{
    folder.WriteLines("nothree.h04", {HexRecord(0, 0, {1})});
    EXPECT_FALSE(image.Load(folder.Path("nothree.hex"), 0, 0x10000, 0xFF));
    EXPECT_EQ(image.error, FirmwareImageNotOpened);

    folder.WriteLines("differ.h03", {HexRecord(0x0100, 0, {1})});
    folder.WriteLines("differ.h04", {HexRecord(0x0100, 0, {2})});
    EXPECT_FALSE(image.Load(folder.Path("differ.hex"), 0, 0x10000, 0xFF));
    EXPECT_EQ(image.error, FirmwareImageBanksDiffer);

    folder.WriteLines("broken.h03", {HexRecord(0x0100, 0, {1})});
    folder.WriteLines("broken.h06", {"garbage"});
    EXPECT_FALSE(image.Load(folder.Path("broken.hex"), 0, 0x10000, 0xFF));
    EXPECT_EQ(image.error, FirmwareImageBadRecord);
}

TEST_F(FirmwareImageTest, ReadFileGrowsACallersBufferWithZeros)
{
    QByteArray bytes;
    const QString path = folder.WriteLines("ram.srec", {SRecord(1, 0x0204, {7, 8})});
    ASSERT_TRUE(image.ReadFile(path, bytes, 0x200, 0x1000));
    EXPECT_EQ(bytes, Bytes({0, 0, 0, 0, 7, 8}));
}

TEST_F(FirmwareImageTest, LoadRawSkipsTheHeaderLine)
{
    ASSERT_TRUE(image.LoadRaw(folder.Write("fpga.rbf", "Version-0102\r\n\x01\x02\x03")));
    EXPECT_EQ(image.version, 0x10002u);
    EXPECT_EQ(image.bytes, Bytes({1, 2, 3}));

    ASSERT_TRUE(image.LoadRaw(folder.Write("plain.bin", QByteArray("Vers\x00\x01", 6))));
    EXPECT_EQ(image.bytes.size(), 6);
    EXPECT_EQ(image.version, 0u);

    EXPECT_FALSE(image.LoadRaw(folder.Path("missing.bin")));
    EXPECT_EQ(image.error, FirmwareImageNotOpened);
}

TEST_F(FirmwareImageTest, LoadRawReportsAShortRead)
{
    // Kernel attribute files claim a page but hold a line.
    const QString shortFile = QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled");
    QFile probe(shortFile);
    if (!probe.open(QIODevice::ReadOnly) || probe.readAll().size() >= probe.size())
        GTEST_SKIP() << "no file that reads shorter than its size";
    EXPECT_FALSE(image.LoadRaw(shortFile));
    EXPECT_EQ(image.error, FirmwareImageShortRead);
}

TEST_F(FirmwareImageTest, MissingFileIsErrorOne)
{
    EXPECT_FALSE(image.Load(folder.Path("missing.srec"), 0, 0x100, 0));
    EXPECT_EQ(image.error, FirmwareImageNotOpened);
}

}  // namespace

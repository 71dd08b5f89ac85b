/*
 * Runs the Kv300 driver against a simulated device, mostly over an in-memory serial line and once
 * through a simulated USB bridge. Connect identifies the device, and unless the main firmware
 * already runs it downloads a small patch, starts it, reads the firmware file and downloads and
 * starts that too. Each download record waits for its checksum to be echoed. The tests inspect the
 * bytes written, the records the device accepted and the log messages. Time-outs and transfer
 * times on the in-memory line are counted on a simulated clock, so slow connections finish at
 * once.
 */
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/wired/older/FakeSerialLine.h"
#include "hardware/wired/older/Kv300Driver.h"
#include "hardware/wired/older/LinkTestClock.h"
#include "hardware/wired/usb/USBToSerialDriver.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "sim/devices/older/SimulatedKv300.h"
#include "sim/devices/older/SimulatedUsbSerialBridge.h"
#include "support/LogCapture.h"

namespace {

using OlderTestSupport::FakeSerialLine;
using OlderTestSupport::LinkTestClock;
using SimDevices::SimulatedKv300;
using TestSupport::LogCapture;

// An S-record file of the image: S2 records of 32 bytes from the address.
QByteArray SRecords(const std::vector<std::uint8_t>& image, std::uint32_t address)
{
    QByteArray text = "S00600004844521B\n";
    for (std::size_t at = 0; at < image.size(); at += 32) {
        const std::size_t length = std::min<std::size_t>(32, image.size() - at);
        const std::uint32_t where = address + std::uint32_t(at);
        // The count byte covers three address bytes, the data and the checksum, hence length + 4:
        // a full record of 32 bytes has 36, or 0x24.
        std::vector<std::uint8_t> record{std::uint8_t(length + 4), std::uint8_t(where >> 16), std::uint8_t(where >> 8),
                                         std::uint8_t(where)};
        record.insert(record.end(), image.begin() + long(at), image.begin() + long(at + length));
        std::uint8_t sum = 0;
        for (std::uint8_t byte : record)
            sum = std::uint8_t(sum + byte);
        // The checksum is the ones' complement of the low byte of the sum over count, address and
        // data.
        record.push_back(std::uint8_t(~sum));
        text += "S2";
        for (std::uint8_t byte : record)
            text += QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        text += '\n';
    }
    // An S8 record ends the file; it carries a start address of 0 and no data.
    return text + "S804000000FB\n";
}

std::vector<std::uint8_t> Pattern(int length)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // The sequence repeats only after 256 bytes, which is not a multiple of the 240-byte download
    // record, so swapped or shifted records show up in a comparison.
    for (int i = 0; i < length; ++i)
        bytes[std::size_t(i)] = std::uint8_t(i * 7 + 3);
    return bytes;
}

// Declaration order matters: the line refers to the device and the clock, and the driver to the
// line.
struct LineRig {
    LinkTestClock time;
    SimulatedKv300 device;
    FakeSerialLine line{&device, time.clock};
    Kv300Driver driver{&line};
};

TEST(Kv300Driver, IdentifyTriesTwiceAndReportsWhereTheFirmwareRuns)
{
    LineRig rig;
    bool fromRam = true;
    EXPECT_TRUE(rig.driver.Identify(&fromRam));
    EXPECT_FALSE(fromRam);
    rig.device.runsFromRam = true;
    rig.device.version = "9.99";
    EXPECT_TRUE(rig.driver.Identify(&fromRam));
    EXPECT_TRUE(fromRam);
    // One request per call so far, as each first try was answered. The silent device below gets
    // two more, making 4.
    EXPECT_EQ(rig.device.identifyCount, 2);

    rig.device.silent = true;
    const double before = rig.time.ElapsedMilliseconds();
    EXPECT_FALSE(rig.driver.Identify());
    EXPECT_EQ(rig.device.identifyCount, 4);
    EXPECT_NEAR(rig.time.ElapsedMilliseconds() - before, 1000.0, 5.0) << "two tries of 500 ms";
}

TEST(Kv300Driver, DownloadRecordsCarryTheSRecordChecksumAndWaitForItsEcho)
{
    LineRig rig;
    // One byte more than a full record of 240, so the download needs a second record holding a
    // single byte.
    const std::vector<std::uint8_t> image = Pattern(241);
    EXPECT_TRUE(rig.driver.WriteMemory(0x012345, image.data(), 241));
    EXPECT_EQ(rig.device.recordLengths, (std::vector<int>{240, 1}));
    EXPECT_EQ(rig.device.LoadedAt(0x012345), image);
    const std::vector<std::uint8_t>& sent = rig.line.written;
    // A record is a lead byte, a count, three address bytes, the data and a checksum: 1 + 1 + 3 +
    // 240 + 1 = 246 for the first and 7 for the second.
    ASSERT_EQ(sent.size(), std::size_t(246 + 7));
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.begin() + 5),
              (std::vector<std::uint8_t>{0x02, 244, 0x01, 0x23, 0x45}));
    // The count is data plus 4, here 5, and the address has moved on by 240: 0x012345 + 0xF0 =
    // 0x012435.
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin() + 246, sent.begin() + 251),
              (std::vector<std::uint8_t>{0x02, 5, 0x01, 0x24, 0x35}));
    const std::uint8_t last[6] = {0x02, 5, 0x01, 0x24, 0x35, image[240]};
    EXPECT_EQ(sent.back(), Kv300Driver::RecordChecksum(last, 6));
    // The lead byte 0x02 is left out of the sum. image[240] is 147, so the sum is 5 + 1 + 36 + 53
    // + 147 = 242 and the checksum 13.
    EXPECT_EQ(Kv300Driver::RecordChecksum(last, 6), std::uint8_t(~(5 + 0x01 + 0x24 + 0x35 + image[240])));
}

TEST(Kv300Driver, AWrongEchoStopsTheDownloadAtThatRecord)
{
    LineRig rig;
    // Counted from 0, so the second record gets the wrong echo. Of the five records that 1000
    // bytes need, only two are sent.
    rig.device.wrongEchoAt = 1;
    const std::vector<std::uint8_t> image = Pattern(1000);
    EXPECT_FALSE(rig.driver.WriteMemory(512, image.data(), 1000));
    EXPECT_EQ(rig.device.recordLengths.size(), 2u);
}

TEST(Kv300Driver, RamPatchStoresThirteenBytesThenJumps)
{
    const Kv300Driver::RamPatch serial = Kv300Driver::BuildRamPatch(false);
    EXPECT_EQ(std::vector<std::uint8_t>(serial.begin(), serial.begin() + 8),
              (std::vector<std::uint8_t>{0x13, 0xFC, 0x00, 0x4C, 0x00, 0xFF, 0xF1, 0x19}));
    // Each store takes eight bytes, so offset 32 is the fifth store and offset 96 the thirteenth.
    // With the 14 bytes at the end the patch is 118 bytes long.
    EXPECT_EQ(std::vector<std::uint8_t>(serial.begin() + 32, serial.begin() + 40),
              (std::vector<std::uint8_t>{0x13, 0xFC, 0x00, 25, 0x00, 0xFF, 0xF1, 0x0F}));
    EXPECT_EQ(std::vector<std::uint8_t>(serial.begin() + 96, serial.begin() + 104),
              (std::vector<std::uint8_t>{0x13, 0xFC, 0x00, 0x04, 0x00, 0xFF, 0xF1, 0x05}));
    EXPECT_EQ(std::vector<std::uint8_t>(serial.end() - 14, serial.end()),
              (std::vector<std::uint8_t>{0x26, 0x7C, 0, 0, 0, 0, 0x20, 0x7C, 0x00, 0x08, 0x09, 0xCA, 0x4E, 0xD0}));
    Kv300Driver::RamPatch bridge = Kv300Driver::BuildRamPatch(true);
    // Byte 35 is the value in the fifth store, at offset 32 + 3. Putting the serial value back
    // must make both patches equal.
    EXPECT_EQ(bridge[35], 3);
    bridge[35] = 25;
    EXPECT_EQ(bridge, serial) << "only the fifth store's value differs";
}

// The main firmware file in the resource folder's firmware folder.
struct ConnectRig : LineRig {
    explicit ConnectRig(const std::vector<std::uint8_t>& image = Pattern(16384))
    {
        // The file starts at address 512, the start of the window the driver loads, so the device
        // should hold the image unchanged from there.
        folder.Write(QStringLiteral("Firmware/Kv300Ram.S28"), SRecords(image, 512));
    }
    TestSupport::TemporaryResourceFolder folder{QStringLiteral("interfaces-none")};
};

TEST(Kv300Driver, ConnectLoadsThePatchThenTheMainFirmware)
{
    ConnectRig rig;
    LogCapture capture;
    ASSERT_TRUE(rig.driver.Connect());
    EXPECT_TRUE(rig.device.patched);
    EXPECT_TRUE(rig.device.runsFromRam);
    EXPECT_EQ(rig.device.LoadedAt(512), Pattern(16384)) << "the firmware overwrote the patch";
    // One start for the patch and one for the main firmware.
    EXPECT_EQ(rig.device.executeCount, 2);
    EXPECT_EQ(rig.device.recordLengths.front(), 118 - 0) << "the patch went first, as one record";
    // The patch plus the firmware rounded up to whole records: 16384 / 240 gives 69, so 70 in all.
    EXPECT_EQ(rig.device.recordLengths.size(), std::size_t(1 + (16384 + 239) / 240));
    EXPECT_EQ(rig.line.log.count(QStringLiteral("Configure 19200 0 8 1")), 2);
    EXPECT_EQ(rig.time.paused, 100 + 1000);
    EXPECT_EQ(capture.Messages(), (QStringList{QStringLiteral("Connecting to Kv300..."),
                                               QStringLiteral("Kv300 successfully connected.")}));
    // For the figure: the whole connection at 19,200 baud.
    RecordProperty("ConnectMilliseconds", int(rig.time.ElapsedMilliseconds()));
    // At 10 bit times a byte the line moves 1920 bytes a second. The 69 firmware records come to
    // 16798 bytes, about 8.7 s, which leaves some 3 s for everything else.
    EXPECT_LT(rig.time.ElapsedMilliseconds(), 12000.0);
}

TEST(Kv300Driver, TheMainFirmwareIsReadIntoItsWindowAndEveryRecordIsChecked)
{
    ConnectRig rig;
    // The first record covers 500 to 531 and so reaches below 512. The S1 record adds four bytes
    // at 0x0300, and the S5 count record is accepted without storing anything.
    rig.folder.Write(QStringLiteral("Firmware/Kv300Ram.S28"),
                     SRecords(Pattern(100), 500) + "S1070300AABBCCDDE7\nS5030001FB\n");
    ASSERT_TRUE(rig.driver.Connect());
    const std::vector<std::uint8_t> loaded = rig.device.LoadedAt(512);
    ASSERT_EQ(loaded.size(), std::size_t(0x0300 - 512 + 4)) << "the image ends at the last byte stored";
    EXPECT_EQ(loaded[0], 0) << "a record that reaches below the window is dropped whole";
    // The second record starts at 532, which is 20 bytes into the window and 32 bytes into the
    // pattern.
    EXPECT_EQ(loaded[20], Pattern(100)[32]);
    EXPECT_EQ(loaded[0x0300 - 512], 0xAA);
    EXPECT_EQ(loaded[200], 0) << "bytes no record wrote are zero";

    // A record whose checksum does not match its bytes, and records that are
    // no S-records at all: nothing of the file reaches the device.
    for (const QByteArray& bad : {QByteArray("S1070300AABBCCDDEC\n"), QByteArray("S2FF000200\n"),
                                  QByteArray("SX00\n"), QByteArray("S20800020011ZZ2233\n")}) {
        // A new rig for each bad record. In turn they have a wrong checksum, a count larger than
        // the bytes that follow, an unknown type and digits that are not hexadecimal. The valid
        // records ahead of them must not be downloaded either.
        ConnectRig damaged;
        damaged.folder.Write(QStringLiteral("Firmware/Kv300Ram.S28"), SRecords(Pattern(64), 512) + bad);
        LogCapture capture;
        EXPECT_FALSE(damaged.driver.Connect()) << bad.constData();
        ASSERT_FALSE(capture.Messages().isEmpty());
        EXPECT_TRUE(capture.Messages().last().endsWith(QStringLiteral("Kv300Ram.S28: err=2"))) << bad.constData();
        // The patch is sent before the file is read, so its one record has already gone down when
        // the file is rejected.
        EXPECT_EQ(damaged.device.recordLengths.size(), 1u) << "only the patch went down: " << bad.constData();
    }
}

TEST(Kv300Driver, ConnectSkipsTheDownloadWhenTheMainFirmwareRuns)
{
    ConnectRig rig;
    rig.device.runsFromRam = true;
    EXPECT_TRUE(rig.driver.Connect());
    EXPECT_TRUE(rig.device.recordLengths.empty());
}

TEST(Kv300Driver, ConnectFailuresSayWhereTheyStopped)
{
    struct Case {
        const char* message;
        // A plain function pointer is enough because the lambdas capture nothing; each breaks one
        // thing in a new rig before Connect.
        void (*arrange)(ConnectRig&);
    };
    // Download records are counted over the whole connection: record 0 is the patch, so record 3
    // is the third one of the firmware. The last file is valid but holds only its end record.
    const Case cases[] = {
        {"Failed to download Kv300 patch code", [](ConnectRig& rig) { rig.device.wrongEchoAt = 0; }},
        {"Failed to download Kv300 firmware", [](ConnectRig& rig) { rig.device.wrongEchoAt = 3; }},
        {"Failed: Kv300 firmware contains no data",
         [](ConnectRig& rig) { rig.folder.Write(QStringLiteral("Firmware/Kv300Ram.S28"), "S804000000FB\n"); }},
    };
    for (const Case& c : cases) {
        ConnectRig rig;
        c.arrange(rig);
        LogCapture capture;
        EXPECT_FALSE(rig.driver.Connect()) << c.message;
        EXPECT_EQ(capture.Count(QLatin1String(c.message)), 1) << c.message;
    }
    ConnectRig missing;
    // A file that is not there gives err=1, while one with bad content gives err=2. The first
    // message is the usual one about connecting.
    QDir(missing.folder.Path()).remove(QStringLiteral("Firmware/Kv300Ram.S28"));
    LogCapture capture;
    EXPECT_FALSE(missing.driver.Connect());
    ASSERT_EQ(capture.Messages().size(), 2);
    EXPECT_TRUE(capture.Messages()[1].startsWith(QStringLiteral("Failed to read Kv300 firmware at ")));
    EXPECT_TRUE(capture.Messages()[1].endsWith(QStringLiteral("Kv300Ram.S28: err=1")));

    ConnectRig silent;
    silent.device.silent = true;
    LogCapture quiet;
    EXPECT_FALSE(silent.driver.Connect());
    EXPECT_EQ(quiet.Messages(), QStringList{QStringLiteral("Connecting to Kv300...")}) << "no message of its own";
}

TEST(Kv300Driver, OverTheBridgeThePatchSetsTheFasterLine)
{
    ConnectRig rig(Pattern(600));
    rig.time.RunFreely();
    // The simulated bridge passes the bytes to the same device as before, so the rig's checks
    // still apply. The rig's own line and driver are not used here.
    SimDevices::SimulatedUsbSerialBridge device(&rig.device);
    Platform::SimulatedUsbBus bus;
    WinUsbDriver usb(bus.Open(bus.Plug(device)), 0x0945, 256, false);
    USBToSerialDriver bridge(usb);
    Kv300Driver driver(&bridge);
    ASSERT_TRUE(driver.Connect());
    EXPECT_EQ(rig.device.LoadedAt(512).size(), 600u);
    // Counts requests 0x12 whose value is 0xB71B0 / 125000, that is 750000 / 125000 = 6, the
    // setting for 125000 baud.
    int fasterLines = 0;
    for (const auto& request : device.Requests())
        fasterLines += request.request == 0x12 && request.value == 0xB71B0 / 125000 ? 1 : 0;
    EXPECT_EQ(fasterLines, 2) << "tried first, then after the patch";
    EXPECT_TRUE(rig.device.patched);
    EXPECT_EQ(rig.device.deviceBaud, 125000);
}

}  // namespace

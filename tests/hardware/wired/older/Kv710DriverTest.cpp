/*
 * Tests the Kv710 driver at three levels: the conversion of output values to device codes, the
 * serial driver on a fake line, and the USB driver on a simulated bus. Commands are six-byte
 * blocks whose first byte is the operation; 0x02 starts streaming, 0x05 stops it, and ReadSamples
 * delivers what has arrived in between. The serial tests run in step with the device. Over USB the
 * samples are collected in the background, so those tests wait with Eventually before they check
 * state that changes on its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "hardware/wired/older/Kv710SerialDriver.h"
#include "hardware/wired/older/Kv710USBDriver.h"
#include "hardware/wired/older/FakeSerialLine.h"
#include "hardware/wired/older/LinkTestClock.h"
#include "hardware/wired/older/ReaderWait.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "sim/devices/older/SimulatedKv710.h"
#include "support/LogCapture.h"

namespace {

using OlderTestSupport::FakeSerialLine;
using OlderTestSupport::Eventually;
using OlderTestSupport::LinkTestClock;
using SimDevices::SimulatedKv710;
using TestSupport::LogCapture;

// ---- The output commands' codes ----

struct OutputCodeCase {
    double volts;
    std::uint16_t amplitude;
    std::int16_t dcLevel;
};

// Five volts is full scale for both codes, and fractions are cut off rather than rounded: 2.5 V is
// 2047.5 and becomes 2047, or 16383.5 and becomes 16383. The level has its sign turned round, so
// +5 V is -32767 and -0.01 V is 65. Values beyond 5 V either way are held at the limit.
TEST(Kv710OutputCodes, AmplitudeAndLevelAreTruncatedAndLimited)
{
    const OutputCodeCase cases[] = {
        {0.0, 0, 0},
        {2.5, 2047, -16383},
        {5.0, 4095, -32767},
        {6.0, 4095, -32767},
        // A negative amplitude is no amplitude, not full scale.
        {-0.01, 0, 65},
        {-5.0, 0, 32767},
        {-7.0, 0, 32767},
    };
    for (const OutputCodeCase& c : cases) {
        EXPECT_EQ(Kv710Driver::AmplitudeCode(c.volts), c.amplitude) << c.volts;
        EXPECT_EQ(Kv710Driver::DCLevelCode(c.volts), c.dcLevel) << c.volts;
    }
    EXPECT_EQ(std::uint16_t(Kv710Driver::DCLevelCode(5.0)), 0x8001);
    // Not-a-number has to be caught explicitly, since converting it to an integer is undefined.
    EXPECT_EQ(Kv710Driver::AmplitudeCode(std::nan("")), 0);
    // The frequency is sent in thousandths, again cut off: 123456.7 becomes 123456. Negative
    // values become 0.
    EXPECT_EQ(Kv710Driver::FrequencyCode(123.4567), 123456u);
    EXPECT_EQ(Kv710Driver::FrequencyCode(-1.0), 0u);
}

// A driver over an in-memory line to the simulated device.
struct SerialRig {
    // Each member is built from those above it: the line from the device and the clock, the driver
    // from the line. They are destroyed in the reverse order.
    LinkTestClock time;
    SimulatedKv710 device;
    FakeSerialLine line{&device, time.clock};
    Kv710SerialDriver driver{&line};

    // Requires that at least one command has been sent, because back() on an empty list is
    // undefined.
    std::vector<std::uint8_t> LastCdb() const { return device.Commands().back().cdb; }
};

TEST(Kv710SerialDriver, OutputCommandsGoAsBigEndianBlocks)
{
    SerialRig rig;
    struct Case {
        bool (Kv710Driver::*send)(double);
        double value;
        std::vector<std::uint8_t> cdb;
    };
    // The value follows the operation byte, highest byte first: 1000.5 becomes 1000500 =
    // 0x000F4434 in four bytes, while amplitude and level take two. The +5 V level is -32767,
    // whose 16-bit pattern is 0x8001.
    const Case cases[] = {
        {&Kv710Driver::SetOutputFrequency, 1000.5, {0x0D, 0x00, 0x0F, 0x44, 0x34, 0}},
        {&Kv710Driver::SetOutputAmplitude, 2.5, {0x0E, 0x07, 0xFF, 0, 0, 0}},
        {&Kv710Driver::SetOutputAmplitude, -1.0, {0x0E, 0x00, 0x00, 0, 0, 0}},
        {&Kv710Driver::SetOutputDCLevel, 5.0, {0x11, 0x80, 0x01, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE((rig.driver.*c.send)(c.value));
        EXPECT_EQ(rig.LastCdb(), c.cdb) << c.value;
    }
    EXPECT_TRUE(rig.driver.SetOutputWaveform(6));
    EXPECT_EQ(rig.LastCdb(), (std::vector<std::uint8_t>{0x0F, 6, 0, 0, 0, 0}));
    EXPECT_TRUE(rig.driver.OutputOff());
    EXPECT_EQ(rig.LastCdb(), (std::vector<std::uint8_t>{0x10, 0, 0, 0, 0, 0}));
    // Four commands from the table plus the waveform and the switch-off make six.
    EXPECT_EQ(rig.time.paused, 6 * 5) << "every command is given 5 ms to digest";
}

TEST(Kv710SerialDriver, ProbeConfiguresThenSendsTheSingleInquiryByte)
{
    SerialRig rig;
    EXPECT_TRUE(rig.driver.Probe());
    EXPECT_EQ(rig.line.log.front(), QStringLiteral("Configure 19200 0 8 1"));
    // Checked before Inquiry is called, so the list holds what Probe alone has written.
    EXPECT_EQ(rig.line.written, (std::vector<std::uint8_t>{0x01}));
    QString vendor, product, revision;
    EXPECT_TRUE(rig.driver.Inquiry(vendor, product, revision));
    EXPECT_EQ(vendor, QStringLiteral("QUARVO"));
    EXPECT_EQ(product, QStringLiteral("Kv710 Interface"));
    EXPECT_EQ(revision, QStringLiteral("U1.2"));
}

TEST(Kv710SerialDriver, ProbeNeedsUOrDAtByte32)
{
    // The default marker U is covered by the probe above, where the revision text begins with it;
    // here D passes while X and 0 fail.
    for (const std::uint8_t marker : {std::uint8_t('D'), std::uint8_t('X'), std::uint8_t(0)}) {
        SerialRig rig;
        rig.device.inquiryMarker = marker;
        EXPECT_EQ(rig.driver.Probe(), marker == 'D') << int(marker);
    }
    SerialRig silent;
    FakeSerialLine line(nullptr, silent.time.clock);
    // The reply consists of U bytes throughout, so it can fail on its length alone and not on a
    // wrong marker.
    line.Arrive(std::vector<std::uint8_t>(20, 'U'));
    EXPECT_FALSE(Kv710SerialDriver(&line).Probe()) << "a reply too short to reach byte 32";
    EXPECT_FALSE(Kv710SerialDriver(nullptr).Probe());
}

TEST(Kv710SerialDriver, ConfigurationWritePurgesStaleBytesBeforeItsStatus)
{
    SerialRig rig;
    // These bytes are waiting before the command goes out. Without the purge the first of them,
    // 0x11, would be taken for the status and the write would look failed.
    rig.line.Arrive({0x11, 0x22, 0x33});
    std::uint8_t block[32] = {};
    const Kv710Driver::Cdb cdb{0x0A, 0x80, 0, 0, 32, 0};
    EXPECT_TRUE(rig.driver.ExecuteCommand(cdb, true, block, 32, nullptr, 0)) << "the stale 0x11 is not the status";
    EXPECT_EQ(rig.line.log.front(), QStringLiteral("PurgeReceive"));
    EXPECT_EQ(rig.device.Commands().back().data.size(), 32u);

    // A status other than 0 makes the command fail, and the log names both the operation and the
    // status.
    rig.device.status = 4;
    LogCapture capture;
    EXPECT_FALSE(rig.driver.ExecuteCommand(cdb, true, block, 32, nullptr, 0));
    EXPECT_EQ(capture.Count(QStringLiteral("Failed to read 710 cmd status: CDB=0x0a, status=4\n")), 1);
}

TEST(Kv710SerialDriver, MissingStatusCountsAsSuccessAndWriteFailuresAreReported)
{
    LinkTestClock time;
    FakeSerialLine line(nullptr, time.clock);
    Kv710SerialDriver driver(&line);
    std::uint8_t block[32] = {};
    // The line has no device behind it, so no status arrives. A result of true therefore does not
    // prove that the device took the block; a refused write below does return false.
    EXPECT_TRUE(driver.ExecuteCommand({0x0A, 0x80, 0, 0, 32, 0}, true, block, 32, nullptr, 0));
    line.failWrites = true;
    LogCapture capture;
    EXPECT_FALSE(driver.ExecuteCommand({0x02, 0, 0, 0, 0, 0}, true, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(driver.IsStreaming()) << "a failed start leaves streaming unchanged";
    EXPECT_EQ(capture.Count(QStringLiteral("Failed to write CDB 0x02\n")), 1);
}

TEST(Kv710SerialDriver, StreamingRunsFromStartToStopWhichDropsUnreadBytes)
{
    SerialRig rig;
    std::uint8_t buffer[16];
    int got = -1;
    EXPECT_FALSE(rig.driver.ReadSamples(buffer, 16, &got)) << "not streaming";
    EXPECT_TRUE(rig.driver.ExecuteCommand({0x02, 0, 0, 0, 0, 0}, true, nullptr, 0, nullptr, 0));
    rig.line.Arrive({0x62});
    EXPECT_TRUE(rig.driver.ReadSamples(buffer, 16, &got));
    EXPECT_EQ(got, 1);
    rig.line.Arrive({1, 2, 3});
    EXPECT_TRUE(rig.driver.ExecuteCommand({0x05, 0, 0, 0, 0, 0}, true, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(rig.driver.IsStreaming());
    // The three bytes that came before the stop are gone from the line, so they cannot be mistaken
    // for the reply to a later command.
    EXPECT_EQ(rig.line.Unread(), 0u);
}

// ---- Over USB ----

struct UsbRig {
    // The device is plugged in first, which yields the key that opens the USB driver; the member
    // order below follows that chain. The Kv710 driver comes last, so it is destroyed while the
    // USB driver it points to still exists.
    UsbRig() : key(bus.Plug(device)), usb(bus.Open(key), 0x0945, 9, false) {}

    // Takes what has arrived so far and returns without waiting for more. The loop ends on a false
    // result as well as on a read of zero bytes, since an idle stream that is still running
    // returns true.
    std::vector<std::uint8_t> Drain()
    {
        std::vector<std::uint8_t> all;
        std::uint8_t chunk[4096];
        int got = 0;
        while (driver->ReadSamples(chunk, sizeof chunk, &got) && got > 0)
            all.insert(all.end(), chunk, chunk + got);
        return all;
    }

    SimulatedKv710 device;
    Platform::SimulatedUsbBus bus;
    std::uint64_t key;
    WinUsbDriver usb;
    std::unique_ptr<Kv710USBDriver> driver = std::make_unique<Kv710USBDriver>(&usb);
};

TEST(Kv710USBDriver, ReadDataEitherTakesTheRingOrAsksTheDevice)
{
    UsbRig rig;
    rig.device.singleReading = {0x10, 0x01, 0x02};
    std::uint8_t reply[32] = {};
    int got = 0;
    // The second byte of the command chooses the source: 0x20 asks the device for a reading, 0x00
    // takes stream bytes already held by the driver. The count is the reply's real length, 3 here,
    // not the 32 bytes of room.
    EXPECT_TRUE(rig.driver->ExecuteCommand({0x08, 0x20, 0, 0, 32, 0}, false, reply, 32, &got, 0));
    EXPECT_EQ(got, 3);
    ASSERT_EQ(rig.device.Requests().size(), 1u);
    EXPECT_EQ(rig.device.Requests()[0].value, 0x0020);
    EXPECT_EQ(rig.device.Requests()[0].index, 0x2000);

    EXPECT_FALSE(rig.driver->ExecuteCommand({0x08, 0x00, 0, 0, 32, 0}, false, reply, 32, &got, 0))
        << "an empty ring while not streaming";
    EXPECT_EQ(got, 0);
    EXPECT_EQ(rig.device.Requests().size(), 1u) << "the stream read never reaches the device";
    EXPECT_TRUE(rig.driver->Probe());
    EXPECT_FALSE(Kv710USBDriver(nullptr).ExecuteCommand({0x02, 0, 0, 0, 0, 0}, true, nullptr, 0, nullptr, 0));
}

TEST(Kv710USBDriver, StreamFlowsUntilStopAndIsReadToTheEnd)
{
    UsbRig rig;
    rig.device.QueueStream({0x21, 0, 0, 0, 1});
    EXPECT_TRUE(rig.driver->ExecuteCommand({0x02, 0, 0, 0, 0, 0}, true, nullptr, 0, nullptr, 0));
    EXPECT_TRUE(rig.device.IsStreaming());
    std::vector<std::uint8_t> received;
    // The five bytes may come in several pieces, so they are gathered across the retries.
    ASSERT_TRUE(Eventually([&] {
        const std::vector<std::uint8_t> more = rig.Drain();
        received.insert(received.end(), more.begin(), more.end());
        return received.size() == 5;
    }));
    rig.device.QueueStream({0x62});
    EXPECT_TRUE(rig.driver->ExecuteCommand({0x05, 0, 0, 0, 0, 0}, true, nullptr, 0, nullptr, 0));
    // Streaming ends some time after the stop command has returned, so this has to wait.
    ASSERT_TRUE(Eventually([&] { return !rig.driver->IsStreaming(); }));
    std::uint8_t buffer[8];
    int got = 0;
    while (rig.driver->ReadSamples(buffer, 8, &got)) {
    }
    EXPECT_EQ(got, 0) << "after the stop, true only while bytes remain";
}

TEST(Kv710USBDriver, ATransferReachingTheReserveEndsStreamingWithFifteenOverflowMarkers)
{
    // 127 whole transfers are held (260,096 bytes); the 128th brings the
    // total to 262,123 (fits) or 262,124 (reaches the reserve).
    constexpr int kHeld = 127 * 2048;
    // The last transfer holds 2,027 or 2,028 bytes. The filler 0x10 differs from the marker 0x62,
    // so the two can be told apart at the end.
    for (const int total : {262123, 262124}) {
        UsbRig rig;
        rig.device.QueueStream(std::vector<std::uint8_t>(std::size_t(total), 0x10));
        EXPECT_TRUE(rig.driver->ExecuteCommand({0x02, 0, 0, 0, 0, 0}, true, nullptr, 0, nullptr, 0));
        std::vector<std::uint8_t> all;
        if (total == 262124) {
            // Nothing is drained before the overflow shows, because taking bytes out would make
            // room and the limit would not be reached.
            ASSERT_TRUE(Eventually([&] { return rig.driver->HasOverflowed(); }));
            // Checked without a wait, so the driver has to end streaming before it makes the
            // overflow visible.
            EXPECT_FALSE(rig.driver->IsStreaming());
            all = rig.Drain();
            // The transfer that reaches the reserve is dropped whole: the 127 before it and the 15
            // markers are all that remains.
            ASSERT_EQ(all.size(), std::size_t(kHeld + 15));
            EXPECT_EQ(std::vector<std::uint8_t>(all.end() - 15, all.end()), std::vector<std::uint8_t>(15, 0x62));
        } else {
            // Nothing is taken out before the device has sent it all.
            ASSERT_TRUE(Eventually([&] { return rig.device.StreamLeft() == 0; }));
            // The device having sent everything does not mean that the last transfer is already
            // readable, so draining is repeated until the total is there.
            ASSERT_TRUE(Eventually([&] {
                const std::vector<std::uint8_t> more = rig.Drain();
                all.insert(all.end(), more.begin(), more.end());
                return all.size() >= std::size_t(total);
            }));
            EXPECT_FALSE(rig.driver->HasOverflowed());
            EXPECT_EQ(all.size(), std::size_t(total));
        }
    }
}

TEST(Kv710USBDriver, AFailedBulkReadEndsStreamingAndTheDriverStillStops)
{
    UsbRig rig;
    rig.device.failBulk = true;
    EXPECT_TRUE(rig.driver->ExecuteCommand({0x02, 0, 0, 0, 0, 0}, true, nullptr, 0, nullptr, 0));
    ASSERT_TRUE(Eventually([&] { return rig.driver->HadReadError(); }));
    EXPECT_FALSE(rig.driver->IsStreaming());
    // Destroys the driver here, after its reading has already ended by itself; the test passes
    // only if this returns.
    rig.driver.reset();
}

}  // namespace

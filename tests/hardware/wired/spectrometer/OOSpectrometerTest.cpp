/*
 * Runs OOSpectrometer against simulated devices and checks both ends: what the caller gets back,
 * and which requests the device logged. The tests build a SpectrometerOnBus, attach its driver,
 * then mostly clear the device log so that an exact comparison sees just the calls under test.
 * Product ids stand for the protocol families, which differ in how a command is framed and how a
 * spectrum is read. The later tests cover failures, where a read must return false and leave the
 * caller's vector as it was.
 */
#include "hardware/wired/spectrometer/OOSpectrometer.h"
#include "hardware/wired/spectrometer/SpectrometerRig.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using SpectrometerTestSupport::SpectrometerOnBus;

// One model and link speed, with the number of pixels a spectrum must have and the exact bulk
// bytes that may be written to ask for it.
struct SpectrumReadCase {
    int productId;
    bool highSpeed;
    int values;
    const char* writtenHex;
};

TEST(OOSpectrometer, ReadsWholeSpectraInEveryProtocolAndModelLayout)
{
    // The byte counts follow from two bytes a pixel plus one end byte: 3,840 * 2 + 1 = 7,681,
    // which the high-speed layout splits into 2,048 + 5,633.
    const SpectrumReadCase cases[] = {
        {0x1022, true, 3840, "09 00"},   // 2,048 + 5,633 bytes
        {0x1022, false, 3840, "09 00"},  // one read of 7,681 bytes
        {0x1002, false, 2048, "09 00"},  // 4,096 bytes + the end byte
        {0x1012, true, 3840, "09 00"},
        {0x8866, false, 2048, "aa 00 00 08 04 3a 1b 7e"},
    };
    for (const SpectrumReadCase& c : cases) {
        SpectrometerOnBus on(c.productId, c.highSpeed);
        OOSpectrometer spectrometer;
        ASSERT_TRUE(spectrometer.Attach(on.driver.get())) << c.productId;
        EXPECT_EQ(spectrometer.IsHighSpeed(), c.highSpeed && c.productId != 0x8866);
        on.device.ClearLog();
        QVector<double> values;
        ASSERT_TRUE(spectrometer.ReadSpectrum(values)) << c.productId;
        ASSERT_EQ(values.size(), c.values) << c.productId;
        // With 3,840 values these are pixels 0, 100, 1,920 and 3,839. The first 2,048 bytes hold
        // 1,024 pixels, so the last two fall in the second part of a split read and would show a
        // wrong join.
        for (int pixel : {0, 100, c.values / 2, c.values - 1})
            EXPECT_NEAR(values[pixel], on.device.PercentAt(pixel), 0.03) << c.productId << " pixel " << pixel;
        const QByteArray written = on.device.BulkWritten();
        EXPECT_EQ(written.toHex(' '), QByteArray(c.writtenHex));
    }
}

TEST(OOSpectrometer, ProtocolOneReadsOverUsbAndInTwoPartsOverAWirelessLink)
{
    SpectrometerOnBus cable(0x0020);
    OOSpectrometer overCable;
    ASSERT_TRUE(overCable.Attach(cable.driver.get()));
    cable.device.ClearLog();
    QVector<double> values;
    ASSERT_TRUE(overCable.ReadSpectrum(values));
    EXPECT_EQ(values.size(), 3694);
    // Over the cable the request is a single control write, and the pixels arrive without a
    // control read in the log.
    EXPECT_EQ(cable.device.Log(), QStringList{QStringLiteral("out 09 v=0 i=0")});

    // A link that moves at most 4,096 bytes a request: the rest is asked
    // for from the pixel reached.
    SpectrometerOnBus link(0x0020, false, true);
    OOSpectrometer overLink;
    ASSERT_TRUE(overLink.Attach(link.driver.get()));
    EXPECT_TRUE(overLink.IsWireless());
    // 4,096 bytes are 2,048 pixels, so the second request starts at v=2048 and brings the
    // remaining 1,646. Pixel 3,000 checked below comes from that second part.
    link.device.LimitControlReads(4096);
    link.device.ClearLog();
    ASSERT_TRUE(overLink.ReadSpectrum(values));
    EXPECT_EQ(values.size(), 3694);
    EXPECT_NEAR(values[3000], link.device.PercentAt(3000), 0.03);
    EXPECT_EQ(link.device.Log(), (QStringList{"in 09 v=0 i=0", "in 09 v=2048 i=0"}));
}

TEST(OOSpectrometer, AttachFailsForUnknownModelsAndFailedStatusAndDetachesWithNull)
{
    SpectrometerOnBus unknown(0x1031);
    OOSpectrometer spectrometer;
    EXPECT_FALSE(spectrometer.Attach(unknown.driver.get()));
    EXPECT_FALSE(spectrometer.IsAttached());

    SpectrometerOnBus silent(0x1022);
    // 0x1022 is a model that attaches in other tests, so the failed status alone makes this attach
    // fail.
    silent.device.FailStatus(true);
    EXPECT_FALSE(spectrometer.Attach(silent.driver.get()));

    SpectrometerOnBus corvane(0x1030);
    ASSERT_TRUE(spectrometer.Attach(corvane.driver.get()));
    EXPECT_EQ(spectrometer.GetModelName(), QStringLiteral("Corvane"));
    EXPECT_EQ(spectrometer.GetProtocol(), 2);
    // Attaching null counts as success and detaches; the reads after it must return false.
    EXPECT_TRUE(spectrometer.Attach(nullptr));
    QVector<double> values;
    EXPECT_FALSE(spectrometer.ReadSpectrum(values));
    QString text;
    EXPECT_FALSE(spectrometer.ReadSerialNumber(text));
}

TEST(OOSpectrometer, CommandsOfEachProtocol)
{
    SpectrometerOnBus bulk(0x1022);
    OOSpectrometer spectrometer;
    ASSERT_TRUE(spectrometer.Attach(bulk.driver.get()));
    bulk.device.ClearLog();
    // Microseconds go out as four bytes, lowest first: 123456 is 0x0001E240, hence 40 e2 01 00.
    // The calls expected to return false must add nothing to the log, which therefore holds three
    // commands.
    EXPECT_TRUE(spectrometer.SetIntegrationTime(123456));
    EXPECT_TRUE(spectrometer.SetOutput(0, true));
    EXPECT_TRUE(spectrometer.SetOutput(5, true));
    EXPECT_FALSE(spectrometer.SetControl32(1));
    EXPECT_FALSE(spectrometer.SetIndexedControl34(1, 2));
    std::uint8_t block[256];
    int count = 0;
    EXPECT_FALSE(spectrometer.ReadCalibrationBlock(block, 256, count));
    EXPECT_EQ(bulk.device.Log(), (QStringList{"cmd 02 40 e2 01 00", "cmd 03 02", "cmd 03 02 05"}));
    EXPECT_EQ(bulk.device.IntegrationTimeUs(), 123456);

    // The oldest models take milliseconds in two bytes.
    SpectrometerOnBus old(0x1002);
    ASSERT_TRUE(spectrometer.Attach(old.driver.get()));
    old.device.ClearLog();
    // 250,000 microseconds are 250 ms, or 0x00FA, sent low byte first as fa 00.
    EXPECT_TRUE(spectrometer.SetIntegrationTime(250000));
    EXPECT_EQ(old.device.Log(), QStringList{"cmd 02 fa 00"});

    SpectrometerOnBus own(0x0020);
    ASSERT_TRUE(spectrometer.Attach(own.driver.get()));
    own.device.ClearLog();
    // The time is split over the two 16-bit request fields: 0x12345 puts its low half 0x2345
    // (9029) in the value and its high half 1 in the index. The log prints request numbers in hex,
    // so controls 32, 33 and 34 show as 20, 21 and 22.
    EXPECT_TRUE(spectrometer.SetIntegrationTime(0x12345));
    EXPECT_TRUE(spectrometer.SetOutput(3, true));
    EXPECT_TRUE(spectrometer.SetControl32(7));
    EXPECT_TRUE(spectrometer.SetControl33(8));
    EXPECT_TRUE(spectrometer.SetIndexedControl34(2, 9));
    EXPECT_EQ(own.device.Log(),
              (QStringList{"out 02 v=9029 i=1", "out 03 v=1 i=3", "out 20 v=7 i=0", "out 21 v=8 i=0", "out 22 v=9 i=2"}));

    SpectrometerOnBus framed(0x8866);
    ASSERT_TRUE(spectrometer.Attach(framed.driver.get()));
    framed.device.ClearLog();
    EXPECT_TRUE(spectrometer.SetIntegrationTime(12345));
    // Switching output 7 on is sent as 00, so the device's own state is checked as well. Output 6
    // is refused and sends no frame.
    EXPECT_TRUE(spectrometer.SetOutput(7, true));
    EXPECT_FALSE(spectrometer.SetOutput(6, true));
    EXPECT_EQ(framed.device.Log(), (QStringList{"frame 03 80 30 38 01 11", "frame 31 00"}));
    EXPECT_TRUE(framed.device.OutputState(7));
}

TEST(OOSpectrometer, TextsSerialNumbersAndTheCalibrationBlock)
{
    struct Case {
        int productId;
        const char* serial;
    };
    for (const Case& c : {Case{0x0020, "OWN-77"}, Case{0x1022, "USB4C1"}, Case{0x8866, "VX-3"}}) {
        SpectrometerOnBus on(c.productId);
        on.device.SetSerialNumber(QString::fromLatin1(c.serial));
        // Replaces the first wavelength the rig stored at index 1, so a match cannot come from the
        // rig's default calibration.
        on.device.SetInfoString(1, "402.5");
        OOSpectrometer spectrometer;
        ASSERT_TRUE(spectrometer.Attach(on.driver.get()));
        QString serial;
        ASSERT_TRUE(spectrometer.ReadSerialNumber(serial));
        EXPECT_EQ(serial, QString::fromLatin1(c.serial));
        QString text;
        ASSERT_TRUE(spectrometer.ReadInfoString(1, text));
        // This model answers with a calibration text under its own heading, not with the string
        // set at index 1.
        if (c.productId == 0x8866) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("Calibration\n"))) << qPrintable(text);
        } else {
            EXPECT_EQ(text, QStringLiteral("402.5"));
        }
    }
    SpectrometerOnBus own(0x0020);
    OOSpectrometer spectrometer;
    ASSERT_TRUE(spectrometer.Attach(own.driver.get()));
    std::uint8_t block[256] = {};
    int count = 0;
    ASSERT_TRUE(spectrometer.ReadCalibrationBlock(block, 256, count));
    EXPECT_EQ(count, 256);
    EXPECT_EQ(block[0], 0x4A);
    // The log was not cleared after attaching, so the request is looked for among the others
    // instead of comparing the whole list.
    EXPECT_TRUE(own.device.Log().contains(QStringLiteral("in 05 v=0 i=a500")));
}

TEST(OOSpectrometer, FramedRequestsLogTheirFailuresAndSpectraAreTriedTwice)
{
    SpectrometerOnBus framed(0x8866);
    OOSpectrometer spectrometer;
    ASSERT_TRUE(spectrometer.Attach(framed.driver.get()));
    QVector<double> values{7.0};
    TestSupport::LogCapture log;
    // One failure uses up the first try and the second succeeds, leaving one logged message. Two
    // failures, further down, use up both tries.
    framed.device.FailSpectra(1);
    EXPECT_TRUE(spectrometer.ReadSpectrum(values));
    EXPECT_EQ(values.size(), 2048);
    EXPECT_EQ(log.Count(QStringLiteral("Failed to read Vexilume response packet: 0x04")), 1);

    framed.device.FailSpectra(2);
    values = {7.0};
    EXPECT_FALSE(spectrometer.ReadSpectrum(values));
    EXPECT_EQ(values, QVector<double>{7.0});

    // With the device gone the write itself fails, which has its own message; 0x03 is the request
    // number of the integration time frame.
    framed.bus.Unplug(framed.key);
    EXPECT_FALSE(spectrometer.SetIntegrationTime(5000));
    EXPECT_EQ(log.Count(QStringLiteral("Failed to write Vexilume request packet: 0x03")), 1);
}

TEST(OOSpectrometer, AShortSpectrumReadFails)
{
    SpectrometerOnBus on(0x1022);
    OOSpectrometer spectrometer;
    ASSERT_TRUE(spectrometer.Attach(on.driver.get()));
    on.device.ShortenSpectra(7680);  // one byte left
    QVector<double> values{3.0};
    // A read short of the full 7,681 bytes fails as a whole, and the old contents of the vector
    // stay.
    EXPECT_FALSE(spectrometer.ReadSpectrum(values));
    EXPECT_EQ(values, QVector<double>{3.0});
}

}  // namespace

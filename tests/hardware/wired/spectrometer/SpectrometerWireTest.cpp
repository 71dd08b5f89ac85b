/*
 * Checks how spectrometer bytes become numbers and back: status blocks, framed commands,
 * integration times, serial texts and pixel values. The product ID passed with a call picks the
 * layout, so the same bytes can mean different things for two models. The tests share no state and
 * need no device; their input is built by hand, which pins byte order and offsets exactly. The
 * last test closes the loop by encoding a percentage and scaling it back.
 */
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "hardware/wired/spectrometer/SpectrometerWire.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SpectrometerModels, TheTableKnowsEightModelsAndTheirProtocols)
{
    struct Case {
        int productId;
        const char* name;
        int protocol;
        int pixels;
    };
    const Case cases[] = {
        {0x1014, "USB650", 2, 2048},   {0x1002, "USB2000", 2, 2048},  {0x1012, "HR4000", 2, 3840},
        {0x101E, "USB2000+", 2, 2048}, {0x1022, "USB4000", 2, 3840},  {0x1030, "Corvane", 2, 2048},
        {0x0020, "Quarvo", 1, 3694},   {0x8866, "Vexilume", 3, 2048},
    };
    for (const Case& c : cases) {
        const SpectrometerModel* model = SpectrometerModels::Find(c.productId);
        // Must stop the test here, because the next line reads through the pointer.
        ASSERT_NE(model, nullptr) << c.name;
        EXPECT_STREQ(model->name, c.name);
        EXPECT_EQ(SpectrometerModels::ProtocolOf(c.productId), c.protocol) << c.name;
        EXPECT_EQ(model->pixelCount, c.pixels) << c.name;
    }
    // An unlisted ID gives a null pointer, so callers have to test the result before using it.
    EXPECT_EQ(SpectrometerModels::Find(0x1031), nullptr);
    EXPECT_EQ(SpectrometerModels::Find(0x0020)->lowerLimitNm, 380);
    EXPECT_EQ(SpectrometerModels::Find(0x0020)->upperLimitNm, 950);
}

TEST(SpectrometerWire, StatusLayoutsOfTheOldAndTheNewModels)
{
    // Words are little-endian: 00 08 is 2,048 pixels, and 64 00 is 100 ms, reported as 100,000 µs.
    // The values 2, 9 and 7 occur once each, at bytes 5, 9 and 11, so a shifted offset shows up in
    // the trigger mode or the packet fields.
    std::uint8_t bytes[16] = {0x00, 0x08, 0x64, 0x00, 1, 2, 1, 1, 0, 9, 0, 7, 0, 0, 1, 0};
    const SpectrometerStatus old = SpectrometerWire::ParseStatus(0x1002, bytes);
    EXPECT_EQ(old.pixelCount, 2048);
    EXPECT_EQ(old.integrationTimeUs, 100000);  // 100 ms
    EXPECT_TRUE(old.lampEnabled);
    EXPECT_EQ(old.triggerMode, 2);
    EXPECT_EQ(old.acquisitionStatus, 1);
    EXPECT_TRUE(old.requestPending);
    // The old layout reports no high speed, although the same tail bytes give true for the newer
    // model below.
    EXPECT_FALSE(old.highSpeed);

    // Overwrites bytes 2 to 5, because the newer layout holds the time as 32 bits already in
    // microseconds. This has to follow the old-layout parse, whose time, lamp and trigger bytes it
    // destroys.
    qToLittleEndian<qint32>(123456, bytes + 2);
    const SpectrometerStatus current = SpectrometerWire::ParseStatus(0x1022, bytes);
    EXPECT_EQ(current.integrationTimeUs, 123456);
    EXPECT_EQ(current.packetsPerSpectrum, 9);
    EXPECT_EQ(current.packetCount, 7);
    EXPECT_TRUE(current.highSpeed);
}

TEST(SpectrometerWire, FramesCarryLengthTypeCrcAndEnd)
{
    // The length counts the whole frame, not just the payload: start byte, three length bytes,
    // type, two CRC bytes and end byte make 8. The five payload bytes below raise it to 13, or
    // 0x0D.
    EXPECT_EQ(SpectrometerWire::BuildFrame(4, QByteArray()), QByteArray::fromHex("AA00000804" "3A1B" "7E"));
    const QByteArray frame = SpectrometerWire::BuildFrame(3, QByteArray::fromHex("8030380111"));
    EXPECT_EQ(frame.size(), 13);
    EXPECT_EQ(frame.left(5), QByteArray::fromHex("AA00000D03"));
    EXPECT_EQ(frame.back(), char(0x7E));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.constData());
    EXPECT_EQ(SpectrometerWire::FramePayload(bytes, int(frame.size())), QByteArray::fromHex("8030380111"));
    // Seven bytes are fewer than an empty frame needs, so the result is an empty payload.
    EXPECT_TRUE(SpectrometerWire::FramePayload(bytes, 7).isEmpty());
}

TEST(SpectrometerWire, IntegrationPayloadsAreClampedAndEncoded)
{
    struct Case {
        int microseconds;
        const char* hex;
    };
    // The first three bytes are big-endian with the top four bits set to 8 and the time in the
    // lower twenty: 4,000 is 0x0FA0, giving 80 0f a0, and 1,000,000 is 0xF4240, giving 8f 42 40.
    // 12,345 is 0x3039 and goes out as 0x3038. The last two bytes are the same in these cases.
    const Case cases[] = {
        {2500, "80 0f a0 01 11"},       // raised to 4,000
        {2000000, "8f 42 40 01 11"},    // lowered to 1,000,000
        {12345, "80 30 38 01 11"},      // the low bit is dropped
    };
    for (const Case& c : cases) {
        const auto payload = SpectrometerWire::IntegrationTimePayload(c.microseconds);
        const QByteArray bytes(reinterpret_cast<const char*>(payload.data()), int(payload.size()));
        EXPECT_EQ(bytes.toHex(' '), QByteArray(c.hex)) << c.microseconds;
    }
}

TEST(SpectrometerWire, SerialNumberLiesBetweenSnAndCarriageReturn)
{
    struct Case {
        QByteArray answer;
        QString serial;
    };
    // The first "SN:" counts, even behind other text, and the serial ends at the next carriage
    // return. A missing mark, a missing return and nothing between them all give an empty string,
    // so a caller cannot tell these apart.
    const Case cases[] = {
        {"SN:VX1234\r\n", "VX1234"},
        {"Model VX SN:AB-9\rSN:other\r", "AB-9"},
        {"no number here\r", ""},
        {"SN:unterminated", ""},
        {QByteArray("SN:\r", 4), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpectrometerWire::SerialNumberFromText(c.answer), c.serial) << c.answer.constData();
}

TEST(SpectrometerWire, ScalingByModel)
{
    struct Case {
        int productId;
        std::uint16_t raw;
        double percent;
    };
    // For 0x1012 the sample behaves as 14 bits with the top one flipped: 0x0000 reads as 8,192,
    // about 50 %, 0x1FFF as 16,383, 100 %, and 0x2000 as 0. The other rows scale the raw word
    // directly, with full scale at 4,095 or 32,767.
    const Case cases[] = {
        {0x1012, 0x0000, 8192 / 163.83}, {0x1012, 0x1FFF, 16383 / 163.83}, {0x1012, 0x2000, 0.0},
        {0x0020, 4095, 4095 / 40.95},    {0x8866, 100, 100 / 40.95},       {0x1022, 32767, 100.0},
        {0x1030, 1000, 1000 / 327.67},
    };
    for (const Case& c : cases) {
        std::uint8_t bytes[2];
        qToLittleEndian<quint16>(c.raw, bytes);
        QVector<double> values;
        ASSERT_TRUE(SpectrometerWire::ScaleSpectrum(c.productId, bytes, 2, values));
        ASSERT_EQ(values.size(), 1);
        EXPECT_DOUBLE_EQ(values[0], c.percent) << std::hex << c.productId << " " << c.raw;
    }
    // One byte holds no whole sample and there is no buffer. The call is refused and the output
    // keeps its old content.
    QVector<double> untouched{1.0};
    EXPECT_FALSE(SpectrometerWire::ScaleSpectrum(0x1022, nullptr, 1, untouched));
    EXPECT_EQ(untouched, QVector<double>{1.0});
}

TEST(SpectrometerWire, OldModelsSendBlocksOfLowThenHighBytes)
{
    // 32 blocks of 128 bytes: 2,048 values.
    QByteArray bytes(4096, '\0');
    // Each block holds 64 low bytes, then the 64 high bytes of the same pixels. Pixel 1000 is
    // number 40 of block 15 and has the word 2,000, 0x07D0: D0 goes to byte 1,960 and 07 to byte
    // 2,024.
    for (int pixel = 0; pixel < 2048; ++pixel) {
        const int word = pixel * 2;
        bytes[(pixel / 64) * 128 + pixel % 64] = char(word & 0xFF);
        bytes[(pixel / 64) * 128 + pixel % 64 + 64] = char(word >> 8);
    }
    QVector<double> values;
    ASSERT_TRUE(SpectrometerWire::ScaleSpectrum(0x1002, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                int(bytes.size()), values));
    ASSERT_EQ(values.size(), 2048);
    // The samples sit at the ends of the spectrum and on both sides of a block border, 63 and 64.
    // The divisor is 40.96 here, not 40.95, so the last word, 4,094, gives about 99.95 %.
    for (int pixel : {0, 1, 63, 64, 1000, 2047})
        EXPECT_DOUBLE_EQ(values[pixel], pixel * 2 / 40.96) << pixel;
}

TEST(SpectrometerWire, RawWordsInvertTheScaling)
{
    for (int productId : {0x1012, 0x1022, 0x0020}) {
        for (double percent : {0.0, 12.5, 50.0, 99.0}) {
            const std::uint16_t raw = SpectrometerWire::RawWordForPercent(productId, percent);
            std::uint8_t bytes[2];
            qToLittleEndian<quint16>(raw, bytes);
            QVector<double> values;
            ASSERT_TRUE(SpectrometerWire::ScaleSpectrum(productId, bytes, 2, values));
            // The tolerance admits rounding to the nearest step but not cutting off. For 0x0020,
            // 12.5 % is 511.875 steps: 512 reads back as 12.503, while 511 would give 12.479 and
            // fail.
            EXPECT_NEAR(values[0], percent, 0.02) << productId << " " << percent;
        }
    }
}

}  // namespace

#include <gtest/gtest.h>

#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/RecordingUsbDriver.h"

using WiredTestSupport::RecordingUsbDriver;

namespace {

constexpr std::uint16_t kCpuControl = 0x7F92;

QByteArray CountingImage(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 7);
    return image;
}

}  // namespace

TEST(UsbDriverTest, NullDriverFailsEveryRequestAndAnswersEmptyQueries)
{
    UsbDriver& driver = UsbDriver::Null();
    std::uint8_t buffer[4] = {};
    int actual = 99;
    EXPECT_FALSE(driver.VendorRequestIn(0xED, 0, 0, buffer, 2, &actual));
    EXPECT_FALSE(driver.VendorRequestOut(0xA0, 0, 0, nullptr, 0));
    EXPECT_FALSE(driver.ReadPipe(0x82, buffer, 4, &actual));
    EXPECT_FALSE(driver.WritePipe(0x02, buffer, 4, &actual));
    EXPECT_FALSE(driver.ResetPipe(0x82));
    EXPECT_FALSE(driver.AbortPipe(0x82));
    EXPECT_FALSE(driver.SetPipeTimeout(0x82, 100));
    EXPECT_EQ(actual, 99);
    EXPECT_EQ(driver.GetVendorId(), 0);
    EXPECT_EQ(driver.GetProductId(), 0);
    EXPECT_FALSE(driver.IsHighSpeed());
    EXPECT_TRUE(driver.GetDeviceName().isEmpty());
    EXPECT_EQ(driver.GetConnectionType(), 0);
    EXPECT_EQ(driver.GetCurrentFrameNumber(), -1);
    EXPECT_EQ(driver.GetSecondaryDriver(), &driver);
    EXPECT_EQ(driver.QueryProductId(), -1);
    EXPECT_FALSE(driver.DownloadLinkFirmware(CountingImage(5168)));
    EXPECT_EQ(&UsbDriver::Null(), &driver);
}

TEST(UsbDriverTest, QueryProductIdReadsTwoLittleEndianBytesOrFails)
{
    struct Case {
        QByteArray answer;
        bool succeeds;
        int expected;
    };
    const Case cases[] = {
        {QByteArray::fromHex("0b00"), true, 11},
        {QByteArray::fromHex("3412"), true, 0x1234},
        {QByteArray::fromHex("0b"), true, -1},
        {QByteArray(), true, -1},
        {QByteArray::fromHex("0b00"), false, -1},
    };
    for (const Case& c : cases) {
        RecordingUsbDriver driver;
        driver.inAnswer = c.answer;
        driver.inSucceeds = c.succeeds;
        EXPECT_EQ(driver.QueryProductId(), c.expected) << c.answer.toHex().constData();
        ASSERT_EQ(driver.sent.size(), 1u);
        EXPECT_EQ(driver.sent[0].request, 0xED);
        EXPECT_EQ(driver.sent[0].value, 0);
        EXPECT_EQ(driver.sent[0].index, 0);
    }
}

TEST(UsbDriverTest, DownloadLinkFirmwareHoldsTheCpuWritesThousandByteChunksAndReleases)
{
    RecordingUsbDriver driver;
    const QByteArray image = CountingImage(5168);
    ASSERT_TRUE(driver.DownloadLinkFirmware(image));

    ASSERT_EQ(driver.sent.size(), 8u);
    EXPECT_EQ(driver.sent.front().value, kCpuControl);
    EXPECT_EQ(driver.sent.front().data, QByteArray(1, '\x01'));
    const std::uint16_t offsets[] = {0, 1000, 2000, 3000, 4000, 5000};
    for (int chunk = 0; chunk < 6; ++chunk) {
        const RecordingUsbDriver::Request& sent = driver.sent[std::size_t(chunk) + 1];
        EXPECT_EQ(sent.request, 0xA0);
        EXPECT_EQ(sent.value, offsets[chunk]);
        EXPECT_EQ(sent.index, 0);
        EXPECT_EQ(sent.data, image.mid(offsets[chunk], 1000));
    }
    EXPECT_EQ(driver.sent[6].data.size(), 168);
    EXPECT_EQ(driver.sent.back().value, kCpuControl);
    EXPECT_EQ(driver.sent.back().data, QByteArray(1, '\x00'));
    for (const RecordingUsbDriver::Request& sent : driver.sent)
        EXPECT_EQ(sent.request, 0xA0);
}

TEST(UsbDriverTest, DownloadLinkFirmwareStopsAtTheFirstFailureAndIgnoresOnlyTheRelease)
{
    struct Case {
        int failingRequest;
        bool expected;
        std::size_t requestsSent;
    };
    // 1 holds the CPU, 2..7 the chunks, 8 releases it.
    const Case cases[] = {{1, false, 1}, {2, false, 2}, {5, false, 5}, {7, false, 7}, {8, true, 8}};
    for (const Case& c : cases) {
        RecordingUsbDriver driver;
        driver.failOutRequestNumber = c.failingRequest;
        EXPECT_EQ(driver.DownloadLinkFirmware(CountingImage(5168)), c.expected) << c.failingRequest;
        EXPECT_EQ(driver.sent.size(), c.requestsSent) << c.failingRequest;
    }
}

TEST(UsbDriverTest, DownloadLinkFirmwareRefusesImagesThatStartNothingOrReachTheCpuRegister)
{
    for (const int size : {0, int(kCpuControl) + 1}) {
        RecordingUsbDriver driver;
        EXPECT_FALSE(driver.DownloadLinkFirmware(CountingImage(size))) << size;
        EXPECT_TRUE(driver.sent.empty()) << size;
    }
}

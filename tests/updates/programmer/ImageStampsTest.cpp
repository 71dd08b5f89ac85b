#include <gtest/gtest.h>

#include "updates/programmer/ImageStamps.h"

// The stamped words below were worked by hand from the images' bytes.
namespace {

TEST(ImageStamps, BootLoaderWordsAreTheByteSumComplementAndTheUnpaddedLength)
{
    // 257 bytes of 1: 249 ones outside the two words, the length word
    // 0x101 adds 1 + 1, so the byte sum is 251 = 0xFB.
    QByteArray image(257, '\x01');
    ASSERT_TRUE(StampBootLoaderImage(image));
    EXPECT_EQ(image.size(), 512);
    EXPECT_EQ(ImageWord(image, 0x40), 0xFFFFFF04u);
    EXPECT_EQ(ImageWord(image, 0x44), 257u);
    EXPECT_EQ(image.at(257), '\xFF');
    EXPECT_EQ(image.at(511), '\xFF');
}

TEST(ImageStamps, UsbBridgeWordsSumThePaddedImage)
{
    // 0x1F88 zeros pad to 0x2000: 30 words of 0xFFFFFFFF plus the length
    // 0x2000 sum to 0x1FE2.
    QByteArray image(0x1F88, '\0');
    ASSERT_TRUE(StampUsbBridgeImage(image, kUsbBridgeGen2SumOffset));
    EXPECT_EQ(image.size(), 0x2000);
    EXPECT_EQ(ImageWord(image, 0x1F84), 0x2000u);
    EXPECT_EQ(ImageWord(image, 0x1F80), 0xFFFFE01Du);

    // Generation 1: 256 zeros hold the words at 0xC0 and need no padding.
    QByteArray small(256, '\0');
    ASSERT_TRUE(StampUsbBridgeImage(small, kUsbBridgeGen1SumOffset));
    EXPECT_EQ(ImageWord(small, 0xC4), 256u);
    EXPECT_EQ(ImageWord(small, 0xC0), ~256u);
}

TEST(ImageStamps, BleBridgeWordsSumToZeroBeforeTheLaterPadding)
{
    // 0xF00DFACE + 0x40C = 0xF00DFEDA, whose two's complement is 0x0FF20126.
    QByteArray image(0x40C, '\0');
    ASSERT_TRUE(StampBleBridgeImage(image));
    EXPECT_EQ(ImageWord(image, 0x400), 0xF00DFACEu);
    EXPECT_EQ(ImageWord(image, 0x404), 0x40Cu);
    EXPECT_EQ(ImageWord(image, 0x408), 0x0FF20126u);
    EXPECT_EQ(image.size(), 0x800);
    EXPECT_EQ(ImageWordSum(image.left(0x40C)), 0u);
}

TEST(ImageStamps, Rk40WordsIncludeTheFfPadding)
{
    // 0xF0C zeros pad to 0x1000 with 61 words of 0xFFFFFFFF:
    // 0xBAADF00D + 0x1000 - 61 = 0xBAADFFD0, complemented 0x4552002F.
    QByteArray image(0xF0C, '\0');
    ASSERT_TRUE(StampRk40Image(image));
    EXPECT_EQ(image.size(), 0x1000);
    EXPECT_EQ(ImageWord(image, 0xF00), 0xBAADF00Du);
    EXPECT_EQ(ImageWord(image, 0xF04), 0x1000u);
    EXPECT_EQ(ImageWord(image, 0xF08), 0x4552002Fu);
}

TEST(ImageStamps, ImagesWithoutRoomForTheirWordsAreLeftAlone)
{
    struct Case {
        const char* name;
        int length;
        bool (*stamp)(QByteArray&);
    };
    const Case cases[] = {
        {"boot loader", 0x47, StampBootLoaderImage},
        {"bridge gen 2", 0x1F00, [](QByteArray& image) { return StampUsbBridgeImage(image, kUsbBridgeGen2SumOffset); }},
        {"bridge gen 1", 0, [](QByteArray& image) { return StampUsbBridgeImage(image, kUsbBridgeGen1SumOffset); }},
        {"BLE bridge", 0x408, StampBleBridgeImage},
        {"Rk40", 0x800, StampRk40Image},
    };
    for (const Case& test : cases) {
        QByteArray image(test.length, '\x5A');
        EXPECT_FALSE(test.stamp(image)) << test.name;
        EXPECT_EQ(image, QByteArray(test.length, '\x5A')) << test.name;
    }
    QByteArray justEnough(0x1F01, '\0');
    EXPECT_TRUE(StampUsbBridgeImage(justEnough, kUsbBridgeGen2SumOffset));
}

TEST(ImageStamps, WordSumTakesALastPartialWordPaddedWithZeros)
{
    EXPECT_EQ(ImageWordSum(QByteArray::fromHex("0102030405")), 0x04030206u);
    EXPECT_EQ(ImageByteSum(QByteArray::fromHex("ff01")), 0x100u);
}

}  // namespace

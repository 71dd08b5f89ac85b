#include <gtest/gtest.h>

#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareVersionParts.h"
#include "support/FirmwareFolder.h"

namespace {

TEST(ReadVersionsFileTest, FindsTheFirstLineForTheName)
{
    const struct {
        const char* name;
        QByteArray versions;
        quint32 expected;
    } cases[] = {
        {"name in capitals", "OTHER.HEX 9.9\nFW.HEX   3.12\n", PackFirmwareVersion(3, 12)},
        {"a bare major", "fw.hex\t7\r\n", PackFirmwareVersion(7, 0)},
        {"only the name and its line end ends the search", "fw.hex\nfw.hex 2.0\n", 0},
        {"a last line of only the name does not match", "fw.hex", 0},
        {"a longer name is another file", "fw.hex2 1.0\nfw.hex 2.1\n", PackFirmwareVersion(2, 1)},
        {"a part above 0xFFFF counts 0", "fw.hex 1.65536\n", PackFirmwareVersion(1, 0)},
        {"a major above 0xFFFF counts 0", "fw.hex 70000.3\n", PackFirmwareVersion(0, 3)},
        {"no line for the file", "other.hex 1.0\n", 0},
    };
    for (const auto& c : cases) {
        FirmwareFolder folder;
        folder.Write("versions.txt", c.versions);
        EXPECT_EQ(ReadVersionsFile(folder.Path("fw.hex")), c.expected) << c.name;
    }
}

TEST(ReadVersionsFileTest, NoVersionsFileGivesZero)
{
    FirmwareFolder folder;
    EXPECT_EQ(ReadVersionsFile(folder.Path("fw.hex")), 0u);
}

TEST(ReadVersionsFileTest, OutranksTheFileHeader)
{
    FirmwareFolder folder;
    const QString path = folder.Write("fw.srec", "Version-0312\nS9030000FC\n");
    FirmwareImage image;
    bool hasHeader = false;
    EXPECT_EQ(image.ReadVersion(path, &hasHeader), PackFirmwareVersion(3, 12));
    EXPECT_TRUE(hasHeader);
    folder.Write("versions.txt", "fw.srec 4.1\n");
    EXPECT_EQ(image.ReadVersion(path, &hasHeader), PackFirmwareVersion(4, 1));
}

}  // namespace

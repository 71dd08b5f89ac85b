#include <gtest/gtest.h>

#include <QtCore/QSet>

#include "core/firmware/FirmwareVersionParts.h"
#include "support/FirmwareFolder.h"
#include "updates/table/FirmwareTable.h"

namespace {

TEST(FirmwareTableTest, HoldsTheTypeIdsOfTheThreeRanges)
{
    const FirmwareTable table;
    QSet<quint32> ids;
    int wired = 0, firstGeneration = 0, secondGeneration = 0;
    for (int i = 0; i < kFirmwareRowCount; ++i) {
        const FirmwareTableRow& row = table.Rows()[i];
        ASSERT_NE(row.file, nullptr) << "row " << i;
        EXPECT_FALSE(ids.contains(row.typeId)) << row.typeId;
        ids.insert(row.typeId);
        wired += row.typeId >= 1 && row.typeId <= 49;
        firstGeneration += row.typeId >= 1024 && row.typeId <= 1068;
        secondGeneration += row.typeId >= 1280 && row.typeId <= 1335;
    }
    EXPECT_EQ(wired, 48);
    EXPECT_EQ(firstGeneration, 43);
    EXPECT_EQ(secondGeneration, 51);
    for (quint32 unused : {0u, 21u, 1053u, 1054u, 1293u, 1310u, 1313u, 1317u, 1322u})
        EXPECT_EQ(table.Find(unused), nullptr) << unused;
    EXPECT_EQ(table.Rows()[kFirmwareRowCount].typeId, 0u);
    EXPECT_EQ(table.Rows()[kFirmwareRowCount].file, nullptr);
}

TEST(FirmwareTableTest, RolesNamedByNumberHaveTheirImageKinds)
{
    const FirmwareTable table;
    const struct {
        quint32 type;
        const char* extension;
    } roles[] = {{1, ".hex"},  {3, ".jam"},  {7, ".srec"},   {10, ".cyacd"}, {14, ".srec"},
                 {15, ".rbf"}, {24, ".dfu"}, {25, ".cyacd"}, {32, ".cyacd"}, {45, ".hex"}};
    for (const auto& role : roles) {
        const FirmwareTableRow* row = table.Find(role.type);
        ASSERT_NE(row, nullptr) << role.type;
        EXPECT_TRUE(QString::fromLatin1(row->file).endsWith(QLatin1String(role.extension))) << role.type;
    }
    const FirmwareTableRow* datasheets = table.Find(17);
    EXPECT_STREQ(datasheets->file, "datasheets");
    EXPECT_EQ(datasheets->latest, 65536u);
}

TEST(ParseFirmwareVersionTest, ReadsMajorAndMinor)
{
    constexpr auto V = PackFirmwareVersion;
    const struct {
        const char* text;
        quint32 expected;
    } cases[] = {{"3.12", V(3, 12)}, {"text:4", V(4, 0)}, {"7", V(7, 0)},
                 {"1.x", V(1, 0)},   {"abc", 0},               {":5.1", V(0, 1)},
                 {".5", 0},                {"2.65536", V(2, 0)}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseFirmwareVersion(QString::fromLatin1(c.text)), c.expected) << c.text;
}

class FirmwareTableVersionsTest : public ::testing::Test {
protected:
    // The versions of the Cablet's main firmware after loading the file.
    const FirmwareTableRow& LoadCablet(const QByteArray& versions)
    {
        table.LoadVersions(folder.Write("versions.txt", versions));
        return *table.Find(1);
    }

    FirmwareFolder folder;
    FirmwareTable table;
};

TEST_F(FirmwareTableVersionsTest, LineGivesLatestAndOptionalRange)
{
    constexpr auto V = PackFirmwareVersion;
    const struct {
        const char* name;
        QByteArray versions;
        quint32 latest, low, high;
    } cases[] = {
        {"a closed range", "cablet_main.hex 3.12 -opt-all:3.5-3.9\n", V(3, 12), V(3, 5), V(3, 9)},
        {"an open range", "cablet_main.hex\t3.12 -opt-windows:3.5\n", V(3, 12), V(3, 5), 0},
        {"another platform's option", "cablet_main.hex 3.12 -opt-linux:3.5\n", V(3, 12), 0, 0},
        {"a comment", "cablet_main.hex 3.12 # -opt-all:3.5\n", V(3, 12), 0, 0},
        {"other letter case", "CABLET_Main.HEX 2.1\n", V(2, 1), 0, 0},
        {"the first of two lines", "cablet_main.hex 2.1\ncablet_main.hex 9.9\n", V(2, 1), 0, 0},
        {"a later option wins", "cablet_main.hex 1.0 -opt-all:1.1 -opt-nochrome:1.2-1.3\n", V(1, 0),
         V(1, 2), V(1, 3)},
        {"a line without a version", "cablet_main.hex\ncablet_main.hex 4.4\n", V(4, 4), 0, 0},
    };
    for (const auto& c : cases) {
        FirmwareTable fresh;
        fresh.LoadVersions(folder.Write("versions.txt", c.versions));
        const FirmwareTableRow& row = *fresh.Find(1);
        EXPECT_EQ(row.latest, c.latest) << c.name;
        EXPECT_EQ(row.optionalLow, c.low) << c.name;
        EXPECT_EQ(row.optionalHigh, c.high) << c.name;
    }
}

TEST_F(FirmwareTableVersionsTest, RowsSharingAFileTakeTheSameLine)
{
    constexpr auto V = PackFirmwareVersion;
    LoadCablet("wireless1_6.hex 5.2\n");
    EXPECT_EQ(table.Find(1030)->latest, V(5, 2));
    EXPECT_EQ(table.Find(1031)->latest, V(5, 2));
    EXPECT_STRNE(table.Find(1030)->label, table.Find(1031)->label);
}

TEST_F(FirmwareTableVersionsTest, LoadsOnce)
{
    constexpr auto V = PackFirmwareVersion;
    EXPECT_EQ(LoadCablet("cablet_main.hex 3.12\n").latest, V(3, 12));
    EXPECT_EQ(LoadCablet("cablet_main.hex 4.0\n").latest, V(3, 12));
}

TEST_F(FirmwareTableVersionsTest, MissingFileKeepsTheBuiltInVersions)
{
    constexpr auto V = PackFirmwareVersion;
    EXPECT_TRUE(table.LoadVersions(folder.Path("versions.txt")));
    EXPECT_EQ(table.Find(1)->latest, 0u);
    EXPECT_EQ(table.Find(17)->latest, 65536u);
    EXPECT_EQ(LoadCablet("cablet_main.hex 3.12\n").latest, V(3, 12)) << "a later file still loads";
}

}  // namespace

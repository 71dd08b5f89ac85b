#include <gtest/gtest.h>

#include "updates/detection/FirmwareBuildDate.h"
#include "updates/detection/UniqueIdPlaces.h"

namespace {

TEST(FormatBuildDateTest, SpacesTheDeviceText)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        // A two-digit day gets the "0" appended, as specified for devices.
        {"Mar052021093015", "Mar 05 2021 09:30:150"},
        {"v1.2 Mar52021093015", "Mar 5 2021 09:30:15"},
        {"built Dec 12 2020", "Dec 12 2020"},
        {"no month here", ""},
        // The calendar order decides, not the position in the text.
        {"Dec01 Jan022021", "Jan 02 2021 0"},
        {"mar052021093015", ""},
        {"Mar5", "Mar5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatBuildDate(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
}

TEST(UniqueIdPlacesTest, EachFamilyReadsAndWritesItsPlace)
{
    using K = UniqueIdPlace::Kind;
    const struct {
        int product;
        UniqueIdDeviceFacts facts;
        K readKind;
        quint32 readAddress;
        K writeKind;
        quint32 writeAddress;
    } cases[] = {
        {2, {'B', 2, 0}, K::Memory, 0x40001F00, K::Memory, 0x40001F00},
        {256, {'F', 1, 0}, K::Memory, 0x40001F00, K::Memory, 0x40001F00},
        {2, {'G', 2, 0}, K::None, 0, K::None, 0},
        {3, {}, K::Flash, 0xFFFC, K::Flash, 0xFFFC},
        {5, {}, K::ExternalMemory, 0x3FFF0, K::ExternalMemory, 0x3FFF0},
        {6, {}, K::Memory, 0x20FF8000, K::Memory, 0x20FF8000},
        {9, {'B', 1, 0}, K::Memory, 0x7FD00000, K::Memory, 0x7FD00000},
        {9, {'B', 2, 0}, K::Memory, 0x40008010, K::IdBlock, 0},
        {9, {'B', 3, 0}, K::None, 0, K::None, 0},
        {11, {}, K::Memory, 0x7FD00000, K::Memory, 0x7FD00000},
        {12, {'B', 1, 2}, K::Memory, 0xA003FFF0, K::Memory, 0xA003FFF0},
        {12, {'B', 1, 1}, K::None, 0, K::NothingToWrite, 0},
        {16, {}, K::Memory, 0x40008010, K::IdBlock, 0},
        {15, {'B', 1, 1}, K::Memory, 0x40008010, K::IdBlock, 0},
        {15, {'B', 1, 3}, K::Memory, 0x40008010, K::Memory, 0x20005FF0},
        {15, {'B', 1, 2}, K::Memory, 0x40008010, K::None, 0},
        {17, {}, K::Memory, 0x20005FF0, K::Memory, 0x20005FF0},
        {32, {'B', 1, 2}, K::Memory, 0x20005FF0, K::Memory, 0x20005FF0},
        {32, {'B', 1, 1}, K::Memory, 0x40008010, K::IdBlock, 0},
        {1024, {'B', 1, 1}, K::Memory, 0x100001FC, K::Memory, 0x100001FC},
        {0xFFFF, {'B', 1, 2}, K::Memory, 0x23F8, K::Memory, 0x23F8},
        {7, {}, K::None, 0, K::None, 0},
    };
    for (const auto& c : cases) {
        const UniqueIdPlace read = UniqueIdReadPlace(c.product, c.facts);
        const UniqueIdPlace write = UniqueIdWritePlace(c.product, c.facts);
        EXPECT_EQ(read.kind, c.readKind) << c.product << " gen " << c.facts.generation;
        EXPECT_EQ(read.address, c.readAddress) << c.product;
        EXPECT_EQ(write.kind, c.writeKind) << c.product << " gen " << c.facts.generation;
        EXPECT_EQ(write.address, c.writeAddress) << c.product;
    }
}

TEST(MakeUniqueIdTest, TickAboveACountingByte)
{
    const quint32 first = MakeUniqueId(0x123456);
    const quint32 second = MakeUniqueId(0x123456);
    EXPECT_EQ(first >> 8, 0x123456u);
    EXPECT_EQ((second & 0xFF), ((first + 1) & 0xFF));
    for (int i = 0; i < 300; ++i)
        EXPECT_NE(MakeUniqueId(0x01000000), 0u) << "the tick's low 24 bits are 0 here";
}

}  // namespace

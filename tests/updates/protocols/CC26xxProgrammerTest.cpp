#include "updates/programmer/ProgrammerFixture.h"

#include "sim/devices/firmware/SimulatedCC26xxBootLoader.h"

namespace {

using Chip = FirmwareSim::SimulatedCC26xxBootLoader;

// A wireless sensor's USB bridge with its BLE chip behind it.
class CC26xxProgrammer : public ProgrammerFixture {
protected:
    CC26xxProgrammer() : ProgrammerFixture(1030) { rig.device.AttachBleChip(&chip); }
    ~CC26xxProgrammer() override { rig.device.AttachBleChip(nullptr); }

    std::vector<int> DeviceModes() const
    {
        std::vector<int> modes;
        for (const auto& sent : rig.device.RequestsOf(0xFB, 0x21))
            modes.push_back(sent.value);
        return modes;
    }

    Chip chip;
};

TEST_F(CC26xxProgrammer, ReadsTheChipIdAndResetsTheChip)
{
    EXPECT_EQ(programmer.GetCC26xxChipId(), 0x1002F000u);
    EXPECT_EQ(DeviceModes(), std::vector<int>{2});
    EXPECT_EQ(chip.Commands(), (std::vector<std::uint8_t>{0x55, 0x20, 0x28}));
    EXPECT_EQ(chip.Resets(), 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("CC26XX Chip ID: 0x1002f000")));
}

TEST_F(CC26xxProgrammer, AChipThatDoesNotAnswerGivesNoId)
{
    chip.FailAutoBauds(1);
    EXPECT_EQ(programmer.GetCC26xxChipId(), 0u);
    EXPECT_TRUE(log.Contains(QStringLiteral("Failed to auto-set baud rate")));
    EXPECT_EQ(chip.Resets(), 0);
    EXPECT_TRUE(chip.IsInBootLoader());
}

TEST_F(CC26xxProgrammer, ASmallImageIsOneRegionInPiecesOf128)
{
    const QByteArray image = Pattern(1000);
    programmer.SetImageBytes(image);
    ASSERT_TRUE(programmer.WriteCC26xxFirmware(true));
    EXPECT_EQ(DeviceModes(), std::vector<int>{1});
    EXPECT_EQ(chip.Downloads(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1000}}));
    std::vector<int> pieces(7, 128);
    pieces.push_back(104);
    EXPECT_EQ(chip.PieceSizes(), pieces);
    EXPECT_EQ(chip.Flash(0, 1000), image);
    EXPECT_EQ(chip.Resets(), 1);
    EXPECT_EQ(rig.pause.pauses, (std::vector<int>{500, 200}));
    EXPECT_EQ(progress.values, (std::vector<int>{0, 0, 12, 25, 38, 51, 64, 76, 89, 100}));
    EXPECT_TRUE(log.Contains(QStringLiteral("Writing 0x3e8 bytes of firmware to addr 0x00000")));
}

TEST_F(CC26xxProgrammer, TheFullImageIsWrittenUpToItsLastUsedPageAndTheLastPage)
{
    struct Case {
        int lastUsed;
        std::uint32_t firstRegion;
    };
    const Case cases[] = {{0x3000, 0x4000}, {0x2FFF, 0x3000}};
    for (const Case& test : cases) {
        Chip fresh;
        rig.device.AttachBleChip(&fresh);
        QByteArray image(0xB0000, '\xFF');
        image[test.lastUsed] = '\x01';
        image[0xAF010] = '\x02';
        auto writer = ProgrammerWith(image);
        ASSERT_TRUE(writer->WriteCC26xxFirmware(false)) << test.lastUsed;
        EXPECT_EQ(fresh.Downloads(),
                  (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, test.firstRegion}, {0xAF000, 0x1000}}));
        EXPECT_EQ(fresh.Flash(0, 0xB0000), image);
    }
    rig.device.AttachBleChip(&chip);
}

TEST_F(CC26xxProgrammer, ImageSizesDecideTheForm)
{
    struct Case {
        int length;
        bool written;
        std::size_t regions;
    };
    const Case cases[] = {{0x21000, true, 1}, {0x21001, false, 0}, {0xAFFFF, false, 0}, {0, false, 0}};
    for (const Case& test : cases) {
        Chip fresh;
        rig.device.AttachBleChip(&fresh);
        rig.device.ClearRequests();
        auto writer = ProgrammerWith(QByteArray(test.length, '\x10'));
        EXPECT_EQ(writer->WriteCC26xxFirmware(false), test.written) << test.length;
        EXPECT_EQ(fresh.Downloads().size(), test.regions) << test.length;
        if (!test.written) {
            EXPECT_TRUE(rig.device.Requests().empty()) << test.length;
        }
        EXPECT_EQ(writer->GetError(), 0);
    }
    rig.device.AttachBleChip(&chip);
}

TEST_F(CC26xxProgrammer, ABlankChipGetsASecondAutoBaudAfterAModuleReset)
{
    Chip blank(0x80029000, true);
    blank.FailAutoBauds(1);
    rig.device.AttachBleChip(&blank);
    programmer.SetImageBytes(Pattern(300));
    ASSERT_TRUE(programmer.WriteCC26xxFirmware(true));
    EXPECT_TRUE(log.Contains(QStringLiteral("Warning: could not auto-set baud rate after blank device reset")));
    EXPECT_EQ(rig.pause.pauses, (std::vector<int>{500, 500, 200}));
    EXPECT_EQ(blank.Commands().front(), 0x55);
    EXPECT_EQ(blank.Commands()[1], 0x55);
    EXPECT_EQ(blank.Resets(), 2);
    EXPECT_EQ(blank.Flash(0, 300), Pattern(300));
    EXPECT_FALSE(blank.IsInBootLoader());
    rig.device.AttachBleChip(&chip);
}

TEST_F(CC26xxProgrammer, AFailingStepStopsTheWriteInTheBootLoader)
{
    struct Case {
        const char* name;
        std::function<void(Chip&)> fault;
        const char* message;
    };
    const Case cases[] = {
        {"bad status checksum", [](Chip& c) { c.SetResponseFault(-1, true); },
         "Status 0xffffffff from prep for download"},
        {"short status", [](Chip& c) { c.SetResponseFault(2, false); }, "Status 0xffffffff from prep for download"},
    };
    for (const Case& test : cases) {
        Chip fresh;
        test.fault(fresh);
        rig.device.AttachBleChip(&fresh);
        auto writer = ProgrammerWith(Pattern(300));
        EXPECT_FALSE(writer->WriteCC26xxFirmware(true)) << test.name;
        EXPECT_TRUE(log.Contains(QString::fromLatin1(test.message))) << test.name;
        EXPECT_TRUE(fresh.PieceSizes().empty()) << test.name;
        EXPECT_EQ(fresh.Resets(), 0) << test.name;
        EXPECT_TRUE(fresh.IsInBootLoader()) << test.name;
    }
    rig.device.AttachBleChip(&chip);
}

TEST_F(CC26xxProgrammer, AChipThatNeverTakesItsBaudRateIsGivenUp)
{
    chip.FailAutoBauds(2);
    programmer.SetImageBytes(Pattern(300));
    EXPECT_FALSE(programmer.WriteCC26xxFirmware(false));
    EXPECT_TRUE(log.Contains(QStringLiteral("Failed to auto-set baud rate")));
    EXPECT_EQ(chip.Commands(), (std::vector<std::uint8_t>{0x55}));
}

}  // namespace

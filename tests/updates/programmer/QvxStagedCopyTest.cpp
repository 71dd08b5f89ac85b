#include "updates/programmer/ProgrammerFixture.h"

#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"
#include "sim/devices/sensorbus/SimulatedStagedCopy.h"

namespace {

using Copy = SensorBusSim::SimulatedStagedCopy;
constexpr std::int32_t kNotStarted = Copy::kNotStarted;
constexpr quint32 kStage = 0x20040000;

// The handheld logger running its extended boot loader, on the simulated
// bus, with a programmer on its wired link.
class QvxStagedCopy : public testing::Test {
protected:
    QvxStagedCopy() : device(6), pause(clock), programmer(pause), progress(programmer)
    {
        device.AttachStagedCopy(&copy);
        const std::uint64_t key = bus.Plug(device);
        usb = std::make_unique<WinUsbDriver>(bus.Open(key), SensorBusSim::SimulatedSensorBusDevice::kVendorId, 6, false);
        link = std::make_unique<QuadrinDriver>(usb.get());
        programmer.SetLink(link.get());
    }

    static QByteArray Pattern(int length)
    {
        QByteArray bytes(length, '\0');
        for (int i = 0; i < length; ++i)
            bytes[i] = char((i * 13 + i / 4096) & 0xFF);
        return bytes;
    }

    // The progress raised after the image was staged (and read back).
    std::vector<int> ProgressAfter(int stagedReports) const
    {
        return {progress.values.begin() + 1 + stagedReports, progress.values.end()};
    }

    int RequestsOf(std::uint8_t request, bool in) const
    {
        int count = 0;
        for (const auto& sent : device.Requests())
            count += sent.request == request && sent.in == in ? 1 : 0;
        return count;
    }

    TestSupport::LogCapture log;
    Platform::SimulatedUsbBus bus;
    SensorBusSim::SimulatedSensorBusDevice device;
    Copy copy;
    std::unique_ptr<WinUsbDriver> usb;
    std::unique_ptr<QuadrinDriver> link;
    Platform::SimulatedClock clock;
    ClockPause pause;
    QuadrinProgrammer programmer;
    ProgressRecorder progress;
};

using Operation = std::function<bool(QuadrinProgrammer&)>;
const Operation kFpga = &QuadrinProgrammer::WriteQvxFpgaConfig;
const Operation kPowerManager = &QuadrinProgrammer::WriteQvxPowerManager;
const Operation kMain = [](QuadrinProgrammer& p) { return p.WriteQvxMainFirmware(false); };
const Operation kMainVerified = [](QuadrinProgrammer& p) { return p.WriteQvxMainFirmware(true); };

TEST_F(QvxStagedCopy, LengthsOutsideEachCopysLimitAreRefusedBeforeAnyRequest)
{
    struct Case {
        const char* name;
        Operation write;
        int length;
        int error;
    };
    const Case cases[] = {
        {"logic 0", kFpga, 0, 3},
        {"logic 0x7FFFF", kFpga, 0x7FFFF, 0},
        {"logic 0x80000", kFpga, 0x80000, 3},
        {"power manager 0x7FFF", kPowerManager, 0x7FFF, 0},
        {"power manager 0x8000", kPowerManager, 0x8000, 3},
        {"main 0", kMain, 0, 3},
        {"main 0x800000", kMain, 0x800000, 3},
    };
    for (const Case& test : cases) {
        device.ClearRequests();
        programmer.SetImageBytes(Pattern(test.length));
        EXPECT_EQ(test.write(programmer), test.error == 0) << test.name;
        // A success leaves the code as it was.
        if (test.error != 0) {
            EXPECT_EQ(programmer.GetError(), test.error) << test.name;
            EXPECT_TRUE(device.Requests().empty()) << test.name;
        }
    }
}

// The copy's progress for 100000 bytes of main firmware: weight 122, no
// write or copy share, a wait step of 98, so the start wait shows a / 120.
TEST_F(QvxStagedCopy, MainFirmwareIsStagedCopiedAndFollowedUntilTheLoggerReportsZero)
{
    const QByteArray image = Pattern(100000);
    programmer.SetImageBytes(image);
    copy.ScriptStatus({kNotStarted, kNotStarted, kNotStarted, 0});

    ASSERT_TRUE(programmer.WriteQvxMainFirmware(false));

    ASSERT_EQ(copy.Copies().size(), 1u);
    const Copy::CopyCommand sent = copy.Copies()[0];
    EXPECT_EQ(sent.index, 0x1100);
    EXPECT_EQ(sent.destination, 0x10000000u);
    EXPECT_EQ(sent.source, kStage);
    EXPECT_EQ(sent.length, 100004u);
    EXPECT_EQ(copy.Bytes(0x10000000, image.size()), image);
    EXPECT_EQ(copy.StatusReads(), 4);
    EXPECT_EQ(pause.pauses, (std::vector<int>{1000, 1000, 1000}));
    // Without verification nothing is read back.
    EXPECT_EQ(RequestsOf(0xA0, true), 0);
    // 0, then one report per 4096-byte chunk (25), then the start wait.
    ASSERT_EQ(progress.values.size(), 1u + 25u + 3u + 1u);
    EXPECT_EQ(ProgressAfter(25), (std::vector<int>{0, 1, 2, 100}));
}

// 200000 bytes of logic configuration: weight 18, write share 16, copy
// share 22, wait step 27.
TEST_F(QvxStagedCopy, LogicConfigurationProgressSpreadsOverStageReadBackAndCopy)
{
    const QByteArray image = Pattern(200000);
    programmer.SetImageBytes(image);
    copy.ScriptStatus({kNotStarted, 150000, 50000, 0});

    ASSERT_TRUE(programmer.WriteQvxFpgaConfig());

    EXPECT_EQ(copy.Copies()[0].index, 0x1700);
    EXPECT_EQ(copy.Copies()[0].destination, 0u);
    EXPECT_EQ(copy.Bytes(0, image.size()), image);
    // 49 chunks written, then 49 read back from 16 on.
    ASSERT_EQ(progress.values.size(), 1u + 49u + 49u + 4u);
    EXPECT_EQ(progress.values[49], 15);
    EXPECT_EQ(progress.values[50], 16);
    EXPECT_EQ(progress.values[98], 31);
    EXPECT_EQ(ProgressAfter(98), (std::vector<int>{37, 64, 75, 100}));
    EXPECT_EQ(RequestsOf(0xA0, true), 49);
}

TEST_F(QvxStagedCopy, PowerManagerGoesToItsOwnWindowAndCountsAnEndlessCopyAsFinished)
{
    programmer.SetImageBytes(Pattern(0x6000));
    copy.ScriptStatus(std::vector<std::int32_t>(41, 1000));

    EXPECT_TRUE(programmer.WriteQvxPowerManager());

    EXPECT_EQ(copy.Copies()[0].index, 0x1B00);
    EXPECT_EQ(copy.Copies()[0].destination, 0x8000u);
    EXPECT_EQ(copy.Copies()[0].length, 0x6004u);
    // The word that ended the start wait is the first of the 40 end polls.
    EXPECT_EQ(copy.StatusReads(), 40);
    EXPECT_EQ(progress.values.back(), 100);
}

TEST_F(QvxStagedCopy, WaitsRunOutAfterTheirPolls)
{
    struct Case {
        const char* name;
        Operation write;
        int length;
        std::vector<std::int32_t> script;
        bool written;
        int error;
        int statusReads;
    };
    const Case cases[] = {
        {"logic never starts", kFpga, 5000, std::vector<std::int32_t>(15, kNotStarted), false, 8, 15},
        {"main never starts", kMain, 5000, std::vector<std::int32_t>(180, kNotStarted), false, 8, 180},
        {"main starts on the last poll", kMain, 5000,
         [] {
             std::vector<std::int32_t> script(179, kNotStarted);
             script.push_back(0);
             return script;
         }(),
         true, 0, 180},
        {"main never ends", kMain, 5000, std::vector<std::int32_t>(201, 10), false, 8, 200},
    };
    for (const Case& test : cases) {
        Copy fresh;
        device.AttachStagedCopy(&fresh);
        fresh.ScriptStatus(test.script);
        programmer.SetImageBytes(Pattern(test.length));
        EXPECT_EQ(test.write(programmer), test.written) << test.name;
        if (!test.written) {
            EXPECT_EQ(programmer.GetError(), test.error) << test.name;
        }
        EXPECT_EQ(fresh.StatusReads(), test.statusReads) << test.name;
        device.AttachStagedCopy(nullptr);
    }
}

TEST_F(QvxStagedCopy, EachFailingStepStopsWithItsCode)
{
    struct Case {
        const char* name;
        Operation write;
        std::function<void(Copy&)> fault;
        int error;
        int copies;
    };
    const Case cases[] = {
        {"stage write", kFpga, [](Copy& c) { c.FailMemoryWrite(2); }, 14, 0},
        {"stage read", kPowerManager, [](Copy& c) { c.FailMemoryRead(2); }, 13, 0},
        {"stage differs", kFpga, [](Copy& c) { c.FlipReadBack(kStage + 5000); }, 6, 0},
        {"copy command", kMain, [](Copy& c) { c.FailCopyCommands(true); }, 7, 0},
        {"status read at start", kFpga, [](Copy& c) { c.FailStatusRead(1); }, 7, 1},
        {"negative at start", kFpga, [](Copy& c) { c.ScriptStatus({kNotStarted, -1}); }, 7, 1},
        {"status read at end", kMain, [](Copy& c) {
             c.ScriptStatus({500, 400});
             c.FailStatusRead(2);
         }, 10, 1},
        {"negative at end", kPowerManager, [](Copy& c) { c.ScriptStatus({500, -3}); }, 10, 1},
        {"destination differs", kMainVerified, [](Copy& c) { c.FlipReadBack(0x10000000 + 7000); }, 6, 1},
        {"destination read", kMainVerified, [](Copy& c) { c.FailMemoryRead(4); }, 13, 1},
    };
    for (const Case& test : cases) {
        Copy fresh;
        device.AttachStagedCopy(&fresh);
        test.fault(fresh);
        programmer.SetImageBytes(Pattern(9000));
        EXPECT_FALSE(test.write(programmer)) << test.name;
        EXPECT_EQ(programmer.GetError(), test.error) << test.name;
        EXPECT_EQ(int(fresh.Copies().size()), test.copies) << test.name;
        device.AttachStagedCopy(nullptr);
    }
}

TEST_F(QvxStagedCopy, VerifiedMainFirmwareReadsTheStageAndTheDestinationBack)
{
    const QByteArray image = Pattern(9000);
    programmer.SetImageBytes(image);

    ASSERT_TRUE(programmer.WriteQvxMainFirmware(true));

    std::vector<quint32> reads;
    for (const auto& sent : device.Requests())
        if (sent.request == 0xA0 && sent.in)
            reads.push_back(quint32(sent.index) << 16 | sent.value);
    EXPECT_EQ(reads, (std::vector<quint32>{kStage, kStage + 4096, kStage + 8192, 0x10000000, 0x10001000, 0x10002000}));
}

TEST_F(QvxStagedCopy, ExtendedBootLoaderIsWrittenToRamAndStartedThere)
{
    const QByteArray image = Pattern(10000);
    programmer.SetImageBytes(image);

    ASSERT_TRUE(programmer.RunQvxExtendedBootLoader());

    EXPECT_EQ(copy.Bytes(0x20000000, image.size()), image);
    EXPECT_EQ(copy.StartedAt(), 0x20000000u);
    EXPECT_EQ(RequestsOf(0xA0, false), 3);
    EXPECT_TRUE(progress.values.empty());
}

TEST_F(QvxStagedCopy, ExtendedBootLoaderFailures)
{
    programmer.SetImageBytes({});
    EXPECT_FALSE(programmer.RunQvxExtendedBootLoader());
    EXPECT_EQ(programmer.GetError(), 3);

    programmer.SetImageBytes(Pattern(5000));
    copy.FailMemoryWrite(2);
    EXPECT_FALSE(programmer.RunQvxExtendedBootLoader());
    EXPECT_EQ(programmer.GetError(), 11);

    device.FailRequest(0xFB);
    EXPECT_FALSE(programmer.RunQvxExtendedBootLoader());
    EXPECT_EQ(programmer.GetError(), 4);
    EXPECT_EQ(copy.StartedAt(), 0u);

    QuadrinProgrammer unlinked(pause);
    unlinked.SetImageBytes(Pattern(10));
    EXPECT_FALSE(unlinked.RunQvxExtendedBootLoader());
    EXPECT_EQ(unlinked.GetError(), 2);
    EXPECT_FALSE(unlinked.WriteQvxFpgaConfig());
    EXPECT_EQ(unlinked.GetError(), 2);
}

}  // namespace

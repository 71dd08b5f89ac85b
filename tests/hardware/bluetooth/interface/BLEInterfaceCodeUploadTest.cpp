// Controller code into the simulated sensor's flash: pages erased, chunks
// written, the end signalled, the block-code status raised.
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "core/threads/ZStopwatch.h"

#include <numeric>

namespace WirelessInterfaceTest {
namespace {

using Command = Sim::SimulatedWirelessSensor::Command;
using Erase = Sim::SimulatedDeviceMemory::Erase;

// A multiple of 4096 (34 pages), so the image starts on a page boundary and the first erase begins
// exactly here.
constexpr quint32 CodeAddress = 0x22000;

// Collects the status of each GlyphetStatusChanged event in order, so a test can check both the
// value and that it was raised once. The handler is bound to this object; in the fixture the
// manager belongs to the base class and is destroyed after it.
class UploadStatusLog : public ZEventHandlerHost {
public:
    explicit UploadStatusLog(InterfaceTestSupport::FakeManager& manager)
    {
        manager.GlyphetStatusChanged.AddHandler(
            ZTwoArgDelegate<UploadStatusLog, UploadStatusLog, Drosk::IDrosk&, Drosk::GlyphetStatusChangedEventArgs&>(
                this, &UploadStatusLog::OnStatus));
    }
    std::vector<int> statuses;

private:
    void OnStatus(Drosk::IDrosk&, Drosk::GlyphetStatusChangedEventArgs& args) { statuses.push_back(args.status); }
};

// Seven is odd, so any 256 bytes in a row are all different, and a lost or shifted byte shows in
// the comparison.
std::vector<quint8> Image(int size)
{
    std::vector<quint8> image(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        image[size_t(i)] = quint8(i * 7 + 3);
    return image;
}

// The 16-bit values of the end signal (CUSTOM_CMD sub-code 10).
std::vector<int> EndSignal(const std::vector<Command>& commands)
{
    // The value follows the sub-code low byte first: {10, 0xF4, 0x01} gives 500.
    std::vector<int> values;
    for (const Command& command : WithCode(commands, SensorCommand::CustomCmd))
        if (command.payload.size() == 3 && command.payload[0] == 10)
            values.push_back(command.payload[1] | command.payload[2] << 8);
    return values;
}

class BLEInterfaceCodeUploadTest : public WirelessInterfaceRig {
protected:
    std::vector<Erase> Erases()
    {
        // The memory is reached inside the callback, so the list is copied out there and returned
        // afterwards.
        std::vector<Erase> erases;
        sensor.WithMemory([&](Sim::SimulatedDeviceMemory& memory) { erases = memory.Erases(); });
        return erases;
    }
    std::vector<quint8> Flash(int length)
    {
        std::vector<quint8> bytes;
        sensor.WithMemory([&](Sim::SimulatedDeviceMemory& memory) { bytes = memory.FlashBytes(CodeAddress, length); });
        return bytes;
    }

    UploadStatusLog status{manager};
    TestSupport::LogCapture log;
};

TEST_F(BLEInterfaceCodeUploadTest, ImageGoesToFlashInPagesAndChunksAndTheEndIsSignalled)
{
    Connected(1025);
    const std::vector<quint8> image = Image(300);
    const double started = ZStopwatch::CurrentMilliseconds();
    ASSERT_TRUE(wireless->UploadDrivepodCode(image.data(), 300));
    // The upload includes waiting time. The bound is a lower one, so a slow machine does not fail
    // the test.
    EXPECT_GE(ZStopwatch::CurrentMilliseconds() - started, 400.0);
    EXPECT_EQ(Erases(), (std::vector<Erase>{{CodeAddress, 4096, 0}}));
    EXPECT_EQ(Flash(300), image);
    const std::vector<Command> commands = NewCommands();
    const auto starts = WithCode(commands, SensorCommand::StartBurstXfer);
    ASSERT_EQ(starts.size(), 2u);
    // Bytes 1 and 2 are the chunk length, low byte first: 300 bytes go as 256 and then 44.
    EXPECT_EQ(starts[0].payload, BleProtocolTest::Bytes({0, 0, 1, 16}));
    EXPECT_EQ(starts[1].payload, BleProtocolTest::Bytes({0, 44, 0, 16}));
    const auto copies = WithCode(commands, SensorCommand::XferBurstRam);
    ASSERT_EQ(copies.size(), 2u);
    // The target address is 0x00022100, low byte first, 256 bytes past the start, followed by the
    // length 44.
    EXPECT_EQ(copies[1].payload, BleProtocolTest::Bytes({0x01, 0x00, 0x21, 0x02, 0x00, 44, 0}));
    EXPECT_EQ(EndSignal(commands), (std::vector<int>{500, 1000, 0}));
    EXPECT_EQ(status.statuses, std::vector<int>{0});
}

// One byte more than a page: the page count is rounded up, and the second erase starts at 0x23000.
TEST_F(BLEInterfaceCodeUploadTest, LargerImageErasesEveryPageItNeeds)
{
    Connected(1025);
    const std::vector<quint8> image = Image(4097);
    ASSERT_TRUE(wireless->UploadDrivepodCode(image.data(), 4097));
    EXPECT_EQ(Erases(), (std::vector<Erase>{{CodeAddress, 4096, 0}, {CodeAddress + 4096, 4096, 0}}));
    EXPECT_EQ(Flash(4097), image);
}

// With no image the call still succeeds and signals the end, but it erases and sends nothing. The
// event then carries status 2 in place of 0.
TEST_F(BLEInterfaceCodeUploadTest, ImagesBelowTwoBytesSignalTheOtherWayRound)
{
    Connected(1025);
    ASSERT_TRUE(wireless->UploadDrivepodCode(nullptr, 0));
    const std::vector<Command> commands = NewCommands();
    EXPECT_TRUE(Erases().empty());
    EXPECT_TRUE(WithCode(commands, SensorCommand::StartBurstXfer).empty());
    EXPECT_EQ(EndSignal(commands), (std::vector<int>{1000, 500, 0}));
    EXPECT_EQ(status.statuses, std::vector<int>{2});
}

TEST_F(BLEInterfaceCodeUploadTest, FailuresStopAtTheirStepWithStatusOne)
{
    struct Case {
        int failingCode;
        const char* message;
    };
    const std::vector<Case> cases = {
        {SensorCommand::EraseFlash, "UploadDrivepodCode: Erase failed at addr 0x00022000"},
        {SensorCommand::XferBurstRam, "UploadDrivepodCode: Failed to copy burst of 256 bytes of data to flash addr "
                                      "0x139264"},
    };
    const std::vector<quint8> image = Image(300);
    Connected(1025);
    // The chunk that does not reach burst RAM whole.
    sensor.WithMemory([](Sim::SimulatedDeviceMemory& memory) { memory.SetBurstFaults({{}, {}, 0, true, false}); });
    EXPECT_FALSE(wireless->UploadDrivepodCode(image.data(), 300));
    EXPECT_EQ(log.Count("UploadDrivepodCode: Failed to send burst of 256 bytes of data to RAM"), 1);
    EXPECT_EQ(status.statuses, std::vector<int>{1});
    // The burst fault has to go first; otherwise the copy step of the second case would not be
    // reached.
    sensor.WithMemory([](Sim::SimulatedDeviceMemory& memory) { memory.SetBurstFaults({}); });
    // The order of the cases matters: the erase is answered without error again after its case, so
    // the next upload gets as far as the copy.
    for (const Case& c : cases) {
        sensor.SetReply(c.failingCode, {3, {}});
        status.statuses.clear();
        NewCommands();
        EXPECT_FALSE(wireless->UploadDrivepodCode(image.data(), 300));
        EXPECT_EQ(log.Count(QString::fromUtf8(c.message)), 1) << c.message;
        EXPECT_EQ(status.statuses, std::vector<int>{1});
        // A failed upload must not signal the end to the device.
        EXPECT_TRUE(EndSignal(NewCommands()).empty());
        // Answered without error, and without touching the memory, from now on.
        sensor.SetReply(c.failingCode, {0, {}});
    }
}

}  // namespace
}  // namespace WirelessInterfaceTest

// Logging on a simulated wireless sensor: starting it, the duration its
// memory gives, and harvests of its logged memory with and without cancel.
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"
#include "sim/devices/bluetooth/LoggedMemoryImage.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QtEndian>

#include <functional>

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;
using Command = Sim::SimulatedWirelessSensor::Command;

constexpr quint64 StartMs = 1'700'000'000'000ull;

// The copies of logged memory into burst RAM.
std::vector<Command> LogCopies(const std::vector<Command>& commands)
{
    std::vector<Command> copies;
    for (const Command& command : WithCode(commands, SensorCommand::XferBurstRam))
        if (!command.payload.empty() && command.payload[0] == 0x84)
            copies.push_back(command);
    return copies;
}

// Version, start time, channel 0 at 0.1 s, start offset 500 ms, then three
// 4-byte samples with the second cut across two blocks, and the stop.
std::vector<quint8> ThreeSampleLog()
{
    return Sim::LoggedMemoryImage()
        .Block(1, {3})
        .StartTime(StartMs)
        .Period(0, 100'000)
        .StartOffset(500)
        .Samples(0, {0x10, 0, 0, 0, 0x20, 0})
        .Samples(0, {0, 0, 0x30, 0, 0, 0})
        .Stop()
        .Bytes();
}

// The harvest's progress events; a handler cancels from a percentage on.
class ProgressListener : public ZEventHandlerHost {
public:
    struct Progress {
        int percent;
        bool done;
        bool failed;
        bool operator==(const Progress& other) const
        {
            return percent == other.percent && done == other.done && failed == other.failed;
        }
    };

    explicit ProgressListener(InterfaceTestSupport::FakeManager& manager)
    {
        manager.HarvestDataProgress.AddHandler(
            ZTwoArgDelegate<ProgressListener, ProgressListener, Drosk::IDrosk&, Drosk::HarvestDataProgressEventArgs&>(
                this, &ProgressListener::OnProgress));
    }

    std::vector<Progress> heard;
    int cancelAtPercent = -1;
    // Run at every event, as a device's callback may come during the harvest.
    std::function<void()> onProgress;

private:
    void OnProgress(Drosk::IDrosk&, Drosk::HarvestDataProgressEventArgs& args)
    {
        heard.push_back({args.percent, args.done, args.failed});
        if (onProgress)
            onProgress();
        args.cancel = cancelAtPercent >= 0 && args.percent >= cancelAtPercent;
    }
};
using Progress = ProgressListener::Progress;

class BLEInterfaceLoggingTest : public WirelessInterfaceRig {
protected:
    explicit BLEInterfaceLoggingTest(const QString& datasheets = WirelessDatasheets())
        : WirelessInterfaceRig(datasheets)
    {
    }
    // The device holds the bytes as its logged memory of memoryKiB.
    void StoreLog(const std::vector<quint8>& bytes, int memoryKiB = 128, int reportedLength = -1)
    {
        sensor.WithMemory([&](Sim::SimulatedDeviceMemory& memory) { memory.SetLoggedMemory(bytes); });
        const int length = reportedLength >= 0 ? reportedLength : int(bytes.size());
        sensor.SetReply(SensorCommand::LogStatus,
                        {0, Bytes({0, length & 0xFF, (length >> 8) & 0xFF, (length >> 16) & 0xFF, memoryKiB & 0xFF,
                                   memoryKiB >> 8})});
    }
    QuarvoSensor* Counter() const { return wireless->GetChannel(0)->GetSensor(); }

    ProgressListener listener{manager};
    std::vector<Progress>& progress = listener.heard;
    int& cancelAtPercent = listener.cancelAtPercent;
    TestSupport::LogCapture log;
};

TEST_F(BLEInterfaceLoggingTest, HarvestReplaysTheLoggedSamplesAndTakesTheStartTime)
{
    Connected(1025);
    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
    recorder.Follow(*Counter()->FindMeasurementById(0));
    StoreLog(ThreeSampleLog());
    ASSERT_TRUE(wireless->ExportLoggedData(false));

    const std::vector<Command> commands = NewCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().code, SensorCommand::LogStop);
    const auto copies = LogCopies(commands);
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(copies.back().payload, Bytes({0x84, 0, 0, 0, 0, int(ThreeSampleLog().size()), 0}));
    EXPECT_EQ(recorder.values.size(), 3u);
    EXPECT_EQ(wireless->GetLoggedDataStartTime().toMSecsSinceEpoch(), qint64(StartMs + 500));
    EXPECT_DOUBLE_EQ(Counter()->GetSampleRate(true), 0.1);
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), (Progress{-1, false, false}));
    EXPECT_EQ(progress[1], (Progress{50, false, false}));
    EXPECT_EQ(progress.back(), (Progress{100, true, false}));
    EXPECT_TRUE(log.Contains(QStringLiteral("***** Download time: ")));
}

TEST_F(BLEInterfaceLoggingTest, CancelStopsTheDownloadAtTheNextChunk)
{
    Connected(1025);
    std::vector<quint8> memory = ThreeSampleLog();
    memory.resize(1000, 0);
    StoreLog(memory);
    cancelAtPercent = 0;
    EXPECT_FALSE(wireless->ExportLoggedData(false));
    EXPECT_EQ(LogCopies(NewCommands()).size(), 1u);
    EXPECT_EQ(progress.back(), (Progress{100, true, false}));
}

TEST_F(BLEInterfaceLoggingTest, MetadataOnlyReadsOneChunkAndNoSamples)
{
    Connected(1025);
    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
    recorder.Follow(*Counter()->FindMeasurementById(0));
    std::vector<quint8> memory = ThreeSampleLog();
    memory.resize(1000, 0);
    StoreLog(memory);
    ASSERT_TRUE(wireless->ExportLoggedData(true));
    const std::vector<Command> commands = NewCommands();
    EXPECT_TRUE(WithCode(commands, SensorCommand::LogStop).empty());
    EXPECT_EQ(LogCopies(commands).size(), 1u);
    EXPECT_TRUE(recorder.values.empty());
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(wireless->GetLoggedDataStartTime().toMSecsSinceEpoch(), qint64(StartMs + 500));
}

// The trigger block names the period list's entry 0 (0.1 s) and two
// pre-trigger samples: the trigger lies 0.2 s into the logged run. Pairs
// the measurement's ring holds for the frame are released re-timed to it.
TEST_F(BLEInterfaceLoggingTest, ATriggerBlockSetsTheTriggerAndReleasesTheHeldFrame)
{
    Connected(1025);
    QuarvoMeasurement& counted = *Counter()->FindMeasurementById(0);
    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
    recorder.Follow(counted);
    QuarvoTriggerState& trigger = manager.trigger;
    trigger.triggerMeasurement = &counted;
    trigger.hardwareTriggerArmed = true;
    trigger.bufferTime1 = 1.0;
    MacroDeliveryBuffer& ring = counted.GetMacro()->GetDeliveryBuffer();
    ring.Configure(8, false);
    ring.SetTriggerState(&trigger);
    for (double time : {0.1, 0.2, 0.3})
        ring.Push(time, time * 10);
    ASSERT_TRUE(recorder.values.empty());

    StoreLog(Sim::LoggedMemoryImage()
                 .Period(0, 100'000)
                 .Block(6, {1, 0, 2, 0x34, 0x12, 2, 0, 3, 0})
                 .Samples(0, {1, 0, 0, 0})
                 .Bytes());
    ASSERT_TRUE(wireless->ExportLoggedData(true));
    EXPECT_TRUE(log.Contains(
        QStringLiteral("ExportLogData: Trigger mode=1, index=0, src=2, level=4660, pre=2, post=3")));
    ASSERT_EQ(recorder.values.size(), 3u);
    EXPECT_NEAR(recorder.times.front(), -0.1, 1e-9);
    EXPECT_NEAR(recorder.times.back(), 0.1, 1e-9);
    // What the logged frame needed is undone once it is read: live sampling
    // finds its own trigger state and rings.
    EXPECT_FALSE(trigger.triggerHandled);
    EXPECT_DOUBLE_EQ(trigger.bufferTime2, 0.0);
    EXPECT_DOUBLE_EQ(trigger.triggerTime, 0.0);
    EXPECT_EQ(ring.GetCapacity(), 8);
    EXPECT_FALSE(ring.IsDirect());
}

TEST_F(BLEInterfaceLoggingTest, ATriggerBlockWithoutItsPeriodLeavesTheTriggerAlone)
{
    Connected(1025);
    // Index 1 lies outside the one-entry list; a zero period names no rate.
    for (const std::vector<quint8>& memory :
         {Sim::LoggedMemoryImage().Period(0, 100'000).Block(6, {1, 1, 0, 0, 0, 2, 0, 3, 0}).Bytes(),
          Sim::LoggedMemoryImage().Period(0, 0).Block(6, {1, 0, 0, 0, 0, 2, 0, 3, 0}).Bytes()}) {
        StoreLog(memory);
        ASSERT_TRUE(wireless->ExportLoggedData(true));
        EXPECT_FALSE(manager.trigger.triggerHandled);
        EXPECT_DOUBLE_EQ(manager.trigger.triggerTime, 0.0);
    }
}

TEST_F(BLEInterfaceLoggingTest, BlocksShorterThanTheirFieldsAreSkippedWithALogLine)
{
    Connected(1025);
    StoreLog(Sim::LoggedMemoryImage()
                 .Block(2, {1, 2, 3, 4})
                 .Block(4, {0, 1, 2})
                 .Block(6, {1, 2, 3, 4, 5, 6, 7, 8})
                 .StartOffset(250)
                 .Block(0x70, {1})
                 .Samples(0, {1, 2})
                 .Bytes());
    ASSERT_TRUE(wireless->ExportLoggedData(false));
    EXPECT_TRUE(log.Contains(QStringLiteral("LoggedMemory::Read: block at addr 000000 (tag=0x02) has 4 of its 8")));
    EXPECT_TRUE(log.Contains(QStringLiteral("LoggedMemory::Read: block at addr 000006 (tag=0x04) has 3 of its 5")));
    EXPECT_TRUE(log.Contains(QStringLiteral("LoggedMemory::Read: block at addr 00000b (tag=0x06) has 8 of its 9")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Unknown block at addr 00001b: tag=0x70, len=1")));
    EXPECT_EQ(wireless->GetLoggedDataStartTime().toMSecsSinceEpoch(), 250);
}

TEST_F(BLEInterfaceLoggingTest, PeriodsGoToChannelsByListPositionAtTheNextBlock)
{
    Connected(1025);
    wireless->OnSensorID(1, 40);
    wireless->PollForConnections();
    QuarvoSensor* second = wireless->GetChannel(1)->GetSensor();
    ASSERT_NE(second, nullptr);
    // Both period blocks name channel 0; the second applies to channel 1.
    // The trailing period block is never applied.
    StoreLog(Sim::LoggedMemoryImage().Period(0, 200'000).Period(0, 0).Block(1, {1}).Period(0, 500'000).Bytes());
    ASSERT_TRUE(wireless->ExportLoggedData(false));
    EXPECT_DOUBLE_EQ(Counter()->GetSampleRate(true), 0.2);
    EXPECT_TRUE(Counter()->IsUserTurnedOn());
    EXPECT_FALSE(second->IsUserTurnedOn());
}

// A session whose samples follow its period blocks directly, with more
// samples than one block holds: the read of its set-up before a harvest
// and the harvest itself both take the logged periods, from the first
// sample on.
TEST_F(BLEInterfaceLoggingTest, SamplesRightAfterThePeriodsAreTimedAtTheLoggedPeriods)
{
    Connected(1025);
    wireless->OnSensorID(1, 40);
    wireless->PollForConnections();
    ASSERT_NE(wireless->GetChannel(1)->GetSensor(), nullptr);
    QuarvoSensor& fast = *wireless->GetChannel(1)->GetSensor();
    const double counterPeriod = Counter()->GetSampleRate(true);
    const double fastPeriod = fast.GetSampleRate(true);
    ASSERT_NE(counterPeriod, 0.5);
    ASSERT_NE(fastPeriod, 0.25);
    std::vector<quint16> logged(130);
    for (size_t i = 0; i < logged.size(); ++i)
        logged[i] = quint16(1000 + 7 * i);
    StoreLog(Sim::LoggedMemoryImage()
                 .StartTime(StartMs)
                 .Period(0, 500'000)
                 .Period(1, 250'000)
                 .TwoByteSamples(1, logged)
                 .Stop()
                 .Bytes());

    ASSERT_TRUE(wireless->ExportLoggedData(true));
    EXPECT_DOUBLE_EQ(Counter()->GetSampleRate(true), 0.5);
    EXPECT_DOUBLE_EQ(fast.GetSampleRate(true), 0.25);

    Counter()->ResetRatesTo(counterPeriod);
    fast.ResetRatesTo(fastPeriod);
    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
    recorder.Follow(*fast.FindMeasurementById(0));
    ASSERT_TRUE(wireless->ExportLoggedData(false));
    ASSERT_EQ(recorder.values.size(), logged.size());
    // The raw counts come out scaled by the measurement's one factor.
    const double perCount = recorder.values[0] / logged[0];
    ASSERT_GT(perCount, 0.0);
    for (size_t i = 0; i < logged.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(recorder.values[i], logged[i] * perCount, 1e-9);
        EXPECT_NEAR(recorder.times[i], i * 0.25, 1e-9);
    }
}

TEST_F(BLEInterfaceLoggingTest, LengthsOutsideTheMemoryDownloadNothing)
{
    Connected(1025);
    for (int reported : {2, 128 * 1024 + 101}) {
        StoreLog(ThreeSampleLog(), 128, reported);
        progress.clear();
        ASSERT_TRUE(wireless->ExportLoggedData(false)) << reported;
        EXPECT_TRUE(LogCopies(NewCommands()).empty()) << reported;
        EXPECT_EQ(progress.back(), (Progress{100, true, false}));
    }
}

TEST_F(BLEInterfaceLoggingTest, FailedDownloadReportsFailureAndRaisesTheErrorAtTheNextPoll)
{
    Connected(1025);
    StoreLog(ThreeSampleLog());
    sensor.SetReply(SensorCommand::XferBurstRam, {4, {}});
    EXPECT_FALSE(wireless->ExportLoggedData(false));
    EXPECT_TRUE(log.Contains(QStringLiteral("ExportLoggedData: Failed to copy 45 bytes of logged data at offset 0")));
    // The failure is the harvest's last word: a page that shows the last
    // state shows the failure.
    const std::vector<Progress> expected = {{-1, false, false}, {0, true, true}};
    EXPECT_EQ(progress, expected);
    heard.log.clear();
    wireless->PollForConnections();
    EXPECT_FALSE(heard.log.filter(QStringLiteral("HardwareError")).isEmpty()) << heard.log.join(QLatin1Char('|')).toStdString();
}

TEST_F(BLEInterfaceLoggingTest, StartingSetsPeriodsStoresTheSetUpMarksNewDataAndStarts)
{
    Connected(1025);
    NewCommands();
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(wireless->StartDataLogging({100'000.0, 250'000.0}, true));
    const std::vector<Command> commands = NewCommands();
    const auto periods = WithCode(commands, SensorCommand::SetSamplePeriod);
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0].service, 1);
    EXPECT_EQ(periods[0].payload, Bytes({0xA0, 0x86, 0x01, 0x00, 2, 0}));
    // Channel 1 has no sensor.
    EXPECT_EQ(periods[1].payload, Bytes({0, 0, 0, 0, 2, 0}));
    const auto marks = WithCode(commands, SensorCommand::WriteNvr);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.back().payload, Bytes({31, 1}));
    ASSERT_EQ(commands.back().code, SensorCommand::LogStart);
    ASSERT_EQ(commands.back().payload.size(), 9u);
    const qint64 stamp = qint64(qFromLittleEndian<quint64>(commands.back().payload.data()));
    EXPECT_GE(stamp, before);
    EXPECT_EQ(commands.back().payload[8], 1);

    sensor.SetReply(SensorCommand::LogStart, {3, {}});
    EXPECT_FALSE(wireless->StartDataLogging({}, false));
    EXPECT_EQ(log.Count("StartDataLogging: Failed to start logging"), 1);
    link.logFlag = true;
    EXPECT_TRUE(wireless->StopDataLogging());
    EXPECT_TRUE(sensor.GetNvr(31).empty());
    EXPECT_FALSE(link.logFlag) << "the advertised logging mark goes with the run";
}

TEST_F(BLEInterfaceLoggingTest, EraseDeletesTheLoggedDataMarkAndReportsARefusal)
{
    Connected(1025);
    sensor.SetNvr(31, {1});
    NewCommands();
    EXPECT_TRUE(wireless->EraseLoggedData());
    EXPECT_TRUE(sensor.GetNvr(31).empty());
    const std::vector<Command> sent = WithCode(NewCommands(), SensorCommand::DeleteNvr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, Bytes({31}));

    sensor.SetReply(SensorCommand::DeleteNvr, {3, {}});
    EXPECT_FALSE(wireless->EraseLoggedData());
}

TEST_F(BLEInterfaceLoggingTest, DurationIsTheMemoryOverTheBytesPerSecond)
{
    sensor.SetReply(SensorCommand::LogStatus, {0, Bytes({0, 0, 0, 0, 0xE8, 0x03})});
    Connected(1025);
    ASSERT_EQ(Counter()->GetSampleSize(), 4);
    // 1,024,000 bytes at (4 + 2) bytes every 0.1 s.
    EXPECT_EQ(wireless->GetLoggingDuration({0.1}), 17066.0);
    ASSERT_EQ(Counter()->SetSampleRate(0.5), 0);
    EXPECT_EQ(wireless->GetLoggingDurationAtCurrentRates(), 85333.0);
    Counter()->SetTurnedOn(false);
    EXPECT_EQ(wireless->GetLoggingDuration({0.1}), 0.0);
}

// The whole 128 KiB memory at 20-byte packets: every sample arrives. The
// simulated sensor answers at once, so the simulated clock does not move;
// the test records the real time the transfer took.
TEST_F(BLEInterfaceLoggingTest, HarvestOfAFullMemoryAtTwentyBytePackets)
{
    Connected(1025);
    ASSERT_EQ(driver.GetRecvPacketSize(), 20);
    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
    recorder.Follow(*Counter()->FindMeasurementById(0));
    Sim::LoggedMemoryImage image;
    image.StartTime(StartMs).Period(0, 10'000).Block(1, {3});
    const std::vector<quint8> samples(248, 0x11);
    const size_t sampleBlockBytes = samples.size() + 2;
    while (image.Bytes().size() + sampleBlockBytes <= 128 * 1024)
        image.Samples(0, samples);
    std::vector<quint8> memory = image.Bytes();
    const size_t sampleCount = (memory.size() - 20) / sampleBlockBytes * 62;
    memory.resize(128 * 1024, 0);
    StoreLog(memory);
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(wireless->ExportLoggedData(false)) << log.Messages().join(QLatin1Char('\n')).toStdString();
    RecordProperty("harvest_128KiB_ms", int(elapsed.elapsed()));
    EXPECT_EQ(recorder.values.size(), sampleCount);
    EXPECT_EQ(LogCopies(NewCommands()).size(), 512u);
}

// With the log trace on a harvest logs the status, each chunk and each
// sample block; off, none of it.
TEST_F(BLEInterfaceLoggingTest, TheLogTraceShowsTheStatusChunksAndSampleBlocks)
{
    Connected(1025);
    StoreLog(ThreeSampleLog());
    ASSERT_TRUE(wireless->ExportLoggedData(false));
    EXPECT_FALSE(log.Contains(QStringLiteral("ExportLogData Status:")));
    EXPECT_FALSE(log.Contains(QStringLiteral("bytes of log data")));
    BLEInterface::SetLogTrace(true);
    const bool harvested = wireless->ExportLoggedData(false);
    BLEInterface::SetLogTrace(false);
    ASSERT_TRUE(harvested);
    EXPECT_TRUE(log.Contains(QStringLiteral("ExportLogData Status: meta=0, logging=0, newData=")));
    EXPECT_TRUE(log.Contains(QStringLiteral(", len=45")));
    EXPECT_EQ(log.Count(QStringLiteral("Recvd 45 bytes of log data")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("ExportLogData: got 6 bytes of sample data on channel 0")), 2);
    EXPECT_TRUE(log.Contains(QStringLiteral("0000: 01 01 03 02 08 ")));
}

// Samples logged after a trigger block are timed from the trigger, as a
// live frame's are: the trigger lies two periods of 0.1 s into the run. A
// start offset between the periods and the trigger block leaves the periods
// in force, so the trigger still finds its period.
TEST_F(BLEInterfaceLoggingTest, SamplesAfterATriggerBlockAreTimedFromTheTrigger)
{
    Connected(1025);
    QuarvoMeasurement& counted = *Counter()->FindMeasurementById(0);
    counted.GetMacro()->GetDeliveryBuffer().SetTriggerState(&manager.trigger);
    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
    recorder.Follow(counted);
    for (const bool offsetFirst : {false, true}) {
        SCOPED_TRACE(offsetFirst ? "after a start offset" : "right after the periods");
        recorder.times.clear();
        Sim::LoggedMemoryImage image;
        image.Period(0, 100'000);
        if (offsetFirst)
            image.StartOffset(500);
        StoreLog(image.Block(6, {1, 0, 0, 0, 0, 2, 0, 3, 0})
                     .Samples(0, {0x10, 0, 0, 0, 0x20, 0, 0, 0, 0x30, 0, 0, 0})
                     .Bytes());
        ASSERT_TRUE(wireless->ExportLoggedData(false));
        ASSERT_EQ(recorder.times.size(), 3u);
        EXPECT_NEAR(recorder.times[0], -0.2, 1e-9);
        EXPECT_NEAR(recorder.times[1], -0.1, 1e-9);
        EXPECT_NEAR(recorder.times[2], 0.0, 1e-9);
    }
}

// A link lost during the download ends the harvest as failed, as a failed
// chunk does; a cancel is the handler's own wish and ends it done.
TEST_F(BLEInterfaceLoggingTest, ALinkLostDuringTheDownloadEndsTheHarvestFailed)
{
    Connected(1025);
    std::vector<quint8> memory = ThreeSampleLog();
    memory.resize(1000, 0);
    StoreLog(memory);
    // The link goes after the first chunk.
    listener.onProgress = [&] {
        if (progress.size() == 2)
            wireless->OnInterfaceDisconnected(8);
    };
    EXPECT_FALSE(wireless->ExportLoggedData(false));
    EXPECT_EQ(LogCopies(NewCommands()).size(), 1u);
    EXPECT_EQ(progress.back(), (Progress{0, true, true}));
}

// A harvest's trigger block re-times the logged frame with a post-trigger
// time of 10,000 s; a live trigger armed afterwards with the lengths it had
// asks the device for its own 10 ms before and 20 ms after, not the largest
// burst.
TEST_F(BLEInterfaceLoggingTest, ALiveTriggerAfterAHarvestedTriggerAsksForItsOwnBurst)
{
    BLEInterface& made = Connected(1025);
    made.OnSensorID(1, 40);
    made.PollForConnections();
    QuarvoSensor* fast = made.GetChannel(1)->GetSensor();
    ASSERT_NE(fast, nullptr);
    ASSERT_EQ(fast->SetSampleRate(0.001), 0);
    QuarvoTriggerState& trigger = manager.trigger;
    trigger.triggerMeasurement = fast->GetMeasurementAt(0);
    trigger.frameMode = 2;
    trigger.triggerLevel = 100.0;
    trigger.bufferTime1 = 0.01;
    trigger.bufferTime2 = 0.02;
    const MacroDeliveryBuffer& ring = fast->GetMeasurementAt(0)->GetMacro()->GetDeliveryBuffer();
    const int liveCapacity = ring.GetCapacity();
    const bool liveDirect = ring.IsDirect();

    StoreLog(Sim::LoggedMemoryImage()
                 .Period(0, 100'000)
                 .Period(1, 1'000)
                 .Block(6, {2, 1, 0, 0, 0, 10, 0, 20, 0})
                 .Samples(1, {0x10, 0, 0x20, 0})
                 .Bytes());
    ASSERT_TRUE(made.ExportLoggedData(false));
    EXPECT_EQ(ring.GetCapacity(), liveCapacity);
    EXPECT_EQ(ring.IsDirect(), liveDirect);
    EXPECT_FALSE(trigger.triggerHandled);

    NewCommands();
    ASSERT_TRUE(made.PrepareSampling());
    const std::vector<Command> modes = WithCode(NewCommands(), SensorCommand::SetTriggerMode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].payload, Bytes({2, 0, 100, 0, 10, 0, 20, 0, 0}));
}

// 1071 lists its sensors in display order: channel 1 first, channel 0
// second, channel 2 (order 5) last. 2079 is the counter, 2086 its
// companion.
QString LoggingSetUpDatasheets()
{
    QString text = WirelessDatasheets();
    text.replace(QStringLiteral("</Sensors>"), QStringLiteral(R"(
    <Sensor ID="2079" Tag="PairedCounter" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="2086" Tag="Companion" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
  </Sensors>)"));
    text.replace(QStringLiteral("</Interfaces>"), QStringLiteral(R"(
    <Interface ID="1071" NameTag="OrderedLogger" HasSensorDisplayOrder="1" SupportsLogging="1">
      <Channel ID="0" Type="Quadrin" SensorDisplayOrder="1"/>
      <Channel ID="1" Type="Quadrin" SensorDisplayOrder="0"/>
      <Channel ID="2" Type="Quadrin" SensorDisplayOrder="5"/>
    </Interface>
  </Interfaces>)"));
    return text;
}

// The periods handed to a logging start, and the period each channel's
// SET_SAMPLE_PERIOD carries, in channel order.
struct LoggingPeriodsCase {
    const char* name;
    int type;
    std::vector<int> sensorIds;
    QVector<double> periods;
    std::vector<quint32> sent;
};

class BLEInterfaceLoggingPeriodsTest : public WirelessInterfaceRig,
                                       public ::testing::WithParamInterface<LoggingPeriodsCase> {
protected:
    BLEInterfaceLoggingPeriodsTest() : WirelessInterfaceRig(LoggingSetUpDatasheets()) {}
};

TEST_P(BLEInterfaceLoggingPeriodsTest, EachChannelLogsAtThePeriodOfItsPlaceInTheList)
{
    const LoggingPeriodsCase& c = GetParam();
    BLEInterface& made = Connected(c.type);
    for (int channel = 0; channel < int(c.sensorIds.size()); ++channel) {
        made.OnSensorID(channel, c.sensorIds[size_t(channel)]);
        made.PollForConnections();
        ASSERT_NE(made.GetChannel(channel)->GetSensor(), nullptr) << channel;
    }
    NewCommands();
    ASSERT_TRUE(made.StartDataLogging(c.periods, false));
    std::vector<quint32> sent;
    for (const Command& command : WithCode(NewCommands(), SensorCommand::SetSamplePeriod)) {
        EXPECT_EQ(command.service, int(sent.size()) + 1);
        sent.push_back(qFromLittleEndian<quint32>(command.payload.data()));
    }
    EXPECT_EQ(sent, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BLEInterfaceLoggingPeriodsTest,
    ::testing::Values(
        LoggingPeriodsCase{"ByDisplayOrder", 1071, {40, 30, 41}, {100'000, 250'000, 400'000},
                           {250'000, 100'000, 400'000}},
        LoggingPeriodsCase{"ShortListByDisplayOrder", 1071, {40, 30, 41}, {100'000, 250'000}, {250'000, 100'000}},
        LoggingPeriodsCase{"OrderOutsideTheList", 1071, {40}, {100'000}, {100'000}},
        LoggingPeriodsCase{"ChannelOrderWithoutDisplayOrder", 1025, {}, {100'000, 250'000}, {100'000, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

class BLEInterfaceCompanionLoggingTest : public BLEInterfaceLoggingTest {
protected:
    BLEInterfaceCompanionLoggingTest() : BLEInterfaceLoggingTest(LoggingSetUpDatasheets()) {}
};

// The set-up read before a harvest gives the counter's companion, which
// logs nothing, the counter's period; a harvest leaves it its own.
TEST_F(BLEInterfaceCompanionLoggingTest, TheCompanionTakesTheCountersLoggedPeriodFromTheSetUp)
{
    BLEInterface& made = Connected(1071);
    for (const auto& [channel, id] : {std::pair{0, 2079}, std::pair{1, 2086}}) {
        made.OnSensorID(channel, id);
        made.PollForConnections();
        ASSERT_NE(made.GetChannel(channel)->GetSensor(), nullptr) << channel;
    }
    QuarvoSensor& companion = *made.GetChannel(1)->GetSensor();
    StoreLog(Sim::LoggedMemoryImage().Period(0, 200'000).Period(1, 0).Block(1, {3}).Samples(0, {1, 0}).Bytes());
    companion.ResetRatesTo(0.5);
    ASSERT_TRUE(made.ExportLoggedData(false));
    EXPECT_DOUBLE_EQ(companion.GetSampleRate(true), 0.5);
    EXPECT_TRUE(companion.IsUserTurnedOn()) << "the companion stays on without a period";
    ASSERT_TRUE(made.ExportLoggedData(true));
    EXPECT_DOUBLE_EQ(companion.GetSampleRate(true), 0.2);
    EXPECT_DOUBLE_EQ(companion.GetSampleRate(false), 0.2);
}

}  // namespace
}  // namespace WirelessInterfaceTest

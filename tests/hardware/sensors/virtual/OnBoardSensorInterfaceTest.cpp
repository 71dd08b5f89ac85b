/*
 * Drives the on-board sensor interface from outside: a test builds it over scripted or real device
 * adapters, attaches datasheet sensors to its channels, then samples, polls or reads and compares
 * what came out. Control shows up in a shared text log that the scripted adapters write to, data
 * in recorders that follow single measurements. The fixture keeps plain pointers to adapters and
 * clock after the interface has taken them over, so a test can queue records or pause time while
 * the interface runs. An interface has to be built before a sensor is attached, and the log is
 * usually cleared in between so that only the step under test is compared.
 */
#include "hardware/sensors/virtual/OnBoardSensorInterface.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"
#include "platform/onboard/OnBoardDevices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using VirtualInterfaceTestSupport::DeliveryRecorder;
using VirtualInterfaceTestSupport::ErrorRecorder;
using VirtualInterfaceTestSupport::ScriptedAdapter;
using VirtualInterfaceTestSupport::ShippedDatasheetRig;

// The helpers depend on each other in order: ScriptedDevices fills `adapters` and `clock`, Make
// hands the devices to the interface, and Attach uses the interface that Make stored.
class OnBoardInterfaceTest : public ::testing::Test {
protected:
    // Scripted adapters on the channels listed, in their channel's record size.
    Platform::OnBoardDevices ScriptedDevices(std::initializer_list<int> channels)
    {
        Platform::OnBoardDevices devices;
        for (int channel : channels) {
            auto adapter = std::make_unique<ScriptedAdapter>(
                OnBoardSensorInterface::RecordSizes[static_cast<std::size_t>(channel)], log, channel);
            // The plain pointer has to be taken before the move below gives the adapter away. It
            // stays usable as long as the interface built from these devices lives; entries of
            // channels not listed keep whatever they held before.
            adapters[static_cast<std::size_t>(channel)] = adapter.get();
            devices.adapters[static_cast<std::size_t>(channel)] = std::move(adapter);
        }
        devices.soundClock = std::make_unique<Platform::OnBoardSampleClock>();
        clock = devices.soundClock.get();
        return devices;
    }

    OnBoardSensorInterface& Make(Platform::OnBoardDevices devices = {})
    {
        // The new interface is complete before the assignment destroys the previous one, so a
        // second call in the same test ends the life of the first interface and leaves earlier
        // references to it unusable.
        interface = std::make_unique<OnBoardSensorInterface>(
            InterfaceEnvironment{&rig.manager, &rig.database}, std::move(devices));
        return *interface;
    }

    // Built-in sensors start switched off; the restored hardware set-up
    // turns them on, as the user would.
    QuarvoSensor* Attach(int channel)
    {
        QuarvoSensor* sensor = interface->AddSensorToChannel(
            interface->GetChannel(channel), OnBoardSensorInterface::ChannelSensorIds[static_cast<std::size_t>(channel)],
            false);
        // Switching on can reach the channel's adapter, which is why tests that compare the log
        // clear it after attaching. A null sensor is passed on for the test to judge.
        if (sensor)
            sensor->SetTurnedOn(true);
        return sensor;
    }

    // The interface was given the addresses of the rig's manager and database, and its scripted
    // adapters write to `log`, so it has to go while these still exist.
    void TearDown() override { interface.reset(); }

    ShippedDatasheetRig rig;
    QStringList log;
    std::array<ScriptedAdapter*, 5> adapters = {};
    Platform::OnBoardSampleClock* clock = nullptr;
    std::unique_ptr<OnBoardSensorInterface> interface;
};

// No devices are passed here: the interface and its channel 2 count as connected even with no
// adapter behind them.
TEST_F(OnBoardInterfaceTest, IsTheAlwaysConnectedTypeWithFiveChannels)
{
    OnBoardSensorInterface& onBoard = Make();
    EXPECT_EQ(onBoard.GetName(), QStringLiteral("OnBoardSensors"));
    EXPECT_EQ(onBoard.GetType(), 23);
    EXPECT_EQ(onBoard.GetChannelList().size(), 5u);
    EXPECT_TRUE(onBoard.IsConnected());
    EXPECT_TRUE(onBoard.IsChannelConnected(onBoard.GetChannel(2)));
}

TEST_F(OnBoardInterfaceTest, EachChannelOffersItsSensorByDatasheetName)
{
    OnBoardSensorInterface& onBoard = Make();
    // Sensor ids do not rise with the channel: channel 1 carries 2014 and channel 3 carries 2013,
    // so an id cannot be computed from the channel number.
    const struct {
        int channel;
        int sensorId;
        const char* name;
    } cases[] = {{0, 2012, "Built-in Motion"}, {1, 2014, "Built-in Sound"}, {2, 2015, "Built-in Light"},
                 {3, 2013, "Built-in Temperature"}, {4, 2017, "Built-in Field"}};
    for (const auto& expected : cases) {
        QVector<QPair<QString, int>> offered;
        EXPECT_TRUE(onBoard.GetSensorsForChannel(expected.channel, offered)) << expected.channel;
        ASSERT_EQ(offered.size(), 1);
        EXPECT_EQ(offered[0].first, QLatin1String(expected.name));
        EXPECT_EQ(offered[0].second, expected.sensorId);
    }
    QVector<QPair<QString, int>> none;
    // 5 and -1 lie just outside the valid range 0 to 4. Both are refused, and the caller's list
    // stays empty.
    EXPECT_FALSE(onBoard.GetSensorsForChannel(5, none));
    EXPECT_FALSE(onBoard.GetSensorsForChannel(-1, none));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(OnBoardInterfaceTest, ASensorOfTheDatasheetsReportsConnectedOnEveryChannel)
{
    Make(Platform::CreateOnBoardDevices());
    for (int channel = 0; channel < 5; ++channel) {
        QuarvoSensor* sensor = Attach(channel);
        ASSERT_NE(sensor, nullptr) << channel;
        EXPECT_TRUE(sensor->IsConnected()) << channel;
        EXPECT_EQ(sensor->GetSampleSize(), OnBoardSensorInterface::RecordSizes[static_cast<std::size_t>(channel)]);
    }
}

// An adapter whose record size differs from the channel's entry in RecordSizes is closed once and
// then left alone. The log keeps its single Close entry, where a start that reached the adapter
// would have added a "3: Start" line.
TEST_F(OnBoardInterfaceTest, AnAdapterOfTheWrongRecordSizeIsNotUsed)
{
    Platform::OnBoardDevices devices;
    auto wrong = std::make_unique<ScriptedAdapter>(16, log, 3);
    wrong->pending.push_back({1.0, 2.0});
    devices.adapters[3] = std::move(wrong);
    OnBoardSensorInterface& onBoard = Make(std::move(devices));
    Attach(3);
    EXPECT_EQ(log, QStringList{QStringLiteral("3: Close")});
    onBoard.StartSampling(0);
    onBoard.PollForData();
    EXPECT_EQ(log.size(), 1);
}

TEST_F(OnBoardInterfaceTest, PrepareSamplingResetsTurnedOnSensorsWithoutAdapters)
{
    OnBoardSensorInterface& onBoard = Make();
    QuarvoSensor* on = Attach(0);
    QuarvoSensor* off = Attach(3);
    off->SetTurnedOn(false);
    // Any index other than 0 would do: 7 makes it visible that the switched-on sensor is reset to
    // 0 while the switched-off one keeps its value.
    on->SetSampleIndex(7);
    off->SetSampleIndex(7);
    EXPECT_TRUE(onBoard.PrepareSampling());
    EXPECT_EQ(on->GetSampleIndex(), 0);
    EXPECT_EQ(off->GetSampleIndex(), 7);
}

// Start and stop treat the channels differently: start skips channel 4 because its sensor is off,
// whereas stop goes to all three adapters, including the one that was never started. Each start
// carries the rate of its own sensor.
TEST_F(OnBoardInterfaceTest, SamplingStartsTheAdaptersOfTurnedOnSensorsAndStopsEveryAdapter)
{
    OnBoardSensorInterface& onBoard = Make(ScriptedDevices({0, 3, 4}));
    Attach(0)->SetSampleRate(0.5);
    Attach(3)->SetSampleRate(0.25);
    log.clear();
    Attach(4)->SetTurnedOn(false);
    log.clear();
    EXPECT_TRUE(onBoard.StartSampling(0));
    EXPECT_EQ(log, (QStringList{QStringLiteral("0: Start 0.5"), QStringLiteral("3: Start 0.25")}));
    log.clear();
    EXPECT_TRUE(onBoard.StopSampling());
    EXPECT_EQ(log, (QStringList{QStringLiteral("0: Stop"), QStringLiteral("3: Stop"), QStringLiteral("4: Stop")}));
}

TEST_F(OnBoardInterfaceTest, ThePollDecodesEachChannelsRecordsThroughItsSensor)
{
    OnBoardSensorInterface& onBoard = Make(ScriptedDevices({0, 3}));
    QuarvoSensor* motion = Attach(0);
    QuarvoSensor* temperature = Attach(3);
    DeliveryRecorder motionY;
    DeliveryRecorder degrees;
    motionY.Follow(*motion->FindMeasurementById(1));
    degrees.Follow(*temperature->FindMeasurementById(0));
    // A motion record is three values long, so these six make two records. Measurement 1 is the
    // second value of each, at positions 1 and 4, which gives 2.0 and 5.0.
    adapters[0]->pending.push_back({1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
    adapters[3]->pending.push_back({21.5});
    onBoard.PrepareSampling();
    onBoard.StartSampling(0);
    onBoard.PollForData();
    // The second poll finds no new records and must not deliver the earlier ones again.
    onBoard.PollForData();
    EXPECT_EQ(motionY.values, (std::vector<double>{2.0, 5.0}));
    EXPECT_EQ(degrees.values, std::vector<double>{21.5});
}

// The error is raised anew by each poll for as long as the sensor is absent, without sampling
// having been started. Once the adapter reports it present, the count stays at two.
TEST_F(OnBoardInterfaceTest, AnAbsentSensorOnThePresenceChannelRaisesAReadErrorOnEveryPoll)
{
    OnBoardSensorInterface& onBoard = Make(ScriptedDevices({2}));
    ErrorRecorder errors(rig.manager);
    adapters[2]->present = false;
    QuarvoSensor* light = Attach(2);
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->IsConnected());
    onBoard.PollForData();
    onBoard.PollForData();
    EXPECT_EQ(errors.codes, (std::vector<int>{2, 2}));
    EXPECT_TRUE(errors.lastFlag);

    adapters[2]->present = true;
    onBoard.PollForData();
    EXPECT_EQ(errors.codes.size(), 2u);
}

TEST_F(OnBoardInterfaceTest, TheSoundAdapterFollowsTheSoundSensorTurnedOffAndOn)
{
    Make(ScriptedDevices({1, 3}));
    QuarvoSensor* sound = Attach(1);
    QuarvoSensor* temperature = Attach(3);
    log.clear();
    sound->SetTurnedOn(false);
    // The temperature sensor is switched along with the sound sensor to show that closing and
    // reopening is particular to channel 1: channel 3 leaves no entry.
    temperature->SetTurnedOn(false);
    EXPECT_EQ(log, QStringList{QStringLiteral("1: Close")});
    log.clear();
    temperature->SetTurnedOn(true);
    sound->SetTurnedOn(true);
    EXPECT_EQ(log, QStringList{QStringLiteral("1: Reopen")});

    // With the adapter marked as not open, switching the sensor back on sends no Reopen. The log
    // is cleared after switching off, so only the switching on is judged.
    adapters[1]->open = false;
    sound->SetTurnedOn(false);
    log.clear();
    sound->SetTurnedOn(true);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(OnBoardInterfaceTest, OptionsGoToTheSoundAdapter)
{
    OnBoardSensorInterface& onBoard = Make(ScriptedDevices({1}));
    onBoard.SetOnBoardSensorOptions(3);
    EXPECT_EQ(log, QStringList{QStringLiteral("1: Options 3")});
}

TEST_F(OnBoardInterfaceTest, TheScopeSamplingGoesToTheSoundAdapterTimingFirst)
{
    OnBoardSensorInterface& onBoard = Make(ScriptedDevices({0, 1}));
    // The first two arguments travel as the timing and the last two as the trigger. Comparing the
    // whole list also fixes the order of the two calls.
    onBoard.ConfigureScope(2.5e-05, 0.0035, 2, 0.25);
    EXPECT_EQ(log, (QStringList{QStringLiteral("1: ScopeTiming 2.5e-05 0.0035"), QStringLiteral("1: ScopeTrigger 2 0.25")}));
    // Without a sound adapter there is no one to tell.
    OnBoardSensorInterface& silent = Make(ScriptedDevices({0}));
    // Building the second interface destroyed the first one, so entries from that are dropped
    // here, and from now on only `silent` may be used.
    log.clear();
    silent.ConfigureScope(1.0, 1.0, 1, 0.0);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(OnBoardInterfaceTest, AReadOfTheSoundWaitsForTheClockToResume)
{
    OnBoardSensorInterface& onBoard = Make(ScriptedDevices({1}));
    QuarvoSensor* sound = Attach(1);
    sound->SetSampleRate(0.001);
    QuarvoMeasurement* wave = sound->FindMeasurementById(1);
    // A sound record is a time followed by the wave value, and measurement 1 reads the second of
    // them, 0.25.
    adapters[1]->pending.push_back({0.0, 0.25});
    clock->Pause();
    log.clear();
    // While the clock is paused the read stops the adapter and returns 0.0 without using up the
    // queued record: the read after the resume still finds 0.25.
    const MacroSamplePair paused = onBoard.ReadSingleValue(wave);
    EXPECT_EQ(paused.value, 0.0);
    EXPECT_EQ(log, QStringList{QStringLiteral("1: Stop")});

    onBoard.OnResume();
    EXPECT_FALSE(clock->IsPaused());
    log.clear();
    const MacroSamplePair read = onBoard.ReadSingleValue(wave);
    EXPECT_EQ(read.value, 0.25);
    EXPECT_EQ(log, QStringList{QStringLiteral("1: Start 0.001")});
}

TEST_F(OnBoardInterfaceTest, AReadOfAMeasurementOfNoChannelIsEmpty)
{
    OnBoardSensorInterface& onBoard = Make(ScriptedDevices({3}));
    QuarvoSensor* temperature = Attach(3);
    adapters[3]->pending.push_back({22.0});
    EXPECT_EQ(onBoard.ReadSingleValue(temperature->FindMeasurementById(0)).value, 22.0);
    temperature->SetTurnedOn(false);
    // The queued 23.0 shows that the 0.0 below is the empty result and not a reading: with its
    // sensor switched off, the channel is not read. A null measurement gives the same empty
    // result.
    adapters[3]->pending.push_back({23.0});
    EXPECT_EQ(onBoard.ReadSingleValue(temperature->FindMeasurementById(0)).value, 0.0);
    EXPECT_EQ(onBoard.ReadSingleValue(nullptr).value, 0.0);
}

TEST_F(OnBoardInterfaceTest, InFrameModeTheSoundGoesStraightToItsMeasurements)
{
    OnBoardSensorInterface& onBoard = Make(ScriptedDevices({1}));
    QuarvoSensor* sound = Attach(1);
    sound->SetSampleRate(0.5);
    DeliveryRecorder wave;
    wave.Follow(*sound->FindMeasurementById(1));
    rig.manager.trigger.frameMode = 1;
    adapters[1]->pending.push_back({10.0, 0.1, 11.0, 0.2, 12.0, 0.3});
    onBoard.StartSampling(0);
    onBoard.PollForData();
    EXPECT_EQ(wave.values, (std::vector<double>{0.1, 0.2, 0.3}));
    // The times come from the sample index and the rate, not from the record: sample k lies at k *
    // 0.5, although the records carry 10.0, 11.0 and 12.0.
    EXPECT_EQ(wave.times, (std::vector<double>{0.0, 0.5, 1.0}));
    rig.manager.trigger.frameMode = 0;
}

// The road a user sees without hardware: the built-in temperature source
// sampled at 0.1 s for one second of the platform clock.
TEST_F(OnBoardInterfaceTest, TheBuiltInTemperatureDeliversOneSamplePerPeriodOfTheClock)
{
    OnBoardSensorInterface& onBoard = Make(Platform::CreateOnBoardDevices());
    QuarvoSensor* temperature = Attach(3);
    ASSERT_NE(temperature, nullptr);
    EXPECT_TRUE(temperature->IsConnected());
    temperature->SetSampleRate(0.1);
    DeliveryRecorder degrees;
    degrees.Follow(*temperature->FindMeasurementById(0));
    ASSERT_TRUE(onBoard.PrepareSampling());
    ASSERT_TRUE(onBoard.StartSampling(0));
    // Twenty polls of 50 ms make 1000 ms, so at a period of 100 ms about every second poll has a
    // new sample to deliver.
    for (int poll = 0; poll < 20; ++poll) {
        rig.clock.AdvanceMilliseconds(50.0);
        onBoard.PollForData();
    }
    onBoard.StopSampling();
    // Time that passes after the stop must add nothing, so the count checked below also covers
    // this poll.
    rig.clock.AdvanceMilliseconds(500.0);
    onBoard.PollForData();

    // The samples lie at 0.0, 0.1 and so on up to 0.9 s; the one at 1.0 s is not part of the first
    // second.
    ASSERT_EQ(degrees.values.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k) {
        const double t = 0.1 * static_cast<double>(k);
        EXPECT_NEAR(degrees.times[k], t, 1e-12);
        // The source swings by 5 around 20 with a period of 5 s. For k = 1, t is 0.1 and the value
        // 20 + 5 * sin(0.1257), about 20.63.
        EXPECT_DOUBLE_EQ(degrees.values[k], 20.0 + 5.0 * std::sin(2.0 * M_PI * 0.2 * t)) << k;
    }
}

}  // namespace

/*
 * Drives signal sources with a simulated clock and decodes the bytes they hand out. A source
 * started with a period in seconds owes one record for each period that has passed; ReadSamples
 * fills a vector with the records due, each a row of little-endian doubles, and returns false when
 * there are none. As time moves only by hand, the record counts are exact. The last tests cover
 * the built-in set of devices and the pausing of the sample clock.
 */
#include "platform/clock/SimulatedClock.h"
#include "platform/onboard/OnBoardDevices.h"
#include "platform/onboard/SignalSourceAdapter.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The first value is the sample time itself, so a decoded record tells when it was taken.
void RampSignal(double t, double* values)
{
    values[0] = t;
    values[1] = -2.0 * t;
}

// The index counts doubles, not records: with two values to a record, value i of record k is at 2
// * k + i. The bits are copied with memcpy, as reading them through a double pointer would break
// the aliasing rules.
double RecordNumber(const std::vector<quint8>& records, std::size_t index)
{
    const quint64 bits = qFromLittleEndian<quint64>(records.data() + index * sizeof(double));
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(SignalSource, HandsOutOneRecordPerElapsedPeriodAtItsSampleTime)
{
    Platform::SimulatedClock clock(1'000'000'000);
    Platform::SignalSourceAdapter source(2, RampSignal);
    std::vector<quint8> records;
    EXPECT_EQ(source.RecordSize(), 16);
    EXPECT_FALSE(source.ReadSamples(records));

    source.Start(0.1);
    clock.AdvanceMilliseconds(99.0);
    EXPECT_FALSE(source.ReadSamples(records));
    EXPECT_TRUE(records.empty());
    // 99 + 251 ms make 350 ms, or three whole periods of 100 ms. Their records carry the times 0,
    // 0.1 and 0.2 s, and the 50 ms left over count towards the next one.
    clock.AdvanceMilliseconds(251.0);
    ASSERT_TRUE(source.ReadSamples(records));
    ASSERT_EQ(records.size(), 3u * 16u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(RecordNumber(records, 2 * k), 0.1 * static_cast<double>(k));
        EXPECT_DOUBLE_EQ(RecordNumber(records, 2 * k + 1), -0.2 * static_cast<double>(k));
    }
    // Completes the fourth period at 400 ms. A size of 16 bytes also shows that a read replaces
    // the vector's contents and doesn't append to them.
    clock.AdvanceMilliseconds(50.0);
    ASSERT_TRUE(source.ReadSamples(records));
    ASSERT_EQ(records.size(), 16u);
    EXPECT_DOUBLE_EQ(RecordNumber(records, 0), 3 * 0.1);

    source.Stop();
    clock.AdvanceMilliseconds(500.0);
    EXPECT_FALSE(source.ReadSamples(records));
}

TEST(SignalSource, ARestartBeginsANewSeriesAtTimeZero)
{
    Platform::SimulatedClock clock;
    Platform::SignalSourceAdapter source(2, RampSignal);
    std::vector<quint8> records;
    source.Start(0.5);
    clock.AdvanceMilliseconds(1500.0);
    // Drops the three records still unread from the first series. The one period after it yields a
    // single record, at time 0 and not 1.5 s.
    source.Start(0.5);
    clock.AdvanceMilliseconds(500.0);
    ASSERT_TRUE(source.ReadSamples(records));
    ASSERT_EQ(records.size(), 16u);
    EXPECT_EQ(RecordNumber(records, 0), 0.0);
}

TEST(SignalSource, APeriodThatIsNoTimeStartsNothing)
{
    Platform::SimulatedClock clock;
    Platform::SignalSourceAdapter source(1, RampSignal);
    std::vector<quint8> records;
    // Besides zero, negative and non-finite periods this has 1e-12 s, which is less than the
    // clock's unit of one nanosecond.
    for (double period : {0.0, -0.1, 1e-12, std::nan(""), double(INFINITY)}) {
        source.Start(period);
        clock.AdvanceMilliseconds(1000.0);
        EXPECT_FALSE(source.ReadSamples(records)) << period;
    }
}

TEST(SignalSource, ALateReaderGetsTheBacklogInBoundedReadsWithoutLosingARecord)
{
    Platform::SimulatedClock clock;
    Platform::SignalSourceAdapter source(1, RampSignal);
    std::vector<quint8> records;
    constexpr int maximum = Platform::SignalSourceAdapter::MaxRecordsPerRead;
    source.Start(0.001);
    // Ten periods more than one read may return: the first read is full, and the second brings the
    // last ten, starting at the record numbered maximum.
    clock.AdvanceNanoseconds((maximum + 10) * 1'000'000LL);
    ASSERT_TRUE(source.ReadSamples(records));
    EXPECT_EQ(records.size(), static_cast<std::size_t>(maximum) * 8u);
    ASSERT_TRUE(source.ReadSamples(records));
    ASSERT_EQ(records.size(), 10u * 8u);
    EXPECT_DOUBLE_EQ(RecordNumber(records, 0), 0.001 * maximum);
}

TEST(SignalSource, TheSoundSourceReadsNothingWhileClosed)
{
    Platform::SimulatedClock clock;
    Platform::SoundSignalSource sound(2, RampSignal);
    std::vector<quint8> records;
    EXPECT_TRUE(sound.IsOpen());
    sound.Start(0.01);
    sound.Close();
    clock.AdvanceMilliseconds(100.0);
    EXPECT_FALSE(sound.ReadSamples(records));
    sound.Reopen();
    // Reopening does not resume the series that Close ended; it takes a new Start.
    EXPECT_FALSE(sound.ReadSamples(records));
    sound.Start(0.01);
    clock.AdvanceMilliseconds(100.0);
    ASSERT_TRUE(sound.ReadSamples(records));
    EXPECT_EQ(records.size(), 10u * 16u);
}

TEST(OnBoardDevices, TheBuiltInSourcesFollowTheirFormulas)
{
    Platform::SimulatedClock clock;
    Platform::OnBoardDevices devices = Platform::CreateOnBoardDevices();
    ASSERT_NE(devices.soundClock, nullptr);
    EXPECT_FALSE(devices.soundClock->IsPaused());
    // The time of the fourth record: a period of 0.25 s over one second gives samples at 0, 0.25,
    // 0.5 and 0.75 s.
    const double t = 0.75;
    const double w = 2.0 * M_PI;
    // One row for each adapter, in the order of devices.adapters; the length of a row also gives
    // the expected record size.
    const std::vector<std::vector<double>> expected = {
        {std::sin(w * 0.5 * t), std::cos(w * 0.5 * t), 9.81},
        {t, 0.5 * std::sin(w * 440.0 * t)},
        {1000.0 + 200.0 * std::sin(w * 0.1 * t)},
        {20.0 + 5.0 * std::sin(w * 0.2 * t)},
        {30.0 * std::cos(w * 0.05 * t), 30.0 * std::sin(w * 0.05 * t), -40.0, 50.0},
    };
    for (auto& adapter : devices.adapters)
        adapter->Start(0.25);
    clock.AdvanceMilliseconds(1000.0);
    std::vector<quint8> records;
    for (std::size_t channel = 0; channel < expected.size(); ++channel) {
        Platform::OnBoardDeviceAdapter& adapter = *devices.adapters[channel];
        const std::size_t numbers = expected[channel].size();
        EXPECT_EQ(adapter.RecordSize(), static_cast<int>(numbers * sizeof(double)));
        ASSERT_TRUE(adapter.ReadSamples(records));
        ASSERT_EQ(records.size(), 4 * numbers * sizeof(double)) << channel;
        // Skips the first three records, 3 * numbers doubles, to compare the one taken at t.
        for (std::size_t i = 0; i < numbers; ++i)
            EXPECT_NEAR(RecordNumber(records, 3 * numbers + i), expected[channel][i], 1e-12) << channel << " " << i;
    }
    EXPECT_TRUE(devices.adapters[Platform::OnBoardDevices::PresenceChannel]->IsSensorPresent());
}

TEST(OnBoardSampleClock, PausesUntilRestarted)
{
    Platform::OnBoardSampleClock clock;
    EXPECT_FALSE(clock.IsPaused());
    clock.Pause();
    EXPECT_TRUE(clock.IsPaused());
    clock.Restart();
    EXPECT_FALSE(clock.IsPaused());
}

}  // namespace

/*
 * Runs the stopwatch on a simulated clock that moves only when a test advances it, so elapsed
 * times and formatted texts can be compared exactly. A table drives the text through label,
 * threshold, timestamp and unit style; separate tests cover reads while running and stopped, and
 * the log line written on destruction.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/threads/ZStopwatch.h"
#include "platform/clock/SimulatedClock.h"
#include "support/LogCapture.h"

namespace ZStopwatchTests {

namespace {

constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;

struct FormatCase {
    const char* name;
    const char* label;
    // The elapsed time has to exceed this to be printed; at 12 against 12 the threshold is printed
    // instead, behind LESS THAN TOI.
    double thresholdMilliseconds;
    // Reaches the text only through the timestamp, which is start plus elapsed in milliseconds:
    // 1234.5 + 12 gives 1246.5.
    std::int64_t startNanoseconds;
    std::int64_t elapsedNanoseconds;
    bool withTimestamp;
    bool parenthesisedUnit;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's bytes.
void PrintTo(const FormatCase& formatCase, std::ostream* out)
{
    *out << formatCase.name;
}

class StopwatchFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(StopwatchFormat, WritesTheExactText)
{
    const FormatCase& formatCase = GetParam();
    // Never passed to the stopwatch: while this object exists, it is the clock the stopwatch
    // reads.
    Platform::SimulatedClock clock(formatCase.startNanoseconds);
    ZStopwatch stopwatch(QString::fromLatin1(formatCase.label));
    stopwatch.SetThreshold(formatCase.thresholdMilliseconds);
    stopwatch.Start();
    clock.AdvanceNanoseconds(formatCase.elapsedNanoseconds);
    stopwatch.Stop();

    EXPECT_EQ(stopwatch.FormatElapsed(formatCase.withTimestamp, formatCase.parenthesisedUnit),
              QString::fromLatin1(formatCase.expected));
}

const FormatCase kFormatCases[] = {
    {"EmptyLabelParenthesised", "", 0, 1'234'500'000, 12 * kNanosecondsPerMillisecond, false, true, "12(MS)"},
    {"EmptyLabelDropsTheTimestamp", "", 0, 1'234'500'000, 12 * kNanosecondsPerMillisecond, true, false, "12MS"},
    {"LabelWithoutTimestamp", "Read", 0, 1'234'500'000, 12 * kNanosecondsPerMillisecond, false, true,
     "Read 12(MS)"},
    {"TimestampRunsIntoTheLabel", "Read", 0, 1'234'500'000, 12 * kNanosecondsPerMillisecond, true, false,
     "1246.5Read 12MS"},
    {"FractionsAreRoundedAway", "", 0, 0, 12'400'000, false, false, "12MS"},
    {"ZeroElapsedWithDefaults", "", 0, 0, 0, false, false, "LESS THAN TOI: 0MS"},
    {"BelowThresholdShowsTheThreshold", "Poll", 20, 0, 12 * kNanosecondsPerMillisecond, false, true,
     "Poll LESS THAN TOI: 20(MS)"},
    {"EqualToThresholdIsNotAbove", "", 12, 0, 12 * kNanosecondsPerMillisecond, false, false,
     "LESS THAN TOI: 12MS"},
    {"PastTwoToThe32Milliseconds", "Long", 0, 4'294'967'290 * kNanosecondsPerMillisecond,
     10 * kNanosecondsPerMillisecond, true, false, "4294967300.0Long 10MS"},
};

// GoogleTest needs test names that are unique and free of spaces, so the case names are words run
// together.
INSTANTIATE_TEST_SUITE_P(Cases, StopwatchFormat, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Stopwatch, RunningReadFollowsTheClockAndStoppedReadHolds)
{
    Platform::SimulatedClock clock(7 * kNanosecondsPerMillisecond);
    ZStopwatch stopwatch;
    EXPECT_FALSE(stopwatch.IsRunning());

    stopwatch.Start();
    clock.AdvanceMilliseconds(2.5);
    EXPECT_TRUE(stopwatch.IsRunning());
    EXPECT_DOUBLE_EQ(stopwatch.ElapsedMilliseconds(), 2.5);
    clock.AdvanceMilliseconds(1.0);
    EXPECT_DOUBLE_EQ(stopwatch.ElapsedMilliseconds(), 3.5);

    stopwatch.Stop();
    clock.AdvanceMilliseconds(100.0);
    EXPECT_FALSE(stopwatch.IsRunning());
    EXPECT_DOUBLE_EQ(stopwatch.ElapsedMilliseconds(), 3.5);

    // A new start measures from itself, not from the first one.
    stopwatch.Start();
    clock.AdvanceMilliseconds(0.25);
    stopwatch.Stop();
    EXPECT_DOUBLE_EQ(stopwatch.ElapsedMilliseconds(), 0.25);
    // The clock goes on while the stopwatch is stopped: 7 + 2.5 + 1 + 100 + 0.25 gives 110.75.
    EXPECT_DOUBLE_EQ(ZStopwatch::CurrentMilliseconds(), 7 + 3.5 + 100 + 0.25);
}

TEST(Stopwatch, PrintOnDestroyLogsTheParenthesisedTextWithoutTimestamp)
{
    Platform::SimulatedClock clock(50 * kNanosecondsPerMillisecond);
    TestSupport::LogCapture log;
    {
        ZStopwatch quiet(QStringLiteral("Quiet"));
        quiet.Start();
        // Never stopped: its destructor reads the time still running, so it prints the 31 ms
        // advanced below.
        ZStopwatch printed(QStringLiteral("Load"));
        printed.SetPrintOnDestroy(true);
        printed.Start();
        clock.AdvanceMilliseconds(31);
    }
    EXPECT_EQ(log.Messages(QtDebugMsg), QStringList{QStringLiteral("Load 31(MS)\n")});
    // Counts messages of every type, which shows that quiet, started as well, logged nothing.
    EXPECT_EQ(log.Messages().size(), 1);
}

}  // namespace

}  // namespace ZStopwatchTests

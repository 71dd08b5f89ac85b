/*
 * Runs ZDataStats over columns filled by hand and checks the nine-entry list it publishes. A
 * typical test fills a column, calls HandleInputChange and waits until StatsWatcher, which listens
 * to the column's DataStats event, has received a list with State 1. A worker reads the column in
 * chunks, so a test pauses it before changing a column that has no lock. The next
 * HandleInputChange sets it going again, with 1 from the first value and with 3 from where it
 * stopped. Position 0 holds the minimum, 1 the maximum, 2 the mean, 3 the standard deviation, 4
 * the count, 6 the area over a companion column and 8 the number of values examined.
 */
#include "data/analysis/ZDataStats.h"

#include "data/bundles/base/BundleTestSupport.h"
#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "data/adapters/FakeSourceAdapter.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/datasets/OwnerThread.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <limits>
#include <mutex>

#include <vector>

namespace {

using AdapterTests::FakeSourceAdapter;
using AdapterTests::Number;

// Every statistics list the input's event carried.
class StatsWatcher final : public ZEventHandlerHost {
public:
    using Delegate = ZTwoArgDelegate<StatsWatcher, StatsWatcher, ZData::IDataRead&, ZData::ZDataStatsEventArgs&>;

    // The handler stays registered on the input until the destructor removes it, using a second
    // delegate built from the same object and method. The input must therefore outlive the
    // watcher.
    explicit StatsWatcher(ZData::IDataRead& input) : m_input(input)
    {
        input.DataStats.AddHandler(Delegate(this, &StatsWatcher::OnStats));
    }
    ~StatsWatcher() override { m_input.DataStats.RemoveHandler(Delegate(this, &StatsWatcher::OnStats)); }
    void OnStats(ZData::IDataRead&, ZData::ZDataStatsEventArgs& args) { results.push_back(args.result); }
    // Looks at the latest list alone, so an earlier complete list followed by a partial one does
    // not count as complete.
    bool HasComplete() const { return !results.empty() && results.back().State == 1; }

    std::vector<ZDataStatsResult> results;

private:
    ZData::IDataRead& m_input;
};

// The members are destroyed in reverse order: the statistics first, then the watcher, then the
// column that both refer to. A column local to a test dies before all three, so such a test has to
// detach it from the statistics itself.
class DataStatsTest : public ::testing::Test {
protected:
    void SetUp() override { stats.SetInput(&source, 0, nullptr); }
    // Starts from the first value and waits for the complete list.
    QList<ZPhysicalQuantity> Compute()
    {
        // A complete list left from an earlier run would end the wait at once, so it is dropped
        // before the new run starts.
        watcher.results.clear();
        stats.HandleInputChange(1, QStringLiteral("Column"));
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return watcher.HasComplete(); }));
        // The failed expectation above does not stop the test, so a run that timed out without a
        // result returns an empty list. Callers that index into it check its size first or rely on
        // the run having completed.
        return watcher.results.empty() ? QList<ZPhysicalQuantity>() : watcher.results.back().Quantities;
    }

    FakeSourceAdapter source;
    StatsWatcher watcher{source};
    ZDataStats stats;
};

TEST_F(DataStatsTest, OneValueIsItsOwnMinimumMaximumAndMean)
{
    source.dependent = {Number(4.25)};
    const QList<ZPhysicalQuantity> list = Compute();
    ASSERT_EQ(list.size(), 9);
    for (int position : {0, 1, 2}) {
        EXPECT_TRUE(list[position].IsDefined()) << position;
        EXPECT_EQ(list[position].ToDouble(), 4.25) << position;
    }
    EXPECT_EQ(list[4].ToDouble(), 1.0);
    EXPECT_EQ(list[3].ToDouble(), 0.0);
    // One value has no sample deviation, as the divisor n − 1 is 0. The entry reads 0 but is
    // marked undefined.
    EXPECT_FALSE(list[3].IsDefined());
    EXPECT_TRUE(list[8].IsDefined());
    EXPECT_EQ(list[8].ToDouble(), 1.0);
    EXPECT_FALSE(list[5].IsDefined());
    EXPECT_FALSE(list[7].IsDefined());
    ZDataStatsResult result;
    stats.GetResults(result);
    EXPECT_EQ(result.State, 1);
    EXPECT_EQ(result.Progress, 100);
}

TEST_F(DataStatsTest, ALargeOffsetKeepsTheDeviation)
{
    // By hand: mean 1e9 + 0.2, deviations ±0.1 and 0, SD √(0.02 / 2) = 0.1.
    source.dependent = {Number(1e9 + 0.1), Number(1e9 + 0.2), Number(1e9 + 0.3)};
    const QList<ZPhysicalQuantity> list = Compute();
    EXPECT_NEAR(list[2].ToDouble(), 1e9 + 0.2, 1e-6);
    EXPECT_TRUE(list[3].IsDefined());
    EXPECT_NEAR(list[3].ToDouble(), 0.1, 1e-6);
    // The extremes are compared exactly: they are input values passed through, not results of
    // arithmetic like the mean and the deviation.
    EXPECT_EQ(list[0].ToDouble(), 1e9 + 0.1);
    EXPECT_EQ(list[1].ToDouble(), 1e9 + 0.3);
}

TEST_F(DataStatsTest, ExcludedPendingAndInvalidValuesAreNotCounted)
{
    ZDataValue imaginary = Number(3);
    // The kind is a field of several bits, so the old kind is masked out before the new one is
    // set; the other attributes stay.
    imaginary.SetAttributes((imaginary.GetAttributes() & ~ZDataValue::KindMask) | ZDataValue::KindImaginary);
    source.dependent = {Number(1, ZDataValue::Excluded), Number(2, ZDataValue::Pending), ZDataValue(), imaginary,
                        Number(std::numeric_limits<double>::quiet_NaN()), Number(5, 0x10000000)};
    QList<ZPhysicalQuantity> list = Compute();
    for (int position : {0, 1, 2, 3})
        EXPECT_FALSE(list[position].IsDefined()) << position;
    // A count of 0 is a result in its own right and stays defined, unlike the minimum, maximum,
    // mean and deviation, which have no value without input.
    EXPECT_TRUE(list[4].IsDefined());
    EXPECT_EQ(list[4].ToDouble(), 0.0);
    // Position 8 counts the six values looked at, whether or not they entered the sums.
    EXPECT_EQ(list[8].ToDouble(), 6.0);

    stats.SetIncludePending(true);
    list = Compute();
    // Now the pending 2 counts, so it is the mean as well. The other five values are still left
    // out.
    EXPECT_EQ(list[4].ToDouble(), 1.0);
    EXPECT_EQ(list[2].ToDouble(), 2.0);
}

TEST_F(DataStatsTest, EveryValueExcludedLeavesOnlyTheCountsDefined)
{
    source.dependent = {Number(1, ZDataValue::Excluded), Number(2, ZDataValue::Excluded)};
    const QList<ZPhysicalQuantity> list = Compute();
    for (int position : {0, 1, 2, 3, 6})
        EXPECT_FALSE(list[position].IsDefined()) << position;
    EXPECT_TRUE(list[4].IsDefined());
    EXPECT_EQ(list[4].ToDouble(), 0.0);
    EXPECT_TRUE(list[8].IsDefined());
    EXPECT_EQ(list[8].ToDouble(), 2.0);
}

// A companion column, which pairs the input only when it has data
// information.
class CompanionColumn final : public FakeSourceAdapter {
public:
    ZData::IDataInfo* GetDataInfo() override { return &m_info; }

private:
    // Declared before m_info, which is constructed with its address and destroyed before it.
    TestSupport::FakeDataSetContainer m_owner;
    ZDataSet m_info{&m_owner};
};

struct AreaCase {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
    double area;
};

TEST_F(DataStatsTest, TheAreaAddsSignedTrapezoidsOverTheCompanion)
{
    // A step adds its width times the mean of its two y values. For "one side" that is 1·1 + 1·(1
    // + 3) / 2 = 3. A step of width 0 adds nothing, so "step between trapezoids" is 1 + 0 − 1 = 0.
    const AreaCase cases[] = {
        {"one side", {0, 1, 2}, {1, 1, 3}, 3.0},
        {"below zero", {0, 2}, {-1, -3}, -4.0},
        // Triangles of 0.5 above and 4.5 below zero, crossing at x = 1.
        {"down across zero", {0, 4}, {1, -3}, -4.0},
        // Crossing at x = 3: 4.5 below, 0.5 above.
        {"up across zero", {0, 4}, {-3, 1}, -4.0},
        {"vertical step", {1, 1}, {-2, 2}, 0.0},
        {"step between trapezoids", {0, 1, 1, 2}, {1, 1, -1, -1}, 0.0},
    };
    CompanionColumn companion;
    // With a companion set, position 6 gets defined: the companion supplies x and the source
    // supplies y.
    stats.SetInput(&source, 1, &companion);
    for (const AreaCase& c : cases) {
        // Nor while the columns change.
        stats.PauseReading();
        source.dependent.clear();
        companion.dependent.clear();
        for (double y : c.y)
            source.dependent.append(Number(y));
        for (double x : c.x)
            companion.dependent.append(Number(x));
        const QList<ZPhysicalQuantity> list = Compute();
        ASSERT_EQ(list.size(), 9) << c.name;
        EXPECT_TRUE(list[6].IsDefined()) << c.name;
        EXPECT_DOUBLE_EQ(list[6].ToDouble(), c.area) << c.name;
    }
    // The companion goes before the statistics do.
    stats.DeleteCalculationThread();
    // The companion is a local and is gone before the fixture's statistics, so the input is set
    // back to the fixture's column without it.
    stats.SetInput(&source, 0, nullptr);
}

TEST_F(DataStatsTest, AnAppendReadsOnlyTheNewValues)
{
    for (int i = 0; i < 25000; ++i)
        source.dependent.append(Number(i));
    QList<ZPhysicalQuantity> list = Compute();
    EXPECT_EQ(list[4].ToDouble(), 25000.0);
    // Chunks of at most 10000 values.
    ASSERT_GE(source.blockReads.size(), 3);
    // The second member of an entry is the number of values asked for, the first is where the read
    // began.
    for (const auto& read : source.blockReads)
        EXPECT_LE(read.second, 10000u);

    // A data set appends under its lock; the fake has none, so the worker
    // pauses while it grows and the continuation resumes it.
    EXPECT_TRUE(stats.PauseReading());
    // Cleared during the pause, so that the first entry seen below belongs to the continuation and
    // not to the first pass.
    source.blockReads.clear();
    for (int i = 25000; i < 25100; ++i)
        source.dependent.append(Number(i));
    watcher.results.clear();
    // A 3 announces appended values: the sums of the first 25000 are kept and reading goes on
    // behind them.
    stats.HandleInputChange(3, QString());
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return watcher.HasComplete(); }));
    list = watcher.results.back().Quantities;
    EXPECT_EQ(list[4].ToDouble(), 25100.0);
    EXPECT_EQ(list[1].ToDouble(), 25099.0);
    // The mean of 0 to 25099 is 25099 / 2 = 12549.5, so the old values are still in the sums
    // although they were not read again.
    EXPECT_NEAR(list[2].ToDouble(), 12549.5, 1e-9);
    ASSERT_FALSE(source.blockReads.isEmpty());
    EXPECT_EQ(source.blockReads.front().first, 25000u);
}

TEST_F(DataStatsTest, RemovingEveryValuePublishesAnEmptyCompleteListTwice)
{
    source.dependent = {Number(1), Number(2)};
    Compute();
    watcher.results.clear();
    stats.PauseReading();
    source.dependent.clear();
    ZData::ZDataChangedEventArgs removed(0, 1, 4, false, false, false, false);
    // The lists are checked straight after Raise without waiting, so both must be published while
    // the event is being handled.
    source.DataChanged.Raise(source, removed);
    ASSERT_GE(watcher.results.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const QList<ZPhysicalQuantity>& list = watcher.results[i].Quantities;
        EXPECT_EQ(watcher.results[i].State, 1);
        EXPECT_TRUE(list[4].IsDefined());
        EXPECT_EQ(list[4].ToDouble(), 0.0);
        EXPECT_TRUE(list[8].IsDefined());
        EXPECT_FALSE(list[0].IsDefined());
    }
}

// A live column, which a data set appends to under its lock: the worker
// polls it without being told.
class LiveColumn final : public FakeSourceAdapter {
public:
    LiveColumn() { m_info.SetLive(true); }
    ZData::IDataInfo* GetDataInfo() override { return &m_info; }
    // The worker calls this and the block read from its own thread while the test appends, so all
    // three take the same lock.
    unsigned GetSampleCount() const override
    {
        std::scoped_lock lock(m_lock);
        return FakeSourceAdapter::GetSampleCount();
    }
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override
    {
        std::scoped_lock lock(m_lock);
        return FakeSourceAdapter::GetDependentValues(first, count, values);
    }
    void Append(double value)
    {
        std::scoped_lock lock(m_lock);
        dependent.append(Number(value));
    }

private:
    // The base's block read asks the count again. A standard lock, so that
    // ThreadSanitizer sees the worker's reads ordered after the appends.
    mutable std::recursive_mutex m_lock;
    TestSupport::FakeDataSetContainer m_owner;
    ZDataSet m_info{&m_owner};
};

TEST_F(DataStatsTest, ALiveInputIsPolledAndAnswersItsLastCompleteListWhileItRecomputes)
{
    LiveColumn live;
    // The fixture's watcher listens to the other column, so this one needs its own. Declared after
    // the column, it is destroyed first and can still remove its handler.
    StatsWatcher liveWatcher(live);
    stats.SetInput(&live, 0, nullptr);
    for (double y : {1.0, 2.0, 3.0})
        live.Append(y);
    stats.HandleInputChange(1, QStringLiteral("Live"));
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return liveWatcher.HasComplete(); }));
    EXPECT_EQ(liveWatcher.results.back().Quantities[4].ToDouble(), 3.0);

    // No notice: the next poll reads the new value.
    live.Append(7.0);
    // An older complete list with a count of 3 may still be the latest one, so the wait also asks
    // for the count of 4.
    ASSERT_TRUE(TestSupport::WaitUntil([&] {
        return liveWatcher.HasComplete() && liveWatcher.results.back().Quantities[4].ToDouble() == 4.0;
    }));
    EXPECT_EQ(liveWatcher.results.back().Quantities[1].ToDouble(), 7.0);
    // The mean of 1, 2, 3 and 7 is 13 / 4 = 3.25.
    EXPECT_EQ(liveWatcher.results.back().Quantities[2].ToDouble(), 3.25);

    // Until the restarted pass is in, the last complete list stands in.
    liveWatcher.results.clear();
    stats.HandleInputChange(1, QStringLiteral("Live"));
    ZDataStatsResult meanwhile;
    // Asked right after the restart, without waiting. The answer must be a full list with the old
    // count of 4, not a partial or empty one.
    stats.GetResults(meanwhile);
    EXPECT_EQ(meanwhile.State, 1);
    EXPECT_EQ(meanwhile.Progress, 100);
    ASSERT_EQ(meanwhile.Quantities.size(), 9);
    EXPECT_EQ(meanwhile.Quantities[4].ToDouble(), 4.0);
    EXPECT_TRUE(meanwhile.Quantities[8].IsDefined());
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return liveWatcher.HasComplete(); }));
    EXPECT_EQ(liveWatcher.results.back().Quantities[4].ToDouble(), 4.0);

    // The worker has to be gone before the local column is, since it polls that column on its own.
    stats.DeleteCalculationThread();
    stats.SetInput(&source, 0, nullptr);
}

// A long input with values left out here and there, across the worker's
// chunks and the runs it sums between looks at its flags, against a plain
// Welford pass over the values that count, less the first: the same numbers
// to the bit.
TEST_F(DataStatsTest, ALongInputWithGapsMatchesAPlainWelfordPassExactly)
{
    double first = 0.0;
    double mean = 0.0;
    double squares = 0.0;
    double count = 0.0;
    double low = std::numeric_limits<double>::max();
    // The negated maximum is the lowest double. numeric_limits::min() is the smallest positive
    // normal number and would be wrong for negative input.
    double high = -std::numeric_limits<double>::max();
    for (int i = 0; i < 23457; ++i) {
        const double y = 1e6 + std::sin(0.01 * i) * 1e3;
        // The periods 7, 11 and 257 share no factor, so the gaps fall at shifting places within
        // the chunks and sometimes coincide. Index 0 is not a gap, so the first value that counts
        // is 1e6.
        const bool excluded = i % 7 == 3;
        const bool pending = i % 11 == 5;
        const bool invalid = i % 257 == 256;
        source.dependent.append(invalid ? Number(std::numeric_limits<double>::quiet_NaN())
                                        : Number(y, (excluded ? ZDataValue::Excluded : 0) |
                                                        (pending ? ZDataValue::Pending : 0)));
        if (excluded || pending || invalid)
            continue;
        low = std::min(low, y);
        high = std::max(high, y);
        if (count == 0.0)
            first = y;
        count += 1.0;
        // Working with y − first keeps the running numbers within about 2000 instead of near 1e6,
        // so fewer digits are lost. The subtraction has to be done in this order, because the
        // comparison below is exact and a rearranged sum could round differently.
        const double delta = (y - first) - mean;
        mean += delta / count;
        squares += delta * ((y - first) - mean);
    }
    const QList<ZPhysicalQuantity> list = Compute();
    EXPECT_EQ(list[0].ToDouble(), low);
    EXPECT_EQ(list[1].ToDouble(), high);
    // The first value is added back once at the end. The squares need no such step, since a common
    // shift does not change deviations.
    EXPECT_EQ(list[2].ToDouble(), first + mean);
    EXPECT_EQ(list[3].ToDouble(), std::sqrt(squares / (count - 1)));
    EXPECT_EQ(list[4].ToDouble(), count);
    EXPECT_EQ(list[8].ToDouble(), 23457.0);
}

// Relative error in digits: 17 when exact.
double CorrectDigits(double value, double reference)
{
    // The error is divided by the reference, so the reference must not be 0. An error of 1e-13
    // gives 13 digits; a difference of 0 has no logarithm and is handled apart.
    const double error = std::fabs(value - reference) / std::fabs(reference);
    return error == 0.0 ? 17.0 : -std::log10(error);
}

// The sample standard deviation of values far from zero, one pass and as
// appends in two parts, against exact references: the closed form
// d·sqrt(N(N+1)/12) of an arithmetic run of N values with step d where each
// value is a double exactly (a step of a power of two), and a two-pass sum
// in long double over the values as stored for the rest.
TEST_F(DataStatsTest, TheDeviationKeepsItsDigitsFarFromZero)
{
    struct DeviationCase {
        const char* name;
        std::function<double(int)> value;
        int count;
        // Zero: no closed form, the long-double two-pass sum.
        double step;
    };
    // Doubles near 1e12 lie 2^-13 apart, so steps of 0.125 are stored exactly and the closed form
    // holds. Steps of 0.1 are rounded by up to 2^-14, or about 6e-5, so those cases are measured
    // against the values as stored.
    const DeviationCase cases[] = {
        {"1e12 rising by 0.125", [](int k) { return 1e12 + 0.125 * k; }, 1001, 0.125},
        {"1e6 rising by 2^-10", [](int k) { return 1e6 + 0.0009765625 * k; }, 1001, 0.0009765625},
        {"1e8 falling by 0.25", [](int k) { return 1e8 - 0.25 * k; }, 30001, 0.25},
        {"1e12 rising by 0.1", [](int k) { return 1e12 + 0.1 * k; }, 1001, 0.0},
        {"1e6 rising by 0.001", [](int k) { return 1e6 + 0.001 * k; }, 1001, 0.0},
        {"epoch seconds with noise", [](int k) { return 1.7e9 + 0.5 * k + std::sin(1.3 * k); }, 25000, 0.0},
    };
    for (const DeviationCase& c : cases) {
        std::vector<double> values;
        for (int k = 0; k < c.count; ++k)
            values.push_back(c.value(k));
        double reference = 0.0;
        if (c.step != 0.0) {
            // For 1001 values with step 0.125 this is 0.125·√(1001·1002 / 12) ≈ 36.14. A falling
            // run has the same deviation, so the step is given without its sign.
            const double n = c.count;
            reference = c.step * std::sqrt(n * (n + 1) / 12.0);
        } else {
            long double sum = 0.0L;
            for (double y : values)
                sum += y;
            // The mean is finished before the squares are summed, so the reference does not depend
            // on the running update that is being tested.
            const long double mean = sum / values.size();
            long double squares = 0.0L;
            for (double y : values)
                squares += (y - mean) * (y - mean);
            reference = static_cast<double>(std::sqrt(squares / (values.size() - 1)));
        }

        stats.PauseReading();
        source.dependent.clear();
        for (double y : values)
            source.dependent.append(Number(y));
        // value() returns a default entry for a missing position, so a run that timed out fails
        // the expectation instead of indexing past the end.
        const double onePass = Compute().value(3).ToDouble();
        EXPECT_GE(CorrectDigits(onePass, reference), 13.0) << c.name << ": " << onePass << " vs " << reference;

        // The same values in two parts: the append goes on from the sums.
        stats.PauseReading();
        source.dependent.clear();
        for (int k = 0; k < c.count / 3; ++k)
            source.dependent.append(Number(values[k]));
        // Completes a pass over the first third, for example 333 of 1001 values, so that the
        // append below has finished sums to go on from.
        Compute();
        stats.PauseReading();
        for (int k = c.count / 3; k < c.count; ++k)
            source.dependent.append(Number(values[k]));
        watcher.results.clear();
        stats.HandleInputChange(3, QString());
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return watcher.HasComplete(); })) << c.name;
        EXPECT_EQ(watcher.results.back().Quantities.value(4).ToDouble(), c.count) << c.name;
        // Exact equality, not 13 digits: splitting the input must not change a single rounding
        // step.
        EXPECT_EQ(watcher.results.back().Quantities.value(3).ToDouble(), onePass) << c.name;
    }
}

// A companion that tells whoever listens which chunk the worker reads.
class ReportingCompanion final : public FakeSourceAdapter {
public:
    ZData::IDataInfo* GetDataInfo() override { return &m_info; }
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override
    {
        const ZDataResultCode code = FakeSourceAdapter::GetDependentValues(first, count, values);
        // Stored after the base has filled the values, so a test that sees the number knows that
        // this chunk has been read. The worker writes it while the test polls it, hence the
        // atomic.
        lastRead.store(static_cast<int>(first));
        return code;
    }

    mutable std::atomic<int> lastRead{-1};

private:
    TestSupport::FakeDataSetContainer m_owner;
    ZDataSet m_info{&m_owner};
};

// A pass broken off in the middle of a chunk reads the chunk again from its
// start: its area must come out as that of one pass that never stopped.
TEST_F(DataStatsTest, AnInterruptedPassHasTheAreaOfAnUninterruptedOne)
{
    struct InterruptionCase {
        const char* name;
        std::function<void(ZDataStats&)> interrupt;
    };
    // Neither case adds any values. Both make the worker leave its chunk and take up the pass
    // again, the second after standing still in between.
    const InterruptionCase cases[] = {
        {"new data", [](ZDataStats& statistics) { statistics.HandleInputChange(3, QString()); }},
        {"paused and continued",
         [](ZDataStats& statistics) {
             statistics.PauseReading();
             statistics.HandleInputChange(3, QString());
         }},
    };
    constexpr int points = 100000;
    ReportingCompanion companion;
    for (int i = 0; i < points; ++i) {
        companion.dependent.append(Number(0.01 * i));
        source.dependent.append(Number(std::sin(0.0007 * i) + 0.25));
    }
    stats.SetInput(&source, 1, &companion);
    // The reference comes from the same code and data without interruptions, so the areas can be
    // compared to the bit.
    const QList<ZPhysicalQuantity> uninterrupted = Compute();
    ASSERT_TRUE(uninterrupted.value(6).IsDefined());

    for (const InterruptionCase& c : cases) {
        stats.PauseReading();
        // Reset while the worker is paused. The position left by the previous pass would otherwise
        // satisfy the waits below before the new pass had read anything.
        companion.lastRead.store(-1);
        watcher.results.clear();
        stats.HandleInputChange(1, QStringLiteral("Column"));
        // Broken off as soon as each chunk is read, while its values are
        // being added.
        for (int chunk = 1; chunk < points / 10000; ++chunk) {
            QElapsedTimer waited;
            waited.start();
            // Ends when chunk number chunk has been read, for example at start 30000 for chunk 3,
            // when the pass is already complete, or after five seconds. Events are processed
            // meanwhile so that results can arrive.
            while (companion.lastRead.load() < chunk * 10000 && !watcher.HasComplete() && waited.elapsed() < 5000)
                QCoreApplication::processEvents();
            if (watcher.HasComplete())
                break;
            c.interrupt(stats);
        }
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return watcher.HasComplete(); })) << c.name;
        const QList<ZPhysicalQuantity> list = watcher.results.back().Quantities;
        EXPECT_EQ(list.value(4).ToDouble(), points) << c.name;
        // A partial area kept from a chunk that is then read again would be added twice and show
        // up here.
        EXPECT_EQ(list.value(6).ToDouble(), uninterrupted.value(6).ToDouble()) << c.name;
    }
    stats.DeleteCalculationThread();
    stats.SetInput(&source, 0, nullptr);
}

TEST_F(DataStatsTest, ADisabledStatisticsMakesNoWorker)
{
    source.dependent = {Number(1)};
    stats.SetActive(false);
    stats.HandleInputChange(1, QString());
    // That nothing happens can only be shown by waiting: events are processed for 300 ms, so a
    // list published within that time would reach the watcher.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(watcher.results.empty());
    stats.SetActive(true);
    // The change announced while disabled brought no result; after enabling, a new announcement
    // gives the full one.
    EXPECT_EQ(Compute().value(4).ToDouble(), 1.0);
}

TEST_F(DataStatsTest, ALoadedElementCountsAsCompleteAndIsWrittenBack)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Statistics"));
    element.setAttribute(QStringLiteral("Kept"), QStringLiteral("yes"));
    // Nothing has been computed here, so state and progress come from loading alone. The attribute
    // Kept has to survive into the saved element, while a null element is refused.
    EXPECT_TRUE(stats.LoadFromXml(element));
    EXPECT_EQ(stats.GetState(), 1);
    EXPECT_EQ(stats.GetProgress(), 100);
    QDomElement saved = document.createElement(QStringLiteral("Statistics"));
    stats.SaveToXml(saved);
    EXPECT_EQ(saved.attribute(QStringLiteral("Kept")), QStringLiteral("yes"));
    EXPECT_FALSE(stats.LoadFromXml(QDomElement()));
}

// A bundle whose every input has an active selection: only values marked
// as selected count.
class SelectingBundle final : public BundleTests::TestBundle {
public:
    using TestBundle::TestBundle;
    // Answers true for whichever input is asked about, so the filter applies even when none of the
    // values is marked.
    bool InputHasActiveSelection(int) override { return true; }
};

class DataStatsSelectionTest : public BundleTests::BundleTest {};

TEST_F(DataStatsSelectionTest, OnlySelectedValuesCountAndNoneLeavesOnlyTheExaminedDefined)
{
    struct SelectionCase {
        const char* name;
        QVector<ZDataValue> values;
        // Count, minimum, maximum and mean, or every position but the
        // values examined undefined.
        bool counted;
        double count;
        double low;
        double high;
        double mean;
    };
    // In the first case 5 is not selected and 9 is selected but excluded, which leaves 1 and 3:
    // count 2, mean 2.
    const SelectionCase cases[] = {
        {"some selected",
         {Number(1, ZDataValue::Selected), Number(5), Number(3, ZDataValue::Selected),
          Number(9, ZDataValue::Selected | ZDataValue::Excluded)},
         true, 2.0, 1.0, 3.0, 2.0},
        {"none selected", {Number(1), Number(2)}, false, 0, 0, 0, 0},
        {"all excluded", {Number(1, ZDataValue::Selected | ZDataValue::Excluded)}, false, 0, 0, 0, 0},
    };
    SelectingBundle selecting(&owner);
    FakeSourceAdapter column;
    StatsWatcher columnWatcher(column);
    ZDataStats statistics;
    statistics.SetInput(&column, 0, nullptr);
    statistics.SetBundle(&selecting);
    for (const SelectionCase& c : cases) {
        statistics.PauseReading();
        column.dependent = c.values;
        columnWatcher.results.clear();
        statistics.HandleInputChange(1, QStringLiteral("Selected"));
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return columnWatcher.HasComplete(); })) << c.name;
        const QList<ZPhysicalQuantity> list = columnWatcher.results.back().Quantities;
        ASSERT_EQ(list.size(), 9) << c.name;
        // Position 8, the values examined, marks the list complete either way.
        EXPECT_TRUE(list[8].IsDefined()) << c.name;
        EXPECT_EQ(list[8].ToDouble(), c.values.size()) << c.name;
        // Under a selection that matches nothing even the count is undefined, whereas without a
        // selection a column of excluded values has a defined count of 0.
        if (!c.counted) {
            for (int position = 0; position < 8; ++position)
                EXPECT_FALSE(list[position].IsDefined()) << c.name << " " << position;
            continue;
        }
        EXPECT_EQ(list[4].ToDouble(), c.count) << c.name;
        EXPECT_EQ(list[0].ToDouble(), c.low) << c.name;
        EXPECT_EQ(list[1].ToDouble(), c.high) << c.name;
        EXPECT_EQ(list[2].ToDouble(), c.mean) << c.name;
    }
    // The bundle and the column are locals, so the statistics lets go of the bundle and ends its
    // worker before they are destroyed.
    statistics.SetBundle(nullptr);
    statistics.DeleteCalculationThread();
}

TEST(DataStatsFormatterTest, CountsAreShownWithoutDecimals)
{
    ZNumberFormatter formatter;
    // Sets up the formatter passed in: fixed decimals with 0 places, so a count of 25000 gets no
    // decimal part.
    ConstructCountNumberFormatter(formatter);
    EXPECT_EQ(formatter.GetOutputFormatMode(), ZNumberFormatter::kFixedDecimals);
    EXPECT_EQ(formatter.GetFixedDecimals(), 0);
}

}  // namespace

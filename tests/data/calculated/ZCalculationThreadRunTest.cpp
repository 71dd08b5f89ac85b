/*
 * Follows a worker thread through its life: it starts for an order, hands the rows back, ends when
 * idle, starts again for later orders, and can be stopped or destroyed in the middle of a row. The
 * worker is made, fed and destroyed on the engine thread, where its rows and owner notices arrive
 * too. The tests reach that thread through engine.Run, which returns when the function has
 * finished, so results can be used at once. IsRunning and the formula's counters are polled
 * directly from the test thread.
 */
#include "data/calculated/CalculationTestSupport.h"
#include "data/calculated/ZCalculationThread.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/OwnerThread.h"
#include "data/datasets/ZDataSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace {

using CalculationTests::RecordingThreadOwner;
using CalculationTests::ScaleFormula;
using Clock = std::chrono::steady_clock;
using TestSupport::WaitUntil;

// Uses the steady clock, so a change of the system time cannot distort the idle time; fractions of
// a millisecond are cut off.
long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A worker made, fed and written back on a queue thread that plays the
// data-engine thread, over a data set of ten counting rows.
class RunningThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.Run([this] {
            dataSet = TestSupport::MakeDataSet(TestSupport::CountingSegments({10}));
            thread = std::make_unique<ZCalculationThread>(false, &owner);
        }));
    }

    void TearDown() override
    {
        // The worker goes before the data set it writes to. The formula and the owner are plain
        // members and outlive both.
        engine.Run([this] {
            thread.reset();
            dataSet.reset();
        });
    }

    // Starts the worker and queues one order, on the engine thread.
    bool StartWith(int kind, unsigned start, unsigned end)
    {
        // The order is queued even when Start returns false, so callers have to check the result.
        bool started = false;
        engine.Run([&] {
            started = thread->Start(&formula, nullptr, {}, dataSet.get());
            thread->QueueOrder(kind, start, end, false, false);
        });
        return started;
    }

    // Marks the output busy and starts an order of ten rows while the engine
    // thread waits for the future (then runs afterRelease), so the rows cannot
    // be written back before the worker has gone idle and ended.
    void StartBehindHeldEngine(std::shared_future<void> released, std::function<void()> afterRelease)
    {
        // Once this function returns, the posted task blocks the engine thread. Until the future
        // is set, anything that goes through Run, such as Completions() or RowCount(), would block
        // too, so a test must release first. The future and the function are copied into the task
        // because it outlives this call.
        engine.Run([&] {
            dataSet->SetCalculationBusy(true);
            // Queued before the worker can queue its completion.
            engine.Post([released, afterRelease] {
                released.wait();
                afterRelease();
            });
            thread->Start(&formula, nullptr, {}, dataSet.get());
            thread->QueueOrder(1, 10, 19, false, false);
        });
    }

    // The owner is told on the engine thread, so its list is read there and not from the test
    // thread.
    int Completions()
    {
        int count = 0;
        engine.Run([&] { count = owner.completions.size(); });
        return count;
    }

    unsigned RowCount()
    {
        unsigned count = 0;
        engine.Run([&] { count = dataSet->GetSampleCount(); });
        return count;
    }

    TestSupport::StagingFolder staging;
    ScaleFormula formula;
    RecordingThreadOwner owner;
    TestSupport::OwnerThread engine;
    std::unique_ptr<ZDataSet> dataSet;
    std::unique_ptr<ZCalculationThread> thread;
};

TEST_F(RunningThread, ComputesAndEndsAQuarterSecondAfterItsQueueRanEmpty)
{
    ASSERT_TRUE(StartWith(1, 10, 19));
    ASSERT_TRUE(WaitUntil([this] { return Completions() == 1; }));
    const Clock::time_point written = Clock::now();
    EXPECT_EQ(RowCount(), 20u);
    bool startedAgain = true;
    engine.Run([&] { startedAgain = thread->Start(&formula, nullptr, {}, dataSet.get()); });
    EXPECT_FALSE(startedAgain) << "a running worker keeps the inputs it started with";
    ASSERT_TRUE(WaitUntil([this] { return !thread->IsRunning(); }));
    // The time is taken when the poll sees the completion, somewhat after the queue ran empty, so
    // it can fall short of 250 ms. The lower bound of 150 leaves room for that, the upper one for
    // a slow machine.
    const long long idle = MillisecondsSince(written);
    EXPECT_GE(idle, 150);
    EXPECT_LE(idle, 3000);
}

TEST_F(RunningThread, AnEndedWorkerStartsAgainForTheNextOrder)
{
    ASSERT_TRUE(StartWith(1, 10, 10));
    // A running worker refuses Start, so the test waits for its end and not just for its
    // completion before it asks for row 11.
    ASSERT_TRUE(WaitUntil([this] { return Completions() == 1 && !thread->IsRunning(); }));
    EXPECT_TRUE(StartWith(1, 11, 11));
    ASSERT_TRUE(WaitUntil([this] { return Completions() == 2; }));
    EXPECT_EQ(RowCount(), 12u);
}

TEST_F(RunningThread, AnOrderQueuedAfterTheWorkerEndedIsNotStranded)
{
    ASSERT_TRUE(StartWith(1, 10, 10));
    ASSERT_TRUE(WaitUntil([this] { return Completions() == 1 && !thread->IsRunning(); }));
    // As when the worker ends between the owner's Start and its order.
    engine.Run([this] { thread->QueueOrder(1, 11, 11, false, false); });
    // There was no second Start, so QueueOrder alone has to bring the worker back. Ten rows and
    // two orders of one row make 12.
    ASSERT_TRUE(WaitUntil([this] { return Completions() == 2; }));
    EXPECT_EQ(RowCount(), 12u);
}

TEST_F(RunningThread, TheOutputStaysBusyUntilItsRowsAreWrittenBack)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    StartBehindHeldEngine(released, [] {});
    ASSERT_TRUE(WaitUntil([this] { return !thread->IsRunning(); }));
    // Read directly from the test thread, because the engine thread is still held and a Run here
    // would not return before the release below.
    EXPECT_TRUE(dataSet->IsCalculationBusy()) << "an ended worker with rows still to write is busy";
    release.set_value();
    ASSERT_TRUE(WaitUntil([this] { return Completions() == 1; }));
    EXPECT_EQ(RowCount(), 20u);
    bool busy = true;
    engine.Run([&] { busy = dataSet->IsCalculationBusy(); });
    EXPECT_FALSE(busy);
}

TEST_F(RunningThread, StopClearsTheBusyFlagOfRowsItDrops)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> busyAfterStop{true};
    // Stop runs ahead of the completion waiting behind it in the queue, so the ten computed rows
    // are dropped: the data set stays at ten rows and the owner hears nothing.
    StartBehindHeldEngine(released, [&] {
        thread->Stop();
        busyAfterStop = dataSet->IsCalculationBusy();
    });
    ASSERT_TRUE(WaitUntil([this] { return !thread->IsRunning(); }));
    release.set_value();
    // Waits its turn behind the held task, so busyAfterStop has been set when this returns.
    engine.Run([] {});
    EXPECT_FALSE(busyAfterStop);
    EXPECT_EQ(Completions(), 0);
    EXPECT_EQ(RowCount(), 10u);
}

TEST_F(RunningThread, StopDropsTheOrderItIsComputing)
{
    formula.rowMilliseconds = 20;
    ASSERT_TRUE(StartWith(1, 10, 200));
    ASSERT_TRUE(WaitUntil([this] { return formula.Evaluations() >= 3; }));
    bool ended = false;
    engine.Run([&] { ended = thread->Stop(); });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(thread->IsRunning());
    // 10..200 is 191 rows, almost four seconds at 20 ms each. Fewer evaluations show that the
    // order was cut short, and the rows computed by then are not written either.
    EXPECT_LT(formula.Evaluations(), 191);
    EXPECT_EQ(Completions(), 0);
    EXPECT_EQ(RowCount(), 10u);
}

TEST_F(RunningThread, ALongRowEndsEarlyThroughTheStopFlag)
{
    formula.rowMilliseconds = 60000;
    ASSERT_TRUE(StartWith(3, 0, 0));
    // Waits until the row has begun, so the stop flag is raised during it and not before.
    ASSERT_TRUE(WaitUntil([this] { return formula.InRow(); }));
    bool ended = false;
    engine.Run([&] { ended = thread->Stop(); });
    EXPECT_TRUE(ended);
    EXPECT_EQ(formula.StoppedRows(), 1) << "the row ended on the stop flag, not after its minute";
}

TEST_F(RunningThread, DestructionDuringASlowRowWaitsForItAndDropsItsCompletion)
{
    formula.rowMilliseconds = 400;
    formula.rowStoppable = false;
    ASSERT_TRUE(StartWith(1, 10, 10));
    ASSERT_TRUE(WaitUntil([this] { return formula.InRow(); }));
    bool stillInRow = true;
    engine.Run([&] {
        thread.reset();
        // Taken right after the destructor returns. Since the row ignores the stop flag, false
        // means the destructor waited for it; the finished row is still neither written nor
        // announced.
        stillInRow = formula.InRow();
    });
    EXPECT_FALSE(stillInRow);
    EXPECT_EQ(formula.Evaluations(), 1);
    EXPECT_EQ(Completions(), 0);
    EXPECT_EQ(RowCount(), 10u);
}

TEST_F(RunningThread, DestructionWaitsPastTheStopLimitForARowThatIgnoresIt)
{
    // The row outlasts the stop limit by 300 ms. A destructor that gave up at the limit would
    // leave the worker inside the formula, and InRow() would still be true.
    formula.rowMilliseconds = static_cast<int>(ZCalculationThread::StopWaitMilliseconds) + 300;
    formula.rowStoppable = false;
    ASSERT_TRUE(StartWith(3, 0, 0));
    ASSERT_TRUE(WaitUntil([this] { return formula.InRow(); }));
    bool stillInRow = true;
    engine.Run([&] {
        thread.reset();
        stillInRow = formula.InRow();
    });
    EXPECT_FALSE(stillInRow);
}

}  // namespace

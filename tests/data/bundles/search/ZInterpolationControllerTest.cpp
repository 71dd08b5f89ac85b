/*
 * Tests a controller that answers interpolation requests. Sorted data and bad requests are
 * answered inside the call, while unsorted data go to a worker whose result is delivered back on
 * the engine thread. The fixture makes, asks, cancels and destroys the controller in tasks on that
 * thread, and the test thread waits for the recorder. An idle event follows once a deadline has
 * passed, and a simulated clock moves that time without waiting. Tests that start a scan must make
 * sure it has ended before their columns go out of scope, which happens ahead of TearDown.
 */
#include "core/events/ZDelegate.h"
#include "core/threads/ZTimer.h"
#include "data/bundles/search/InterpolationTestSupport.h"
#include "data/bundles/search/ZInterpolationController.h"
#include "data/bundles/search/ZInterpolationSearch.h"
#include "data/datasets/OwnerThread.h"
#include "platform/clock/SimulatedClock.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ZInterpolationControllerTests {

using InterpolationTests::BoundColumn;

namespace {

// Records the controller's events, from whichever thread they come.
class ResultRecorder : public ZEventHandlerHost {
public:
    void Watch(ZInterpolationController& controller)
    {
        controller.InterpolatedValuesResult.AddHandler(
            ZTwoArgDelegate<ResultRecorder, ResultRecorder, ZInterpolationController&,
                            ZData::ZInterpolatedValuesResultArgs&>(this, &ResultRecorder::OnResult));
        controller.InterpolationIdle.AddHandler(
            ZOneArgDelegate<ResultRecorder, ResultRecorder, ZInterpolationController&>(this, &ResultRecorder::OnIdle));
    }
    void OnResult(ZInterpolationController&, ZData::ZInterpolatedValuesResultArgs& args)
    {
        std::scoped_lock lock(mutex);
        results.push_back(args);
        threads.push_back(QThread::currentThread());
    }
    void OnIdle(ZInterpolationController&)
    {
        std::scoped_lock lock(mutex);
        ++idles;
    }
    std::size_t ResultCount() const
    {
        std::scoped_lock lock(mutex);
        return results.size();
    }

    mutable std::mutex mutex;
    // Tests read results and threads without the lock, once ResultCount has shown that the entry
    // is there.
    std::vector<ZData::ZInterpolatedValuesResultArgs> results;
    std::vector<QThread*> threads;
    int idles = 0;
};

class InterpolationControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made on the engine thread, the same one that later asks, since the tests expect results
        // to be delivered there.
        ASSERT_TRUE(engine.Run([this] {
            controller = std::make_unique<ZInterpolationController>();
            recorder.Watch(*controller);
        }));
    }
    void TearDown() override { DestroyController(); }

    // A test may call this early; TearDown then resets an empty pointer, which does nothing.
    void DestroyController()
    {
        ASSERT_TRUE(engine.Run([this] { controller.reset(); }));
    }
    void Request(int method, ZDataInput* dependent, ZDataInput* independent, double x)
    {
        // Run returns only when the task is done, so an answer given inside the call can be
        // checked right after this.
        ASSERT_TRUE(engine.Run([&] { controller->RequestInterpolation(method, dependent, independent, ZDataValue(x)); }));
    }
    // Lets the engine thread deliver what the worker posted.
    bool WaitForResults(std::size_t count)
    {
        return TestSupport::WaitUntil([&] { return recorder.ResultCount() >= count; });
    }
    // Sleeps in real time, to give a result that must not come the chance to show.
    void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

    TestSupport::StagingFolder staging;
    InputTests::FakeInputOwner owner;
    TestSupport::OwnerThread engine;
    ResultRecorder recorder;
    std::unique_ptr<ZInterpolationController> controller;
};

TEST_F(InterpolationControllerTest, SortedDataAreAnsweredAtOnceOnTheCallingThread)
{
    BoundColumn xs(owner, {0, 1, 2, 3});
    BoundColumn ys(owner, {0, 10, 20, 30});
    Request(1, &ys.input, &xs.input, 1.5);
    ASSERT_EQ(recorder.ResultCount(), 1u);
    const ZData::ZInterpolatedValuesResultArgs& result = recorder.results[0];
    EXPECT_EQ(result.resultCode, 0);
    ASSERT_EQ(result.values.size(), 1);
    // 1.5 lies halfway between rows 1 and 2, so the answer is 10 + 0.5 * (20 - 10) = 15.
    EXPECT_DOUBLE_EQ(result.values[0].ToDouble(), 15.0);
    EXPECT_FALSE(result.fromWorker);
    EXPECT_EQ(result.method, 1);
    EXPECT_DOUBLE_EQ(result.value.ToDouble(), 1.5);
    EXPECT_EQ(recorder.threads[0], engine.Thread());
    EXPECT_FALSE(controller->HasWorker());
}

TEST_F(InterpolationControllerTest, BadRequestsAreAnsweredAtOnceWithTheirCode)
{
    // The x values are out of order on purpose: a request that passed the checks would need the
    // worker, and HasWorker at the end would show it.
    BoundColumn xs(owner, {0, 2, 1, 3});
    BoundColumn ys(owner, {0, 20, 10, 30});
    ZDataInput unbound(&owner);
    struct Case {
        const char* name;
        int method;
        ZDataInput* dependent;
        double x;
        int code;
    };
    // Code 12 rejects the method or the value, 8 a dependent input that is null or has no data
    // set.
    const Case cases[] = {
        {"method 0", 0, &ys.input, 1.5, 12},
        {"NaN value", 1, &ys.input, std::numeric_limits<double>::quiet_NaN(), 12},
        {"no dependent input", 1, nullptr, 1.5, 8},
        {"a dependent input without data set", 1, &unbound, 1.5, 8},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request(c.method, c.dependent, &xs.input, c.x);
        ASSERT_EQ(recorder.ResultCount(), ++expected);
        EXPECT_EQ(recorder.results.back().resultCode, c.code);
        EXPECT_TRUE(recorder.results.back().values.isEmpty());
        EXPECT_FALSE(recorder.results.back().fromWorker);
    }
    EXPECT_FALSE(controller->HasWorker());
}

TEST_F(InterpolationControllerTest, UnsortedDataGoToTheWorkerWhichReportsEveryCrossing)
{
    BoundColumn xs(owner, {0, 2, 1, 3});
    BoundColumn ys(owner, {0, 20, 10, 30});
    Request(1, &ys.input, &xs.input, 1.5);
    ASSERT_TRUE(WaitForResults(1));
    const ZData::ZInterpolatedValuesResultArgs& result = recorder.results[0];
    EXPECT_TRUE(result.fromWorker);
    EXPECT_EQ(result.resultCode, 0);
    // x runs 0, 2, 1, 3 and so passes 1.5 on each of its three steps: up, down and up again.
    EXPECT_EQ(result.values.size(), 3);
    EXPECT_TRUE(result.hasSmallerIndependentValue);
    EXPECT_TRUE(result.hasLargerIndependentValue);
    EXPECT_EQ(recorder.threads[0], engine.Thread());
    InterpolationParameters pending;
    // The request stays readable after its result has come; a cancel or StopReading clears it.
    EXPECT_TRUE(controller->GetPendingRequest(pending));
    EXPECT_EQ(pending.independentInput, &xs.input);
}

TEST_F(InterpolationControllerTest, AnUnboundIndependentInputIsReportedByTheWorker)
{
    BoundColumn ys(owner, {0, 20, 10, 30});
    ZDataInput unbound(&owner);
    Request(1, &ys.input, &unbound, 1.5);
    ASSERT_TRUE(WaitForResults(1));
    // Same code as for an unbound dependent input, but that one is caught inside the call, whereas
    // the independent input is reported on by the worker.
    EXPECT_EQ(recorder.results[0].resultCode, 8);
    EXPECT_TRUE(recorder.results[0].fromWorker);
}

TEST_F(InterpolationControllerTest, ANewerRequestStopsTheOlderScanAndOnlyItsResultIsRaised)
{
    const std::vector<double> values = InterpolationTests::ZigZag(3 * ZInterpolation::BlockRows);
    BoundColumn xs(owner, values);
    BoundColumn ys(owner, values);
    // One task for both requests, so the engine thread cannot deliver the first result before the
    // second request replaces it.
    ASSERT_TRUE(engine.Run([&] {
        controller->RequestInterpolation(1, &ys.input, &xs.input, ZDataValue(0.5));
        controller->RequestInterpolation(3, &ys.input, &xs.input, ZDataValue(1.5));
    }));
    ASSERT_TRUE(WaitForResults(1));
    Settle();
    ASSERT_EQ(recorder.ResultCount(), 1u);
    // The two requests differ in method and value, so the single result shows which one it
    // answers.
    EXPECT_EQ(recorder.results[0].method, 3);
    EXPECT_DOUBLE_EQ(recorder.results[0].value.ToDouble(), 1.5);
}

TEST_F(InterpolationControllerTest, OneIdleEventFollowsTheLastResultAfterTheIdleDelay)
{
    // Exists before the request, so the idle deadline is reckoned from simulated time.
    Platform::SimulatedClock clock(1'000'000'000);
    BoundColumn xs(owner, {0, 1, 2, 3});
    BoundColumn ys(owner, {0, 10, 20, 30});
    EXPECT_FALSE(controller->IsIdleDeadlineArmed());
    Request(1, &ys.input, &xs.input, 1.5);
    EXPECT_TRUE(controller->IsIdleDeadlineArmed());
    ZTimer tick(false);
    ZTimerElapsedEventArgs args(0);
    // Calls the timer's handler by hand on the engine thread, so the test need not wait for a real
    // tick.
    const auto check = [&] { ASSERT_TRUE(engine.Run([&] { controller->OnIdleTimer(tick, args); })); };
    clock.AdvanceMilliseconds(ZInterpolationController::IdleDelayMs - 1);
    check();
    EXPECT_EQ(recorder.idles, 0);
    // The limit is inclusive: nothing at IdleDelayMs - 1, the event at exactly IdleDelayMs.
    clock.AdvanceMilliseconds(1);
    check();
    EXPECT_EQ(recorder.idles, 1);
    EXPECT_FALSE(controller->IsIdleDeadlineArmed());
    // Raising the event disarmed the deadline, so even two more delays bring no second one.
    clock.AdvanceMilliseconds(ZInterpolationController::IdleDelayMs * 2);
    check();
    EXPECT_EQ(recorder.idles, 1);
}

TEST_F(InterpolationControllerTest, ARequestDisarmsTheIdleDeadlineAndCancelArmsIt)
{
    Platform::SimulatedClock clock;
    const std::vector<double> values = InterpolationTests::ZigZag(3 * ZInterpolation::BlockRows);
    BoundColumn xs(owner, values);
    BoundColumn ys(owner, values);
    // Each state is read in the engine thread's own task: the worker's
    // result, which arms the deadline again, is delivered there in between.
    bool armedAfterRequest = true;
    ASSERT_TRUE(engine.Run([&] {
        controller->RequestInterpolation(1, &ys.input, &xs.input, ZDataValue(0.5));
        armedAfterRequest = controller->IsIdleDeadlineArmed();
    }));
    EXPECT_FALSE(armedAfterRequest);
    bool armedAfterCancel = false;
    ASSERT_TRUE(engine.Run([&] {
        // Cancel arms the deadline itself and, as checked below, drops the pending request.
        controller->Cancel();
        armedAfterCancel = controller->IsIdleDeadlineArmed();
    }));
    EXPECT_TRUE(armedAfterCancel);
    InterpolationParameters pending;
    EXPECT_FALSE(controller->GetPendingRequest(pending));
    // The stopped scan may still be between blocks; the inputs go last.
    DestroyController();
}

TEST_F(InterpolationControllerTest, StoppingTheReadingOfARequestedInputWaitsForTheScan)
{
    const std::vector<double> values = InterpolationTests::ZigZag(3 * ZInterpolation::BlockRows);
    BoundColumn xs(owner, values);
    BoundColumn ys(owner, values);
    BoundColumn other(owner, {1, 2});
    ASSERT_TRUE(engine.Run([&] {
        controller->RequestInterpolation(1, &ys.input, &xs.input, ZDataValue(0.5));
        // This column belongs to no request, so the pending one survives.
        controller->StopReading(other.input);
        InterpolationParameters pending;
        EXPECT_TRUE(controller->GetPendingRequest(pending));
        // Holds even if the worker is already done: its result cannot be delivered until this task
        // ends, so the count is still 0.
        EXPECT_TRUE(controller->IsScanning() || recorder.ResultCount() == 0);
        controller->StopReading(xs.input);
        EXPECT_FALSE(controller->GetPendingRequest(pending));
        // The worker no longer reads once StopReading returned.
        EXPECT_FALSE(controller->IsScanning());
    }));
    Settle();
    // A request ended by StopReading gets no answer at all, not even one with an error code.
    EXPECT_EQ(recorder.ResultCount(), 0u);
}

TEST_F(InterpolationControllerTest, NothingArrivesAfterTheControllerIsDestroyedMidScan)
{
    const std::vector<double> values = InterpolationTests::ZigZag(3 * ZInterpolation::BlockRows);
    BoundColumn xs(owner, values);
    BoundColumn ys(owner, values);
    // One engine task, so no result can be delivered before the controller
    // goes: whatever the recorder sees came after.
    ASSERT_TRUE(engine.Run([&] {
        controller->RequestInterpolation(1, &ys.input, &xs.input, ZDataValue(0.5));
        controller.reset();
    }));
    Settle();
    // One more round trip through the engine thread, so that a result posted late has a chance to
    // show before the counts are read.
    ASSERT_TRUE(engine.Run([] {}));
    EXPECT_EQ(recorder.ResultCount(), 0u);
    EXPECT_EQ(recorder.idles, 0);
}

}  // namespace

}  // namespace ZInterpolationControllerTests

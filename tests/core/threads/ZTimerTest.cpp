/*
 * Drives timers with a real event loop and counts their Elapsed raises through a subscriber that
 * records the sender and the timer id and can run an action. Where silence is expected, events go
 * on being processed for some milliseconds before the count is checked. The later tests destroy
 * the timer while it runs, from its own handler, or on the queue thread that made it.
 */
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallbackLambda.h"
#include "core/threads/ZTimer.h"
#include "support/EventLoop.h"

namespace {

// Counts the Elapsed raises of one timer and remembers what the last one saw.
class ElapsedCounter : public ZEventHandlerHost {
public:
    explicit ElapsedCounter(ZTimer& timer)
    {
        using Delegate = ZTwoArgDelegate<ElapsedCounter, ElapsedCounter, ZTimer&, ZTimerElapsedEventArgs&>;
        timer.Elapsed.AddHandler(Delegate(this, &ElapsedCounter::OnElapsed));
    }

    void OnElapsed(ZTimer& timer, ZTimerElapsedEventArgs& args)
    {
        ++m_count;
        m_sender = &timer;
        m_timerId = args.timerId;
        // Runs last because an action may destroy the timer; what the tests compare has been
        // recorded by then.
        if (m_action)
            m_action(timer);
    }

    int m_count = 0;
    ZTimer* m_sender = nullptr;
    // Differs from the -1 that a stopped QTimer reports, so a field no raise has written can't
    // pass for such an id.
    int m_timerId = -2;
    std::function<void(ZTimer&)> m_action;
};

// A timer with one counting subscriber and its interval set, not started.
struct CountedTimer {
    CountedTimer(bool singleShot, int intervalMs) : timer(singleShot), counter(timer)
    {
        timer.QtTimer().setInterval(intervalMs);
    }

    // Declared before the counter, whose constructor subscribes to it; destruction runs in
    // reverse, so the counter goes first.
    ZTimer timer;
    ElapsedCounter counter;
};

bool CountReaches(const ElapsedCounter& counter, int count)
{
    return TestSupport::ProcessEventsUntil([&] { return counter.m_count >= count; });
}

TEST(Timer, SingleShotRaisesOncePerStart)
{
    CountedTimer counted(true, 1);
    ZTimer& timer = counted.timer;
    ElapsedCounter& counter = counted.counter;

    timer.Start();
    ASSERT_TRUE(CountReaches(counter, 1));
    EXPECT_FALSE(timer.QtTimer().isActive());
    // Thirty milliseconds against an interval of 1 leave room for a second raise, should the timer
    // still be running.
    TestSupport::ProcessEventsFor(30);
    EXPECT_EQ(counter.m_count, 1);

    timer.Start();
    ASSERT_TRUE(CountReaches(counter, 2));
    TestSupport::ProcessEventsFor(30);
    EXPECT_EQ(counter.m_count, 2);
    EXPECT_EQ(counter.m_sender, &timer);
}

TEST(Timer, RepeatingTimerRaisesUntilStoppedWithItsId)
{
    CountedTimer counted(false, 0);
    ZTimer& timer = counted.timer;
    ElapsedCounter& counter = counted.counter;
    int idWhileRunning = -1;
    // Asked inside the handler, while the timer still runs, to compare with the id the event
    // carried.
    counter.m_action = [&idWhileRunning](ZTimer& sender) { idWhileRunning = sender.QtTimer().timerId(); };

    timer.Start();
    ASSERT_TRUE(CountReaches(counter, 3));
    EXPECT_GE(counter.m_timerId, 0);
    EXPECT_EQ(counter.m_timerId, idWhileRunning);

    timer.Stop();
    EXPECT_FALSE(timer.QtTimer().isActive());
    const int stoppedAt = counter.m_count;
    TestSupport::ProcessEventsFor(30);
    EXPECT_EQ(counter.m_count, stoppedAt);
}

TEST(Timer, SingleShotReportsTheIdThatFired)
{
    CountedTimer counted(true, 0);
    ZTimer& timer = counted.timer;
    ElapsedCounter& counter = counted.counter;
    timer.Start();
    // Taken before events are processed: a single-shot QTimer is already stopped when it raises
    // and then has no id to compare with.
    const int armedId = timer.QtTimer().timerId();

    ASSERT_TRUE(CountReaches(counter, 1));
    EXPECT_EQ(counter.m_timerId, armedId);
}

TEST(Timer, StoppingAnIdleTimerDoesNothing)
{
    CountedTimer counted(true, 0);
    ZTimer& timer = counted.timer;
    ElapsedCounter& counter = counted.counter;

    timer.Stop();
    EXPECT_FALSE(timer.QtTimer().isActive());
    TestSupport::ProcessEventsFor(10);
    EXPECT_EQ(counter.m_count, 0);

    timer.Start();
    EXPECT_TRUE(CountReaches(counter, 1));
}

TEST(Timer, DestroyedWhileRunningRaisesNothingAndUnhooks)
{
    // The storage outlives the timer, so its event's address can still be asked about.
    std::optional<ZTimer> timer;
    timer.emplace(false);
    const ZEventBase* elapsed = &timer->Elapsed;
    ElapsedCounter counter(*timer);
    timer->QtTimer().setInterval(0);
    timer->Start();
    EXPECT_EQ(counter.RegistrationCount(elapsed), 1);

    // No event has been processed since Start, so a zero-interval raise is still due and must not
    // arrive.
    timer.reset();

    TestSupport::ProcessEventsFor(30);
    EXPECT_EQ(counter.m_count, 0);
    EXPECT_EQ(counter.RegistrationCount(elapsed), 0);
}

TEST(Timer, HandlerMayDestroyItsOwnTimer)
{
    auto timer = std::make_unique<ZTimer>(false);
    ElapsedCounter first(*timer);
    ElapsedCounter second(*timer);
    // Destroys the timer in the middle of its own raise; the raise has to end there, so second is
    // not called.
    first.m_action = [&timer](ZTimer&) { timer.reset(); };
    timer->QtTimer().setInterval(0);
    timer->Start();

    ASSERT_TRUE(CountReaches(first, 1));
    TestSupport::ProcessEventsFor(30);
    EXPECT_EQ(first.m_count, 1);
    EXPECT_EQ(second.m_count, 0);
    EXPECT_EQ(timer, nullptr);
}

TEST(Timer, RaisesOnTheThreadThatMadeIt)
{
    WinThreadWithMessageQueue queue;
    queue.GetQueue()->Start(QThread::InheritPriority);
    std::unique_ptr<ZTimer> timer;
    std::unique_ptr<ElapsedCounter> counter;
    auto post = [&queue](std::function<void()> work) {
        queue.PostWork(ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>(std::move(work))));
    };

    std::atomic<QThread*> raisedOn{nullptr};
    post([&] {
        // A QTimer belongs to the thread that creates it and has to be started there, so all of
        // the setup happens in the posted work.
        timer = std::make_unique<ZTimer>(true);
        counter = std::make_unique<ElapsedCounter>(*timer);
        counter->m_action = [&raisedOn](ZTimer&) { raisedOn = QThread::currentThread(); };
        timer->QtTimer().setInterval(0);
        timer->Start();
    });
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return raisedOn != nullptr; }));
    EXPECT_EQ(raisedOn, queue.GetQueue()->GetThread());

    std::atomic<bool> released{false};
    // The timer has to be destroyed on its own thread too, so the quit callback does it rather
    // than the end of this test.
    queue.PostQuit(ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>([&] {
        counter.reset();
        timer.reset();
        released = true;
    })));
    // Joins the thread before released is read and before the locals captured by reference go.
    queue.GetQueue()->GetThread()->wait();
    EXPECT_TRUE(released);
}

}  // namespace

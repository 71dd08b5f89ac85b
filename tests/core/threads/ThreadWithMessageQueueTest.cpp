/*
 * Exercises a thread that runs posted work items one after another: posting before the start,
 * order, quitting, exceptions, lookup of the current queue and destruction. Items run on the
 * queue's thread while the test body stays on the main thread, so results cross over through
 * atomics or the locked WorkRecord. A test waits for a condition, or for the thread's end, before
 * it reads them.
 */
#include "core/threads/CallbackProbe.h"
#include "core/threads/WinThreadWithMessageQueue.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using CoreTests::CallbackProbe;
using CoreTests::Work;
using TestSupport::ProcessEventsUntil;

// Compared with the logged text, so it has to match the message in PostWork() exactly.
const QString kNotStarted = QStringLiteral("WinThreadWithMessageQueue::PostWork: Error, thread not started");

// Work items that note their label, in order, with the thread they ran on.
class WorkRecord : public CoreTests::ThreadRecord<QString> {
public:
    ZCallback Item(const QString& label)
    {
        // The item keeps a plain pointer to this record, so the record has to be there until the
        // item has run.
        return Work([this, label] { Add(label); });
    }
};

TEST(ThreadWithMessageQueue, PostingBeforeStartLogsEveryPostAndRunsNothing)
{
    TestSupport::LogCapture log;
    CallbackProbe probe;
    WinThreadWithMessageQueue queue;

    queue.PostWork(probe.Make());
    queue.PostWork(probe.Make());
    queue.PostQuit(probe.Make());

    // PostQuit() is refused with the same message as PostWork(), hence three entries for two posts
    // and a quit.
    EXPECT_EQ(log.Count(kNotStarted), 3);
    EXPECT_EQ(probe.Runs(), 0);
    // The refused callbacks are destroyed, not kept for a later start.
    EXPECT_EQ(probe.Alive(), 0);
}

class StartedQueue : public testing::Test {
protected:
    void SetUp() override { m_queue->GetQueue()->Start(QThread::InheritPriority); }

    QThread* QueueThread() const { return m_queue->GetQueue()->GetThread(); }

    // Held by pointer so that a test can destroy the queue in the middle of its body.
    std::unique_ptr<WinThreadWithMessageQueue> m_queue = std::make_unique<WinThreadWithMessageQueue>();
    WorkRecord m_record;
};

TEST_F(StartedQueue, RunsItemsOnItsThreadInPostingOrder)
{
    m_queue->PostWork(m_record.Item("first"));
    m_queue->PostWork(m_record.Item("second"));
    m_queue->PostWork(m_record.Item("third"));

    ASSERT_TRUE(ProcessEventsUntil([this] { return m_record.HasCount(3); }));
    EXPECT_EQ(m_record.Values(), (std::vector<QString>{"first", "second", "third"}));
    for (QThread* thread : m_record.Threads()) {
        EXPECT_EQ(thread, QueueThread());
        EXPECT_NE(thread, QThread::currentThread());
    }
}

TEST_F(StartedQueue, QuitItemRunsLastAndLaterWorkIsDropped)
{
    CallbackProbe late;
    m_queue->PostWork(m_record.Item("before 1"));
    m_queue->PostWork(m_record.Item("before 2"));
    m_queue->PostQuit(m_record.Item("quit"));
    m_queue->PostWork(late.Make());
    EXPECT_EQ(late.Alive(), 0);  // destroyed at once, never queued

    // The quit item ends the thread. Once the wait succeeds nothing more can run, so the record is
    // final.
    ASSERT_TRUE(QueueThread()->wait(10000));
    EXPECT_EQ(m_record.Values(), (std::vector<QString>{"before 1", "before 2", "quit"}));
    EXPECT_EQ(late.Runs(), 0);
}

TEST_F(StartedQueue, ThrowingItemIsLoggedAndTheQueueGoesOn)
{
    TestSupport::LogCapture log;
    m_queue->PostWork(Work([] { throw std::runtime_error("boom"); }));
    m_queue->PostWork(Work(std::function<void()>()));  // raises std::bad_function_call
    m_queue->PostWork(m_record.Item("after"));

    // Items run in order, so the arrival of "after" means that both throwing items have been dealt
    // with.
    ASSERT_TRUE(ProcessEventsUntil([this] { return m_record.HasCount(1); }));
    EXPECT_EQ(log.Count("Exception caught: boom"), 1);
    // The text of std::bad_function_call depends on the standard library, so the pattern only asks
    // for some text. The two matches are "boom" and this one.
    EXPECT_EQ(log.Messages().filter(QRegularExpression("^Exception caught: .+")).size(), 2);
}

TEST_F(StartedQueue, CurrentThreadQueueIsFoundOnQueueThreadsOnly)
{
    std::atomic<_ThreadWithMessageQueueQT*> onQueue{nullptr};
    std::atomic<bool> done{false};
    m_queue->PostWork(Work([&] {
        // Stored before done is set, so the main thread finds the pointer in place as soon as it
        // sees done.
        onQueue = WinThreadWithMessageQueue::CurrentThreadQueue();
        done = true;
    }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    EXPECT_EQ(onQueue.load(), m_queue->GetQueue());

    // The test main gives the main thread a queue of its own.
    EXPECT_NE(WinThreadWithMessageQueue::CurrentThreadQueue(), m_queue->GetQueue());

    // Starts as a non-null pointer, so the null at the end proves that the lookup on the plain
    // thread returned it.
    _ThreadWithMessageQueueQT* onPlainThread = m_queue->GetQueue();
    std::thread plain([&] { onPlainThread = WinThreadWithMessageQueue::CurrentThreadQueue(); });
    // The join also makes it valid to read onPlainThread here, although it is not atomic.
    plain.join();
    EXPECT_EQ(onPlainThread, nullptr);
}

// The test main adopts the main thread as a queue: work posted to it from
// another thread runs there when the main loop processes events.
TEST(AdoptedQueue, RunsWorkPostedFromAnotherThreadOnTheMainThread)
{
    _ThreadWithMessageQueueQT* main = WinThreadWithMessageQueue::CurrentThreadQueue();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetThread(), QThread::currentThread());
    std::atomic<QThread*> ranOn{nullptr};
    // The join guarantees that the post is complete. The main thread has not processed events
    // since, so the item must still be waiting.
    std::thread([&] { main->PostWork(Work([&] { ranOn = QThread::currentThread(); })); }).join();
    EXPECT_EQ(ranOn.load(), nullptr) << "queued, not run on the posting thread";
    ASSERT_TRUE(ProcessEventsUntil([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), QThread::currentThread());
}

TEST_F(StartedQueue, DestroyingARunningQueueJoinsItsThread)
{
    CallbackProbe probe;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    m_queue->PostWork(Work([&] {
        started = true;
        // Long enough that a destructor which does not join returns first.
        QThread::msleep(200);
        finished = true;
    }));
    m_queue->PostWork(probe.Make());
    // Makes sure that the queue is destroyed while the first item is running and not before it
    // began.
    ASSERT_TRUE(ProcessEventsUntil([&] { return started.load(); }));
    // Fetched before the reset, because QueueThread() goes through m_queue.
    QThread* thread = QueueThread();

    m_queue.reset();

    // Holds only if the reset waited for the 200 ms item to end. The items refer to locals of this
    // test, which is another reason why the thread must be done by now.
    EXPECT_TRUE(finished);
    EXPECT_EQ(probe.Alive(), 0);  // run or not, the queued item is gone
    // The destroyed queue must also be gone from the lookup by thread.
    EXPECT_EQ(_ThreadWithMessageQueueQT::FindForThread(thread), nullptr);
}

}  // namespace

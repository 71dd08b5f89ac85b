#include "core/threads/CallbackProbe.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallbackWithOutput1.h"
#include "core/threads/ZGuardedCompletionCallback.h"
#include "core/threads/ZThreadCompletionArgs.h"
#include "core/threads/ZThreadCompletionCallback.h"
#include "core/threads/ZThreadMessenger.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using CoreTests::CallbackProbe;
using CoreTests::Work;
using TestSupport::ProcessEventsUntil;

// A queue thread the test can run work on and hold up: work posted while it
// is held waits behind the holding item.
class QueueThread {
public:
    QueueThread() { m_queue->GetQueue()->Start(QThread::InheritPriority); }
    ~QueueThread()
    {
        Release();
        m_queue.reset();
    }

    _ThreadWithMessageQueueQT* Queue() const { return m_queue->GetQueue(); }
    QThread* Thread() const { return Queue()->GetThread(); }

    // Runs work on the thread and returns once it ran.
    void Run(std::function<void()> work)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_queue->PostWork(Work([work, done] {
            work();
            *done = true;
        }));
        ASSERT_TRUE(ProcessEventsUntil([done] { return done->load(); }));
    }

    // Holds the thread until Release; then it runs afterwards, if given.
    void Hold(std::function<void()> afterwards = {})
    {
        {
            std::scoped_lock lock(m_gateMutex);
            m_held = true;
        }
        m_queue->PostWork(Work([this, afterwards] {
            {
                std::unique_lock lock(m_gateMutex);
                m_gateOpened.wait(lock, [this] { return !m_held; });
            }
            if (afterwards)
                afterwards();
        }));
    }

    void Release()
    {
        std::scoped_lock lock(m_gateMutex);
        m_held = false;
        m_gateOpened.notify_all();
    }

private:
    std::mutex m_gateMutex;
    std::condition_variable m_gateOpened;
    bool m_held = false;
    std::unique_ptr<WinThreadWithMessageQueue> m_queue = std::make_unique<WinThreadWithMessageQueue>();
};

// What reached the asking objects, kept apart from them so it outlives them.
using Deliveries = CoreTests::ThreadRecord<int>;

// The object that asks a worker for results.
class Asker {
public:
    explicit Asker(Deliveries& deliveries) : m_deliveries(deliveries) {}

    void OnResult(int value) { m_deliveries.Add(value); }

    // Must be called on the thread the results are wanted on.
    std::unique_ptr<ZThreadCompletionCallback<int>> MakeCallback(bool waitForDelivery)
    {
        return std::make_unique<ZThreadCompletionCallback<int>>(
            std::make_unique<ZCallbackWithOutput1<Asker, Asker, int>>(this, &Asker::OnResult), waitForDelivery);
    }

private:
    Deliveries& m_deliveries;
};

// Asking objects live on the asking thread and are made and destroyed there.
class CompletionCallback : public testing::Test {
protected:
    void TearDown() override
    {
        m_asking.Release();
        m_asking.Run([this] {
            m_callback.reset();
            m_asker.reset();
        });
    }

    void MakeAskerOnAskingThread(bool waitForDelivery)
    {
        m_asking.Run([this, waitForDelivery] {
            m_asker = std::make_unique<Asker>(m_deliveries);
            m_callback = m_asker->MakeCallback(waitForDelivery);
        });
    }

    Deliveries m_deliveries;
    QueueThread m_asking;
    std::unique_ptr<Asker> m_asker;
    std::unique_ptr<ICallbackWithOutput<int>> m_callback;
};

TEST_F(CompletionCallback, ReturnsAtOnceAndDeliversInOrderOnTheAskingThread)
{
    MakeAskerOnAskingThread(false);
    m_asking.Hold();

    std::thread worker([this] {
        m_callback->Invoke(1);
        m_callback->Invoke(2);
    });
    worker.join();  // returned while the asking thread was held
    EXPECT_TRUE(m_deliveries.Values().empty());

    m_asking.Release();
    ASSERT_TRUE(ProcessEventsUntil([this] { return m_deliveries.HasCount(2); }));
    EXPECT_EQ(m_deliveries.Values(), (std::vector<int>{1, 2}));
    EXPECT_EQ(m_deliveries.Threads(), (std::vector<QThread*>{m_asking.Thread(), m_asking.Thread()}));
}

TEST_F(CompletionCallback, DeliveryAfterTheAskerWasDestroyedCallsNothing)
{
    ZGuardedCompletionCallback<int> guard;
    m_asking.Run([this, &guard] {
        m_asker = std::make_unique<Asker>(m_deliveries);
        guard.Reset(m_asker->MakeCallback(false));
    });
    // The worker reports while the asking thread is held; when released, the
    // asking thread destroys the worker's callback and the asker before the
    // delivery comes up.
    m_asking.Hold([this, &guard] {
        guard.Reset();
        m_asker.reset();
    });
    std::thread worker([&guard] { guard.Invoke(7); });
    worker.join();
    m_asking.Release();

    m_asking.Run([] {});  // the delivery, queued earlier, has run by now
    EXPECT_TRUE(m_deliveries.Values().empty());
}

// An asker whose handler ends the work, deleting the worker's callback from
// inside the delivery that callback made.
class EndingAsker {
public:
    EndingAsker(Deliveries& deliveries, ZGuardedCompletionCallback<int>& guard)
        : m_deliveries(deliveries), m_guard(guard)
    {
    }
    void OnResult(int value)
    {
        m_deliveries.Add(value);
        m_guard.Reset();
    }

private:
    Deliveries& m_deliveries;
    ZGuardedCompletionCallback<int>& m_guard;
};

TEST_F(CompletionCallback, TargetMayDeleteTheCallbackThatDeliveredToIt)
{
    ZGuardedCompletionCallback<int> guard;
    EndingAsker asker(m_deliveries, guard);
    m_asking.Run([&] {
        guard.Reset(std::make_unique<ZThreadCompletionCallback<int>>(
            std::make_unique<ZCallbackWithOutput1<EndingAsker, EndingAsker, int>>(&asker, &EndingAsker::OnResult),
            false));
    });

    guard.Invoke(4);
    ASSERT_TRUE(ProcessEventsUntil([this] { return m_deliveries.HasCount(1); }));
    m_asking.Run([] {});
    EXPECT_TRUE(guard.IsEmpty());
    EXPECT_EQ(m_deliveries.Values(), std::vector<int>{4});
}

TEST_F(CompletionCallback, WaitingFormReturnsOnlyAfterTheTargetRanOnTheAskingThread)
{
    MakeAskerOnAskingThread(true);
    m_asking.Hold();

    // As the request dispatcher does: the worker clones the callback, invokes
    // the clone and destroys it.
    std::vector<int> seenWhenInvokeReturned;
    std::thread worker([this, &seenWhenInvokeReturned] {
        std::unique_ptr<ICallbackWithOutput<int>> clone = m_callback->Clone();
        clone->Invoke(5);
        seenWhenInvokeReturned = m_deliveries.Values();
        clone.reset();
    });
    // A worker that did not wait would be done while the asking thread is held.
    TestSupport::ProcessEventsFor(100);
    m_asking.Release();
    worker.join();

    EXPECT_EQ(seenWhenInvokeReturned, std::vector<int>{5});
    EXPECT_EQ(m_deliveries.Threads(), std::vector<QThread*>{m_asking.Thread()});
}

TEST_F(CompletionCallback, CloneMadeOnAnotherQueueThreadDeliversToTheCreator)
{
    MakeAskerOnAskingThread(false);
    QueueThread other;
    std::unique_ptr<ICallbackWithOutput<int>> clone;
    other.Run([this, &clone] { clone = m_callback->Clone(); });

    clone->Invoke(3);
    ASSERT_TRUE(ProcessEventsUntil([this] { return m_deliveries.HasCount(1); }));
    EXPECT_EQ(m_deliveries.Threads(), std::vector<QThread*>{m_asking.Thread()});
    m_asking.Run([&clone] { clone.reset(); });
}

// Run on the worker, the target would touch the asking thread's objects
// there, so a callback made on a thread without a queue delivers nothing.
TEST(CompletionCallbackWithoutQueue, IsRefusedAndNeverCallsTheTargetOnTheWorker)
{
    TestSupport::LogCapture log;
    Deliveries deliveries;
    Asker asker(deliveries);
    for (const bool waitForDelivery : {false, true}) {
        std::unique_ptr<ZThreadCompletionCallback<int>> callback;
        std::thread asking([&] {
            ASSERT_EQ(WinThreadWithMessageQueue::CurrentThreadQueue(), nullptr);
            callback = asker.MakeCallback(waitForDelivery);
        });
        asking.join();
        ASSERT_NE(callback, nullptr);
        std::thread worker([&] { callback->Invoke(9); });
        worker.join();
        TestSupport::ProcessEventsFor(20);
    }
    EXPECT_TRUE(deliveries.Values().empty());
    EXPECT_EQ(log.Count(QStringLiteral("ZThreadCompletionCallback::ZThreadCompletionCallback: Error, the asking "
                                       "thread has no queue; its worker's results are not delivered")),
              2);
}

// A record the worker keeps changing after it reported.
struct Progress : ZThreadCompletionArgs {
    QString text;
};

struct ProgressAsker {
    void OnProgress(Progress& progress) { texts.append(progress.text); }
    QStringList texts;
};

TEST(CompletionCallbackOfReference, PostsACopyOfTheRecord)
{
    QueueThread asking;
    ProgressAsker asker;
    std::unique_ptr<ZThreadCompletionCallback<Progress&>> callback;
    asking.Run([&] {
        callback = std::make_unique<ZThreadCompletionCallback<Progress&>>(
            std::make_unique<ZCallbackWithOutput1<ProgressAsker, ProgressAsker, Progress&>>(&asker,
                                                                                        &ProgressAsker::OnProgress),
            false);
    });
    asking.Hold();
    {
        Progress progress;
        progress.text = "reported";
        callback->Invoke(progress);
        progress.text = "changed afterwards";
    }
    asking.Release();
    asking.Run([&] { callback.reset(); });
    EXPECT_EQ(asker.texts, QStringList{"reported"});
}

TEST(ZThreadMessenger, LivesUntilItsLastQueuedDeliveryRan)
{
    struct Case {
        bool released;
        int runs;
    };
    for (const Case c : {Case{false, 2}, Case{true, 0}}) {
        QueueThread asking;
        CallbackProbe probe;
        std::shared_ptr<ZThreadMessenger> messenger = ZThreadMessenger::Create(asking.Queue());
        std::weak_ptr<ZThreadMessenger> watch = messenger;

        asking.Hold();
        messenger->Post(probe.Make());
        messenger->Post(probe.Make());
        if (c.released)
            messenger->Release();
        messenger.reset();
        EXPECT_FALSE(watch.expired()) << "released " << c.released;

        asking.Release();
        ASSERT_TRUE(ProcessEventsUntil([&] { return watch.expired(); })) << "released " << c.released;
        EXPECT_EQ(probe.Runs(), c.runs) << "released " << c.released;
        EXPECT_EQ(probe.Alive(), 0) << "released " << c.released;
    }
}

TEST(ZThreadMessenger, WithoutQueueDropsThePostedWork)
{
    CallbackProbe probe;
    std::shared_ptr<ZThreadMessenger> messenger = ZThreadMessenger::Create(nullptr);
    messenger->Post(probe.Make());
    EXPECT_EQ(probe.Alive(), 0);
    EXPECT_EQ(probe.Runs(), 0);
}

}  // namespace

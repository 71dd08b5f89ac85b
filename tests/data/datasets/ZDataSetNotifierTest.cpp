/*
 * Checks on which thread and in what order ZDataSetNotifier runs the notices handed to Deliver.
 * The fixture makes and destroys the notifier on a separate owning thread, while the test bodies
 * deliver from the test thread or from a job running on the owner. The notices write into a
 * mutex-guarded log, which the tests read after a wait, a Run or a join has settled it.
 */
#include "data/datasets/ZDataSetNotifier.h"

#include "data/datasets/OwnerThread.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using TestSupport::OwnerThread;
using TestSupport::WaitUntil;

// Records which notices ran, in order, and on which thread.
struct NoticeLog {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<QThread*> threads;

    void Add(int notice)
    {
        std::scoped_lock lock(mutex);
        order.push_back(notice);
        threads.push_back(QThread::currentThread());
    }
    std::size_t Size()
    {
        std::scoped_lock lock(mutex);
        return order.size();
    }
};

class NotifierOnOwnerThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_owner.Run([this] { m_notifier = std::make_unique<ZDataSetNotifier>(); }));
    }
    void TearDown() override
    {
        // Destroyed on the thread that made it; where a test has already dropped the notifier,
        // this reset finds null and does nothing.
        m_owner.Run([this] { m_notifier.reset(); });
    }

    OwnerThread m_owner;
    std::unique_ptr<ZDataSetNotifier> m_notifier;
    NoticeLog m_log;
};

TEST_F(NotifierOnOwnerThread, NoticeFromAnotherThreadIsRaisedOnTheOwningThread)
{
    m_notifier->Deliver([this] { m_log.Add(1); });

    // Size takes the log's lock, so once it reports 1 the whole Add is over and threads can be
    // read below without locking.
    ASSERT_TRUE(WaitUntil([this] { return m_log.Size() == 1; }));
    EXPECT_EQ(m_log.threads[0], m_owner.Thread());
}

TEST_F(NotifierOnOwnerThread, NoticeOnTheOwningThreadIsRaisedAtOnce)
{
    bool raisedBeforeDeliverReturned = false;
    ASSERT_TRUE(m_owner.Run([&] {
        m_notifier->Deliver([this] { m_log.Add(1); });
        raisedBeforeDeliverReturned = m_log.Size() == 1;
    }));
    EXPECT_TRUE(raisedBeforeDeliverReturned);
}

TEST_F(NotifierOnOwnerThread, OwnNoticesWaitBehindPostedOnes)
{
    std::promise<void> posted;
    std::future<void> postedDone = posted.get_future();
    // While the owning thread is busy, another thread's notice is posted;
    // the owning thread's next notice must still come after it.
    m_owner.Post([&] {
        // Holds the owner until notice 1 is posted. Without the wait, notice 2 could be delivered
        // first and the order would be 2, 1.
        postedDone.wait();
        m_notifier->Deliver([this] { m_log.Add(2); });
    });
    m_notifier->Deliver([this] { m_log.Add(1); });
    posted.set_value();

    ASSERT_TRUE(WaitUntil([this] { return m_log.Size() == 2; }));
    EXPECT_EQ(m_log.order, (std::vector<int>{1, 2}));
    EXPECT_EQ(m_log.threads[1], m_owner.Thread());
}

TEST_F(NotifierOnOwnerThread, NoticesOnTheirWayAreDroppedWithTheNotifier)
{
    std::promise<void> posted;
    std::future<void> postedDone = posted.get_future();
    m_owner.Post([&] {
        postedDone.wait();
        m_notifier.reset();
    });
    m_notifier->Deliver([this] { m_log.Add(1); });
    posted.set_value();

    // Acts as a barrier: the reset queued above has to be through before an empty log proves
    // anything.
    ASSERT_TRUE(m_owner.Run([] {}));
    EXPECT_EQ(m_log.Size(), 0u);
}

TEST(Notifier, WithoutAQueueRaisesOnTheChangingThread)
{
    std::unique_ptr<ZDataSetNotifier> notifier;
    // The creating thread has already ended when Deliver is called, so nothing is left there to
    // run a posted notice.
    std::thread([&] { notifier = std::make_unique<ZDataSetNotifier>(); }).join();
    NoticeLog log;
    QThread* changing = nullptr;
    std::thread other([&] {
        changing = QThread::currentThread();
        notifier->Deliver([&] { log.Add(1); });
    });
    other.join();

    ASSERT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.threads[0], changing);
}

}  // namespace

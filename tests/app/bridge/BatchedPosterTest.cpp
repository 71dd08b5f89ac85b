#include "app/bridge/BatchedPoster.h"

#include "app/bridge/GuardedRequestWork.h"
#include "app/support/RecordedReplies.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallbackLambda.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A queue thread held at a gate, and the order in which work ran on it.
class BatchedPosterTest : public ::testing::Test {
protected:
    void SetUp() override { thread.GetQueue()->Start(QThread::InheritPriority); }
    void TearDown() override
    {
        Open();
        thread.PostQuit(ZCallback());
        thread.GetQueue()->GetThread()->wait();
    }

    template <typename F>
    static ZCallback Work(F function)
    {
        return ZCallback(std::make_unique<ZCallbackLambda<F>>(std::move(function)));
    }
    ZCallback Note(std::string name)
    {
        return Work([this, name] {
            std::scoped_lock lock(mutex);
            ran.push_back(name);
            changed.notify_all();
        });
    }
    // Keeps the thread busy until Open.
    void HoldThread()
    {
        thread.PostWork(Work([this] {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return open; });
        }));
    }
    // Notes the thread it is let go on in destroyedOn.
    std::shared_ptr<void> DestructionNote()
    {
        return std::shared_ptr<void>(nullptr, [this](void*) {
            std::scoped_lock lock(mutex);
            destroyedOn.push_back(QThread::currentThread());
            changed.notify_all();
        });
    }
    void Open()
    {
        std::scoped_lock lock(mutex);
        open = true;
        changed.notify_all();
    }
    std::vector<std::string> WaitRan(std::size_t count)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return ran.size() >= count; });
        return ran;
    }

    WinThreadWithMessageQueue thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> ran;
    std::vector<QThread*> destroyedOn;
    bool open = false;
};

// The second item joins the first one's batch, so it runs before work the
// queue was given between them.
TEST_F(BatchedPosterTest, WorkPostedWhileABatchWaitsRunsInThatBatchInOrder)
{
    const auto poster = BatchedPoster::Create(thread.GetQueue());
    HoldThread();
    EXPECT_TRUE(poster->Post(Note("a")));
    thread.PostWork(Note("direct"));
    EXPECT_TRUE(poster->Post(Note("b")));
    Open();
    EXPECT_EQ(WaitRan(3), (std::vector<std::string>{"a", "b", "direct"}));
    EXPECT_TRUE(poster->Post(Note("c")));
    EXPECT_EQ(WaitRan(4).back(), "c");
}

TEST_F(BatchedPosterTest, AThrowingItemLeavesTheOthersOfItsBatchToRun)
{
    TestSupport::LogCapture log;
    const auto poster = BatchedPoster::Create(thread.GetQueue());
    HoldThread();
    poster->Post(Work([] { throw std::runtime_error("broken item"); }));
    poster->Post(Note("after"));
    Open();
    EXPECT_EQ(WaitRan(1), std::vector<std::string>{"after"});
    EXPECT_EQ(log.Count("Exception caught: broken item"), 1);
}

// Closing destroys what waits, unrun; a queue that takes no work refuses
// the item at once.
TEST_F(BatchedPosterTest, ClosedPostersAndStoppedQueuesRefuseWorkAndDropItUnrun)
{
    const auto destroyed = std::make_shared<int>(0);
    struct CountsDestruction {
        std::shared_ptr<int> count;
        ~CountsDestruction() { ++*count; }
    };
    const auto poster = BatchedPoster::Create(thread.GetQueue());
    HoldThread();
    poster->Post(Work([this, held = std::make_shared<CountsDestruction>(destroyed)] {
        ran.push_back("closed");
    }));
    EXPECT_FALSE(poster->IsClosed());
    poster->Close();
    EXPECT_EQ(*destroyed, 1);
    EXPECT_FALSE(poster->Post(Note("late")));
    Open();

    TestSupport::LogCapture log;
    WinThreadWithMessageQueue stopped;
    const auto refused = BatchedPoster::Create(stopped.GetQueue());
    EXPECT_FALSE(refused->Post(Note("never")));
    EXPECT_TRUE(refused->IsClosed());
    EXPECT_FALSE(BatchedPoster::Create(nullptr)->Post(Note("nowhere")));
    thread.PostWork(Note("end"));
    EXPECT_EQ(WaitRan(1), std::vector<std::string>{"end"});
}

// The queue's thread ends while the batch's run waits behind the item it
// is running (that item ends the thread's loop), so the run is let go when
// the queue is deleted: the batch is destroyed unrun, the poster closes,
// and a request in it is answered null, once.
TEST_F(BatchedPosterTest, ABatchWhoseRunTheEndingQueueDropsIsDestroyedUnrunAndAnsweredNull)
{
    std::vector<HandlerArgs> answers;
    AppTestSupport::RecordedReplies completion(answers);
    auto guard = std::make_shared<RequestReplyGuard>("7", completion);
    const auto neverRun = [](const JSONRPCRequest&, HandlerCallback) { ADD_FAILURE() << "the dropped request ran"; };
    JSONRPCRequest request;
    request.requestId = "7";

    auto ending = std::make_unique<WinThreadWithMessageQueue>();
    ending->GetQueue()->Start(QThread::InheritPriority);
    const auto poster = BatchedPoster::Create(ending->GetQueue());
    bool started = false;
    ending->PostWork(Work([this, &started] {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        QThread::currentThread()->exit(0);
    }));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return started; }));
    }
    EXPECT_TRUE(poster->Post(ZCallback(std::make_unique<GuardedRequestWork>(neverRun, request, std::move(guard)))));
    EXPECT_TRUE(poster->Post(Note("after the request")));
    Open();
    ASSERT_TRUE(ending->GetQueue()->GetThread()->wait(5000));
    // The run is still queued, so the poster still takes work for it.
    EXPECT_FALSE(poster->IsClosed());
    EXPECT_TRUE(answers.empty());

    ending.reset();
    EXPECT_TRUE(poster->IsClosed());
    EXPECT_FALSE(poster->Post(Note("too late")));
    EXPECT_TRUE(ran.empty());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId, "7");
    EXPECT_EQ(answers[0].replyText, R"({"responseId":"7","result":null,"jsonrpc":"2.0"})");
}

// With a disposal poster the items that ran are destroyed on the disposal
// poster's thread, after their batch.
TEST_F(BatchedPosterTest, ItemsThatRanAreDestroyedOnTheDisposalThread)
{
    WinThreadWithMessageQueue disposalThread;
    disposalThread.GetQueue()->Start(QThread::InheritPriority);
    const auto disposal = BatchedPoster::Create(disposalThread.GetQueue());
    const auto poster = BatchedPoster::Create(thread.GetQueue(), disposal);

    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(poster->Post(Work([this, noted = DestructionNote()] {
            std::scoped_lock lock(mutex);
            ran.push_back(QThread::currentThread() == thread.GetQueue()->GetThread() ? "on its thread" : "elsewhere");
        })));
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [this] { return destroyedOn.size() == 2; }));
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"on its thread", "on its thread"}));
    EXPECT_EQ(destroyedOn, (std::vector<QThread*>(2, disposalThread.GetQueue()->GetThread())));
    disposalThread.PostQuit(ZCallback());
    disposalThread.GetQueue()->GetThread()->wait();
}

}  // namespace

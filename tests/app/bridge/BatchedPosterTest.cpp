#include "app/bridge/BatchedPoster.h"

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

}  // namespace

// An event raised on one thread while its subscriptions change on another,
// as a sensor's sample stream is raised on the thread that delivers it.
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/events/ZEventHandlerHost.h"

namespace {

struct Sender {};

struct BlockEventArgs : ZEventArgs {
    int value = 0;
};

using BlockEvent = ZEvent<Sender&, BlockEventArgs&>;

// Counts the handlers running right now, across every listener.
std::atomic<int> g_inHandler{0};

// Notes calls that come after it was told it is no longer subscribed, and
// stays in its handler a while to widen the window for a racing change.
class Listener : public ZEventHandlerHost {
public:
    void OnBlock(Sender&, BlockEventArgs& args)
    {
        ++g_inHandler;
        if (unsubscribed.load())
            ++lateCalls;
        for (int i = 0; i < 200; ++i)
            sum.fetch_add(args.value, std::memory_order_relaxed);
        ++calls;
        --g_inHandler;
    }
    ZTwoArgDelegate<Listener, Listener, Sender&, BlockEventArgs&> Delegate() { return {this, &Listener::OnBlock}; }

    std::atomic<bool> unsubscribed{true};
    std::atomic<int> calls{0};
    std::atomic<int> lateCalls{0};
    std::atomic<long> sum{0};
};

// Raises the event in a loop on a thread of its own until destroyed.
class RaisingThread {
public:
    explicit RaisingThread(BlockEvent& event)
        : m_thread([this, &event] {
              Sender sender;
              BlockEventArgs args;
              args.value = 1;
              while (!m_stop.load()) {
                  event.Raise(sender, args);
                  ++m_raises;
                  // Leaves the subscribing thread a turn at the lock.
                  std::this_thread::yield();
              }
          })
    {
    }
    ~RaisingThread()
    {
        m_stop = true;
        m_thread.join();
    }
    long Raises() const { return m_raises.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_raises{0};
    std::thread m_thread;
};

void WaitForRaises(const RaisingThread& raiser, long count)
{
    const long until = raiser.Raises() + count;
    while (raiser.Raises() < until)
        std::this_thread::yield();
}

TEST(EventAcrossThreads, ARemovedHandlerIsNeverCalledOnceRemoveHandlerReturned)
{
    BlockEvent event;
    Listener listener;
    Listener bystander;
    event.AddHandler(bystander.Delegate());
    {
        RaisingThread raiser(event);
        for (int cycle = 0; cycle < 2000; ++cycle) {
            listener.unsubscribed = false;
            event.AddHandler(listener.Delegate());
            if (cycle % 100 == 0)
                WaitForRaises(raiser, 2);
            event.RemoveHandler(listener.Delegate());
            listener.unsubscribed = true;
        }
        WaitForRaises(raiser, 10);
    }
    EXPECT_EQ(listener.lateCalls.load(), 0);
    EXPECT_GT(listener.calls.load(), 0);
    EXPECT_GT(bystander.calls.load(), 0);
    EXPECT_EQ(event.HandlerCount(), 1);
}

// A subscriber of an event raised on another thread unhooks itself in its own
// destructor: by the time the host's base destructor runs, the subscriber's
// own part is gone, and a raise in flight would call into what is left.
class SelfUnhookingListener : public Listener {
public:
    explicit SelfUnhookingListener(BlockEvent& event) : m_event(event) { m_event.AddHandler(Delegate()); }
    ~SelfUnhookingListener() override { m_event.RemoveHandler(Delegate()); }

private:
    BlockEvent& m_event;
};

TEST(EventAcrossThreads, ASubscriberUnhookingInItsDestructorWaitsForARaiseIntoIt)
{
    BlockEvent event;
    {
        RaisingThread raiser(event);
        for (int cycle = 0; cycle < 200; ++cycle) {
            auto listener = std::make_unique<SelfUnhookingListener>(event);
            while (listener->calls.load() == 0)
                std::this_thread::yield();
            listener.reset();
            // Only the destroyed listener subscribed.
            EXPECT_EQ(g_inHandler.load(), 0) << "cycle " << cycle;
            EXPECT_EQ(event.HandlerCount(), 0);
        }
    }
}

}  // namespace

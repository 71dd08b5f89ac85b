#pragma once

#include "core/threads/ZCallback.h"
#include "core/threads/ZCallbackLambda.h"
#include "data/datasets/ZDataChangedEventArgs.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

class QThread;
class _ThreadWithMessageQueueQT;

// Delivers a data set's notices on the thread that made the data set (the
// data-engine thread), where its adapters, bundles and views live. A notice
// made on that thread is raised at once. One made on another thread (the
// sample-delivering thread, a replay clock's thread, a worker) is posted to
// the owning thread's queue and raised there. While posted notices are on
// their way, the owning thread's own notices queue up behind them, so every
// handler sees the changes in the order they were made.
//
// A change notice that only extends the posted change still waiting on its
// way (an append from collection, right after the posted range, with the same
// flags) joins it instead of being posted: a stream delivering faster than
// the owning thread takes notices posts one notice per turn of that thread,
// carrying the union of the ranges, and the queue stays bounded.
//
// A data set made on a thread without a queue raises every notice on the
// thread that makes the change. The owning queue must outlive the data set.
class ZDataSetNotifier {
public:
    // Captures the calling thread and its queue.
    ZDataSetNotifier();
    // Called on the owning thread; notices still on their way are dropped.
    ~ZDataSetNotifier();
    ZDataSetNotifier(const ZDataSetNotifier&) = delete;
    ZDataSetNotifier& operator=(const ZDataSetNotifier&) = delete;

    // Runs notice() now or on the owning thread, as above.
    template <class Notice>
    void Deliver(Notice notice);
    // Runs raise(change) now or on the owning thread, as above; joins the
    // change to the posted one it extends.
    template <class Raise>
    void DeliverChange(const ZData::ZDataChangedEventArgs& change, Raise raise);

private:
    struct PendingChange;
    // Shared with the posted notices, which may outlive the notifier.
    struct State {
        std::atomic<int> inFlight{0};
        // Read and written on the owning thread only.
        bool alive = true;
        // Guards `open` and the change it points to.
        std::mutex mutex;
        // The change posted last, while it waits on its way; null once it
        // has begun or a later notice was posted.
        PendingChange* open = nullptr;
    };

    // A posted change, owned by its callback. It is taken once, when its
    // notice runs; a change that joins it before then widens its range.
    struct PendingChange {
        PendingChange(std::shared_ptr<State> owner, const ZData::ZDataChangedEventArgs& posted)
            : state(std::move(owner)), change(posted)
        {
        }
        ~PendingChange() { Close(); }
        PendingChange(const PendingChange&) = delete;
        PendingChange& operator=(const PendingChange&) = delete;

        ZData::ZDataChangedEventArgs Take()
        {
            std::scoped_lock lock(state->mutex);
            if (state->open == this)
                state->open = nullptr;
            return change;
        }
        void Close()
        {
            std::scoped_lock lock(state->mutex);
            if (state->open == this)
                state->open = nullptr;
        }

        std::shared_ptr<State> state;
        ZData::ZDataChangedEventArgs change;
    };

    // Counts one posted notice from its posting until its callback is gone,
    // whether it ran or its queue dropped it.
    class InFlight {
    public:
        explicit InFlight(std::shared_ptr<State> state) : m_state(std::move(state)) { ++m_state->inFlight; }
        InFlight(InFlight&& other) noexcept : m_state(std::move(other.m_state)) {}
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;
        InFlight& operator=(InFlight&&) = delete;
        ~InFlight()
        {
            if (m_state)
                --m_state->inFlight;
        }

        bool TargetAlive() const { return m_state->alive; }

    private:
        std::shared_ptr<State> m_state;
    };

    bool RaisesHere() const;
    // True when the change was joined to the open one.
    bool JoinOpenChange(const ZData::ZDataChangedEventArgs& change);
    void SetOpenChange(PendingChange* pending);
    void Post(ZCallback&& callback);

    QThread* m_thread;
    _ThreadWithMessageQueueQT* m_queue;
    std::shared_ptr<State> m_state;
};

template <class Notice>
void ZDataSetNotifier::Deliver(Notice notice)
{
    if (RaisesHere()) {
        notice();
        return;
    }
    auto posted = [inFlight = InFlight(m_state), notice = std::move(notice)]() {
        if (inFlight.TargetAlive())
            notice();
    };
    // Nothing joins a change posted before this notice.
    SetOpenChange(nullptr);
    Post(ZCallback(std::make_unique<ZCallbackLambda<decltype(posted)>>(std::move(posted))));
}

template <class Raise>
void ZDataSetNotifier::DeliverChange(const ZData::ZDataChangedEventArgs& change, Raise raise)
{
    if (RaisesHere()) {
        raise(change);
        return;
    }
    if (JoinOpenChange(change))
        return;
    auto pending = std::make_unique<PendingChange>(m_state, change);
    PendingChange* open = pending.get();
    auto posted = [inFlight = InFlight(m_state), pending = std::move(pending), raise = std::move(raise)]() {
        if (inFlight.TargetAlive())
            raise(pending->Take());
    };
    SetOpenChange(open);
    Post(ZCallback(std::make_unique<ZCallbackLambda<decltype(posted)>>(std::move(posted))));
}

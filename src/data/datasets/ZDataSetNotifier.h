#pragma once

#include "core/threads/ZCallback.h"
#include "core/threads/ZCallbackLambda.h"

#include <atomic>
#include <memory>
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

private:
    // Shared with the posted notices, which may outlive the notifier.
    struct State {
        std::atomic<int> inFlight{0};
        // Read and written on the owning thread only.
        bool alive = true;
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
    Post(ZCallback(std::make_unique<ZCallbackLambda<decltype(posted)>>(std::move(posted))));
}

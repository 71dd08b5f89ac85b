#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "core/events/ZDelegateBase.h"

class ZEventHandlerHost;

// The handler list shared by every event: owned delegates in subscription
// order.
//
// Subscriptions are made and dropped on the thread that owns the subscribers,
// but a few events (a sensor's sample stream) are raised on another thread.
// So a raise holds the event's own recursive lock while it calls the
// handlers, and adding or removing a handler takes the same lock: removal
// from another thread waits for a raise in flight, and once RemoveHandler has
// returned the removed handler is never called. A subscriber of such an
// event unhooks itself in its own destructor: the host's base destructor
// runs after the subscriber's own part is gone, so waiting there is too late.
// On one thread the lock is never contended, and a raise copies nothing.
// Handlers of a cross-thread raise must not wait for the subscribing thread
// while it changes this event's subscriptions.
//
// Handlers may add or remove handlers, themselves included, and may destroy
// the publisher while a raise is under way. A raise calls the handlers that
// were subscribed when it began and are still subscribed when their turn
// comes. Removal during a raise only empties the delegate's slot, and the
// list is compacted when the outermost raise ends, so raising never
// allocates.
class ZEventBase {
public:
    ZEventBase() = default;
    ~ZEventBase();
    ZEventBase(const ZEventBase&) = delete;
    ZEventBase& operator=(const ZEventBase&) = delete;

    // Drops every delegate and tells each host. For owners that reset an event.
    void RemoveAllHandlers();

    // Drops the delegates of one host without touching its registrations; the
    // host calls this from its destructor.
    void RemoveHostHandlers(const ZEventHandlerHost* host);

    int HandlerCount() const { return m_handlerCount.load(std::memory_order_relaxed); }

protected:
    // A second subscription with the same host and method key is ignored.
    void AddDelegate(const ZDelegateBase& delegate);
    // Removing a delegate that is not subscribed does nothing.
    void RemoveDelegate(const ZDelegateBase& delegate);

    // Calls call(delegate) for each delegate subscribed when the raise began
    // that is still subscribed, in subscription order.
    template <class Call>
    void RaiseEach(const Call& call);

private:
    // Holds the lock while the event is being raised and learns whether a
    // handler destroyed it. Raises nest when a handler raises the same event
    // again.
    class RaiseScope {
    public:
        explicit RaiseScope(ZEventBase& event);
        ~RaiseScope();
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;

        bool EventDestroyed() const { return m_eventDestroyed; }

    private:
        ZEventBase& m_event;
        bool m_eventDestroyed = false;
        bool* m_outerEventDestroyed = nullptr;
    };

    void DropDelegateAt(std::size_t index);
    void DropEmptySlots();

    std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<ZDelegateBase>> m_delegates;
    // Read without the lock only to skip raising an event nobody hears.
    std::atomic<int> m_handlerCount{0};
    // Raises in flight, all on the thread holding the lock.
    int m_raiseDepth = 0;
    bool m_hasEmptySlots = false;
    bool* m_destroyedFlag = nullptr;
};

template <class Call>
void ZEventBase::RaiseEach(const Call& call)
{
    if (m_handlerCount.load(std::memory_order_relaxed) == 0)
        return;
    RaiseScope scope(*this);
    const std::size_t end = m_delegates.size();
    for (std::size_t i = 0; i < end; ++i) {
        const ZDelegateBase* delegate = m_delegates[i].get();
        if (delegate == nullptr)
            continue;
        call(*delegate);
        if (scope.EventDestroyed())
            return;
    }
}

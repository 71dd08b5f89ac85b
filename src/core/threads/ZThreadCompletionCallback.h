#pragma once

#include "core/threads/ICallbackWithOutput.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallback.h"
#include "core/threads/ZCallback1VRef.h"
#include "core/threads/ZThreadMessenger.h"

#include <QtCore/QtGlobal>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

// Brings a worker's result back to the object that asked for it, on the
// thread that object lives on. Made on the asking thread, it remembers that
// thread's queue; Invoke, called on the worker, posts a copy of the result
// there, where the target receives it. A result of reference type is copied
// as the referred type, so pass the record type the target expects.
//
// The waiting form blocks the worker until the target has run; it must never
// be invoked on the asking thread itself, and its owner keeps the asking queue
// running until every invoke returned. Destroy the callback on the asking
// thread: a delivery still queued then runs nothing. Made on a thread without
// a queue, the callback is refused (logged) and delivers nothing: run on the
// worker, the target would touch objects of the asking thread there.
template <typename T>
class ZThreadCompletionCallback : public ICallbackWithOutput<T> {
public:
    using Target = ICallbackWithOutput<T>;

    ZThreadCompletionCallback(std::unique_ptr<Target> target, bool waitForDelivery)
        : ZThreadCompletionCallback(std::move(target), waitForDelivery,
                                    WinThreadWithMessageQueue::CurrentThreadQueue())
    {
    }

    ~ZThreadCompletionCallback() override
    {
        // Released first, so no delivery reaches the target once it goes.
        m_messenger->Release();
        m_target.reset();
    }

    ZThreadCompletionCallback(const ZThreadCompletionCallback&) = delete;
    ZThreadCompletionCallback& operator=(const ZThreadCompletionCallback&) = delete;

    void Invoke(T result) override
    {
        if (m_messenger->GetQueue() == nullptr)
            return;
        if (!m_waitForDelivery) {
            Post(result);
            return;
        }
        // Held from before the post, so the delivery cannot finish before
        // this thread waits; the count guards against spurious wake-ups.
        std::unique_lock lock(m_mutex);
        const std::uint64_t ticket = ++m_postedCount;
        Post(result);
        m_delivered.wait(lock, [this, ticket] { return m_deliveredCount >= ticket; });
    }

    // Delivers to the same thread as this callback, wherever it is cloned.
    std::unique_ptr<Target> Clone() const override
    {
        return std::unique_ptr<Target>(new ZThreadCompletionCallback(
            m_target ? m_target->Clone() : nullptr, m_waitForDelivery, m_messenger->GetQueue()));
    }

private:
    using Result = std::remove_cvref_t<T>;
    using Delivering = ZCallback1VRef<ZThreadCompletionCallback, ZThreadCompletionCallback, Result>;

    ZThreadCompletionCallback(std::unique_ptr<Target> target, bool waitForDelivery, _ThreadWithMessageQueueQT* queue)
        : m_target(std::move(target)), m_messenger(ZThreadMessenger::Create(queue)), m_waitForDelivery(waitForDelivery)
    {
        if (queue == nullptr)
            qWarning("ZThreadCompletionCallback::ZThreadCompletionCallback: Error, the asking thread has no queue; "
                     "its worker's results are not delivered");
    }

    void Post(const Result& result)
    {
        m_messenger->Post(ZCallback(std::make_unique<Delivering>(this, &ZThreadCompletionCallback::Deliver, result)));
    }

    // Runs on the asking thread.
    void Deliver(Result& result)
    {
        if (!m_waitForDelivery) {
            // Nobody waits, and the target may destroy its worker and with it
            // this callback, so nothing of this object is touched afterwards.
            InvokeTarget(result);
            return;
        }
        std::scoped_lock lock(m_mutex);
        InvokeTarget(result);
        ++m_deliveredCount;
        m_delivered.notify_all();
    }

    void InvokeTarget(Result& result)
    {
        if (m_target)
            m_target->Invoke(result);
    }

    std::unique_ptr<Target> m_target;
    std::shared_ptr<ZThreadMessenger> m_messenger;
    const bool m_waitForDelivery;
    // Standard primitives, as in ZCallbackHolder, so ThreadSanitizer sees them.
    std::mutex m_mutex;
    std::condition_variable m_delivered;
    // Guarded by m_mutex; used by the waiting form only.
    std::uint64_t m_postedCount = 0;
    std::uint64_t m_deliveredCount = 0;
};

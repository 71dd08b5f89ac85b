#pragma once

#include "core/threads/ZCallback.h"

#include <atomic>
#include <memory>

class _ThreadWithMessageQueueQT;

// Carries a completion callback's deliveries to the asking thread's queue and
// makes them harmless once the callback is gone: after Release a delivery
// still queued runs nothing. The callback and each queued delivery share the
// messenger, so it lives exactly as long as something refers to it.
class ZThreadMessenger : public std::enable_shared_from_this<ZThreadMessenger> {
public:
    // queue is null when the creating thread has no queue.
    static std::shared_ptr<ZThreadMessenger> Create(_ThreadWithMessageQueueQT* queue);

    _ThreadWithMessageQueueQT* GetQueue() const;

    // Queues the callback to run on the queue thread unless released by then;
    // without a queue the callback is dropped.
    void Post(ZCallback&& callback);

    // From now on queued deliveries run nothing.
    void Release();

private:
    struct Delivery {
        std::shared_ptr<ZThreadMessenger> keepAlive;
        ZCallback callback;
    };

    explicit ZThreadMessenger(_ThreadWithMessageQueueQT* queue);
    void Deliver(Delivery& delivery);

    _ThreadWithMessageQueueQT* const m_queue;
    std::atomic<bool> m_released{false};
};

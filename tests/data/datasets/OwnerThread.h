#pragma once

#include "core/threads/WinThreadWithMessageQueue.h"

#include <functional>

class QThread;

namespace TestSupport {

// A queue thread that plays the data-engine thread in tests: objects made
// with Run live there, and their notices are expected there.
class OwnerThread {
public:
    OwnerThread();
    // Runs the queued work, then ends the thread and waits for it.
    ~OwnerThread();
    OwnerThread(const OwnerThread&) = delete;
    OwnerThread& operator=(const OwnerThread&) = delete;

    // Queues the work and returns at once.
    void Post(std::function<void()> work);
    // Queues the work and waits until it has run; false when it did not run
    // within the generous limit.
    bool Run(std::function<void()> work);

    QThread* Thread() const;

private:
    WinThreadWithMessageQueue m_queue;
};

// Waits until the condition holds; false when it did not within the generous
// limit. On the main thread it runs the event loop meanwhile, so the main
// queue's deliveries arrive; elsewhere it runs none.
bool WaitUntil(const std::function<bool()>& condition);

}  // namespace TestSupport

#pragma once

#include "core/threads/_ThreadWithMessageQueueQT.h"

#include <memory>

// The queue thread object the rest of the program holds. Its owner starts it
// through GetQueue()->Start and stops it with PostQuit, or with work that ends
// the thread's event loop, then waits for the thread and deletes this object.
class WinThreadWithMessageQueue {
public:
    WinThreadWithMessageQueue();
    ~WinThreadWithMessageQueue();
    WinThreadWithMessageQueue(const WinThreadWithMessageQueue&) = delete;
    WinThreadWithMessageQueue& operator=(const WinThreadWithMessageQueue&) = delete;

    // Whether the work was queued (see _ThreadWithMessageQueueQT::PostWork).
    bool PostWork(ZCallback&& callback);
    void PostQuit(ZCallback&& callback);

    _ThreadWithMessageQueueQT* GetQueue() const;

    // The queue of the calling thread, or null when it is not a queue thread.
    static _ThreadWithMessageQueueQT* CurrentThreadQueue();

private:
    std::unique_ptr<_ThreadWithMessageQueueQT> m_queue;
};

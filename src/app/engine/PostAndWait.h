#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

class WinThreadWithMessageQueue;

// Set once by one thread, waited for by others: a wake-up before the wait is
// not lost. Standard primitives, so ThreadSanitizer sees the order it gives.
class DoneFlag {
public:
    // The first call decides; later ones change nothing.
    void Set(bool succeeded = true);
    // Returns what the first Set said.
    bool Wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_succeeded = false;
};

// Runs the work on the queue thread and returns when it has run. Answers
// whether it ran: false at once when there is no thread or it no longer
// takes work, and false when the thread let the item go unrun. Called on the
// queue thread itself, it runs the work in place rather than wait for itself.
bool PostAndWait(WinThreadWithMessageQueue* thread, std::function<void()> work);

// The same with the work as the thread's last item: the thread's event loop
// ends after it.
bool PostQuitAndWait(WinThreadWithMessageQueue* thread, std::function<void()> work);

#pragma once

#include <QtCore/QThread>

#include <atomic>

// A thread that is stopped by its owner and then joined without a time
// limit. The end of RunThread is published through an atomic as well as
// through QThread::wait, whose hand-over Qt makes with locks that
// ThreadSanitizer cannot see (Qt is not instrumented), so that what the
// thread did is visibly ordered before what the owner does after Join.
class JoinableThread : public QThread {
public:
    // Waits for the thread to end, however long that takes.
    void Join()
    {
        wait();
        (void)m_runsEnded.load(std::memory_order_acquire);
    }

protected:
    virtual void RunThread() = 0;

private:
    void run() final
    {
        RunThread();
        m_runsEnded.fetch_add(1, std::memory_order_release);
    }

    std::atomic<unsigned> m_runsEnded{0};
};

#pragma once

#include <QtCore/QThread>

#include <atomic>
#include <climits>

// A QThread whose end orders the worker's work before the joiner's, in a way
// ThreadSanitizer sees. QThread::wait orders them through Qt's own futex
// mutex, which the sanitizer does not see, so everything the worker read
// looked unordered against what the owner wrote or freed after the wait.
// The worker's body ends with a release store that Join reads with acquire
// once the wait says the worker has ended.
class ZJoinableThread : public QThread {
public:
    // QThread::wait; once it answers true, all the worker did happens before
    // what the caller does next. True at once for a thread not running.
    bool Join(unsigned long milliseconds = ULONG_MAX);

protected:
    // The worker's body, run on the new thread.
    virtual void Work() = 0;

private:
    void run() final;

    std::atomic<unsigned> m_endedRuns{0};
};

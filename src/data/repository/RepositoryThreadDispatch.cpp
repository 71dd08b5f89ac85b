/*
 * Runs closures on the thread that owns the dispatcher and lets another thread wait a bounded time
 * for a yes or no. Ask builds on Post: the queued closure stores its result in a shared record
 * under a mutex, then wakes the caller.
 */
#include "data/repository/RepositoryThreadDispatch.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Shared by the waiting caller and the posted question, which may outlive
// the wait.
struct PendingAnswer {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool answer = false;
};

}  // namespace

bool RepositoryThreadDispatch::IsOwnThread() const
{
    return QThread::currentThread() == thread();
}

void RepositoryThreadDispatch::Post(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

bool RepositoryThreadDispatch::Ask(std::function<bool()> question, int waitMilliseconds)
{
    // Waiting here would block the very event loop that has to run the question.
    if (IsOwnThread())
        return question();
    auto pending = std::make_shared<PendingAnswer>();
    Post([pending, question = std::move(question)]() {
        const bool answer = question();
        // Locked only after the question has run, so a caller whose time is up can retake the
        // mutex and leave while a slow question is still working.
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->answer = answer;
        pending->done = true;
        pending->answered.notify_one();
    });
    std::unique_lock<std::mutex> lock(pending->mutex);
    // The predicate also catches an answer given before the wait began, and ignores spurious
    // wake-ups.
    if (!pending->answered.wait_for(lock, std::chrono::milliseconds(waitMilliseconds),
                                    [&pending] { return pending->done; })) {
        // The question stays queued and may still run later, so false does not mean that its side
        // effects did not happen.
        qWarning() << "RepositoryThreadDispatch::Ask: no answer within" << waitMilliseconds << "ms; answering false";
        return false;
    }
    return pending->answer;
}

/*
 * Runs test work on a separate queue thread and lets a test wait for results with a time limit, so
 * that a hang becomes a failed check. Run builds on Post and adds a promise that the queued work
 * fulfils as its last step.
 */
#include "data/datasets/OwnerThread.h"

#include "core/threads/ZCallbackLambda.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace TestSupport {

namespace {
ZCallback Work(std::function<void()> work)
{
    return ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>(std::move(work)));
}
}  // namespace

OwnerThread::OwnerThread()
{
    m_queue.GetQueue()->Start(QThread::InheritPriority);
}

OwnerThread::~OwnerThread()
{
    m_queue.PostQuit(Work([] {}));
    // The thread has to end before m_queue is destroyed, because the thread works on that queue.
    m_queue.GetQueue()->GetThread()->wait();
}

void OwnerThread::Post(std::function<void()> work)
{
    m_queue.PostWork(Work(std::move(work)));
}

bool OwnerThread::Run(std::function<void()> work)
{
    // The promise is shared with the queued work: when the wait times out, Run returns while the
    // work may still come, and set_value then needs a living promise.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    Post([work = std::move(work), done] {
        work();
        done->set_value();
    });
    return ran.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

QThread* OwnerThread::Thread() const
{
    return m_queue.GetQueue()->GetThread();
}

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // The main thread's queue delivers the completions and notices the
        // condition usually waits for; other threads' queues are not entered
        // from inside their own work.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        else
            std::this_thread::yield();
    }
    return true;
}

}  // namespace TestSupport

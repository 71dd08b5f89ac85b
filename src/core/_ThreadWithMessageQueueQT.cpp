/*
 * Runs posted callbacks one at a time on a thread of its own. Start moves the object itself to a
 * new QThread, so that thread's event loop hands the events from PostWork and PostQuit to event(),
 * which runs the callback each carries. The quit event also ends the loop once its callback is
 * done. A locked registry ties each started thread to its queue for FindForThread.
 */
#include "core/_ThreadWithMessageQueueQT.h"

#include "core/CallbackEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>
#include <QtCore/QMutex>

#include <exception>
#include <memory>

namespace {

// Which queue runs on which thread. Written by Start and the destructor and
// read from any thread, hence the lock.
class QueueRegistry {
public:
    static QueueRegistry& Instance()
    {
        static QueueRegistry registry;
        return registry;
    }

    void Add(QThread* thread, _ThreadWithMessageQueueQT* queue)
    {
        QMutexLocker lock(&m_mutex);
        m_queues.insert(thread, queue);
    }

    void Remove(QThread* thread, _ThreadWithMessageQueueQT* queue)
    {
        QMutexLocker lock(&m_mutex);
        // Compares first, so an entry that now belongs to another queue is left in place.
        if (m_queues.value(thread) == queue)
            m_queues.remove(thread);
    }

    _ThreadWithMessageQueueQT* Find(QThread* thread) const
    {
        QMutexLocker lock(&m_mutex);
        return m_queues.value(thread);
    }

private:
    mutable QMutex m_mutex;
    QMap<QThread*, _ThreadWithMessageQueueQT*> m_queues;
};

}  // namespace

_ThreadWithMessageQueueQT::_ThreadWithMessageQueueQT() = default;

_ThreadWithMessageQueueQT::~_ThreadWithMessageQueueQT()
{
    // Owns the thread until the end of the destructor, so it is deleted after wait() has returned;
    // Qt aborts the process when a running QThread is destroyed.
    std::unique_ptr<QThread> thread(m_thread.exchange(nullptr));
    if (!thread)
        return;
    QueueRegistry::Instance().Remove(thread.get(), this);
    if (thread->isRunning()) {
        thread->quit();
        thread->wait();
    }
    // Work still queued for this object is destroyed unrun by ~QObject.
}

void _ThreadWithMessageQueueQT::Start(QThread::Priority priority)
{
    m_stopping = false;
    auto* thread = new QThread();
    // Qt lets an object be pushed only from the thread it currently lives in, so Start must be
    // called there.
    moveToThread(thread);
    // Registered before it runs, so its first work item already finds its queue.
    QueueRegistry::Instance().Add(thread, this);
    thread->start(priority);
    m_thread = thread;
}

void _ThreadWithMessageQueueQT::PostWork(ZCallback&& callback)
{
    ZCallback work(std::move(callback));
    if (!CheckStarted() || m_stopping)
        return;
    Post(new CallbackEvent(std::move(work)));
}

void _ThreadWithMessageQueueQT::PostQuit(ZCallback&& callback)
{
    ZCallback work(std::move(callback));
    if (!CheckStarted())
        return;
    auto* event = new QuitCallbackEvent(std::move(work));
    // Set before posting, so later PostWork calls are dropped, while work queued earlier still
    // runs ahead of the quit callback.
    m_stopping = true;
    Post(event);
}

QThread* _ThreadWithMessageQueueQT::GetThread() const
{
    return m_thread;
}

_ThreadWithMessageQueueQT* _ThreadWithMessageQueueQT::FindForThread(QThread* thread)
{
    return QueueRegistry::Instance().Find(thread);
}

bool _ThreadWithMessageQueueQT::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != CallbackEvent::Kind && type != QuitCallbackEvent::Kind)
        return QObject::event(event);
    // Both kinds are posted as CallbackEvent pointers, so one cast serves both.
    Run(*static_cast<CallbackEvent*>(event));
    if (type == QuitCallbackEvent::Kind)
        thread()->exit(0);
    return true;
}

bool _ThreadWithMessageQueueQT::CheckStarted() const
{
    if (m_thread != nullptr)
        return true;
    qWarning("WinThreadWithMessageQueue::PostWork: Error, thread not started");
    return false;
}

void _ThreadWithMessageQueueQT::Post(CallbackEvent* event)
{
    // Qt's posted-event queue takes ownership and keeps the posting order.
    QCoreApplication::postEvent(this, event, Qt::NormalEventPriority);
}

void _ThreadWithMessageQueueQT::Run(CallbackEvent& event)
{
    // Qt does not support exceptions leaving an event handler. A std::exception ends here, so
    // later work still runs and a quit event still reaches exit(); other thrown types pass
    // through.
    try {
        event.Callback().Invoke();
    } catch (const std::exception& exception) {
        qWarning("Exception caught: %s", exception.what());
    }
}

#include "core/threads/_ThreadWithMessageQueueQT.h"

#include "core/threads/CallbackEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>

#include <exception>
#include <memory>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace {

// Qt's posted-event queue orders everything done before a post before the
// event's handling, but it locks inside the Qt library, where ThreadSanitizer
// cannot see it; these tell it about that order.
void NoteHandOver([[maybe_unused]] void* queue)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(queue);
#endif
}

void NoteTakeOver([[maybe_unused]] void* queue)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(queue);
#endif
}

// Which queue runs on which thread. Written by Start and the destructor and
// read from any thread, hence the lock (a standard one, which ThreadSanitizer
// sees).
class QueueRegistry {
public:
    static QueueRegistry& Instance()
    {
        static QueueRegistry registry;
        return registry;
    }

    void Add(QThread* thread, _ThreadWithMessageQueueQT* queue)
    {
        std::scoped_lock lock(m_mutex);
        m_queues.insert(thread, queue);
    }

    void Remove(QThread* thread, _ThreadWithMessageQueueQT* queue)
    {
        std::scoped_lock lock(m_mutex);
        if (m_queues.value(thread) == queue)
            m_queues.remove(thread);
    }

    _ThreadWithMessageQueueQT* Find(QThread* thread) const
    {
        std::scoped_lock lock(m_mutex);
        return m_queues.value(thread);
    }

private:
    mutable std::mutex m_mutex;
    QMap<QThread*, _ThreadWithMessageQueueQT*> m_queues;
};

}  // namespace

_ThreadWithMessageQueueQT::_ThreadWithMessageQueueQT() = default;

_ThreadWithMessageQueueQT::~_ThreadWithMessageQueueQT()
{
    QThread* running = m_thread.exchange(nullptr);
    if (running == nullptr)
        return;
    QueueRegistry::Instance().Remove(running, this);
    if (!m_ownsThread)
        return;
    std::unique_ptr<QThread> thread(running);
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
    moveToThread(thread);
    // Registered before it runs, so its first work item already finds its queue.
    QueueRegistry::Instance().Add(thread, this);
    thread->start(priority);
    m_thread = thread;
}

void _ThreadWithMessageQueueQT::AdoptCurrentThread()
{
    m_stopping = false;
    m_ownsThread = false;
    QThread* thread = QThread::currentThread();
    moveToThread(thread);
    QueueRegistry::Instance().Add(thread, this);
    m_thread = thread;
}

bool _ThreadWithMessageQueueQT::PostWork(ZCallback&& callback)
{
    ZCallback work(std::move(callback));
    if (!CheckStarted() || m_stopping)
        return false;
    Post(new CallbackEvent(std::move(work)));
    return true;
}

void _ThreadWithMessageQueueQT::PostQuit(ZCallback&& callback)
{
    ZCallback work(std::move(callback));
    if (!CheckStarted())
        return;
    auto* event = new QuitCallbackEvent(std::move(work));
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
    NoteTakeOver(this);
    const QEvent::Type type = event->type();
    if (type != CallbackEvent::Kind && type != QuitCallbackEvent::Kind)
        return QObject::event(event);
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
    NoteHandOver(this);
    QCoreApplication::postEvent(this, event, Qt::NormalEventPriority);
}

void _ThreadWithMessageQueueQT::Run(CallbackEvent& event)
{
    try {
        event.Callback().Invoke();
    } catch (const std::exception& exception) {
        qWarning("Exception caught: %s", exception.what());
    }
}

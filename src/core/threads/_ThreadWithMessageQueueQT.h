#pragma once

#include "core/threads/ZCallback.h"

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <atomic>

class CallbackEvent;

// Runs posted callbacks on a thread of its own, one after the other, in the
// order posted. Created without a thread; Start gives it one. The owner
// deletes it on its own thread, which quits and joins a thread still running.
class _ThreadWithMessageQueueQT : public QObject {
public:
    _ThreadWithMessageQueueQT();
    ~_ThreadWithMessageQueueQT() override;

    // Every caller passes QThread::InheritPriority.
    void Start(QThread::Priority priority);
    // Makes the calling thread this queue's thread, without owning it: work
    // posted here runs when that thread's loop processes events. Only for the
    // application's main thread (the only thread with an event loop this
    // program does not start), once.
    void AdoptCurrentThread();

    // Queues the work; from any thread, never blocks. Before Start the work is
    // logged as an error and destroyed; after PostQuit it is destroyed silently.
    // Answers whether the work was queued.
    bool PostWork(ZCallback&& callback);

    // Queues the last work item: the event loop ends after it ran, and later
    // work is dropped.
    void PostQuit(ZCallback&& callback);

    // The queue thread, null before Start; owners wait for it before deleting.
    QThread* GetThread() const;

    // The queue whose thread this is, or null.
    static _ThreadWithMessageQueueQT* FindForThread(QThread* thread);

    bool event(QEvent* event) override;

private:
    // Logs the refusal when there is no thread yet.
    bool CheckStarted() const;
    void Post(CallbackEvent* event);
    // A std::exception escaping the work is logged, so the queue goes on.
    static void Run(CallbackEvent& event);

    std::atomic<bool> m_stopping{false};
    std::atomic<QThread*> m_thread{nullptr};
    // False for an adopted thread, which the destructor leaves running.
    bool m_ownsThread = true;
};

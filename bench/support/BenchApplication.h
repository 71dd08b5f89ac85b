#pragma once

#include "core/threads/WinThreadWithMessageQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>

namespace BenchData {

// The one application object of a benchmark program, which Qt's queues,
// timers and file watches need: made on first use, on the main thread where
// the benchmarks run, and kept for the whole process, so that no benchmark's
// engine takes it away from the ones that follow (repetitions included).
// Never destroyed: engines kept for the process still use it at exit.
inline QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "kelvane_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* const application =
        QCoreApplication::instance() != nullptr ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *application;
}

// The main thread as a queue thread, as the data-engine thread is: the
// libraries live on it, and the workers hand their results to it, which
// arrive while it runs its events. Adopted once and never let go, so that
// every benchmark of the program uses the libraries on the thread they were
// made on.
inline WinThreadWithMessageQueue& MainThreadQueue()
{
    Application();
    static WinThreadWithMessageQueue* const queue = [] {
        auto* adopted = new WinThreadWithMessageQueue();
        adopted->GetQueue()->AdoptCurrentThread();
        return adopted;
    }();
    return *queue;
}

// Runs the main thread's events until the condition holds; false when it
// still does not after the milliseconds.
template <class Condition>
bool RunEventsUntil(Condition holds, int timeoutMs = 120000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!holds()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace BenchData

#include "support/EventLoop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <atomic>
#include <thread>

namespace TestSupport {

bool ProcessEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

void ProcessEventsFor(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool RunBesideEventLoop(const std::function<void()>& work, int timeoutMs)
{
    std::atomic<bool> done{false};
    std::thread worker([&work, &done] {
        work();
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    return timer.elapsed() < timeoutMs;
}

}  // namespace TestSupport

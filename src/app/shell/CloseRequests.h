#pragma once

#include <QtCore/QSocketNotifier>

#include <functional>

// Requests to close the program from anywhere: SIGINT, SIGTERM, a worker
// thread. Each request writes a byte to a pipe, which is safe in a signal
// handler; the thread that owns a CloseRequests object hears them on its
// event loop.
class CloseRequests {
public:
    // Makes the pipe and routes SIGINT and SIGTERM to Request; false when the
    // pipe cannot be made. Once per process, before any request.
    static bool Install();
    // Any thread, or a signal handler.
    static void Request();

    // Calls the handler on this thread for each request that arrives.
    explicit CloseRequests(std::function<void()> handler);

private:
    void Drain();

    std::function<void()> m_handler;
    QSocketNotifier m_notifier;
};

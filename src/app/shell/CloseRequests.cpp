/*
 * Turns close requests into calls of a handler on an event loop, using one process-wide pipe.
 * Request writes a byte, the notifier on the read end wakes the thread that made the object, and
 * Drain empties the pipe and calls the handler. Install has to succeed first, since until then
 * both descriptors are -1.
 */
#include "app/shell/CloseRequests.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_closeRequestPipe[2] = {-1, -1};

void OnCloseSignal(int)
{
    CloseRequests::Request();
}

}  // namespace

bool CloseRequests::Install()
{
    // Non-blocking, so a full pipe cannot stall a signal handler and the read loop in Drain ends
    // once the pipe is empty.
    if (::pipe2(g_closeRequestPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = &OnCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return true;
}

void CloseRequests::Request()
{
    const char requested = 1;
    // A write refused by a full pipe loses nothing: the bytes already waiting there wake the
    // reader.
    [[maybe_unused]] const ssize_t written = ::write(g_closeRequestPipe[1], &requested, 1);
}

CloseRequests::CloseRequests(std::function<void()> handler)
    : m_handler(std::move(handler)), m_notifier(g_closeRequestPipe[0], QSocketNotifier::Read)
{
    QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { Drain(); });
}

void CloseRequests::Drain()
{
    char requests[64];
    bool requested = false;
    // Requests that pile up are merged: three bytes waiting give one handler call.
    while (::read(g_closeRequestPipe[0], requests, sizeof requests) > 0)
        requested = true;
    if (requested)
        m_handler();
}

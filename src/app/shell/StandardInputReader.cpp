/*
 * Splits a descriptor's bytes into lines on a thread of its own. ReadLoop polls the input together
 * with a wake-up pipe, and Stop writes to that pipe to end a wait that could otherwise last
 * forever. Both handlers run on the reader thread, so they must be fit to be called there.
 */
#include "app/shell/StandardInputReader.h"

#include <QtCore/QtGlobal>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

StandardInputReader::StandardInputReader(int fileDescriptor, std::function<void(std::string line)> onLine,
                                         std::function<void()> onEnd)
    : m_fileDescriptor(fileDescriptor), m_onLine(std::move(onLine)), m_onEnd(std::move(onEnd))
{
    if (::pipe(m_wakePipe) != 0)
        qWarning("StandardInputReader::StandardInputReader: no wake-up pipe, errno %d", errno);
}

StandardInputReader::~StandardInputReader()
{
    Stop();
    for (int& end : m_wakePipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void StandardInputReader::Start()
{
    // A call while the thread is running or not yet joined does nothing.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { ReadLoop(); });
}

void StandardInputReader::Stop()
{
    if (!m_thread.joinable())
        return;
    // ReadLoop does not take this byte out of the pipe, so a thread started after Stop would end
    // at once: an object reads once.
    const char wake = 1;
    while (::write(m_wakePipe[1], &wake, 1) < 0 && errno == EINTR) {
    }
    // Must not be reached from a handler, since the reader thread cannot join itself.
    m_thread.join();
}

void StandardInputReader::ReadLoop()
{
    std::string pending;
    bool dropping = false;
    char buffer[65536];
    for (;;) {
        pollfd watched[2] = {{m_fileDescriptor, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Looked at before the input, so Stop wins even when more data is ready. This way out
        // skips the end handler and drops an unfinished line.
        if (watched[1].revents != 0)
            return;
        const ssize_t count = ::read(m_fileDescriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // Zero is the end of the input; any other read error is treated the same way.
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i) {
            const char c = buffer[i];
            if (c != '\n') {
                if (!dropping)
                    pending += c;
                // The limit is 67,108,864 bytes, so the next byte empties the buffer and the rest
                // of that line is skipped up to its '\n'.
                if (pending.size() > kMaximumLineLength) {
                    qWarning("StandardInputReader::ReadLoop: a line longer than %zu bytes was dropped",
                             kMaximumLineLength);
                    pending.clear();
                    dropping = true;
                }
                continue;
            }
            if (!dropping) {
                if (!pending.empty() && pending.back() == '\r')
                    pending.pop_back();
                m_onLine(std::move(pending));
            }
            // Also brings the moved-from string back to a known empty state for the next line.
            pending.clear();
            dropping = false;
        }
    }
    // Input may end without a line feed: "ab\ncd" gives "ab" in the loop and "cd" here.
    if (!pending.empty() && !dropping)
        m_onLine(std::move(pending));
    m_onEnd();
}

/*
 * Reads and writes a connected stream socket that it owns. Read polls first and then receives
 * without blocking, Write loops until all is sent, and Close only shuts the socket down, so the
 * descriptor's number can't be reused while another thread is still in a call.
 */
#include "platform/bluetooth/classic/SocketLink.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

SocketLink::SocketLink(int descriptor) : m_descriptor(descriptor) {}

SocketLink::~SocketLink()
{
    ::close(m_descriptor);
}

bool SocketLink::Read(char* buffer, unsigned length, unsigned& count, int timeoutMs)
{
    count = 0;
    pollfd entry{m_descriptor, POLLIN, 0};
    int ready = 0;
    // poll() waits without limit on a negative time, so that becomes 0. A signal starts the poll
    // again.
    do
        ready = ::poll(&entry, 1, timeoutMs > 0 ? timeoutMs : 0);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        m_lastError = errno;
        return false;
    }
    if (ready == 0)
        return true;
    const ssize_t got = ::recv(m_descriptor, buffer, length, MSG_DONTWAIT);
    if (got > 0) {
        count = static_cast<unsigned>(got);
        return true;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    // 0 bytes from a readable socket: the peer closed the link.
    m_lastError = got == 0 ? ECONNRESET : errno;
    return false;
}

bool SocketLink::Write(const char* buffer, unsigned length)
{
    unsigned sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE, which by default
        // ends the process. If 6 of 10 bytes go out, the next round sends the other 4.
        const ssize_t n = ::send(m_descriptor, buffer + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_lastError = errno;
            return false;
        }
        sent += static_cast<unsigned>(n);
    }
    return true;
}

void SocketLink::Close()
{
    ::shutdown(m_descriptor, SHUT_RDWR);
}

}  // namespace Platform

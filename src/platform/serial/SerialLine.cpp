#include "platform/serial/SerialLine.h"

// termios2 sets any baud rate; <termios.h> must stay out of this file, its
// struct termios clashes with the kernel's.
#include <asm/termbits.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Platform {

namespace {

using SerialClock = std::chrono::steady_clock;

int MillisecondsUntil(SerialClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SerialClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// poll() for one event on the line, or for the interrupt; -1 on failure, 0
// on time-out or interrupt, else the line's revents.
int PollLine(int descriptor, short events, int timeoutMs, int interrupt = -1)
{
    pollfd entries[2] = {{descriptor, events, 0}, {interrupt, POLLIN, 0}};
    for (;;) {
        const int result = ::poll(entries, interrupt >= 0 ? 2 : 1, timeoutMs);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return result;
        if (interrupt >= 0 && (entries[1].revents & POLLIN) != 0) {
            eventfd_t ignored = 0;
            (void)::eventfd_read(interrupt, &ignored);
            return 0;
        }
        return entries[0].revents;
    }
}

tcflag_t DataBitsFlag(int dataBits)
{
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

}  // namespace

SerialLine::~SerialLine()
{
    Close();
}

bool SerialLine::Open(const QString& name)
{
    Close();
    if (name.isEmpty())
        return false;
    const QString path = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    const int descriptor = ::open(path.toUtf8().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        m_lastError = errno;
        return false;
    }
    // No sharing: a second opener is refused, as on the original platform.
    if (::ioctl(descriptor, TIOCEXCL) != 0 && errno != ENOTTY) {
        m_lastError = errno;
        ::close(descriptor);
        return false;
    }
    m_interrupt = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_descriptor = descriptor;
    return true;
}

void SerialLine::Close()
{
    if (m_descriptor < 0)
        return;
    // The exclusive hold would otherwise outlast us while anyone else keeps
    // the line open.
    (void)::ioctl(m_descriptor, TIOCNXCL);
    ::close(m_descriptor);
    m_descriptor = -1;
    if (m_interrupt >= 0)
        ::close(m_interrupt);
    m_interrupt = -1;
}

bool SerialLine::Configure(int baud, char parity, int dataBits, int stopBits)
{
    if (!IsOpen() || baud <= 0 || dataBits < 5 || dataBits > 8 || (stopBits != 1 && stopBits != 2))
        return false;
    termios2 settings{};
    if (::ioctl(m_descriptor, TCGETS2, &settings) != 0) {
        m_lastError = errno;
        return false;
    }
    // Raw bytes both ways: no echo, no line editing, no translation.
    settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD);
    settings.c_cflag |= DataBitsFlag(dataBits) | CREAD | CLOCAL | BOTHER;
    if (parity == 'E' || parity == 'O')
        settings.c_cflag |= PARENB | (parity == 'O' ? PARODD : 0);
    if (stopBits == 2)
        settings.c_cflag |= CSTOPB;
    settings.c_ispeed = settings.c_ospeed = static_cast<speed_t>(baud);
    // With one byte asked, a read of a quiet line answers EAGAIN, so 0
    // bytes means the line hung up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::ioctl(m_descriptor, TCSETS2, &settings) != 0) {
        m_lastError = errno;
        return false;
    }
    int lines = TIOCM_DTR | TIOCM_RTS;
    // A pseudo-terminal has no modem lines; that is no reason to refuse it.
    (void)::ioctl(m_descriptor, TIOCMBIS, &lines);
    return true;
}

bool SerialLine::Read(char* buffer, unsigned length, unsigned& count, int timeoutMs)
{
    count = 0;
    if (!IsOpen())
        return false;
    if (m_interrupt >= 0) {
        // An interrupt meant for an earlier read: the time-out still bounds
        // this one should a stop come just now.
        eventfd_t stale = 0;
        (void)::eventfd_read(m_interrupt, &stale);
    }
    const auto start = SerialClock::now();
    const auto total = start + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs + static_cast<int>(length) : 0);
    auto idleDeadline = total;
    while (count < length) {
        const ssize_t got = ::read(m_descriptor, buffer + count, length - count);
        if (got > 0) {
            count += static_cast<unsigned>(got);
            idleDeadline = std::min(total, SerialClock::now() + std::chrono::milliseconds(timeoutMs));
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            // A hung-up pseudo-terminal reads EIO; a vanished device 0 bytes.
            m_lastError = got == 0 ? EIO : errno;
            return false;
        }
        if (timeoutMs <= 0)
            break;
        const int wait = MillisecondsUntil(idleDeadline);
        if (wait == 0)
            break;
        const int events = PollLine(m_descriptor, POLLIN, wait, m_interrupt);
        if (events < 0) {
            m_lastError = errno;
            return false;
        }
        if (events == 0)
            break;
    }
    return true;
}

bool SerialLine::Write(const char* buffer, unsigned length, unsigned& count, int timeoutMs)
{
    count = 0;
    if (!IsOpen())
        return false;
    const auto deadline = SerialClock::now() + std::chrono::milliseconds(timeoutMs);
    while (count < length) {
        const ssize_t sent = ::write(m_descriptor, buffer + count, length - count);
        if (sent > 0) {
            count += static_cast<unsigned>(sent);
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EINTR) {
            m_lastError = errno;
            return false;
        }
        const int events = PollLine(m_descriptor, POLLOUT, MillisecondsUntil(deadline));
        if (events <= 0) {
            m_lastError = events == 0 ? ETIMEDOUT : errno;
            return false;
        }
    }
    return true;
}

void SerialLine::Interrupt()
{
    if (m_interrupt >= 0)
        (void)::eventfd_write(m_interrupt, 1);
}

void SerialLine::PurgeReceive()
{
    if (IsOpen())
        (void)::ioctl(m_descriptor, TCFLSH, TCIFLUSH);
}

void SerialLine::PurgeTransmit()
{
    if (IsOpen())
        (void)::ioctl(m_descriptor, TCFLSH, TCOFLUSH);
}

void SerialLine::Flush()
{
    // TCSBRK with a non-zero argument waits for the output to drain.
    if (IsOpen())
        (void)::ioctl(m_descriptor, TCSBRK, 1);
}

}  // namespace Platform

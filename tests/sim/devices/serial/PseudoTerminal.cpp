#include "sim/devices/serial/PseudoTerminal.h"

#include <QtCore/QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    termios raw{};
    cfmakeraw(&raw);
    char path[256] = {};
    int device = -1;
    int line = -1;
    if (openpty(&device, &line, path, &raw, nullptr) != 0)
        return;
    ::fcntl(device, F_SETFD, FD_CLOEXEC);
    ::fcntl(line, F_SETFD, FD_CLOEXEC);
    m_device = device;
    m_lineKeeper = line;
    m_linePath = QString::fromLocal8Bit(path);
}

PseudoTerminal::~PseudoTerminal()
{
    HangUp();
}

void PseudoTerminal::HangUp()
{
    if (m_device >= 0)
        ::close(m_device);
    if (m_lineKeeper >= 0)
        ::close(m_lineKeeper);
    m_device = -1;
    m_lineKeeper = -1;
}

bool PseudoTerminal::Send(const QByteArray& bytes)
{
    if (m_device < 0)
        return false;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(m_device, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

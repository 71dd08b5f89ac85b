#include "sim/devices/serial/SimulatedBalance.h"

#include <chrono>
#include <poll.h>
#include <unistd.h>

#include "platform/clock/IMonotonicClock.h"

namespace {

constexpr int kServePollMs = 2;

}  // namespace

SimulatedBalance::SimulatedBalance(Kind kind) : m_kind(kind)
{
    if (m_terminal.IsValid())
        m_server = std::thread([this] { Serve(); });
}

SimulatedBalance::~SimulatedBalance()
{
    m_stop = true;
    if (m_server.joinable())
        m_server.join();
}

void SimulatedBalance::SetDisplay(const QByteArray& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_display = line;
}

void SimulatedBalance::HangUp()
{
    m_stop = true;
    if (m_server.joinable())
        m_server.join();
    m_terminal.HangUp();
}

std::vector<SimulatedBalance::Command> SimulatedBalance::Commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

bool SimulatedBalance::WaitForCommands(std::size_t count, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Commands().size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void SimulatedBalance::Serve()
{
    while (!m_stop) {
        pollfd entry{m_terminal.DeviceDescriptor(), POLLIN, 0};
        if (::poll(&entry, 1, kServePollMs) <= 0 || (entry.revents & POLLIN) == 0)
            continue;
        char bytes[64];
        const ssize_t got = ::read(entry.fd, bytes, sizeof bytes);
        for (ssize_t i = 0; i < got; ++i) {
            if (bytes[i] == '\r') {
                OnCommand(QString::fromLatin1(m_pending));
                m_pending.clear();
            } else if (bytes[i] != '\n') {
                m_pending.append(bytes[i]);
            }
        }
    }
}

void SimulatedBalance::OnCommand(const QString& text)
{
    QByteArray answer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.push_back({text, Platform::CurrentClock().Nanoseconds() / 1'000'000});
        if (m_kind == Kind::Ohaus && text == QLatin1String("P") && !m_silent)
            answer = m_display;
    }
    if (!answer.isEmpty())
        m_terminal.Send(answer);
}

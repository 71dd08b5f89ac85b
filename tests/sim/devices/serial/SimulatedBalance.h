#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/devices/serial/PseudoTerminal.h"

// A laboratory balance at the far end of a pseudo-terminal. The Ohaus kind
// answers "P" with its display line; an Adam balance answers nothing and
// sends lines when the test says so. Records every command it got, with the
// platform-clock millisecond it arrived.
class SimulatedBalance {
public:
    enum class Kind { Ohaus, Adam };

    explicit SimulatedBalance(Kind kind);
    ~SimulatedBalance();
    SimulatedBalance(const SimulatedBalance&) = delete;
    SimulatedBalance& operator=(const SimulatedBalance&) = delete;

    QString LinePath() const { return m_terminal.LinePath(); }
    bool IsValid() const { return m_terminal.IsValid(); }

    // The line sent in answer to "P", terminator included ("  12.50 g\r\n").
    void SetDisplay(const QByteArray& line);
    // An Ohaus balance that stops answering.
    void SetSilent(bool silent) { m_silent = silent; }
    // Sends bytes unasked (an Adam balance's readings).
    bool Send(const QByteArray& bytes) { return m_terminal.Send(bytes); }
    void HangUp();

    struct Command {
        QString text;
        std::int64_t atMs;
    };
    std::vector<Command> Commands() const;
    // Blocks (for real, at most timeoutMs) until count commands came.
    bool WaitForCommands(std::size_t count, int timeoutMs) const;

private:
    void Serve();
    void OnCommand(const QString& text);

    const Kind m_kind;
    PseudoTerminal m_terminal;
    mutable std::mutex m_mutex;
    QByteArray m_display = "  0.00 g\r\n";
    QByteArray m_pending;
    std::vector<Command> m_commands;
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_stop{false};
    std::thread m_server;
};

#pragma once

#include <QtCore/QString>

// A pseudo-terminal pair: the program opens the far end by path, as it
// would a serial line; a simulated device reads and writes the near end.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsValid() const { return m_device >= 0; }
    // The path the program opens ("/dev/pts/N").
    QString LinePath() const { return m_linePath; }
    // The device's end; -1 once hung up.
    int DeviceDescriptor() const { return m_device; }
    // Pulls the plug: the program's next read of the line fails.
    void HangUp();
    // Sends bytes to the program.
    bool Send(const QByteArray& bytes);

private:
    int m_device = -1;
    // Held open until hang-up, so the line survives the program closing and
    // opening it again.
    int m_lineKeeper = -1;
    QString m_linePath;
};

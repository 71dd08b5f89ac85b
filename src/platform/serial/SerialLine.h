#pragma once

#include <QtCore/QString>

#include <atomic>

namespace Platform {

// One open serial line, read and written through its descriptor with
// poll(), so every time-out holds whichever thread calls (no Qt object, no
// event loop). No lock: the owner serialises the calls, except that Read
// and Write may run on two threads at once.
class SerialLine {
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // A bare name is looked for under /dev; a path is opened as it is. The
    // line is held exclusively; false when it is missing or already held.
    bool Open(const QString& name);
    bool IsOpen() const { return m_descriptor >= 0; }
    void Close();

    // Parity is a letter: 'N', 'E' or 'O'. Any baud rate the driver takes is
    // set as it is (125,000 included); no flow control; DTR and RTS raised.
    // False for settings no line can have (data bits outside 5..8, stop bits
    // other than 1 and 2, a rate not above 0) or that the driver refuses.
    bool Configure(int baud, char parity, int dataBits, int stopBits);

    // Up to length bytes into buffer. With a time-out of 0 only what is
    // waiting; with t > 0 the read ends t ms after the last byte, or after
    // t + length ms in all. A quiet line is a success with count 0; false
    // only when the line failed (unplugged, hung up).
    bool Read(char* buffer, unsigned length, unsigned& count, int timeoutMs);
    // All length bytes within timeoutMs; count gets what went out.
    bool Write(const char* buffer, unsigned length, unsigned& count, int timeoutMs);

    // Ends a Read waiting on another thread at once (with what it has); a
    // Read that starts later is not affected.
    void Interrupt();

    // Drop what waits to be read, or to be sent; wait until all is sent.
    void PurgeReceive();
    void PurgeTransmit();
    void Flush();

    // errno of the last failure.
    int LastError() const { return m_lastError; }

private:
    int m_descriptor = -1;
    // An eventfd that Interrupt signals; Read waits on it beside the line.
    int m_interrupt = -1;
    std::atomic<int> m_lastError{0};
};

}  // namespace Platform

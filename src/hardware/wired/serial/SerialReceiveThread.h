#pragma once

#include <atomic>

#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/serial/JoinableThread.h"

// The receive thread every byte-stream port runs: reads of up to 100 bytes
// with a 100 ms time-out handed to the sink until stopped; a failed read
// logs "Serial thread recv failed: err=" with the port's error, closes the
// port and tells the sink (code 1).
class SerialReceiveThread : public JoinableThread {
public:
    // Logs every received block with its bytes while set; off unless asked.
    static void SetTrace(bool on);
    static bool IsTraceOn();

protected:
    bool StartReceiving(ISerialPortEvents* sink);
    // Stops the loop, wakes a read in progress and joins the thread without
    // a limit; the sink is cleared afterwards.
    bool StopReceiving();

    // The port the loop reads.
    virtual ISerialPort& ReceivingPort() = 0;
    // The error number of the port's last failed read.
    virtual int LastReceiveError() const = 0;
    // Ends a read blocked on the receive thread; reads end by their time-out
    // anyway.
    virtual void InterruptRead() {}

    void RunThread() override;

private:
    std::atomic<ISerialPortEvents*> m_receiveSink{nullptr};
    std::atomic<bool> m_receiveStop{false};
};

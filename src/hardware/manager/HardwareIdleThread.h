#pragma once

#include <QtCore/QThread>

class QuarvoHardware;

// The hardware manager's own polling thread, for a manager made with one:
// connection polls every second, data polls every 50 ms while sampling, and
// the two suspended forms. Its events are raised on this thread. The stop
// flag lives under the manager's idle mutex, so a stop is never lost
// between the test and the wait.
class HardwareIdleThread final : public QThread {
public:
    explicit HardwareIdleThread(QuarvoHardware& hardware) : m_hardware(hardware) {}

    // Under the manager's idle mutex.
    bool stopRequested = false;

protected:
    void run() override;

private:
    QuarvoHardware& m_hardware;
};

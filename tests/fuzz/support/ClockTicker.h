#pragma once

#include <QtCore/QThread>

#include <atomic>
#include <thread>

#include "platform/clock/SimulatedClock.h"

namespace FuzzSupport {

// A simulated clock that a thread of its own keeps moving to the earliest
// deadline, so whatever waits for an answer the input never gives times out
// at once.
class ClockTicker {
public:
    ClockTicker()
        : m_thread([this] {
              while (!m_stop.load()) {
                  m_clock.AdvanceToEarliestDeadline();
                  QThread::usleep(500);
              }
          })
    {
    }
    ~ClockTicker()
    {
        m_stop = true;
        m_thread.join();
    }
    ClockTicker(const ClockTicker&) = delete;
    ClockTicker& operator=(const ClockTicker&) = delete;

private:
    Platform::SimulatedClock m_clock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace FuzzSupport

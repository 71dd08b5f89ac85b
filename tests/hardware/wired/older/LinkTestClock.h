#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "hardware/wired/older/LinkPause.h"
#include "platform/clock/SimulatedClock.h"

namespace OlderTestSupport {

// A simulated clock that the links' pauses advance instead of sleeping,
// installed while it lives.
class LinkTestClock {
public:
    LinkTestClock()
        : m_previous(LinkPause::Install([this](int milliseconds) {
              paused += milliseconds;
              clock.AdvanceMilliseconds(milliseconds);
          }))
    {
    }
    ~LinkTestClock()
    {
        m_running = false;
        if (m_pump.joinable())
            m_pump.join();
        LinkPause::Install(m_previous);
    }
    LinkTestClock(const LinkTestClock&) = delete;
    LinkTestClock& operator=(const LinkTestClock&) = delete;

    double ElapsedMilliseconds() const { return double(clock.Nanoseconds()) / 1e6; }
    // For waits on another thread's progress (a USB reader): the clock
    // runs on by itself, a millisecond every few microseconds.
    void RunFreely()
    {
        m_running = true;
        m_pump = std::thread([this] {
            while (m_running.load()) {
                clock.AdvanceMilliseconds(1);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }

    Platform::SimulatedClock clock;
    std::atomic<int> paused{0};

private:
    LinkPause::Pause m_previous;
    std::atomic<bool> m_running{false};
    std::thread m_pump;
};

}  // namespace OlderTestSupport

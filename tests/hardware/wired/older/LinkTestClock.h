#pragma once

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
    ~LinkTestClock() { LinkPause::Install(m_previous); }
    LinkTestClock(const LinkTestClock&) = delete;
    LinkTestClock& operator=(const LinkTestClock&) = delete;

    double ElapsedMilliseconds() const { return double(clock.Nanoseconds()) / 1e6; }

    Platform::SimulatedClock clock;
    int paused = 0;

private:
    LinkPause::Pause m_previous;
};

}  // namespace OlderTestSupport

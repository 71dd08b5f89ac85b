#pragma once

#include "platform/clock/IMonotonicClock.h"

namespace Platform {

// std::chrono::steady_clock.
class SteadyClock final : public IMonotonicClock {
public:
    std::int64_t Nanoseconds() const override;
};

}  // namespace Platform

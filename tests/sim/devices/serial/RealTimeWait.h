#pragma once

#include <chrono>
#include <thread>

namespace SimDevices {

// Polls the condition for real, every millisecond, for at most timeoutMs: a
// simulated device's serving thread takes real time whatever the platform
// clock says.
template <typename Condition>
bool WaitInRealTime(Condition condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace SimDevices

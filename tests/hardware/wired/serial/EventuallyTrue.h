#pragma once

#include <chrono>
#include <thread>

namespace SerialTestSupport {

// Polls the condition for real, for up to two seconds: what a receive or
// driver thread does with bytes on a line takes real time, however the
// platform clock stands.
template <typename Condition>
bool EventuallyTrue(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace SerialTestSupport

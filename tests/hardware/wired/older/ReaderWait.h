#pragma once

#include <chrono>
#include <thread>

namespace OlderTestSupport {

// Waits, up to 5 s of real time, until a reader thread has made the
// condition true; the condition may take what it looks at. True once it
// held.
template <class Condition>
bool Eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::yield();
    }
}

}  // namespace OlderTestSupport

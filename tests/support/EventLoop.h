#pragma once

#include <functional>

namespace TestSupport {

// Runs the calling thread's event loop until the condition holds or the time
// is up; answers the condition's last value.
bool ProcessEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the calling thread's event loop for a fixed time.
void ProcessEventsFor(int milliseconds);

// Runs the work on a thread of its own while the calling thread's event loop
// runs (serving, say, a loopback server of that thread), and waits for the
// work to end however long it takes; false when it took longer than the time.
bool RunBesideEventLoop(const std::function<void()>& work, int timeoutMs = 10000);

}  // namespace TestSupport

#pragma once

#include <functional>

namespace TestSupport {

// Runs the calling thread's event loop until the condition holds or the time
// is up; answers the condition's last value.
bool ProcessEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the calling thread's event loop for a fixed time.
void ProcessEventsFor(int milliseconds);

}  // namespace TestSupport

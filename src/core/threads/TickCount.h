#pragma once

#include <cstdint>

// Milliseconds from the system's monotonic clock, in 64 bits so the count
// never wraps.
std::int64_t GetTickCountMs();

// Blocks the calling thread; nothing for a negative time.
void SleepMs(int milliseconds);

#pragma once

#include <ctime>

namespace BenchData {

// The processor time of the calling thread, in milliseconds: on a busy
// machine it still measures the work, where the wall clock also counts the
// waits for a processor.
inline double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace BenchData

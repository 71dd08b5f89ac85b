/*
 * Keeps the last requested flags and a request count in two process-wide atomics, so threads may
 * set, read or reset them without a lock.
 */
#include "platform/power/ExecutionState.h"

#include <atomic>

namespace Platform {

namespace {
std::atomic<unsigned> g_recordedExecutionState{0};
std::atomic<int> g_executionStateRequests{0};
}  // namespace

void SetThreadExecutionState(unsigned flags)
{
    g_recordedExecutionState.store(flags);
    // Counts a repeat of the same flags too.
    ++g_executionStateRequests;
}

unsigned GetRecordedExecutionState()
{
    return g_recordedExecutionState.load();
}

int GetExecutionStateRequestCount()
{
    return g_executionStateRequests.load();
}

void ResetRecordedExecutionState()
{
    g_recordedExecutionState.store(0);
    g_executionStateRequests.store(0);
}

}  // namespace Platform

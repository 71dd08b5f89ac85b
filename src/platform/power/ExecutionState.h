#pragma once

namespace Platform {

// Stands in for the desktop's execution-state request, through which a
// program keeps the computer (and its display) from sleeping while it
// samples. Nothing here asks the operating system: the request is recorded,
// so that the program's behaviour can be read back.
namespace ExecutionState {
constexpr unsigned Continuous = 0x80000000u;
constexpr unsigned SystemRequired = 0x00000001u;
constexpr unsigned DisplayRequired = 0x00000002u;
}  // namespace ExecutionState

// Records the flags as the process's current request, replacing the last
// one; Continuous alone releases an earlier request.
void SetThreadExecutionState(unsigned flags);

// The flags of the last request; 0 before any.
unsigned GetRecordedExecutionState();

// How many requests were made since the last reset.
int GetExecutionStateRequestCount();

// Forgets every request (tests start from here).
void ResetRecordedExecutionState();

}  // namespace Platform

#pragma once

#include "core/threads/IProgressTaskListener.h"

// The progress of one long operation, reported to the one process-wide
// listener. Without a listener the reports go nowhere. A cancel asked for
// (from any thread, e.g. the page's cancel button) reaches the operation as a
// ProgressCancelException thrown by its next Begin, Step or End; a new task
// starts uncancelled.
struct ProgressTask {
    int steps = 0;  // planned number of steps
    int done = 0;   // steps reported so far

    explicit ProgressTask(int plannedSteps);

    void Begin() const;
    void End() const;
    // Counts one step done, then reports the progress.
    void Step();

    // Cancels the task that runs now; the cancel is used up by the throw.
    static void Cancel();

    // Registers the process-wide listener (null removes it). The listener
    // must stay alive until it is removed.
    static void SetListener(IProgressTaskListener* listener);
    // Removes the listener only while it is the one registered, so that a
    // listener going away never withdraws its successor.
    static void WithdrawListener(IProgressTaskListener* listener);
    static IProgressTaskListener* GetListener();
};

#pragma once

#include "core/threads/IProgressTaskListener.h"

// The progress of one long operation, reported to the one process-wide
// listener. Without a listener the reports go nowhere.
struct ProgressTask {
    int steps = 0;  // planned number of steps
    int done = 0;   // steps reported so far

    explicit ProgressTask(int plannedSteps);

    void Begin() const;
    void End() const;
    // Counts one step done, then reports the progress.
    void Step();

    // Registers the process-wide listener (null removes it). The listener
    // must stay alive until it is removed.
    static void SetListener(IProgressTaskListener* listener);
};

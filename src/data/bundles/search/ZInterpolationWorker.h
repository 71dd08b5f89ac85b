#pragma once

#include "core/threads/ZGuardedCompletionCallback.h"
#include "data/bundles/search/ZInterpolationRecords.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// Scans unsorted independent data for the interpolation controller, one
// request per work item on the controller's queue thread, and posts each
// answer back through the completion callback. Every request carries the
// number the worker gave it; a newer number makes older requests stale: a
// running scan ends at its next block check and delivers nothing, a queued
// one never starts.
class ZInterpolationWorker {
public:
    using Completion = ZThreadCompletionCallback<InterpolationThreadCompletionArgs&>;

    ZInterpolationWorker() = default;
    // Waits until the scan that is running, if any, has ended; make every
    // request stale first, so that it ends at its next block check.
    ~ZInterpolationWorker();
    ZInterpolationWorker(const ZInterpolationWorker&) = delete;
    ZInterpolationWorker& operator=(const ZInterpolationWorker&) = delete;

    // Installs the callback (null deletes it) under the callback mutex; once
    // deleted, nothing more is delivered.
    void SetCompletion(std::unique_ptr<Completion> completion) { m_completion.Reset(std::move(completion)); }

    // Makes every earlier request stale and answers the number of the next.
    std::uint64_t NextRequest();
    // Blocks until no scan is running; with every request stale beforehand,
    // the inputs are then no longer read.
    void WaitUntilIdle();
    bool IsScanning() const;

    // Runs on the queue thread.
    void Interpolate(const InterpolationParameters& request, std::uint64_t number);

private:
    bool IsCurrent(std::uint64_t number) const;
    void EndScan();

    ZGuardedCompletionCallback<InterpolationThreadCompletionArgs&> m_completion;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    // Guarded by m_mutex.
    std::uint64_t m_current = 0;
    bool m_scanning = false;
};

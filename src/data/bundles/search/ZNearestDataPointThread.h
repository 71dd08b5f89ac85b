#pragma once

#include "core/threads/ZGuardedCompletionCallback.h"
#include "data/bundles/search/ZNearestPointRecords.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace ZData {
class IDataBundle;
}

// The worker of a nearest-point finder: on every request it reads the
// bundle's aligned points in chunks, pausing after each, keeps the point
// nearest (by weighted squared distance) to the target and reports it. Every
// field below is read and written under FieldLock, one access per hold, so a
// search can be steered or stopped between any two points.
//
// Kinds that search other points (the histogram's bars) override Search and
// report with Report; their destructor must call StopThread first, since the
// thread calls Search.
class ZNearestDataPointThread {
public:
    using Completion = ZThreadCompletionCallback<NearestDataPointFoundArgs&>;

    // Points read per chunk, and the pause after each chunk by default.
    static constexpr unsigned ChunkRows = 10000;
    static constexpr int DefaultChunkPauseMs = 10;

    ZNearestDataPointThread() = default;
    // Ends the thread and waits for it without a time limit.
    virtual ~ZNearestDataPointThread();
    ZNearestDataPointThread(const ZNearestDataPointThread&) = delete;
    ZNearestDataPointThread& operator=(const ZNearestDataPointThread&) = delete;

    // Starts the thread; once.
    void Start();
    // Installs the callback (null deletes it) under the completion mutex.
    void SetCompletion(std::unique_ptr<Completion> completion) { m_completion.Reset(std::move(completion)); }

    virtual void SetBundle(ZData::IDataBundle* bundle);
    // The bundle's aligned row count, taken on the bundle's thread before a
    // request: the count is the bundle's own field, written while it aligns.
    void SetAlignedCount(int count);
    // Takes the request and wakes the thread; a request made while a search
    // runs steers the points not yet examined and is searched again in full.
    virtual void StartSearch(double targetX, double targetY, double weightX, double weightY, bool searchDisabled);
    // Ends the running search without a report; later requests are served.
    virtual void CancelSearch();
    // Ends the running search with a found-false report.
    virtual void SetCancelRequested(bool requested);

    ZData::IDataBundle* GetBundle() const;
    int GetAlignedCount() const;
    double GetTargetX() const;
    double GetTargetY() const;
    double GetWeightX() const;
    double GetWeightY() const;
    int GetResultIndex() const;
    double GetResultX() const;
    double GetResultY() const;
    bool GetSearchDisabled() const;
    bool GetCancelRequested() const;
    bool GetQuitRequested() const;
    bool GetRestartRequested() const;

    // The pause after each chunk; a named setting so a benchmark can compare.
    void SetChunkPauseMs(int milliseconds) { m_chunkPauseMs = milliseconds; }
    int GetChunkPauseMs() const { return m_chunkPauseMs.load(); }

protected:
    void SetRequest(double targetX, double targetY, double weightX, double weightY);
    void SetResult(int index, double x, double y);
    void SetSearchDisabled(bool disabled);
    void SetQuitRequested(bool requested);
    void SetRestartRequested(bool requested);
    // The search in progress should end silently.
    bool ShouldEndSilently() const { return GetQuitRequested() || GetRestartRequested(); }
    // (weight x * (target x - x))^2 + (weight y * (target y - y))^2.
    double WeightedDistance(double x, double y) const;
    void PauseAfterChunk() const;
    // Ends the thread and waits for it; safe to call more than once.
    void StopThread();
    void Wake();
    // One search of the bundle; runs on the worker thread.
    virtual void Search();
    // Posts a report when a callback is installed.
    void Report(NearestDataPointFoundArgs& report) { m_completion.Invoke(report); }
    // A found-false report with the stored point.
    NearestDataPointFoundArgs StoredPointReport() const;

private:
    void Run();
    bool WaitForRequest();

    ZGuardedCompletionCallback<NearestDataPointFoundArgs&> m_completion;
    std::mutex m_waitMutex;
    std::condition_variable m_wakeCondition;
    // Guarded by m_waitMutex: a wake given while the thread was searching is
    // kept until it waits again, and so is the first one.
    bool m_wakePending = false;
    bool m_exitRequested = false;

    mutable std::shared_mutex m_fieldLock;
    bool m_quitRequested = false;
    bool m_restartRequested = false;
    ZData::IDataBundle* m_bundle = nullptr;
    int m_alignedCount = 0;
    double m_targetX = 0.0;
    double m_targetY = 0.0;
    double m_weightX = 0.0;
    double m_weightY = 0.0;
    int m_resultIndex = 0;
    double m_resultX = 0.0;
    double m_resultY = 0.0;
    bool m_searchDisabled = false;
    bool m_cancelRequested = false;

    std::atomic<int> m_chunkPauseMs{DefaultChunkPauseMs};
    std::thread m_thread;
};

#pragma once

#include "core/threads/ICallbackWithOutput.h"
#include "core/threads/ZThreadCompletionArgs.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ZData {
class IDataRead;
}

class ZDataBundle;
class ZSelectionManager;

// The worker of one selection set that turns a two-dimensional value box
// (a value range on an X and one on a Y input) into the runs of consecutive
// rows whose points lie inside it. It scans in blocks, never holding its
// mutex across a read, and hands the runs back to the thread that made it,
// where OnUpdateComplete stores them as internal row selections. A new box
// aborts the running scan at the next point.
class ZSelectionThread {
public:
    // Rows read per block; runs never cross a block.
    static constexpr unsigned BlockSize = 10000;

    class ZUpdateSelectionArgs : public ZThreadCompletionArgs {
    public:
        ZSelection xSelection;
        ZSelection ySelection;
        ZSelectionSummary summary;
    };
    using Completion = ICallbackWithOutput<ZUpdateSelectionArgs&>;

    // Results reach OnUpdateComplete on the calling thread's queue. The
    // manager holds the sets; it outlives the worker.
    explicit ZSelectionThread(ZSelectionManager& manager);
    // Stops the thread and waits until it has ended.
    ~ZSelectionThread();
    ZSelectionThread(const ZSelectionThread&) = delete;
    ZSelectionThread& operator=(const ZSelectionThread&) = delete;

    // Where results go instead; for owners that deliver them themselves.
    void SetCompletion(std::unique_ptr<Completion> completion);

    // Takes the box and its inputs (not owned; they must outlive the scan or
    // the owner stops the worker first) and starts or wakes the thread.
    void StartUpdate(const ZSelection& xSelection, const ZSelection& ySelection, ZData::IDataRead* xInput,
                     ZData::IDataRead* yInput);
    // Asks the thread to end, waits until it has, and drops the results.
    // Always true: the wait has no time limit, so nothing the thread reads is
    // freed while it runs.
    bool Stop();
    bool IsRunning() const { return m_running.load(); }
    // Whether the input is one of the two the box is scanned on.
    bool Reads(const ZData::IDataRead* input) const;

    // A copy of the X (true) or Y selection of the box being computed.
    ZSelection GetSelection(bool x) const;
    // A copy of the runs of the last scan.
    std::vector<ZSelection> GetResults() const;

    // On the thread that made the worker: drops a stale result (and scans
    // again), otherwise stores the runs in the X and Y sets of the owner
    // bundle and updates both main selections.
    void OnUpdateComplete(ZUpdateSelectionArgs& args);

private:
    struct Scan {
        qint32 pointCount = 0;
        quint32 startIndex = 0;
        quint32 endIndex = 0;
        ZDataValue startX, startY, endX, endY;
        quint32 lowestRow = ZSelection::NoIndex;
        quint32 highestRow = 0;
    };

    void Run();
    // One scan of the current box; publishes only when it completes.
    void Update();
    // False when the scan was interrupted or a read failed or gave nothing.
    bool ScanBlocks(ZData::IDataRead& xInput, ZData::IDataRead& yInput, const ZSelection& x, const ZSelection& y,
                    const ZDataToken& runToken, Scan& scan);
    void AppendRun(const ZSelection& y, const ZDataToken& runToken, quint32 first, quint32 last, bool excluded);
    // The point in the middle of the runs; the default one for two points
    // or fewer.
    void FindAnchorPoint(qint32 count, qint32& index, ZDataValue& x, ZDataValue& y) const;
    bool Interrupted() const { return m_stopRequested.load() || m_rerunRequested.load(); }
    void Publish(const Scan& scan);
    // Replaces the set's selections with the main one and the runs, in the
    // numbering of the bundle input that matches the main selection.
    void StoreRuns(const ZDataBundle& bundle, ZSelection& main, const QUuid& setId, bool xSide);

    ZSelectionManager& m_manager;
    ZSelection m_xSelection;
    ZSelection m_ySelection;
    ZData::IDataRead* m_xInput = nullptr;
    ZData::IDataRead* m_yInput = nullptr;
    ZDataToken m_yRunToken;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // Written under m_mutex, read without it before every point.
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_rerunRequested{false};
    std::atomic<bool> m_running{false};
    std::vector<ZSelection> m_results;
    std::mutex m_completionMutex;
    std::unique_ptr<Completion> m_completion;
    std::thread m_thread;
};

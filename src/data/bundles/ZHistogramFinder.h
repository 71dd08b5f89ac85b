#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/threads/ZGuardedCompletionCallback.h"
#include "core/threads/ZThreadCompletionArgs.h"
#include "data/bundles/ZNearestPointRecords.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ZData {

class IDataBundle;
class IDataBundleHistogram;
class ZBundleDataChangedEventArgs;

}  // namespace ZData

// The bars one search looks at, copied on the histogram's thread when the
// search is asked for, so that the worker never reads what a binning
// rewrites.
struct ZHistogramBars {
    // The bar middles (x) and their heights.
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    // In stacked mode with points at bar tops, the tops; else empty.
    QVector<ZDataValue> topXs;
    QVector<ZDataValue> topYs;
    // Count per bin.
    std::vector<int> counts;
    bool stacked = false;
};

// What the worker hands back to the asking thread.
class ZHistogramFinderReport : public ZThreadCompletionArgs {
public:
    int index = 0;
    double x = 0.0;
    double y = 0.0;
    bool found = false;
    // The point is a bar middle in stacked mode: y becomes the bin's count.
    bool useBinCount = false;
};

// Finds the bar point of a histogram nearest a target by weighted squared
// distance, on a worker thread of its own, and raises NearestPointResult on
// the thread that asked. A newer request replaces the one being served (no
// report for the old one); a cancel, or the bundle dropping or realigning
// its rows (reasons 4 and 8), ends the running search with a found-false
// report and leaves the worker ready for the next request. Ties keep the
// lower row; bins with count 0 give no middle point in stacked mode.
class ZHistogramFinder : public ZEventHandlerHost {
public:
    // Rows looked at between two pauses.
    static constexpr int ChunkRows = 10000;
    // The pause after each chunk, so that a long search yields the processor.
    static constexpr std::chrono::milliseconds DefaultChunkPause{10};

    ZEvent<ZHistogramFinder&, ZData::ZFindNearestPointEventArgs&> NearestPointResult;

    ZHistogramFinder();
    // No result is delivered afterwards; waits for the worker to end.
    ~ZHistogramFinder() override;
    ZHistogramFinder(const ZHistogramFinder&) = delete;
    ZHistogramFinder& operator=(const ZHistogramFinder&) = delete;

    // The histogram the results describe; subscribes to its data changes.
    void SetBundle(ZData::IDataBundleHistogram* bundle);
    // Starts a search over the bars (made and started with the first one).
    void FindNearestPoint(double targetX, double targetY, double weightX, double weightY, bool searchDisabled,
                          ZHistogramBars bars);
    // Ends the running search with a found-false report; later requests are
    // served.
    void CancelSearch();
    void SetChunkPause(std::chrono::milliseconds pause) { m_chunkPause = pause; }
    bool HasWorker() const { return m_worker.joinable(); }

private:
    struct Request {
        double targetX = 0.0;
        double targetY = 0.0;
        double weightX = 0.0;
        double weightY = 0.0;
        bool disabled = false;
        std::shared_ptr<const ZHistogramBars> bars;
    };
    // What a search ended with.
    enum class Ending { Completed, Cancelled, Superseded };

    void OnBundleDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    void OnSearchResult(ZHistogramFinderReport report);
    void Run();
    Ending Search(const Request& request, ZHistogramFinderReport& report);
    // Sleeps for the pause; false when the search must end now.
    bool Pause();
    bool ShouldStop() const { return m_quit || m_pending; }
    void Post(const ZHistogramFinderReport& report);

    ZData::IDataBundleHistogram* m_bundle = nullptr;
    ZData::IDataBundle* m_subscribedBundle = nullptr;
    ZGuardedCompletionCallback<ZHistogramFinderReport> m_completion;
    // Atomic: it may be changed while the worker pauses.
    std::atomic<std::chrono::milliseconds> m_chunkPause{DefaultChunkPause};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex.
    Request m_request;
    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_cancel{false};
    // The worker's own: the last best point, reported by every report.
    ZHistogramFinderReport m_result;
    std::thread m_worker;
};

#pragma once

#include "data/bundles/search/ZHistogramFinderThread.h"
#include "data/bundles/search/ZNearestDataPoint.h"

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

// The nearest-point finder of a histogram: the shared finder, served by a
// worker that searches a copy of the bars taken, on the asking thread, from
// the bars source at every request. As with every kind, a cancel, or the
// bundle dropping or realigning its rows (reasons 4 and 8), ends the running
// search with a found-false report and leaves the worker ready for the next
// request; unlike the plain finder's, a cancel is reported too.
class ZHistogramFinder : public ZNearestDataPoint {
public:
    using BarsSource = std::function<ZHistogramBars()>;

    static constexpr std::chrono::milliseconds DefaultChunkPause{ZNearestDataPointThread::DefaultChunkPauseMs};

    // The source is asked on the requesting thread; null searches no bars.
    explicit ZHistogramFinder(BarsSource bars) : m_bars(std::move(bars)) {}

    void FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                          bool searchDisabled) override;
    void CancelSearch() override;
    // The pause after each chunk of bars, for the worker there is and the
    // one made later.
    void SetChunkPause(std::chrono::milliseconds pause);

protected:
    std::unique_ptr<ZNearestDataPointThread> MakeWorker() override;

private:
    BarsSource m_bars;
    std::chrono::milliseconds m_chunkPause = DefaultChunkPause;
};

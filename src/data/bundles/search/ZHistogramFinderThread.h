#pragma once

#include "data/bundles/search/ZNearestDataPointThread.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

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

// The nearest-point worker of a histogram: it searches the bars it was last
// given instead of the bundle's aligned points. A newer request ends the
// search being served without a report. Ties keep the lower row; bins with
// count 0 give no middle point in stacked mode, and a middle point found in
// stacked mode is reported with the bin's count as y.
class ZHistogramFinderThread : public ZNearestDataPointThread {
public:
    ZHistogramFinderThread() = default;
    // Ends the thread before the bars go, since it reads them.
    ~ZHistogramFinderThread() override;

    // The bars the next request searches; set before StartSearch.
    void SetBars(ZHistogramBars bars);
    void StartSearch(double targetX, double targetY, double weightX, double weightY, bool searchDisabled) override;

protected:
    void Search() override;

private:
    std::shared_ptr<const ZHistogramBars> GetBars() const;

    mutable std::mutex m_barsMutex;
    // Guarded by m_barsMutex; a running search keeps its own reference.
    std::shared_ptr<const ZHistogramBars> m_bars;
    // Counts the requests, so a search learns that a newer one came.
    std::atomic<std::uint64_t> m_requestNumber{0};
};

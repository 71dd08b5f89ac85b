/*
 * Searches a snapshot of histogram bars for the point nearest a target, on a worker thread. The
 * asking side stores bars and then raises the request number; the search notes that number, takes
 * the snapshot and tests middles and tops row by row. A changed number ends it silently, a cancel
 * ends it with a report, and otherwise the best point is reported after the last row.
 */
#include "data/bundles/search/ZHistogramFinderThread.h"

#include <algorithm>
#include <limits>
#include <utility>

ZHistogramFinderThread::~ZHistogramFinderThread()
{
    StopThread();
}

void ZHistogramFinderThread::SetBars(ZHistogramBars bars)
{
    auto copy = std::make_shared<const ZHistogramBars>(std::move(bars));
    std::scoped_lock lock(m_barsMutex);
    m_bars = std::move(copy);
}

std::shared_ptr<const ZHistogramBars> ZHistogramFinderThread::GetBars() const
{
    std::scoped_lock lock(m_barsMutex);
    return m_bars;
}

void ZHistogramFinderThread::StartSearch(double targetX, double targetY, double weightX, double weightY,
                                         bool searchDisabled)
{
    ++m_requestNumber;
    ZNearestDataPointThread::StartSearch(targetX, targetY, weightX, weightY, searchDisabled);
}

void ZHistogramFinderThread::Search()
{
    // The number is read before the bars: if a request slips in between, new bars meet an old
    // number and the search drops out. The other order could report old bars under the new number.
    const std::uint64_t request = m_requestNumber.load();
    const std::shared_ptr<const ZHistogramBars> held = GetBars();
    if (held == nullptr || GetSearchDisabled() || ShouldEndSilently())
        return;
    const ZHistogramBars& bars = *held;
    double best = std::numeric_limits<double>::max();
    bool found = false;
    bool fromTop = false;
    const auto test = [&](const ZDataValue& x, const ZDataValue& y, int row, bool top) {
        const double distance = WeightedDistance(x.ToDouble(), y.ToDouble());
        // Strictly better only: on equal distances the lower row stays; a
        // NaN distance never wins.
        if (best > distance) {
            best = distance;
            SetResult(row, x.ToDouble(), y.ToDouble());
            found = true;
            fromTop = top;
        }
    };
    const int rows = std::max(bars.xs.size(), bars.topXs.size());
    const int chunk = static_cast<int>(ChunkRows);
    for (int first = 0; first < rows; first += chunk) {
        const int end = std::min(rows, first + chunk);
        for (int row = first; row < end; ++row) {
            // Tested before the cancel flag, so a superseded search reports nothing even when a
            // cancel is set as well.
            if (ShouldEndSilently() || m_requestNumber.load() != request)
                return;
            if (GetCancelRequested()) {
                NearestDataPointFoundArgs report = StoredPointReport();
                Report(report);
                return;
            }
            const bool emptyBin = row < static_cast<int>(bars.counts.size()) && bars.counts[row] == 0;
            if (row < bars.xs.size() && row < bars.ys.size() && !(bars.stacked && emptyBin))
                test(bars.xs[row], bars.ys[row], row, false);
            if (row < bars.topXs.size() && row < bars.topYs.size())
                test(bars.topXs[row], bars.topYs[row], row, true);
        }
        PauseAfterChunk();
    }
    // The last chunk is followed by a pause too, so a newer request may have come since the last
    // row.
    if (ShouldEndSilently() || m_requestNumber.load() != request)
        return;
    NearestDataPointFoundArgs report = StoredPointReport();
    report.found = found;
    // Only the reported y changes: if the middle of row 2 wins and counts[2] is 7, y is 7 whatever
    // ys[2] holds.
    if (found && bars.stacked && !fromTop && report.index < static_cast<int>(bars.counts.size()))
        report.y = bars.counts[report.index];
    Report(report);
}

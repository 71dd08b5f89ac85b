/*
 * Searches a copied set of histogram bars for the point nearest a target on a worker thread.
 * FindNearestPoint stores a request under the mutex and wakes Run, which takes it, calls Search
 * and posts the report; OnSearchResult then raises the event. One request slot is shared by both
 * sides, so a newer request overwrites one not yet taken and ends one being served. Quit and
 * pending stop a search silently, while cancel still produces a report.
 */
#include "data/bundles/ZHistogramFinder.h"

#include "core/events/ZDelegate.h"
#include "core/threads/ZCallbackWithOutput1.h"
#include "core/threads/ZThreadCompletionCallback.h"
#include "data/bundles/IDataBundleHistogram.h"
#include "data/bundles/ZBundleEventArgs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using DataChangedDelegate =
    ZTwoArgDelegate<ZHistogramFinder, ZHistogramFinder, ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&>;

// The root is left out because it would not change which point is nearest. With weights 2 and 1,
// target (5, 1) and point (3, 4), dx is 4 and dy is -3, giving 25.
double Distance(const ZDataValue& x, const ZDataValue& y, double targetX, double targetY, double weightX,
                double weightY)
{
    const double dx = weightX * (targetX - x.ToDouble());
    const double dy = weightY * (targetY - y.ToDouble());
    return dx * dx + dy * dy;
}

}  // namespace

ZHistogramFinder::ZHistogramFinder() = default;

ZHistogramFinder::~ZHistogramFinder()
{
    // The callback goes first, so a search still running delivers nothing.
    m_completion.Reset();
    if (m_subscribedBundle != nullptr)
        m_subscribedBundle->DataChanged.RemoveHandler(DataChangedDelegate(this, &ZHistogramFinder::OnBundleDataChanged));
    {
        // Set under the mutex so that the worker cannot test its wait condition, miss the flag and
        // then sleep through the notify.
        std::scoped_lock lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    // Nothing the worker reads is freed before it has ended.
    if (m_worker.joinable())
        m_worker.join();
}

// Moves the subscription only when the bundle really changes, so setting the same one again does
// not add a second handler. Null just unsubscribes.
void ZHistogramFinder::SetBundle(ZData::IDataBundleHistogram* bundle)
{
    ZData::IDataBundle* face = bundle;
    if (face != m_subscribedBundle) {
        if (m_subscribedBundle != nullptr)
            m_subscribedBundle->DataChanged.RemoveHandler(
                DataChangedDelegate(this, &ZHistogramFinder::OnBundleDataChanged));
        if (face != nullptr)
            face->DataChanged.AddHandler(DataChangedDelegate(this, &ZHistogramFinder::OnBundleDataChanged));
        m_subscribedBundle = face;
    }
    m_bundle = bundle;
}

void ZHistogramFinder::FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                                        bool searchDisabled, ZHistogramBars bars)
{
    // The callback is in place before the thread starts, so the worker always has somewhere to
    // post.
    if (!m_worker.joinable()) {
        using Target = ZCallbackWithOutput1<ZHistogramFinder, ZHistogramFinder, ZHistogramFinderReport>;
        m_completion.Reset(std::make_unique<ZThreadCompletionCallback<ZHistogramFinderReport>>(
            std::make_unique<Target>(this, &ZHistogramFinder::OnSearchResult), false));
        m_worker = std::thread(&ZHistogramFinder::Run, this);
    }
    {
        std::scoped_lock lock(m_mutex);
        // The bars sit behind a shared pointer to const, so the worker's copy of the request
        // shares them instead of copying the vectors.
        m_request = Request{targetX, targetY, weightX, weightY, searchDisabled,
                            std::make_shared<const ZHistogramBars>(std::move(bars))};
        // Cleared before pending is set, so a cancel meant for an earlier search does not end this
        // one.
        m_cancel = false;
        // Kept until the worker takes it, so a wake given while it searches
        // (or before it first waits) is not lost.
        m_pending = true;
    }
    m_wake.notify_all();
}

// Only sets a flag, which Search reads at its next row. It stays set until the next
// FindNearestPoint clears it.
void ZHistogramFinder::CancelSearch()
{
    m_cancel = true;
    m_wake.notify_all();
}

void ZHistogramFinder::OnBundleDataChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs& args)
{
    // Other reasons, such as RowsAligned (1) and PassedThrough (3), leave the search running.
    if (args.Reason == ZData::ZBundleDataChangedEventArgs::RowsDropped ||
        args.Reason == ZData::ZBundleDataChangedEventArgs::RowsAlignedInBurst)
        CancelSearch();
}

void ZHistogramFinder::Run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_pending; });
            // Quit is tested before the request is taken, so a request still waiting at
            // destruction is dropped.
            if (m_quit)
                return;
            request = m_request;
            m_pending = false;
        }
        // A disabled request gives no report, yet it has already ended the search before it by
        // being pending.
        if (request.disabled)
            continue;
        ZHistogramFinderReport report;
        if (Search(request, report) != Ending::Superseded)
            Post(report);
    }
}

ZHistogramFinder::Ending ZHistogramFinder::Search(const Request& request, ZHistogramFinderReport& report)
{
    const ZHistogramBars& bars = *request.bars;
    double best = std::numeric_limits<double>::max();
    bool found = false;
    bool fromTop = false;
    // The longer of the two lists sets the range; the size checks in the loop skip whichever list
    // has run out.
    const int rows = std::max(static_cast<int>(bars.xs.size()), static_cast<int>(bars.topXs.size()));
    const auto test = [&](const ZDataValue& x, const ZDataValue& y, int row, bool top) {
        const double d = Distance(x, y, request.targetX, request.targetY, request.weightX, request.weightY);
        // Strictly better only: on equal distances the lower row stays; a
        // NaN distance never wins.
        if (best > d) {
            best = d;
            m_result.index = row;
            m_result.x = x.ToDouble();
            m_result.y = y.ToDouble();
            found = true;
            fromTop = top;
        }
    };
    // With 25000 rows the chunks are 0 to 9999, 10000 to 19999 and 20000 to 24999.
    for (int first = 0; first < rows; first += ChunkRows) {
        const int end = std::min(rows, first + ChunkRows);
        for (int row = first; row < end; ++row) {
            // Tested before cancel, so a replaced search ends without a report even if it was
            // cancelled too.
            if (ShouldStop())
                return Ending::Superseded;
            if (m_cancel) {
                // Carries the last best point, possibly from an earlier search, since m_result is
                // not reset between searches; found is what tells the receiver whether to use it.
                report = m_result;
                report.found = false;
                report.useBinCount = false;
                return Ending::Cancelled;
            }
            // Rows beyond the counts are not treated as empty.
            const bool emptyBin = row < static_cast<int>(bars.counts.size()) && bars.counts[row] == 0;
            // The middle is tested before the top of the same row, so on equal distances the
            // middle wins.
            if (row < bars.xs.size() && row < bars.ys.size() && !(bars.stacked && emptyBin))
                test(bars.xs[row], bars.ys[row], row, false);
            if (row < bars.topXs.size() && row < bars.topYs.size())
                test(bars.topXs[row], bars.topYs[row], row, true);
        }
        // Runs after the last chunk as well, so even a short search waits once before reporting
        // and can still be superseded.
        if (!Pause())
            return Ending::Superseded;
    }
    report = m_result;
    report.found = found;
    // A bar top keeps its own y; only a middle in stacked mode has it replaced on delivery.
    report.useBinCount = found && bars.stacked && !fromTop;
    return Ending::Completed;
}

bool ZHistogramFinder::Pause()
{
    std::unique_lock lock(m_mutex);
    // wait_for gives the condition's value, so true means stop and is negated here; a pause that
    // runs out gives true.
    return !m_wake.wait_for(lock, m_chunkPause.load(), [this] { return ShouldStop(); });
}

void ZHistogramFinder::Post(const ZHistogramFinderReport& report)
{
    m_completion.Invoke(report);
}

void ZHistogramFinder::OnSearchResult(ZHistogramFinderReport report)
{
    ZData::ZFindNearestPointEventArgs args;
    args.index = report.index;
    args.x = report.x;
    args.y = report.y;
    args.found = report.found;
    // The count is read from the bundle at delivery, not from the copied bars. Without a bundle
    // the bar's own y stays.
    if (report.useBinCount && m_bundle != nullptr) {
        ZDataValue x;
        ZDataValue count;
        m_bundle->GetBinPoint(static_cast<unsigned>(report.index), x, count);
        args.y = count.ToDouble();
    }
    NearestPointResult.Raise(*this, args);
}

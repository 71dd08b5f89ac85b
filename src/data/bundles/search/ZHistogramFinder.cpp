/*
 * Hands each nearest-point request to a worker thread together with a fresh copy of the bars, and
 * passes cancels and pauses on to that worker once there is one.
 */
#include "data/bundles/search/ZHistogramFinder.h"

void ZHistogramFinder::FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                                        bool searchDisabled)
{
    // The worker must exist before the cast below, and get its bars before the base call, or it
    // could search the previous ones.
    EnsureWorker();
    // Made by MakeWorker below.
    static_cast<ZHistogramFinderThread*>(GetWorker())->SetBars(m_bars ? m_bars() : ZHistogramBars());
    ZNearestDataPoint::FindNearestPoint(targetX, targetY, weightX, weightY, searchDisabled);
}

void ZHistogramFinder::CancelSearch()
{
    if (GetWorker() != nullptr)
        GetWorker()->SetCancelRequested(true);
}

void ZHistogramFinder::SetChunkPause(std::chrono::milliseconds pause)
{
    m_chunkPause = pause;
    if (GetWorker() != nullptr)
        GetWorker()->SetChunkPauseMs(static_cast<int>(pause.count()));
}

std::unique_ptr<ZNearestDataPointThread> ZHistogramFinder::MakeWorker()
{
    auto worker = std::make_unique<ZHistogramFinderThread>();
    worker->SetChunkPauseMs(static_cast<int>(m_chunkPause.count()));
    return worker;
}

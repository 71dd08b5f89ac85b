#include "data/bundles/search/ZNearestDataPointThread.h"

#include "core/support/NumberHelpers.h"
#include "core/threads/TickCount.h"
#include "data/bundles/base/BundleShared.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Tolerance = 1e-9;
constexpr double Largest = std::numeric_limits<double>::max();

// One read or one write of a field under the lock, never across calls.
template <typename T>
T ReadShared(std::shared_mutex& lock, const T& field)
{
    std::shared_lock hold(lock);
    return field;
}

template <typename T>
void WriteExclusive(std::shared_mutex& lock, T& field, T value)
{
    std::unique_lock hold(lock);
    field = value;
}

}  // namespace

ZNearestDataPointThread::~ZNearestDataPointThread()
{
    StopThread();
    m_completion.Reset();
}

void ZNearestDataPointThread::Start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

void ZNearestDataPointThread::StopThread()
{
    SetQuitRequested(true);
    {
        std::scoped_lock lock(m_waitMutex);
        m_exitRequested = true;
    }
    m_wakeCondition.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ZNearestDataPointThread::SetBundle(ZData::IDataBundle* bundle)
{
    WriteExclusive(m_fieldLock, m_bundle, bundle);
}

void ZNearestDataPointThread::SetAlignedCount(int count)
{
    WriteExclusive(m_fieldLock, m_alignedCount, count);
}

void ZNearestDataPointThread::StartSearch(double targetX, double targetY, double weightX, double weightY,
                                          bool searchDisabled)
{
    SetSearchDisabled(searchDisabled);
    SetRequest(targetX, targetY, weightX, weightY);
    SetCancelRequested(false);
    SetQuitRequested(false);
    Wake();
}

void ZNearestDataPointThread::CancelSearch()
{
    SetQuitRequested(true);
}

void ZNearestDataPointThread::SetCancelRequested(bool requested)
{
    WriteExclusive(m_fieldLock, m_cancelRequested, requested);
}

ZData::IDataBundle* ZNearestDataPointThread::GetBundle() const { return ReadShared(m_fieldLock, m_bundle); }
int ZNearestDataPointThread::GetAlignedCount() const { return ReadShared(m_fieldLock, m_alignedCount); }
double ZNearestDataPointThread::GetTargetX() const { return ReadShared(m_fieldLock, m_targetX); }
double ZNearestDataPointThread::GetTargetY() const { return ReadShared(m_fieldLock, m_targetY); }
double ZNearestDataPointThread::GetWeightX() const { return ReadShared(m_fieldLock, m_weightX); }
double ZNearestDataPointThread::GetWeightY() const { return ReadShared(m_fieldLock, m_weightY); }
int ZNearestDataPointThread::GetResultIndex() const { return ReadShared(m_fieldLock, m_resultIndex); }
double ZNearestDataPointThread::GetResultX() const { return ReadShared(m_fieldLock, m_resultX); }
double ZNearestDataPointThread::GetResultY() const { return ReadShared(m_fieldLock, m_resultY); }
bool ZNearestDataPointThread::GetSearchDisabled() const { return ReadShared(m_fieldLock, m_searchDisabled); }
bool ZNearestDataPointThread::GetCancelRequested() const { return ReadShared(m_fieldLock, m_cancelRequested); }
bool ZNearestDataPointThread::GetQuitRequested() const { return ReadShared(m_fieldLock, m_quitRequested); }
bool ZNearestDataPointThread::GetRestartRequested() const { return ReadShared(m_fieldLock, m_restartRequested); }

void ZNearestDataPointThread::SetRequest(double targetX, double targetY, double weightX, double weightY)
{
    std::unique_lock hold(m_fieldLock);
    m_targetX = targetX;
    m_targetY = targetY;
    m_weightX = weightX;
    m_weightY = weightY;
}

void ZNearestDataPointThread::SetResult(int index, double x, double y)
{
    std::unique_lock hold(m_fieldLock);
    m_resultIndex = index;
    m_resultX = x;
    m_resultY = y;
}

void ZNearestDataPointThread::SetSearchDisabled(bool disabled)
{
    WriteExclusive(m_fieldLock, m_searchDisabled, disabled);
}

void ZNearestDataPointThread::SetQuitRequested(bool requested)
{
    WriteExclusive(m_fieldLock, m_quitRequested, requested);
}

void ZNearestDataPointThread::SetRestartRequested(bool requested)
{
    WriteExclusive(m_fieldLock, m_restartRequested, requested);
}

double ZNearestDataPointThread::WeightedDistance(double x, double y) const
{
    const double dx = GetWeightX() * (GetTargetX() - x);
    const double dy = GetWeightY() * (GetTargetY() - y);
    return dx * dx + dy * dy;
}

void ZNearestDataPointThread::PauseAfterChunk() const
{
    SleepMs(GetChunkPauseMs());
}

void ZNearestDataPointThread::Wake()
{
    {
        std::scoped_lock lock(m_waitMutex);
        m_wakePending = true;
    }
    m_wakeCondition.notify_all();
}

NearestDataPointFoundArgs ZNearestDataPointThread::StoredPointReport() const
{
    NearestDataPointFoundArgs report;
    report.index = GetResultIndex();
    report.x = GetResultX();
    report.y = GetResultY();
    return report;
}

bool ZNearestDataPointThread::WaitForRequest()
{
    std::unique_lock lock(m_waitMutex);
    m_wakeCondition.wait(lock, [this] { return m_wakePending || m_exitRequested; });
    m_wakePending = false;
    return !m_exitRequested;
}

void ZNearestDataPointThread::Run()
{
    while (WaitForRequest()) {
        for (;;) {
            if (GetBundle() != nullptr)
                Search();
            if (!GetRestartRequested())
                break;
            SetRestartRequested(false);
            PauseAfterChunk();
        }
    }
}

void ZNearestDataPointThread::Search()
{
    auto* bundle = dynamic_cast<ZData::IDataBundle2D*>(GetBundle());
    if (bundle == nullptr) {
        NearestDataPointFoundArgs report = StoredPointReport();
        Report(report);
        return;
    }
    int remaining = GetAlignedCount();
    if (remaining == -1 || GetSearchDisabled() || ShouldEndSilently())
        return;
    double best = Largest;
    double smallestX = Largest;
    double largestX = -Largest;
    bool found = false;
    unsigned first = 0;
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    while (remaining > 0) {
        if (ShouldEndSilently())
            return;
        unsigned count = std::min(static_cast<unsigned>(remaining), ChunkRows);
        if (bundle->GetPoints(first, count, xs, ys) != 0) {
            SetRestartRequested(true);
            return;
        }
        const unsigned readable = std::min<unsigned>(count, std::min(xs.size(), ys.size()));
        for (unsigned i = 0; i < count; ++i) {
            if (ShouldEndSilently())
                return;
            if (GetCancelRequested()) {
                NearestDataPointFoundArgs report = StoredPointReport();
                Report(report);
                return;
            }
            if (i >= readable)
                continue;
            const double x = xs[i].ToDouble();
            const double y = ys[i].ToDouble();
            // A NaN would compare above everything and end the tracking.
            if (!std::isnan(x) && CompareWithTolerance(x, smallestX, Tolerance) == -1)
                smallestX = x;
            if (!std::isnan(x) && CompareWithTolerance(x, largestX, Tolerance) == 1)
                largestX = x;
            if (IsExcluded(xs[i]) || IsExcluded(ys[i]))
                continue;
            // A NaN distance never compares below the best.
            const double distance = WeightedDistance(x, y);
            if (best > distance) {
                best = distance;
                SetResult(static_cast<int>(first + i), x, y);
                found = true;
            }
        }
        // A read that gave nothing would never end the search.
        if (count == 0)
            break;
        first += count;
        remaining -= static_cast<int>(count);
        PauseAfterChunk();
    }
    NearestDataPointFoundArgs report = StoredPointReport();
    report.found = found;
    report.hasSmallerIndependentValue =
        found && smallestX != Largest && CompareWithTolerance(smallestX, report.x, Tolerance) == -1;
    report.hasLargerIndependentValue =
        found && largestX != -Largest && CompareWithTolerance(largestX, report.x, Tolerance) == 1;
    Report(report);
}

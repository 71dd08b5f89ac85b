#include "data/bundles/search/ZNearestDataPoint.h"

#include "core/events/ZDelegate.h"
#include "core/threads/ZCallbackWithOutput1.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/search/ZNearestDataPointThread.h"

namespace {

using DataChangedDelegate =
    ZTwoArgDelegate<ZNearestDataPoint, ZNearestDataPoint, ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&>;
using NearestPointResultTarget = ZCallbackWithOutput1<ZNearestDataPoint, ZNearestDataPoint, NearestDataPointFoundArgs&>;

}  // namespace

ZNearestDataPoint::~ZNearestDataPoint()
{
    UnsubscribeFromBundle();
    if (m_worker != nullptr)
        m_worker->SetCompletion(nullptr);
    m_worker.reset();
}

void ZNearestDataPoint::FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                                         bool searchDisabled)
{
    EnsureWorker();
    AttachToBundle();
    m_worker->SetAlignedCount(m_bundle != nullptr ? m_bundle->GetAlignedCount() : 0);
    m_worker->StartSearch(targetX, targetY, weightX, weightY, searchDisabled);
}

void ZNearestDataPoint::CancelSearch()
{
    if (m_worker != nullptr)
        m_worker->CancelSearch();
}

void ZNearestDataPoint::OnBundleDataChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs& args)
{
    if (m_worker != nullptr && (args.Reason == RowsDroppedReason || args.Reason == BurstAlignedReason))
        m_worker->SetCancelRequested(true);
}

void ZNearestDataPoint::AttachToBundle()
{
    if (m_worker != nullptr)
        m_worker->SetBundle(m_bundle);
    SubscribeToBundle();
}

std::unique_ptr<ZNearestDataPointThread> ZNearestDataPoint::MakeWorker()
{
    return std::make_unique<ZNearestDataPointThread>();
}

void ZNearestDataPoint::EnsureWorker()
{
    if (m_worker != nullptr)
        return;
    m_worker = MakeWorker();
    m_worker->SetCompletion(std::make_unique<ZNearestDataPointThread::Completion>(
        std::make_unique<NearestPointResultTarget>(this, &ZNearestDataPoint::OnSearchResult), false));
    m_worker->Start();
}

void ZNearestDataPoint::SubscribeToBundle()
{
    if (m_subscribed == m_bundle)
        return;
    UnsubscribeFromBundle();
    if (m_bundle == nullptr)
        return;
    m_bundle->DataChanged.AddHandler(DataChangedDelegate(this, &ZNearestDataPoint::OnBundleDataChanged));
    m_subscribed = m_bundle;
}

void ZNearestDataPoint::UnsubscribeFromBundle()
{
    if (m_subscribed != nullptr)
        m_subscribed->DataChanged.RemoveHandler(DataChangedDelegate(this, &ZNearestDataPoint::OnBundleDataChanged));
    m_subscribed = nullptr;
}

void ZNearestDataPoint::OnSearchResult(NearestDataPointFoundArgs& result)
{
    if (m_bundle == nullptr)
        return;
    ZData::ZFindNearestPointEventArgs args;
    static_cast<NearestPointFields&>(args) = result;
    if (NearestPointResult.HandlerCount() > 0)
        NearestPointResult.Raise(*m_bundle, args);
}

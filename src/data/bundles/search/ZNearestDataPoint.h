#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/bundles/search/ZNearestPointRecords.h"

#include <memory>

namespace ZData {
class IDataBundle;
class ZBundleDataChangedEventArgs;
}

class ZNearestDataPointThread;

// Finds the aligned point of a two-dimensional bundle nearest to a target,
// on a worker thread of its own, and raises NearestPointResult with the
// bundle as sender on the thread that asked. The bundle owns the finder and
// outlives it. Kinds with other points (the histogram) make a worker of
// their own kind and hand it what it searches before each request.
class ZNearestDataPoint : public ZEventHandlerHost {
public:
    // Rows dropped and rows aligned in burst mode end a running search.
    static constexpr int RowsDroppedReason = 4;
    static constexpr int BurstAlignedReason = 8;

    ZNearestDataPoint() = default;
    // Unsubscribes, deletes the completion callback (nothing is delivered
    // afterwards) and ends the worker, waiting for it.
    ~ZNearestDataPoint() override;
    ZNearestDataPoint(const ZNearestDataPoint&) = delete;
    ZNearestDataPoint& operator=(const ZNearestDataPoint&) = delete;

    ZEvent<ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs&> NearestPointResult;

    // Subscriptions are not touched; the next request attaches.
    virtual void SetBundle(ZData::IDataBundle* bundle) { m_bundle = bundle; }
    ZData::IDataBundle* GetBundle() const { return m_bundle; }
    virtual void FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                                  bool searchDisabled);
    // Ends the running search without a report; later requests are served.
    virtual void CancelSearch();
    virtual void OnBundleDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);

    // The worker, null before the first request; tests and benchmarks tune it.
    ZNearestDataPointThread* GetWorker() const { return m_worker.get(); }

protected:
    virtual void AttachToBundle();
    // The worker a request is served by, not yet started.
    virtual std::unique_ptr<ZNearestDataPointThread> MakeWorker();
    // Makes, connects and starts the worker when there is none.
    void EnsureWorker();
    // Subscribes OnBundleDataChanged to the bundle once; nothing without one.
    void SubscribeToBundle();
    void UnsubscribeFromBundle();

private:
    void OnSearchResult(NearestDataPointFoundArgs& result);

    std::unique_ptr<ZNearestDataPointThread> m_worker;
    ZData::IDataBundle* m_bundle = nullptr;
    // The bundle the handler is subscribed to, so a later SetBundle does not
    // leave a subscription behind.
    ZData::IDataBundle* m_subscribed = nullptr;
};

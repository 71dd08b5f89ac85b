#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/bundles/search/ZNearestPointRecords.h"

#include <functional>
#include <memory>

namespace ZData {
class IDataBundle;
}  // namespace ZData

class ZNearestDataPoint;

// A bundle kind's nearest-point search: the finder, made on first use, is
// given the kind's face and the request unchanged, and every report of it is
// raised on the kind's result event with the face as sender. Held by the
// kind as a member, so the finder's worker has ended before the bundle tears
// its inputs down.
class ZBundleNearestPointSearch : public ZEventHandlerHost {
public:
    using ResultEvent = ZEvent<ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs&>;
    // Makes the finder of a kind that searches other points than the
    // aligned ones; null makes the plain finder.
    using FinderFactory = std::function<std::unique_ptr<ZNearestDataPoint>()>;

    ZBundleNearestPointSearch(ZData::IDataBundle& face, ResultEvent& resultEvent, FinderFactory makeFinder = {});
    ~ZBundleNearestPointSearch() override;
    ZBundleNearestPointSearch(const ZBundleNearestPointSearch&) = delete;
    ZBundleNearestPointSearch& operator=(const ZBundleNearestPointSearch&) = delete;

    // The finder, made (and its reports routed) when there is none.
    ZNearestDataPoint& GetFinder();
    // Null before the first request or cancel.
    ZNearestDataPoint* FindFinder() const { return m_finder.get(); }
    void Find(double targetX, double targetY, double weightX, double weightY, bool searchDisabled);
    void Cancel();
    // Ends the finder and its worker, waiting for it; a kind calls this
    // before its destructor lets go of what the worker reads.
    void DeleteFinder();

private:
    void OnFinderResult(ZData::IDataBundle& bundle, ZData::ZFindNearestPointEventArgs& args);

    ZData::IDataBundle& m_face;
    ResultEvent& m_resultEvent;
    FinderFactory m_makeFinder;
    std::unique_ptr<ZNearestDataPoint> m_finder;
};

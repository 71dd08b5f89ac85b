#include "data/bundles/search/ZBundleNearestPointSearch.h"

#include "core/events/ZDelegate.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/search/ZNearestDataPoint.h"
#include "data/bundles/search/ZNearestDataPointThread.h"

#include <utility>

namespace {

using FinderDelegate = ZTwoArgDelegate<ZBundleNearestPointSearch, ZBundleNearestPointSearch, ZData::IDataBundle&,
                                       ZData::ZFindNearestPointEventArgs&>;

}  // namespace

ZBundleNearestPointSearch::ZBundleNearestPointSearch(ZData::IDataBundle& face, ResultEvent& resultEvent,
                                                     FinderFactory makeFinder)
    : m_face(face), m_resultEvent(resultEvent), m_makeFinder(std::move(makeFinder))
{
}

ZBundleNearestPointSearch::~ZBundleNearestPointSearch()
{
    DeleteFinder();
}

void ZBundleNearestPointSearch::DeleteFinder()
{
    // No RemoveHandler first: the finder's worker may still be leaving a raise
    // of the finder's event, whose handler list only one thread may touch.
    // The finder's destructor deletes its callback, waiting for a report under
    // way, and ends its worker; its event then drops the handler here.
    m_finder.reset();
}

ZNearestDataPoint& ZBundleNearestPointSearch::GetFinder()
{
    if (!m_finder) {
        m_finder = m_makeFinder ? m_makeFinder() : std::make_unique<ZNearestDataPoint>();
        m_finder->NearestPointResult.AddHandler(FinderDelegate(this, &ZBundleNearestPointSearch::OnFinderResult));
    }
    return *m_finder;
}

void ZBundleNearestPointSearch::Find(double targetX, double targetY, double weightX, double weightY,
                                     bool searchDisabled)
{
    ZNearestDataPoint& finder = GetFinder();
    finder.SetBundle(&m_face);
    finder.FindNearestPoint(targetX, targetY, weightX, weightY, searchDisabled);
}

void ZBundleNearestPointSearch::Cancel()
{
    GetFinder().CancelSearch();
}

void ZBundleNearestPointSearch::OnFinderResult(ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs& args)
{
    m_resultEvent.Raise(m_face, args);
}

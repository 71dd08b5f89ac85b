/*
 * Owns one nearest-point finder for a bundle and passes its results on as the bundle's own event.
 * GetFinder makes the finder on first use and connects OnFinderResult, which raises the result
 * event given at construction. DeleteFinder undoes both steps and is run by the destructor.
 */
#include "data/bundles/ZBundleNearestPointSearch.h"

#include "core/events/ZDelegate.h"
#include "data/bundles/IDataBundle.h"
#include "data/bundles/ZNearestDataPoint.h"
#include "data/bundles/ZNearestDataPointThread.h"

namespace {

using FinderDelegate = ZTwoArgDelegate<ZBundleNearestPointSearch, ZBundleNearestPointSearch, ZData::IDataBundle&,
                                       ZData::ZFindNearestPointEventArgs&>;

}  // namespace

// Both arguments are kept as references, so the bundle and its event must outlive this object.
ZBundleNearestPointSearch::ZBundleNearestPointSearch(ZData::IDataBundle& face, ResultEvent& resultEvent)
    : m_face(face), m_resultEvent(resultEvent)
{
}

ZBundleNearestPointSearch::~ZBundleNearestPointSearch()
{
    DeleteFinder();
}

void ZBundleNearestPointSearch::DeleteFinder()
{
    if (!m_finder)
        return;
    m_finder->NearestPointResult.RemoveHandler(FinderDelegate(this, &ZBundleNearestPointSearch::OnFinderResult));
    // The finder's destructor drops its callback and waits for its worker.
    m_finder.reset();
}

// Creation and subscription happen together, so a finder never gets a second handler and each
// result is forwarded once.
ZNearestDataPoint& ZBundleNearestPointSearch::GetFinder()
{
    if (!m_finder) {
        m_finder = std::make_unique<ZNearestDataPoint>();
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

// Makes the finder when there is none yet, so a cancel before the first search is allowed.
void ZBundleNearestPointSearch::Cancel()
{
    GetFinder().CancelSearch();
}

void ZBundleNearestPointSearch::OnFinderResult(ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs& args)
{
    // The bundle replaces the finder as sender; the arguments pass through unchanged.
    m_resultEvent.Raise(m_face, args);
}

#include "data/datasets/ZDataSet.h"

#include "core/events/ZDelegate.h"
#include "core/support/NumberHelpers.h"
#include "data/measurements/base/IDataReplayControl.h"
#include "data/storage/IDataStorage.h"
#include "data/values/DataCodeNames.h"

#include <algorithm>

namespace {

// The independent value at a data-set index; left empty when no segment
// holds the index.
void ReadIndependentAt(const ZDataSegment* segment, unsigned index, ZDataValue& value)
{
    if (segment != nullptr)
        segment->GetIndependentValue(index, value);
}

using ReplayDelegate = ZTwoArgDelegate<ZDataSet, ZDataSet, ZData::IDataReplayControl&,
                                       ZData::ZDataReplayTimeUpdatedEventArgs&>;
}  // namespace

void ZDataSet::AttachTimer(ZData::IDataReplayControl* replayControl)
{
    if (replayControl == nullptr || m_replayControl != nullptr || m_independentVariableType != TimeVariable)
        return;
    m_replayControl = replayControl;
    {
        ZDataSetReadLocker locker(m_lock);
        const unsigned stored = StoredCount();
        m_replayCount = stored;
        if (stored > 0) {
            ZDataValue lastTime;
            ReadIndependentAt(FindSegment(stored - 1), stored - 1, lastTime);
            m_replayTime.Store(lastTime);
        }
    }
    // The count is in place before readers see the limit.
    m_replayLimited = true;
    m_isMonitoring = true;
    m_replayControl->ZDataReplayTimeUpdated.AddHandler(ReplayDelegate(this, &ZDataSet::OnReplayTimeUpdated));
}

void ZDataSet::DetachTimer()
{
    if (!m_replayLimited)
        return;
    m_replayControl->ZDataReplayTimeUpdated.RemoveHandler(ReplayDelegate(this, &ZDataSet::OnReplayTimeUpdated));
    m_replayControl = nullptr;
    unsigned stored = 0;
    {
        ZDataSetReadLocker locker(m_lock);
        stored = StoredCount();
    }
    const unsigned hiddenFrom = m_replayCount;
    m_replayLimited = false;
    m_isMonitoring = false;
    m_replayTime.Store(ZDataValue());
    m_replayCount = 0;
    if (hiddenFrom < stored)
        NotifyVisibility(hiddenFrom, stored - 1, ZDataChangeKind::Appended);
}

void ZDataSet::OnReplayTimeUpdated(ZData::IDataReplayControl&, ZData::ZDataReplayTimeUpdatedEventArgs& args)
{
    m_replayTime.Store(args.time);
    const double time = args.time.ToDouble();
    ZDataValue firstTime;
    ZDataValue lastTime;
    unsigned stored = 0;
    unsigned through = 0;
    bool searched = false;
    {
        ZDataSetReadLocker locker(m_lock);
        stored = StoredCount();
        if (stored > 0) {
            ReadIndependentAt(FindSegment(0), 0, firstTime);
            ReadIndependentAt(FindSegment(stored - 1), stored - 1, lastTime);
        }
        through = CountThroughTime(args.time, searched);
    }

    const unsigned shown = m_replayCount;
    if (shown != 0 && firstTime.IsValid() && CompareWithTolerance(time, firstTime.ToDouble(), ZDataValue::Tolerance) < 0) {
        m_replayCount = 0;
        NotifyVisibility(0, shown - 1, ZDataChangeKind::Deleted);
        return;
    }
    if (shown < stored && lastTime.IsValid() && CompareWithTolerance(time, lastTime.ToDouble(), ZDataValue::Tolerance) > 0) {
        m_replayCount = stored;
        NotifyVisibility(shown, stored - 1, ZDataChangeKind::Appended);
        return;
    }
    if (!searched || through == 0)
        return;
    m_replayCount = through;
    if (through < shown)
        NotifyVisibility(through, shown - 1, ZDataChangeKind::Deleted);
    else if (through > shown)
        NotifyVisibility(shown, through - 1, ZDataChangeKind::Appended);
}

unsigned ZDataSet::CountThroughTime(const ZDataValue& time, bool& searched) const
{
    searched = false;
    unsigned count = 0;
    for (const auto& segment : m_segments) {
        const IDataStorage* independent = segment->GetIndependentStorage();
        const IDataStorage* dependent = segment->GetDependentStorage();
        const unsigned held = dependent != nullptr ? dependent->GetCount() : 0;
        if (held == 0)
            continue;
        if (independent == nullptr || !independent->IsAscending())
            break;
        searched = true;
        ZDataValue firstTime;
        ReadIndependentAt(segment.get(), segment->GetStartIndex(), firstTime);
        // Before this segment's first value, and so before all later ones.
        if (!firstTime.IsValid() || CompareWithTolerance(time.ToDouble(), firstTime.ToDouble(), ZDataValue::Tolerance) < 0)
            break;
        const unsigned found = independent->FindNearestIndex(time, false, false);
        // Within the tolerance of the first value the search may round below it.
        const unsigned through = found == NoIndex ? 1 : std::min(found + 1, held);
        count = segment->GetStartIndex() + through;
        if (through < held)
            break;
    }
    return count;
}

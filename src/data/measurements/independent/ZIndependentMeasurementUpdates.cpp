/*
 * Keeps the independent values of a measurement's data sets in step with the data sets its
 * associations follow. A notification is first mapped to the own sets it concerns, the one with
 * the same id and sometimes the live one, and each is then merged into, updated from a given value
 * or rebuilt. The second half handles recording, replay and undelete. While events are deferred, a
 * recording start or an undelete is queued and later run through the same function that serves the
 * direct call. Creating a set comes before refilling it throughout, and m_refilling remembers
 * which sets have an open refill.
 */
#include "data/measurements/independent/ZIndependentMeasurement.h"

#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/DataCodeNames.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QVariant>

#include <algorithm>

namespace {

// Only these group types get an own data set as soon as the source announces one; an addition of
// another type changes nothing here.
bool IsCreatedOnAddition(int groupType)
{
    return groupType == ZDataMeasurement::FftSnapshotGroupType ||
           groupType == ZDataMeasurement::ScopeSnapshotGroupType || groupType == 11 ||
           groupType == ZDataMeasurement::CreatedGroupType;
}

}  // namespace

// ---- What the associations report ----

ZIndependentMeasurement::FollowingSets ZIndependentMeasurement::SetsFollowing(const ZDataAssociation& association,
                                                                              const ZDataSet& dataSet) const
{
    FollowingSets sets;
    ZDataSet* own = GetDataSetByID(dataSet.GetDataSetID());
    // Without an own set of this id the result stays empty, even if a live set exists, and callers
    // then do nothing.
    if (own == nullptr)
        return sets;
    sets.Add(own);
    ZDataSet* live = GetLiveDataSet();
    // The live set follows only while a master is present and the association currently points at
    // this very data set. The comparison with own keeps one object from being handled twice for
    // one change.
    if (live != nullptr && m_master != nullptr && association.GetDataSetID() == dataSet.GetDataSetID() && live != own)
        sets.Add(live);
    return sets;
}

void ZIndependentMeasurement::OnAssociatedDataSetAdded(ZDataAssociation&, ZData::ZDataSetAddedEventArgs& args)
{
    if (!IsCreatedOnAddition(args.dataGroupType))
        return;
    const QString name = args.dataSet != nullptr ? args.dataSet->GetName() : QString();
    CreateOrUpdateDataSet(args.dataSetId, args.dataGroupType, args.dataGroupNumber, name, false);
    RefillDataSet(args.dataSetId);
}

void ZIndependentMeasurement::OnAssociatedDataSetDeleted(ZDataAssociation& association,
                                                         ZData::ZDataSetDeletedEventArgs& args)
{
    // The cache entry goes first, then the set itself. If the association was following the
    // deleted id, the live set is recreated and refilled below, so that it does not go on showing
    // values taken from the deleted one.
    RemoveDataSetCache(args.dataSetId);
    DeleteDataSet(args.dataSetId, args.keptForUndelete);
    if (!m_liveDataGroupId.isNull() && association.GetDataSetID() == args.dataSetId) {
        CreateOrUpdateDataSet(m_liveDataGroupId, RunGroupType, m_liveDataGroupNumber, QString(), false);
        RefillDataSet(m_liveDataGroupId);
    }
}

void ZIndependentMeasurement::OnAssociationReleased(ZDataAssociation& association, ZData::IDataMeasurement&,
                                                    ZData::ZDataSourceDeletedEventArgs&)
{
    for (int i = 0; i < GetAssociationCount(); ++i) {
        // The association is identified by address. The loop has to end after the removal, because
        // that changes the list it is walking.
        if (m_associations[static_cast<std::size_t>(i)].get() == &association) {
            RemoveAssociationAt(i, false);
            return;
        }
    }
}

void ZIndependentMeasurement::OnAssociatedDataChanged(ZDataAssociation& association, ZDataSet& dataSet,
                                                      ZData::ZDataChangedEventArgs& args)
{
    // Changes of the dependent values or of the replay-visible count leave
    // the independent values as they are.
    if (m_suspended || args.dependentOnly || args.visibilityOnly)
        return;
    const FollowingSets sets = SetsFollowing(association, dataSet);
    if (sets.empty())
        return;
    SetChangingRecording(args.rebuild);
    // The recording flag stays raised for the whole loop, so the own and the live set are both
    // handled under it. m_recreatePending is cleared only after the loop for the same reason: each
    // set must still see it. An early return above leaves it pending for the next change.
    for (ZDataSet* set : sets)
        HandleDataChange(*set, dataSet, args);
    SetChangingRecording(false);
    m_recreatePending = false;
}

void ZIndependentMeasurement::HandleDataChange(ZDataSet& set, ZDataSet& associated,
                                               const ZData::ZDataChangedEventArgs& args)
{
    const QUuid id = set.GetDataSetID();
    // A pending recreation does not replace the change: the set is recreated and refilled, and the
    // switch below is then applied to it as well.
    if (m_recreatePending) {
        CreateOrUpdateDataSet(id, set.GetDataGroupType(), set.GetDataGroupNumber(), QString(), false);
        RefillDataSet(id);
    }
    // Both indices are signed and are cast to unsigned for the merge, so a negative one must not
    // get through. A range 7 to 7 is one value; 7 to 6 is empty and merges nothing.
    const bool hasRange = args.firstIndex >= 0 && args.lastIndex >= args.firstIndex;
    switch (args.changeKind) {
    case ZDataChangeKind::Appended:
        if (hasRange)
            MergeAssociatedRange(&set, &associated, static_cast<unsigned>(args.firstIndex),
                                 static_cast<unsigned>(args.lastIndex));
        break;
    case ZDataChangeKind::Inserted:
        // Converted before the merge, since values from a source without a uniform interval need
        // not fit the spacing this set still assumes. Appending does not make this check.
        if (set.HasUniformIndependentInterval() && !associated.HasUniformIndependentInterval())
            set.ConvertIntervalStorages();
        if (hasRange)
            MergeAssociatedRange(&set, &associated, static_cast<unsigned>(args.firstIndex),
                                 static_cast<unsigned>(args.lastIndex));
        break;
    case ZDataChangeKind::Modified:
    case ZDataChangeKind::Deleted: {
        if (set.HasUniformIndependentInterval() && !associated.HasUniformIndependentInterval())
            set.ConvertIntervalStorages();
        // Holds the last value before the change. With firstIndex 5 it is the value at index 4,
        // and the update starts from there. With firstIndex 0 or below there is no such value, so
        // the set is emptied and the update starts from an empty value.
        ZDataValue from;
        if (args.firstIndex > 0)
            associated.GetIndependentValue(static_cast<unsigned>(args.firstIndex - 1), from);
        else
            set.DeleteAll();
        UpdateDataSet(&set, from);
        break;
    }
    case ZDataChangeKind::Attribute_Preview:
        set.CommitPendingValues();
        break;
    default:
        break;
    }
}

void ZIndependentMeasurement::OnAssociatedDataResync(ZDataAssociation& association, ZDataSet& dataSet,
                                                     ZData::ZDataChangedEventArgs& args)
{
    // Unlike OnAssociatedDataChanged, this does not look at m_suspended or dependentOnly. The
    // update gets an empty start value, as for a change at index 0, but the set is not emptied
    // beforehand.
    if (args.visibilityOnly)
        return;
    for (ZDataSet* set : SetsFollowing(association, dataSet))
        UpdateDataSet(set, ZDataValue());
}

void ZIndependentMeasurement::OnAssociatedRefillBegun(ZDataAssociation& association, ZDataSet& dataSet)
{
    if (m_suspended)
        return;
    for (ZDataSet* set : SetsFollowing(association, dataSet)) {
        const QUuid id = set->GetDataSetID();
        // Several associations can announce a refill for the same set. Only the first one opens
        // it; later ones find the id in m_refilling, which keeps BeginRefill and EndRefill from
        // getting out of balance.
        if (!m_refilling.contains(id)) {
            set->BeginRefill();
            m_refilling.insert(id);
        }
        CreateOrUpdateDataSet(id, set->GetDataGroupType(), set->GetDataGroupNumber(), QString(), true);
    }
}

void ZIndependentMeasurement::OnAssociatedRefillEnded(ZDataAssociation& association, ZDataSet& dataSet)
{
    // The refill is closed only when all associations are done. With three of them, the first two
    // end notices return here and the third closes the sets.
    if (m_suspended || !AllAssociationsRefilled())
        return;
    for (ZDataSet* set : SetsFollowing(association, dataSet)) {
        set->EndRefill();
        m_refilling.remove(set->GetDataSetID());
    }
}

// ---- Recording, replay and undelete ----

void ZIndependentMeasurement::SetMonitorRunMode(int mode) const
{
    if (ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager())
        manager->SetRunParameterValue(MonitorDataSetID, ModeParameterID, QVariant(mode), true, false);
}

void ZIndependentMeasurement::SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber,
                                                int state, double startValue, bool startFlag, double endLimit,
                                                bool collecting)
{
    // The base call comes first and also happens while suspended; only creating and filling the
    // set depends on the checks that follow.
    ZDataMeasurement::SetRecordingState(dataSetId, dataGroupType, dataGroupNumber, state, startValue, startFlag,
                                        endLimit, collecting);
    if (m_suspended || !FollowsDataSet(dataSetId))
        return;
    if (AreEventsDeferred()) {
        QueueEvent(RecordingStartEvent, std::make_unique<ZPendingCreateAndFillDataSetAction>(
                                            dataSetId, dataGroupType, dataGroupNumber, false, collecting));
        return;
    }
    // The direct path passes false for liveTakesRunMark, whereas a start replayed from the queue
    // passes true.
    StartRecordingInto(dataSetId, dataGroupType, dataGroupNumber, collecting, false);
}

// Creates and fills the set, makes it the recording one, then marks it. With liveTakesRunMark the
// live set gets the same mark as the recording set; otherwise it is set live even when nothing is
// collected.
void ZIndependentMeasurement::StartRecordingInto(const QUuid& id, int groupType, int groupNumber, bool collecting,
                                                 bool liveTakesRunMark)
{
    if (m_associations.empty())
        return;
    CreateOrUpdateDataSet(id, groupType, groupNumber, QString(), false);
    RefillDataSet(id);
    // The base version is called on purpose: the override would set both data sets live at once,
    // before the mark for a run without collection could be chosen.
    ZDataMeasurement::SetRecordingDataSet(id, GetRecordingState());
    // Without collection the run follows a clock: its timer flag says so.
    const auto mark = [collecting](ZDataSet& set) {
        if (collecting)
            set.SetLive(true);
        else
            set.SetMonitoring(true);
    };
    if (ZDataSet* recording = GetRecordingDataSet())
        mark(*recording);
    if (ZDataSet* live = GetLiveDataSet()) {
        if (liveTakesRunMark)
            mark(*live);
        else
            live->SetLive(true);
        // Without a master the run mode is passed on whenever the live set exists, except that a
        // queued start also needs a recording set to have been found.
        if (m_master == nullptr && (!liveTakesRunMark || GetRecordingDataSet() != nullptr))
            SetMonitorRunMode(GetRecordingState());
    }
}

void ZIndependentMeasurement::SetRecordingDataSet(const QUuid& dataSetId, int state)
{
    // The override adds only the live marks. The live set is marked even if no recording set was
    // found; StopRecordingAt takes the marks off again.
    ZDataMeasurement::SetRecordingDataSet(dataSetId, state);
    if (m_associations.empty())
        return;
    if (ZDataSet* recording = GetRecordingDataSet())
        recording->SetLive(true);
    if (ZDataSet* live = GetLiveDataSet())
        live->SetLive(true);
}

void ZIndependentMeasurement::StopRecordingAt(double endLimit)
{
    if (ZDataSet* recording = GetRecordingDataSet()) {
        recording->SetLive(false);
        recording->CancelRefill();
        // Dropped together with the cancelled refill; a leftover id would stop the next
        // OnAssociatedRefillBegun from opening a new one.
        m_refilling.remove(recording->GetDataSetID());
        // Goes to the base version, since the override would set the live set live just before it
        // is cleared below. The recording pointer was fetched earlier because this call resets the
        // recording id.
        ZDataMeasurement::SetRecordingDataSet(QUuid(), GetRecordingState());
        if (ZDataSet* live = GetLiveDataSet())
            live->SetLive(false);
    }
    ZDataMeasurement::StopRecordingAt(endLimit);
}

void ZIndependentMeasurement::AttachReplayTimer(const QUuid& dataSetId, ZData::IDataReplayControl* timer)
{
    m_replayDataSetId = dataSetId;
    m_replayTimer = timer;
    ZDataMeasurement::AttachReplayTimer(dataSetId, timer);
    // The live set takes the timer only during a recording, and only if an association follows the
    // replayed data set and the live set is not itself the recording one.
    if (GetRecordingDataSet() == nullptr || m_liveDataGroupId.isNull())
        return;
    const bool followed = std::any_of(m_associations.begin(), m_associations.end(),
                                      [&](const auto& association) { return association->GetDataSetID() == dataSetId; });
    ZDataSet* live = GetLiveDataSet();
    if (followed && live != nullptr && live != GetRecordingDataSet())
        live->AttachTimer(timer);
}

void ZIndependentMeasurement::DetachReplayTimer()
{
    ZDataMeasurement::DetachReplayTimer();
    m_replayDataSetId = QUuid();
    m_replayTimer = nullptr;
    // Detached without repeating the conditions of AttachReplayTimer, so that a change of
    // recording or association in between cannot leave the timer attached.
    if (ZDataSet* live = GetLiveDataSet())
        live->DetachTimer();
}

void ZIndependentMeasurement::UndeleteDataSet(const QUuid& dataSetId)
{
    if (GetDataSetByID(dataSetId) != nullptr)
        return;
    int groupType = 0;
    // -1 stands for an unknown group number and ends the undelete below. The deleted set is asked
    // first; failing that, the first association whose source has the id supplies type and number.
    int groupNumber = -1;
    if (const ZDataSet* deleted = GetDeletedDataSet(dataSetId)) {
        groupType = deleted->GetDataGroupType();
        groupNumber = deleted->GetDataGroupNumber();
    } else {
        const auto association = std::find_if(m_associations.begin(), m_associations.end(), [&](const auto& a) {
            return a->GetSourceDataSetByID(dataSetId) != nullptr;
        });
        if (association == m_associations.end())
            return;
        const ZDataSet* source = (*association)->GetSourceDataSetByID(dataSetId);
        groupType = source->GetDataGroupType();
        groupNumber = source->GetDataGroupNumber();
    }
    if (groupNumber == -1)
        return;
    if (AreEventsDeferred()) {
        QueueEvent(UndeleteAndFillEvent, std::make_unique<ZPendingCreateAndFillDataSetAction>(
                                             dataSetId, groupType, groupNumber, true, false));
        return;
    }
    RestoreAndFill(dataSetId, groupType, groupNumber, true);
}

void ZIndependentMeasurement::RestoreAndFill(const QUuid& id, int groupType, int groupNumber, bool undelete)
{
    // A kept data set comes back as the same object, announced by the base;
    // one rebuilt from the associations is announced once it is filled.
    const bool kept = undelete && GetDeletedDataSet(id) != nullptr;
    if (kept)
        ZDataMeasurement::UndeleteDataSet(id);
    // Runs for a kept set too, so that it catches up with its sources after coming back.
    CreateOrUpdateDataSet(id, groupType, groupNumber, QString(), false);
    RefillDataSet(id);
    ZDataSet* set = GetDataSetByID(id);
    if (undelete && !kept && set != nullptr) {
        ZData::ZDataSetUndeletedEventArgs args(id, set);
        RaiseDataSetUndeleted(args);
    }
}

bool ZIndependentMeasurement::IsSamePendingEvent(const PendingEvent& a, const PendingEvent& b) const
{
    if (!a.args || !b.args || a.kind != b.kind)
        return false;
    if (a.kind == UndeleteAndFillEvent || a.kind == RecordingStartEvent) {
        const auto& first = static_cast<const ZPendingCreateAndFillDataSetAction&>(*a.args);
        const auto& second = static_cast<const ZPendingCreateAndFillDataSetAction&>(*b.args);
        // Group type, group number and the collecting flag are not compared: two requests for one
        // id count as the same even if these differ.
        return first.dataSetId == second.dataSetId && first.undelete == second.undelete;
    }
    return ZDataMeasurement::IsSamePendingEvent(a, b);
}

void ZIndependentMeasurement::OnOtherPendingEvent(PendingEvent& pending)
{
    if (!pending.args)
        return;
    // The cast fits only the two kinds queued in this class, so the result is read only inside
    // their branches. A new kind with other arguments needs its own cast.
    const auto& action = static_cast<const ZPendingCreateAndFillDataSetAction&>(*pending.args);
    if (pending.kind == UndeleteAndFillEvent)
        RestoreAndFill(action.dataSetId, action.dataGroupType, action.dataGroupNumber, action.undelete);
    else if (pending.kind == RecordingStartEvent)
        StartRecordingInto(action.dataSetId, action.dataGroupType, action.dataGroupNumber, action.collecting, true);
}

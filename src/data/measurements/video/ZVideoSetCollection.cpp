/*
 * Moves the sets of a video column between the live map, the undo list and destruction, and tells
 * the announcer of each move. Add, Delete and Undelete change the containers first and announce
 * afterwards, so a listener that asks the collection finds the new state. The recording pointer
 * stands beside the containers and may point to a set that is also in the live map; IsLive tells
 * the two cases apart and so decides who may destroy the set.
 */
#include "data/measurements/video/ZVideoSetCollection.h"

#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"
#include "data/values/FixedIdentifiers.h"

using FileDisposal = ZVideoSetBase::FileDisposal;

ZVideoSetCollection::~ZVideoSetCollection()
{
    for (ZVideoSetBase* set : std::as_const(m_deletedSets))
        delete set;
    for (ZVideoSetBase* set : std::as_const(m_sets))
        delete set;
    if (m_recordingSet != nullptr && !IsLive(m_recordingSet))
        delete m_recordingSet;
}

// Compares the pointer, not just the id: a recording set whose id is held by another set in the
// map is not live. The set must not be null, as its id is read.
bool ZVideoSetCollection::IsLive(const ZVideoSetBase* set) const
{
    return m_sets.value(set->GetDataSetID(), nullptr) == set;
}

// Takes the set out of no container, so a caller must have removed it from the map or the undo
// list before. The disposal has to be set before the delete, because the set's destructor reads
// it.
void ZVideoSetCollection::Destroy(ZVideoSetBase* set, FileDisposal disposal)
{
    if (set == m_recordingSet)
        m_recordingSet = nullptr;
    set->SetFileDisposal(disposal);
    delete set;
}

bool ZVideoSetCollection::Add(ZVideoSetBase* set)
{
    if (set == nullptr)
        return false;
    const QUuid id = set->GetDataSetID();
    // Adding the very set that is live answers true without a second announcement. After a refusal
    // the caller's pointer is no longer valid.
    if (const auto held = m_sets.constFind(id); held != m_sets.constEnd()) {
        if (held.value() != set)
            Destroy(set, FileDisposal::Keep);
        return held.value() == set;
    }
    m_sets.insert(id, set);
    ZData::ZDataSetAddedEventArgs added(id, set->GetDataGroupType(), set->GetDataGroupNumber(), set);
    m_announcer.AnnounceAdded(added);
    return true;
}

// With no live sets the placeholder for the newest set becomes the null id.
QUuid ZVideoSetCollection::Resolve(const QUuid& id) const
{
    return id == LatestDataSetID ? GetLatestID() : id;
}

void ZVideoSetCollection::Delete(const QUuid& id, bool keepForUndelete)
{
    Delete(id, keepForUndelete, FileDisposal::Remove);
}

void ZVideoSetCollection::Delete(const QUuid& requestedId, bool keepForUndelete, FileDisposal disposal)
{
    const QUuid id = Resolve(requestedId);
    if (ZVideoSetBase* set = m_sets.value(id, nullptr)) {
        m_sets.remove(id);
        // A set kept for undo must stop being the recording set, or FinishRecording would find it
        // not live and delete it while the undo list still points to it.
        if (set == m_recordingSet)
            m_recordingSet = nullptr;
        if (keepForUndelete)
            m_deletedSets.append(set);
        // The record carries only the id, but the set still exists while listeners hear of its
        // deletion; it is destroyed afterwards.
        ZData::ZDataSetDeletedEventArgs deleted(id, nullptr, keepForUndelete);
        m_announcer.AnnounceDeleted(deleted);
        if (!keepForUndelete)
            Destroy(set, disposal);
        return;
    }
    // An id that is not live has nothing to be moved to the undo list; a set already there stays.
    if (keepForUndelete)
        return;
    // Searched from the end, so that of several kept sets with the same id the one deleted last
    // goes first, one for each call.
    for (qsizetype index = m_deletedSets.size() - 1; index >= 0; --index) {
        ZVideoSetBase* set = m_deletedSets.at(index);
        if (set->GetDataSetID() != id)
            continue;
        m_deletedSets.removeAt(index);
        ZData::ZDataSetDeletedEventArgs purged(id, nullptr, false);
        m_announcer.AnnouncePurged(purged);
        Destroy(set, disposal);
        return;
    }
}

// Takes the id literally: the placeholder for the newest set is not resolved here.
void ZVideoSetCollection::Undelete(const QUuid& id)
{
    for (qsizetype index = m_deletedSets.size() - 1; index >= 0; --index) {
        ZVideoSetBase* set = m_deletedSets.at(index);
        if (set->GetDataSetID() != id)
            continue;
        m_deletedSets.removeAt(index);
        if (m_sets.contains(id)) {
            // Another set took the id meanwhile: this one cannot come back.
            Destroy(set, FileDisposal::Keep);
            return;
        }
        m_sets.insert(id, set);
        ZData::ZDataSetUndeletedEventArgs undeleted(id, set);
        m_announcer.AnnounceUndeleted(undeleted);
        return;
    }
}

void ZVideoSetCollection::DeleteAll()
{
    // Delete looks among the live sets first. If the kept set's id is also live, the live set goes
    // in this round and the kept one in the next, so the list still empties.
    while (!m_deletedSets.isEmpty())
        Delete(m_deletedSets.last()->GetDataSetID(), false, FileDisposal::FollowStaging);
    QList<QUuid> ids;
    ListIDs(ids, ZDataMeasurement::AllDataSetsFilter);
    for (const QUuid& id : std::as_const(ids))
        Delete(id, false, FileDisposal::FollowStaging);
    // A set under the monitor id is not listed, and a recording set may
    // never have become live: neither stays behind.
    for (const QUuid& id : m_sets.keys())
        Delete(id, false, FileDisposal::FollowStaging);
    // Delete has cleared the pointer if the recording set was live, so what is left here is in no
    // container and needs destroying directly.
    if (m_recordingSet != nullptr)
        Destroy(m_recordingSet, FileDisposal::FollowStaging);
}

QUuid ZVideoSetCollection::GetLatestID() const
{
    // The map sorts by group number, whatever the group type: numbers 3, 7 and 5 give the id of 7.
    QMap<int, QUuid> byNumber;
    for (auto it = m_sets.constBegin(); it != m_sets.constEnd(); ++it)
        byNumber.insert(it.value()->GetDataGroupNumber(), it.key());
    return byNumber.isEmpty() ? QUuid() : byNumber.last();
}

ZVideoSetBase* ZVideoSetCollection::GetByID(const QUuid& id) const
{
    return id.isNull() ? nullptr : Get(id);
}

ZVideoSetBase* ZVideoSetCollection::Get(const QUuid& id) const
{
    return m_sets.value(Resolve(id), nullptr);
}

ZVideoSetBase* ZVideoSetCollection::FindByGroup(int dataGroupType, int dataGroupNumber) const
{
    for (ZVideoSetBase* set : m_sets) {
        if (set->GetDataGroupType() == dataGroupType && set->GetDataGroupNumber() == dataGroupNumber)
            return set;
    }
    return nullptr;
}

void ZVideoSetCollection::ListByNumber(QList<ZData::IDataInfo*>& sets) const
{
    sets.clear();
    QMap<int, ZVideoSetBase*> byNumber;
    for (ZVideoSetBase* set : m_sets)
        byNumber.insert(set->GetDataGroupNumber(), set);
    for (ZVideoSetBase* set : std::as_const(byNumber))
        sets.append(set);
}

void ZVideoSetCollection::ListIDs(QList<QUuid>& ids, int filter) const
{
    ids.clear();
    // Two nested sorted maps order the ids by group type, then by number: runs 2 and 1 and a set
    // of type 4095 come out as run 1, run 2, then the other.
    QMap<int, QMap<int, QUuid>> byGroup;
    for (auto it = m_sets.constBegin(); it != m_sets.constEnd(); ++it) {
        const bool isMonitor = it.value()->GetDataSetID() == MonitorDataSetID;
        // NotMonitorFilter wins when both bits are set; with neither bit nothing is listed.
        const bool listed = (filter & ZDataMeasurement::NotMonitorFilter) != 0
                                ? !isMonitor
                                : (filter & ZDataMeasurement::MonitorFilter) != 0 && it.key() == MonitorDataSetID;
        if (listed)
            byGroup[it.value()->GetDataGroupType()].insert(it.value()->GetDataGroupNumber(), it.key());
    }
    for (const QMap<int, QUuid>& numbers : std::as_const(byGroup))
        ids.append(numbers.values());
}

void ZVideoSetCollection::SetRecordingSet(ZVideoSetBase* set)
{
    // A live predecessor is left alone, since the map owns it, and setting the same set again
    // destroys nothing.
    if (m_recordingSet != nullptr && m_recordingSet != set && !IsLive(m_recordingSet))
        Destroy(m_recordingSet, FileDisposal::Remove);
    m_recordingSet = set;
}

ZVideoSetBase* ZVideoSetCollection::FinishRecording()
{
    ZVideoSetBase* set = m_recordingSet;
    m_recordingSet = nullptr;
    // The recorded set must have been added before this call to survive it. Null is tested first
    // because IsLive reads the set's id.
    if (set == nullptr || IsLive(set))
        return set;
    set->SetFileDisposal(FileDisposal::Remove);
    delete set;
    return nullptr;
}

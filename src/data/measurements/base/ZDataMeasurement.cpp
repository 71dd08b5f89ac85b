/*
 * Owns a measurement's data sets in a map keyed by id and raises an event when one is added,
 * deleted or restored. A set deleted with the option to undelete moves to a second list, from
 * which it is later restored or purged. While events are deferred, the map and the list still
 * change at once, but the events wait in a queue, and a set due for destruction lives on through
 * its queued deletion until the flush. Once an event has been raised, a hook refills the view
 * across runs, so that view follows the map.
 */
#include "data/measurements/base/ZDataMeasurement.h"

#include "core/events/ZDelegate.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/adapters/ZDataSetAdapter.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"
#include "data/parameters/ParameterDataSets.h"
#include "data/repository/IRepository.h"
#include "data/repository/RunEventArgs.h"
#include "data/storage/IDataStorage.h"

#include <algorithm>
#include <iterator>

ZDataMeasurement::ZDataMeasurement(const QUuid& euid) : ZDataSource(euid)
{
    // This is a copy, so the change to two decimals has to be stored back.
    ZNumberFormatter formatter = ZDataSource::GetNumberFormatter();
    formatter.SetFixedDecimals(2);
    StoreNumberFormatter(formatter);
}

ZDataMeasurement::~ZDataMeasurement()
{
    // A deletion that was queued but never raised still holds its data set:
    // nobody else does, so it goes with the record.
    for (PendingEvent& pending : m_pendingEvents) {
        // The other kinds of event own no data set, so dropping them with the queue is enough.
        if (pending.kind != DeletedEvent)
            continue;
        // The kind tells the concrete type of the arguments, which is what makes this static_cast
        // valid.
        auto* deleted = static_cast<ZData::ZDataSetDeletedEventArgs*>(pending.args.get());
        // A kept set is also in m_deletedDataSets, which is freed below; deleting it here as well
        // would free it twice.
        if (!deleted->keptForUndelete)
            delete deleted->dataSet;
    }
    m_pendingEvents.clear();
    // Only a borrowed pointer to a data set, so it is cleared and not deleted.
    m_recordingDataSet = nullptr;
    qDeleteAll(m_dataSets);
    m_dataSets.clear();
    qDeleteAll(m_deletedDataSets);
    m_deletedDataSets.clear();
}

bool ZDataMeasurement::HasData() const
{
    return std::any_of(m_dataSets.cbegin(), m_dataSets.cend(), [](ZDataSet* dataSet) { return dataSet->HasData(); });
}

ZData::IDataRead* ZDataMeasurement::GetDataRead(const QUuid& dataSetId)
{
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    return dataSet != nullptr ? dataSet->GetDataRead() : nullptr;
}

ZData::IDataRead* ZDataMeasurement::GetDataReadForDataGroup(int dataGroupType)
{
    return GetDataRead(GetDataSetIDForDataGroup(dataGroupType));
}

QUuid ZDataMeasurement::GetDataSetIDForDataGroup(int dataGroupType) const
{
    // The map sorts by group number, so the last entry is the highest one: with runs 1, 2 and 5
    // the id of run 5 is returned. The monitor data set is left out, and a group without data sets
    // gives a null id.
    QMap<int, QUuid> numbers;
    BuildGroupNumberMap(numbers, dataGroupType, NotMonitorFilter);
    return numbers.isEmpty() ? QUuid() : numbers.last();
}

QUuid ZDataMeasurement::GetCurrentDataSetID() const
{
    return GetDataSetIDForDataGroup(m_dataGroup);
}

ZData::IDataInfo* ZDataMeasurement::GetDataSet(const QUuid& dataSetId)
{
    return GetDataSetByID(dataSetId);
}

ZData::IDataInfo* ZDataMeasurement::FindDataSetByGroup(int dataGroupType, int dataGroupNumber)
{
    return FindDataSetByGroupDirect(dataGroupType, dataGroupNumber);
}

ZData::IDataInfo* ZDataMeasurement::FindDataSetByGroupDirect(int dataGroupType, int dataGroupNumber)
{
    // Walks in id order, so if two data sets share a group type and number, the one with the lower
    // id is returned.
    for (ZDataSet* dataSet : std::as_const(m_dataSets)) {
        if (dataSet->GetDataGroupType() == dataGroupType && dataSet->GetDataGroupNumber() == dataGroupNumber)
            return dataSet;
    }
    return nullptr;
}

int ZDataMeasurement::GetDataSetCount(int filter) const
{
    if (filter == AllDataSetsFilter)
        return m_dataSets.size();
    int count = 0;
    for (auto it = m_dataSets.cbegin(); it != m_dataSets.cend(); ++it) {
        const bool isMonitor = it.key() == MonitorDataSetID;
        // The two bits are joined by "or", so a set is counted once even when both are given. With
        // four data sets, one of them the monitor, NotMonitorFilter gives 3, MonitorFilter 1 and
        // both together 4.
        if (((filter & NotMonitorFilter) != 0 && !isMonitor) || ((filter & MonitorFilter) != 0 && isMonitor))
            ++count;
    }
    return count;
}

ZDataAdapter* ZDataMeasurement::CreateDataSetAdapter(const QUuid& dataSetId)
{
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    // Each call makes a new adapter, and no pointer to it is kept here.
    return dataSet != nullptr ? new ZDataSetAdapter(dataSet) : nullptr;
}

ZDataResultCode ZDataMeasurement::GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const
{
    // The base class knows no range. Both outputs are reset so that a caller who ignores the
    // result code does not read old values.
    minimum = ZDataValue();
    maximum = ZDataValue();
    return ZDataResultCode::UndefinedResult;
}

ZDataSet* ZDataMeasurement::GetDataSetByID(const QUuid& dataSetId) const
{
    // value() with a default does not insert, so asking for an unknown id leaves the map
    // unchanged.
    return dataSetId.isNull() ? nullptr : m_dataSets.value(dataSetId, nullptr);
}

ZDataSet* ZDataMeasurement::FindDataSetByName(const QString& name) const
{
    for (ZDataSet* dataSet : m_dataSets) {
        if (dataSet->GetName() == name)
            return dataSet;
    }
    return nullptr;
}

// Decides whether a data set passes a combination of filter bits. The monitor appears in two
// forms: the data set with the id MonitorDataSetID, and a run data set numbered MonitorRunNumber
// under another id. The second form passes NotMonitorFilter alone and is held back only when
// SkipMonitorRunFilter is added.
bool ZDataMeasurement::PassesFilter(const ZDataSet& dataSet, const QUuid& key, int filter)
{
    if (filter == AllDataSetsFilter)
        return true;
    const bool isMonitor = dataSet.GetDataSetID() == MonitorDataSetID;
    if ((filter & NotMonitorFilter) != 0 && !isMonitor) {
        const bool isMonitorRun =
            dataSet.GetDataGroupType() == RunGroupType && dataSet.GetDataGroupNumber() == MonitorRunNumber;
        if ((filter & SkipMonitorRunFilter) == 0 || !isMonitorRun)
            return true;
    }
    // Reached by the monitor data set and by sets turned down above; only the former can still
    // pass.
    return (filter & MonitorFilter) != 0 && key == MonitorDataSetID;
}

void ZDataMeasurement::BuildGroupNumberMap(QMap<int, QUuid>& numbers, int dataGroupType, int filter) const
{
    numbers.clear();
    for (auto it = m_dataSets.cbegin(); it != m_dataSets.cend(); ++it) {
        // insert() overwrites, so when several data sets share a number, the last one in id order
        // is kept.
        if (it.value()->GetDataGroupType() == dataGroupType && PassesFilter(*it.value(), it.key(), filter))
            numbers.insert(it.value()->GetDataGroupNumber(), it.key());
    }
}

void ZDataMeasurement::GetDataGroupTypes(QMap<int, bool>& types, int flag) const
{
    types.clear();
    for (auto it = m_dataSets.cbegin(); it != m_dataSets.cend(); ++it) {
        if ((flag & WithoutMonitorDataSet) != 0 && it.key() == MonitorDataSetID)
            continue;
        // The map serves as a sorted set of types; its value is true for every entry.
        types.insert(it.value()->GetDataGroupType(), true);
    }
}

void ZDataMeasurement::GetDataSetIDsOfGroupType(QList<QUuid>& ids, int filter) const
{
    // The nested maps give the order: first by group type, then by group number. Sets with type
    // and number (2,1), (1,7) and (1,3) come out as (1,3), (1,7), (2,1). Two sets with the same
    // pair collapse into one entry, the last in id order.
    QMap<int, QMap<int, QUuid>> byGroup;
    for (auto it = m_dataSets.cbegin(); it != m_dataSets.cend(); ++it) {
        if (PassesFilter(*it.value(), it.key(), filter))
            byGroup[it.value()->GetDataGroupType()].insert(it.value()->GetDataGroupNumber(), it.key());
    }
    ids.clear();
    for (const QMap<int, QUuid>& numbers : std::as_const(byGroup))
        ids.append(numbers.values());
}

void ZDataMeasurement::GetDataSetsOfGroupType(QList<ZData::IDataInfo*>& dataSets, int filter)
{
    QList<QUuid> ids;
    GetDataSetIDsOfGroupType(ids, filter);
    dataSets.clear();
    // The ids have just been read from the same map, so each lookup finds a data set.
    for (const QUuid& id : std::as_const(ids))
        dataSets.append(m_dataSets.value(id));
}

void ZDataMeasurement::GetDataSetsForGroups(QVector<int>& numbers, int filter) const
{
    for (auto it = m_dataSets.cbegin(); it != m_dataSets.cend(); ++it) {
        if (it.value()->GetDataGroupType() != RunGroupType || !PassesFilter(*it.value(), it.key(), filter))
            continue;
        const int number = it.value()->GetDataGroupNumber();
        // The list is not cleared first: numbers the caller already put in stay and are not
        // repeated. New ones are appended in id order of their data sets, not sorted by number.
        if (!numbers.contains(number))
            numbers.append(number);
    }
}

// ---- Adding, deleting and undeleting ----

void ZDataMeasurement::AnnounceAdded(ZDataSet* dataSet)
{
    auto args = std::make_unique<ZData::ZDataSetAddedEventArgs>(dataSet->GetDataSetID(), dataSet->GetDataGroupType(),
                                                                dataSet->GetDataGroupNumber(), dataSet);
    // The data set is already in the map at this point; only the news of it waits.
    if (m_deferEvents) {
        QueueEvent(AddedEvent, std::move(args));
        return;
    }
    RaiseDataSetAdded(*args);
    OnDataSetEventRaised(AddedEvent);
}

void ZDataMeasurement::StoreDataSet(ZDataSet* dataSet)
{
    const QUuid id = dataSet->GetDataSetID();
    ZDataSet* replaced = m_dataSets.value(id, nullptr);
    // Storing the same object again must not delete it, hence the pointer comparison.
    if (replaced != nullptr && replaced != dataSet) {
        // The map owns its data sets: a replaced one would otherwise leak, so
        // it is deleted for good (announced, then destroyed) first.
        DeleteDataSet(id, false);
    }
    // Inserted after the deletion, which finds its set by id and would otherwise take out the new
    // one.
    m_dataSets.insert(id, dataSet);
}

void ZDataMeasurement::AddDataSetInternal(ZDataSet* dataSet)
{
    // A null data set is ignored, so StoreDataSet and AnnounceAdded can use their argument
    // unchecked.
    if (dataSet == nullptr)
        return;
    StoreDataSet(dataSet);
    AnnounceAdded(dataSet);
}

void ZDataMeasurement::AddDataSet(ZDataSet* dataSet)
{
    if (dataSet == nullptr)
        return;
    StoreDataSet(dataSet);
    // A standard deviation set is stored without an event; AddDataSetInternal, by contrast,
    // announces every group type.
    if (dataSet->GetDataGroupType() != CrossRunStdDevGroupType)
        AnnounceAdded(dataSet);
}

// Expects a data set that the caller has already taken out of the map. With kept false it also
// takes over the duty to destroy the set, at once or through the queue.
void ZDataMeasurement::AnnounceDeletion(const QUuid& dataSetId, ZDataSet* dataSet, bool kept)
{
    auto args = std::make_unique<ZData::ZDataSetDeletedEventArgs>(dataSetId, dataSet, kept);
    if (m_deferEvents) {
        QueueEvent(DeletedEvent, std::move(args));
        return;
    }
    RaiseDataSetDeleted(*args);
    // Freed only after the event, whose arguments carry the pointer to handlers, and before the
    // hook. A kept set stays alive in m_deletedDataSets.
    if (!kept)
        delete dataSet;
    OnDataSetEventRaised(DeletedEvent);
}

void ZDataMeasurement::DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete)
{
    if (ZDataSet* dataSet = m_dataSets.value(dataSetId, nullptr)) {
        // Without this the recording pointer would outlive a set that is about to be freed.
        if (m_recordingDataSet == dataSet)
            m_recordingDataSet = nullptr;
        // Taken out before the announcement, so a handler that looks the id up no longer finds the
        // set.
        m_dataSets.remove(dataSetId);
        if (keepForUndelete)
            m_deletedDataSets.append(dataSet);
        AnnounceDeletion(dataSetId, dataSet, keepForUndelete);
        return;
    }
    // The id is not live, so there is nothing to keep. Without the keep option the call becomes a
    // purge of a set deleted earlier, which is announced a second time, now as not kept.
    if (keepForUndelete)
        return;
    if (ZDataSet* deleted = TakeDeletedDataSet(dataSetId))
        AnnounceDeletion(dataSetId, deleted, false);
}

void ZDataMeasurement::UndeleteDataSet(const QUuid& dataSetId)
{
    if (m_deferEvents) {
        // Looks for a kept deletion of this id that has not been raised yet. Deletions that are
        // not kept are passed over, because their sets cannot come back.
        auto queued = std::find_if(m_pendingEvents.begin(), m_pendingEvents.end(), [&](const PendingEvent& pending) {
            if (pending.kind != DeletedEvent)
                return false;
            const auto* deleted = static_cast<const ZData::ZDataSetDeletedEventArgs*>(pending.args.get());
            return deleted->dataSetId == dataSetId && deleted->keptForUndelete;
        });
        if (queued != m_pendingEvents.end()) {
            auto& deletion = static_cast<ZData::ZDataSetDeletedEventArgs&>(*queued->args);
            if (m_dataSets.contains(dataSetId)) {
                // A live data set took the id meanwhile: the deletion stands,
                // no longer kept, and the flush frees the old set.
                if (m_deletedDataSets.removeOne(deletion.dataSet))
                    deletion.keptForUndelete = false;
                return;
            }
            // Listeners have not heard of the deletion, so dropping it and putting the set back
            // needs no event at all. The reference "deletion" is invalid from here on.
            m_pendingEvents.erase(queued);
            if (ZDataSet* dataSet = TakeDeletedDataSet(dataSetId))
                m_dataSets.insert(dataSetId, dataSet);
            return;
        }
    }
    // From here the deletion is no longer waiting in the queue, so a restored set has to be
    // announced.
    ZDataSet* dataSet = TakeDeletedDataSet(dataSetId);
    if (dataSet == nullptr)
        return;
    if (m_dataSets.contains(dataSetId)) {
        // A live data set took the id meanwhile; the restored one has no
        // place: it goes for good, announced as no longer kept.
        AnnounceDeletion(dataSetId, dataSet, false);
        return;
    }
    m_dataSets.insert(dataSetId, dataSet);
    auto args = std::make_unique<ZData::ZDataSetUndeletedEventArgs>(dataSetId, dataSet);
    if (m_deferEvents) {
        QueueEvent(UndeletedEvent, std::move(args));
        return;
    }
    RaiseDataSetUndeleted(*args);
    OnDataSetEventRaised(UndeletedEvent);
}

ZDataSet* ZDataMeasurement::TakeDeletedDataSet(const QUuid& dataSetId)
{
    // Searched from the end, so if an id was deleted more than once, the latest set is found
    // first. The set leaves the list and the caller becomes responsible for it.
    for (int i = m_deletedDataSets.size() - 1; i >= 0; --i) {
        if (m_deletedDataSets[i]->GetDataSetID() == dataSetId)
            return m_deletedDataSets.takeAt(i);
    }
    return nullptr;
}

// Searches newest first like TakeDeletedDataSet, but the set stays in the list and must not be
// freed by the caller.
ZDataSet* ZDataMeasurement::GetDeletedDataSet(const QUuid& dataSetId)
{
    for (int i = m_deletedDataSets.size() - 1; i >= 0; --i) {
        if (m_deletedDataSets[i]->GetDataSetID() == dataSetId)
            return m_deletedDataSets[i];
    }
    return nullptr;
}

ZData::IDataInfo* ZDataMeasurement::FindDeletedDataSetByGroup(int dataGroupType, int dataGroupNumber)
{
    for (int i = m_deletedDataSets.size() - 1; i >= 0; --i) {
        ZDataSet* dataSet = m_deletedDataSets[i];
        if (dataSet->GetDataGroupType() == dataGroupType && dataSet->GetDataGroupNumber() == dataGroupNumber)
            return dataSet;
    }
    return nullptr;
}

void ZDataMeasurement::DeleteAllDataSets()
{
    // Each pass removes one set. If a live set has the same id as the kept one, DeleteDataSet
    // takes the live one first and the next pass purges the kept one.
    while (!m_deletedDataSets.isEmpty())
        DeleteDataSet(m_deletedDataSets.last()->GetDataSetID(), false);
    // Every key, not only one per group: data sets sharing a group would
    // otherwise stay behind.
    const QList<QUuid> ids = m_dataSets.keys();
    // Runs over a copy of the keys, because DeleteDataSet removes entries from the map.
    for (const QUuid& id : ids)
        DeleteDataSet(id, false);
}

void ZDataMeasurement::AnnounceDeletion()
{
    if (IsDeletionAnnounced())
        return;
    // Deferral stops before the sets are deleted, since a deletion announced while m_deferEvents
    // is set would only be queued. The sets go before the source's own deletion is announced, so
    // their events reach listeners first.
    StopDeferringEvents();
    DeleteAllDataSets();
    ZDataSource::AnnounceDeletion();
}

// ---- Deferred events ----

bool ZDataMeasurement::IsSamePendingEvent(const PendingEvent& a, const PendingEvent& b) const
{
    // An entry without arguments has no id to compare and equals nothing.
    if (!a.args || !b.args || a.kind != b.kind)
        return false;
    switch (a.kind) {
    case AddedEvent:
        return static_cast<const ZData::ZDataSetAddedEventArgs&>(*a.args).dataSetId ==
               static_cast<const ZData::ZDataSetAddedEventArgs&>(*b.args).dataSetId;
    case DeletedEvent:
        return static_cast<const ZData::ZDataSetDeletedEventArgs&>(*a.args).dataSetId ==
               static_cast<const ZData::ZDataSetDeletedEventArgs&>(*b.args).dataSetId;
    case UndeletedEvent:
        return static_cast<const ZData::ZDataSetUndeletedEventArgs&>(*a.args).dataSetId ==
               static_cast<const ZData::ZDataSetUndeletedEventArgs&>(*b.args).dataSetId;
    default:
        // Kinds not known here count as different, so they are not merged in the queue.
        return false;
    }
}

// Takes ownership of the arguments and appends them, unless an event of the same kind for the same
// data set is already waiting. In that case the earlier entry keeps its place and the new
// arguments are freed on return.
void ZDataMeasurement::QueueEvent(int kind, std::unique_ptr<ZEventArgs> args)
{
    PendingEvent pending{kind, std::move(args)};
    for (const PendingEvent& queued : m_pendingEvents) {
        if (IsSamePendingEvent(queued, pending)) {
            // A second deletion of the same data set can only be the purge of
            // a kept one: the set must still go.
            if (kind == DeletedEvent) {
                auto* later = static_cast<ZData::ZDataSetDeletedEventArgs*>(pending.args.get());
                // A const unique_ptr still gives write access to its target, so the waiting entry
                // can be changed in place. Example: a set is deleted with keep, then purged before
                // the flush; the first entry turns to not kept, and the flush raises one event and
                // frees the set once.
                auto* earlier = static_cast<ZData::ZDataSetDeletedEventArgs*>(queued.args.get());
                if (!later->keptForUndelete && earlier->dataSet == later->dataSet)
                    earlier->keptForUndelete = false;
            }
            return;
        }
    }
    m_pendingEvents.push_back(std::move(pending));
}

void ZDataMeasurement::FlushDeferredEvents()
{
    // Cleared first, so events caused by handlers during the flush are raised directly and do not
    // join the queue.
    m_deferEvents = false;
    while (!m_pendingEvents.empty()) {
        // The entry is moved out and erased before it is raised. A handler may change the queue,
        // and a reference into it could then dangle. Taking from the front keeps the order in
        // which the events were queued.
        PendingEvent pending = std::move(m_pendingEvents.front());
        m_pendingEvents.erase(m_pendingEvents.begin());
        switch (pending.kind) {
        case AddedEvent:
            RaiseDataSetAdded(static_cast<ZData::ZDataSetAddedEventArgs&>(*pending.args));
            OnDataSetEventRaised(AddedEvent);
            break;
        case DeletedEvent: {
            auto& deleted = static_cast<ZData::ZDataSetDeletedEventArgs&>(*pending.args);
            RaiseDataSetDeleted(deleted);
            // Ownership is read from the event itself, because QueueEvent or UndeleteDataSet may
            // have changed the flag while it waited.
            if (!deleted.keptForUndelete)
                delete deleted.dataSet;
            OnDataSetEventRaised(DeletedEvent);
            break;
        }
        case UndeletedEvent:
            RaiseDataSetUndeleted(static_cast<ZData::ZDataSetUndeletedEventArgs&>(*pending.args));
            OnDataSetEventRaised(UndeletedEvent);
            break;
        default:
            // Kinds beyond these three are passed on together with their arguments.
            OnOtherPendingEvent(pending);
            break;
        }
    }
}

// ---- Making data sets ----

ZDataSet* ZDataMeasurement::MakeDataSet(const QUuid& id, int dataGroupType, int dataGroupNumber,
                                        int independentVariableType, bool readOnly, IDataStorage* independent,
                                        IDataStorage* dependent)
{
    // Owns both storages from the moment it is called: on failure it frees whichever one exists,
    // and deleting a null pointer does nothing. Callers can therefore pass on their pointers
    // unchecked and must not free them afterwards.
    if (independent == nullptr || dependent == nullptr) {
        delete independent;
        delete dependent;
        return nullptr;
    }
    return new ZDataSet(id, dataGroupNumber, dataGroupType, readOnly, independentVariableType, independent, dependent,
                        this);
}

void ZDataMeasurement::CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber,
                                     int independentVariableType)
{
    IDataStorage* independent = nullptr;
    IDataStorage* dependent = nullptr;
    CreateStorages(independentVariableType, 1, independent, dependent, 0.0, false);
    if (dataSetId.isNull())
        dataSetId = ZExperimentUIDManager::Instance().CreateUID();
    ZDataSet* dataSet = MakeDataSet(dataSetId, CreatedGroupType, dataGroupNumber, independentVariableType, false,
                                    independent, dependent);
    if (dataSet == nullptr)
        return;
    // With "Run %1" and number 7 the name becomes "Run 7"; width 0 means no padding. The test is
    // there because arg() on a text without a marker logs a warning.
    dataSet->SetName(name.contains(QLatin1String("%1")) ? name.arg(dataGroupNumber, 0, 10, QLatin1Char(' ')) : name);
    AddDataSetInternal(dataSet);
}

void ZDataMeasurement::GetOrCreateDataSet(int dataGroupType, int dataGroupNumber, const QUuid& dataSetId)
{
    // A null id stands for the view across all runs. An id that is already present ends the call,
    // so repeating it is harmless.
    const QUuid id = dataSetId.isNull() ? AllRunsDataSetID : dataSetId;
    if (m_dataSets.contains(id))
        return;
    const int sourceType = GetDataSourceType();
    // Both ends belong to the range: 1017 takes the first branch below, 1018 the second.
    const bool parameterKind = sourceType >= 1014 && sourceType <= 1017;
    ZDataSet* dataSet =
        parameterKind
            ? ParameterDataSets::CreateAcrossDataSet(this, id, dataGroupNumber != MonitorRunNumber, GetEUID(),
                                                     sourceType, 0)
            : ParameterDataSets::CreateRunReferenceDataSet(this, dataGroupType, dataGroupNumber, id, GetEUID(),
                                                           sourceType, GetSourceInterface()->TracksRuns());
    if (dataSet == nullptr)
        return;
    AddDataSetInternal(dataSet);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The flag keeps the handler from being added again for each further data set, which would
    // refill the view several times per move.
    if (repository == nullptr || m_subscribedToRunMoves)
        return;
    repository->RunMovedToTrial.AddHandler(
        ZTwoArgDelegate<ZDataMeasurement, ZDataMeasurement, ZData::IRepository&, ZData::ZRunMovedToTrialEventArgs&>(
            this, &ZDataMeasurement::OnRunMovedToTrial));
    m_subscribedToRunMoves = true;
}

void ZDataMeasurement::RefillAcrossRunsView()
{
    // Does nothing until a data set with AllRunsDataSetID exists.
    if (ZDataSet* acrossRuns = m_dataSets.value(AllRunsDataSetID, nullptr))
        ParameterDataSets::FillFromParameterRow(*acrossRuns);
}

void ZDataMeasurement::OnRunMovedToTrial(ZData::IRepository&, ZData::ZRunMovedToTrialEventArgs&)
{
    RefillAcrossRunsView();
}

void ZDataMeasurement::OnDataSetEventRaised(int kind)
{
    // The range test relies on DeletedEvent lying between AddedEvent and UndeletedEvent. Other
    // kinds leave the view alone.
    if (kind >= AddedEvent && kind <= UndeletedEvent)
        RefillAcrossRunsView();
}

void ZDataMeasurement::CreateDataSetWithStorages(QUuid& outId, int dataGroupType, int dataGroupNumber,
                                                 const QUuid& dataSetId, const QString& name,
                                                 int independentVariableType, bool flag,
                                                 IDataStorage* independentStorage, IDataStorage* dependentStorage,
                                                 const QString& ownerData)
{
    Q_UNUSED(ownerData);
    const QUuid id = dataSetId.isNull() ? ZExperimentUIDManager::Instance().CreateUID() : dataSetId;
    ZDataSet* dataSet = MakeDataSet(id, dataGroupType, dataGroupNumber, independentVariableType, flag,
                                    independentStorage, dependentStorage);
    // A null id tells the caller that a storage was missing and no data set was made.
    outId = dataSet != nullptr ? id : QUuid();
    if (dataSet == nullptr)
        return;
    // A run's data set shows its run's name: setting an empty one would
    // rename the run itself.
    if (!name.isEmpty())
        dataSet->SetName(name);
    AddDataSetInternal(dataSet);
}

void ZDataMeasurement::MakeCrossRunDataSet(int dataGroupType, int dataGroupNumber, const QString& name)
{
    // One kind is used for both the storages and the data set, so the two agree.
    const int kind = GetIndependentVariableType();
    IDataStorage* independent = nullptr;
    IDataStorage* dependent = nullptr;
    CreateStoragesForKind(kind, independent, dependent, 0.0, false);
    ZDataSet* dataSet = MakeDataSet(ZExperimentUIDManager::Instance().CreateUID(), dataGroupType, dataGroupNumber,
                                    kind, false, independent, dependent);
    if (dataSet == nullptr)
        return;
    dataSet->SetName(name);
    // Goes through AddDataSet so that the cross-run set is announced while the deviation set stays
    // silent.
    AddDataSet(dataSet);
}

void ZDataMeasurement::EnsureSpecialDataSets()
{
    // The ids are newly drawn on each creation, so an existing pair cannot be recognised by id;
    // the group type of the first one is tested instead.
    for (ZDataSet* dataSet : std::as_const(m_dataSets)) {
        if (dataSet->GetDataGroupType() == CrossRunGroupType)
            return;
    }
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const QString name = repository != nullptr ? repository->GetCrossRunName() : QStringLiteral("!CrossRun!");
    const QString deviationName = repository != nullptr ? repository->GetCrossRunStandardDeviationName()
                                                        : QStringLiteral("!CrossRunStandardDeviation!");
    // This call stores the set that the loop above looks for, so a handler that leads back here
    // during its announcement returns at once.
    MakeCrossRunDataSet(CrossRunGroupType, CrossRunGroupNumber, name);
    MakeCrossRunDataSet(CrossRunStdDevGroupType, CrossRunStdDevGroupNumber, deviationName);
}

void ZDataMeasurement::SetCrossRunGroups(const QVector<int>& groupNumbers)
{
    // The two target sets are made before the repository is asked to update this source.
    EnsureSpecialDataSets();
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->UpdateCrossRunDataSource(GetEUID(), groupNumbers);
}

void ZDataMeasurement::UpdateCrossRunOptions(int value, bool flag)
{
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->UpdateCrossRunSourceForRun(GetEUID(), value, flag);
}

int ZDataMeasurement::NextSnapshotNumber(int dataGroupType, int dataGroupNumber, int kind)
{
    // Scope and FFT snapshots are numbered apart; any other kind gets 1 each time and leaves no
    // trace.
    QMap<GroupKey, int>* numbers = kind == ScopeSnapshotGroupType ? &m_nextScopeSnapshotNumbers
                                   : kind == FftSnapshotGroupType ? &m_nextFftSnapshotNumbers
                                                                  : nullptr;
    if (numbers == nullptr)
        return 1;
    // operator[] starts a missing entry at 0, so the first call for a group returns 1 and the next
    // 2. The key holds type and number, so groups (1,3) and (1,4) count separately.
    int& number = (*numbers)[GroupKey(dataGroupType, dataGroupNumber)];
    return ++number;
}

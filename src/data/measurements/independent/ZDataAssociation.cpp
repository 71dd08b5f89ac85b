/*
 * Connects an owning container to a source measurement and passes the source's events on to it.
 * The association listens to the source itself, to one data set or, when unbound, to all of them,
 * and for some source types also to trial events. Attaching looks up the source object and adds
 * the handlers; detaching removes them before the pointers are cleared. Handlers filter by the
 * followed data set where needed, keep the subscriptions in step as data sets come and go, and
 * then call the owner.
 */
#include "data/measurements/independent/ZDataAssociation.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ITrialMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"
#include "data/measurements/independent/ZDataAssociationContainer.h"
#include "data/repository/IRepository.h"
#include "data/sources/ZDataSourceEventArgs.h"

namespace {

// The trial kinds of the data-parameter columns.
constexpr int TrialParameterType = 1015;
constexpr int TrialRunParameterType = 1017;

// Naming the delegate types once lets the attaching and detaching code build them alike.
template <class Sender, class Args>
using Handler = ZTwoArgDelegate<ZDataAssociation, ZDataAssociation, Sender, Args>;
using FillHandler = ZOneArgDelegate<ZDataAssociation, ZDataAssociation, ZDataSet&>;

}  // namespace

ZDataAssociation::ZDataAssociation(ZDataAssociationContainer* owner)
    : m_owner(owner)
{
}

ZDataAssociation::~ZDataAssociation()
{
    // Once the handlers are removed below, no fill completion can arrive to set this flag.
    m_refilled = true;
    // Runs while m_owner is still set, so an event that arrives before its handler is removed
    // finds a valid owner.
    DetachDataSource();
    m_owner = nullptr;
}

// An association takes one source at a time: a second one is ignored until DetachDataSource has
// run. A data set ID set earlier is kept and takes effect here.
void ZDataAssociation::AttachDataSource(ZData::IDataMeasurement* source)
{
    if (source == nullptr || m_source != nullptr)
        return;
    m_source = source;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // Data sets are looked up through this object. Without it the source's own events are still
    // subscribed, but the lookups find no data set.
    m_sourceObject = repository != nullptr ? repository->GetDataMeasurementObject(source) : nullptr;
    SubscribeSource(true);
    if (IsUnbound())
        AttachAllDataSets();
    else
        AttachDataSet(m_dataSetId);
    // Kept in a member so that DetachDataSource removes the trial handlers from the same object,
    // without asking the source for its type again.
    m_trialFace = TrialFace();
    if (ZData::ITrialMeasurement* trials = m_trialFace) {
        trials->TrialCreatedEvent.AddHandler(
            Handler<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>(this, &ZDataAssociation::OnTrialAdded));
        trials->TrialDeleteChangedEvent.AddHandler(
            Handler<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>(this, &ZDataAssociation::OnTrialDeleted));
        trials->TrialRowChangedEvent.AddHandler(
            Handler<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>(this, &ZDataAssociation::OnTrialUndeleted));
    }
}

void ZDataAssociation::DetachDataSource()
{
    if (m_source == nullptr)
        return;
    // Both calls need the source pointers, so these are cleared only at the end. The handlers
    // removed here and below must match those added in AttachDataSource; an event added there
    // needs its counterpart here.
    SubscribeSource(false);
    DetachAllDataSets();
    if (ZData::ITrialMeasurement* trials = m_trialFace) {
        trials->TrialCreatedEvent.RemoveHandler(
            Handler<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>(this, &ZDataAssociation::OnTrialAdded));
        trials->TrialDeleteChangedEvent.RemoveHandler(
            Handler<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>(this, &ZDataAssociation::OnTrialDeleted));
        trials->TrialRowChangedEvent.RemoveHandler(
            Handler<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>(this, &ZDataAssociation::OnTrialUndeleted));
    }
    m_dataSetId = QUuid();
    m_source = nullptr;
    m_sourceObject = nullptr;
    m_trialFace = nullptr;
}

// Before a source is attached there are no data sets to find, so only the ID is stored. With a
// source, the subscriptions move at once from the old data sets to the new choice.
void ZDataAssociation::SetDataSetID(const QUuid& dataSetId)
{
    if (dataSetId == m_dataSetId)
        return;
    // Clears all data sets and not just the old ID's, because the association may have been
    // unbound and subscribed to many.
    DetachAllDataSets();
    m_dataSetId = dataSetId;
    if (IsUnbound())
        AttachAllDataSets();
    else
        AttachDataSet(dataSetId);
}

// Null when unbound, since no single data set is meant then, and also when the source does not
// hold the bound one.
ZData::IDataRead* ZDataAssociation::GetDataRead() const
{
    if (IsUnbound())
        return nullptr;
    ZDataSet* dataSet = GetSourceDataSetByID(m_dataSetId);
    return dataSet != nullptr ? dataSet->GetDataRead() : nullptr;
}

ZDataSet* ZDataAssociation::GetSourceDataSetByID(const QUuid& dataSetId) const
{
    return m_sourceObject != nullptr ? m_sourceObject->GetDataSetByID(dataSetId) : nullptr;
}

QList<QUuid> ZDataAssociation::GetSourceDataSetIDs(int filter) const
{
    QList<QUuid> ids;
    if (m_sourceObject != nullptr)
        m_sourceObject->GetDataSetIDsOfGroupType(ids, filter);
    return ids;
}

// The data set handlers use this as their filter, because a subscription alone does not prove that
// the data set is still the bound one.
bool ZDataAssociation::Follows(const ZDataSet& dataSet) const
{
    return IsUnbound() || dataSet.GetDataSetID() == m_dataSetId;
}

// Needs m_source to be set. The type is checked before the cast, so a source of another type gets
// no trial handlers even if it implements the interface.
ZData::ITrialMeasurement* ZDataAssociation::TrialFace() const
{
    const int type = m_source->GetDataSourceType();
    if (type != TrialParameterType && type != TrialRunParameterType)
        return nullptr;
    return dynamic_cast<ZData::ITrialMeasurement*>(m_source);
}

// An ID the source does not hold yet is passed over silently; OnDataSetAdded subscribes when that
// data set appears.
void ZDataAssociation::AttachDataSet(const QUuid& dataSetId)
{
    if (dataSetId.isNull())
        return;
    ZDataSet* dataSet = GetSourceDataSetByID(dataSetId);
    if (dataSet == nullptr)
        return;
    dataSet->DataSetChanged.AddHandler(
        Handler<ZDataSet&, ZData::ZDataChangedEventArgs&>(this, &ZDataAssociation::OnDataChanged));
    dataSet->DataSetCleared.AddHandler(
        Handler<ZDataSet&, ZData::ZDataChangedEventArgs&>(this, &ZDataAssociation::OnDataCleared));
    dataSet->DataSetFillStarted.AddHandler(FillHandler(this, &ZDataAssociation::OnFillStarted));
    dataSet->DataSetFillCompleted.AddHandler(FillHandler(this, &ZDataAssociation::OnFillCompleted));
}

void ZDataAssociation::AttachAllDataSets()
{
    for (const QUuid& id : GetSourceDataSetIDs(ZDataMeasurement::AllDataSetsFilter))
        AttachDataSet(id);
}

// Mirrors AttachDataSet event by event; a handler added there must be removed here too, or it
// would outlive the association.
void ZDataAssociation::DetachDataSet(ZDataSet* dataSet)
{
    if (dataSet == nullptr)
        return;
    dataSet->DataSetChanged.RemoveHandler(
        Handler<ZDataSet&, ZData::ZDataChangedEventArgs&>(this, &ZDataAssociation::OnDataChanged));
    dataSet->DataSetCleared.RemoveHandler(
        Handler<ZDataSet&, ZData::ZDataChangedEventArgs&>(this, &ZDataAssociation::OnDataCleared));
    dataSet->DataSetFillStarted.RemoveHandler(FillHandler(this, &ZDataAssociation::OnFillStarted));
    dataSet->DataSetFillCompleted.RemoveHandler(FillHandler(this, &ZDataAssociation::OnFillCompleted));
}

// Goes through the source's data sets instead of a list of subscriptions, so handlers are also
// removed from data sets that never had one.
void ZDataAssociation::DetachAllDataSets()
{
    for (const QUuid& id : GetSourceDataSetIDs(ZDataMeasurement::AllDataSetsFilter)) {
        if (!id.isNull())
            DetachDataSet(GetSourceDataSetByID(id));
    }
}

// One list serves both directions, so a new source event needs a single entry to be both added and
// removed. m_source must be set when this runs.
void ZDataAssociation::SubscribeSource(bool subscribe)
{
    using ZData::IDataMeasurement;
    using ZData::IDataSource;
    SetSubscribed(m_source->DataSourceDeleted,
                  Handler<IDataSource&, ZData::ZDataSourceDeletedEventArgs&>(this, &ZDataAssociation::OnSourceDeleted),
                  subscribe);
    SetSubscribed(
        m_source->DataSourceUndeleted,
        Handler<IDataSource&, ZData::ZDataSourceUndeletedEventArgs&>(this, &ZDataAssociation::OnSourceUndeleted),
        subscribe);
    SetSubscribed(m_source->ZDataSetAdded,
                  Handler<IDataMeasurement&, ZData::ZDataSetAddedEventArgs&>(this, &ZDataAssociation::OnDataSetAdded),
                  subscribe);
    SetSubscribed(
        m_source->ZDataSetDeleted,
        Handler<IDataMeasurement&, ZData::ZDataSetDeletedEventArgs&>(this, &ZDataAssociation::OnDataSetDeleted),
        subscribe);
    SetSubscribed(
        m_source->ZDataSetUndeleted,
        Handler<IDataMeasurement&, ZData::ZDataSetUndeletedEventArgs&>(this, &ZDataAssociation::OnDataSetUndeleted),
        subscribe);
    SetSubscribed(m_source->DefaultUnitChanged,
                  Handler<IDataSource&, ZData::ZUnitChangedEventArgs&>(this, &ZDataAssociation::OnDefaultUnitChanged),
                  subscribe);
    SetSubscribed(m_source->BaseUnitChanged,
                  Handler<IDataSource&, ZData::ZUnitChangedEventArgs&>(this, &ZDataAssociation::OnBaseUnitChanged),
                  subscribe);
    SetSubscribed(m_source->ZDataSetsTrackRunsChanged,
                  Handler<IDataMeasurement&, ZData::ZDataSetsTrackRunsChangedEventArgs&>(
                      this, &ZDataAssociation::OnTracksRunsChanged),
                  subscribe);
    SetSubscribed(m_source->ZDataSetSingletonValueChanged,
                  Handler<IDataMeasurement&, ZData::ZDataSetSingletonValueChangedEventArgs&>(
                      this, &ZDataAssociation::OnSingletonValueChanged),
                  subscribe);
}

// The source handlers can use m_source and m_owner unchecked, because they are subscribed only
// while both are set. This one just reports: the association stays attached until DetachDataSource
// is called.
void ZDataAssociation::OnSourceDeleted(ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs& args)
{
    m_owner->OnAssociationReleased(*this, *m_source, args);
}

void ZDataAssociation::OnSourceUndeleted(ZData::IDataSource&, ZData::ZDataSourceUndeletedEventArgs& args)
{
    m_owner->OnAssociatedSourceUndeleted(*this, *m_source, args);
}

void ZDataAssociation::OnDefaultUnitChanged(ZData::IDataSource&, ZData::ZUnitChangedEventArgs& args)
{
    m_owner->OnAssociatedDefaultUnitChanged(*this, *m_source, args);
}

void ZDataAssociation::OnBaseUnitChanged(ZData::IDataSource&, ZData::ZUnitChangedEventArgs& args)
{
    m_owner->OnAssociatedBaseUnitChanged(*this, *m_source, args);
}

void ZDataAssociation::OnDataSetAdded(ZData::IDataMeasurement&, ZData::ZDataSetAddedEventArgs& args)
{
    // Covers an unbound association as well as a bound one whose data set did not exist when the
    // ID was set.
    if (IsUnbound() || args.dataSetId == m_dataSetId) {
        AttachDataSet(args.dataSetId);
        m_owner->OnAssociatedDataSetAdded(*this, args);
        return;
    }
    // A bound association can move on to a newer data set of its group: with m_followedGroupNumber
    // 3, a data set added with group number 3 takes the place of the bound one. The number 0 turns
    // this off.
    if (m_followedGroupNumber == 0 || args.dataGroupNumber != m_followedGroupNumber)
        return;
    // The replaced data set's notices must not reach the owner any more.
    DetachDataSet(GetSourceDataSetByID(m_dataSetId));
    AttachDataSet(args.dataSetId);
    // Set before the owner is called, so that GetDataRead already answers for the new data set
    // during the call.
    m_dataSetId = args.dataSetId;
    m_owner->OnAssociatedDataSetReplaced(*this, args);
}

// Reports the deletion of any data set of the source, followed or not. The owner is called first,
// while the handlers are still in place; they are removed afterwards.
void ZDataAssociation::OnDataSetDeleted(ZData::IDataMeasurement&, ZData::ZDataSetDeletedEventArgs& args)
{
    m_owner->OnAssociatedDataSetDeleted(*this, args);
    DetachDataSet(args.dataSet);
}

void ZDataAssociation::OnDataSetUndeleted(ZData::IDataMeasurement&, ZData::ZDataSetUndeletedEventArgs& args)
{
    if (!IsUnbound() && args.dataSetId != m_dataSetId)
        return;
    // Needed because OnDataSetDeleted removed the handlers; without it the restored data set would
    // stay silent.
    AttachDataSet(args.dataSetId);
    m_owner->OnAssociatedDataSetUndeleted(*this, args);
}

void ZDataAssociation::OnTracksRunsChanged(ZData::IDataMeasurement&, ZData::ZDataSetsTrackRunsChangedEventArgs& args)
{
    m_owner->OnAssociatedDataSetsTrackRunsChanged(*this, *m_source, args);
}

void ZDataAssociation::OnSingletonValueChanged(ZData::IDataMeasurement&,
                                               ZData::ZDataSetSingletonValueChangedEventArgs& args)
{
    m_owner->OnAssociatedSingletonValueChanged(*this, *m_source, args);
}

// The three trial handlers pass on the sender they received, already typed as a trial measurement,
// where the source handlers pass m_source.
void ZDataAssociation::OnTrialAdded(ZData::ITrialMeasurement& source, ZData::TrialEventArgs& args)
{
    m_owner->OnAssociatedTrialAdded(*this, source, args);
}

void ZDataAssociation::OnTrialDeleted(ZData::ITrialMeasurement& source, ZData::TrialEventArgs& args)
{
    m_owner->OnAssociatedTrialDeleted(*this, source, args);
}

void ZDataAssociation::OnTrialUndeleted(ZData::ITrialMeasurement& source, ZData::TrialEventArgs& args)
{
    m_owner->OnAssociatedTrialUndeleted(*this, source, args);
}

void ZDataAssociation::OnDataChanged(ZDataSet& dataSet, ZData::ZDataChangedEventArgs& args)
{
    // A data set the binding left behind may still be subscribed while it
    // waits for its deletion; only the followed one speaks to the owner.
    // Committing or removing pending values reaches the owner once, through
    // the association that drives it.
    if (Follows(dataSet) && (m_driver || !args.pendingValues))
        m_owner->OnAssociatedDataChanged(*this, dataSet, args);
}

// A cleared data set is reported as a resync and not as a change, and pending values or m_driver
// play no part here.
void ZDataAssociation::OnDataCleared(ZDataSet& dataSet, ZData::ZDataChangedEventArgs& args)
{
    if (Follows(dataSet))
        m_owner->OnAssociatedDataResync(*this, dataSet, args);
}

void ZDataAssociation::OnFillStarted(ZDataSet& dataSet)
{
    if (!Follows(dataSet))
        return;
    // Changed before the owner is called, here and in OnFillCompleted, so that code reached
    // through the call sees the new state.
    m_refilled = false;
    m_owner->OnAssociatedRefillBegun(*this, dataSet);
}

void ZDataAssociation::OnFillCompleted(ZDataSet& dataSet)
{
    if (!Follows(dataSet))
        return;
    m_refilled = true;
    m_owner->OnAssociatedRefillEnded(*this, dataSet);
}

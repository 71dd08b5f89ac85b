/*
 * Carries a condition's test settings across the deletion of its source. TakeSnapshot copies them,
 * Subscribe attaches to the source's two events, and an undeletion hands the copy to the owner
 * through RecoverDataSource. The source is held by id and looked up again for each later
 * subscription change, so clearing the id after a final deletion ends every lookup.
 */
#include "experiment/conditions/ZRecoverableConditionDataSourceListener.h"

#include "core/events/ZDelegate.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/UnitIds.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/conditions/ICondition.h"
#include "experiment/conditions/IRecoverableConditionDataSourceListenerOwner.h"

namespace {

using Listener = ZRecoverableConditionDataSourceListener;
using DeletedDelegate = ZTwoArgDelegate<Listener, Listener, ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs&>;
using UndeletedDelegate =
    ZTwoArgDelegate<Listener, Listener, ZData::IDataSource&, ZData::ZDataSourceUndeletedEventArgs&>;

}  // namespace

ZRecoverableConditionDataSourceListener::ZRecoverableConditionDataSourceListener(
    const QUuid& source, IRecoverableConditionDataSourceListenerOwner* owner)
    : m_sourceId(source), m_owner(owner)
{
}

ZRecoverableConditionDataSourceListener::~ZRecoverableConditionDataSourceListener()
{
    // The handlers are bound to this object, so they have to be off the source before it goes.
    if (m_subscribed)
        Unsubscribe();
}

void ZRecoverableConditionDataSourceListener::TakeSnapshot(const Conditions::ICondition& condition)
{
    m_behavior = condition.GetBehavior();
    // Only the number is kept; the threshold's unit is not part of the snapshot.
    m_threshold = condition.GetThreshold().ToDouble();
    m_keepPreData = condition.GetKeepPreData();
    // The recovery gives the length back in seconds, whatever unit it had.
    ZDuration preData = condition.GetDataLengths().preDataLength;
    // Converts a local copy, so the condition keeps its own unit: 500 ms is recorded here as 0.5.
    preData.ConvertToUnit(UnitIds::Seconds);
    m_dataLength = preData.ToDouble();
}

ZData::IDataSource* ZRecoverableConditionDataSourceListener::FindSource() const
{
    ZData::IRepository* repository = ExperimentControls::CurrentRepository();
    if (repository == nullptr || m_sourceId.isNull())
        return nullptr;
    ZData::IDataSource* source = repository->GetDataSource(m_sourceId);
    // A source awaiting undeletion is found only among the deleted ones, and Unsubscribe and
    // Resubscribe must reach it there too.
    return source != nullptr ? source : repository->GetDeletedDataSource(m_sourceId);
}

void ZRecoverableConditionDataSourceListener::Subscribe(ZData::IDataSource* source)
{
    if (source == nullptr)
        return;
    source->DataSourceDeleted.AddHandler(DeletedDelegate(this, &Listener::OnDataSourceDeleted));
    source->DataSourceUndeleted.AddHandler(UndeletedDelegate(this, &Listener::OnDataSourceUndeleted));
    m_subscribed = true;
}

void ZRecoverableConditionDataSourceListener::Resubscribe()
{
    Subscribe(FindSource());
}

void ZRecoverableConditionDataSourceListener::Unsubscribe()
{
    ZData::IDataSource* source = FindSource();
    if (source == nullptr)
        return;
    // The delegates are built anew, with the same target and method as in Subscribe; change both
    // places together.
    source->DataSourceDeleted.RemoveHandler(DeletedDelegate(this, &Listener::OnDataSourceDeleted));
    source->DataSourceUndeleted.RemoveHandler(UndeletedDelegate(this, &Listener::OnDataSourceUndeleted));
    m_subscribed = false;
}

void ZRecoverableConditionDataSourceListener::OnDataSourceDeleted(ZData::IDataSource& source,
                                                                  ZData::ZDataSourceDeletedEventArgs& args)
{
    // With keptForUndelete set the subscription stays, since the undeletion is reported through
    // the same source.
    if (source.GetEUID() != m_sourceId || args.keptForUndelete)
        return;
    // Must precede clearing the id: FindSource returns null for a null id, and the handlers would
    // stay attached.
    Unsubscribe();
    m_sourceId = QUuid();
}

void ZRecoverableConditionDataSourceListener::OnDataSourceUndeleted(ZData::IDataSource& source,
                                                                    ZData::ZDataSourceUndeletedEventArgs&)
{
    if (source.GetEUID() == m_sourceId && m_owner != nullptr)
        m_owner->RecoverDataSource(m_sourceId, m_behavior, m_threshold, m_keepPreData, m_dataLength);
}

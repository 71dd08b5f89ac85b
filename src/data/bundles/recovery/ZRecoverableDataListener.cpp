/*
 * Subscribes to the events of one watched column, and of its measurement when a data set is
 * awaited, and passes the matching notices to the owner. Each public watch method goes through
 * Watch, which drops the previous subscriptions, stores the new mode and source and subscribes
 * again; the mode decides which events are connected. Change notices are switched separately from
 * the deletion notice, so a listener can stop hearing changes and still learn that its column is
 * gone. The handlers filter by data set id or by the state of the notice before they call the
 * owner.
 */
#include "data/bundles/recovery/ZRecoverableDataListener.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/bundles/recovery/IRecoverableDataListenerOwner.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSourceEventArgs.h"

#include <utility>

namespace {

template <class Sender, class Args>
using ListenerDelegate = ZTwoArgDelegate<ZRecoverableDataListener, ZRecoverableDataListener, Sender&, Args&>;

}  // namespace

// Nothing is subscribed yet; the listener stays idle until one of the watch methods is called.
ZRecoverableDataListener::ZRecoverableDataListener(IRecoverableDataListenerOwner& owner, int inputIndex)
    : m_owner(owner), m_inputIndex(inputIndex)
{
}

ZRecoverableDataListener::~ZRecoverableDataListener()
{
    // The source can outlive this listener, so its events must not keep handlers that point to a
    // destroyed object.
    Unwatch();
}

void ZRecoverableDataListener::WatchDataSet(ZData::IDataSource& source, const QUuid& dataSetId,
                                            std::unique_ptr<QDomDocument> state)
{
    Watch(DataSetDeleted, source, dataSetId, std::move(state));
}

void ZRecoverableDataListener::WatchDataSource(ZData::IDataSource& source, const QUuid& dataSetId,
                                               std::unique_ptr<QDomDocument> state)
{
    Watch(DataSourceDeleted, source, dataSetId, std::move(state));
}

void ZRecoverableDataListener::WatchTypeChange(ZData::IDataSource& source, std::unique_ptr<QDomDocument> state)
{
    Watch(TypeChanging, source, QUuid(), std::move(state));
    // Has to follow Watch: SetHearsChanges returns at once while there is no source or the mode is
    // not one of the two change modes.
    SetHearsChanges(true);
}

void ZRecoverableDataListener::WatchUnitChange(ZData::IDataSource& source, int displayUnit)
{
    // There is no data set id and no document in this mode; the display unit stored below is all
    // that is needed to put the input back.
    Watch(UnitChanging, source, QUuid(), nullptr);
    m_unit = displayUnit;
    SetHearsChanges(true);
}

void ZRecoverableDataListener::Watch(int mode, ZData::IDataSource& source, const QUuid& dataSetId,
                                     std::unique_ptr<QDomDocument> state)
{
    // Must run before the members change, because unsubscribing reads the old m_source and m_mode
    // to find the events that were connected.
    Unwatch();
    m_mode = mode;
    m_source = &source;
    m_dataSetId = dataSetId;
    m_state = std::move(state);
    SetSubscriptions(true);
}

void ZRecoverableDataListener::Unwatch()
{
    // The source is null only until the first Watch, so a listener that never watched has nothing
    // to drop.
    if (m_source == nullptr)
        return;
    // This also sets m_hearsChanges back to false. If it stayed true, a second WatchTypeChange
    // would find the flag already set and never subscribe to the new source.
    SetHearsChanges(false);
    SetSubscriptions(false);
}

void ZRecoverableDataListener::SetHearsChanges(bool hears)
{
    // The comparison with m_hearsChanges keeps the handler from being added twice or removed when
    // it is not there. In the two deletion modes the call does nothing.
    if (m_source == nullptr || hears == m_hearsChanges ||
        (m_mode != TypeChanging && m_mode != UnitChanging))
        return;
    m_hearsChanges = hears;
    SetChangeSubscription(hears);
}

QDomElement ZRecoverableDataListener::GetSavedState() const
{
    return m_state != nullptr ? m_state->documentElement() : QDomElement();
}

ZData::IDataMeasurement* ZRecoverableDataListener::Measurement() const
{
    // Null when the column is not a measurement, or when nothing has been watched yet.
    return dynamic_cast<ZData::IDataMeasurement*>(m_source);
}

// One method serves both directions, so that what is subscribed and what is dropped cannot drift
// apart. This holds only while m_source and m_mode stay the same between the two calls.
void ZRecoverableDataListener::SetSubscriptions(bool subscribe)
{
    using ZData::IDataSource;
    // Connected in all four modes, since a column that is gone for good ends every kind of
    // waiting.
    SetSubscribed(m_source->DataSourceDeleted,
                  ListenerDelegate<IDataSource, ZData::ZDataSourceDeletedEventArgs>(
                      this, &ZRecoverableDataListener::OnSourceDeleted),
                  subscribe);
    if (m_mode == DataSourceDeleted) {
        SetSubscribed(m_source->DataSourceUndeleted,
                      ListenerDelegate<IDataSource, ZData::ZDataSourceUndeletedEventArgs>(
                          this, &ZRecoverableDataListener::OnSourceUndeleted),
                      subscribe);
    }
    ZData::IDataMeasurement* measurement = Measurement();
    // In mode 1 with a column that is not a measurement, only the column's deletion is heard.
    if (m_mode != DataSetDeleted || measurement == nullptr)
        return;
    using ZData::IDataMeasurement;
    SetSubscribed(measurement->ZDataSetUndeleted,
                  ListenerDelegate<IDataMeasurement, ZData::ZDataSetUndeletedEventArgs>(
                      this, &ZRecoverableDataListener::OnDataSetUndeleted),
                  subscribe);
    SetSubscribed(measurement->ZDataSetDeleted,
                  ListenerDelegate<IDataMeasurement, ZData::ZDataSetDeletedEventArgs>(
                      this, &ZRecoverableDataListener::OnDataSetDeleted),
                  subscribe);
}

void ZRecoverableDataListener::SetChangeSubscription(bool subscribe)
{
    using ZData::IDataSource;
    // The other branch can only mean UnitChanging, as SetHearsChanges lets no other mode through.
    if (m_mode == TypeChanging) {
        SetSubscribed(m_source->DataSourceTypeChanging,
                      ListenerDelegate<IDataSource, ZData::ZDataSourceTypeChangingArgs>(
                          this, &ZRecoverableDataListener::OnTypeChanging),
                      subscribe);
    } else {
        SetSubscribed(m_source->DefaultUnitChanged,
                      ListenerDelegate<IDataSource, ZData::ZUnitChangedEventArgs>(
                          this, &ZRecoverableDataListener::OnUnitChanged),
                      subscribe);
    }
}

void ZRecoverableDataListener::OnDataSetUndeleted(ZData::IDataMeasurement&, ZData::ZDataSetUndeletedEventArgs& args)
{
    // A measurement reports on all its data sets, so notices with another id are dropped. The call
    // to the owner must stay the last statement in this and the other handlers, because the
    // listener may be deleted during it.
    if (args.dataSetId == m_dataSetId)
        m_owner.OnRecoverableDataSetUndeleted(*this, args);
}

void ZRecoverableDataListener::OnDataSetDeleted(ZData::IDataMeasurement&, ZData::ZDataSetDeletedEventArgs& args)
{
    // A deletion kept for undelete is passed over, since the data set may still return and the
    // saved state is needed then.
    if (args.dataSetId == m_dataSetId && !args.keptForUndelete)
        m_owner.OnRecoverableDataSetDeleted(*this, args);
}

void ZRecoverableDataListener::OnSourceUndeleted(ZData::IDataSource&, ZData::ZDataSourceUndeletedEventArgs& args)
{
    // No id is compared: the event belongs to the watched column itself.
    m_owner.OnRecoverableSourceUndeleted(*this, args);
}

void ZRecoverableDataListener::OnSourceDeleted(ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs& args)
{
    // The column can still come back, so the listener stays subscribed in every mode.
    if (args.keptForUndelete)
        return;
    // Only a deleted column's listener has anything to tell; the others have
    // nothing left to wait for.
    if (m_mode == DataSourceDeleted)
        m_owner.OnRecoverableSourceDeleted(*this, args);
    else
        m_owner.ReleaseListener(*this);
}

void ZRecoverableDataListener::OnTypeChanging(ZData::IDataSource&, ZData::ZDataSourceTypeChangingArgs& args)
{
    // Notices sent while the change is still under way are ignored; the input can be put back only
    // once it has ended.
    if (args.finished)
        m_owner.OnRecoverableSourceTypeChanged(*this, args);
}

void ZRecoverableDataListener::OnUnitChanged(ZData::IDataSource&, ZData::ZUnitChangedEventArgs& args)
{
    m_owner.OnRecoverableUnitChanged(*this, args);
}

/*
 * Links the repository to the hardware manager: hardware events become sensor and video columns
 * that are added, hidden, shown again, rebound or removed. The handlers run on whatever thread
 * raises the event and hand their work to the repository's thread; announcements are posted, while
 * removal queries wait for an answer. BindHardware must come first, since it sets up the
 * dispatcher and both hardware pointers, and UnbindHardware must run while the manager is still
 * alive. Posted work can run after unbinding, so the sensor work checks m_hardwareColumns again
 * before using it.
 */
#include "data/repository/ZDataRepository.h"

#include <algorithm>

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/IHardwareColumns.h"
#include "data/repository/RepositoryThreadDispatch.h"
#include "data/repository/SourceIndex.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QDebug>

namespace {

// How a sensor column records its virtual twin.
constexpr int VirtualTwinRelationship = 0;
constexpr int VirtualTwinSourceType = 2;

template <class Args>
using HardwareDelegate = ZTwoArgDelegate<ZDataRepository, ZDataRepository, Drosk::IDrosk&, Args&>;

// Args is deduced from the event and from the handler, so a pair that does not fit fails to
// compile. The delegate is built from the same repository and handler in both directions, so
// unsubscribing names exactly what was subscribed.
template <class Args>
void Bind(bool bind, ZEvent<Drosk::IDrosk&, Args&>& event, ZDataRepository* repository,
          void (ZDataRepository::*handler)(Drosk::IDrosk&, Args&))
{
    SetSubscribed(event, HardwareDelegate<Args>(repository, handler), bind);
}

}  // namespace

void ZDataRepository::BindHardware(Drosk::IDrosk* hardware, IHardwareColumns* columns)
{
    // A second call while bound changes nothing; to switch to other hardware, UnbindHardware has
    // to be called first.
    if (m_hardware != nullptr || hardware == nullptr || columns == nullptr)
        return;
    // Needed before the first event can arrive, because the handlers may be called from another
    // thread. UnbindHardware leaves the dispatcher in place, and a later binding uses it again.
    if (!m_dispatch)
        m_dispatch = std::make_unique<RepositoryThreadDispatch>();
    m_hardware = hardware;
    m_hardwareColumns = columns;
    // Comes last, since events can arrive as soon as the handlers are subscribed, and the handlers
    // rely on the pointers set above.
    BindHardwareEvents(true);
}

void ZDataRepository::UnbindHardware()
{
    if (m_hardware == nullptr)
        return;
    // Done first, so that no further events are subscribed to while the columns are detached, and
    // done while m_hardware is still set, because BindHardwareEvents dereferences it.
    BindHardwareEvents(false);
    // The manager's measurements go with it: a column that kept one would
    // unsubscribe from freed memory when it is destroyed after the manager.
    for (const QList<ZDataSource*>* sources : {&m_dataSources, &m_dataSourcesToDelete}) {
        // Sources waiting in m_dataSourcesToDelete are visited too, as they also are still to be
        // destroyed.
        for (ZDataSource* source : *sources) {
            if (m_hardwareColumns != nullptr && source->GetDataSourceType() == ZDataSourceType::SensorMeasurement)
                m_hardwareColumns->DetachMeasurement(source);
        }
    }
    // Sensor work that was posted earlier but runs after this point finds m_hardwareColumns null
    // and does nothing.
    m_hardware = nullptr;
    m_hardwareColumns = nullptr;
}

void ZDataRepository::BindHardwareEvents(bool bind)
{
    // The one list below serves both subscribing and unsubscribing, so an event added to it is
    // also released again. The caller has to make sure that m_hardware is set.
    Drosk::IDrosk& hardware = *m_hardware;
    Bind(bind, hardware.MeasurementAdded, this, &ZDataRepository::OnMeasurementAdded);
    Bind(bind, hardware.MeasurementRemoved, this, &ZDataRepository::OnMeasurementRemoved);
    Bind(bind, hardware.MeasurementShown, this, &ZDataRepository::OnMeasurementShown);
    Bind(bind, hardware.MeasurementMaskChanged, this, &ZDataRepository::OnMeasurementChanged);
    Bind(bind, hardware.MeasurementAvailabilityChanged, this, &ZDataRepository::OnMeasurementChanged);
    Bind(bind, hardware.MeasurementQuery, this, &ZDataRepository::OnMeasurementRemovalQuery);
    Bind(bind, hardware.SensorQuery, this, &ZDataRepository::OnSensorRemovalQuery);
    Bind(bind, hardware.SensorDeleteQuery, this, &ZDataRepository::OnSensorRemovalQuery);
    Bind(bind, hardware.SensorConnected, this, &ZDataRepository::OnSensorConnected);
    Bind(bind, hardware.SensorReattached, this, &ZDataRepository::OnSensorConnected);
    Bind(bind, hardware.SensorNameChanged, this, &ZDataRepository::OnSensorChanged);
    // This event and the next form a bracket around a group of changes, as do the two notices
    // after them. An opening event bound without its closing partner would leave the master
    // columns in batch mode.
    Bind(bind, hardware.SensorMeasurementsAdding, this, &ZDataRepository::OnSensorsChanging);
    Bind(bind, hardware.SensorMeasurementsAdded, this, &ZDataRepository::OnSensorsChanged);
    Bind(bind, hardware.SensorNoticeA, this, &ZDataRepository::OnSensorsChanging);
    Bind(bind, hardware.SensorNoticeB, this, &ZDataRepository::OnSensorsChanged);
    Bind(bind, hardware.VideoMeasurementAdded, this, &ZDataRepository::OnVideoMeasurementAdded);
    Bind(bind, hardware.VideoMeasurementRemoved, this, &ZDataRepository::OnVideoMeasurementRemoved);
    Bind(bind, hardware.VideoMeasurementChanged, this, &ZDataRepository::OnVideoMeasurementShown);
    Bind(bind, hardware.VideoSensorQuery, this, &ZDataRepository::OnVideoSensorRemovalQuery);
    Bind(bind, hardware.InterfaceSubtypeChanged, this, &ZDataRepository::OnInterfaceSubtypeChanged);
}

bool ZDataRepository::IsRepositoryThread() const
{
    // Before a dispatcher exists, each thread counts as the repository's own. That is why the two
    // methods below can use m_dispatch without a check when this gives false.
    return !m_dispatch || m_dispatch->IsOwnThread();
}

void ZDataRepository::RunOnRepositoryThread(std::function<void()> work)
{
    // On the repository's thread the work is finished when this returns; from another thread it is
    // only queued. Work must therefore own what it captures and not refer to locals or event
    // arguments of the caller.
    if (IsRepositoryThread())
        work();
    else
        m_dispatch->Post(std::move(work));
}

bool ZDataRepository::AskOnRepositoryThread(std::function<bool()> question)
{
    // Run directly here, because a thread that waited for itself to answer would be stuck.
    if (IsRepositoryThread())
        return question();
    // The hardware needs the answer in its event arguments, so the calling thread waits for it
    // instead of posting; m_queryWaitMs is handed over for that wait.
    return m_dispatch->Ask(std::move(question), m_queryWaitMs);
}

// ---- The handlers: each carries its work to the repository's thread ----

void ZDataRepository::OnMeasurementAdded(Drosk::IDrosk&, Drosk::MeasurementAddedEventArgs& args)
{
    // The values are taken out of the arguments now, because the posted work may run after the
    // event has returned and its arguments are gone. The other handlers that use their arguments
    // do the same.
    Drosk::IMeasurement* measurement = args.measurement;
    const bool reconnected = args.reconnected;
    RunOnRepositoryThread([this, measurement, reconnected] { AddSensorColumn(measurement, reconnected); });
}

void ZDataRepository::OnMeasurementRemoved(Drosk::IDrosk&, Drosk::MeasurementRemovedEventArgs& args)
{
    Drosk::IMeasurement* measurement = args.measurement;
    const bool kept = args.kept;
    RunOnRepositoryThread([this, measurement, kept] { RemoveSensorColumn(measurement, kept); });
}

void ZDataRepository::OnMeasurementShown(Drosk::IDrosk&, Drosk::MeasurementEventArgs& args)
{
    Drosk::IMeasurement* measurement = args.measurement;
    RunOnRepositoryThread([this, measurement] { ShowSensorColumn(measurement); });
}

void ZDataRepository::OnMeasurementChanged(Drosk::IDrosk&, Drosk::MeasurementEventArgs& args)
{
    Drosk::IMeasurement* measurement = args.measurement;
    RunOnRepositoryThread([this, measurement] {
        if (m_hardwareColumns == nullptr)
            return;
        // Loops over a copy, since a listener to the event raised below may change the list. Qt's
        // implicit sharing makes the copy cheap as long as neither list is modified.
        const QList<ZDataSource*> sources = m_dataSources;
        for (ZDataSource* source : sources) {
            // The loop goes on after a match because several columns can be fed by one
            // measurement, as a real column and its virtual twin are.
            if (IsSensorSourceType(source->GetDataSourceType()) &&
                m_hardwareColumns->GetHardwareMeasurement(source) == measurement)
                m_hardwareColumns->RaiseSensorMeasurementEvent(source);
        }
    });
}

void ZDataRepository::OnMeasurementRemovalQuery(Drosk::IDrosk&, Drosk::MeasurementQueryEventArgs& args)
{
    if (m_hardwareColumns == nullptr)
        return;
    // The id is read here, while the event still vouches for the measurement, and only the id is
    // taken to the other thread.
    const QUuid euid = m_hardwareColumns->GetMeasurementEuid(args.measurement);
    args.answer = AskOnRepositoryThread([this, euid] { return MayRemoveMeasurement(euid); });
}

void ZDataRepository::OnSensorRemovalQuery(Drosk::IDrosk&, Drosk::SensorQueryEventArgs& args)
{
    // A refusal already in the arguments stands; this handler can turn a yes into a no, but not
    // the reverse.
    if (m_hardwareColumns == nullptr || !args.answer)
        return;
    // The columns are looked up where they live.
    Drosk::ISensor* sensor = args.sensor;
    args.answer = AskOnRepositoryThread([this, sensor] {
        // Checked again because the hardware may have been unbound between the first check and
        // this call. Without hardware columns the repository has no objection.
        return m_hardwareColumns == nullptr ||
               MayRemoveMeasurements(m_hardwareColumns->GetSensorMeasurementEuids(sensor));
    });
}

void ZDataRepository::OnSensorConnected(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    const Drosk::ISensor* sensor = args.sensor;
    RunOnRepositoryThread([this, sensor] { RaiseSensorEventsOf(sensor); });
}

void ZDataRepository::OnSensorChanged(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    const Drosk::ISensor* sensor = args.sensor;
    RunOnRepositoryThread([this, sensor] { UpdateSensorChannelTexts(sensor); });
}

// Posted in order, so the bracket closes after the announcements it holds.
void ZDataRepository::OnSensorsChanging(Drosk::IDrosk&, Drosk::SensorEventArgs&)
{
    RunOnRepositoryThread([this] { SetMastersBatched(true); });
}

void ZDataRepository::OnSensorsChanged(Drosk::IDrosk&, Drosk::SensorEventArgs&)
{
    RunOnRepositoryThread([this] { SetMastersBatched(false); });
}

void ZDataRepository::OnVideoMeasurementAdded(Drosk::IDrosk&, Drosk::VideoMeasurementEventArgs& args)
{
    Drosk::IVideoMeasurement* measurement = args.measurement;
    RunOnRepositoryThread([this, measurement] { AddVideoSource(measurement); });
}

void ZDataRepository::OnVideoMeasurementRemoved(Drosk::IDrosk&, Drosk::VideoMeasurementRemovedEventArgs& args)
{
    Drosk::IVideoMeasurement* measurement = args.measurement;
    const bool kept = args.kept;
    RunOnRepositoryThread([this, measurement, kept] { RemoveVideoSource(measurement, kept); });
}

void ZDataRepository::OnVideoMeasurementShown(Drosk::IDrosk&, Drosk::VideoMeasurementEventArgs& args)
{
    Drosk::IVideoMeasurement* measurement = args.measurement;
    RunOnRepositoryThread([this, measurement] { ShowVideoSource(measurement); });
}

void ZDataRepository::OnVideoSensorRemovalQuery(Drosk::IDrosk&, Drosk::VideoSensorQueryEventArgs& args)
{
    const Drosk::IVideoSensor* sensor = args.sensor;
    args.answer = AskOnRepositoryThread([this, sensor] { return MayRemoveVideoSensor(sensor); });
}

void ZDataRepository::OnInterfaceSubtypeChanged(Drosk::IDrosk&, Drosk::InterfaceSubtypeChangedEventArgs& args)
{
    const Drosk::IInterface* interface = args.interface;
    const int oldSubtype = args.oldSubtype;
    const int newSubtype = args.newSubtype;
    RunOnRepositoryThread([this, interface, oldSubtype, newSubtype] {
        RecolourInterfaceColumns(interface, oldSubtype, newSubtype);
    });
}

// ---- The work, on the repository's thread ----

void ZDataRepository::SetMastersBatched(bool batched)
{
    // Begin and end are called from separate events, so each call with true needs a later one with
    // false. A master that is null or of another class is skipped by the cast.
    for (ZDataSource* master : {m_masterTime, m_masterDateTime}) {
        auto* independent = dynamic_cast<ZIndependentMeasurement*>(master);
        if (independent == nullptr)
            continue;
        if (batched)
            independent->BeginBatchUpdate();
        else
            independent->EndBatchUpdate();
    }
}

QList<ZDataSource*> ZDataRepository::LiveSensorColumnsOf(const Drosk::ISensor* sensor) const
{
    QList<ZDataSource*> columns;
    // A result with entries thus proves that both pointers are set and that each listed column has
    // a measurement. RaiseSensorEventsOf and UpdateSensorChannelTexts rely on this and do not
    // check again.
    if (m_hardwareColumns == nullptr || sensor == nullptr)
        return columns;
    for (ZDataSource* column : LiveSensorColumns()) {
        const Drosk::IMeasurement* measurement = m_hardwareColumns->GetHardwareMeasurement(column);
        if (measurement != nullptr && measurement->GetSensor() == sensor)
            columns.append(column);
    }
    return columns;
}

void ZDataRepository::RaiseSensorEventsOf(const Drosk::ISensor* sensor)
{
    for (ZDataSource* column : LiveSensorColumnsOf(sensor))
        m_hardwareColumns->RaiseSensorMeasurementEvent(column);
}

void ZDataRepository::UpdateSensorChannelTexts(const Drosk::ISensor* sensor)
{
    const QList<ZDataSource*> columns = LiveSensorColumnsOf(sensor);
    if (columns.isEmpty())
        return;
    // A null sensor gives an empty list and has already returned above.
    const Drosk::IInterface* interface = sensor->GetInterface();
    const QString interfaceText = interface != nullptr ? interface->GetLabel() : QString();
    for (ZDataSource* column : columns) {
        // The measurement's own channel name goes before the label of the interface. With the name
        // empty and the label "Port 2" the column gets "Port 2"; with both empty it keeps the text
        // it had.
        const QString own = m_hardwareColumns->GetHardwareMeasurement(column)->GetChannelIdName();
        if (!own.isEmpty())
            column->SetChannelIDName(own);
        else if (!interfaceText.isEmpty())
            column->SetChannelIDName(interfaceText);
    }
    // Run once after the loop, when the columns of the sensor have their new texts, rather than
    // for each column.
    UpdateSensorChannelNames();
    UpdateSensorChannelSymbols();
}

ZDataToken ZDataRepository::CreateVirtualSensorMeasurement(ZData::ISensorMeasurement* sensorMeasurement,
                                                           const QString& name)
{
    // The interface passed in need not belong to a ZDataSource; if it does not, or is null, no
    // twin is made and the token is empty.
    auto* real = dynamic_cast<ZDataSource*>(sensorMeasurement);
    if (real == nullptr)
        return ZDataToken();
    // The twin gets an id of its own and remembers that of the real column, which BindVirtualTwins
    // compares later.
    auto* twin = new ZSensorMeasurement(ZExperimentUIDManager::Instance().CreateUID(), real->GetEUID());
    twin->AttachHardwareMeasurement(sensorMeasurement->GetHardwareMeasurement());
    const ZDataToken token = twin->GetDataToken();
    twin->SetLongName(name);
    // A twin that is refused still belongs to this method and has to be deleted here.
    if (!AddDataSourceObject(twin)) {
        delete twin;
        return ZDataToken();
    }
    // Recorded only once the twin has been accepted, so the real column does not refer to a
    // deleted one. BindVirtualTwins searches with the same two constants; a change to one place
    // has to be made in the other.
    real->AddRelationship(VirtualTwinRelationship, VirtualTwinSourceType, token.GetEUID());
    return token;
}

void ZDataRepository::AddSensorColumn(Drosk::IMeasurement* measurement, bool reconnected)
{
    if (m_hardwareColumns == nullptr)
        return;
    const QUuid euid = m_hardwareColumns->GetMeasurementEuid(measurement);
    // A measurement takes one of three ways: a returning one gets its deleted column back, one
    // whose EUID is live is rebound, and the rest get a new column. The flag alone does not
    // decide, since a returning measurement may have no deleted column any more.
    if (reconnected && FindDeletedDataSource(euid) != nullptr) {
        ShowSensorColumn(measurement);
        return;
    }
    // Prevents a second column with the same EUID. True also covers a measurement that was turned
    // away with a warning.
    if (RebindLiveSensorColumn(measurement))
        return;
    ZDataSource* column = m_hardwareColumns->MakeSensorColumn(measurement);
    if (column == nullptr)
        return;
    // The extra use makes MayRemoveMeasurement refuse the removal until the count is back at zero.
    if (m_retainSensorMeasurements)
        column->IncrementUseCount();
    // Added to the index before the event is raised, so that a listener can already look the
    // column up by its id.
    m_sourceIndex->Append(column);
    UpdateSensorChannelNames();
    UpdateSensorChannelSymbols();
    if (DataSourceAdded.HandlerCount() > 0) {
        ZData::ZDataSourceEventArgs added(column->GetDataSourceInterface());
        DataSourceAdded.Raise(*this, added);
    }
    NotifyIndependentSources(column->GetDataToken());
}

void ZDataRepository::RemoveSensorColumn(Drosk::IMeasurement* measurement, bool keep)
{
    if (m_hardwareColumns == nullptr)
        return;
    ZDataSource* column = FindDataSource(m_hardwareColumns->GetMeasurementEuid(measurement));
    if (column == nullptr)
        return;
    QList<QUuid> ids = column->GetRelatedSourceIDsOfType(ZDataSource::FollowsSourceRelationship, false);
    // The column comes after the sources that follow it, and the loops below keep this order.
    ids.append(column->GetEUID());
    // Only the user deletes recorded data (by deleting its runs): a device
    // that goes for good leaves columns holding a run behind as recorded
    // columns that no measurement feeds any more.
    if (!keep && HoldsRecordedRun(ids)) {
        // Sources that are not sensor columns go through the loop as well; LetGoOfMeasurement
        // leaves those alone. Nothing is marked deleted on this path, so the recorded data stays
        // visible.
        for (const QUuid& id : ids)
            if (ZDataSource* source = FindDataSource(id)) {
                EndColumnCollection(source);
                LetGoOfMeasurement(*source);
            }
        UpdateSensorChannelNames();
        UpdateSensorChannelSymbols();
        return;
    }
    for (const QUuid& id : ids) {
        ZDataSource* source = FindDataSource(id);
        if (source == nullptr)
            continue;
        // The master columns must drop their link while the source can still be looked up for its
        // token.
        for (ZDataSource* master : {m_masterTime, m_masterDateTime}) {
            if (auto* independent = dynamic_cast<ZData::IIndependentMeasurement*>(master))
                independent->RemoveAssociation(source->GetDataToken());
        }
        if (keep) {
            // A kept column is only marked, and ShowSensorColumn can bring it back. The source is
            // still used on the next line, so marking it with true must not destroy it.
            MarkDataSourceDeleted(id, true);
            LetGoOfMeasurement(*source);
        }
    }
    // A second pass, so that the links of all these sources are gone before the first is marked.
    // It works from the ids alone and uses no pointer from the loop above.
    if (!keep) {
        for (const QUuid& id : ids)
            MarkDataSourceDeleted(id, false);
    }
    UpdateSensorChannelNames();
    UpdateSensorChannelSymbols();
}

void ZDataRepository::ShowSensorColumn(Drosk::IMeasurement* measurement)
{
    if (m_hardwareColumns == nullptr)
        return;
    // Only a column marked deleted is shown again; for a live or unknown one nothing happens.
    ZDataSource* column = FindDeletedDataSource(m_hardwareColumns->GetMeasurementEuid(measurement));
    if (column == nullptr)
        return;
    // The measurement is attached before the column is undeleted, so the column already has its
    // source when it becomes live again.
    m_hardwareColumns->AttachMeasurement(column, measurement);
    BindVirtualTwins(*column, measurement);
    UndeleteDataSource(column->GetEUID());
    for (const QUuid& id : column->GetRelatedSourceIDsOfType(ZDataSource::FollowsSourceRelationship, false)) {
        ZDataSource* follower = FindDeletedDataSource(id);
        if (follower == nullptr)
            continue;
        // Sensor columns among the followers are fed by the same measurement; followers of other
        // types are only undeleted.
        if (IsSensorSourceType(follower->GetDataSourceType()))
            m_hardwareColumns->AttachMeasurement(follower, measurement);
        UndeleteDataSource(id);
    }
}

bool ZDataRepository::RebindLiveSensorColumn(Drosk::IMeasurement* measurement)
{
    const QUuid euid = m_hardwareColumns->GetMeasurementEuid(measurement);
    ZDataSource* column = FindDataSource(euid);
    // False tells AddSensorColumn to make a new column. In the remaining cases the answer is true:
    // already attached, attached now, or refused.
    if (column == nullptr)
        return false;
    const Drosk::IMeasurement* held = m_hardwareColumns->GetHardwareMeasurement(column);
    if (held == measurement)
        return true;
    // A column that RemoveSensorColumn left behind with recorded data holds no measurement and can
    // take this one. A column fed by another measurement keeps it, so that its data does not
    // change source unnoticed.
    if (held != nullptr || !m_hardwareColumns->AttachMeasurement(column, measurement)) {
        qWarning() << "ZDataRepository::RebindLiveSensorColumn: a live column has the EUID already, fed by"
                      " another measurement; this one gets no column"
                   << euid;
        return true;
    }
    BindVirtualTwins(*column, measurement);
    for (const QUuid& id : column->GetRelatedSourceIDsOfType(ZDataSource::FollowsSourceRelationship, false)) {
        ZDataSource* follower = FindDataSource(id);
        // Followers that already have a measurement keep it; only empty ones are attached.
        if (follower != nullptr && IsSensorSourceType(follower->GetDataSourceType()) &&
            m_hardwareColumns->GetHardwareMeasurement(follower) == nullptr)
            m_hardwareColumns->AttachMeasurement(follower, measurement);
    }
    UpdateSensorChannelNames();
    UpdateSensorChannelSymbols();
    // Raised after the names and symbols are updated, so listeners see the finished state.
    m_hardwareColumns->RaiseSensorMeasurementEvent(column);
    return true;
}

void ZDataRepository::BindVirtualTwins(const ZDataSource& real, Drosk::IMeasurement* measurement)
{
    for (const QUuid& id : real.GetRelatedSourceIDs(VirtualTwinRelationship, VirtualTwinSourceType)) {
        auto* twin = dynamic_cast<ZSensorMeasurement*>(m_sourceIndex->First(id));
        // The related id must lead to a sensor column that names this one as its real column;
        // anything else is left untouched.
        if (twin == nullptr || twin->GetRealSensorMeasurementID() != real.GetEUID())
            continue;
        // Detaching first lets the twin change from one measurement to another. With a null
        // measurement, as LetGoOfMeasurement passes it, the twin is just left without one.
        twin->DetachHardwareMeasurement();
        if (measurement != nullptr)
            twin->AttachHardwareMeasurement(measurement);
    }
}

bool ZDataRepository::HoldsDataSets(ZDataSource* source) const
{
    if (!IsDataMeasurementType(source->GetDataSourceType()))
        return false;
    const auto* column = dynamic_cast<const ZDataMeasurement*>(source);
    return column != nullptr && column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter) > 0;
}

void ZDataRepository::LetGoOfMeasurement(ZDataSource& column)
{
    if (!IsSensorSourceType(column.GetDataSourceType()))
        return;
    // Used without a check, so callers must have made sure that m_hardwareColumns is set, as
    // RemoveSensorColumn does at its start.
    m_hardwareColumns->DetachMeasurement(&column);
    BindVirtualTwins(column, nullptr);
}

bool ZDataRepository::HoldsRecordedRun(const QList<QUuid>& ids) const
{
    // One source with data sets is enough, be it the column or a follower. Ids that lead to no
    // source do not count.
    return std::any_of(ids.begin(), ids.end(), [this](const QUuid& id) {
        ZDataSource* source = FindDataSource(id);
        return source != nullptr && HoldsDataSets(source);
    });
}

bool ZDataRepository::MayRemoveMeasurement(const QUuid& euid) const
{
    ZDataSource* source = FindDataSource(euid);
    // An unknown id is no reason to refuse. A known column may go only if it is not in use and
    // holds no data sets.
    return source == nullptr || (source->GetUseCount() <= 0 && !HoldsDataSets(source));
}

bool ZDataRepository::MayRemoveMeasurements(const QList<QUuid>& euids) const
{
    int uses = 0;
    for (const QUuid& euid : euids) {
        ZDataSource* source = FindDataSource(euid);
        if (source == nullptr)
            continue;
        // The uses are added up over the columns of the sensor and judged at the end: counts of 0
        // and 1 give 1, and the answer is no. Data sets in a single column refuse at once.
        uses += source->GetUseCount();
        if (HoldsDataSets(source))
            return false;
    }
    return uses <= 0;
}

/*
 * Runs the one repository behind Instance(): creates it together with the services around it,
 * registers data sources and deletes them later from a timer. The list of sources is changed and
 * searched through the source index. Adding a source appends it and raises DataSourceAdded; the
 * checked path also refuses a live duplicate and ties the new token to the master columns.
 * Scheduling a deletion takes the source out of the index at once and queues the object, which the
 * timer's handler deletes.
 */
#include "data/repository/ZDataRepository.h"

#include "core/events/ZDelegate.h"
#include "core/threads/ZTimer.h"
#include "data/analysis/ZCurveFitEngine.h"
#include "data/analysis/ZDataStats.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/single/ZSingleValueDataSource.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/CrossRunColumnKind.h"
#include "data/repository/RepositoryHardwareLink.h"
#include "data/repository/RepositoryThreadDispatch.h"
#include "data/repository/SourceIndex.h"
#include "data/repository/SurrogateTimeSync.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZUnitsDatabase.h"

#include <atomic>

namespace {

std::atomic<ZDataRepository*> g_instance{nullptr};

using RepositoryTimerDelegate = ZTwoArgDelegate<ZDataRepository, ZDataRepository, ZTimer&, ZTimerElapsedEventArgs&>;

constexpr int TimerIntervalMs = 1;
constexpr int ColumnErrorCode = 1;

// The object types the face conversion knows.
bool IsConvertibleSourceType(quint32 type)
{
    return IsSingleValueSourceType(type) || type == ZDataSourceType::Video || type == ZDataSourceType::VideoSnapshot ||
           IsMeasurementSourceType(type);
}

}  // namespace

ZDataRepository* ZDataRepository::Instance()
{
    return g_instance.load();
}

// A repository that was constructed but not yet initialized is completed here, not replaced. On an
// initialized one the call returns before it touches the services.
void ZDataRepository::Create()
{
    ZDataRepository* repository = Instance();
    if (repository == nullptr)
        repository = new ZDataRepository();
    else if (repository->m_initialized)
        return;
    ZUnitsDatabase::Load();
    ZDataParameterManager::CreateCurrent();
    ZSelectionManager::Create();
    repository->Initialize();
    ZCalcParserLib::SetComputedSourceMaker(&ZDataRepository::MakeComputedSource);
    // The curve-fit bundles and bundle inputs made from here on fit and
    // keep statistics with these.
    ZCurveFitEngine::Register();
    ZDataStats::Register();
    repository->SetCrossRunColumns(&CrossRunColumnKind());
    repository->FollowTrialRows(true);
    // Without installed hardware the repository stays unbound, and the rest of the set-up stands.
    if (const RepositoryHardwareLink& link = RepositoryHardwareLink::Installed(); link.hardware != nullptr) {
        repository->BindHardware(link.hardware, link.columns);
        repository->SetSummaryHardware(link.summary);
    }
}

void ZDataRepository::Destroy()
{
    ZCalcParserLib::SetComputedSourceMaker(nullptr);
    ZCurveFit::SetMaker(nullptr);
    ZDataStatsMaker::Install(nullptr);
    // Instance() still answers while the destructor runs, since the pointer is cleared only at its
    // end, so bundles and columns can reach the repository as they go. With no repository,
    // deleting null does nothing.
    delete Instance();
    g_instance.store(nullptr);
    // After the bundles: they leave their selection scopes as they go.
    ZSelectionManager::Destroy();
    ZDataParameterManager::DestroyCurrent();
}

ZDataParameterManager* ZDataRepository::GetDataParameterManager()
{
    return ZDataParameterManager::Current();
}

ZData::IRepository* ZData::IRepository::Instance()
{
    return ZDataRepository::Instance();
}

ZData::IDataParameterControl* ZData::IRepository::GetDataParameterManager()
{
    return ZDataParameterManager::Current();
}

// The index keeps a reference to m_dataSources and walks it in its own constructor, so the list
// must be declared ahead of m_sourceIndex: members are initialized in the order of declaration.
ZDataRepository::ZDataRepository()
    : m_errorTimer(std::make_unique<ZTimer>(false)),
      m_deferredDeleteTimer(std::make_unique<ZTimer>(false)),
      m_sourceIndex(std::make_unique<SourceIndex>(m_dataSources))
{
    g_instance.store(this);
}

ZDataRepository::~ZDataRepository()
{
    DeleteAllBundles();
    Shutdown();
    DeleteAllDataSources();
    // A failed exchange writes the value it found into its first argument, hence the local copy.
    // The pointer is cleared only while it names this object; a repository constructed since then
    // stays registered.
    ZDataRepository* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

void ZDataRepository::Initialize()
{
    // A second pass would attach both timer handlers twice and create the built-in sources again.
    if (m_initialized)
        return;
    m_deferredDeleteTimer->Elapsed.AddHandler(
        RepositoryTimerDelegate(this, &ZDataRepository::OnDeferredDeleteElapsed));
    m_deferredDeleteTimer->Stop();
    m_deferredDeleteTimer->QtTimer().setInterval(TimerIntervalMs);
    m_errorTimer->Stop();
    m_errorTimer->QtTimer().setInterval(TimerIntervalMs);
    m_errorTimer->Elapsed.AddHandler(RepositoryTimerDelegate(this, &ZDataRepository::OnErrorTimer));
    CreateBuiltInSources();
    m_initialized = true;
}

// ---- The registry ----

ZDataSource* ZDataRepository::FindDataSource(const QUuid& euid) const
{
    // The index answers with the first entry carrying the EUID, deleted or not, so the deletion
    // check is made here. FindDeletedDataSource makes the opposite one.
    ZDataSource* source = m_sourceIndex->First(euid);
    return source != nullptr && !source->IsDeleted() ? source : nullptr;
}

ZDataSource* ZDataRepository::FindDeletedDataSource(const QUuid& euid) const
{
    ZDataSource* source = m_sourceIndex->First(euid);
    return source != nullptr && source->IsDeleted() ? source : nullptr;
}

ZDataSource* ZDataRepository::FindDataMeasurement(const QUuid& euid) const
{
    ZDataSource* source = FindDataSource(euid);
    if (source == nullptr)
        return nullptr;
    return IsDataMeasurementType(source->GetDataSourceType()) ? source : nullptr;
}

bool ZDataRepository::IsDataMeasurementType(quint32 type)
{
    // Narrower than IsMeasurementSourceType: FindDataMeasurement answers null for these two types
    // even when the source is registered and live.
    return IsMeasurementSourceType(type) && type != ZDataSourceType::Index &&
           type != ZDataSourceType::IndependentReserved;
}

ZDataSource* ZData::IRepository::GetDataSourceObject(IDataSource* face)
{
    // The type number decides first: a face of another type gives null even when a ZDataSource
    // stands behind it. The cast then gives null when the object is not of that class.
    if (face == nullptr || !IsConvertibleSourceType(face->GetDataSourceType()))
        return nullptr;
    return dynamic_cast<ZDataSource*>(face);
}

ZSingleValueDataSource* ZData::IRepository::GetSingleValueSourceObject(IDataSource* face)
{
    if (face == nullptr || !IsSingleValueSourceType(face->GetDataSourceType()))
        return nullptr;
    return dynamic_cast<ZSingleValueDataSource*>(face);
}

// On false the source is not registered and stays with the caller. A source with a null EUID is
// never refused as a duplicate, because the look-up finds nothing for it.
bool ZDataRepository::AddDataSourceObject(ZDataSource* source)
{
    if (source == nullptr || FindDataSource(source->GetEUID()) != nullptr)
        return false;
    AppendAndAnnounce(source);
    NotifyIndependentSources(source->GetDataToken());
    return true;
}

void ZDataRepository::AppendAndAnnounce(ZDataSource* source)
{
    // Filed before the event is raised, so a handler can already find the source in the index.
    m_sourceIndex->Append(source);
    if (DataSourceAdded.HandlerCount() > 0) {
        ZData::ZDataSourceEventArgs args(source->GetDataSourceInterface());
        DataSourceAdded.Raise(*this, args);
    }
}

void ZDataRepository::NotifyIndependentSources(const ZDataToken& token)
{
    const std::array<ZDataSource*, 4> columns = MasterColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] != nullptr && m_masterFaces[i] != nullptr)
            m_masterFaces[i]->AddAssociation(token);
    }
}

void ZDataRepository::AddDataSource(ZData::IDataSource* source)
{
    // A null face, or one that does not convert, arrives as null and is refused; the result is not
    // passed on.
    AddDataSourceObject(GetDataSourceObject(source));
}

ZDataToken ZDataRepository::RegisterNewMeasurement(const QString& name, ZDataSource* measurement)
{
    if (measurement == nullptr)
        return ZDataToken();
    // Read before the add, because a refused measurement is deleted below. The token is returned
    // in both cases, so it does not prove that the column was registered.
    const ZDataToken token = measurement->GetDataToken();
    measurement->SetLongName(name);
    // Nobody else holds a column the add path refused.
    if (!AddDataSourceObject(measurement))
        delete measurement;
    return token;
}

ZDataToken ZDataRepository::RegisterSingleValueSource(const QString& name, ZSingleValueDataSource* source,
                                                      const ZDataValue& value)
{
    if (source == nullptr)
        return ZDataToken();
    const ZDataToken token = source->GetDataToken();
    // Names and value are set ahead of the append: the index files the source under the names it
    // has then, and handlers of DataSourceAdded see it complete.
    source->SetLongName(name);
    source->SetMeasurementName(name);
    source->SetValue(value);
    // Bypasses AddDataSourceObject, so there is no duplicate check and no association with the
    // master columns.
    AppendAndAnnounce(source);
    return token;
}

ZDataToken ZDataRepository::RegisterVideoSource(const QString& name, ZDataSource* source)
{
    if (source == nullptr)
        return ZDataToken();
    const ZDataToken token = source->GetDataToken();
    source->GetDataSourceInterface()->SetLongName(name);
    AppendAndAnnounce(source);
    return token;
}

// ---- Deferred deletion and the error report ----

void ZDataRepository::ScheduleDataSourceDeletion(ZData::IDataSource* source)
{
    ZDataSource* object = GetDataSourceObject(source);
    // An unregistered source stops here, and so does one whose only entry an earlier request took
    // out, which keeps it from being queued and deleted twice.
    if (object == nullptr || !m_sourceIndex->Remove(object))
        return;
    m_dataSourcesToDelete.append(object);
    m_deferredDeleteTimer->Start();
}

void ZDataRepository::OnDeferredDeleteElapsed(ZTimer&, ZTimerElapsedEventArgs&)
{
    OnDeferredDeleteTimer();
}

void ZDataRepository::OnDeferredDeleteTimer()
{
    // Stopped before the work, so that a start made during the deletions survives. If the loop
    // below has already taken that column, the extra pass finds an empty queue.
    m_deferredDeleteTimer->Stop();
    // Bundles go first, so a column scheduled while they are deleted is still taken by the loop
    // below.
    DeleteQueuedBundles();
    // A deleted column may queue others: they go in the same pass.
    while (!m_dataSourcesToDelete.isEmpty())
        DeleteForGood(m_dataSourcesToDelete.takeFirst());
}

void ZDataRepository::StartErrorTimer()
{
    if (!m_errorReported)
        m_errorTimer->Start();
}

void ZDataRepository::OnErrorTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    m_errorTimer->Stop();
    if (m_errorReported)
        return;
    // Set before the event is raised: an error that a handler causes then finds the flag in
    // StartErrorTimer and starts no second report.
    m_errorReported = true;
    if (RepositoryError.HandlerCount() > 0) {
        ZData::RepositoryErrorEventArgs args(ColumnErrorCode);
        RepositoryError.Raise(*this, args);
    }
}

void ZDataRepository::RaiseReplayTimeUpdated(const ZDataValue& time)
{
    // The event belongs to the time sync, which is also its sender. With no sync set, or nobody
    // listening, the time is dropped.
    if (m_replayTimeSync == nullptr || m_replayTimeSync->ZDataReplayTimeUpdated.HandlerCount() == 0)
        return;
    ZData::ZDataReplayTimeUpdatedEventArgs args(time);
    m_replayTimeSync->ZDataReplayTimeUpdated.Raise(*m_replayTimeSync, args);
}

/*
 * Takes data sources out of the repository, brings them back and puts one in the place of another.
 * A source goes in two stages: it is flagged as deleted while the index still holds it, so that it
 * can be restored, and is later removed from the index and destroyed. The keepForUndo argument
 * decides whether a deletion stops after the first stage. Sources that follow another one are
 * deleted and restored with it. Reset and Shutdown stop any collection and then tear everything
 * down in a fixed order, with m_resetting set for the whole time.
 */
#include "data/repository/ZDataRepository.h"

#include "core/threads/ZTimer.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/SourceIndex.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataSymbol.h"

#include <QtCore/QMap>

// DeleteDataSource asks this before it marks anything, and a type that is not listed is refused.
// DeleteAllDataSources calls MarkDataSourceDeleted directly, so this limit does not apply to a
// teardown.
bool ZDataRepository::IsDeletableType(ZDataSource* source)
{
    switch (source->GetDataSourceType()) {
    case ZDataSourceType::ExperimentalConstant:
        return !IsDefinitionConstant(source);
    case ZDataSourceType::ImmediateCalculation:
    case ZDataSourceType::Video:
    case ZDataSourceType::VideoSnapshot:
    case ZDataSourceType::UserEnteredData:
    case ZDataSourceType::ModelRange:
    case ZDataSourceType::Calculation:
    case ZDataSourceType::VideoAnalysis:
    case ZDataSourceType::Snapshot:
    case ZDataSourceType::Configurable:
    case ZDataSourceType::SenseAndControl:
    case ZDataSourceType::RunDataParameter:
    case ZDataSourceType::TrialDataParameter:
    case ZDataSourceType::RunParameterCalculation:
    case ZDataSourceType::TrialParameterCalculation:
        return true;
    default:
        return false;
    }
}

// Does nothing while no collection runs or when the source is no measurement column. The way to
// stop depends on the mode that the start method stored in m_dataMode.
void ZDataRepository::EndColumnCollection(ZDataSource* source)
{
    if (m_collectionState == 0 || !IsDataMeasurementType(source->GetDataSourceType()))
        return;
    auto* column = dynamic_cast<ZDataMeasurement*>(source);
    if (column == nullptr)
        return;
    switch (m_dataMode) {
    case 1:
    case 3:
        // The largest double serves as the stop time, so the column is not cut at a recording
        // limit.
        column->StopRecordingAt(std::numeric_limits<double>::max());
        break;
    case 2:
        column->StopRecording();
        break;
    case 4:
        column->DetachReplayTimer();
        break;
    default:
        break;
    }
}

// With keepForUndo the source is announced as deleted and stays in the index. Without it the
// announcement is left to RemoveDeletedDataSource, so the registry's listeners hear of a permanent
// deletion once, not twice.
void ZDataRepository::MarkDataSourceDeleted(const QUuid& id, bool keepForUndo)
{
    if (ZDataSource* source = FindDataSource(id)) {
        // The flag is set first because the final removal below looks the source up among the
        // deleted ones.
        source->SetDeleted(true);
        EndColumnCollection(source);
        EndVideoCollection(source);
        if (IsSensorSourceType(source->GetDataSourceType())) {
            UpdateSensorChannelNames();
            UpdateSensorChannelSymbols();
        } else {
            OnNamedSourceDeleted(source);
        }
        if (keepForUndo) {
            ZData::ZDataSourceDeletedEventArgs args(source->GetDataSourceInterface(), true);
            if (DataSourceDeleted.HandlerCount() > 0)
                DataSourceDeleted.Raise(*this, args);
            source->RaiseDataSourceDeleted(args);
        }
    }
    // This runs even when no live source was found, which finishes off a source that was deleted
    // earlier with undo kept.
    if (!keepForUndo)
        RemoveDeletedDataSource(id);
}

bool ZDataRepository::RemoveDeletedDataSource(const QUuid& id)
{
    // Only a source already flagged as deleted is found here; a live one must pass through
    // MarkDataSourceDeleted first.
    ZDataSource* source = FindDeletedDataSource(id);
    if (source == nullptr)
        return false;
    ZData::ZDataSourceDeletedEventArgs args(source->GetDataSourceInterface(), false);
    if (DataSourceDeleted.HandlerCount() > 0)
        DataSourceDeleted.Raise(*this, args);
    // Listeners have been called by now, while the interface in the arguments still pointed to an
    // existing object. The index must let go before the object is destroyed, or it would hold a
    // dangling pointer.
    m_sourceIndex->Remove(source);
    DeleteForGood(source);
    return true;
}

void ZDataRepository::DeleteForGood(ZDataSource* source)
{
    // Inputs and recovery listeners wait for the source's own final
    // deletion: it is announced while the column is still whole.
    source->AnnounceDeletion();
    if (IsSensorSourceType(source->GetDataSourceType()))
        BindVirtualTwins(*source, nullptr);
    delete source;
}

bool ZDataRepository::DeleteDataSource(const QUuid& id, bool keepForUndo)
{
    QList<QUuid> followers;
    bool result = false;
    if (ZDataSource* source = FindDataSource(id)) {
        if (!IsDeletableType(source))
            return false;
        // The followers are collected before the source is marked, because without undo the object
        // no longer exists after that call.
        followers = source->GetRelatedSourceIDsOfType(ZDataSource::FollowsSourceRelationship, false);
        MarkDataSourceDeleted(id, keepForUndo);
        result = true;
    } else if (!keepForUndo) {
        // The source may already be deleted with undo kept: deleting an ID with true and then with
        // false arrives here the second time and destroys it.
        if (ZDataSource* deleted = FindDeletedDataSource(id))
            followers = deleted->GetRelatedSourceIDsOfType(ZDataSource::FollowsSourceRelationship, false);
        result = RemoveDeletedDataSource(id);
    }
    // The result speaks for the named source alone. A follower whose type may not be deleted
    // stays, and its refusal is not passed on.
    for (const QUuid& follower : followers)
        DeleteDataSource(follower, keepForUndo);
    return result;
}

// A restored column can hold data of runs that were deleted in the meantime. Those runs are
// brought back as well, so that its data sets do not refer to runs the parameter manager lacks.
void ZDataRepository::UndeleteRunsOfColumn(ZDataMeasurement* column)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    if (manager == nullptr)
        return;
    QMap<int, QUuid> runs;
    column->BuildGroupNumberMap(runs, ZDataMeasurement::RunGroupType, ZDataMeasurement::AllDataSetsFilter);
    for (const QUuid& runId : runs) {
        if (!manager->HasRun(runId))
            manager->UndeleteRun(runId);
    }
}

bool ZDataRepository::UndeleteDataSource(const QUuid& id)
{
    ZDataSource* source = FindDeletedDataSource(id);
    if (source == nullptr)
        return false;
    // The flag is cleared before names, runs and listeners are dealt with, so that they all meet a
    // live source.
    source->SetDeleted(false);
    if (IsSensorSourceType(source->GetDataSourceType())) {
        UpdateSensorChannelNames();
        UpdateSensorChannelSymbols();
    } else {
        OnNamedSourceRestored(source);
    }
    if (IsDataMeasurementType(source->GetDataSourceType())) {
        if (auto* column = dynamic_cast<ZDataMeasurement*>(source)) {
            UndeleteRunsOfColumn(column);
            if (m_dataMode == 4)
                column->AttachReplayTimer(m_currentRunId, GetReplayControl());
        }
    }
    ZData::ZDataSourceUndeletedEventArgs args(source->GetDataSourceInterface());
    if (DataSourceUndeleted.HandlerCount() > 0)
        DataSourceUndeleted.Raise(*this, args);
    source->RaiseDataSourceUndeleted(args);
    NotifyIndependentSources(source->GetDataToken());
    // Each follower goes through the same steps by recursion, after its leader has been restored
    // and announced.
    for (const QUuid& follower : source->GetRelatedSourceIDsOfType(ZDataSource::FollowsSourceRelationship, true))
        UndeleteDataSource(follower);
    return true;
}

// Both sources must be live, otherwise nothing changes. The new source takes over names, units and
// display settings, and the bundles switch their inputs to it; the old source is linked to its
// successor but not deleted here.
void ZDataRepository::ReplaceDataSource(const QUuid& oldId, const QUuid& newId, int flag)
{
    ZDataSource* oldSource = FindDataSource(oldId);
    ZDataSource* newSource = FindDataSource(newId);
    if (oldSource == nullptr || newSource == nullptr)
        return;
    newSource->SetLongName(oldSource->GetLongName());
    newSource->SetShortName(oldSource->GetShortName());
    newSource->SetSymbolName(oldSource->GetSymbolName());
    newSource->SetNamingConvention(oldSource->GetNamingConvention());
    newSource->SetDefaultUnit(oldSource->GetDefaultUnit());
    newSource->SetNumberFormatter(oldSource->GetNumberFormatter());
    newSource->SetShowMeasurementSymbol(oldSource->GetShowMeasurementSymbol());
    newSource->SetShowUnits(oldSource->GetShowUnits());
    newSource->CopyAccuracySettings(*oldSource);
    newSource->SetReplacedSourceId(oldId);
    oldSource->SetReplacementSourceId(newId);
    // The call to values() gives a separate list, so the loop does not depend on the container
    // staying unchanged while bundles swap inputs.
    for (ZDataBundle* bundle : m_bundles.values())
        bundle->ReplaceInputSource(oldId, newId, flag);
    if (DataSourceReplaced.HandlerCount() > 0) {
        ZData::ZDataSourceReplacedEventArgs args(oldId, newId, flag, newSource->GetLongName());
        DataSourceReplaced.Raise(*this, args);
    }
}

// Groups the sources first and deletes them afterwards: cross-run calculations, other
// calculations, clocks, non-persistent independent columns, then the rest.
void ZDataRepository::DeleteAllDataSources()
{
    for (ZDataBundle* bundle : m_bundles)
        bundle->Freeze();
    // The lists hold IDs, not pointers, and are filled before the first deletion, since deleting
    // inside the loop would change the container being walked.
    QList<QUuid> crossRun, calculations, nonPersistent, general;
    for (ZDataSource* source : m_dataSources) {
        // Every source carries this mark before any of them goes, so a deletion already meets the
        // others in teardown.
        source->SetTearingDown(true);
        const quint32 type = source->GetDataSourceType();
        // The independent columns leaving last rebuild nothing for each
        // column that goes before them.
        if (auto* independent = dynamic_cast<ZIndependentMeasurement*>(source))
            independent->BeginBatchUpdate();
        // The clocks are left out of the groups because they are deleted separately, between the
        // calculations and the columns.
        if (source == m_masterTime || source == m_masterDateTime || type == ZDataSourceType::DataTimer)
            continue;
        if (type == ZDataSourceType::CrossRunCalculation)
            crossRun.append(source->GetEUID());
        else if (type == ZDataSourceType::Calculation || type == ZDataSourceType::RunParameterCalculation ||
                 type == ZDataSourceType::TrialParameterCalculation)
            calculations.append(source->GetEUID());
        else if (IsIndependentSourceType(type) && !source->IsPersistent())
            nonPersistent.append(source->GetEUID());
        else
            general.append(source->GetEUID());
    }
    const auto deleteAll = [this](const QList<QUuid>& ids) {
        for (const QUuid& id : ids)
            MarkDataSourceDeleted(id, false);
    };
    deleteAll(crossRun);
    deleteAll(calculations);
    OnDeferredDeleteTimer();
    // The data timer reads the master time column: it goes first.
    for (ZDataSource* clock : {static_cast<ZDataSource*>(GetDataTimerObject()), m_masterTime, m_masterDateTime}) {
        if (clock != nullptr)
            MarkDataSourceDeleted(clock->GetEUID(), false);
    }
    // The pointers are cleared as soon as their objects are gone, since MasterTimeColumns and
    // LiveColumns read them.
    m_masterTime = m_masterDateTime = nullptr;
    deleteAll(nonPersistent);
    OnDeferredDeleteTimer();
    deleteAll(general);
    OnDeferredDeleteTimer();
    m_masterWavelength = m_masterIndex = nullptr;
    // What is left shares an EUID with a live source or was deleted with
    // keep: it goes as well, unannounced to the registry's listeners.
    while (ZDataSource* last = m_sourceIndex->TakeLast())
        DeleteForGood(last);
}

void ZDataRepository::Reset()
{
    m_defaultUnitSystem = -1;
    m_resetting = true;
    if (m_collectionState != 0)
        StopCollection();
    OnDeferredDeleteTimer();
    if (ZSelectionManager* selections = ZSelectionManager::ExistingInstance())
        selections->Reset();
    // The teardown empties the index completely, so the built-in sources and constants must be
    // created after it or they would be swept out too.
    DeleteAllDataSources();
    // A new workbook does not carry the last one's unrestored columns.
    m_unrestoredSourceElements.Clear();
    if (ZDataParameterManager* manager = GetDataParameterManager())
        manager->Reset();
    // The registry's listeners (view models, the engine, bundles) outlive a
    // workbook and keep their subscriptions: each one drops its own when it
    // goes, so a reset that dropped them would leave them deaf.
    CreateBuiltInSources();
    InstantiateConstantDefinitions();
    ZDataSymbol::ResetAutomaticSequence();
    m_resetting = false;
}

void ZDataRepository::Shutdown()
{
    if (!m_initialized)
        return;
    // Clearing the flag at once makes a second call return without effect.
    m_initialized = false;
    m_resetting = true;
    m_errorTimer->Stop();
    m_errorTimer->Elapsed.RemoveAllHandlers();
    if (m_collectionState != 0)
        StopCollection();
    UnbindHardware();
    m_deferredDeleteTimer->Stop();
    m_deferredDeleteTimer->Elapsed.RemoveAllHandlers();
    // Bundles first: their inputs let go of the columns about to go.
    DeleteAllBundles();
    // The timer has been stopped, so pending deletions are carried out by this direct call before
    // the columns go.
    OnDeferredDeleteTimer();
    DeleteAllDataSources();
    m_resetting = false;
}

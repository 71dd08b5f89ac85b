/*
 * Makes, deletes and restores the data sets of a keyed-in column, in step with the runs if asked,
 * and saves and loads its settings. Callers may name a data set by its own id or by an alias,
 * which Target and ResolveAlias turn into the data set id before the base class is asked.
 * MakeDataSet builds data sets for new, missing and recorded runs, and DeleteDataSetForReason
 * serves deletions from the runs and the user. These paths share the alias list, the next free
 * number and the run flags, which have to stay in agreement.
 */
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"

#include "core/support/XmlAttributes.h"
#include "core/support/ZExperimentUIDManager.h"
#include "core/text/ZNumberFormatter.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZIndexCache.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QDebug>
#include <QtCore/QMap>
#include <QtCore/QVariant>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// These names are part of the saved workbook: after a renaming, LoadFromXml would miss the
// attribute in existing workbooks and go on with its default.
const QString kDeclaredTypeAttribute = QStringLiteral("UserDataType2");
const QString kCreationFollowsRunsAttribute = QStringLiteral("DataSetCreationFollowsRuns");
const QString kDeletionFollowsRunsAttribute = QStringLiteral("DataSetDeletionFollowsRuns");
const QString kCopiesPriorAttribute = QStringLiteral("NewDataSetCopiesPriorDataSet");
const QString kAutoDetectAttribute = QStringLiteral("AutoDetectNumberFormat");
const QString kEvaluatedTypeAttribute = QStringLiteral("UserDataEvaluatedType");
const QString kNaturalIndependentTypeAttribute = QStringLiteral("UserDataNaturalIndType");
const QString kUserDataIndependentTypeAttribute = QStringLiteral("UserDataIndType");
const QString kDecimalSeparatorAttribute = QStringLiteral("UEDDecimalSeparator");
// Older workbooks kept one flag for all three run settings.
const QString kLegacyTracksRunsAttribute = QStringLiteral("DataSetsTrackRuns");

constexpr double kStorageEpsilon = 1e-9;
constexpr int kRowIndexVariable = 2;
// Deletions by the user and by the run's own deletion make no replacement.
constexpr int kUserDeletion = 1;
constexpr int kRunDeletion = 2;
// Filter: every data set but the monitor one and the monitor run.
constexpr int kRunDataSetsFilter = ZDataMeasurement::NotMonitorFilter | ZDataMeasurement::SkipMonitorRunFilter;

// One text for all columns, handed out by reference so that SetRunNameTemplate can write to it;
// being local to the function, it is built on first use.
QString& RunNameTemplate()
{
    static QString text = QStringLiteral("!Run %1!");
    return text;
}

QString WithNumber(const QString& text, int number)
{
    QString named = text;
    // "!Run %1!" with 3 becomes "!Run 3!", and a name without the mark comes back unchanged.
    named.replace(QStringLiteral("%1"), QString::number(number));
    return named;
}

// The values of one data set appended to another: texts for text columns,
// numbers otherwise. Symbol, name and the rest stay the target's own.
void CopyValues(const ZDataSet& from, ZDataSet& to, bool asText)
{
    const unsigned count = from.GetSampleCount();
    for (unsigned i = 0; i < count; ++i) {
        ZDataValue independent;
        from.GetIndependentValue(i, independent);
        if (asText) {
            ZStringDataValue text;
            from.GetDependentValueText(i, text);
            to.AppendStringPoint(independent, text);
        } else {
            ZDataValue value;
            from.GetDependentValue(i, value);
            to.AppendPoint(independent, value);
        }
    }
}

}  // namespace

// ---- Construction ----

ZUserEnteredDataMeasurement::ZUserEnteredDataMeasurement(ByStorageKind, const QUuid& euid, int storageKind,
                                                         int independentType, bool tracksRuns)
    : ZDataMeasurementFace(euid),
      m_storageKind(storageKind),
      m_declaredType(storageKind == NumberStorage ? NumberType
                                                  : (storageKind == TextStorage ? TextType : AutomaticType)),
      m_independentType(independentType)
{
    // The fields above must be set by now: following runs can make data sets during this call, and
    // MakeDataSet reads the type and storage fields.
    InitializeNew(tracksRuns);
}

ZUserEnteredDataMeasurement::ZUserEnteredDataMeasurement(const QUuid& euid, int declaredType, int independentType,
                                                         int naturalIndependentType, bool tracksRuns)
    : ZDataMeasurementFace(euid),
      m_declaredType(declaredType),
      m_independentType(independentType),
      m_naturalIndependentType(naturalIndependentType)
{
    InitializeNew(tracksRuns);
}

ZUserEnteredDataMeasurement::ZUserEnteredDataMeasurement(const QUuid& euid, int declaredType, int independentType,
                                                         bool tracksRuns)
    : ZDataMeasurementFace(euid), m_declaredType(declaredType), m_independentType(independentType)
{
    InitializeNew(tracksRuns);
}

ZUserEnteredDataMeasurement::ZUserEnteredDataMeasurement() : ZDataMeasurementFace(QUuid())
{
    SetDataGroup(FreeGroupType);
}

ZUserEnteredDataMeasurement::~ZUserEnteredDataMeasurement()
{
    // The handlers hold this column, so they are taken off before it goes.
    HookDataSets(false);
}

// Called from constructors, so a derived class is not built yet and its overrides are not reached.
void ZUserEnteredDataMeasurement::InitializeNew(bool tracksRuns)
{
    SetDataGroup(FreeGroupType);
    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(kFixedDecimalsMode);
    formatter.SetFixedDecimals(0);
    // Stored directly, because SetNumberFormatter would switch the automatic decimals off for a
    // new column.
    StoreNumberFormatter(formatter);
    if (tracksRuns)
        SetDataSetsTrackRuns(true);
}

// ---- Answers ----

int ZUserEnteredDataMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::UserEnteredData;
}

int ZUserEnteredDataMeasurement::GetIndependentVariableTypes() const
{
    return m_creationFollowsRuns ? RunGroupType : FreeGroupType;
}

double ZUserEnteredDataMeasurement::GetResolution() const
{
    // An automatic column answers 0 even while its values read as numbers; only the declared type
    // counts.
    return m_declaredType == NumberType ? 1e-8 : 0.0;
}

int ZUserEnteredDataMeasurement::SetNumberFormatter(const ZNumberFormatter& formatter)
{
    // A format given from outside ends the automatic decimals; ApplyFixedDecimals goes round this
    // method to keep them on.
    m_autoDetectNumberFormat = false;
    return ZDataSource::SetNumberFormatter(formatter);
}

// ---- Look-ups that take alias ids ----

QUuid ZUserEnteredDataMeasurement::ResolveAlias(const QUuid& aliasId) const
{
    if (aliasId.isNull())
        return QUuid();
    for (const AliasRecord& record : m_aliases) {
        // Deleted records are passed over because a replacement data set can carry the same alias,
        // and the alias must then lead to the live one.
        if (!record.deleted && record.aliasID == aliasId)
            return record.dataSetID;
    }
    return QUuid();
}

QUuid ZUserEnteredDataMeasurement::Target(const QUuid& id) const
{
    // An id that is no live alias is passed on unchanged, so data set ids work in the same calls.
    const QUuid resolved = ResolveAlias(id);
    return resolved.isNull() ? id : resolved;
}

ZData::IDataRead* ZUserEnteredDataMeasurement::GetDataRead(const QUuid& dataSetId)
{
    return ZDataMeasurement::GetDataRead(Target(dataSetId));
}

ZData::IDataEdit* ZUserEnteredDataMeasurement::GetDataEdit(const QUuid& dataSetId)
{
    return ZDataMeasurement::GetDataSetByID(Target(dataSetId));
}

ZData::IDataInfo* ZUserEnteredDataMeasurement::GetDataSet(const QUuid& dataSetId)
{
    return ZDataMeasurement::GetDataSet(Target(dataSetId));
}

ZDataAdapter* ZUserEnteredDataMeasurement::CreateDataSetAdapter(const QUuid& dataSetId)
{
    return ZDataMeasurement::CreateDataSetAdapter(Target(dataSetId));
}

ZDataSet* ZUserEnteredDataMeasurement::GetDeletedDataSet(const QUuid& dataSetId)
{
    return ZDataMeasurement::GetDeletedDataSet(Target(dataSetId));
}

ZDataSet* ZUserEnteredDataMeasurement::GetDataSetByID(const QUuid& dataSetId) const
{
    return ZDataMeasurement::GetDataSetByID(Target(dataSetId));
}

// ---- Making data sets ----

QUuid ZUserEnteredDataMeasurement::RunIdForNumber(int runNumber, const QString& name) const
{
    ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager();
    const unsigned number = static_cast<unsigned>(runNumber);
    // A known run gives its own id, so the data set shares it; otherwise a new id is registered as
    // a run under this number. Without a repository the id is still returned, but no run is
    // registered.
    if (manager != nullptr && manager->RunNumberExists(number))
        return manager->GetRunIDForRunNumber(number);
    const QUuid id = ZExperimentUIDManager::Instance().CreateUID();
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->RegisterRun(id, number, name);
    return id;
}

ZDataSet* ZUserEnteredDataMeasurement::MakeDataSet(int dataGroupType, int dataGroupNumber, const QString& name,
                                                   const QUuid& copySourceId, QUuid& dataSetId)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr) {
        qWarning() << "ZUserEnteredDataMeasurement::MakeDataSet: no repository to make storages";
        return nullptr;
    }
    const QString named = WithNumber(name, dataGroupNumber);
    // A given id is kept, which is how a data set takes the id of an existing run; only a null id
    // is filled in here, and the caller gets it back.
    if (dataSetId.isNull())
        dataSetId = m_creationFollowsRuns ? RunIdForNumber(dataGroupNumber, named)
                                          : ZExperimentUIDManager::Instance().CreateUID();
    const unsigned capacity = static_cast<unsigned>(std::max(repository->GetInitialCapacity(0.0, false), 0));
    // Row indexes come from an index cache; other independent values get storage for numbers. Both
    // storages stay in a unique_ptr until the data set takes them, so if one is missing the other
    // is freed on the early return.
    std::unique_ptr<IDataStorage> independent(
        m_independentType == kRowIndexVariable
            ? static_cast<IDataStorage*>(repository->CreateIndexCache())
            : repository->CreateDataCache(NumberStorage, capacity, kStorageEpsilon, false, false));
    std::unique_ptr<IDataStorage> dependent(
        repository->CreateDataCache(m_storageKind, capacity, kStorageEpsilon, false, false));
    if (!independent || !dependent) {
        qWarning() << "ZUserEnteredDataMeasurement::MakeDataSet: no storage for value kind" << m_storageKind;
        return nullptr;
    }
    auto* dataSet = new ZDataSet(dataSetId, dataGroupNumber, dataGroupType, false, m_independentType,
                                 independent.release(), dependent.release(), this);
    if (!m_creationFollowsRuns)
        dataSet->SetName(named);
    AddDataSetInternal(dataSet);
    // The handler goes on before the copy below, so copied values pass through the type and
    // decimals detection like typed ones.
    if (m_declaredType == AutomaticType)
        HookDataSet(*dataSet, true);
    if (const ZDataSet* copySource = copySourceId.isNull() ? nullptr : ZDataMeasurement::GetDataSetByID(copySourceId))
        CopyValues(*copySource, *dataSet, m_storageKind == TextStorage);
    return dataSet;
}

ZDataSet* ZUserEnteredDataMeasurement::MakeDataSetWithAlias(int dataGroupType, int dataGroupNumber,
                                                            const QString& name, const QUuid& copySourceId,
                                                            QUuid& dataSetId)
{
    ZDataSet* dataSet = MakeDataSet(dataGroupType, dataGroupNumber, name, copySourceId, dataSetId);
    if (dataSet == nullptr)
        return nullptr;
    const AliasRecord record{ZExperimentUIDManager::Instance().CreateUID(), dataSet->GetDataSetID(),
                             dataSet->GetName(), false};
    m_aliases.append(record);
    // The caller gets the alias in place of the id it passed in; the data set itself keeps its own
    // id.
    dataSetId = record.aliasID;
    return dataSet;
}

ZData::IDataInfo* ZUserEnteredDataMeasurement::CreateNextDataSet(QUuid& dataSetId, const QString& name)
{
    dataSetId = QUuid();
    if (m_creationFollowsRuns) {
        QMap<int, QUuid> runs;
        // The map is sorted by number, so runs 1, 2 and 5 give 6 as the next number and run 5 as
        // the source of a copy.
        BuildGroupNumberMap(runs, RunGroupType, kRunDataSetsFilter);
        const int number = runs.isEmpty() ? 1 : runs.lastKey() + 1;
        const QUuid copySource = m_copiesPriorDataSet && !runs.isEmpty() ? runs.last() : QUuid();
        return MakeDataSetWithAlias(GetDataGroup(), number, name, copySource, dataSetId);
    }
    const int number = m_nextDataSetNumber++;
    return MakeDataSet(GetDataGroup(), number, name, QUuid(), dataSetId);
}

void ZUserEnteredDataMeasurement::CreateDataSetForNumber(QUuid& dataSetId, const QString& name,
                                                         unsigned dataGroupNumber)
{
    dataSetId = QUuid();
    const int number = static_cast<int>(dataGroupNumber);
    if (GetDataGroup() != RunGroupType && !m_creationFollowsRuns) {
        if (FindDataSetByGroup(GetDataGroup(), number) != nullptr)
            return;
        // A local id is used so that dataSetId stays null if the data set cannot be made; it also
        // stays null when the number is taken.
        QUuid id = ZExperimentUIDManager::Instance().CreateUID();
        if (MakeDataSet(GetDataGroup(), number, name, QUuid(), id) != nullptr)
            dataSetId = id;
        return;
    }
    // A column whose group and run setting disagree makes nothing.
    if (GetDataGroup() != RunGroupType || !m_creationFollowsRuns || FindDataSetByGroup(RunGroupType, number) != nullptr)
        return;
    QUuid id;
    if (MakeDataSetWithAlias(RunGroupType, number, name, QUuid(), id) != nullptr)
        dataSetId = id;
}

// ---- Following the runs ----

void ZUserEnteredDataMeasurement::SetDataSetsTrackRuns(bool track)
{
    if (track == m_creationFollowsRuns)
        return;
    // The flags and the group must change before the data sets are made, since MakeDataSet reads
    // the creation flag. The event follows last, when the run data sets are in place.
    m_creationFollowsRuns = m_deletionFollowsRuns = m_copiesPriorDataSet = track;
    SetDataGroup(track ? RunGroupType : FreeGroupType);
    if (track)
        MakeMissingRunDataSets();
    ZData::ZDataSetsTrackRunsChangedEventArgs args(track);
    RaiseDataSetsTrackRunsChanged(args);
}

void ZUserEnteredDataMeasurement::MakeMissingRunDataSets()
{
    ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (manager == nullptr)
        return;
    QList<QUuid> existing;
    GetDataSetIDsOfGroupType(existing, NotMonitorFilter);
    const QVector<int> runNumbers = manager->GetRunNumbers();
    const QVector<int> sensorRuns = repository != nullptr ? repository->GetSensorRunNumbers() : QVector<int>();
    if (existing.isEmpty()) {
        for (int runNumber : runNumbers) {
            QUuid runId = manager->GetRunIDForRunNumber(static_cast<uint>(runNumber));
            if (runId == MonitorDataSetID)
                continue;
            // Runs listed as sensor runs are reached by the run's id alone; the others get an
            // alias as well, the same split as in BuildAliases.
            if (sensorRuns.contains(runNumber))
                MakeDataSet(RunGroupType, runNumber, QString(), QUuid(), runId);
            else
                MakeDataSetWithAlias(RunGroupType, runNumber, QString(), QUuid(), runId);
        }
        return;
    }
    // The source moves along with the runs: with runs listed as 1, 2, 3 and only 2 missing, 2 is
    // copied from 1. Missing runs ahead of the first match use the first existing data set.
    QUuid copySource = existing.first();
    for (int runNumber : runNumbers) {
        QUuid runId = manager->GetRunIDForRunNumber(static_cast<uint>(runNumber));
        if (ZDataMeasurement::GetDataSetByID(runId) != nullptr) {
            copySource = runId;
            continue;
        }
        QVariant name;
        manager->GetRunParameterDisplayText(name, static_cast<unsigned>(runNumber), RunNameParameterID);
        MakeDataSet(RunGroupType, runNumber, name.toString(), copySource, runId);
    }
}

void ZUserEnteredDataMeasurement::SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber,
                                                    int state, double, bool, double, bool)
{
    if (!m_creationFollowsRuns)
        return;
    SetRecordingStateValue(state);
    QUuid id = Target(dataSetId);
    // The first call for an id makes its data set; later state changes find it and only pass the
    // state on.
    if (ZDataMeasurement::GetDataSetByID(id) == nullptr) {
        const QUuid copySource = m_copiesPriorDataSet ? GetDataSetIDForDataGroup(dataGroupType) : QUuid();
        // Looked up before the new data set exists, because both have the same group and number
        // and the look-up could then return the new one.
        const ZData::IDataInfo* older = FindDataSetByGroup(dataGroupType, dataGroupNumber);
        const QUuid olderId = older != nullptr ? older->GetDataSetID() : QUuid();
        // Made before the older data set is deleted, so that one can still be the source of the
        // copy.
        MakeDataSet(dataGroupType, dataGroupNumber, QString(), copySource, id);
        // The replaced data set waits in the deleted list: undoing the new
        // run brings back the values the user typed for the old one.
        if (!olderId.isNull())
            DeleteDataSetForReason(olderId, true, kUserDeletion);
    }
    SetRecordingDataSet(id, state);
}

void ZUserEnteredDataMeasurement::BeginRecordingUnbound(const QUuid& dataSetId, int dataGroupType,
                                                        int dataGroupNumber, int state)
{
    SetRecordingState(dataSetId, dataGroupType, dataGroupNumber, state, 0.0, false, 0.0, true);
}

void ZUserEnteredDataMeasurement::StopRecordingAt(double endLimit)
{
    ClearRecordingDataSet();
    ZDataMeasurement::StopRecordingAt(endLimit);
}

// ---- Deleting and restoring ----

int ZUserEnteredDataMeasurement::IndexOfLiveAlias(const QUuid& dataSetId) const
{
    // The deleted flag is not looked at: UndeleteDataSet relies on this to find the record of a
    // data set that is gone.
    for (int i = 0; i < m_aliases.size(); ++i) {
        if (m_aliases[i].dataSetID == dataSetId)
            return i;
    }
    return -1;
}

void ZUserEnteredDataMeasurement::DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete)
{
    DeleteDataSetForReason(dataSetId, keepForUndelete, kRunDeletion);
}

void ZUserEnteredDataMeasurement::DeleteDataSetForReason(const QUuid& dataSetId, bool keepForUndelete, int reason)
{
    ZDataSet* dataSet = ZDataMeasurement::GetDataSetByID(dataSetId);
    // The last number is given back: with 5 as the next number, deleting data set 4 makes 4 the
    // next again. UndeleteUserDataSet reverses this.
    if (dataSet != nullptr && dataSet->GetDataGroupNumber() == m_nextDataSetNumber - 1)
        --m_nextDataSetNumber;
    ZDataSet* watched = m_declaredType == AutomaticType ? dataSet : nullptr;
    if (watched != nullptr)
        HookDataSet(*watched, false);
    const int aliasIndex = m_deletionFollowsRuns ? IndexOfLiveAlias(dataSetId) : -1;
    if (aliasIndex >= 0) {
        // A copy, since the list may lose this record or grow below while its name and alias are
        // still needed.
        const AliasRecord record = m_aliases[aliasIndex];
        // A kept deletion only marks the record, so an undelete can find it; a final one removes
        // it.
        m_aliases[aliasIndex].deleted = true;
        if (!keepForUndelete)
            m_aliases.removeAt(aliasIndex);
        if (watched != nullptr && reason != kUserDeletion && reason != kRunDeletion) {
            // A fresh id: the run's own id still names the data set going away.
            QUuid replacementId = ZExperimentUIDManager::Instance().CreateUID();
            // Copies from the data set going away, which is why the base deletion waits until the
            // end.
            if (ZDataSet* replacement = MakeDataSet(watched->GetDataGroupType(), watched->GetDataGroupNumber(),
                                                    record.name, dataSetId, replacementId)) {
                replacement->SetSymbol(*watched->GetSymbol());
                // Same alias, new data set: callers that hold the alias now reach the replacement.
                m_aliases.append(AliasRecord{record.aliasID, replacementId, replacement->GetName(), false});
            }
        }
    }
    ZDataMeasurement::DeleteDataSet(dataSetId, keepForUndelete);
}

void ZUserEnteredDataMeasurement::DeleteUserDataSet(const QUuid& dataSetOrAliasId, bool keepForUndelete)
{
    QUuid target = dataSetOrAliasId;
    if (m_deletionFollowsRuns) {
        target = ResolveAlias(dataSetOrAliasId);
        // A final deletion may name a data set that is already deleted; its alias is then found
        // only among the records marked deleted.
        if (target.isNull() && !keepForUndelete) {
            for (const AliasRecord& record : std::as_const(m_aliases)) {
                if (record.deleted && record.aliasID == dataSetOrAliasId) {
                    target = record.dataSetID;
                    break;
                }
            }
        }
        // An id that is no alias counts if it names a live data set; otherwise the target stays
        // null and nothing is deleted.
        if (target.isNull() && ZDataMeasurement::GetDataSetByID(dataSetOrAliasId) != nullptr)
            target = dataSetOrAliasId;
    }
    if (!target.isNull())
        DeleteDataSetForReason(target, keepForUndelete, kUserDeletion);
}

void ZUserEnteredDataMeasurement::UndeleteUserDataSet(const QUuid& dataSetOrAliasId)
{
    QUuid target = dataSetOrAliasId;
    int aliasIndex = -1;
    // Searched from the end, so of several deleted records with this alias the one added last is
    // restored.
    for (int i = m_aliases.size() - 1; i >= 0; --i) {
        if (m_aliases[i].deleted && m_aliases[i].aliasID == dataSetOrAliasId) {
            target = m_aliases[i].dataSetID;
            aliasIndex = i;
            break;
        }
    }
    // Checked before the counter and the records change, so an id that cannot be restored alters
    // nothing.
    const ZDataSet* deleted = ZDataMeasurement::GetDeletedDataSet(target);
    if (deleted == nullptr)
        return;
    // Taking back number 4 when 4 is next moves the counter to 5, so the number is not given out
    // twice.
    if (deleted->GetDataGroupNumber() == m_nextDataSetNumber)
        ++m_nextDataSetNumber;
    ZDataMeasurement::UndeleteDataSet(target);
    if (aliasIndex >= 0)
        m_aliases[aliasIndex].deleted = false;
    // The deletion took the handler off, so it has to be attached again.
    if (m_declaredType == AutomaticType) {
        if (ZDataSet* restored = ZDataMeasurement::GetDataSetByID(target))
            HookDataSet(*restored, true);
    }
}

void ZUserEnteredDataMeasurement::UndeleteDataSet(const QUuid& dataSetId)
{
    const int aliasIndex = IndexOfLiveAlias(dataSetId);
    if (aliasIndex < 0) {
        UndeleteUserDataSet(dataSetId);
        return;
    }
    // Replacements made at the deletion give way to the restored data set.
    const QUuid aliasId = m_aliases[aliasIndex].aliasID;
    // Runs from the end, so removing a record does not shift those still to be visited.
    for (int i = m_aliases.size() - 1; i >= 0; --i) {
        if (i != aliasIndex && m_aliases[i].aliasID == aliasId && !m_aliases[i].deleted) {
            const QUuid replacement = m_aliases[i].dataSetID;
            m_aliases.removeAt(i);
            // Goes straight to the base class, so neither the number counter nor the other alias
            // records are touched.
            ZDataMeasurement::DeleteDataSet(replacement, false);
        }
    }
    UndeleteUserDataSet(aliasId);
}

// ---- Data type ----

void ZUserEnteredDataMeasurement::SetDataType(int type)
{
    if (type == 0 || type == m_declaredType)
        return;
    // Only an automatic column listens to its data sets, so the handlers change only when the type
    // moves to or from automatic.
    if (m_declaredType == AutomaticType)
        HookDataSets(false);
    else if (type == AutomaticType)
        HookDataSets(true);
    m_declaredType = type;
}

// ---- After loading ----

void ZUserEnteredDataMeasurement::EnsureRunsForDataSets()
{
    const ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!m_creationFollowsRuns || manager == nullptr || repository == nullptr)
        return;
    for (auto it = DataSets().cbegin(); it != DataSets().cend(); ++it) {
        const int number = it.value()->GetDataGroupNumber();
        // The run is registered under the data set's own id, so both share it; number 4 is named
        // "!Run 4!" unless another template was set.
        if (!manager->HasRun(it.key()))
            repository->RegisterRun(it.key(), static_cast<unsigned>(number), WithNumber(RunNameTemplate(), number));
    }
}

void ZUserEnteredDataMeasurement::BuildAliases(const QVector<int>& sensorRunNumbers)
{
    // Loading clears the aliases and this fills them again; a second call would add a second alias
    // for the same data sets. Sensor runs get none, as in MakeMissingRunDataSets.
    if (!m_creationFollowsRuns)
        return;
    for (auto it = DataSets().cbegin(); it != DataSets().cend(); ++it) {
        if (!sensorRunNumbers.contains(it.value()->GetDataGroupNumber()))
            m_aliases.append(
                AliasRecord{ZExperimentUIDManager::Instance().CreateUID(), it.key(), it.value()->GetName(), false});
    }
}

void ZUserEnteredDataMeasurement::SetRunNameTemplate(const QString& text)
{
    RunNameTemplate() = text;
}

QString ZUserEnteredDataMeasurement::GetRunNameTemplate()
{
    return RunNameTemplate();
}

// ---- XML ----

void ZUserEnteredDataMeasurement::SaveToXml(QDomElement& element) const
{
    ZDataMeasurement::SaveToXml(element);
    // LoadFromXml uses this answer to decide whether the column counts as saved numbers, and only
    // then looks at the separator written below.
    const int evaluated = GetValueType();
    WriteIntAttribute(element, kDeclaredTypeAttribute, m_declaredType);
    WriteIntAttribute(element, kStorageKindAttribute, m_storageKind);
    WriteBoolAttribute(element, kCreationFollowsRunsAttribute, m_creationFollowsRuns);
    WriteBoolAttribute(element, kDeletionFollowsRunsAttribute, m_deletionFollowsRuns);
    WriteBoolAttribute(element, kCopiesPriorAttribute, m_copiesPriorDataSet);
    WriteBoolAttribute(element, kAutoDetectAttribute, m_autoDetectNumberFormat);
    WriteIntAttribute(element, kEvaluatedTypeAttribute, evaluated);
    WriteIntAttribute(element, kNaturalIndependentTypeAttribute, m_naturalIndependentType);
    WriteIntAttribute(element, kUserDataIndependentTypeAttribute, m_independentType);
    if (evaluated == NumberType)
        element.setAttribute(kDecimalSeparatorAttribute, CurrentDecimalSeparator());
}

bool ZUserEnteredDataMeasurement::LoadFromXml(const QDomElement& element)
{
    // The handlers come off first and go on again at the very end, so loading and rewriting values
    // does not run the typing detection.
    HookDataSets(false);
    if (!ZDataMeasurement::LoadFromXml(element))
        return false;
    ReadIntAttribute(element, kNaturalIndependentTypeAttribute, m_naturalIndependentType);
    ReadIntAttribute(element, kUserDataIndependentTypeAttribute, m_independentType);
    ReadIntAttribute(element, kStorageKindAttribute, m_storageKind);
    m_declaredType = AutomaticType;
    ReadIntAttribute(element, kDeclaredTypeAttribute, m_declaredType);
    bool tracksRuns = false;
    // The single older flag wins if present; otherwise each setting is off unless its attribute
    // turns it on.
    if (ReadBoolAttribute(element, kLegacyTracksRunsAttribute, tracksRuns)) {
        m_creationFollowsRuns = m_deletionFollowsRuns = m_copiesPriorDataSet = tracksRuns;
    } else {
        m_creationFollowsRuns = m_deletionFollowsRuns = m_copiesPriorDataSet = false;
        ReadBoolAttribute(element, kCreationFollowsRunsAttribute, m_creationFollowsRuns);
        ReadBoolAttribute(element, kDeletionFollowsRunsAttribute, m_deletionFollowsRuns);
        ReadBoolAttribute(element, kCopiesPriorAttribute, m_copiesPriorDataSet);
    }
    m_autoDetectNumberFormat = true;
    ReadBoolAttribute(element, kAutoDetectAttribute, m_autoDetectNumberFormat);
    // The counter continues after the highest number loaded: 4 gives 5, and no data sets give 1.
    int highestNumber = 0;
    for (const ZDataSet* dataSet : DataSets())
        highestNumber = std::max(highestNumber, dataSet->GetDataGroupNumber());
    m_nextDataSetNumber = highestNumber + 1;
    int evaluated = 0;
    const bool savedAsNumbers = ReadIntAttribute(element, kEvaluatedTypeAttribute, evaluated) && evaluated == 1;
    // The old holder and aliases belong to the content before the load. The holder must go before
    // the scan, because GetValueType would answer text from it.
    m_textHolderID = QUuid();
    m_textHolderIndex = -1;
    m_aliases.clear();
    ScanLoadedContent(savedAsNumbers, savedAsNumbers ? element.attribute(kDecimalSeparatorAttribute) : QString());
    if (m_declaredType == AutomaticType)
        HookDataSets(true);
    return true;
}

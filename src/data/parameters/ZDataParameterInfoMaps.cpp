/*
 * Keeps the run or trial infos of a parameter column in step with the rows of the current
 * parameter manager, and raises value changes as events on the owning measurement. The template
 * does the storing and searching in its live and deleted parts, and the run and trial maps supply
 * the row numbers, ids, group type and XML names it asks for. Infos enter through SyncRuns or
 * SyncTrials, leave through RemoveInfo and can return through TakeDeletedInfo. Row lookups ask for
 * the manager anew each time and answer empty, 0 or null when there is none.
 */
#include "data/parameters/ZDataParameterInfoMaps.h"

#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/parameters/ParameterColumnNames.h"
#include "data/parameters/ZDataParameterManager.h"

#include <QtCore/QVariant>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

// ---- The common map ----

template <class Info>
ZParameterInfoMap<Info>::~ZParameterInfoMap()
{
    // An info that RemoveInfo returned with keep set still belongs to the deleted part, so its
    // caller must not delete it; it would be freed a second time here.
    qDeleteAll(m_live);
    qDeleteAll(m_deleted);
}

template <class Info>
ZData::IDataParameterControl* ZParameterInfoMap<Info>::Manager()
{
    return ZDataParameterManager::Current();
}

template <class Info>
bool ZParameterInfoMap<Info>::InsertInfo(uint number, Info* info)
{
    const bool existed = m_live.contains(number);
    m_live.insert(number, info);
    return existed;
}

template <class Info>
void ZParameterInfoMap<Info>::GetRowNumbers(QList<int>& numbers) const
{
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it)
        numbers.append(static_cast<int>(it.key()));
}

template <class Info>
Info* ZParameterInfoMap<Info>::TakeDeletedInfo(uint number)
{
    // take() gives null for a number without a deleted info, and the live part then stays
    // untouched.
    Info* info = m_deleted.take(number);
    if (info != nullptr) {
        // insert() replaces only the pointer, so an info made for the same number since the
        // deletion has to be deleted first or it would leak. Pointers to it kept elsewhere are
        // invalid from here on.
        delete m_live.value(number, nullptr);
        m_live.insert(number, info);
    }
    return info;
}

template <class Info>
Info* ZParameterInfoMap<Info>::RemoveInfo(const QUuid& rowID, bool keep)
{
    // Compares the row id stored in the info instead of asking the manager for the number. An info
    // can therefore be removed even when the manager has already dropped the row, where
    // FindByRowID would get number 0 and find nothing.
    for (auto it = m_live.begin(); it != m_live.end(); ++it) {
        if (it.value()->GetRowID() != rowID)
            continue;
        // Info and number are copied out first because erase() invalidates the iterator.
        Info* info = it.value();
        const uint number = it.key();
        m_live.erase(it);
        if (keep) {
            // A row deleted twice with keep keeps its newest info only.
            delete m_deleted.value(number, nullptr);
            m_deleted.insert(number, info);
        }
        return info;
    }
    return nullptr;
}

template <class Info>
Info* ZParameterInfoMap<Info>::FindByRowID(const QUuid& rowID) const
{
    // The manager answers 0 for a row it doesn't have, so 0 counts as "no such row" and is not
    // looked up.
    const uint number = RowNumberOf(rowID);
    return number != 0 ? GetLiveInfo(number) : nullptr;
}

template <class Info>
ZData::IDataRead* ZParameterInfoMap<Info>::GetDataReadByRowID(const QUuid& rowID) const
{
    Info* info = FindByRowID(rowID);
    return info != nullptr ? info->GetDataRead() : nullptr;
}

template <class Info>
uint ZParameterInfoMap<Info>::GetLatestRowNumber() const
{
    uint latest = 0;
    // The manager's order doesn't matter, as the largest match is kept. With rows 3, -2, 1, 2 and
    // live infos for 1 and 2 the answer is 2: row 3 has no info, and -2 is skipped before the cast
    // would turn it into 4294967294.
    for (int number : RowNumbers()) {
        if (number == -2 || number <= 0)
            continue;
        const uint row = static_cast<uint>(number);
        if (row > latest && m_live.contains(row))
            latest = row;
    }
    return latest;
}

template <class Info>
ZData::IDataRead* ZParameterInfoMap<Info>::GetLatestDataRead(int groupType) const
{
    if (groupType != GroupType())
        return nullptr;
    Info* info = GetLiveInfo(GetLatestRowNumber());
    return info != nullptr ? info->GetDataRead() : nullptr;
}

template <class Info>
QUuid ZParameterInfoMap<Info>::GetLatestRowID() const
{
    const uint latest = GetLatestRowNumber();
    return latest != 0 ? RowIDOf(latest) : QUuid();
}

template <class Info>
void ZParameterInfoMap<Info>::GetRowIDs(QList<QUuid>& ids) const
{
    for (Info* info : m_live)
        ids.append(info->GetRowID());
}

template <class Info>
void ZParameterInfoMap<Info>::GetInfos(QList<ZData::IDataInfo*>& infos) const
{
    for (Info* info : m_live)
        infos.append(info);
}

template <class Info>
Info* ZParameterInfoMap<Info>::FindByGroup(int type, uint number) const
{
    // The number alone is ambiguous, since run 3 and trial 3 can both exist. A run map asked for
    // type 2048 and number 3 answers null even when it holds run 3.
    return type == GroupType() ? GetLiveInfo(number) : nullptr;
}

template <class Info>
void ZParameterInfoMap<Info>::SaveToXml(QDomElement& element) const
{
    QDomDocument document = element.ownerDocument();
    for (Info* info : m_live) {
        QDomElement child = document.createElement(ElementTag());
        child.setAttribute(IDAttribute(), info->GetRowID().toString());
        QDomElement symbol = document.createElement(ParameterColumnNames::DataSymbol);
        info->GetSymbol()->SaveToXml(symbol);
        child.appendChild(symbol);
        element.appendChild(child);
    }
}

template <class Info>
bool ZParameterInfoMap<Info>::LoadFromXml(const QDomElement& element)
{
    for (QDomElement child = element.firstChildElement(ElementTag()); !child.isNull();
         child = child.nextSiblingElement(ElementTag())) {
        const QUuid rowID(child.attribute(IDAttribute()));
        const QDomElement symbolElement = child.firstChildElement(ParameterColumnNames::DataSymbol);
        // Loading creates no infos. The manager must already have the rows and the infos must have
        // been synced, otherwise the stored symbols are passed over; that doesn't count as a
        // failure, and the result is true either way.
        Info* info = rowID.isNull() ? nullptr : FindByRowID(rowID);
        if (info == nullptr || symbolElement.isNull())
            continue;
        ZDataSymbol symbol;
        symbol.LoadFromXml(symbolElement);
        info->SetSymbol(symbol);
    }
    return true;
}

// The member bodies are in this .cpp file, so other files can link only against the instantiations
// made here. A map over another info type needs its own line.
template class ZParameterInfoMap<ZRunParameterDataInfo>;
template class ZParameterInfoMap<ZTrialParameterTrialInfo>;

namespace {

void RaiseSingleton(ZData::IDataInfo& info, int groupType, uint number, ZData::IDataInfo* second)
{
    // An info without a measurement has nobody to raise the event on, so the change is dropped
    // silently.
    ZData::IDataMeasurement* measurement = info.GetDataMeasurement();
    if (measurement == nullptr)
        return;
    ZData::ZDataSetSingletonValueChangedEventArgs args(info.GetDataSetID(), groupType, static_cast<qint32>(number));
    args.firstInfo = &info;
    args.secondInfo = second;
    measurement->ZDataSetSingletonValueChanged.Raise(*measurement, args);
}

}  // namespace

// ---- Runs ----

QVector<int> ZDataParameterMeasurementRunToDataInfoMap::RowNumbers() const
{
    const ZData::IDataParameterControl* manager = Manager();
    return manager != nullptr ? manager->GetRunNumbers() : QVector<int>();
}

uint ZDataParameterMeasurementRunToDataInfoMap::RowNumberOf(const QUuid& rowID) const
{
    const ZData::IDataParameterControl* manager = Manager();
    return manager != nullptr ? manager->GetRunNumber(rowID) : 0;
}

QUuid ZDataParameterMeasurementRunToDataInfoMap::RowIDOf(uint number) const
{
    const ZData::IDataParameterControl* manager = Manager();
    return manager != nullptr ? manager->GetRunIDForRunNumber(number) : QUuid();
}

const QString& ZDataParameterMeasurementRunToDataInfoMap::ElementTag() const
{
    return ParameterColumnNames::RunInfo;
}

const QString& ZDataParameterMeasurementRunToDataInfoMap::IDAttribute() const
{
    return ParameterColumnNames::RunInfoID;
}

void ZDataParameterMeasurementRunToDataInfoMap::SyncRuns(ZData::IDataParameterReferenceMeasurementAccess* owner,
                                                         const QUuid& parameterID)
{
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (manager == nullptr)
        return;
    for (int number : manager->GetRunNumbers()) {
        // Skipping a number that is already held also protects ownership, because InsertInfo would
        // overwrite the pointer without deleting the old info. With runs -2, 1 and 2 and an info
        // for run 1, only run 2 is examined.
        if (number == -2 || HasRow(static_cast<uint>(number)))
            continue;
        const uint run = static_cast<uint>(number);
        QVariant value;
        // The text is thrown away; only the result code counts. A parameter defined in the trial
        // group alone fails here, and the value of the run's trial then decides.
        const bool hasRunValue = manager->GetRunParameterDisplayText(value, run, parameterID) == 0;
        if (hasRunValue || manager->HasTrialValue(manager->GetTrialNumberForRun(number), parameterID))
            InsertInfo(run, new ZRunParameterDataInfo(owner, manager->GetRunIDForRunNumber(run), run));
    }
}

void ZDataParameterMeasurementRunToDataInfoMap::NotifySingletonValueChanged(int groupKind, uint number) const
{
    if (groupKind == 1) {
        if (ZRunParameterDataInfo* info = GetLiveInfo(number))
            RaiseSingleton(*info, 1, number, nullptr);
        return;
    }
    const ZData::IDataParameterControl* manager = Manager();
    if (groupKind != 2048 || manager == nullptr)
        return;
    // One trial change can concern several runs. If trial 4 has runs 7 and 8 and only run 8 has an
    // info, one event is raised, for group type 1 and number 8, not for the trial.
    for (int run : manager->GetRunNumbersForTrial(number)) {
        if (ZRunParameterDataInfo* info = GetLiveInfo(static_cast<uint>(run)))
            RaiseSingleton(*info, 1, static_cast<uint>(run), nullptr);
    }
}

// ---- Trials ----

QVector<int> ZDataParameterMeasurementTrialNumberToInfoMap::RowNumbers() const
{
    const ZData::IDataParameterControl* manager = Manager();
    return manager != nullptr ? manager->GetTrialNumbers() : QVector<int>();
}

uint ZDataParameterMeasurementTrialNumberToInfoMap::RowNumberOf(const QUuid& rowID) const
{
    const ZData::IDataParameterControl* manager = Manager();
    return manager != nullptr ? manager->GetTrialNumber(rowID) : 0;
}

QUuid ZDataParameterMeasurementTrialNumberToInfoMap::RowIDOf(uint number) const
{
    const ZData::IDataParameterControl* manager = Manager();
    return manager != nullptr ? manager->GetTrialIDForTrialNumber(number) : QUuid();
}

const QString& ZDataParameterMeasurementTrialNumberToInfoMap::ElementTag() const
{
    return ParameterColumnNames::TrialInfo;
}

const QString& ZDataParameterMeasurementTrialNumberToInfoMap::IDAttribute() const
{
    return ParameterColumnNames::TrialInfoID;
}

void ZDataParameterMeasurementTrialNumberToInfoMap::SyncTrials(
    ZData::IDataParameterReferenceMeasurementAccess* owner, const QUuid& parameterID)
{
    const ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (manager == nullptr)
        return;
    for (int number : manager->GetTrialNumbers()) {
        const uint trial = static_cast<uint>(number);
        // The check for a held row comes first, so repeated syncs only add infos and never replace
        // or remove one.
        if (HasRow(trial) || !manager->HasTrialValue(trial, parameterID))
            continue;
        InsertInfo(trial, new ZTrialParameterTrialInfo(owner, manager->GetTrialIDForTrialNumber(trial), trial));
    }
}

void ZDataParameterMeasurementTrialNumberToInfoMap::NotifySingletonValueChanged(int groupKind, uint number) const
{
    // Run changes don't reach trial infos, whereas the run map does follow trial changes.
    if (groupKind != 2048)
        return;
    if (ZTrialParameterTrialInfo* info = GetLiveInfo(number))
        RaiseSingleton(*info, 2048, number, info);
}

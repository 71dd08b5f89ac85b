/*
 * Answers for a parameter column by combining three sources: the infos per run or trial, the
 * column's own data sets, and the parameter manager, which is asked anew at each call. The source
 * type decides the path: a trial column looks in the trial infos, a run column in the run infos,
 * and lookups by id or group that find no row there fall back to the base measurement.
 * Construction fixes the source type first, since making data sets, syncing infos and reading
 * values depend on it.
 */
#include "data/parameters/ZDataParameterMeasurement.h"

#include "core/support/ZExperimentUIDManager.h"
#include "core/text/ZNumberFormatter.h"
#include "data/datasets/ZDataSet.h"
#include "data/parameters/ParameterCodes.h"
#include "data/parameters/ParameterDataSets.h"
#include "data/parameters/ParameterTrialInfos.h"
#include "data/parameters/ParameterValueReads.h"
#include "data/parameters/ZAggregateDataSet.h"
#include "data/parameters/ZDataParameterBaseAdapter.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataValue.h"

namespace {
// Bits of the filter argument. The by-group bit selects per trial, the row bit per info of the
// column's own kind, and the by-group bit is tested first.
constexpr int ByGroupFilter = 0x10000;
constexpr int RowFilter = 0x1;
}  // namespace

ZDataParameterMeasurement::ZDataParameterMeasurement(int groupKind, const QUuid& parameterID)
    : ZDataMeasurementFace(parameterID), m_sourceType(groupKind == TrialGroupType ? TrialParameterType
                                                                                : RunParameterType)
{
    SetDataGroup(1);
    ApplyNumberParameterFormat();
    int attributes = 0;
    const ZData::IDataParameterControl* manager = Manager();
    // The manager's calls return 0 for success. For a parameter it doesn't know, the column stays
    // not editable, its value type stays unknown and no infos are synced.
    const bool known = manager != nullptr && manager->GetDataParameterAttributes(parameterID, attributes) == 0;
    if (known) {
        m_isUserEditable = (attributes & UserDefinedAttribute) != 0;
        // Only a numeric parameter gets state 0 here. Any other keeps ValueTypeUnknown (-2), which
        // GetValueType reports as text.
        if ((attributes & NumericAttribute) != 0)
            m_valueTypeState = 0;
    }
    MakeAcrossDataSets();
    if (known)
        SyncInfos();
    SubscribeToParameterEvents();
    EnsureTrialDataSets();
}

// Makes no data sets and subscribes to nothing, because the parameter id is still null and the
// source type is only the default.
ZDataParameterMeasurement::ZDataParameterMeasurement() : ZDataMeasurementFace(QUuid())
{
    SetDataGroup(1);
}

// The handlers belong to this object, so the subscriptions must end before its members go. This
// also runs for a column that the default constructor made and that was never loaded.
ZDataParameterMeasurement::~ZDataParameterMeasurement()
{
    UnsubscribeFromParameterEvents();
}

ZData::IDataParameterControl* ZDataParameterMeasurement::Manager()
{
    return ZDataParameterManager::Current();
}

ZData::IRepository* ZDataParameterMeasurement::Repository()
{
    return ZData::IRepository::Instance();
}

// Run and trial numbers are whole numbers, so they show no decimals. The format goes through
// StoreNumberFormatter because SetNumberFormatter of this class would also switch off the
// automatic number format.
void ZDataParameterMeasurement::ApplyNumberParameterFormat()
{
    if (GetEUID() != RunNumberParameterID && GetEUID() != TrialNumberParameterID)
        return;
    ZNumberFormatter formatter = GetNumberFormatter();
    formatter.SetOutputFormatMode(ZNumberFormatter::kFixedDecimals);
    formatter.SetFixedDecimals(0);
    StoreNumberFormatter(formatter);
}

// A run column gets no across-trials set, so m_acrossTrialsDataSet stays null there and its users
// must allow for that.
void ZDataParameterMeasurement::MakeAcrossDataSets()
{
    m_acrossRunsDataSet = CreateDataSetFromReferenceCache(true, 0);
    AddOwnDataSet(m_acrossRunsDataSet);
    if (IsTrialColumn()) {
        m_acrossTrialsDataSet = CreateDataSetFromReferenceCache(false, 0);
        AddOwnDataSet(m_acrossTrialsDataSet);
    }
}

void ZDataParameterMeasurement::SyncInfos()
{
    if (IsTrialColumn())
        m_trialInfos.SyncTrials(this, GetEUID());
    else
        m_runInfos.SyncRuns(this, GetEUID());
}

void ZDataParameterMeasurement::AddOwnDataSet(ZDataSet* dataSet)
{
    // The former flag is put back instead of false, so that a nested call doesn't end the outer
    // call's protection early.
    const bool adding = m_addingOwnDataSet;
    m_addingOwnDataSet = true;
    AddDataSetInternal(dataSet);
    m_addingOwnDataSet = adding;
}

void ZDataParameterMeasurement::AddOwnAggregate(ZAggregateDataSet* aggregate)
{
    AddOwnDataSet(aggregate);
}

bool ZDataParameterMeasurement::IsAcrossID(const QUuid& id) const
{
    return id == AllRunsDataSetID || id == AllTrialsDataSetID;
}

// ---- Making data sets ----

ZDataSet* ZDataParameterMeasurement::CreateDataSetFromReferenceCache(bool acrossRuns, int cacheType)
{
    return CreateDataSetFromReferenceCacheWithID(acrossRuns ? AllRunsDataSetID : AllTrialsDataSetID, acrossRuns,
                                                 cacheType);
}

ZDataSet* ZDataParameterMeasurement::CreateDataSetFromReferenceCacheWithID(const QUuid& id, bool byRun,
                                                                          int cacheType)
{
    return ParameterDataSets::CreateAcrossDataSet(this, id, byRun, GetEUID(), m_sourceType, cacheType);
}

ZDataSet* ZDataParameterMeasurement::CreateRunReferenceDataSet(int groupType, int groupNumber, const QUuid& id)
{
    return ParameterDataSets::CreateRunReferenceDataSet(this, groupType, groupNumber, id, GetEUID(), m_sourceType,
                                                        TracksRuns());
}

// Returns null for a trial column, whose trials are rows and not data sets. The trial number is
// the group number and also selects the runs written into the set.
ZDataSet* ZDataParameterMeasurement::CreateDataSetForGroup(const QUuid& trialID, uint trialNumber, int cacheType)
{
    if (m_sourceType != RunParameterType)
        return nullptr;
    ZDataSet* dataSet = ParameterDataSets::MakeParameterDataSet(
        this, trialID, TrialGroupType, static_cast<int>(trialNumber), ParameterDataSets::ByRunIndependentType,
        GetEUID(), m_sourceType, cacheType, false, false);
    if (dataSet == nullptr)
        return nullptr;
    QVariant name;
    // A failed lookup of the trial's name is no error: the set is still filled and returned, just
    // without a name from here.
    if (const ZData::IDataParameterControl* manager = Manager();
        manager != nullptr && manager->GetDataParameterValueByTrialNumber(name, trialNumber, TrialNameParameterID) == 0)
        dataSet->SetName(name.toString());
    WriteParameterValuesToDataSet(dataSet, trialNumber);
    return dataSet;
}

// ---- Filling ----

void ZDataParameterMeasurement::FillDataSetFromParameters(ZDataSet* dataSet)
{
    if (dataSet != nullptr)
        ParameterDataSets::FillFromParameters(*dataSet, m_sourceType, GetEUID(), TracksRuns());
}

void ZDataParameterMeasurement::FillDataSetFromParameterRow(ZDataSet* dataSet)
{
    if (dataSet != nullptr)
        ParameterDataSets::FillFromParameterRow(*dataSet);
}

// Does nothing for a trial column, since only run columns have data sets listing a trial's runs.
void ZDataParameterMeasurement::WriteParameterValuesToDataSet(ZDataSet* dataSet, uint trialNumber)
{
    if (dataSet != nullptr && m_sourceType == RunParameterType)
        ParameterDataSets::WriteTrialRuns(*dataSet, trialNumber);
}

// Both calls are made for either kind of column; the null check in FillDataSetFromParameters skips
// the across-trials set that a run column lacks.
void ZDataParameterMeasurement::RefillAcrossSets()
{
    FillDataSetFromParameters(m_acrossRunsDataSet);
    FillDataSetFromParameters(m_acrossTrialsDataSet);
}

// Can be repeated without making duplicates: a trial whose data set exists gets it rewritten in
// place, and only a trial without one gets a new set. Trial number 0 means no trial and is
// ignored.
void ZDataParameterMeasurement::EnsureTrialDataSet(uint trialNumber)
{
    const ZData::IDataParameterControl* manager = Manager();
    if (trialNumber == 0 || m_sourceType != RunParameterType || manager == nullptr)
        return;
    const QUuid id = manager->GetTrialIDForTrialNumber(trialNumber);
    if (id.isNull())
        return;
    if (ZDataSet* existing = GetDataSetByID(id)) {
        WriteParameterValuesToDataSet(existing, trialNumber);
        return;
    }
    AddOwnDataSet(CreateDataSetForGroup(id, trialNumber, 0));
}

void ZDataParameterMeasurement::EnsureTrialDataSets()
{
    const ZData::IDataParameterControl* manager = Manager();
    if (manager == nullptr)
        return;
    for (int trial : manager->GetTrialNumbers())
        EnsureTrialDataSet(static_cast<uint>(trial));
}

// An id without a data set is ignored, because the null result of the lookup ends in
// FillDataSetFromParameters.
void ZDataParameterMeasurement::RefreshDataSetFromParameters(const QUuid& dataSetId)
{
    FillDataSetFromParameters(GetDataSetByID(dataSetId));
}

// ---- The column's answers ----

int ZDataParameterMeasurement::GetValueType() const
{
    // Only state 0 counts as numeric, so a column not checked yet (-2) gives 2, text. The rates
    // and mode parameters are text whatever the state says.
    const bool text = GetEUID() == RatesParameterID || GetEUID() == ModeParameterID || m_valueTypeState != 0;
    return text ? 2 : 1;
}

void ZDataParameterMeasurement::SetLongName(const QString& name)
{
    // The column takes the name first, then the manager; without a manager the name changes in the
    // column alone.
    ZDataMeasurement::SetLongName(name);
    if (ZData::IDataParameterControl* manager = Manager())
        manager->SetDataParameterName(GetEUID(), name);
}

int ZDataParameterMeasurement::SetNumberFormatter(const ZNumberFormatter& formatter)
{
    // The flag falls before the base call and whatever that call returns, so even a format it
    // turns down ends the automatic one.
    m_autoDetectNumberFormat = false;
    return ZDataMeasurement::SetNumberFormatter(formatter);
}

// A row's info goes before a data set with the same id; ids that are no row, such as those of the
// across sets, reach the base class.
ZData::IDataRead* ZDataParameterMeasurement::GetDataRead(const QUuid& id)
{
    ZData::IDataRead* row = IsTrialColumn() ? m_trialInfos.GetDataReadByRowID(id) : m_runInfos.GetDataReadByRowID(id);
    return row != nullptr ? row : ZDataMeasurement::GetDataRead(id);
}

// Rows are not looked up here, so a run or trial id that has no data set of its own gives null.
ZData::IDataEdit* ZDataParameterMeasurement::GetDataEdit(const QUuid& id)
{
    return GetDataSetByID(id);
}

ZData::IDataInfo* ZDataParameterMeasurement::GetDataSet(const QUuid& id)
{
    // The across ids never name a row, so they go straight to the base class.
    if (!IsAcrossID(id)) {
        ZData::IDataInfo* row = IsTrialColumn() ? static_cast<ZData::IDataInfo*>(m_trialInfos.FindByTrialID(id))
                                                : m_runInfos.FindByRunID(id);
        if (row != nullptr)
            return row;
    }
    return ZDataMeasurement::GetDataSet(id);
}

// The trial infos are asked for trial groups even in a run column. When they have no match, the
// base class can still find the data set of that trial.
ZData::IDataInfo* ZDataParameterMeasurement::FindDataSetByGroup(int type, int number)
{
    ZData::IDataInfo* row = nullptr;
    if (type == TrialGroupType)
        row = m_trialInfos.FindByGroup(type, static_cast<uint>(number));
    else if (type == RunGroupType)
        row = m_runInfos.FindByGroup(type, static_cast<uint>(number));
    return row != nullptr ? row : ZDataMeasurement::FindDataSetByGroup(type, number);
}

ZData::IDataRead* ZDataParameterMeasurement::GetDataReadForDataGroup(int type)
{
    if (!IsTrialColumn() && type == RunGroupType)
        return m_runInfos.GetLatestDataRead(type);
    if (IsTrialColumn() && type == TrialGroupType)
        return m_trialInfos.GetLatestDataRead(type);
    return ZDataMeasurement::GetDataReadForDataGroup(type);
}

// The order of the checks matters: the across type is answered alike for both kinds of column,
// then a trial column gives its latest trial for any other type. Only a run column tells a trial
// group, left to the base class, from the rest, which give the latest run.
QUuid ZDataParameterMeasurement::GetDataSetIDForDataGroup(int type) const
{
    if (type == AcrossGroupType)
        return AllRunsDataSetID;
    if (IsTrialColumn())
        return m_trialInfos.GetLatestRowID();
    if (type == TrialGroupType)
        return ZDataMeasurement::GetDataSetIDForDataGroup(type);
    return m_runInfos.GetLatestRowID();
}

QUuid ZDataParameterMeasurement::GetCurrentDataSetID() const
{
    return GetDataSetIDForDataGroup(GetDataGroup());
}

int ZDataParameterMeasurement::GetDataSetCount(int filter) const
{
    if ((filter & ByGroupFilter) != 0) {
        if (IsTrialColumn())
            return ZDataMeasurement::GetDataSetCount(filter);
        // Counting the listed ids keeps the count equal to the list: with three trials of which
        // two have a data set, both give 2.
        QList<QUuid> ids;
        GetDataSetIDsOfGroupType(ids, ByGroupFilter);
        return ids.size();
    }
    if ((filter & RowFilter) != 0)
        return m_runInfos.GetLiveCount();
    return ZDataMeasurement::GetDataSetCount(filter);
}

void ZDataParameterMeasurement::GetDataSetsOfGroupType(QList<ZData::IDataInfo*>& dataSets, int filter)
{
    dataSets.clear();
    const ZData::IDataParameterControl* manager = Manager();
    // With both bits set (0x10001) the trials win. Without a manager the first test fails, and the
    // same filter falls through to the rows.
    if ((filter & ByGroupFilter) != 0 && manager != nullptr) {
        for (int trial : manager->GetTrialNumbers()) {
            ZData::IDataInfo* info = nullptr;
            if (IsTrialColumn())
                info = m_trialInfos.GetLiveInfo(static_cast<uint>(trial));
            else
                info = GetDataSetByID(manager->GetTrialIDForTrialNumber(static_cast<uint>(trial)));
            if (info != nullptr)
                dataSets.append(info);
        }
    } else if ((filter & RowFilter) != 0) {
        if (IsTrialColumn())
            m_trialInfos.GetInfos(dataSets);
        else
            m_runInfos.GetInfos(dataSets);
    }
}

void ZDataParameterMeasurement::GetDataSetIDsOfGroupType(QList<QUuid>& ids, int filter) const
{
    ids.clear();
    const ZData::IDataParameterControl* manager = Manager();
    if ((filter & ByGroupFilter) != 0 && manager != nullptr) {
        for (int trial : manager->GetTrialNumbers()) {
            const QUuid id = manager->GetTrialIDForTrialNumber(static_cast<uint>(trial));
            // A run column lists a trial only if its data set exists; in a trial column the trial
            // is itself the row and needs none.
            if (IsTrialColumn() || GetDataSetByID(id) != nullptr)
                ids.append(id);
        }
    } else if ((filter & RowFilter) != 0) {
        if (IsTrialColumn())
            m_trialInfos.GetRowIDs(ids);
        else
            m_runInfos.GetRowIDs(ids);
    }
}

ZDataAdapter* ZDataParameterMeasurement::CreateDataSetAdapter(const QUuid& id)
{
    // An id that is neither an across id nor that of a data set is taken for a row's id. In a run
    // column, a trial id with a data set therefore goes to the base class and is not looked up as
    // a run.
    if (!IsAcrossID(id) && GetDataSetByID(id) == nullptr) {
        const ZData::IDataParameterControl* manager = Manager();
        if (manager == nullptr)
            return nullptr;
        if (IsTrialColumn()) {
            const uint trial = manager->GetTrialNumber(id);
            return trial != 0 ? new ZDataParameterMeasurementTrialAdapter(this, static_cast<int>(trial)) : nullptr;
        }
        const uint run = manager->GetRunNumber(id);
        // Number 0 means the manager knows no such row, and the caller gets null instead of an
        // adapter.
        return run != 0 ? new ZDataParameterMeasurementRunAdapter(this, static_cast<int>(run)) : nullptr;
    }
    return ZDataMeasurement::CreateDataSetAdapter(id);
}

int ZDataParameterMeasurement::GetDataSetIndependentVariable(const QUuid& id, QUuid& euid) const
{
    // Cleared first, so the caller never keeps an old id; the answer is in the return value alone.
    euid = QUuid();
    if (id == AllRunsDataSetID)
        return ParameterDataSets::ByRunIndependentType;
    if (id == AllTrialsDataSetID)
        return ParameterDataSets::ByTrialIndependentType;
    return 2;
}

// ---- Values for the adapters and infos ----

ZData::IDataInfo* ZDataParameterMeasurement::GetRunDataInfo(uint runNumber)
{
    return FindDataSetByGroup(RunGroupType, static_cast<int>(runNumber));
}

// Unlike GetRunDataInfo, this has no fallback to the base class: a trial without a live info gives
// no trial data set in its place.
ZData::IDataInfo* ZDataParameterMeasurement::GetTrialDataInfo(uint trialNumber)
{
    return m_trialInfos.GetLiveInfo(trialNumber);
}

using ParameterValueReads::AsText;

ZDataResultCode ZDataParameterMeasurement::GetRunValueText(uint runNumber, QString& text)
{
    ZData::IDataParameterControl* manager = Manager();
    QVariant value;
    // The nonzero code passes on a failure together with an empty value, so that AsText handles
    // this case like a failed read.
    if (manager == nullptr)
        return AsText(1, value, text);
    if (!IsTrialColumn())
        return AsText(manager->GetRunParameterDisplayText(value, runNumber, GetEUID()), value, text);
    // A run has no value of its own in a trial column, so the read goes through its trial: if run
    // 5 belongs to trial 2, the text is that of trial 2.
    const uint trial = manager->GetTrialNumberForRun(static_cast<int>(runNumber));
    return AsText(manager->GetDataParameterValueByTrialNumber(value, trial, GetEUID()), value, text);
}

ZDataResultCode ZDataParameterMeasurement::GetRunValue(uint runNumber, ZDataValue& value)
{
    return ParameterValueReads::RunValueAsNumber(*this, runNumber, value);
}

ZDataResultCode ZDataParameterMeasurement::GetTrialValueText(uint trialNumber, QString& text)
{
    // A run column has no single value for a trial, so it passes no manager and its parameter is
    // not read by trial number.
    return ParameterValueReads::TrialValueText(IsTrialColumn() ? Manager() : nullptr, trialNumber, GetEUID(), text);
}

ZDataResultCode ZDataParameterMeasurement::GetTrialValue(uint trialNumber, ZDataValue& value)
{
    return ParameterValueReads::TrialValueAsNumber(*this, trialNumber, value);
}

ZData::ITrialInfo* ZDataParameterMeasurement::GetTrialInfo(const QUuid& trialID)
{
    return m_trialInfos.FindByTrialID(trialID);
}

void ZDataParameterMeasurement::GetTrialInfos(QList<ZData::ITrialInfo*>& infos)
{
    ParameterTrialInfos::AppendLiveInfos(m_trialInfos, infos);
}

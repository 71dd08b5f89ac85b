/*
 * Keeps one calculated column's value per run or per trial in step between its computed data sets,
 * the parameter manager and its aggregate views. A computed data set enters through
 * OnDataSetComputed, which takes its first value, stores it as a parameter value and refills the
 * aggregates. Manager and repository events come in through Subscribe and update the row infos,
 * the trial data sets and the aggregates before trial events go out. m_sourceType picks the by-run
 * or by-trial path in nearly every method, so it must be set before infos, aggregates or
 * subscriptions are made. m_changingOwnDataSets keeps the column from reacting to its own views.
 */
#include "data/calculated/ZDataParameterCalculationMeasurement.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/calculated/CalculatedXmlNames.h"
#include "data/calculated/ZPendingCreateAndComputeDataSetAction.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"
#include "data/parameters/ParameterDataSets.h"
#include "data/parameters/ParameterTrialInfos.h"
#include "data/parameters/ParameterValueReads.h"
#include "data/parameters/ZAggregateDataSet.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/IRepository.h"
#include "data/repository/RunEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"

#include <QtXml/QDomElement>

#include <limits>
#include <memory>

namespace Names = CalculatedXmlNames;
using ParameterValueReads::AsText;

namespace {

using ValueDelegate = ZTwoArgDelegate<ZDataParameterCalculationMeasurement, ZDataParameterCalculationMeasurement,
                                      ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs&>;
using RowDelegate = ZTwoArgDelegate<ZDataParameterCalculationMeasurement, ZDataParameterCalculationMeasurement,
                                    ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs&>;
using TrialDelegate = ZTwoArgDelegate<ZDataParameterCalculationMeasurement, ZDataParameterCalculationMeasurement,
                                      ZData::IRepository&, ZData::TrialEventArgs&>;
using MovedDelegate = ZTwoArgDelegate<ZDataParameterCalculationMeasurement, ZDataParameterCalculationMeasurement,
                                      ZData::IRepository&, ZData::ZRunMovedToTrialEventArgs&>;

// Data group type of the data sets a by-run column keeps per trial. Parameter events carry the
// same number in groupKind when the changed row is a trial and not a run.
constexpr int TrialGroupKind = 2048;
// Filter bits that may be combined: 0x10000 | 0x1 gives 0x10001. The list methods below test the
// by-group bit first, so 0x10001 takes the by-group branch and the run bit is then not looked at.
constexpr int ByGroupFilter = 0x10000;
constexpr int RunFilter = 0x1;

// Set for the span of a change of the column's own views.
class OwnChange {
public:
    // Initialisation follows the order of the members, and m_before must copy the flag before the
    // body sets it to true.
    explicit OwnChange(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~OwnChange() { m_flag = m_before; }
    OwnChange(const OwnChange&) = delete;
    OwnChange& operator=(const OwnChange&) = delete;

private:
    bool& m_flag;
    // The earlier value is restored, not false, so that guards can nest. MakeAggregates holds one
    // while AddOwnDataSet opens a second; when the inner one ends it puts back true, and the outer
    // span stays protected.
    bool m_before;
};

}  // namespace

// Any kind other than ByTrialType becomes ByRunType, so the rest of the class has just two cases
// to handle.
ZDataParameterCalculationMeasurement::ZDataParameterCalculationMeasurement(const QUuid& euid, int kind)
    : ZCalculationMeasurement(euid), m_sourceType(kind == ByTrialType ? ByTrialType : ByRunType)
{
    MakeAggregates();
    int attributes = 0;
    const ZData::IDataParameterControl* manager = Manager();
    // Row infos are filled only when the manager answers 0 for this id. Otherwise the column
    // starts without them and gains run infos later through OnParameterValueChanged.
    if (manager != nullptr && manager->GetDataParameterAttributes(euid, attributes) == 0)
        SyncInfos();
    // Subscribing comes after MakeAggregates because the handlers refill the aggregates.
    // SyncTrialDataSets then covers the trials that already exist, for which no TrialAdded event
    // will arrive.
    Subscribe(true);
    SyncTrialDataSets();
}

// Starts with a null id and makes no views and no subscriptions. LoadFromXml does that work once
// the source type has been read.
ZDataParameterCalculationMeasurement::ZDataParameterCalculationMeasurement() : ZCalculationMeasurement(QUuid()) {}

ZDataParameterCalculationMeasurement::~ZDataParameterCalculationMeasurement()
{
    // The delegates hold a pointer to this column, so they must be withdrawn while it still
    // exists.
    Subscribe(false);
}

ZData::IDataParameterControl* ZDataParameterCalculationMeasurement::Manager()
{
    return ZDataParameterManager::Current();
}

// ---- Views ----

void ZDataParameterCalculationMeasurement::MakeAggregates()
{
    // Held for the whole rebuild, so the delete and add events of the column's own views do not
    // set off a refill of aggregates that are only half replaced.
    const OwnChange change(m_changingOwnDataSets);
    const ZDataSet* old[] = {m_firstAggregate, m_secondAggregate};
    // Both pointers are cleared before the deletions below free the objects. Whatever runs during
    // a deletion then finds null, which RefillAggregates skips, and not a dangling pointer.
    m_firstAggregate = nullptr;
    m_secondAggregate = nullptr;
    for (const ZDataSet* aggregate : old) {
        if (aggregate != nullptr)
            ZDataMeasurement::DeleteDataSet(aggregate->GetDataSetID(), false);
    }
    // The aggregate ids are fixed constants, so the old data set under this id has to be gone
    // before its successor is added.
    m_firstAggregate = ParameterDataSets::CreateAcrossDataSet(this, FirstAggregateDataSetID, true, GetEUID(),
                                                              m_sourceType, CacheMode());
    AddOwnDataSet(m_firstAggregate);
    // A by-run column has the first aggregate only. Its m_secondAggregate stays null, which is why
    // the users of that pointer test it.
    if (!IsByTrial())
        return;
    m_secondAggregate = ParameterDataSets::CreateAcrossDataSet(this, SecondAggregateDataSetID, false, GetEUID(),
                                                               m_sourceType, CacheMode());
    if (m_secondAggregate == nullptr)
        return;
    if (const ZData::IRepository* repository = ZData::IRepository::Instance())
        m_secondAggregate->SetName(repository->GetColumnTexts().secondAggregate);
    AddOwnDataSet(m_secondAggregate);
}

void ZDataParameterCalculationMeasurement::AddOwnDataSet(ZDataSet* dataSet)
{
    // Without this guard the added event would reach OnDataSetEventRaised as if an input had
    // gained a data set, and would refill the aggregates and raise a trial event.
    const OwnChange change(m_changingOwnDataSets);
    AddDataSetInternal(dataSet);
}

void ZDataParameterCalculationMeasurement::AddOwnAggregate(ZAggregateDataSet* aggregate)
{
    AddOwnDataSet(aggregate);
}

void ZDataParameterCalculationMeasurement::SyncInfos()
{
    if (IsByTrial())
        m_trialInfos.SyncTrials(this, GetEUID());
    else
        m_runInfos.SyncRuns(this, GetEUID());
}

void ZDataParameterCalculationMeasurement::RefillAggregates()
{
    // Either pointer may be null: the second for a by-run column, both while MakeAggregates is
    // replacing them.
    for (ZDataSet* aggregate : {m_firstAggregate, m_secondAggregate}) {
        if (aggregate != nullptr)
            ParameterDataSets::FillFromParameters(*aggregate, m_sourceType, GetEUID(), true);
    }
}

void ZDataParameterCalculationMeasurement::SyncTrialDataSets()
{
    const ZData::IDataParameterControl* manager = Manager();
    if (manager == nullptr)
        return;
    // For a by-trial column the loop has no effect, since UpdateTrialDataSet returns at once for
    // it.
    for (int number : manager->GetTrialNumbers()) {
        const uint trial = static_cast<uint>(number);
        UpdateTrialDataSet(manager->GetTrialIDForTrialNumber(trial), trial);
    }
}

// Makes the trial's data set on first use, under the trial's own id, and then rewrites its runs.
// It can be called again for the same trial, so handlers call it without checking whether the data
// set exists. A null id or trial number 0 means no trial and is ignored.
void ZDataParameterCalculationMeasurement::UpdateTrialDataSet(const QUuid& trialID, uint trialNumber)
{
    // A by-trial column's trial rows are its computed data sets.
    if (IsByTrial() || trialID.isNull() || trialNumber == 0)
        return;
    ZDataSet* dataSet = ZDataMeasurement::GetDataSetByID(trialID);
    if (dataSet == nullptr) {
        dataSet = ParameterDataSets::MakeParameterDataSet(this, trialID, TrialGroupKind, static_cast<int>(trialNumber),
                                                          ParameterDataSets::ByRunIndependentType, GetEUID(),
                                                          m_sourceType, CacheMode(), false, false);
        if (dataSet == nullptr)
            return;
        // Added under the OwnChange guard. An unguarded add would lead through
        // OnDataSetEventRaised back into UpdateTrialDataSet for the current trial.
        AddOwnDataSet(dataSet);
    }
    // Runs for an existing data set too, because the trial may have gained or lost runs since it
    // was made.
    ParameterDataSets::WriteTrialRuns(*dataSet, trialNumber);
}

// Writes a single row and leaves the others alone, unlike RefillAggregates. Run and trial numbers
// start at 1 and points at 0: number 3 with value 2.5 goes to point 2 as the pair 3.0 and 2.5. An
// invalid value leaves an empty entry at that point, and number 0 is ignored because number - 1
// would wrap round in an unsigned type.
void ZDataParameterCalculationMeasurement::WriteAggregateRow(ZDataSet* aggregate, uint number, const QVariant& value)
{
    if (aggregate == nullptr || number == 0)
        return;
    const ZDataValue shown = value.isValid() ? ZDataValue(value.toDouble()) : ZDataValue();
    ZData::IDataEdit& edit = *aggregate;
    edit.WritePoint(number - 1, ZDataValue(double(number)), shown);
}

// ---- Computed values ----

void ZDataParameterCalculationMeasurement::OnDataSetComputed(ZData::IDataBundle*, const QUuid& dataSetId)
{
    // Two pointers to the same manager: the interface answers the number lookups, the concrete
    // class stores the value.
    ZData::IDataParameterControl* control = Manager();
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (control == nullptr || manager == nullptr)
        return;
    ZDataSet* dataSet = ZDataMeasurement::GetDataSetByID(dataSetId);
    // The data set id is the id of the run or the trial itself, so the manager can turn it into a
    // row number.
    const uint number = IsByTrial() ? control->GetTrialNumber(dataSetId) : control->GetRunNumber(dataSetId);
    ZDataSet* hiddenTarget = IsByTrial() ? m_secondAggregate : m_firstAggregate;
    ZDataValue first;
    // Only the first point counts, as a parameter has one value per run or trial. An empty data
    // set and a failed read both leave read false and are told apart below.
    const bool read = dataSet != nullptr && dataSet->GetSampleCount() > 0 &&
                      dataSet->GetDependentValue(0, first) == ZDataResultCode::NoError;
    if (!read) {
        // There are points but the first could not be read. The stored value and the aggregate
        // rows stay as they were.
        if (dataSet != nullptr && dataSet->GetSampleCount() > 0)
            return;
        // From here the data set is missing or empty, so the old result has to go. A hidden
        // by-trial column blanks its own row in the second aggregate, and a hidden by-run column
        // changes nothing.
        if (IsHidden()) {
            if (IsByTrial())
                WriteAggregateRow(m_secondAggregate, number, QVariant());
        } else if (IsByTrial()) {
            // The stored value is cleared first, because the refill reads the parameters and would
            // otherwise bring the old value back.
            manager->SetParameterValue(dataSetId, GetEUID(), QVariant());
            RefillAggregates();
        } else if (dataSet != nullptr) {
            // For a visible by-run column only the shown row is blanked; the parameter value
            // itself is not touched here.
            WriteAggregateRow(m_firstAggregate, number, QVariant());
        }
        return;
    }
    // Stays invalid when the first value is neither imaginary nor present, and is then stored as
    // no value. An imaginary result becomes NaN, since a parameter holds a real number.
    QVariant value;
    if (first.IsImaginary())
        value = std::numeric_limits<double>::quiet_NaN();
    else if (first.IsPresent())
        value = first.GetStoredValue();
    // Result 0 means that the manager took the value. The refill must follow the store, because it
    // reads the parameters back.
    if (manager->SetParameterValue(dataSetId, GetEUID(), value) == 0) {
        RefillAggregates();
        if (IsByTrial() || number == 0)
            return;
        // The run's trial has a data set listing its runs, which is rewritten to include the new
        // value. Trial 0 means that the run belongs to no trial.
        const uint trial = control->GetTrialNumberForRun(static_cast<int>(number));
        if (trial != 0)
            UpdateTrialDataSet(control->GetTrialIDForTrialNumber(trial), trial);
        return;
    }
    // The manager did not take the value, so a refill would not show it. A hidden column writes
    // the row straight into its aggregate: run 5 with 2.5 lands at point 4 of the first one.
    if (IsHidden())
        WriteAggregateRow(hiddenTarget, number, value);
}

// ---- Data source and measurement ----

int ZDataParameterCalculationMeasurement::GetIndependentVariableType() const
{
    return IsByTrial() ? ParameterDataSets::ByTrialIndependentType : ParameterDataSets::ByRunIndependentType;
}

// The two aggregates have fixed answers of their own, whatever the source type; any other data set
// is indexed by its rows. No source id is given in any case, so sourceId comes back null.
int ZDataParameterCalculationMeasurement::GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid& sourceId) const
{
    sourceId = QUuid();
    if (dataSetId == FirstAggregateDataSetID)
        return ParameterDataSets::ByRunIndependentType;
    if (dataSetId == SecondAggregateDataSetID)
        return ParameterDataSets::ByTrialIndependentType;
    return RowIndexIndependent;
}

bool ZDataParameterCalculationMeasurement::SetHidden(bool hidden)
{
    const bool changed = hidden != IsHidden();
    ZCalculationMeasurement::SetHidden(hidden);
    SetVisible(!hidden);
    // The aggregates are deleted and made anew on a real change, so pointers to the old ones are
    // no longer valid after this call.
    if (changed)
        MakeAggregates();
    // Returns whether the column is now shown, not whether anything changed.
    return !hidden;
}

void ZDataParameterCalculationMeasurement::SetLongName(const QString& name)
{
    ZCalculationMeasurement::SetLongName(name);
    // The manager keeps its own copy of the name under the column's id, so both have to be set.
    if (ZData::IDataParameterControl* manager = Manager())
        manager->SetDataParameterName(GetEUID(), name);
}

QUuid ZDataParameterCalculationMeasurement::GetDataSetIDForDataGroup(int dataGroupType) const
{
    if (dataGroupType == AggregateGroupType)
        return FirstAggregateDataSetID;
    // A by-run column answers with its latest run. A by-trial column has no such row and gives a
    // null id.
    return IsByTrial() ? QUuid() : m_runInfos.GetLatestRowID();
}

QUuid ZDataParameterCalculationMeasurement::GetCurrentDataSetID() const
{
    return GetDataSetIDForDataGroup(GetDataGroup());
}

ZData::IDataRead* ZDataParameterCalculationMeasurement::GetDataRead(const QUuid& dataSetId)
{
    ZData::IDataRead* row =
        IsByTrial() ? m_trialInfos.GetDataReadByRowID(dataSetId) : m_runInfos.GetDataReadByRowID(dataSetId);
    // A row info comes first because it can exist for a run or trial that has no data set. The
    // aggregates have no info and are found through the base class.
    return row != nullptr ? row : ZCalculationMeasurement::GetDataRead(dataSetId);
}

ZData::IDataInfo* ZDataParameterCalculationMeasurement::GetDataSet(const QUuid& dataSetId)
{
    if (dataSetId != FirstAggregateDataSetID && dataSetId != SecondAggregateDataSetID) {
        // The two lookups return different pointer types, so one is cast to the shared interface
        // to give the conditional a single type.
        ZData::IDataInfo* row = IsByTrial() ? static_cast<ZData::IDataInfo*>(m_trialInfos.FindByTrialID(dataSetId))
                                            : m_runInfos.FindByRunID(dataSetId);
        if (row != nullptr)
            return row;
    }
    return ZCalculationMeasurement::GetDataSet(dataSetId);
}

ZData::IDataInfo* ZDataParameterCalculationMeasurement::FindDataSetByGroup(int dataGroupType, int dataGroupNumber)
{
    ZData::IDataInfo* row = m_runInfos.FindByGroup(dataGroupType, static_cast<uint>(dataGroupNumber));
    return row != nullptr ? row : ZCalculationMeasurement::FindDataSetByGroup(dataGroupType, dataGroupNumber);
}

int ZDataParameterCalculationMeasurement::GetDataSetCount(int filter) const
{
    // With the by-group bit a by-trial column counts its second aggregate as one, and a by-run
    // column counts the trials that have a data set.
    if ((filter & ByGroupFilter) != 0) {
        if (IsByTrial() && m_secondAggregate != nullptr)
            return 1;
        if (!IsByTrial())
            return static_cast<int>(ParameterDataSets::TrialIDsWithDataSet(*this).size());
    }
    return ZCalculationMeasurement::GetDataSetCount(filter);
}

ZDataAdapter* ZDataParameterCalculationMeasurement::CreateDataSetAdapter(const QUuid& dataSetId)
{
    // An id may name a row info without a data set behind it. Such an id gets null and not an
    // adapter.
    if (dataSetId != FirstAggregateDataSetID && dataSetId != SecondAggregateDataSetID &&
        GetDataSetByID(dataSetId) == nullptr)
        return nullptr;
    return ZCalculationMeasurement::CreateDataSetAdapter(dataSetId);
}

void ZDataParameterCalculationMeasurement::DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete)
{
    // The deletion notice refills the aggregates: one that is freed must be
    // forgotten first.
    if (!keepForUndelete) {
        if (m_firstAggregate != nullptr && m_firstAggregate->GetDataSetID() == dataSetId)
            m_firstAggregate = nullptr;
        if (m_secondAggregate != nullptr && m_secondAggregate->GetDataSetID() == dataSetId)
            m_secondAggregate = nullptr;
    }
    // Keeps a dropped info alive until the method returns, so it still exists while the deletion
    // is announced below.
    std::unique_ptr<ZRunParameterDataInfo> dropped;
    // With keepForUndelete the info stays with m_runInfos, where UndeleteDataSet finds it again.
    // Without it the info passes to this method and must be freed here.
    ZRunParameterDataInfo* info = m_runInfos.RemoveInfo(dataSetId, keepForUndelete);
    if (info != nullptr && !keepForUndelete)
        dropped.reset(info);
    // The base class deletes and announces real data sets, and also takes ids that have no info.
    // What is left is an info without a data set, which is announced by hand below.
    if (GetDataSetByID(dataSetId) != nullptr || info == nullptr) {
        ZCalculationMeasurement::DeleteDataSet(dataSetId, keepForUndelete);
        return;
    }
    // The record names data sets only; an info is announced by its id.
    ZData::ZDataSetDeletedEventArgs args(dataSetId, nullptr, keepForUndelete);
    RaiseDataSetDeleted(args);
}

void ZDataParameterCalculationMeasurement::UndeleteDataSet(const QUuid& dataSetId)
{
    // Noted before the base call, since only the difference between before and after shows whether
    // a data set came back.
    const bool hadDataSet = GetDataSetByID(dataSetId) != nullptr;
    ZCalculationMeasurement::UndeleteDataSet(dataSetId);
    const bool restored = !hadDataSet && GetDataSetByID(dataSetId) != nullptr;
    const ZData::IDataParameterControl* manager = Manager();
    const uint run = manager != nullptr ? manager->GetRunNumber(dataSetId) : 0;
    // Number 0 means that the id is not a run. A row that is already there needs no second info.
    if (run == 0 || m_runInfos.HasRow(run))
        return;
    // The info set aside by the deletion is used again if there is one, and a new one is made
    // otherwise. It goes into m_runInfos even when the data set's return has already been
    // announced.
    ZRunParameterDataInfo* info = m_runInfos.TakeDeletedInfo(run);
    if (info == nullptr) {
        info = new ZRunParameterDataInfo(this, dataSetId, run);
        m_runInfos.InsertInfo(run, info);
    }
    // A data set that came back has been announced already.
    if (restored)
        return;
    ZData::ZDataSetUndeletedEventArgs args(dataSetId, info);
    RaiseDataSetUndeleted(args);
}

void ZDataParameterCalculationMeasurement::SetRecordingState(const QUuid& dataSetId, int dataGroupType,
                                                             int dataGroupNumber, int state, double startValue,
                                                             bool startFlag, double endLimit, bool collecting)
{
    ZCalculationMeasurement::SetRecordingState(dataSetId, dataGroupType, dataGroupNumber, state, startValue,
                                               startFlag, endLimit, collecting);
    // While events are deferred the aggregates are left as they are.
    if (!AreEventsDeferred())
        RefillAggregates();
}

bool ZDataParameterCalculationMeasurement::UsesRunParameterList(ZData::IDataSource& input) const
{
    return IsByTrial() && input.IsHidden() && input.GetDataSourceType() == ByTrialType;
}

int ZDataParameterCalculationMeasurement::GetInputDataSetFilter(ZData::IDataSource& input) const
{
    const bool runKeyed = IsRunParameterSourceType(static_cast<quint32>(input.GetDataSourceType()));
    // A by-trial column asks for 0x10001 from an input keyed by runs, so that it gets that input's
    // groups by trial. All other combinations ask for 0x1, the plain rows.
    return IsByTrial() && runKeyed ? ByGroupFilter | RunFilter : RunFilter;
}

void ZDataParameterCalculationMeasurement::OnDataSetEventRaised(int kind)
{
    ZCalculationMeasurement::OnDataSetEventRaised(kind);
    const bool madeAndComputed = kind == ZPendingCreateAndComputeDataSetAction::RecordingBegun;
    // Relies on the event kinds from AddedEvent to UndeletedEvent being consecutive numbers.
    const bool inputsDataSet = kind >= AddedEvent && kind <= UndeletedEvent;
    // Changes to the column's own views stop here, which is the purpose of OwnChange.
    if (m_changingOwnDataSets || !(inputsDataSet || madeAndComputed))
        return;
    RefillAggregates();
    // Only a new data set can change which runs the current trial shows, so the other kinds end
    // with the refill.
    if (kind != AddedEvent && !madeAndComputed)
        return;
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    const ZData::IDataParameterControl* manager = Manager();
    const uint trial = repository != nullptr ? repository->GetCurrentTrialNumber() : 0;
    // Without a current trial there is no trial whose runs changed.
    if (trial == 0 || manager == nullptr)
        return;
    const QUuid trialID = manager->GetTrialIDForTrialNumber(trial);
    // The trial's data set is rewritten before the event, so that handlers read the new runs.
    UpdateTrialDataSet(trialID, trial);
    RaiseTrialEvent(TrialRunsChangedEvent, trialID, static_cast<int>(trial), nullptr, false);
}

void ZDataParameterCalculationMeasurement::GetDataSetsOfGroupType(QList<ZData::IDataInfo*>& dataSets, int filter)
{
    dataSets.clear();
    if ((filter & ByGroupFilter) != 0) {
        for (const QUuid& id : ParameterDataSets::TrialIDsWithDataSet(*this))
            dataSets.append(GetDataSetByID(id));
    } else if ((filter & RunFilter) != 0) {
        dataSets = RowInfos();
    }
}

QList<ZData::IDataInfo*> ZDataParameterCalculationMeasurement::RowInfos() const
{
    QList<ZData::IDataInfo*> infos;
    if (IsByTrial())
        m_trialInfos.GetInfos(infos);
    else
        m_runInfos.GetInfos(infos);
    return infos;
}

void ZDataParameterCalculationMeasurement::GetDataSetIDsOfGroupType(QList<QUuid>& ids, int filter) const
{
    ids.clear();
    if ((filter & ByGroupFilter) != 0) {
        if (!IsByTrial())
            ids = ParameterDataSets::TrialIDsWithDataSet(*this);
        else if (m_secondAggregate != nullptr)
            ids.append(m_secondAggregate->GetDataSetID());
    } else if ((filter & RunFilter) != 0) {
        // A hidden by-run column lists only runs that have a data set, while a visible one lists
        // every row info, with or without a data set.
        if (IsByTrial())
            m_trialInfos.GetRowIDs(ids);
        else if (IsHidden())
            ids = ParameterDataSets::RunIDsWithDataSet(*this);
        else
            m_runInfos.GetRowIDs(ids);
    }
}

ZData::IDataRead* ZDataParameterCalculationMeasurement::GetDataReadForDataGroup(int rowNumber)
{
    const uint number = static_cast<uint>(rowNumber);
    ZData::IDataInfo* info = IsByTrial() ? static_cast<ZData::IDataInfo*>(m_trialInfos.GetLiveInfo(number))
                                         : m_runInfos.GetLiveInfo(number);
    return info != nullptr ? info->GetDataRead() : ZCalculationMeasurement::GetDataReadForDataGroup(rowNumber);
}

bool ZDataParameterCalculationMeasurement::IsOwnView(const ZDataSet& dataSet) const
{
    const int type = dataSet.GetDataGroupType();
    // By-trial columns are excepted in the last test because their trial rows are computed results
    // and not views. DeleteAllDataSets therefore removes them there, but keeps the trial data sets
    // of a by-run column.
    return &dataSet == m_firstAggregate || &dataSet == m_secondAggregate ||
           type == ParameterAggregateOwner::AggregateGroupType || (!IsByTrial() && type == TrialGroupKind);
}

void ZDataParameterCalculationMeasurement::DeleteAllDataSets()
{
    // keys() returns a copy, so data sets can be deleted inside the loop.
    for (const QUuid& id : DataSets().keys()) {
        const ZDataSet* dataSet = GetDataSetByID(id);
        // The calculated column's own deletion: the run's info stays.
        if (dataSet != nullptr && !IsOwnView(*dataSet))
            ZCalculationMeasurement::DeleteDataSet(id, false);
    }
}

void ZDataParameterCalculationMeasurement::OnResettingCalculation()
{
    // A hidden column keeps its rows. For a visible one only the points go; the aggregate objects
    // and their ids remain for the next refill.
    if (IsHidden())
        return;
    for (ZDataSet* aggregate : {m_firstAggregate, m_secondAggregate}) {
        if (aggregate != nullptr)
            aggregate->DeleteAll();
    }
}

PlannedDataSetList ZDataParameterCalculationMeasurement::ListRunDataSets() const
{
    PlannedDataSetList list;
    for (const ZData::IDataInfo* info : RowInfos()) {
        // Row infos without a data set are left out, so the plan names only data sets that exist.
        if (GetDataSetByID(info->GetDataSetID()) != nullptr)
            list.append({info->GetDataSetID(), info->GetDataGroupType(), info->GetDataGroupNumber()});
    }
    return list;
}

void ZDataParameterCalculationMeasurement::OnInputTrialChanged(const QUuid& trialId, int trialNumber)
{
    ZCalculationMeasurement::OnInputTrialChanged(trialId, trialNumber);
    RefillAggregates();
}

void ZDataParameterCalculationMeasurement::OnInputTrialRemoved(const QUuid& trialId)
{
    ZCalculationMeasurement::OnInputTrialRemoved(trialId);
    // The refill follows the base class's handling, so it sees the state after the trial was
    // removed.
    RefillAggregates();
}

// ---- Trial face ----

ZData::ITrialInfo* ZDataParameterCalculationMeasurement::GetTrialInfo(const QUuid& trialID)
{
    return m_trialInfos.FindByTrialID(trialID);
}

void ZDataParameterCalculationMeasurement::GetTrialInfos(QList<ZData::ITrialInfo*>& infos)
{
    ParameterTrialInfos::AppendLiveInfos(m_trialInfos, infos);
}

void ZDataParameterCalculationMeasurement::RaiseTrialEvent(
    ZEvent<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>& event, const QUuid& trialID, int trialNumber,
    ZData::IDataInfo* info, bool flag)
{
    ParameterTrialInfos::Raise(*this, event, trialID, trialNumber, info, flag);
}

// ---- Parameter reference face ----

ZData::IDataInfo* ZDataParameterCalculationMeasurement::GetRunDataInfo(uint runNumber)
{
    return m_runInfos.GetLiveInfo(runNumber);
}

ZData::IDataInfo* ZDataParameterCalculationMeasurement::GetTrialDataInfo(uint trialNumber)
{
    return m_trialInfos.GetLiveInfo(trialNumber);
}

ZDataResultCode ZDataParameterCalculationMeasurement::GetRunValueText(uint rowNumber, QString& text)
{
    // On a by-trial column the row number is a trial number.
    if (IsByTrial())
        return GetTrialValueText(rowNumber, text);
    ZData::IDataParameterControl* manager = Manager();
    QVariant value;
    if (manager == nullptr)
        return AsText(1, value, text);
    return AsText(manager->GetRunParameterDisplayText(value, rowNumber, GetEUID()), value, text);
}

ZDataResultCode ZDataParameterCalculationMeasurement::GetRunValue(uint rowNumber, ZDataValue& value)
{
    return ParameterValueReads::RunValueAsNumber(*this, rowNumber, value);
}

ZDataResultCode ZDataParameterCalculationMeasurement::GetTrialValueText(uint trialNumber, QString& text)
{
    // A by-run column passes no manager, because it has no values by trial.
    return ParameterValueReads::TrialValueText(IsByTrial() ? Manager() : nullptr, trialNumber, GetEUID(), text);
}

ZDataResultCode ZDataParameterCalculationMeasurement::GetTrialValue(uint trialNumber, ZDataValue& value)
{
    return ParameterValueReads::TrialValueAsNumber(*this, trialNumber, value);
}

// ---- Subscriptions and handlers ----

void ZDataParameterCalculationMeasurement::Subscribe(bool subscribe)
{
    // Makes repeated calls harmless: LoadFromXml and the constructor both subscribe, and a second
    // call with the same argument must not add the handlers twice.
    if (subscribe == m_subscribed)
        return;
    m_subscribed = subscribe;
    if (ZData::IDataParameterControl* manager = Manager()) {
        SetSubscribed(manager->ZRunParameterValueChanged,
                      ValueDelegate(this, &ZDataParameterCalculationMeasurement::OnParameterValueChanged), subscribe);
        // Depends on the source type, which therefore must not change between subscribing and
        // unsubscribing, or this handler would be left behind.
        if (IsByTrial())
            SetSubscribed(manager->ZDataParameterValueChanged,
                          ValueDelegate(this, &ZDataParameterCalculationMeasurement::OnParameterValueChanged),
                          subscribe);
        SetSubscribed(manager->ZRunDeleted,
                      RowDelegate(this, &ZDataParameterCalculationMeasurement::OnRunRowDeleteChanged), subscribe);
        SetSubscribed(manager->ZRunUndeleted, RowDelegate(this, &ZDataParameterCalculationMeasurement::OnRunRowChanged),
                      subscribe);
    }
    if (ZData::IRepository* repository = ZData::IRepository::Instance()) {
        SetSubscribed(repository->TrialAdded,
                      TrialDelegate(this, &ZDataParameterCalculationMeasurement::OnTrialCreated), subscribe);
        SetSubscribed(repository->TrialDeleting,
                      TrialDelegate(this, &ZDataParameterCalculationMeasurement::OnTrialDeleteChanging), subscribe);
        SetSubscribed(repository->TrialDeleted,
                      TrialDelegate(this, &ZDataParameterCalculationMeasurement::OnTrialDeleteChanged), subscribe);
        SetSubscribed(repository->TrialRestored,
                      TrialDelegate(this, &ZDataParameterCalculationMeasurement::OnTrialRestored), subscribe);
        SetSubscribed(repository->TrialRowChanged,
                      TrialDelegate(this, &ZDataParameterCalculationMeasurement::OnTrialRowChanged), subscribe);
        SetSubscribed(repository->RunMovedToTrial,
                      MovedDelegate(this, &ZDataParameterCalculationMeasurement::OnRunMovedToTrial), subscribe);
    }
}

void ZDataParameterCalculationMeasurement::OnParameterValueChanged(ZData::IDataParameterControl&,
                                                                   ZData::ZDataParameterValueChangedEventArgs& args)
{
    if (args.parameterID != GetEUID())
        return;
    const uint row = static_cast<uint>(args.rowNumber);
    // An invalid old value means that the run has just received its first value, so it may not
    // have a row info yet. HasRow prevents a second info for the same run.
    if (!args.oldValue.isValid() && args.groupKind != TrialGroupKind && !m_runInfos.HasRow(row))
        m_runInfos.InsertInfo(row, new ZRunParameterDataInfo(this, args.rowID, row));
    // Tested after the insertion, because the info is needed even when no one listens.
    if (ZDataSetSingletonValueChanged.HandlerCount() == 0)
        return;
    if (args.groupKind == TrialGroupKind)
        m_trialInfos.NotifySingletonValueChanged(args.groupKind, row);
    else
        m_runInfos.NotifySingletonValueChanged(args.groupKind, row);
}

// Returns the trial number and puts its id in trialID. The trial's data set and the aggregates are
// up to date on return, so callers can raise their event straight away.
uint ZDataParameterCalculationMeasurement::RewriteTrialOfRunRow(const ZData::ZDataParameterRowChangedEventArgs& args,
                                                                QUuid& trialID)
{
    const uint trial = ParameterTrialInfos::TrialOfRunRow(args, trialID);
    UpdateTrialDataSet(trialID, trial);
    RefillAggregates();
    return trial;
}

void ZDataParameterCalculationMeasurement::OnRunRowDeleteChanged(ZData::IDataParameterControl&,
                                                                 ZData::ZDataParameterRowChangedEventArgs& args)
{
    if (IsByTrial()) {
        // A by-trial column has no data sets listing runs, so only its aggregates need refilling.
        RefillAggregates();
        return;
    }
    QUuid trialID;
    const uint trial = RewriteTrialOfRunRow(args, trialID);
    // No event goes out for a run without a trial.
    if (trial != 0)
        RaiseTrialEvent(TrialRunDeleteChangedEvent, trialID, static_cast<int>(trial), nullptr, true);
}

void ZDataParameterCalculationMeasurement::OnRunRowChanged(ZData::IDataParameterControl&,
                                                           ZData::ZDataParameterRowChangedEventArgs& args)
{
    if (IsByTrial()) {
        RefillAggregates();
        return;
    }
    QUuid trialID;
    const uint trial = RewriteTrialOfRunRow(args, trialID);
    RaiseTrialEvent(TrialRunsChangedEvent, trialID, static_cast<int>(trial), nullptr, false);
}

void ZDataParameterCalculationMeasurement::OnTrialRowChanged(ZData::IRepository&, ZData::TrialEventArgs& args)
{
    const uint number = static_cast<uint>(args.trialNumber);
    if (!IsByTrial()) {
        UpdateTrialDataSet(args.trialId, number);
        RaiseTrialEvent(TrialRowChangedEvent, args.trialId, args.trialNumber, nullptr, args.flag);
        return;
    }
    if (number == 0)
        return;
    // The info may not exist yet when a row changes, so it is made on demand and passed along with
    // the event.
    ZTrialParameterTrialInfo* info = ParameterTrialInfos::FindOrMakeInfo(*this, m_trialInfos, args.trialId, number);
    RaiseTrialEvent(TrialRowChangedEvent, args.trialId, args.trialNumber, info, args.flag);
}

void ZDataParameterCalculationMeasurement::OnTrialCreated(ZData::IRepository&, ZData::TrialEventArgs& args)
{
    const uint number = static_cast<uint>(args.trialNumber);
    if (!IsByTrial()) {
        UpdateTrialDataSet(args.trialId, number);
        RaiseTrialEvent(TrialCreatedEvent, args.trialId, args.trialNumber, args.trialInfo, args.flag);
        return;
    }
    ParameterTrialInfos::AddTrial(*this, *this, m_trialInfos, args);
}

void ZDataParameterCalculationMeasurement::OnTrialDeleteChanging(ZData::IRepository&, ZData::TrialEventArgs& args)
{
    if (!IsByTrial()) {
        RaiseTrialEvent(TrialDeleteChangingEvent, args.trialId, args.trialNumber, args.trialInfo, args.flag);
        return;
    }
    ParameterTrialInfos::AnnounceDeleting(*this, m_trialInfos, args);
}

void ZDataParameterCalculationMeasurement::OnTrialDeleteChanged(ZData::IRepository&, ZData::TrialEventArgs& args)
{
    if (!IsByTrial()) {
        // Both views are brought up to date before the event, so that handlers do not read the
        // deleted trial's old rows.
        UpdateTrialDataSet(args.trialId, static_cast<uint>(args.trialNumber));
        RefillAggregates();
        RaiseTrialEvent(TrialDeleteChangedEvent, args.trialId, args.trialNumber, nullptr, args.flag);
        return;
    }
    ParameterTrialInfos::RemoveTrial(*this, m_trialInfos, args);
}

void ZDataParameterCalculationMeasurement::OnTrialRestored(ZData::IRepository&, ZData::TrialEventArgs& args)
{
    const uint number = static_cast<uint>(args.trialNumber);
    if (!IsByTrial()) {
        UpdateTrialDataSet(args.trialId, number);
        RefillAggregates();
        RaiseTrialEvent(TrialDeleteChangedEvent, args.trialId, args.trialNumber, nullptr, false);
        return;
    }
    // Prefers the info set aside when the trial was deleted. A new one is made only if the trial
    // has no row; if it has one and nothing was set aside, the method ends without an event.
    ZTrialParameterTrialInfo* info = m_trialInfos.TakeDeletedInfo(number);
    if (info == nullptr && !m_trialInfos.HasRow(number))
        info = new ZTrialParameterTrialInfo(this, args.trialId, number);
    if (info == nullptr)
        return;
    m_trialInfos.InsertInfo(number, info);
    // A restore uses the same event as a deletion, with the flag false.
    RaiseTrialEvent(TrialDeleteChangedEvent, args.trialId, args.trialNumber, info, false);
}

void ZDataParameterCalculationMeasurement::OnRunMovedToTrial(ZData::IRepository&, ZData::ZRunMovedToTrialEventArgs& args)
{
    RefillAggregates();
    if (IsByTrial())
        return;
    const ZData::IDataParameterControl* manager = Manager();
    if (manager == nullptr)
        return;
    // Both trials change, one losing the run and the other gaining it. Number 0, for a run that
    // was in no trial, is ignored by UpdateTrialDataSet.
    for (int trial : {args.previousTrialNumber, args.trialNumber}) {
        const uint number = static_cast<uint>(trial);
        UpdateTrialDataSet(manager->GetTrialIDForTrialNumber(number), number);
    }
}

// ---- Persistence ----

void ZDataParameterCalculationMeasurement::SaveToXml(QDomElement& element) const
{
    // Calls ZDataSource directly and so passes over the save of ZCalculationMeasurement; the
    // attributes this column needs are written below.
    ZDataSource::SaveToXml(element);
    element.setAttribute(Names::DataGroup, QString::number(GetDataGroup()));
    element.setAttribute(Names::SourceType, QString::number(m_sourceType));
    // The base class is named on purpose: this class's override gives a constant derived from the
    // source type, while loading passes the saved number to SetMeasurementIndVarType.
    const int independentType = ZCalculationMeasurement::GetIndependentVariableType();
    element.setAttribute(Names::IndependentType, QString::number(independentType));
    if (IsByTrial())
        m_trialInfos.SaveToXml(element);
    else
        m_runInfos.SaveToXml(element);
    SaveAggregates(element);
}

bool ZDataParameterCalculationMeasurement::LoadFromXml(const QDomElement& element)
{
    if (!ZDataSource::LoadFromXml(element))
        return false;
    SetDataGroup(element.attribute(Names::DataGroup).toInt());
    // Read before the steps below, as SyncInfos, MakeAggregates and Subscribe all branch on it. A
    // missing attribute reads as 0, and anything other than ByTrialType gives a by-run column.
    m_sourceType = element.attribute(Names::SourceType).toInt() == ByTrialType ? ByTrialType : ByRunType;
    SetMeasurementIndVarType(element.attribute(Names::IndependentType).toInt());
    SetVisible(true);
    SyncInfos();
    if (IsByTrial())
        m_trialInfos.LoadFromXml(element);
    else
        m_runInfos.LoadFromXml(element);
    MakeAggregates();
    Subscribe(true);
    SyncTrialDataSets();
    // Comes after MakeAggregates, which replaces both aggregates and would discard anything loaded
    // into them earlier.
    LoadAggregates(element);
    return true;
}

/*
 * Keeps the output data sets of a calculated column in line with the data sets of its inputs and
 * gives them a bundle and a thread that do the computing. Work comes in from attaching a formula,
 * from recording and from association events, and ends either in one more data set or in a replan
 * that walks existing against planned ones. Outside the range paths the order is fixed: wire the
 * calculation, make or revive the data set, then start. m_dependencies, m_inputs and the map of
 * calculations are shared by these steps. Range formulas instead keep a single data set, prepared
 * before anything is started.
 */
#include "data/calculated/ZCalculationMeasurement.h"

#include "data/calculated/BundleDescriptionText.h"
#include "data/calculated/CalculationInputLookup.h"

#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/calculated/ICalculationSourceProvider.h"
#include "data/calculated/ZCalculationThread.h"
#include "data/calculated/ZPendingCreateAndComputeDataSetAction.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/independent/ZDataAssociation.h"
#include "data/measurements/single/ZEvaluationCache.h"
#include "data/repository/BundleTimeSyncs.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZIndexCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/storage/ZModelRangeCache.h"
#include "data/values/DataSourceTypes.h"

#include <algorithm>
#include <limits>

namespace {

using namespace CalculationInputLookup;

// Takes the place of m_alignmentMode in a bundle when the column is row-indexed.
constexpr int DataSetsAlignByRows = 1;
// Walking the existing and the planned data sets: an exhausted list sorts
// after every group type.
constexpr int ExhaustedGroupType = 0xFFFF;
constexpr double StorageEpsilon = 1e-9;
constexpr int NumericValues = 1;

// Group type decides first, then group number: type 1 number 9 comes before type 2 number 1. Ids
// play no part, so two entries of equal type and number count as the same place. SyncDataSets
// needs both of its lists in this order.
bool ComesBefore(const PlannedDataSet& a, const PlannedDataSet& b)
{
    return a.groupType != b.groupType ? a.groupType < b.groupType : a.groupNumber < b.groupNumber;
}

}  // namespace

// ---- The current data set ----

QUuid ZCalculationMeasurement::GetCurrentDataSetID() const
{
    // The remembered id counts only while its data set can still be found; otherwise the base
    // class chooses. A stale id therefore does no harm here.
    if (!m_currentDataSetId.isNull() && GetDataSetByID(m_currentDataSetId) != nullptr)
        return m_currentDataSetId;
    return ZDataMeasurementFace<ZDataMeasurement, ZData::ICalculationMeasurement>::GetCurrentDataSetID();
}

// Stores the id unchecked, because GetCurrentDataSetID tests it on reading.
void ZCalculationMeasurement::MakeCurrent(const QUuid& dataSetId)
{
    m_currentDataSetId = dataSetId;
}

// The map is keyed by group number and iterates in ascending order, so the list comes out sorted
// the way the walk in SyncDataSets expects. A number can appear only once.
PlannedDataSetList ZCalculationMeasurement::ListRunDataSets() const
{
    QMap<int, QUuid> numbers;
    BuildGroupNumberMap(numbers, RunGroup, AllDataSetsFilter);
    PlannedDataSetList list;
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        list.append({it.value(), RunGroup, it.key()});
    return list;
}

// True while updates are suspended, the column follows the runs and the asked id is the current,
// live data set. An id that has no data set yet gives false. Callers pass the answer on as the
// synchronous flag of CreateDataSetCalculation.
bool ZCalculationMeasurement::IsRecordingDataSet(const QUuid& dataSetId) const
{
    if (!m_updateSuspended || !m_dataSetsTrackRuns)
        return false;
    const QUuid current = GetCurrentDataSetID();
    ZDataSet* dataSet = GetDataSetByID(current);
    return dataSet != nullptr && dataSet->IsLive() && current == dataSetId;
}

// ---- Storages ----

void ZCalculationMeasurement::MakeDataSetStorages(const QUuid& dataSetId, unsigned capacity,
                                                  IDataStorage*& dependent, IDataStorage*& independent)
{
    // Both results start as null, so a caller can tell that nothing was made when there is no
    // repository. The caller owns what is returned and must hand it to a data set or delete it.
    dependent = nullptr;
    independent = nullptr;
    ZData::IRepository* repository = Repository();
    if (repository == nullptr)
        return;
    dependent = repository->CreateDataCache(NumericValues, capacity, StorageEpsilon, true, false);
    // A formula that yields a single value is treated as row-indexed whatever its independent
    // variable type says. RefreshDataSetStorages repeats this test, and the two must stay equal or
    // a refresh would judge storages by another rule than the one that made them.
    const bool rowIndexed = m_expression != nullptr && (m_expression->IsSingleValue() ||
                                                        m_expression->GetIndependentVariableType() == RowIndexIndependent);
    // The independent storage is the leanest that fits: an index for rows, an interval when the
    // data set has a usable sample period, and stored values of the same capacity as the dependent
    // ones otherwise.
    double interval = 0.0;
    if (rowIndexed)
        independent = repository->CreateIndexCache();
    else if (GetUsableSamplePeriod(dataSetId, interval))
        independent = repository->CreateIntervalCache(interval);
    else
        independent = repository->CreateDataCache(NumericValues, capacity, StorageEpsilon, true, false);
}

// Swaps the storages of an existing data set when the kind or spacing of its independent values no
// longer fits the formula and inputs. If they still fit, it returns early and the data set is left
// untouched.
void ZCalculationMeasurement::RefreshDataSetStorages(ZDataSet& dataSet, unsigned capacity)
{
    const bool rowIndexed = m_expression != nullptr && (m_expression->IsSingleValue() ||
                                                        m_expression->GetIndependentVariableType() == RowIndexIndependent);
    if (rowIndexed && dataSet.GetIndependentVariableType() == RowIndexIndependent)
        return;
    if (!rowIndexed) {
        // Storages change only when the live interval and the present
        // interval storage no longer agree.
        double interval = 0.0;
        // With a usable period of 0.1 and a stored interval of 0.1 nothing changes; a period of
        // 0.2 leads to new storages, and so does a period that appears or vanishes. When neither
        // side has an interval, the comparison of values is skipped, since the local interval then
        // means nothing. The comparison is exact, without tolerance.
        const bool usable = GetUsableSamplePeriod(dataSet.GetDataSetID(), interval);
        const bool hasInterval = dataSet.HasUniformIndependentInterval();
        if (usable == hasInterval && (!usable || interval == dataSet.GetIndependentInterval()))
            return;
        // The caller's capacity is honoured only when the data set turns row-indexed.
        capacity = 0;
    }
    IDataStorage* dependent = nullptr;
    IDataStorage* independent = nullptr;
    MakeDataSetStorages(dataSet.GetDataSetID(), capacity, dependent, independent);
    // The dependent storage goes first here, whereas the ZDataSet constructor takes the
    // independent one first. Both pointers have the same base type, so the compiler would not
    // notice a swap.
    dataSet.ReplaceStorages(std::unique_ptr<IDataStorage>(dependent), std::unique_ptr<IDataStorage>(independent));
}

// ---- Making, finding and deleting output data sets ----

void ZCalculationMeasurement::CreateOutputDataSet(const QUuid& dataSetId, int groupNumber, int groupType,
                                                  unsigned capacity, bool nameFromInput)
{
    // A run with user-entered input that already has its data set is only made current; its values
    // and storages stay as they are.
    if (groupType == RunGroup && m_inputs.runUserEnteredInput && GetDataSetByID(dataSetId) != nullptr) {
        MakeCurrent(dataSetId);
        return;
    }
    IDataStorage* dependent = nullptr;
    IDataStorage* independent = nullptr;
    MakeDataSetStorages(dataSetId, capacity, dependent, independent);
    // A data set needs both storages. If either is missing, the other is freed, nothing is added
    // and the current data set does not change; deleting a null pointer has no effect.
    if (dependent == nullptr || independent == nullptr) {
        delete dependent;
        delete independent;
        return;
    }
    auto* dataSet = new ZDataSet(dataSetId, groupNumber, groupType, true, m_measurementIndVarType, independent,
                                 dependent, this);
    // Naming comes before adding, so the data set enters the column with its name already set.
    if (nameFromInput)
        NameOutputDataSet(*dataSet);
    AddDataSetInternal(dataSet);
    SubscribeDataSet(dataSetId, true);
    // The former current data set must be looked up before MakeCurrent replaces the id. The lookup
    // can already yield the new data set, through the base class, hence the test against it.
    ZDataSet* previous = GetDataSetByID(GetCurrentDataSetID());
    if (previous != nullptr && previous != dataSet && previous->IsCalculationBusy())
        previous->SetCalculationBusy(false);
    MakeCurrent(dataSetId);
    // If this id is the one under replay and a timer exists, the timer has to be attached to the
    // newly made data set.
    if (dataSetId == GetReplayDataSetID() && GetReplayTimer() != nullptr)
        AttachReplayTimer(dataSetId, GetReplayTimer());
}

// Does nothing for an id that is not among the deleted data sets. The second lookup makes sure
// that the subscription is made only if the data set really came back.
void ZCalculationMeasurement::UndeleteAndWatchDataSet(const QUuid& dataSetId)
{
    if (GetDeletedDataSet(dataSetId) == nullptr)
        return;
    UndeleteDataSet(dataSetId);
    if (GetDataSetByID(dataSetId) != nullptr)
        SubscribeDataSet(dataSetId, true);
}

// Tries three sources in turn: a present data set, a deleted one that can be revived, and a new
// one. The flag existed is also true for a revived data set; callers then refresh its storages,
// which a new one does not need as it was just given fitting ones. The return value equals
// existed.
bool ZCalculationMeasurement::EnsureOutputDataSet(const PlannedDataSet& plan, bool& existed)
{
    existed = GetDataSetByID(plan.id) != nullptr;
    if (!existed) {
        UndeleteAndWatchDataSet(plan.id);
        existed = GetDataSetByID(plan.id) != nullptr;
    }
    if (existed) {
        MakeCurrent(plan.id);
        return true;
    }
    CreateOutputDataSet(plan.id, plan.groupNumber, plan.groupType, 0, true);
    return false;
}

// The current id is forgotten before the deletion, so code that asks for the current data set
// meanwhile gets the base class's choice and not the one that is going. An unknown id is ignored.
void ZCalculationMeasurement::DeleteOutputDataSet(const QUuid& dataSetId, bool keep)
{
    if (GetDataSetByID(dataSetId) == nullptr)
        return;
    if (m_currentDataSetId == dataSetId)
        m_currentDataSetId = QUuid();
    DeleteDataSet(dataSetId, keep);
}

// Runs are left unnamed here. Other data sets take the name of the data set that the master input
// supplies; if there is no master dependency, the name is emptied unless the column's own group is
// runs. A master whose source or data set cannot be found leaves the name as it was.
void ZCalculationMeasurement::NameOutputDataSet(ZDataSet& dataSet)
{
    if (dataSet.GetDataGroupType() == RunGroup)
        return;
    const int master = m_inputs.masterDependency;
    if (master >= 0 && master < static_cast<int>(m_dependencies.size())) {
        const CalcInput& input = m_dependencies[static_cast<std::size_t>(master)];
        ZData::IDataMeasurement* source = InputMeasurement(input);
        if (source == nullptr)
            return;
        // The chained lookups give a null id both when the output has no pairing and when the
        // pairing lacks the master. The output's own id is then tried, and after that the source's
        // data set of the same group type and number.
        QUuid read = m_inputs.inputDataSets.value(dataSet.GetDataSetID()).value(master);
        if (read.isNull())
            read = dataSet.GetDataSetID();
        ZData::IDataInfo* named = source->GetDataSet(read);
        if (named == nullptr)
            named = source->FindDataSetByGroup(dataSet.GetDataGroupType(), dataSet.GetDataGroupNumber());
        if (named != nullptr)
            dataSet.SetName(named->GetName());
        return;
    }
    if (GetDataGroup() != RunGroup)
        dataSet.SetName(QString());
}

// ---- Wiring ----

QUuid ZCalculationMeasurement::InputDataSetFor(const QUuid& outputId, std::size_t dependency, int groupNumber)
{
    // Chooses which data set of one input feeds an output, from the most specific rule to the most
    // general: a fixed data set, then a recorded pairing, then the input's data set that has the
    // same id as the output.
    const CalcInput& input = m_dependencies[dependency];
    const int i = static_cast<int>(dependency);
    const QUuid fixed = FixedInputDataSet(dependency);
    if (!fixed.isNull())
        return fixed;
    if (m_inputs.userEnteredInputsOnly) {
        // With user-entered inputs only, a recorded pairing is final even if its entry for this
        // input is null, and the result is then null. PairUserEnteredInput is asked only when the
        // output has no pairing at all.
        if (m_inputs.inputDataSets.contains(outputId))
            return m_inputs.inputDataSets.value(outputId).value(i);
        return PairUserEnteredInput(input.sourceId, outputId, groupNumber, false, i);
    }
    if (m_inputs.mixedUserEnteredInputs) {
        // In the mixed case a null entry is not final: it falls through to the output's own id.
        const QUuid paired = m_inputs.inputDataSets.value(outputId).value(i);
        if (!paired.isNull())
            return paired;
    }
    return outputId;
}

// Appends to the text without clearing it. Calculations without a bundle are skipped, and if none
// has one the text stays unchanged.
void ZCalculationMeasurement::DumpFirstBundle(QString& text)
{
    for (const auto& [id, calculation] : m_dataSetCalculations) {
        if (calculation.bundle == nullptr)
            continue;
        BundleDescriptionText description;
        calculation.bundle->DescribeBundle(description, -1);
        text += description.Text();
        return;
    }
}

// Builds the bundle for one output data set, adds the matching data set of each input and stores
// bundle and thread under the output's id. The output data set need not exist yet; callers that
// create it afterwards pass startNow as false and start the calculation themselves. False means
// that no bundle could be made, in which case a former calculation is still in place, because it
// is removed only after that check.
bool ZCalculationMeasurement::CreateDataSetCalculation(const QUuid& dataSetId, int groupNumber, bool startNow,
                                                       bool synchronous)
{
    ZData::IRepository* repository = Repository();
    ZData::IDataBundle* bundle = repository != nullptr ? repository->CreateBundlenD(this) : nullptr;
    if (bundle == nullptr)
        return false;
    // A data set wired again lets go of its former calculation first: its
    // worker must have ended before its bundle goes.
    RemoveDataSetCalculation(dataSetId);
    bool tracks = false;
    const bool userEntered = RestsOnUserEnteredData(true, true, tracks);
    bundle->SetUserEnteredMode(userEntered);
    if (userEntered) {
        bundle->SetUserEnteredTimeOption(true);
        bundle->SetUserEnteredRowCount(1);
    }
    // The output's own id stands in for the master until the loop finds that the master dependency
    // reads another data set. The time input below is rebound to the final value, so the loop has
    // to run first.
    QUuid masterDataSet = dataSetId;
    const ZDataToken timeToken = repository->GetMasterTimeToken();

    // The column follows its inputs' data sets itself (associations and
    // planning), so the bundle's inputs must not react to them as well.
    bundle->DetachAllInputs();
    bundle->SetRefreshMode(1);
    bundle->SetAlignmentMode(m_rowIndexed ? DataSetsAlignByRows : m_alignmentMode);
    bundle->SetGenericTokenMode(0);
    bundle->SetRefreshOverride(true);
    bundle->SetUpdatePending();
    // All inputs are added between BeginUpdate and EndUpdate, so the bundle is put together as one
    // change.
    bundle->BeginUpdate();
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        CalcInput& input = m_dependencies[i];
        // A dependency with this mark takes no place in the bundle, so the loop counter and the
        // bundle's input index can differ. What AddInput returns is therefore kept in inputIndex.
        // m_dependencies is shared by all data sets, so each wiring writes these indices again.
        if (input.inputIndex == NotABundleInput)
            continue;
        const QUuid read = InputDataSetFor(dataSetId, i, groupNumber);
        if (!read.isNull() && static_cast<int>(i) == m_inputs.masterDependency)
            masterDataSet = read;
        const int index = bundle->AddInput(repository->GetDataSetToken(input.sourceId, read));
        input.inputIndex = index;
        bundle->UnlockInput(index);
        // A unit of -1 means that the input has no display unit to set.
        if (input.unit != -1)
            bundle->SetInputDisplayUnit(index, input.unit);
        if (IsTimeColumn(input.sourceId))
            AddAssociation(bundle->GetInputToken(index).GetEUID(), read);
    }
    // Has to follow the loop, because the formula takes over the input indices that the loop has
    // just stored.
    if (m_expression != nullptr)
        m_expression->SetDependencyInputIndices(m_dependencies);
    // The independent variable is added after the dependencies as an input of its own, built from
    // the master time token and pointed at the data set that the master reads.
    if (m_inputs.independentDependency != -1) {
        const int index = bundle->AddInput(timeToken);
        m_inputs.independentInput = index;
        bundle->RebindInput(index, masterDataSet);
        bundle->UnlockInput(index);
        AddAssociation(timeToken.GetEUID(), masterDataSet);
    }
    // Applies when the formula has dependencies but none of them, nor the time, became a bundle
    // input.
    if (!m_dependencies.empty() && bundle->GetInputCount() == 0)
        synchronous = true;
    bundle->EndUpdate(false);

    // From here the map entry owns the bundle. Start comes last, after the thread, the sample
    // period and the bundle subscription are in place.
    DataSetCalculation& calculation = m_dataSetCalculations[dataSetId];
    calculation.bundle.reset(bundle);
    calculation.repositoryBundle = true;
    calculation.thread = std::make_unique<ZCalculationThread>(synchronous, this);
    calculation.indVarKind = IndVarKindOf(dataSetId, true);
    if (const BundleTimeSync* sync = BundleTimeSyncs::Find(bundle))
        calculation.samplePeriod = sync->samplePeriod;
    SubscribeBundle(*bundle, true);
    if (startNow)
        StartDataSetCalculation(bundle, dataSetId);
    return true;
}

// An unknown id is ignored, which lets CreateDataSetCalculation call this for a data set wired for
// the first time. The bundle is marked as pending before the release begins.
void ZCalculationMeasurement::RemoveDataSetCalculation(const QUuid& dataSetId)
{
    const auto found = m_dataSetCalculations.find(dataSetId);
    if (found == m_dataSetCalculations.end())
        return;
    if (found->second.bundle)
        found->second.bundle->SetUpdatePending();
    ReleaseCalculation(dataSetId);
}

void ZCalculationMeasurement::RemoveAllDataSetCalculations()
{
    // Takes the first entry anew in each round instead of holding an iterator across the release.
    // The loop relies on ReleaseCalculation taking the entry out of the map; if one stayed, it
    // would not end.
    while (!m_dataSetCalculations.empty())
        ReleaseCalculation(m_dataSetCalculations.begin()->first);
}

// ---- Bringing the data sets in line with the plan ----

void ZCalculationMeasurement::SyncDataSets(bool keepDeleted, bool keepEdited)
{
    // Walks two lists sorted by ComesBefore side by side. With existing runs 1, 2, 4 and planned
    // runs 2, 3: run 1 is marked for deletion, 2 is wired again, 3 is created, and 4, met after
    // the plan has ended, is marked too. The deletions then go 4 before 1.
    const PlannedDataSetList existing = ListRunDataSets();
    // A copy is sorted, so m_inputs.plannedDataSets keeps the planner's order.
    PlannedDataSetList plan = m_inputs.plannedDataSets;
    std::stable_sort(plan.begin(), plan.end(), ComesBefore);

    // Follows the planner's order, not the sorted one. EnsureOutputDataSet makes each data set
    // current in turn, so the last entry handled normally ends up as the current one.
    if (existing.isEmpty()) {
        for (const PlannedDataSet& entry : std::as_const(m_inputs.plannedDataSets)) {
            if (CreateDataSetCalculation(entry.id, entry.groupNumber, false, IsRecordingDataSet(entry.id))) {
                bool existed = false;
                EnsureOutputDataSet(entry, existed);
                // A data set can have existed even here, since EnsureOutputDataSet may revive a
                // deleted one, and its old storages may no longer fit.
                if (existed)
                    RefreshDataSetStorages(*GetDataSetByID(entry.id), 0);
                StartDataSetCalculation(GetDataSetBundle(entry.id), entry.id);
            }
        }
        return;
    }
    if (plan.isEmpty()) {
        // Goes from the last to the first, and ends each calculation before the data set that it
        // fills is deleted.
        for (auto it = existing.crbegin(); it != existing.crend(); ++it) {
            RemoveDataSetCalculation(it->id);
            DeleteOutputDataSet(it->id, keepDeleted);
        }
        return;
    }

    // Stands in for whichever list has run out. As it sorts last, the rest of the other list is
    // still worked off by the same comparisons.
    const PlannedDataSet exhausted{QUuid(), ExhaustedGroupType, 0};
    QVector<QUuid> toDelete;
    int e = 0;
    int p = 0;
    while (e < existing.size() || p < plan.size()) {
        const PlannedDataSet& have = e < existing.size() ? existing[e] : exhausted;
        const PlannedDataSet& want = p < plan.size() ? plan[p] : exhausted;
        if (have.groupType == want.groupType && have.groupNumber == want.groupNumber) {
            const int type = m_calcDataTypes.value(have.id, Computed);
            // Values are kept only if the caller asks for it and the data set is recorded as
            // something other than Computed; a data set without a record counts as Computed. A
            // kept data set is still wired below, but it is neither emptied nor started.
            const bool recompute = !(keepEdited && m_calcDataTypes.contains(have.id) && type != Computed);
            ZDataSet* dataSet = GetDataSetByID(have.id);
            if (recompute) {
                dataSet->DeleteAll();
                m_calcDataTypes.remove(have.id);
            }
            // Dropping the subscription before making it again prevents a second one on a data set
            // that is already watched.
            SubscribeDataSet(have.id, false);
            SubscribeDataSet(have.id, true);
            const bool wired = CreateDataSetCalculation(have.id, have.groupNumber, false,
                                                        have.id == GetCurrentDataSetID() && dataSet->IsLive());
            if (recompute && wired) {
                RefreshDataSetStorages(*dataSet, 0);
                StartDataSetCalculation(GetDataSetBundle(have.id), have.id);
            }
            if (recompute && have.groupType != RunGroup && m_inputs.inputDataSets.contains(have.id))
                NameOutputDataSet(*dataSet);
            ++e;
            ++p;
        } else if (ComesBefore(have, want)) {
            // A data set outside the plan is deleted only if its values were computed; others
            // stay. Deletion waits until the walk is over.
            if (m_calcDataTypes.value(have.id, Computed) == Computed)
                toDelete.append(have.id);
            ++e;
        } else {
            // Planned but not present. If wiring fails, no data set is made for this entry and the
            // walk goes on.
            if (CreateDataSetCalculation(want.id, want.groupNumber, false, IsRecordingDataSet(want.id))) {
                bool existed = false;
                EnsureOutputDataSet(want, existed);
                ZDataSet* dataSet = GetDataSetByID(want.id);
                if (existed && dataSet != nullptr)
                    RefreshDataSetStorages(*dataSet, 0);
                StartDataSetCalculation(GetDataSetBundle(want.id), want.id);
                if (existed && dataSet != nullptr && want.groupType != RunGroup &&
                    m_inputs.inputDataSets.contains(want.id))
                    NameOutputDataSet(*dataSet);
            }
            ++p;
        }
    }
    for (auto it = toDelete.crbegin(); it != toDelete.crend(); ++it) {
        RemoveDataSetCalculation(*it);
        DeleteOutputDataSet(*it, keepDeleted);
    }
}

// Drops all calculations and plans anew. A plain formula is planned and synchronised, unless an
// external source feeds the column. A range with step and bounds goes to ApplyReferencedRange. A
// range that lacks a step or is unbounded gets nothing here, as ApplyExpression handles that form
// through ApplyModelRange.
void ZCalculationMeasurement::ReplanDataSets()
{
    // Read first because the steps below can change the flag; ApplyReferencedRange, for one,
    // clears it. The event is raised only if the value differs at the end.
    const bool tracked = m_dataSetsTrackRuns;
    if (!m_dataSetCalculations.empty())
        RemoveAllDataSetCalculations();
    m_inputs.plannedDataSets.clear();
    bool withoutStep = false;
    bool unbounded = false;
    const bool range = m_expression != nullptr && m_expression->GetReferencedRangeForm(withoutStep, unbounded);
    ICalculationSourceProvider* provider = GetSourceProvider();
    if (!range && (provider == nullptr || !provider->IsExternalSource(GetEUID()))) {
        PlanDataSets(false);
        // Deleted data sets are to be kept, while edited ones are not spared from being computed
        // again.
        SyncDataSets(true, false);
    } else if (range && !withoutStep && !unbounded) {
        ApplyReferencedRange();
    }
    if (tracked != m_dataSetsTrackRuns) {
        ZData::ZDataSetsTrackRunsChangedEventArgs args(m_dataSetsTrackRuns);
        RaiseDataSetsTrackRunsChanged(args);
    }
}

// ---- Range calculations ----

bool ZCalculationMeasurement::PrepareRangeDataSet(const QUuid& dataSetId, IDataStorage* independent,
                                                  IDataStorage* dependent)
{
    // Ownership is taken before any check, so both storages are freed on each path that does not
    // pass them on. Callers have nothing to clean up, even when the result is false.
    std::unique_ptr<IDataStorage> ownIndependent(independent);
    std::unique_ptr<IDataStorage> ownDependent(dependent);
    if (dataSetId.isNull()) {
        ResetCalculation();
        return false;
    }
    // A range column holds a single data set, so the others go. keys() returns a separate list of
    // ids, which allows deleting inside the loop.
    for (const QUuid& id : DataSets().keys()) {
        if (id != dataSetId)
            DeleteOutputDataSet(id, false);
    }
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    // Reviving a deleted data set is preferred to making a new one under the same id.
    if (dataSet == nullptr) {
        UndeleteAndWatchDataSet(dataSetId);
        dataSet = GetDataSetByID(dataSetId);
    }
    if (dataSet == nullptr) {
        auto* made = new ZDataSet(dataSetId, 1, GetDataGroup(), true, m_measurementIndVarType,
                                  ownIndependent.release(), ownDependent.release(), this);
        if (GetDataGroup() == RangeGroup)
            made->SetName(Repository() != nullptr ? Repository()->GetColumnTexts().model : QString());
        AddDataSetInternal(made);
        SubscribeDataSet(dataSetId, true);
        MakeCurrent(dataSetId);
        return true;
    }
    // A data set that is already there is emptied and given the new storages, so no values of the
    // former range remain. The busy mark is cleared, as no calculation has been started yet at
    // this point.
    MakeCurrent(dataSetId);
    dataSet->DeleteAll();
    dataSet->ReplaceStorages(std::move(ownDependent), std::move(ownIndependent));
    dataSet->SetCalculationBusy(false);
    return true;
}

// Handles a range with step and bounds over one referenced column. It needs exactly one dependency
// and one definite data set of it; with several candidates and none fixed in the formula, no
// calculation is made.
void ZCalculationMeasurement::ApplyReferencedRange()
{
    ZData::IRepository* repository = Repository();
    if (m_expression == nullptr || repository == nullptr)
        return;
    SetDataGroup(RangeGroup);
    m_dependencies.clear();
    m_expression->GetDependencies(m_dependencies);
    if (m_dependencies.size() != 1)
        return;
    CalcInput& input = m_dependencies.front();
    ZData::IDataMeasurement* source = InputMeasurement(input);
    if (source == nullptr)
        return;
    QUuid id = input.dataSetId;
    // Without a fixed data set the source must have exactly one. value(0) gives a null id for an
    // empty list, which the next test catches.
    if (id.isNull() && source->GetDataSetCount(1) == 1) {
        QList<QUuid> ids;
        source->GetDataSetIDsOfGroupType(ids, 1);
        id = ids.value(0);
    }
    if (id.isNull() || source->GetDataSet(id) == nullptr)
        return;
    if (!PrepareRangeDataSet(id, repository->CreateIntervalCache(1.0),
                             repository->CreateDataCache(NumericValues, 0, StorageEpsilon, true, false)))
        return;
    // PlanDataSets does not run on this path, so the input state it would otherwise stand for is
    // filled in by hand, for one dependency bound to one data set.
    m_inputs.dependencyDataSets = {id};
    m_inputs.singleValueInputs = {false};
    AddAssociation(input.sourceId, id);
    m_inputs.associationCount = static_cast<int>(m_inputs.associations.size());
    // Marks the dependency as a bundle input; CreateDataSetCalculation would skip it if it were
    // still NotABundleInput. The real index is written there.
    input.inputIndex = 0;
    m_dataSetsTrackRuns = false;
    m_inputs.parameterInputsOnly = false;
    m_expression->SetDependencyInputIndices(m_dependencies);
    // Can start at once, because PrepareRangeDataSet has already put the output data set in place.
    CreateDataSetCalculation(id, 1, true, false);
}

// ---- Data sets from inputs ----

bool ZCalculationMeasurement::CreateAndComputeDataSet(const QUuid& dataSetId, int groupType, int groupNumber,
                                                      bool refill)
{
    // Creates and starts the output that belongs to an input data set. If other inputs still lack
    // theirs, the request is remembered and OnInputDataSetAdded completes it: with two missing,
    // the first arrival lowers the count to 1 and the second to 0, which calls this method again.
    // The result is true on each path, also when nothing was made.
    QUuid outputId;
    if (!FindOutputDataSetForInput(dataSetId, groupType, groupNumber, m_inputs.pendingInputCount, outputId)) {
        if (m_inputs.pendingInputCount > 0) {
            m_inputs.pendingDataSetId = dataSetId;
            m_inputs.pendingGroupNumber = groupNumber;
            m_inputs.pendingDataGroup = groupType;
        }
        return true;
    }
    // The run already has its user-entered data set, so it becomes current and is not computed
    // again.
    if (groupType == RunGroup && m_inputs.runUserEnteredInput && GetDataSetByID(outputId) != nullptr) {
        MakeCurrent(outputId);
        return true;
    }
    if (!CreateDataSetCalculation(outputId, groupNumber, false, m_updateSuspended))
        return true;
    CreateOutputDataSet(outputId, groupNumber, groupType, 0, false);
    StartDataSetCalculation(GetDataSetBundle(outputId), outputId);
    ZDataSet* current = GetDataSetByID(GetCurrentDataSetID());
    ZData::IRepository* repository = Repository();
    // Applies only to live sensors while the collection state is not 0: a refill marks the data
    // set as live, any other request marks it as busy.
    if (m_inputs.usesLiveSensors && current != nullptr && repository != nullptr &&
        repository->GetCollectionState() != 0) {
        if (refill)
            current->SetLive(true);
        else
            current->SetCalculationBusy(true);
    }
    return true;
}

// ---- Recording ----

void ZCalculationMeasurement::SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber,
                                                int state, double startValue, bool startFlag, double endLimit,
                                                bool collecting)
{
    // A column that does not follow the runs takes no part in recording. The base class is told
    // first; then the data set is made, or queued while events are deferred.
    if (!m_dataSetsTrackRuns)
        return;
    ZDataMeasurement::SetRecordingState(dataSetId, dataGroupType, dataGroupNumber, state, startValue, startFlag,
                                        endLimit, collecting);
    if (AreEventsDeferred())
        QueueCreateAndCompute(ZPendingCreateAndComputeDataSetAction::RecordingBegun, dataSetId, dataGroupType,
                              dataGroupNumber, false, true);
    else
        CreateAndComputeDataSet(dataSetId, dataGroupType, dataGroupNumber, true);
}

void ZCalculationMeasurement::StopRecordingAt(double)
{
    if (!m_dataSetsTrackRuns)
        return;
    // Once the data set is no longer live, IsRecordingDataSet answers false for it. Both steps
    // need the current data set, so they come before the recording state is reset.
    if (ZDataSet* current = GetDataSetByID(GetCurrentDataSetID())) {
        current->SetLive(false);
        current->CancelRefill();
    }
    ResetRecordingState();
}

// ---- Input notifications ----

void ZCalculationMeasurement::Reanalyze()
{
    // Validity is tested only if Recheck returns true; otherwise the column is rebuilt straight
    // away. A formula that has become invalid loses its calculations and is reset instead.
    if (GetSourceProvider() == nullptr || m_expression == nullptr)
        return;
    if (m_expression->Recheck() && !m_expression->IsValid(true)) {
        RemoveAllDataSetCalculations();
        ResetCalculation();
        return;
    }
    Rebuild(false);
}

void ZCalculationMeasurement::OnInputDataSetAdded(ZDataAssociation& association,
                                                  const ZData::ZDataSetAddedEventArgs& args)
{
    // Decides whether a new input data set calls for a new output, a repair of the pairing or a
    // fresh analysis. Paths that reach the end create one output; the others return once their own
    // handling is done.
    if (IsIgnoredGroupType(args.dataGroupType))
        return;
    const int index = AssociationIndex(association);
    ZData::IDataMeasurement* source = association.GetDataSource();
    if (index < 0 || index >= static_cast<int>(m_dependencies.size()) || source == nullptr)
        return;
    const bool runDataSet = args.dataGroupType == RunGroup || args.dataGroupType == RecordedRunGroup;
    // A second data set of an input that does not follow the runs changes
    // how the inputs pair: the analysis starts over.
    const bool becameMultiple =
        !source->TracksRuns() && source->GetDataSetCount(GetInputDataSetFilter(*source)) == 2;
    QUuid outputId = args.dataSetId;
    int missing = 0;
    // Covers the cases in which an input data set can stand for a run or a master data set. The
    // else branch is left for user-entered data sets when all inputs are user-entered.
    if (!m_inputs.userEnteredInputsOnly || runDataSet) {
        if (m_inputs.pendingInputCount > 0 && args.dataSetId == m_inputs.pendingDataSetId) {
            if (--m_inputs.pendingInputCount == 0)
                CreateAndComputeDataSet(m_inputs.pendingDataSetId, m_inputs.pendingDataGroup,
                                        m_inputs.pendingGroupNumber, false);
        }
        // Runs reach the column through recording, not through its inputs.
        if (runDataSet && !m_inputs.runUserEnteredInput)
            return;
        if (index == m_inputs.masterDependency) {
            // With several inputs that follow the runs, the output has to wait until a match is
            // found across them.
            if (m_inputs.runTrackingInputCount > 1 &&
                !FindOutputDataSetForInput(args.dataSetId, args.dataGroupType, args.dataGroupNumber, missing,
                                           outputId))
                return;
            if (becameMultiple) {
                // The master no longer has one definite data set, so its fixed binding is cleared
                // before the inputs are paired and planned again.
                m_inputs.dependencyDataSets[index] = QUuid();
                bool tracks = false;
                if (RestsOnUserEnteredData(true, true, tracks) && !tracks) {
                    PairUserEnteredInputs();
                    ReplanDataSets();
                }
                return;
            }
            if (m_inputs.userEnteredInputsOnly)
                outputId = PairInputDataSetsForNewOutput(UserEnteredGroup, args.dataGroupNumber);
        } else {
            if (becameMultiple) {
                Reanalyze();
                return;
            }
            if (m_inputs.mixedUserEnteredInputs && !source->TracksRuns()) {
                RepairForGainedInputDataSet(index, args.dataSetId, args.dataGroupNumber);
                return;
            }
            // An input other than the master creates an output only if at least two inputs follow
            // the runs; with fewer, the master's own notification does it.
            if (m_inputs.runTrackingInputCount < 2 || m_inputs.userEnteredInputsOnly ||
                !FindOutputDataSetForInput(args.dataSetId, args.dataGroupType, args.dataGroupNumber, missing,
                                           outputId))
                return;
        }
    } else {
        if (becameMultiple) {
            Reanalyze();
            return;
        }
        if (!FindOutputDataSetForInput(args.dataSetId, args.dataGroupType, args.dataGroupNumber, missing, outputId))
            return;
    }
    // Several inputs can announce data for the same output. The first complete one creates it and
    // later ones stop here, as they do when pairing gave a null id.
    if (outputId.isNull() || GetDataSetByID(outputId) != nullptr ||
        !CreateDataSetCalculation(outputId, args.dataGroupNumber, false, IsRecordingDataSet(outputId)))
        return;
    CreateOutputDataSet(outputId, args.dataGroupNumber, args.dataGroupType, 0, true);
    StartDataSetCalculation(GetDataSetBundle(outputId), outputId);
}

void ZCalculationMeasurement::OnInputDataSetDeleted(ZDataAssociation& association, const QUuid& dataSetId,
                                                    bool keptForUndelete)
{
    // Associations from associationCount onwards are not dependencies; those that
    // CreateDataSetCalculation adds for the time can be among them. Losing a data set there has no
    // effect on the outputs.
    const int index = AssociationIndex(association);
    if (index < 0 || index >= m_inputs.associationCount)
        return;
    ZData::IDataMeasurement* source = association.GetDataSource();
    // The whole calculation rests on a bound data set, so losing it resets the column and not just
    // one output.
    const bool bound = dataSetId == association.GetDataSetID() ||
                       (index < m_inputs.dependencyDataSets.size() && dataSetId == m_inputs.dependencyDataSets[index]);
    if (bound) {
        RemoveAllDataSetCalculations();
        ResetCalculation();
        return;
    }
    // Mirrors the test for two in OnInputDataSetAdded: an input back at a single data set pairs
    // differently, so the analysis starts over.
    if (source != nullptr && !source->TracksRuns() && source->GetDataSetCount(GetInputDataSetFilter(*source)) == 1) {
        Reanalyze();
        return;
    }
    if (m_inputs.mixedUserEnteredInputs && source != nullptr && !source->TracksRuns()) {
        RepairForLostInputDataSet(index, dataSetId);
        return;
    }
    // By default the output has the same id as its input. A pairing overrides that: if output A
    // reads X and Y and the second input loses Y, then A is the output to remove.
    QUuid outputId = dataSetId;
    for (auto it = m_inputs.inputDataSets.cbegin(); it != m_inputs.inputDataSets.cend(); ++it) {
        if (it.value().value(index) == dataSetId)
            outputId = it.key();
    }
    ZDataSet* output = GetDataSetByID(outputId);
    if (output == nullptr)
        return;
    RemoveDataSetCalculation(outputId);
    DeleteOutputDataSet(outputId, keptForUndelete);
}

void ZCalculationMeasurement::OnInputDataSetUndeleted(ZDataAssociation& association, const QUuid& dataSetId,
                                                      int groupType, int groupNumber)
{
    ZData::IDataMeasurement* source = association.GetDataSource();
    // The count is taken now, also when the work is queued, so the queued action carries the
    // decision made at the time of the event.
    const bool reanalyze =
        source != nullptr && !source->TracksRuns() && source->GetDataSetCount(GetInputDataSetFilter(*source)) == 2;
    if (AreEventsDeferred())
        QueueCreateAndCompute(ZPendingCreateAndComputeDataSetAction::InputDataSetAvailable, dataSetId, groupType,
                              groupNumber, reanalyze, false);
    else if (reanalyze)
        Reanalyze();
    else
        OnInputDataSetAvailable(dataSetId, groupType, groupNumber);
}

// Losing the source of a dependency ends all calculations; losing any other associated source only
// retires its association. When the deletion can be undone, the association stays in the list.
void ZCalculationMeasurement::OnInputSourceDeleted(ZDataAssociation& association, bool keptForUndelete)
{
    const int index = AssociationIndex(association);
    if (index < 0)
        return;
    if (index < m_inputs.associationCount) {
        RemoveAllDataSetCalculations();
        ResetCalculation();
        if (ZDataSet* current = GetDataSetByID(GetCurrentDataSetID()))
            current->SetCalculationBusy(false);
    }
    // The association is still raising this event: it is retired and goes
    // once no association event is under way.
    if (!keptForUndelete && index < static_cast<int>(m_inputs.associations.size())) {
        // Moving the association to the retired list before the erase keeps the object alive.
        // Later associations move down by one, and the count is capped to match: three
        // associations with a count of 3 become two with a count of 2, while a count of 1 stays 1.
        auto position = m_inputs.associations.begin() + index;
        m_inputs.retiredAssociations.push_back(std::move(*position));
        m_inputs.associations.erase(position);
        m_inputs.associationCount = std::min(m_inputs.associationCount, static_cast<int>(m_inputs.associations.size()));
    }
}

// ---- Attaching a formula ----

void ZCalculationMeasurement::ApplyExpression(bool rebuild)
{
    // Sorts the formula into one of three forms: a range lacking a step or a bound, which is
    // evaluated over another column's model range; a range with both; or a plain formula. Requires
    // an attached formula, since m_expression is used without a check.
    bool withoutStep = false;
    bool unbounded = false;
    const bool range = m_expression->GetReferencedRangeForm(withoutStep, unbounded);
    if (range && (withoutStep || unbounded)) {
        SetDataGroup(RangeGroup);
        if (m_dataSetsTrackRuns) {
            m_dataSetsTrackRuns = false;
            ZData::ZDataSetsTrackRunsChangedEventArgs args(false);
            RaiseDataSetsTrackRunsChanged(args);
        }
        m_dependencies.clear();
        m_expression->GetDependencies(m_dependencies);
        // The size test must come first, because ApplyModelRange reads the front of
        // m_dependencies.
        if (m_dependencies.size() == 1 && ApplyModelRange()) {
            m_inputIndVarType = ModelRangeIndependent;
            m_independentSourceId = ResolveBaseSource(m_dependencies.front().sourceId);
        } else {
            ResetCalculation();
        }
        return;
    }
    if (!m_expression->IsValid(true)) {
        ResetCalculation();
        return;
    }
    SetDataGroup(range ? RangeGroup : m_expression->GetIndependentVariableType());
    if (range)
        m_inputIndVarType = ModelRangeIndependent;
    // Without a rebuild the dependencies of a range still have to be read, as the base source
    // below is found from the first of them.
    if (rebuild) {
        Rebuild(false);
    } else if (range) {
        m_dependencies.clear();
        m_expression->GetDependencies(m_dependencies);
    }
    if (range && !m_dependencies.empty())
        m_independentSourceId = ResolveBaseSource(m_dependencies.front().sourceId);
}

// Takes the range from the formula of the one referenced column and builds a data set whose values
// are generated. Returns false, so that the caller resets the column, if the source is of another
// type, has no formula or does not yield a usable range.
bool ZCalculationMeasurement::ApplyModelRange()
{
    ZData::IRepository* repository = Repository();
    CalcInput& input = m_dependencies.front();
    ZData::IDataMeasurement* source = InputMeasurement(input);
    if (repository == nullptr || source == nullptr)
        return false;
    const int type = source->GetDataSourceType();
    if (type != ZDataSourceType::ModelRange && type != ZDataSourceType::Calculation)
        return false;
    auto* calculation = dynamic_cast<ZData::ICommonCalculationSource*>(source);
    ZCalculationSupport::ICalculationExpression* rangeFormula =
        calculation != nullptr ? calculation->GetExpression() : nullptr;
    bool withoutStep = false;
    bool unbounded = false;
    bool byStep = false;
    double from = 0.0;
    double to = 0.0;
    double step = 0.0;
    int count = 0;
    // The order matters: the formula must have a range form before its numbers are asked for.
    if (rangeFormula == nullptr || !rangeFormula->GetRangeForm(withoutStep, unbounded) ||
        !rangeFormula->GetModelRange(byStep, from, to, step, count))
        return false;
    // With no data set fixed in the formula, the source must have exactly one of this group type;
    // none or several is a failure.
    QUuid id = input.dataSetId;
    if (id.isNull()) {
        QList<QUuid> ids;
        source->GetDataSetIDsOfGroupType(ids, 1);
        if (ids.size() != 1)
            return false;
        id = ids.front();
    }
    // A range by step passes the step, otherwise the count. The cast to unsigned makes the call
    // pick the count version, as a plain int could just as well convert to a double step.
    IDataStorage* independent = byStep ? repository->CreateModelRangeCache(from, to, step)
                                       : repository->CreateModelRangeCache(from, to, static_cast<unsigned>(count));
    // This storage gets the formula itself, and no CreateDataSetCalculation follows on this path,
    // so there is no bundle or thread for such a data set.
    auto* dependent = new ZEvaluationCache(m_expression);
    return PrepareRangeDataSet(id, independent, dependent);
}

// Follows calculated columns down to the column they rest on. If C is computed from B and B from
// the sensor column A, the id goes from C to B to A, and A is returned. An id without a
// measurement is returned as it is. The result is null if a column on the way has no formula or
// does not have exactly one dependency, or if 1000 rounds find no end.
QUuid ZCalculationMeasurement::ResolveBaseSource(const QUuid& sourceId) const
{
    QUuid current = sourceId;
    // A chain of calculated columns ends; a loop of them is no base.
    for (int guard = 0; guard < 1000; ++guard) {
        ZData::IDataMeasurement* source = MeasurementOf(current);
        if (source == nullptr || source->GetDataSourceType() != ZDataSourceType::Calculation)
            return current;
        auto* calculation = dynamic_cast<ZData::ICommonCalculationSource*>(source);
        ZCalculationSupport::ICalculationExpression* formula =
            calculation != nullptr ? calculation->GetExpression() : nullptr;
        if (formula == nullptr)
            return QUuid();
        CalcInputList inputs;
        formula->GetDependencies(inputs);
        if (inputs.size() != 1)
            return QUuid();
        current = inputs.front().sourceId;
    }
    return QUuid();
}

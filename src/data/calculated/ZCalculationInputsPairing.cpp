/*
 * Decides which input table each output data set of a calculation reads, and repairs those choices
 * when a table or trial appears or goes away. The choices live in m_inputs: plannedDataSets lists
 * the outputs with their groups, and inputDataSets gives an output id a list indexed by
 * dependency. An output that is wired again gets its calculation first and its data set next;
 * StartDataSetCalculation comes last because it returns without work when bundle or data set is
 * absent. Values that change in place need no new pairing and go to RecomputeDataSet or
 * RestartDataSetCalculation.
 */
#include "data/calculated/ZCalculationMeasurement.h"

#include "data/bundles/base/IDataBundle.h"
#include "data/calculated/CalculationInputLookup.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/ZDataAssociation.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/DataSourceTypes.h"

#include <algorithm>

using namespace CalculationInputLookup;

namespace {

// The dependency's entry of the list, padded with null entries up to it.
QUuid& EntryOf(QVector<QUuid>& list, int dependency)
{
    // An empty list asked for dependency 2 grows to three entries. The reference points into the
    // list's storage, so it does not outlast the next growth. A negative dependency would pass
    // this test, so callers have to rule it out first.
    if (list.size() <= dependency)
        list.resize(dependency + 1);
    return list[dependency];
}

}  // namespace

bool ZCalculationMeasurement::IsCurrentLiveDataSet(const QUuid& dataSetId) const
{
    const ZDataSet* dataSet = GetDataSetByID(dataSetId);
    return dataSet != nullptr && dataSetId == GetCurrentDataSetID() && dataSet->IsLive();
}

// ---- User-entered inputs ----

QUuid ZCalculationMeasurement::PairUserEnteredInput(const QUuid& sourceId, const QUuid& outputId, int groupNumber,
                                                    bool store, int dependency)
{
    // Gives the id of the source's user-entered table with that group number, or a null id if
    // source or table is absent. Without store, or with a negative dependency, this is a plain
    // lookup that records nothing.
    ZData::IDataMeasurement* source = MeasurementOf(sourceId);
    ZData::IDataInfo* table = source != nullptr ? source->FindDataSetByGroup(UserEnteredGroup, groupNumber) : nullptr;
    if (table == nullptr)
        return QUuid();
    if (store && dependency >= 0)
        EntryOf(m_inputs.inputDataSets[outputId], dependency) = table->GetDataSetID();
    return table->GetDataSetID();
}

void ZCalculationMeasurement::PairUserEnteredInputs()
{
    m_inputs.userEnteredInputsOnly = true;
    if (m_inputs.plannedDataSets.isEmpty())
        return;
    const PlannedDataSet first = m_inputs.plannedDataSets.front();
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        const int dependency = static_cast<int>(i);
        // A dependency counts as fixed when the formula names its data set or dependencyDataSets
        // holds one for it; such a dependency is not paired by group.
        const bool fixed = !m_dependencies[i].dataSetId.isNull() ||
                           !m_inputs.dependencyDataSets.value(dependency).isNull();
        if (fixed || m_inputs.inputDataSets.contains(first.id))
            continue;
        PairUserEnteredInput(m_dependencies[i].sourceId, first.id, first.groupNumber, true, dependency);
    }
}

// ---- Re-pairing beside run-following inputs ----

ZData::IDataMeasurement* ZCalculationMeasurement::DependencySource(int dependency) const
{
    if (dependency < 0 || dependency >= static_cast<int>(m_dependencies.size()))
        return nullptr;
    return MeasurementOf(m_dependencies[static_cast<std::size_t>(dependency)].sourceId);
}

bool ZCalculationMeasurement::RecalculateForInputDataSet(const QUuid& outputId, int groupNumber, int dependency,
                                                         const QUuid& inputId)
{
    // AttachDataSetCalculation accepts no second calculation for the same output, so the former
    // one goes before a new one is wired.
    RemoveDataSetCalculation(outputId);
    const auto planned = [&] {
        // The search is repeated at each use instead of keeping an iterator, since the append
        // below may move the list's storage.
        return std::find_if(m_inputs.plannedDataSets.begin(), m_inputs.plannedDataSets.end(),
                            [&](const PlannedDataSet& plan) { return plan.id == outputId; });
    };
    if (m_inputs.inputDataSets.contains(outputId)) {
        EntryOf(m_inputs.inputDataSets[outputId], dependency) = inputId;
        if (planned() == m_inputs.plannedDataSets.end())
            return CreateAndComputeDataSet(outputId, RunGroup, groupNumber, false);
    } else {
        PairInputDataSetsByGroup(outputId, UserEnteredGroup, groupNumber);
        m_inputs.plannedDataSets.append({outputId, RunGroup, groupNumber});
    }
    if (!CreateDataSetCalculation(outputId, groupNumber, false, IsCurrentLiveDataSet(outputId)))
        return false;
    bool existed = false;
    // The entry was either found above or has just been appended, so the search result can be
    // dereferenced. The output is then emptied, as values computed from the former table must not
    // stay beside new ones.
    EnsureOutputDataSet(*planned(), existed);
    if (ZDataSet* output = GetDataSetByID(outputId))
        output->DeleteAll();
    StartDataSetCalculation(GetDataSetBundle(outputId), outputId);
    return false;
}

void ZCalculationMeasurement::RepairForGainedInputDataSet(int dependency, const QUuid& inputId, int groupNumber)
{
    ZData::IDataMeasurement* source = DependencySource(dependency);
    if (source == nullptr)
        return;
    const QUuid sourceId = source->GetEUID();
    // A copy is walked, because RecalculateForInputDataSet can append to the member list.
    const PlannedDataSetList plan = m_inputs.plannedDataSets;
    for (const PlannedDataSet& output : plan) {
        const QUuid before = m_inputs.inputDataSets.value(output.id).value(dependency);
        ZData::IDataInfo* read = before.isNull() ? nullptr : source->GetDataSet(before);
        // An output that already reads a table of this group or later keeps
        // it; only those after that group move on.
        const int from = read != nullptr && read->GetDataGroupNumber() >= groupNumber ? groupNumber + 1 : groupNumber;
        // With a new table of group 3, an output of group 3 or 5 that reads a group 1 table
        // switches to it, while an output of group 2 stays as it is. The test on the id spares an
        // output that already reads the new table.
        if (output.groupNumber >= from && before != inputId)
            RecalculateForInputDataSet(output.id, output.groupNumber, dependency, inputId);
    }
    m_inputs.lastInputDataSets[sourceId] = inputId;
}

void ZCalculationMeasurement::RepairForLostInputDataSet(int dependency, const QUuid& inputId)
{
    ZData::IDataMeasurement* source = DependencySource(dependency);
    if (source == nullptr)
        return;
    const QUuid sourceId = source->GetEUID();
    QList<ZData::IDataInfo*> tables;
    source->GetDataSetsOfGroupType(tables, GetInputDataSetFilter(*source));
    // The loop removes outputs from the member list, so it walks a copy.
    const PlannedDataSetList plan = m_inputs.plannedDataSets;
    for (const PlannedDataSet& output : plan) {
        if (m_inputs.inputDataSets.value(output.id).value(dependency) != inputId)
            continue;
        // The latest user-entered table before the output's group.
        ZData::IDataInfo* previous = nullptr;
        for (ZData::IDataInfo* table : tables) {
            // Example: an output of group 5 loses its group 4 table while tables 1, 3 and 6
            // remain. Group 6 is refused as not earlier, and 3 beats 1. The lost table is skipped
            // by id in case the source still lists it.
            if (table->GetDataGroupType() != UserEnteredGroup || table->GetDataSetID() == inputId ||
                table->GetDataGroupNumber() >= output.groupNumber)
                continue;
            if (previous == nullptr || table->GetDataGroupNumber() > previous->GetDataGroupNumber())
                previous = table;
        }
        if (previous != nullptr) {
            RecalculateForInputDataSet(output.id, output.groupNumber, dependency, previous->GetDataSetID());
            continue;
        }
        // Without an earlier table the output has nothing to read. Its calculation goes before its
        // data set, which the worker writes into, and both records of it are dropped so that later
        // repairs pass it by.
        RemoveDataSetCalculation(output.id);
        DeleteOutputDataSet(output.id, false);
        m_inputs.inputDataSets.remove(output.id);
        m_inputs.plannedDataSets.removeAll(output);
    }
    if (m_inputs.lastInputDataSets.value(sourceId) == inputId)
        m_inputs.lastInputDataSets.remove(sourceId);
}

// ---- Input data sets that come back ----

void ZCalculationMeasurement::OnInputDataSetAvailable(const QUuid& inputId, int groupType, int groupNumber)
{
    // With mixed inputs, a user-entered table changes which table the outputs read and is handled
    // wholly by the repair. Other group types go on to the search below for the output that
    // belongs to the input.
    if (m_inputs.mixedUserEnteredInputs && groupType == UserEnteredGroup) {
        int dependency = -1;
        const int number = GroupNumberOfDataSet(inputId, &dependency);
        if (dependency >= 0)
            RepairForGainedInputDataSet(dependency, inputId, number);
        return;
    }
    QUuid outputId;
    int missing = 0;
    if (!FindOutputDataSetForInput(inputId, groupType, groupNumber, missing, outputId) ||
        GetDataSetByID(outputId) != nullptr)
        return;
    // A formula that names this data set of its inputs reads it only after
    // a new analysis.
    bool named = false;
    // Starts true and is lowered by the first source that lacks the data set. If two inputs name
    // it and only one source has it, nothing is rebuilt until a later call finds both.
    bool allThere = true;
    for (const CalcInput& input : m_dependencies) {
        if (input.dataSetId != outputId)
            continue;
        named = true;
        ZData::IDataMeasurement* source = MeasurementOf(input.sourceId);
        allThere = allThere && source != nullptr && source->GetDataSet(outputId) != nullptr;
    }
    if (named) {
        if (allThere)
            Rebuild(false);
        return;
    }
    const int number = m_inputs.userEnteredInputsOnly ? GroupNumberOfDataSet(outputId) : 0;
    if (!CreateDataSetCalculation(outputId, number, false, IsCurrentLiveDataSet(outputId)))
        return;
    // Undeleting is tried before creating, so a data set kept for undelete comes back with what it
    // held instead of being replaced by an empty one.
    UndeleteAndWatchDataSet(outputId);
    // Nothing to restore: the output is made afresh, so that the wired
    // calculation has a data set to write.
    if (GetDataSetByID(outputId) == nullptr)
        CreateOutputDataSet(outputId, groupNumber, groupType, 0, true);
    StartDataSetCalculation(GetDataSetBundle(outputId), outputId);
}

// ---- Trial-parameter inputs ----

void ZCalculationMeasurement::OnInputTrialChanged(const QUuid& trialId, int trialNumber)
{
    if (!m_inputs.parameterInputsOnly || m_expression == nullptr || trialId.isNull())
        return;
    if (GetDataSetBundle(trialId) != nullptr && GetDataSetByID(trialId) != nullptr) {
        RecomputeDataSet(trialId);
        return;
    }
    if (GetDataSetBundle(trialId) == nullptr && !CreateDataSetCalculation(trialId, trialNumber, false, false))
        return;
    UndeleteAndWatchDataSet(trialId);
    if (GetDataSetByID(trialId) == nullptr)
        CreateOutputDataSet(trialId, trialNumber, TrialGroup, 0, true);
    const PlannedDataSet plan{trialId, TrialGroup, trialNumber};
    if (!m_inputs.plannedDataSets.contains(plan))
        m_inputs.plannedDataSets.append(plan);
    StartDataSetCalculation(GetDataSetBundle(trialId), trialId);
}

void ZCalculationMeasurement::OnInputTrialRemoved(const QUuid& trialId)
{
    if (!m_inputs.parameterInputsOnly || trialId.isNull())
        return;
    RemoveDataSetCalculation(trialId);
    DeleteOutputDataSet(trialId, false);
    m_inputs.plannedDataSets.erase(std::remove_if(m_inputs.plannedDataSets.begin(), m_inputs.plannedDataSets.end(),
                                                  [&](const PlannedDataSet& plan) { return plan.id == trialId; }),
                                   m_inputs.plannedDataSets.end());
}

// ---- Input values that change in place ----

void ZCalculationMeasurement::OnInputDataChanged(ZDataAssociation& association, const QUuid& dataSetId)
{
    ZData::IDataBundle* bundle = GetDataSetBundle(dataSetId);
    if (bundle == nullptr)
        return;
    if (bundle->GetInputCount() > 0) {
        // Bundle inputs report their changes through the bundle; a changed
        // parameter value is read again by a full recomputation.
        ZData::IDataMeasurement* source = association.GetDataSource();
        if (source != nullptr && source->DependsOnParameters())
            RestartDataSetCalculation(dataSetId, false);
        return;
    }
    if (m_expression != nullptr)
        RecomputeDataSet(dataSetId);
}

void ZCalculationMeasurement::OnInputSingleValueChanged(ZDataAssociation& association, const QUuid& dataSetId)
{
    ZData::IDataMeasurement* source = association.GetDataSource();
    if (source == nullptr)
        return;
    // Here dataSetId belongs to a trial, whereas the outputs to refresh are keyed by run. If trial
    // 2 has runs 4 and 5, both of their data sets are recomputed; a run without an id is passed
    // over. A trial-parameter calculation is recomputed under the id as given, at the end.
    if (IsTrialParameterType(source->GetDataSourceType()) &&
        GetDataSourceType() != ZDataSourceType::TrialParameterCalculation) {
        // A trial's value feeds every run of that trial.
        ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
        if (parameters == nullptr)
            return;
        const uint trial = parameters->GetTrialNumber(dataSetId);
        for (int run : parameters->GetRunNumbersForTrial(trial)) {
            const QUuid runId = parameters->GetRunIDForRunNumber(static_cast<uint>(run));
            if (!runId.isNull())
                RecomputeDataSet(runId);
        }
        return;
    }
    if (m_expression != nullptr)
        RecomputeDataSet(dataSetId);
}

/*
 * Builds the data sets of the parameter columns and fills their rows from the current
 * ZDataParameterManager. A factory pairs a value cache from the repository with a parameter or run
 * reference cache, and returns null when it gets no value cache. The fill functions gather row
 * references in a ParameterRows and write them into the data set at the end, so without a manager
 * they write an empty set of rows. The source type decides whether the rows follow runs or trials.
 * Two further functions list the trials or runs that have a data set in a column.
 */
#include "data/parameters/ParameterDataSets.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/parameters/ParameterRows.h"
#include "data/parameters/ZAggregateDataSet.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/parameters/ZParameterReferenceCache.h"
#include "data/parameters/ZRunReferenceCache.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"

#include <QtCore/QList>
#include <QtCore/QVariant>

#include <algorithm>
#include <memory>

namespace {
constexpr int NumericKind = 1;
constexpr double CacheEpsilon = 1e-9;

// A source type can be neither this nor IsTrialKind; FillFromParameters then lets tracksRuns
// decide.
bool IsRunKind(int sourceType)
{
    return sourceType == 1014 || sourceType == 1016;
}

bool IsTrialKind(int sourceType)
{
    return sourceType == 1015 || sourceType == 1017;
}

// Null without a repository, so callers must test the result before they build a data set on it.
std::unique_ptr<IDataStorage> MakeValueCache(bool keepTrailingEmpty, bool deleteFile)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return std::unique_ptr<IDataStorage>(
        repository != nullptr ? repository->CreateDataCache(NumericKind, 0, CacheEpsilon, keepTrailingEmpty, deleteFile)
                              : nullptr);
}

// The ids of the numbered rows (the monitor run's negative number left out)
// that name a data set of the column.
template <class IdOf>
QList<QUuid> RowIDsWithDataSet(const ZDataMeasurement& column, const QVector<int>& numbers, IdOf idOf)
{
    QList<QUuid> ids;
    for (int number : numbers) {
        // Rejects zero as well, and must come before the cast, where -2 would turn into
        // 4294967294.
        if (number <= 0)
            continue;
        const QUuid id = idOf(static_cast<uint>(number));
        if (column.GetDataSetByID(id) != nullptr)
            ids.append(id);
    }
    return ids;
}

// Adds nothing for a trial without runs; FillFromParameterRow relies on this to detect one.
void AddTrialRuns(const ZDataParameterManager& manager, uint trial, ParameterRows& rows)
{
    for (int run : manager.GetRunNumbersForTrial(trial))
        rows.AddRowReference(run, run);
}
}  // namespace

namespace ParameterDataSets {

ZDataSet* MakeReferenceDataSet(IDataSetContainer* owner, const QUuid& id, int groupType, int groupNumber,
                               int independentVariableType, IDataStorage* dependent, bool keepTrailingEmpty,
                               bool deleteFile)
{
    // Takes ownership first, so the dependent storage is freed when the early return below is
    // taken.
    std::unique_ptr<IDataStorage> dependentStorage(dependent);
    std::unique_ptr<IDataStorage> independent = MakeValueCache(keepTrailingEmpty, deleteFile);
    if (!independent || !dependentStorage)
        return nullptr;
    return new ZDataSet(id, groupNumber, groupType, false, independentVariableType, independent.release(),
                        dependentStorage.release(), owner);
}

ZDataSet* MakeParameterDataSet(IDataSetContainer* owner, const QUuid& id, int groupType, int groupNumber,
                               int independentVariableType, const QUuid& parameterID, int sourceType, int cacheType,
                               bool keepTrailingEmpty, bool deleteFile)
{
    return MakeReferenceDataSet(owner, id, groupType, groupNumber, independentVariableType,
                                new ZParameterReferenceCache(parameterID, sourceType, cacheType), keepTrailingEmpty,
                                deleteFile);
}

ZDataSet* CreateAcrossDataSet(IDataSetContainer* owner, const QUuid& id, bool byRun, const QUuid& parameterID,
                              int sourceType, int cacheType)
{
    constexpr int AcrossGroupType = 2049;
    ZDataSet* dataSet = MakeParameterDataSet(owner, id, AcrossGroupType, 1,
                                             byRun ? ByRunIndependentType : ByTrialIndependentType, parameterID,
                                             sourceType, cacheType, true, false);
    // With tracksRuns true, a source type that is neither run nor trial kind is filled by runs.
    if (dataSet != nullptr)
        FillFromParameters(*dataSet, sourceType, parameterID, true);
    return dataSet;
}

ZDataSet* CreateRunReferenceDataSet(IDataSetContainer* owner, int groupType, int groupNumber, const QUuid& id,
                                    const QUuid& measurementID, int sourceType, bool tracksRuns)
{
    ZDataSet* dataSet = MakeReferenceDataSet(owner, id, groupType, groupNumber, ByRunIndependentType,
                                             new ZRunReferenceCache(measurementID), true, false);
    if (dataSet != nullptr)
        FillFromParameters(*dataSet, sourceType, measurementID, tracksRuns);
    return dataSet;
}

ZAggregateDataSet* MakeAggregateDataSet(IDataSetContainer* owner, const QUuid& id, int groupNumber,
                                        const QUuid& parameterID, int sourceType)
{
    constexpr int AggregateGroupType = 13;
    constexpr int RowIndexType = 2;
    std::unique_ptr<IDataStorage> independent = MakeValueCache(false, false);
    if (!independent)
        return nullptr;
    return new ZAggregateDataSet(id, groupNumber, AggregateGroupType, false, RowIndexType, independent.release(),
                                 new ZParameterReferenceCache(parameterID, sourceType, 0), owner);
}

QVector<int> TrialList(const ZDataSet& dataSet)
{
    // An active filter replaces the manager's list completely; its indices are used as trial
    // numbers.
    if (dataSet.IsFilterActive()) {
        QVector<int> indices;
        dataSet.GetFilterIndices(indices);
        return indices;
    }
    const ZDataParameterManager* manager = ZDataParameterManager::Current();
    return manager != nullptr ? manager->GetTrialNumbers() : QVector<int>();
}

void FillFromParameterRow(ZDataSet& dataSet)
{
    ParameterRows rows;
    if (const ZDataParameterManager* manager = ZDataParameterManager::Current()) {
        for (int trial : TrialList(dataSet)) {
            const int before = rows.Count();
            AddTrialRuns(*manager, static_cast<uint>(trial), rows);
            // An unchanged count shows that the trial has no runs, and it still gets one row. With
            // runs 1 and 2 in trial 1 and none in trial 2, the rows are run 1, run 2 and a
            // reference to trial 2.
            if (rows.Count() == before)
                rows.AddTrialReference(0.0, trial);
        }
    }
    rows.WriteInto(dataSet);
}

void FillFromParameters(ZDataSet& dataSet, int sourceType, const QUuid& parameterID, bool tracksRuns)
{
    // Run kinds go by runs whatever tracksRuns says, and trial kinds do not. For other types
    // tracksRuns decides, and when it is false the data set is written without rows.
    if (IsRunKind(sourceType) || (!IsTrialKind(sourceType) && tracksRuns)) {
        FillFromParameterRow(dataSet);
        return;
    }
    ParameterRows rows;
    const ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (IsTrialKind(sourceType) && manager != nullptr) {
        const bool byTrial = dataSet.GetIndependentVariableType() == ByTrialIndependentType;
        for (int trial : TrialList(dataSet)) {
            // A trial without a value for the parameter gets no row, unlike in
            // FillFromParameterRow.
            if (!manager->HasTrialValue(static_cast<uint>(trial), parameterID))
                continue;
            // By trial there is one row for each trial. Otherwise the trial number is repeated
            // once for each run: trial 3 with four runs gives four rows of 3, and with no runs
            // still one.
            const int runs = byTrial ? 1 : std::max(1, manager->GetRunCountForTrial(static_cast<uint>(trial)));
            for (int i = 0; i < runs; ++i)
                rows.AddRowReference(trial, trial);
        }
    }
    rows.WriteInto(dataSet);
}

// Here a trial without runs leaves the rows empty, with no trial reference in their place.
void WriteTrialRuns(ZDataSet& dataSet, uint trialNumber)
{
    ParameterRows rows;
    if (const ZDataParameterManager* manager = ZDataParameterManager::Current())
        AddTrialRuns(*manager, trialNumber, rows);
    rows.WriteInto(dataSet);
}

// The ids come in the order of the manager's trial numbers; the list is empty without a manager.
QList<QUuid> TrialIDsWithDataSet(const ZDataMeasurement& column)
{
    const ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (manager == nullptr)
        return {};
    return RowIDsWithDataSet(column, manager->GetTrialNumbers(),
                             [&](uint number) { return manager->GetTrialIDForTrialNumber(number); });
}

QList<QUuid> RunIDsWithDataSet(const ZDataMeasurement& column)
{
    const ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (manager == nullptr)
        return {};
    return RowIDsWithDataSet(column, manager->GetRunNumbers(),
                             [&](uint number) { return manager->GetRunIDForRunNumber(number); });
}

}  // namespace ParameterDataSets

#pragma once

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtCore/QVector>

class IDataSetContainer;
class IDataStorage;
class ZAggregateDataSet;
class ZDataMeasurement;
class ZDataSet;

// Making and filling the data sets that show parameter values as rows of
// references: the views of the parameter columns and the run-reference data
// sets that other columns make for parameter views. A fill replaces the
// whole contents of the data set.
namespace ParameterDataSets {

// Data-set independent-variable types of parameter views.
constexpr int ByRunIndependentType = 7;
constexpr int ByTrialIndependentType = 8;

// A data set with a numeric value cache from the repository (the two flags
// are the cache's keep-trailing-empty and delete-file flags) and the given
// dependent storage, which it owns; null (and the storage deleted) without
// a repository.
ZDataSet* MakeReferenceDataSet(IDataSetContainer* owner, const QUuid& id, int groupType, int groupNumber,
                               int independentVariableType, IDataStorage* dependent, bool keepTrailingEmpty,
                               bool deleteFile);
// A data set over a parameter reference cache for that parameter column.
ZDataSet* MakeParameterDataSet(IDataSetContainer* owner, const QUuid& id, int groupType, int groupNumber,
                               int independentVariableType, const QUuid& parameterID, int sourceType, int cacheType,
                               bool keepTrailingEmpty, bool deleteFile);// The across-runs (by run) or across-trials view of a parameter column
// kind, filled.
ZDataSet* CreateAcrossDataSet(IDataSetContainer* owner, const QUuid& id, bool byRun, const QUuid& parameterID,
                              int sourceType, int cacheType);
// A view of any column kind over a run reference cache of that column,
// filled.
ZDataSet* CreateRunReferenceDataSet(IDataSetContainer* owner, int groupType, int groupNumber, const QUuid& id,
                                    const QUuid& measurementID, int sourceType, bool tracksRuns);

// An empty aggregate data set (group type 13, independent type 2) over a
// parameter reference cache of cache type 0; null without a repository.
ZAggregateDataSet* MakeAggregateDataSet(IDataSetContainer* owner, const QUuid& id, int groupNumber,
                                        const QUuid& parameterID, int sourceType);

// The trials a fill walks: the data set's filter indices while its filter
// is active, else every trial of the manager.
QVector<int> TrialList(const ZDataSet& dataSet);
// One row per run of each trial, in trial order; a trial without runs
// gives one trial reference with independent value 0.
void FillFromParameterRow(ZDataSet& dataSet);
// As the column kind fills: run kinds (1014, 1016) by parameter row, trial
// kinds (1015, 1017) one row per trial that has a value (per run of it
// unless the data set is by trial), other kinds by parameter row when they
// track runs and else empty.
void FillFromParameters(ZDataSet& dataSet, int sourceType, const QUuid& parameterID, bool tracksRuns);
// The rows of one trial's runs (run kinds only).
void WriteTrialRuns(ZDataSet& dataSet, uint trialNumber);

// The ids of the manager's trials, or runs, in its order, under which the
// column holds a data set.
QList<QUuid> TrialIDsWithDataSet(const ZDataMeasurement& column);
QList<QUuid> RunIDsWithDataSet(const ZDataMeasurement& column);

}  // namespace ParameterDataSets

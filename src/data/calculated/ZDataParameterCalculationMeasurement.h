#pragma once

#include "data/calculated/ZCalculationMeasurement.h"
#include "data/measurements/base/ITrialMeasurement.h"
#include "data/parameters/IDataParameterReferenceMeasurementAccess.h"
#include "data/parameters/ParameterAggregateOwner.h"
#include "data/parameters/ZDataParameterInfoMaps.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>


namespace ZData {
class IRepository;
class IDataParameterControl;
class ZDataParameterRowChangedEventArgs;
class ZDataParameterValueChangedEventArgs;
class ZRunMovedToTrialEventArgs;
}  // namespace ZData

// A run parameter (type 1016) or a trial parameter (1017) whose values a
// formula computes: a calculated column with one computed data set per run
// (data-set id = run id) or per trial, whose first value is written back
// into the parameter manager as the parameter's value for that row. Beside
// the computed data sets it keeps the views of a parameter column: an info
// per run or trial, a data set per trial listing its runs (by run) and the
// aggregates across runs (and across trials) that graphs and tables show.
// The aggregates read the manager through reference caches, mode 2 while
// the column is hidden and mode 1 otherwise. Aggregates the user gathers
// (group type 13) are the only data sets the column saves.
class ZDataParameterCalculationMeasurement final : public ZCalculationMeasurement,
                                                   public ZData::ITrialMeasurement,
                                                   public ZData::IDataParameterReferenceMeasurementAccess,
                                                   public ParameterAggregateOwner {
public:
    static constexpr int ByRunType = 1016;
    static constexpr int ByTrialType = 1017;
    // Of the across-runs and across-trials aggregates.
    static constexpr int AggregateGroupType = 2049;
    static constexpr int VisibleCacheMode = 1;
    static constexpr int HiddenCacheMode = 2;

    ZDataParameterCalculationMeasurement(const QUuid& euid, int kind);
    // For loading: by run, no aggregates, nothing followed until
    // LoadFromXml.
    ZDataParameterCalculationMeasurement();
    ~ZDataParameterCalculationMeasurement() override;

    ZDataSet* GetFirstAggregate() const { return m_firstAggregate; }
    // Only by trial; else null.
    ZDataSet* GetSecondAggregate() const { return m_secondAggregate; }
    const ZDataParameterMeasurementRunToDataInfoMap& RunInfos() const { return m_runInfos; }
    const ZDataParameterMeasurementTrialNumberToInfoMap& TrialInfos() const { return m_trialInfos; }

    // ---- Data source and measurement ----
    ZDataToken GetDataToken() const override { return ZDataMeasurement::GetDataToken(); }
    int GetDataSourceType() const override { return m_sourceType; }
    // 8 by trial, 7 by run.
    int GetIndependentVariableType() const override;
    int GetIndependentVariable(QUuid&) const override { return GetIndependentVariableType(); }
    int GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid& sourceId) const override;
    // Switches both aggregates' reference caches between the hidden and the
    // visible mode; answers not hidden.
    bool SetHidden(bool hidden) override;
    // Also the parameter's name in the manager.
    void SetLongName(const QString& name) override;
    QUuid GetDataSetIDForDataGroup(int dataGroupType) const override;
    QUuid GetCurrentDataSetID() const override;
    void ResyncDataSets() override { SyncTrialDataSets(); }
    // A run's (by run) or trial's (by trial) row is read through its info.
    ZData::IDataRead* GetDataRead(const QUuid& dataSetId) override;
    // The aggregates are the column's own data sets; any other id names the
    // info of that run or trial first.
    ZData::IDataInfo* GetDataSet(const QUuid& dataSetId) override;
    ZData::IDataInfo* FindDataSetByGroup(int dataGroupType, int dataGroupNumber) override;
    // With the by-group bit: by run the trials that have a data set, by
    // trial 1 for the across-trials aggregate.
    int GetDataSetCount(int filter) const override;
    // A run or trial without a data set of the column is read through its
    // info, not a data-set adapter: none.
    ZDataAdapter* CreateDataSetAdapter(const QUuid& dataSetId) override;
    // The run's info leaves with the data set; an info without a data set
    // is announced by itself.
    void DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete) override;
    // A kept data set comes back as in every calculated column; a known run
    // without an info gets one back.
    void UndeleteDataSet(const QUuid& dataSetId) override;
    // The aggregates follow a recording that starts at once.
    void SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                           double startValue, bool startFlag, double endLimit, bool collecting) override;
    // A hidden by-trial input that is also a by-trial calculation is read
    // through the run parameter list.
    bool UsesRunParameterList(ZData::IDataSource& input) const override;
    // By trial, a run-keyed parameter input (1014, 1016) is read per trial.
    int GetInputDataSetFilter(ZData::IDataSource& input) const override;
    // With the by-group bit the data sets under the manager's trials (by
    // trial the id list names the across-trials aggregate alone); with bit
    // 0 the run or trial infos, whose ids a hidden by-run column takes from
    // the manager's runs that have a data set; else nothing.
    void GetDataSetsOfGroupType(QList<ZData::IDataInfo*>& dataSets, int filter) override;
    void GetDataSetIDsOfGroupType(QList<QUuid>& ids, int filter) const override;
    // The info of the run or trial with that number.
    ZData::IDataRead* GetDataReadForDataGroup(int rowNumber) override;
    // The computed data sets go for good. The column's views of the
    // parameter (the aggregates and the trial data sets) and the infos stay:
    // they follow the manager's rows, which a formula does not make.
    void DeleteAllDataSets() override;
    bool FillsTrialRows() const override { return IsByTrial() && TracksRuns(); }
    // The runs' (by trial the trials') infos that have a computed data set.
    PlannedDataSetList ListRunDataSets() const override;
    // The trial-parameter inputs' trials change the aggregates too.
    void OnInputTrialChanged(const QUuid& trialId, int trialNumber) override;
    void OnInputTrialRemoved(const QUuid& trialId) override;

    // ---- Trial face ----
    ZData::IDataMeasurement* GetMeasurement() override { return this; }
    ZData::ITrialInfo* GetTrialInfo(const QUuid& trialID) override;
    void GetTrialInfos(QList<ZData::ITrialInfo*>& infos) override;

    // ---- Parameter reference face ----
    QUuid GetParameterID() const override { return GetEUID(); }
    ZData::IDataMeasurement* GetDataMeasurement() override { return this; }
    ZData::IAggregateDataSetOwner* GetAggregateDataSetOwner() override { return this; }
    ZData::IDataInfo* GetRunDataInfo(uint runNumber) override;
    ZData::IDataInfo* GetTrialDataInfo(uint trialNumber) override;
    // By run the run's value, by trial the trial's value.
    ZDataResultCode GetRunValueText(uint rowNumber, QString& text) override;
    ZDataResultCode GetRunValue(uint rowNumber, ZDataValue& value) override;
    // 8 by run.
    ZDataResultCode GetTrialValueText(uint trialNumber, QString& text) override;
    ZDataResultCode GetTrialValue(uint trialNumber, ZDataValue& value) override;

    // ---- Persistence ----
    // The column attributes, "DataGroup", "DataMeasSourceType",
    // "MeasurementIndVarType", the infos and the gathered aggregates;
    // computed data sets, trial data sets and the two across aggregates are
    // made again after loading.
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

    // ---- Views ----
    // Refills the aggregates from the manager.
    void RefillAggregates();
    // Makes or rewrites the data set of every trial of the manager.
    void SyncTrialDataSets();
    void UpdateTrialDataSet(const QUuid& trialID, uint trialNumber);

protected:
    // The first value becomes the parameter's value for the data set's run
    // or trial.
    void OnDataSetComputed(ZData::IDataBundle* bundle, const QUuid& dataSetId) override;
    // After a data set of the inputs' runs was added, deleted or undeleted:
    // the aggregates are refilled; an added one also rewrites the current
    // trial's data set and tells the trial listeners.
    void OnDataSetEventRaised(int kind) override;
    // A visible column's aggregates are emptied; the refill that each
    // deleted computed data set brings writes them again.
    void OnResettingCalculation() override;
    ZDataMeasurement& AggregateColumn() override { return *this; }
    const ZDataMeasurement& AggregateColumn() const override { return *this; }
    int AggregateSourceType() const override { return m_sourceType; }
    bool GathersTrials() const override { return IsByTrial(); }
    void AddOwnAggregate(ZAggregateDataSet* aggregate) override;

private:
    bool IsByTrial() const { return m_sourceType == ByTrialType; }
    // The aggregates, the trial data sets and the gathered aggregates.
    bool IsOwnView(const ZDataSet& dataSet) const;
    // The run infos, by trial the trial infos, in ascending number.
    QList<ZData::IDataInfo*> RowInfos() const;
    int CacheMode() const { return IsHidden() ? HiddenCacheMode : VisibleCacheMode; }
    static ZData::IDataParameterControl* Manager();
    // The aggregates made anew with the current cache mode; the old ones go.
    void MakeAggregates();
    // The column's own views join and leave without the reaction to the
    // inputs' data sets.
    void AddOwnDataSet(ZDataSet* dataSet);
    // The run row's trial (0 without one), after that trial's data set and
    // the aggregates were rewritten.
    uint RewriteTrialOfRunRow(const ZData::ZDataParameterRowChangedEventArgs& args, QUuid& trialID);
    void SyncInfos();
    void WriteAggregateRow(ZDataSet* aggregate, uint number, const QVariant& value);
    void RaiseTrialEvent(ZEvent<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>& event, const QUuid& trialID,
                         int trialNumber, ZData::IDataInfo* info, bool flag);

    void Subscribe(bool subscribe);
    void OnParameterValueChanged(ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs& args);
    void OnRunRowDeleteChanged(ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs& args);
    void OnRunRowChanged(ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs& args);
    void OnTrialRowChanged(ZData::IRepository&, ZData::TrialEventArgs& args);
    void OnTrialCreated(ZData::IRepository&, ZData::TrialEventArgs& args);
    void OnTrialDeleteChanging(ZData::IRepository&, ZData::TrialEventArgs& args);
    void OnTrialDeleteChanged(ZData::IRepository&, ZData::TrialEventArgs& args);
    void OnTrialRestored(ZData::IRepository&, ZData::TrialEventArgs& args);
    void OnRunMovedToTrial(ZData::IRepository&, ZData::ZRunMovedToTrialEventArgs& args);

    int m_sourceType = ByRunType;
    ZDataParameterMeasurementRunToDataInfoMap m_runInfos;
    ZDataSet* m_firstAggregate = nullptr;
    ZDataSet* m_secondAggregate = nullptr;
    ZDataParameterMeasurementTrialNumberToInfoMap m_trialInfos;
    bool m_subscribed = false;
    bool m_changingOwnDataSets = false;
};

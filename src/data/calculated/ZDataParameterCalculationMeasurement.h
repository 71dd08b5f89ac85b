#pragma once

#include "data/calculated/ZCalculationMeasurement.h"
#include "data/measurements/ITrialMeasurement.h"
#include "data/parameters/IDataParameterReferenceMeasurementAccess.h"
#include "data/parameters/ZDataParameterInfoMaps.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

class ZDataRepository;

namespace ZData {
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
// the column is hidden and mode 1 otherwise.
class ZDataParameterCalculationMeasurement final : public ZCalculationMeasurement,
                                                   public ZData::ITrialMeasurement,
                                                   public ZData::IDataParameterReferenceMeasurementAccess {
public:
    static constexpr int ByRunType = 1016;
    static constexpr int ByTrialType = 1017;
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

    // ---- Trial face ----
    ZData::IDataMeasurement* GetMeasurement() override { return this; }
    ZData::ITrialInfo* GetTrialInfo(const QUuid& trialID) override;
    void GetTrialInfos(QList<ZData::ITrialInfo*>& infos) override;

    // ---- Parameter reference face ----
    QUuid GetParameterID() const override { return GetEUID(); }
    ZData::IDataMeasurement* GetDataMeasurement() override { return this; }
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
    // "MeasurementIndVarType" and the infos; computed data sets, trial data
    // sets and the aggregates are made again after loading.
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

private:
    bool IsByTrial() const { return m_sourceType == ByTrialType; }
    int CacheMode() const { return IsHidden() ? HiddenCacheMode : VisibleCacheMode; }
    static ZData::IDataParameterControl* Manager();
    // The aggregates made anew with the current cache mode; the old ones go.
    void MakeAggregates();
    void SyncInfos();
    void WriteAggregateRow(ZDataSet* aggregate, uint number, const QVariant& value);
    void RaiseTrialEvent(ZEvent<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>& event, const QUuid& trialID,
                         int trialNumber, ZData::IDataInfo* info, bool flag);

    void Subscribe(bool subscribe);
    void OnParameterValueChanged(ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs& args);
    void OnRunRowDeleteChanged(ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs& args);
    void OnTrialCreated(ZDataRepository&, ZData::TrialEventArgs& args);
    void OnTrialDeleteChanging(ZDataRepository&, ZData::TrialEventArgs& args);
    void OnTrialDeleteChanged(ZDataRepository&, ZData::TrialEventArgs& args);
    void OnTrialRestored(ZDataRepository&, ZData::TrialEventArgs& args);
    void OnRunMovedToTrial(ZDataRepository&, ZData::ZRunMovedToTrialEventArgs& args);

    int m_sourceType = ByRunType;
    ZDataParameterMeasurementRunToDataInfoMap m_runInfos;
    ZDataSet* m_firstAggregate = nullptr;
    ZDataSet* m_secondAggregate = nullptr;
    ZDataParameterMeasurementTrialNumberToInfoMap m_trialInfos;
    bool m_subscribed = false;
};

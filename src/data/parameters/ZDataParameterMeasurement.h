#pragma once

#include "data/measurements/base/ITrialMeasurement.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/parameters/IDataParameterReferenceMeasurementAccess.h"
#include "data/parameters/ParameterAggregateOwner.h"
#include "data/parameters/ZDataParameterInfoMaps.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

class ZAggregateDataSet;

namespace ZData {
class IRepository;
class IDataParameterControl;
class ZDataParameterRowChangedEventArgs;
class ZDataParameterValueChangedEventArgs;
class ZRunMovedToTrialEventArgs;
}  // namespace ZData

// A column showing one parameter of the parameter manager: a run parameter
// (type 1014, one value per run) or a trial parameter (1015, one value per
// trial; a run shows its trial's value). Its EUID is the parameter's id. It
// stores no values: its data sets hold run and trial references that the
// parameter reference cache resolves at each read, so a changed value shows
// at once. What it keeps is which rows appear: an info per run or trial, an
// across-runs data set, an across-trials data set (trial parameters), a
// data set per trial listing its runs (run parameters) and aggregate data
// sets. It follows the manager's and the repository's run and trial events
// and decides by itself whether its values are numbers or text.
class ZDataParameterMeasurement final : public ZDataMeasurementFace<ZDataMeasurement>,
                                        public ZData::ITrialMeasurement,
                                        public ZData::IDataParameterReferenceMeasurementAccess,
                                        public ParameterAggregateOwner {
public:
    static constexpr int RunParameterType = 1014;
    static constexpr int TrialParameterType = 1015;
    static constexpr int TrialGroupType = 2048;
    static constexpr int AcrossGroupType = 2049;
    // ValueTypeState before the first check.
    static constexpr int ValueTypeUnknown = -2;

    // Group kind 2048 makes a trial-parameter column, any other a run one.
    ZDataParameterMeasurement(int groupKind, const QUuid& parameterID);
    // For loading: LoadFromXml does the rest.
    ZDataParameterMeasurement();
    ~ZDataParameterMeasurement() override;

    int GetSourceType() const { return m_sourceType; }
    int GetValueTypeState() const { return m_valueTypeState; }
    bool IsAutoDetectNumberFormat() const { return m_autoDetectNumberFormat; }
    ZDataSet* GetAcrossRunsDataSet() const { return m_acrossRunsDataSet; }
    ZDataSet* GetAcrossTrialsDataSet() const { return m_acrossTrialsDataSet; }
    const ZDataParameterMeasurementRunToDataInfoMap& RunInfos() const { return m_runInfos; }
    const ZDataParameterMeasurementTrialNumberToInfoMap& TrialInfos() const { return m_trialInfos; }

    // ---- Making data sets ----
    ZDataSet* CreateDataSetFromReferenceCache(bool acrossRuns, int cacheType);
    ZDataSet* CreateDataSetFromReferenceCacheWithID(const QUuid& id, bool byRun, int cacheType);
    ZDataSet* CreateRunReferenceDataSet(int groupType, int groupNumber, const QUuid& id);
    // Run parameters only; named with the trial's "!Name!". Not added.
    ZDataSet* CreateDataSetForGroup(const QUuid& trialID, uint trialNumber, int cacheType);

    // ---- Filling ----
    void FillDataSetFromParameters(ZDataSet* dataSet);
    void FillDataSetFromParameterRow(ZDataSet* dataSet);
    void WriteParameterValuesToDataSet(ZDataSet* dataSet, uint trialNumber);
    void RefillAcrossSets();
    void EnsureTrialDataSets();

    // ---- Value type ----
    void UpdateValueType(const QVariant& value, int rowNumber);
    void RecheckValueType();
    void AdaptNumberFormat(int decimals, bool wasNumeric);

    // ---- IDataSource and IDataMeasurement ----
    ZDataToken GetDataToken() const override { return ZDataMeasurement::GetDataToken(); }
    int GetDataSourceType() const override { return m_sourceType; }
    int GetSourceKind() const override { return 1; }
    int GetValueType() const override;
    bool IsUserEditable() const override { return m_isUserEditable; }
    bool IsValid() const override { return true; }
    bool QueryErrorState(bool&) const override { return false; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool DependsOnParameters() const override { return true; }
    bool TracksRuns() const override { return true; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override { return 1e-8; }
    bool AllowsCustomUnits() const override { return false; }
    bool CanChangeGenericType(int, int, bool) const override { return false; }
    bool CanChangeBaseUnit() const override { return false; }
    // Also the parameter's name in the manager.
    void SetLongName(const QString& name) override;
    // Ends the automatic decimals.
    int SetNumberFormatter(const ZNumberFormatter& formatter) override;
    ZData::IDataRead* GetDataRead(const QUuid& id) override;
    ZData::IDataEdit* GetDataEdit(const QUuid& id) override;
    ZData::IDataInfo* GetDataSet(const QUuid& id) override;
    ZData::IDataInfo* FindDataSetByGroup(int type, int number) override;
    ZData::IDataRead* GetDataReadForDataGroup(int type) override;
    QUuid GetDataSetIDForDataGroup(int type) const override;
    QUuid GetCurrentDataSetID() const override;
    int GetDataSetCount(int filter) const override;
    void GetDataSetsOfGroupType(QList<ZData::IDataInfo*>& dataSets, int filter) override;
    void GetDataSetIDsOfGroupType(QList<QUuid>& ids, int filter) const override;
    // A run (1014) or trial (1015) id gets a new parameter adapter over that
    // row; the across sets and aggregates get data-set adapters.
    ZDataAdapter* CreateDataSetAdapter(const QUuid& id) override;
    int GetNaturalIndependentVariableType(int) const override { return 0; }
    int GetIndependentVariableType() const override { return 7; }
    int GetIndependentVariable(QUuid&) const override { return 7; }
    int GetDataSetIndependentVariable(const QUuid& id, QUuid& euid) const override;
    ZData::IAggregateDataSetOwner* GetAggregateDataSetOwner() override { return this; }
    void SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                           double startValue, bool startFlag, double endLimit, bool collecting) override;
    void DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete) override;
    void UndeleteDataSet(const QUuid& dataSetId) override;
    void RefreshDataSetFromParameters(const QUuid& dataSetId) override;

    // ---- IDataParameterReferenceMeasurementAccess ----
    QUuid GetParameterID() const override { return GetEUID(); }
    ZData::IDataMeasurement* GetDataMeasurement() override { return this; }
    ZData::IDataInfo* GetRunDataInfo(uint runNumber) override;
    ZData::IDataInfo* GetTrialDataInfo(uint trialNumber) override;
    ZDataResultCode GetRunValueText(uint runNumber, QString& text) override;
    ZDataResultCode GetRunValue(uint runNumber, ZDataValue& value) override;
    ZDataResultCode GetTrialValueText(uint trialNumber, QString& text) override;
    ZDataResultCode GetTrialValue(uint trialNumber, ZDataValue& value) override;

    // ---- ITrialMeasurement ----
    ZData::IDataMeasurement* GetMeasurement() override { return this; }
    ZData::ITrialInfo* GetTrialInfo(const QUuid& trialID) override;
    void GetTrialInfos(QList<ZData::ITrialInfo*>& infos) override;

    // ---- XML ----
    // The column attributes, "DataGroup", "DataMeasSourceType",
    // "AutoDetectNumberFormat", the infos' symbols and the saved aggregates.
    void SaveToXml(QDomElement& element) const override;
    // The across data sets are made anew, never read.
    bool LoadFromXml(const QDomElement& element) override;

protected:
    void OnDataSetEventRaised(int kind) override;
    ZDataMeasurement& AggregateColumn() override { return *this; }
    const ZDataMeasurement& AggregateColumn() const override { return *this; }
    int AggregateSourceType() const override { return m_sourceType; }
    bool GathersTrials() const override { return IsTrialColumn(); }
    void AddOwnAggregate(ZAggregateDataSet* aggregate) override;

private:
    bool IsTrialColumn() const { return m_sourceType == TrialParameterType; }
    static ZData::IDataParameterControl* Manager();
    static ZData::IRepository* Repository();
    void MakeAcrossDataSets();
    void SyncInfos();
    void ApplyNumberParameterFormat();
    void EnsureTrialDataSet(uint trialNumber);
    // Its own data sets join without the data-set reaction, which the
    // caller's own refill makes unnecessary.
    void AddOwnDataSet(ZDataSet* dataSet);
    bool IsAcrossID(const QUuid& id) const;
    void SetValueTypeState(int state, bool numeric, int oldType, int newType);
    // The first value of the parameter that is text: its row (-1 for a
    // preset). False when every value is a number.
    bool FindTextValue(int& row) const;
    void RaiseTrialEvent(ZEvent<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>& event, const QUuid& trialID,
                         int trialNumber, ZData::IDataInfo* info, bool flag);

    // ---- Subscriptions and their handlers ----
    void SubscribeToParameterEvents();
    void UnsubscribeFromParameterEvents();
    void ChangeSubscriptions(bool subscribe);
    void OnMeasuredParameterChanged(ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs& args);
    void OnRunDeleted(ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs& args);
    void OnRunUndeleted(ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs& args);
    // The run's trial from the row (0 without one), after its data set and
    // the across sets were rewritten.
    uint RefillForRunRow(const ZData::ZDataParameterRowChangedEventArgs& args, QUuid& trialID);
    void OnTrialAdded(ZData::IRepository&, ZData::TrialEventArgs& args);
    void OnTrialDeleting(ZData::IRepository&, ZData::TrialEventArgs& args);
    void OnTrialDeleted(ZData::IRepository&, ZData::TrialEventArgs& args);
    void OnTrialUndeleted(ZData::IRepository&, ZData::TrialEventArgs& args);
    void OnRunMovedBetweenTrials(ZData::IRepository&, ZData::ZRunMovedToTrialEventArgs& args);

    bool m_isUserEditable = false;
    bool m_autoDetectNumberFormat = true;
    int m_sourceType = RunParameterType;
    int m_valueTypeState = ValueTypeUnknown;
    ZDataParameterMeasurementRunToDataInfoMap m_runInfos;
    ZDataParameterMeasurementTrialNumberToInfoMap m_trialInfos;
    ZDataSet* m_acrossRunsDataSet = nullptr;
    ZDataSet* m_acrossTrialsDataSet = nullptr;
    bool m_addingOwnDataSet = false;
};

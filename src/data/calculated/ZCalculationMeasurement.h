#pragma once

#include "data/bundles/base/IDataBundleOwner.h"
#include "data/calculated/CalculationInputState.h"
#include "data/calculated/ICalculationMeasurement.h"
#include "data/calculated/ICalculationThreadOwner.h"
#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/calculator/tree/CalcInput.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QMap>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <map>
#include <memory>
#include <vector>

class CalculationInputAssociations;
class ICalculationSourceProvider;
class ZCalculationThread;
class ZDataAssociation;
class ZDataSetTransactions;
struct CalculationEditSnapshot;
class QDomElement;

namespace ZData {
class IRepository;
class IDataBundle;
class ZDataSetAddedEventArgs;
class ZDataSetDeletedEventArgs;
class ZDataSetUndeletedEventArgs;
class ZDataSourceDeletedEventArgs;
class ZBundleDataChangedEventArgs;
class ZDataChangedEventArgs;
class ZInputUnitChangedEventArgs;
class ManualSamplingTargetsChangedEventArgs;
}  // namespace ZData

// A column whose values come from a formula over other columns (type 1007).
// The calculator owns the formula and attaches it; the column keeps one
// output data set per run of its inputs, each with a bundle that aligns the
// inputs and a worker thread that evaluates the formula over the bundle's
// rows and writes the values back on the data-engine thread. Changes of a
// bundle become work orders for only the rows they touch.
//
// Lives on the data-engine thread; the workers touch none of its members.
class ZCalculationMeasurement : public ZDataMeasurementFace<ZDataMeasurement, ZData::ICalculationMeasurement>,
                                public ZData::IDataBundleOwner,
                                public ICalculationThreadOwner {
public:
    // Edit state of an output data set, kept per data set.
    enum CalcDataType { Computed = 0, ComputedAndEdited = 1, StoredInFull = 2, Transient = 3 };

    // Independent-variable types the column reports.
    static constexpr int TimeIndependent = 1;
    static constexpr int RowIndexIndependent = 2;
    static constexpr int ModelRangeIndependent = 4;

    // The calculation of one output data set. The column owns the bundle and
    // the thread until the calculation is torn down.
    struct DataSetCalculation {
        std::unique_ptr<ZData::IDataBundle> bundle;
        std::unique_ptr<ZCalculationThread> thread;
        // 1 time, 2 row index; 0 when unknown.
        int indVarKind = 0;
        // Seconds; 0 when unknown.
        double samplePeriod = 0.0;
        // The repository made the bundle and takes it back.
        bool repositoryBundle = false;
    };

    explicit ZCalculationMeasurement(const QUuid& euid = QUuid());
    // Stops and waits for every worker before its bundle goes; the formula
    // itself stays.
    ~ZCalculationMeasurement() override;

    // ---- Data source ----
    int GetDataSourceType() const override;
    int GetSourceKind() const override { return 1; }
    int GetValueType() const override { return 1; }
    bool IsUserEditable() const override { return false; }
    // False only for a formula that reads one model range alone and that
    // range has no step.
    bool IsValid() const override;
    // An input reported an error state; the second flag is cleared.
    bool QueryErrorState(bool& flag) const override;
    QString GetMeasurementName() const override { return GetLongName(); }
    void SetShowChannelIDName(bool) override {}
    void ResetAccuracyDefaults() override {}
    bool AllowsCustomUnits() const override { return true; }
    bool CanChangeGenericType(int, int, bool) const override { return true; }
    bool CanChangeBaseUnit() const override { return true; }
    // With a formula and listeners to the unit, the change is bracketed as a
    // live update of the formulas that read this column.
    void SetCustomUnitString(const QString& text, int reason) override;
    void SetGenericTypeAndBaseUnit(int genericType, int unit, bool alsoDefault, int reason) override;
    void SetCustomGenericType(int genericType, const QString& unitText, int reason) override;
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool HasExpression() const override { return true; }
    // The formula yields one value per data set.
    bool DependsOnParameters() const override;
    bool TracksRuns() const override { return m_dataSetsTrackRuns; }
    double GetResolution() const override { return 1e-8; }

    // ---- Measurement ----
    int GetNaturalIndependentVariableType(int) const override { return 1; }
    int GetIndependentVariableType() const override;
    // Live only when every input exists, a named input data set is evenly
    // spaced and every input is live; never for an accumulating formula.
    bool IsLive() const override;
    // The largest of the inputs' periods; 0 when an input is missing.
    double GetSamplePeriod() const override;
    bool IsDataSetLive(const QUuid& dataSetId) const override;
    int GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid& sourceId) const override;
    int GetIndependentVariable(QUuid& sourceId) const override;
    // The sample period of that data set's calculation; 0 when absent.
    double GetDataSetSampleRate(const QUuid& dataSetId) const override;
    // True exactly while the current data set's thread writes back a live
    // order; false without a current data set or its calculation.
    bool IsBusy() const override;
    // Records the data set as transient.
    void CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber,
                       int independentVariableType) override;
    // Snapshot data sets (group types 8, 9, 11) are stored in full.
    void CreateDataSetWithStorages(QUuid& outId, int dataGroupType, int dataGroupNumber, const QUuid& dataSetId,
                                   const QString& name, int independentVariableType, bool flag,
                                   IDataStorage* independentStorage, IDataStorage* dependentStorage,
                                   const QString& ownerData) override;
    // A computed data set loses its values first and is never kept for
    // undelete through this path's listeners.
    void DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete) override;
    bool IsLiveSensorCalculation() const { return m_liveSensorCalculation; }

    // ---- Calculation measurement ----
    void CollectSourceTokens(bool throughCalculations, bool all, QList<ZDataToken>& tokens) override;
    void Recalculate(bool flag) override;
    void StopCalculations() override;
    void Rebuild(bool flag) override;
    void BeginUpdate() override;
    int EndUpdate() override;
    void ReleaseCalculations() override;
    void DumpFirstBundle(QString& text) override;
    bool IsUpdateSuspended() const { return m_updateSuspended; }

    // ---- Common calculation source ----
    // Unhooks from the attached formula, takes the new one (null detaches),
    // announces it and, with rebuild, builds the calculation again.
    void SetExpression(ZCalculationSupport::ICalculationExpression* expression, bool rebuild,
                       bool keepEdited) override;
    ZCalculationSupport::ICalculationExpression* GetExpression() const override { return m_expression; }
    void NotifyInputTypeChanging(const QUuid& sourceId, bool flag) override;
    void NotifyCalculationChanged() override;
    void SetCalculationFlag(bool flag) override { m_calculationFlag = flag; }
    bool GetCalculationFlag() const override { return m_calculationFlag; }

    // ---- Bundle owner ----
    // "ZCalculationMeasurement " and the long name.
    QString GetOwnerName() override;
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return false; }

    // ---- Thread owner ----
    bool OnWorkOrderCompleted(ZData::IDataBundle* bundle, ZDataSet* dataSet, unsigned start, unsigned end) override;

    // ---- Data-set calculations ----
    // Gives the output data set its bundle and thread (owned from now on) and
    // listens to the bundle; the data set must be the column's. False, taking
    // nothing, for an unknown data set or one that already has a calculation.
    bool AttachDataSetCalculation(const QUuid& dataSetId, std::unique_ptr<ZData::IDataBundle> bundle,
                                  std::unique_ptr<ZCalculationThread> thread, int indVarKind, double samplePeriod);
    // The bundle of that data set's calculation, or null.
    ZData::IDataBundle* GetDataSetBundle(const QUuid& dataSetId) const;
    ZCalculationThread* GetDataSetThread(const QUuid& dataSetId) const;
    // Starts the work of a data set that has just been given its calculation.
    void StartDataSetCalculation(ZData::IDataBundle* bundle, const QUuid& dataSetId);
    // Stops the data set's worker, deletes the data set's values and computes
    // them all again; a recording data set keeps taking its live stream.
    // With refill, the data set begins a refill: its frame readers keep the
    // former frame while the values are computed anew, and see the new one
    // from the write-back of the recompute's last order on.
    void RestartDataSetCalculation(const QUuid& dataSetId, bool refill);
    // Computes rows 0..last of the data set again as one recompute order:
    // every aligned row of its bundle (at least row 0), and for a column
    // that fills trial rows at least every trial row.
    void RecomputeDataSet(const QUuid& dataSetId);
    // Turns a bundle change into work orders on the data set's thread.
    void QueueBundleChange(const QUuid& dataSetId, bool live, const ZData::ZBundleDataChangedEventArgs& change);
    // Stops the data set's worker and waits until it has really ended, then
    // lets go of the bundle's events; the bundle itself stays.
    void ReleaseBundle(ZData::IDataBundle* bundle, const QUuid& dataSetId);
    // Tears the calculation down, then deletes every data set.
    void ResetCalculation();
    // Deletes every data set for good; kinds that keep data sets no formula
    // makes keep those.
    virtual void DeleteAllDataSets() { ZDataMeasurement::DeleteAllDataSets(); }
    // Whether the rows of a data set are trials, one per trial, so that a
    // recomputation covers them all.
    virtual bool FillsTrialRows() const { return false; }

    // ---- Edit state ----
    // CalcDataType of the data set; -1 when the column keeps none.
    int GetCalcDataType(const QUuid& dataSetId) const;
    // How a data set is kept (CalcDataType), as a workbook stored it.
    void SetCalcDataType(const QUuid& dataSetId, int type) { m_calcDataTypes[dataSetId] = type; }
    // The user's edits of a data set, replayed once a recomputation reaches
    // every row they touch.
    void SetPendingTransactions(const QUuid& dataSetId, std::unique_ptr<ZDataSetTransactions> transactions);
    bool HasPendingTransactions() const { return !m_pendingTransactions.empty(); }
    // Before a formula change: stored-in-full data sets are deleted (kept
    // for undelete with keepDeleted) and the edits of edited data sets are
    // set aside with keepDeleted; the pending edits are dropped. True when
    // a stored data set was deleted.
    bool TakeEditSnapshot(bool keepDeleted);
    // Undo of a formula change: the last snapshot's data sets come back and
    // its edits become the pending ones. False without a snapshot or when
    // it held nothing.
    bool RestoreEditSnapshot();
    std::size_t GetEditSnapshotCount() const { return m_editSnapshots.size(); }

    // ---- Persistence (ZCalculationMeasurementXml.cpp) ----
    // The reserved data sets of the data-parameter calculations.
    static constexpr QUuid FirstAggregateDataSetID = ::AllRunsDataSetID;
    static constexpr QUuid SecondAggregateDataSetID = ::AllTrialsDataSetID;
    // Identities, edits and the values that cannot be computed again; the
    // formula is saved by the calculator.
    void SaveToXml(QDomElement& element) const override;
    // Every data set is replaced by the element's; edits wait as pending
    // edits for the recompute.
    bool LoadFromXml(const QDomElement& element) override;

    // ---- Inputs ----
    const CalcInputList& GetDependencies() const { return m_dependencies; }
    // Whether the rows are numbered instead of following an input.
    bool IsRowIndexed() const { return m_rowIndexed; }
    int GetAlignmentMode() const { return m_alignmentMode; }

    // ---- Input analysis and pairing (ZCalculationInputs.cpp) ----
    // The calculator's provider of sources the repository does not hold;
    // process-wide. Without one set, the repository's calculation services
    // answer; null when neither is there.
    static void SetSourceProvider(ICalculationSourceProvider* provider);
    static ICalculationSourceProvider* GetSourceProvider();
    // Classifies the formula's inputs: which one drives the output data
    // sets, which read one fixed data set, which are read through
    // associations, and how the rows are aligned.
    void AnalyzeInputs();
    // Fills the plan of output data sets from the analysed inputs.
    virtual void PlanDataSets(bool keepSingle);
    // The inputs' data sets of that group for a new output data set; the
    // output id (an existing one of the group, else new), null when an
    // input lacks the group.
    QUuid PairInputDataSetsForNewOutput(int groupType, int groupNumber);
    bool PairInputDataSetsByGroup(const QUuid& outputId, int groupType, int groupNumber);
    // Whether a new input data set gives an output data set, and which; the
    // inputs that still lack it are counted.
    bool FindOutputDataSetForInput(const QUuid& inputId, int groupType, int groupNumber, int& missing,
                                   QUuid& outputId);
    bool RestsOnUserEnteredData(bool countUnpaired, bool check, bool& tracks) const;
    // The group number of the column's data set of that id, else of the
    // first input that has one (its index in dependency); 0 when none has.
    int GroupNumberOfDataSet(const QUuid& dataSetId, int* dependency = nullptr) const;
    // The independent-variable kind of an output data set: 1 time, 2 row
    // index, or the range's kind for a range calculation.
    int IndVarKindOf(const QUuid& dataSetId, bool hasBundle) const;
    // The values of the inputs read through associations (row 0 of their
    // data set for that output) in the units the formula wants; empty values
    // for bundle inputs and for what cannot be read.
    QVector<ZDataValue> GatherFixedInputValues(const QUuid& dataSetId) const;
    // The across-runs views (group types 14 and 15) never give output data
    // sets.
    static bool IsIgnoredGroupType(int groupType);
    virtual bool UsesRunParameterList(ZData::IDataSource&) const { return false; }
    virtual int GetInputDataSetFilter(ZData::IDataSource&) const { return 1; }
    const CalculationInputState& GetInputState() const { return m_inputs; }
    int GetMeasurementIndVarType() const { return m_measurementIndVarType; }
    int GetInputIndVarType() const { return m_inputIndVarType; }
    bool IsInputInError() const { return m_inputInError; }

    // ---- Output data sets (ZCalculationDataSets.cpp) ----
    // Makes an output data set over fresh storages, watched and current.
    void CreateOutputDataSet(const QUuid& dataSetId, int groupNumber, int groupType, unsigned capacity,
                             bool nameFromInput);
    // The planned data set current: found, restored or made (existed false).
    bool EnsureOutputDataSet(const PlannedDataSet& plan, bool& existed);
    // Fresh storages when the data set's present ones no longer fit.
    void RefreshDataSetStorages(ZDataSet& dataSet, unsigned capacity);
    // Gives the data set a bundle over its inputs and a thread.
    bool CreateDataSetCalculation(const QUuid& dataSetId, int groupNumber, bool startNow, bool synchronous);
    // Creates, keeps and deletes output data sets to match the plan.
    void SyncDataSets(bool keepDeleted, bool keepEdited);
    void ReplanDataSets();
    void RemoveDataSetCalculation(const QUuid& dataSetId);
    void RemoveAllDataSetCalculations();
    void DeleteOutputDataSet(const QUuid& dataSetId, bool keep);
    void UndeleteAndWatchDataSet(const QUuid& dataSetId);
    // The column's run data sets (group type 1), by group number.
    virtual PlannedDataSetList ListRunDataSets() const;
    bool IsRecordingDataSet(const QUuid& dataSetId) const;
    // A new input data set that may give an output data set.
    bool CreateAndComputeDataSet(const QUuid& dataSetId, int groupType, int groupNumber, bool refill);
    // The data set that the column shows and records into.
    QUuid GetCurrentDataSetID() const override;
    // Recording (called by the repository while runs are recorded).
    void SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                           double startValue, bool startFlag, double endLimit, bool collecting) override;
    void StopRecordingAt(double endLimit) override;
    // A recording state of 4 (pre-start) takes the new state; any other
    // stays.
    void UpdateRecordingState(int state) override;

    // ---- Live outputs and deferred work (ZCalculationLiveOutputs.cpp) ----
    // The interval of the data set's bundle over live sensors, from the
    // bundle's time synchronisation, whose sample period the calculation
    // keeps. False without a calculation, without live
    // sensors, without a time synchronisation, for an accumulating formula
    // and for an interval of 0.
    bool GetUsableSamplePeriod(const QUuid& dataSetId, double& interval);
    // Removes the data set's calculation before its deletion is heard.
    void RaiseDataSetDeleted(ZData::ZDataSetDeletedEventArgs& args) override;

    // ---- Re-pairing and user-entered inputs (ZCalculationInputs.cpp) ----
    // An output data set switches dependency to the input data set and is
    // computed again; an output not yet planned is paired by its group.
    bool RecalculateForInputDataSet(const QUuid& outputId, int groupNumber, int dependency, const QUuid& inputId);
    // An input data set came back or a derived kind reports one: its output
    // data set is made and computed.
    void OnInputDataSetAvailable(const QUuid& inputId, int groupType, int groupNumber);
    // The inputs pair by user-entered tables: each input without a fixed
    // data set reads its table of the first planned output's group.
    void PairUserEnteredInputs();
    // The source's user-entered table of that group; with store, it becomes
    // what the dependency reads for the output. Null without one.
    QUuid PairUserEnteredInput(const QUuid& sourceId, const QUuid& outputId, int groupNumber, bool store,
                               int dependency);
    // Trial-parameter inputs: a trial's data set is made or computed again,
    // or deleted with its calculation.
    virtual void OnInputTrialChanged(const QUuid& trialId, int trialNumber);
    virtual void OnInputTrialRemoved(const QUuid& trialId);
    // An input data set's values changed: outputs without bundle inputs, and
    // outputs that read a parameter through an association, are computed
    // again.
    void OnInputDataChanged(ZDataAssociation& association, const QUuid& dataSetId);
    // A single value of an input changed: the outputs that read it are
    // computed again (every run of a trial for a trial parameter).
    void OnInputSingleValueChanged(ZDataAssociation& association, const QUuid& dataSetId);
    // Input refills: the output data set of the same id refills with them.
    void OnInputRefillBegun(ZDataAssociation& association, const QUuid& dataSetId);
    void OnInputRefillEnded(ZDataAssociation& association, const QUuid& dataSetId);

    // ---- Input notifications (through the associations) ----
    void OnInputDataSetAdded(ZDataAssociation& association, const ZData::ZDataSetAddedEventArgs& args);
    void OnInputDataSetDeleted(ZDataAssociation& association, const QUuid& dataSetId, bool keptForUndelete);
    void OnInputDataSetUndeleted(ZDataAssociation& association, const QUuid& dataSetId, int groupType,
                                 int groupNumber);
    void OnInputSourceDeleted(ZDataAssociation& association, bool keptForUndelete);
    // Checks the formula's references again and builds the calculation anew.
    void Reanalyze();

protected:
    // Called after a data set's orders complete and after a synthetic
    // computation; nothing here.
    virtual void OnDataSetComputed(ZData::IDataBundle*, const QUuid&) {}
    // A saved reserved aggregate (first or second); a plain calculated
    // column has none.
    virtual void LoadReservedDataSet(const QDomElement&, bool) {}
    // For kinds that plan their output data sets themselves.
    void SetPlannedDataSets(const PlannedDataSetList& plan) { m_inputs.plannedDataSets = plan; }
    // For kinds that load their own element.
    void SetMeasurementIndVarType(int type) { m_measurementIndVarType = type; }
    // In ResetCalculation, after the teardown and before the data sets are
    // deleted; nothing here.
    virtual void OnResettingCalculation() {}

private:
    friend class CalculationInputAssociations;
    using ExpressionChangedArgs = ZCalculationSupport::ZExpressionChangedEventArgs;

    void SubscribeExpression(ZCalculationSupport::ICalculationExpression& expression, bool subscribe);
    void SubscribeBundle(ZData::IDataBundle& bundle, bool subscribe);
    void SubscribeDataSet(const QUuid& dataSetId, bool subscribe);
    void OnExpressionChanged(ZCalculationSupport::ICalculationExpression& expression, ExpressionChangedArgs& args);
    void OnExpressionDestroyed(ZCalculationSupport::ICalculationExpression& expression);
    void OnSettingsChanged(bool needsRecalculation);
    void OnBundleDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    void OnInputUnitChanged(ZData::IDataBundle& bundle, ZData::ZInputUnitChangedEventArgs& args);
    void OnDataSetDataChanged(ZData::IDataRead& reader, ZData::ZDataChangedEventArgs& args);
    void OnManualSamplingTargetsChanged(ZData::IRepository& repository,
                                        ZData::ManualSamplingTargetsChangedEventArgs& args);

    // Every data set's calculation stopped and released; the input lists
    // emptied.
    void TearDownCalculation();
    // The formula's inputs and its row-index setting.
    void ReadDependencies();
    // Starts the data set's thread with the fixed-input values and queues
    // its rows 0..last as one recompute order.
    void QueueRecompute(const QUuid& dataSetId, unsigned last);
    void QueuePieces(ZCalculationThread& thread, int kind, int start, int end, unsigned rowCount, bool live,
                     const QUuid& dataSetId);
    void SetAlignment(int mode);
    void RaiseIndependentTypeChange(int before);
    const QUuid* FindDataSetOfBundle(const ZData::IDataBundle& bundle) const;
    // The input's source as a measurement, or null.
    ZData::IDataMeasurement* InputMeasurement(const CalcInput& input) const;
    // The named data set of an input; null without one or when it is gone.
    ZData::IDataInfo* NamedInputDataSet(const CalcInput& input) const;
    // Runs the unit change, bracketed as a live update of the formulas that
    // read this column when it has a formula and the unit has listeners.
    template <class Change>
    void WithLiveUpdate(Change change);
    void ReleaseCalculation(const QUuid& dataSetId);
    // The input's column, or null.
    ZData::IDataSource* InputSource(const CalcInput& input) const;
    // Loading: one data set of "DataSetAttributes" or "DataSet".
    void LoadComputedDataSet(const QDomElement& attributes);
    void LoadStoredDataSet(const QDomElement& element);
    // Adds a loaded data set under an id no other loaded one holds and
    // listens to its data changes.
    void AddLoadedDataSet(ZDataSet* dataSet);

    int m_measurementIndVarType = RowIndexIndependent;
    int m_inputIndVarType = RowIndexIndependent;
    ZCalculationSupport::ICalculationExpression* m_expression = nullptr;
    std::map<QUuid, DataSetCalculation> m_dataSetCalculations;
    QMap<QUuid, int> m_calcDataTypes;
    CalcInputList m_dependencies;
    std::map<QUuid, std::unique_ptr<ZDataSetTransactions>> m_pendingTransactions;
    std::vector<std::unique_ptr<CalculationEditSnapshot>> m_editSnapshots;
    QUuid m_independentSourceId;
    int m_alignmentMode = 1;
    int m_updateSuspendCount = 0;
    bool m_liveSensorCalculation = false;
    bool m_updateSuspended = false;
    bool m_inputInError = false;
    bool m_rowIndexed = false;
    bool m_calculationFlag = false;
    bool m_dataSetsTrackRuns = true;
    bool m_samplingTargetsChanged = false;

    // Input analysis and pairing (ZCalculationInputs.cpp).
    struct InputCounts;
    void AnalyzeMeasurementInput(std::size_t index, ZData::IDataMeasurement& input, InputCounts& counts);
    void AnalyzeParameterInput(std::size_t index, ZData::IDataMeasurement& input, InputCounts& counts);
    void AnalyzeExternalInput(std::size_t index, InputCounts& counts);
    void BindTrialIdentifier();
    void BindMasterTime();
    bool FollowsOutput(std::size_t index) const;
    // The dependency's named data set, else the one it always reads; null
    // when it follows the output data set.
    QUuid FixedInputDataSet(std::size_t index) const;
    void AddAssociation(const QUuid& sourceId, const QUuid& dataSetId);
    void DestroyAssociations();
    void ReleaseUseCounts();
    int AssociationIndex(const ZDataAssociation& association) const;
    bool FindFollowingDependency(std::size_t& index) const;
    QList<QUuid> CommonRunDataSetIds() const;
    QList<QUuid> RunDataSetIdsOf(const CalcInput& input) const;
    void PlanFromInputDataSets(ZData::IDataMeasurement& input, bool userEnteredPairing);
    void PlanSingleDataSet(bool keepSingle);
    // One output per trial the parameter manager lists, under the trial's id.
    void PlanTrialDataSets();
    // Re-pairing of an input that does not follow runs beside inputs that
    // do (ZCalculationInputsPairing.cpp): outputs of its new table's group
    // and after read that table; outputs of a deleted table go back to the
    // table before theirs, or go when there is none.
    void RepairForGainedInputDataSet(int dependency, const QUuid& inputId, int groupNumber);
    void RepairForLostInputDataSet(int dependency, const QUuid& inputId);
    // The dependency's source as a measurement; null out of range.
    ZData::IDataMeasurement* DependencySource(int dependency) const;
    // Wired synchronously: the data set is the current one and live.
    bool IsCurrentLiveDataSet(const QUuid& dataSetId) const;
    void PlanMixedPairing(int master);
    void NameOutputDataSet(ZDataSet& dataSet);
    bool IsTimeColumn(const QUuid& sourceId) const;
    QUuid MasterTimeId() const;
    ZDataValue ReadFixedInputValue(const CalcInput& input, const QUuid& dataSetId) const;
    void ApplyReferencedRange();
    // Attaching a formula: its range form and data group, then the build.
    void ApplyExpression(bool rebuild);
    // A formula over a model range without step or bounds: one data set
    // whose values the formula gives when they are read.
    bool ApplyModelRange();
    // Through calculated columns of one input down to the column they rest
    // on; null when a calculated column on the way has no single input.
    QUuid ResolveBaseSource(const QUuid& sourceId) const;
    // Output data sets (ZCalculationDataSets.cpp).
    void MakeDataSetStorages(const QUuid& dataSetId, unsigned capacity, IDataStorage*& dependent,
                             IDataStorage*& independent);
    QUuid InputDataSetFor(const QUuid& outputId, std::size_t dependency, int groupNumber);
    void MakeCurrent(const QUuid& dataSetId);
    bool PrepareRangeDataSet(const QUuid& dataSetId, IDataStorage* independent, IDataStorage* dependent);

    CalculationInputState m_inputs;
    std::unique_ptr<CalculationInputAssociations> m_associationOwner;
    QUuid m_currentDataSetId;

    // Live outputs and deferred work (ZCalculationLiveOutputs.cpp).
    // Create-and-compute requests queued while data-set events are
    // deferred are equal for the same data set and first flag.
    bool IsSamePendingEvent(const PendingEvent& a, const PendingEvent& b) const override;
    void OnOtherPendingEvent(PendingEvent& pending) override;
    // Queues a create-and-compute request (kind 3 or 4) while data-set
    // events are deferred.
    void QueueCreateAndCompute(int kind, const QUuid& dataSetId, int groupType, int groupNumber, bool reanalyze,
                               bool refill);
    // Input associations in a refill of their data set.
    QVector<const ZDataAssociation*> m_refillingInputs;
};

/*
 * Runs a formula over its input columns: each wired output data set has a bundle, which aligns the
 * inputs, and a thread, which evaluates the formula into the data set. A bundle's change arrives
 * at OnBundleDataChanged, becomes work orders in QueueBundleChange, and is reported back through
 * OnWorkOrderCompleted. Changed constants and parameters take the route through RecomputeDataSet
 * instead. SetExpression and Rebuild tear the wiring down before building anew, since the threads
 * are handed the formula, the bundle and the data set as pointers. The shared state is
 * m_dataSetCalculations, keyed by output id, and m_dependencies, the formula's inputs by index.
 */
#include "data/calculated/ZCalculationMeasurement.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/calculated/CalculatedNumberFormat.h"
#include "data/calculated/CalculationEditSnapshot.h"
#include "data/calculated/CalculationInputAssociations.h"
#include "data/calculated/CalculationWorkPlan.h"
#include "data/calculated/ICalculationSourceProvider.h"
#include "data/calculated/ZCalculationThread.h"
#include "data/calculated/ZCalculationWorkOrder.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetTransaction.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/independent/ZDataAssociation.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/BundleTimeSyncs.h"
#include "data/repository/IRepository.h"
#include "data/repository/RunEventArgs.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QDebug>

#include <algorithm>

using ZCalculationSupport::ICalculationExpression;
using ZCalculationSupport::ZExpressionChangedEventArgs;

namespace {

using ExpressionChangedDelegate = ZTwoArgDelegate<ZCalculationMeasurement, ZCalculationMeasurement,
                                                  ICalculationExpression&, ZExpressionChangedEventArgs&>;
using ExpressionDestroyedDelegate =
    ZOneArgDelegate<ZCalculationMeasurement, ZCalculationMeasurement, ICalculationExpression&>;
using BundleChangedDelegate = ZTwoArgDelegate<ZCalculationMeasurement, ZCalculationMeasurement, ZData::IDataBundle&,
                                              ZData::ZBundleDataChangedEventArgs&>;
using InputUnitDelegate = ZTwoArgDelegate<ZCalculationMeasurement, ZCalculationMeasurement, ZData::IDataBundle&,
                                          ZData::ZInputUnitChangedEventArgs&>;
using DataChangedDelegate =
    ZTwoArgDelegate<ZCalculationMeasurement, ZCalculationMeasurement, ZData::IDataRead&, ZData::ZDataChangedEventArgs&>;
using SamplingTargetsDelegate = ZTwoArgDelegate<ZCalculationMeasurement, ZCalculationMeasurement, ZData::IRepository&,
                                                ZData::ManualSamplingTargetsChangedEventArgs&>;

// Bundle alignment modes.
constexpr int AlignByRows = 1;
constexpr int AlignByTime = 3;
// Snapshot group types, whose data sets cannot be computed again.
constexpr int FftSnapshotGroup = 8;
constexpr int ScopeSnapshotGroup = 9;
constexpr int SnapshotGroup = 11;

// Bits 8 to 15 of a unit id name its group.
int UnitGroup(int unit)
{
    // 0x0305 lies in group 3 and 0x0402 in group 4; two ids that differ only in the low byte share
    // a group.
    return (unit >> 8) & 0xff;
}

// The last row of a data set with one row per trial; 0 without trials.
unsigned LastTrialRow()
{
    const ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager();
    const int trials = manager != nullptr ? static_cast<int>(manager->GetTrialNumbers().size()) : 0;
    // Rows count from 0, so three trials end at row 2. A single trial gives 0 as well, the same as
    // none.
    return trials > 1 ? static_cast<unsigned>(trials - 1) : 0;
}

}  // namespace

ZCalculationMeasurement::ZCalculationMeasurement(const QUuid& euid)
    : ZDataMeasurementFace<ZDataMeasurement, ZData::ICalculationMeasurement>(euid)
{
    // The formatter is a local value: its two settings reach the measurement only when it is
    // stored again.
    ZNumberFormatter formatter = GetNumberFormatter();
    formatter.SetFixedDecimals(FixedDecimals);
    formatter.SetOutputFormatMode(FixedDecimalsMode);
    StoreNumberFormatter(formatter);
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->ManualSamplingTargetsChanged.AddHandler(
            SamplingTargetsDelegate(this, &ZCalculationMeasurement::OnManualSamplingTargetsChanged));
}

ZCalculationMeasurement::~ZCalculationMeasurement()
{
    // Workers must end while the formula they evaluate is still attached, and teardown itself
    // calls the formula. After that the handlers come off, so that neither the formula nor a data
    // set calls into a destroyed object.
    TearDownCalculation();
    if (m_expression != nullptr)
        SubscribeExpression(*m_expression, false);
    for (const QUuid& id : DataSets().keys())
        SubscribeDataSet(id, false);
}

// ---- Data source ----

int ZCalculationMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::Calculation;
}

bool ZCalculationMeasurement::IsValid() const
{
    if (m_expression == nullptr)
        return true;
    // A column without a formula is valid. Among formulas, only a referenced range that lacks its
    // step makes it invalid; being unbounded does not.
    bool withoutStep = false;
    bool unbounded = false;
    return !(m_expression->GetReferencedRangeForm(withoutStep, unbounded) && withoutStep);
}

bool ZCalculationMeasurement::QueryErrorState(bool& flag) const
{
    // The flag is cleared in every case; the error state travels in the return value alone.
    flag = false;
    return m_inputInError;
}

template <class Change>
void ZCalculationMeasurement::WithLiveUpdate(Change change)
{
    // Settled once before the change runs, so that live update is switched off exactly when it was
    // switched on, even if the change adds or removes handlers. With nobody listening to unit
    // changes the bracket is left out.
    const bool bracketed =
        m_expression != nullptr && (BaseUnitChanged.HandlerCount() > 0 || DefaultUnitChanged.HandlerCount() > 0);
    if (bracketed)
        m_expression->SetLiveUpdate(GetEUID(), true);
    change();
    if (bracketed)
        m_expression->SetLiveUpdate(GetEUID(), false);
}

void ZCalculationMeasurement::SetCustomUnitString(const QString& text, int reason)
{
    using Face = ZDataMeasurementFace<ZDataMeasurement, ZData::ICalculationMeasurement>;
    WithLiveUpdate([&] { Face::SetCustomUnitString(text, reason); });
}

void ZCalculationMeasurement::SetGenericTypeAndBaseUnit(int genericType, int unit, bool alsoDefault, int reason)
{
    using Face = ZDataMeasurementFace<ZDataMeasurement, ZData::ICalculationMeasurement>;
    WithLiveUpdate([&] { Face::SetGenericTypeAndBaseUnit(genericType, unit, alsoDefault, reason); });
}

void ZCalculationMeasurement::SetCustomGenericType(int genericType, const QString& unitText, int reason)
{
    using Face = ZDataMeasurementFace<ZDataMeasurement, ZData::ICalculationMeasurement>;
    WithLiveUpdate([&] { Face::SetCustomGenericType(genericType, unitText, reason); });
}

bool ZCalculationMeasurement::DependsOnParameters() const
{
    return m_expression != nullptr && m_expression->IsSingleValue();
}

// ---- Measurement ----

int ZCalculationMeasurement::GetIndependentVariableType() const
{
    return m_rowIndexed ? RowIndexIndependent : m_measurementIndVarType;
}

ZData::IDataSource* ZCalculationMeasurement::InputSource(const CalcInput& input) const
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr ? repository->GetDataSource(input.sourceId) : nullptr;
}

ZData::IDataMeasurement* ZCalculationMeasurement::InputMeasurement(const CalcInput& input) const
{
    // The cast of a null source gives null, so an absent source and one without data sets, such as
    // a constant, look alike here. Callers that must tell them apart, such as IsLive, ask
    // InputSource first.
    return dynamic_cast<ZData::IDataMeasurement*>(InputSource(input));
}

ZData::IDataInfo* ZCalculationMeasurement::NamedInputDataSet(const CalcInput& input) const
{
    ZData::IDataMeasurement* measurement = InputMeasurement(input);
    return measurement != nullptr && !input.dataSetId.isNull() ? measurement->GetDataSet(input.dataSetId) : nullptr;
}

bool ZCalculationMeasurement::IsLive() const
{
    // Accumulating formulas are never live, and neither is a calculation with an input source that
    // cannot be found. A formula with no inputs at all passes the loop and counts as live.
    bool running = false;
    bool sequence = false;
    if (m_expression == nullptr || m_expression->GetAccumulationForm(running, sequence))
        return false;
    for (const CalcInput& input : m_dependencies) {
        ZData::IDataSource* source = InputSource(input);
        if (source == nullptr)
            return false;
        // A named data set has to pass twice: by its own uniform interval here and by its
        // measurement being live below.
        if (!input.dataSetId.isNull()) {
            ZData::IDataInfo* named = NamedInputDataSet(input);
            if (named == nullptr || !named->HasUniformIndependentInterval())
                return false;
        }
        // Columns without data sets (constants) do not vary, so they never
        // keep the column from being live.
        auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(source);
        if (measurement != nullptr && !measurement->IsLive())
            return false;
    }
    return true;
}

double ZCalculationMeasurement::GetSamplePeriod() const
{
    // The slowest input sets the pace: periods 0.1 and 0.5 give 0.5. A constant adds 0.0 and so
    // changes nothing, but an absent source or named data set makes the whole result 0.0, whatever
    // was found before it.
    double largest = 0.0;
    for (const CalcInput& input : m_dependencies) {
        ZData::IDataSource* source = InputSource(input);
        if (source == nullptr)
            return 0.0;
        double period = 0.0;
        if (!input.dataSetId.isNull()) {
            ZData::IDataInfo* named = NamedInputDataSet(input);
            if (named == nullptr)
                return 0.0;
            period = named->GetIndependentInterval();
        } else if (auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(source)) {
            period = measurement->GetSamplePeriod();
        }
        largest = std::max(largest, period);
    }
    return largest;
}

bool ZCalculationMeasurement::IsDataSetLive(const QUuid& dataSetId) const
{
    bool running = false;
    bool sequence = false;
    if (m_expression == nullptr || m_expression->GetAccumulationForm(running, sequence))
        return false;
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    // An existing data set is judged by its own interval; before it exists, the inputs have to
    // answer.
    return dataSet != nullptr ? dataSet->HasUniformIndependentInterval() : IsLive();
}

bool ZCalculationMeasurement::IsBusy() const
{
    const ZCalculationThread* thread = GetDataSetThread(GetCurrentDataSetID());
    return thread != nullptr && thread->IsWritingLive();
}

int ZCalculationMeasurement::GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid& sourceId) const
{
    if (m_rowIndexed) {
        sourceId = QUuid();
        return RowIndexIndependent;
    }
    // Without a calculation for the data set the kind is 0, yet sourceId is still filled in.
    sourceId = m_independentSourceId;
    const auto found = m_dataSetCalculations.find(dataSetId);
    return found != m_dataSetCalculations.end() ? found->second.indVarKind : 0;
}

int ZCalculationMeasurement::GetIndependentVariable(QUuid& sourceId) const
{
    if (m_rowIndexed) {
        sourceId = QUuid();
        return RowIndexIndependent;
    }
    sourceId = m_independentSourceId;
    return m_inputIndVarType;
}

double ZCalculationMeasurement::GetDataSetSampleRate(const QUuid& dataSetId) const
{
    const auto found = m_dataSetCalculations.find(dataSetId);
    return found != m_dataSetCalculations.end() ? found->second.samplePeriod : 0.0;
}

void ZCalculationMeasurement::CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber,
                                            int independentVariableType)
{
    ZDataMeasurement::CreateDataSet(dataSetId, name, dataGroupNumber, independentVariableType);
    if (dataSetId.isNull() || GetDataSetByID(dataSetId) == nullptr)
        return;
    // The mark Transient also keeps later edits from changing the type, since OnDataSetDataChanged
    // leaves such data sets alone. The base class may have created nothing, hence the check above.
    m_calcDataTypes[dataSetId] = Transient;
    SubscribeDataSet(dataSetId, true);
}

void ZCalculationMeasurement::CreateDataSetWithStorages(QUuid& outId, int dataGroupType, int dataGroupNumber,
                                                        const QUuid& dataSetId, const QString& name,
                                                        int independentVariableType, bool flag,
                                                        IDataStorage* independentStorage,
                                                        IDataStorage* dependentStorage, const QString& ownerData)
{
    ZDataMeasurement::CreateDataSetWithStorages(outId, dataGroupType, dataGroupNumber, dataSetId, name,
                                                independentVariableType, flag, independentStorage,
                                                dependentStorage, ownerData);
    if (outId.isNull())
        return;
    // Snapshots are marked so that they stay StoredInFull. Other data sets get no entry here:
    // OnDataSetDataChanged then starts from Computed, whereas GetCalcDataType answers -1.
    if (dataGroupType == FftSnapshotGroup || dataGroupType == ScopeSnapshotGroup || dataGroupType == SnapshotGroup)
        m_calcDataTypes[outId] = StoredInFull;
    SubscribeDataSet(outId, true);
}

void ZCalculationMeasurement::DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete)
{
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    if (dataSet != nullptr) {
        // Its worker writes into it: it must be gone first.
        ReleaseCalculation(dataSetId);
        // A data set kept for undelete keeps its values, so that undeleting
        // it gives back what it held, edits and stored values included.
        if (!keepForUndelete)
            dataSet->DeleteAll();
        // SubscribeDataSet finds the data set by its id, so this must come before the base class
        // deletes it.
        SubscribeDataSet(dataSetId, false);
    }
    ZDataMeasurement::DeleteDataSet(dataSetId, keepForUndelete);
}

// ---- Calculation measurement ----

void ZCalculationMeasurement::CollectSourceTokens(bool throughCalculations, bool all, QList<ZDataToken>& tokens)
{
    for (const CalcInput& input : m_dependencies) {
        ZData::IDataSource* source = InputSource(input);
        if (source == nullptr)
            continue;
        // A calculation among the inputs is replaced by its own sources, found by the same call on
        // it. A reference to this calculation itself is skipped, as following it would never end.
        if (throughCalculations) {
            auto* calculation = dynamic_cast<ZData::ICalculationMeasurement*>(source);
            if (calculation != nullptr) {
                if (calculation != this)
                    calculation->CollectSourceTokens(throughCalculations, all, tokens);
                continue;
            }
        }
        if (!all && !IsSensorSourceType(static_cast<quint32>(source->GetDataSourceType())))
            continue;
        ZDataToken token = source->GetDataToken();
        if (NamedInputDataSet(input) != nullptr)
            token.SetDataSetID(input.dataSetId);
        if (token.GetEUID().isNull())
            continue;
        // The unit is part of the comparison: a column used in two units is listed twice, and used
        // twice in one unit it is listed once.
        const bool listed = std::any_of(tokens.cbegin(), tokens.cend(), [&token](const ZDataToken& other) {
            return other.GetEUID() == token.GetEUID() && other.GetDataSetID() == token.GetDataSetID() &&
                   other.GetUnitType() == token.GetUnitType();
        });
        if (!listed)
            tokens.append(token);
    }
}

void ZCalculationMeasurement::Recalculate(bool flag)
{
    if (m_expression == nullptr)
        return;
    // With nothing wired there is nothing to restart, so the inputs are analysed from the start.
    if (m_dataSetCalculations.empty()) {
        Rebuild(flag);
        return;
    }
    // Restarts raise changes through the bundles, so the ids are gathered before the first one
    // instead of walking the map meanwhile.
    QList<QUuid> ids;
    for (const auto& [id, calculation] : m_dataSetCalculations)
        ids.append(id);
    for (const QUuid& id : ids)
        RestartDataSetCalculation(id, false);
}

void ZCalculationMeasurement::StopCalculations()
{
    for (auto& [id, calculation] : m_dataSetCalculations) {
        if (calculation.bundle)
            calculation.bundle->SetUpdatePending();
        if (calculation.thread)
            calculation.thread->Stop();
    }
    for (const CalcInput& input : m_dependencies) {
        ZData::IDataSource* source = InputSource(input);
        auto* calculation = dynamic_cast<ZData::ICalculationMeasurement*>(source);
        // Hidden calculations feeding this one are stopped with it, each passing the call on to
        // its own inputs; visible ones keep running.
        if (calculation != nullptr && calculation != this && source->IsHidden())
            calculation->StopCalculations();
    }
}

void ZCalculationMeasurement::Rebuild(bool keepSingle)
{
    // Remembered before teardown and analysis, so that the event below is raised only if the
    // answer differs at the end.
    const bool tracked = m_dataSetsTrackRuns;
    TearDownCalculation();
    bool withoutStep = false;
    bool unbounded = false;
    // Three outcomes: a formula that is no range is analysed, planned and synchronised; a range
    // with a step and bounds is applied directly; a range missing either one stays torn down.
    const bool range = m_expression != nullptr && m_expression->GetReferencedRangeForm(withoutStep, unbounded);
    if (!range) {
        AnalyzeInputs();
        ICalculationSourceProvider* provider = GetSourceProvider();
        // A calculation that the provider calls external has its inputs analysed but plans no data
        // sets. Without a provider it counts as an ordinary one.
        if (provider == nullptr || !provider->IsExternalSource(GetEUID())) {
            PlanDataSets(keepSingle);
            SyncDataSets(true, false);
        }
    } else if (!withoutStep && !unbounded) {
        ApplyReferencedRange();
    }
    if (tracked != m_dataSetsTrackRuns) {
        ZData::ZDataSetsTrackRunsChangedEventArgs args(m_dataSetsTrackRuns);
        RaiseDataSetsTrackRunsChanged(args);
    }
}

void ZCalculationMeasurement::BeginUpdate()
{
    ++m_updateSuspendCount;
    m_updateSuspended = true;
}

int ZCalculationMeasurement::EndUpdate()
{
    // Calls nest: after two BeginUpdate calls the first EndUpdate returns 1 and updates stay
    // suspended, the second returns 0 and lifts the suspension.
    --m_updateSuspendCount;
    if (m_updateSuspendCount <= 0)
        m_updateSuspended = false;
    return m_updateSuspendCount;
}

// ---- Common calculation source ----

void ZCalculationMeasurement::SetExpression(ICalculationExpression* expression, bool rebuild, bool)
{
    const int before = m_measurementIndVarType;
    // The workers evaluate the old formula: none of them outlives its
    // attachment, and the same formula attached again is built anew.
    TearDownCalculation();
    // TearDownCalculation has to precede this, because it still removes the independent dependency
    // from the old formula. If the same formula is set again, its subscriptions are left as they
    // are rather than doubled.
    if (expression != m_expression) {
        if (m_expression != nullptr)
            SubscribeExpression(*m_expression, false);
        m_expression = expression;
        if (m_expression != nullptr)
            SubscribeExpression(*m_expression, true);
    }
    m_inputs.runTrackingInputCount = 0;
    if (m_expression != nullptr)
        ApplyExpression(rebuild);
    // Raised for a removed formula too, whereas ExpressionAttached needs one to be present. Both
    // come after ApplyExpression, so handlers meet the new state.
    if (ZCalculationExpressionChanged.HandlerCount() > 0)
        ZCalculationExpressionChanged.Raise(*this);
    if (m_expression != nullptr && ExpressionAttached.HandlerCount() > 0)
        ExpressionAttached.Raise(*this);
    if (m_measurementIndVarType != before && ZIndependentVariableTypeChanged.HandlerCount() > 0) {
        ZData::ZIndependentVariableTypeChangedEventArgs args(before, m_measurementIndVarType);
        ZIndependentVariableTypeChanged.Raise(*this, args);
    }
}

void ZCalculationMeasurement::NotifyInputTypeChanging(const QUuid& sourceId, bool flag)
{
    // Carries only the id, which is all that InputSource reads.
    CalcInput input;
    input.sourceId = sourceId;
    ZData::IDataSource* source = InputSource(input);
    if (source == nullptr || DataSourceTypeChanging.HandlerCount() == 0)
        return;
    ZData::ZDataSourceTypeChangingArgs args(source->GetDataSourceType(), source->GetDataToken(), flag);
    RaiseDataSourceTypeChanging(args);
}

void ZCalculationMeasurement::NotifyCalculationChanged()
{
    if (ZCalculationChanged.HandlerCount() > 0)
        ZCalculationChanged.Raise(*this);
}

// ---- Bundle owner ----

QString ZCalculationMeasurement::GetOwnerName()
{
    return QStringLiteral("ZCalculationMeasurement %1").arg(GetLongName(), 0, QLatin1Char(' '));
}

// ---- Thread owner ----

bool ZCalculationMeasurement::OnWorkOrderCompleted(ZData::IDataBundle* bundle, ZDataSet* dataSet, unsigned,
                                                   unsigned)
{
    if (dataSet == nullptr)
        return false;
    // While any data set has pending edits, reports for other data sets end here and do not reach
    // OnDataSetComputed. With an affected end of 50, a data set of 30 samples waits and one of 50
    // gets its edits; the result is true once the last pending set is applied.
    if (!m_pendingTransactions.empty()) {
        const auto found = m_pendingTransactions.find(dataSet->GetDataSetID());
        if (found == m_pendingTransactions.end())
            return false;
        // The edits touch rows up to their affected end; they wait until the
        // recomputed values reach that far.
        if (dataSet->GetSampleCount() < found->second->GetAffectedEnd())
            return false;
        dataSet->ApplyTransactions(*found->second);
        m_pendingTransactions.erase(found);
        return m_pendingTransactions.empty();
    }
    OnDataSetComputed(bundle, dataSet->GetDataSetID());
    if (IsDataParameterCalculationType(static_cast<quint32>(GetDataSourceType()))) {
        qDebug().noquote() << "For calculation " + GetLongName() +
                                  ", we got a OnWorkOrderCompleted() message for data set " + dataSet->GetName();
        return false;
    }
    return true;
}

// ---- Data-set calculations ----

bool ZCalculationMeasurement::AttachDataSetCalculation(const QUuid& dataSetId,
                                                       std::unique_ptr<ZData::IDataBundle> bundle,
                                                       std::unique_ptr<ZCalculationThread> thread, int indVarKind,
                                                       double samplePeriod)
{
    // Bundle and thread are taken over by value, so a refusal destroys both. An output without a
    // data set is refused, and so is one already wired, which keeps a running calculation from
    // being replaced by accident.
    if (!bundle || !thread || GetDataSetByID(dataSetId) == nullptr ||
        m_dataSetCalculations.find(dataSetId) != m_dataSetCalculations.end())
        return false;
    SubscribeBundle(*bundle, true);
    DataSetCalculation& calculation = m_dataSetCalculations[dataSetId];
    calculation.bundle = std::move(bundle);
    calculation.thread = std::move(thread);
    calculation.indVarKind = indVarKind;
    calculation.samplePeriod = samplePeriod;
    return true;
}

ZData::IDataBundle* ZCalculationMeasurement::GetDataSetBundle(const QUuid& dataSetId) const
{
    const auto found = m_dataSetCalculations.find(dataSetId);
    return found != m_dataSetCalculations.end() ? found->second.bundle.get() : nullptr;
}

ZCalculationThread* ZCalculationMeasurement::GetDataSetThread(const QUuid& dataSetId) const
{
    const auto found = m_dataSetCalculations.find(dataSetId);
    return found != m_dataSetCalculations.end() ? found->second.thread.get() : nullptr;
}

void ZCalculationMeasurement::StartDataSetCalculation(ZData::IDataBundle* bundle, const QUuid& dataSetId)
{
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    if (bundle == nullptr || dataSet == nullptr)
        return;
    // The complete refresh also serves a formula without any dependencies. What remains for the
    // code below are dependencies that are all constants or parameters and so put no input into
    // the bundle.
    if (bundle->GetInputCount() > 0 || m_dependencies.empty()) {
        bundle->ClearUpdatePending();
        dataSet->SetCalculationBusy(true);
        // The complete refresh raises the changes that start the work.
        bundle->UpdateData(-1, false);
        return;
    }
    // Every input is a constant or a parameter: one row, computed once.
    const ZData::ZBundleDataChangedEventArgs oneRow(0, 0, 0, 0, 1, ZCalculationWorkOrder::AppendRows, false);
    // The change is made by hand and queued as a bundle's own would be. Its kind is an append of
    // row 0.
    QueueBundleChange(dataSetId, bundle->IsLiveData(), oneRow);
    OnDataSetComputed(bundle, dataSetId);
}

void ZCalculationMeasurement::RestartDataSetCalculation(const QUuid& dataSetId, bool refill)
{
    const auto found = m_dataSetCalculations.find(dataSetId);
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    if (found == m_dataSetCalculations.end() || !found->second.bundle || dataSet == nullptr)
        return;
    ZData::IDataBundle& bundle = *found->second.bundle;
    ZCalculationThread* thread = found->second.thread.get();
    // The current data set is only emptied and its pending mark lifted again: it gets no busy mark
    // and no complete refresh from here.
    const bool recording = dataSetId == GetCurrentDataSetID();
    if (recording)
        bundle.SetUpdatePending();
    // Orders computed before the restart would land in the emptied data set.
    if (thread)
        thread->Stop();
    dataSet->DeleteAll();
    // Frame readers keep the former frame while the recomputation fills
    // the data set anew; a refill still waiting for its end goes on.
    const bool refilling = refill && !(thread && thread->IsAwaitingWriteBack());
    if (refilling)
        dataSet->BeginRefill();
    if (!recording)
        dataSet->SetCalculationBusy(true);
    bundle.ClearUpdatePending();
    if (!recording)
        bundle.UpdateData(-1, false);
    // The callback below holds a bare pointer to the data set, so the thread has to be deleted
    // before the data set is; DeleteDataSet keeps that order.
    if (!refill)
        return;
    // The new frame is complete once the recompute's last order is written.
    if (thread)
        thread->WhenAllWrittenBack([dataSet] { dataSet->EndSingleRefill(); });
    else
        dataSet->EndSingleRefill();
}

void ZCalculationMeasurement::RecomputeDataSet(const QUuid& dataSetId)
{
    const auto found = m_dataSetCalculations.find(dataSetId);
    if (found == m_dataSetCalculations.end() || !found->second.bundle || !found->second.thread)
        return;
    // A changed constant or parameter is read by every aligned row, not by
    // the first alone.
    const int aligned = found->second.bundle->GetAlignedCount();
    const unsigned last = FillsTrialRows() ? LastTrialRow() : 0;
    // The last row is the larger of both bounds: ten aligned rows beside three trials give max(2,
    // 9) = 9, so rows 0 to 9. An aligned count of 0 must not be decreased, since -1 as unsigned
    // would be a huge row number.
    QueueRecompute(dataSetId, aligned > 0 ? std::max(last, static_cast<unsigned>(aligned - 1)) : last);
    OnDataSetComputed(found->second.bundle.get(), dataSetId);
}

void ZCalculationMeasurement::QueueRecompute(const QUuid& dataSetId, unsigned last)
{
    // The entry must exist with bundle and thread, which RecomputeDataSet has checked; the index
    // operator would otherwise add an empty one.
    DataSetCalculation& calculation = m_dataSetCalculations[dataSetId];
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    if (m_expression == nullptr || dataSet == nullptr)
        return;
    // The fixed values are gathered for this start, so a parameter changed later needs another
    // recompute.
    calculation.thread->Start(m_expression, calculation.bundle.get(), GatherFixedInputValues(dataSetId), dataSet);
    CalculationWorkPlan::QueueWorkOrder(*calculation.thread, ZCalculationWorkOrder::RecomputeRows, 0, last,
                                        calculation.bundle->IsLiveData(), m_rowIndexed);
}

void ZCalculationMeasurement::QueueBundleChange(const QUuid& dataSetId, bool live,
                                                const ZData::ZBundleDataChangedEventArgs& change)
{
    const auto found = m_dataSetCalculations.find(dataSetId);
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    if (m_expression == nullptr || dataSet == nullptr || found == m_dataSetCalculations.end() ||
        !found->second.bundle || !found->second.thread)
        return;
    // Kind 0 stands for a change that calls for no work.
    const int kind = CalculationWorkPlan::WorkKindOf(change.ChangeKind, change.ChangeSubKind);
    if (kind == 0)
        return;
    ZData::IDataBundle& bundle = *found->second.bundle;
    ZCalculationThread& thread = *found->second.thread;
    // Deleting and committing rows evaluate nothing, so the fixed values are not gathered for
    // them.
    const bool writesRows =
        kind != ZCalculationWorkOrder::DeleteRows && kind != ZCalculationWorkOrder::CommitPendingRows;
    thread.Start(m_expression, &bundle, writesRows ? GatherFixedInputValues(dataSetId) : QVector<ZDataValue>(), dataSet);

    if (m_samplingTargetsChanged) {
        m_samplingTargetsChanged = false;
        ZDataSet* current = GetDataSetByID(GetCurrentDataSetID());
        if (current != nullptr && !bundle.IsLiveData()) {
            // Rows count from 0, so the committed count is the index of the first row not yet
            // committed: with 12 committed rows the delete order names row 12. It is queued ahead
            // of the change itself.
            const unsigned row = current->GetCommittedSampleCount();
            thread.QueueOrder(ZCalculationWorkOrder::DeleteRows, row, row, live, m_rowIndexed);
        }
    }
    // One change may become several pieces, queued in the order returned. Those that evaluate rows
    // go through CalculationWorkPlan, the others straight to the thread.
    const auto pieces = CalculationWorkPlan::PiecesFor(*m_expression, dataSetId, kind, change.FirstIndex,
                                                       change.LastIndex, dataSet->GetSampleCount());
    for (const CalculationWorkPlan::Piece& piece : pieces) {
        if (piece.kind == ZCalculationWorkOrder::DeleteRows || piece.kind == ZCalculationWorkOrder::CommitPendingRows)
            thread.QueueOrder(piece.kind, piece.start, piece.end, live, m_rowIndexed);
        else
            CalculationWorkPlan::QueueWorkOrder(thread, piece.kind, piece.start, piece.end, live, m_rowIndexed);
    }
}

void ZCalculationMeasurement::ReleaseBundle(ZData::IDataBundle* bundle, const QUuid& dataSetId)
{
    if (bundle == nullptr)
        return;
    // Leaves the bundle itself alive and its map entry in place, with the thread gone;
    // ReleaseCalculation settles who deletes the bundle and then erases the entry.
    bundle->SetUpdatePending();
    const auto found = m_dataSetCalculations.find(dataSetId);
    // Deleting the thread waits until its worker has really ended, so the
    // bundle it reads outlives it.
    if (found != m_dataSetCalculations.end())
        found->second.thread.reset();
    if (ZDataSet* dataSet = GetDataSetByID(dataSetId))
        dataSet->SetCalculationBusy(false);
    SubscribeBundle(*bundle, false);
    // Time syncs are looked up by bundle address, so an entry left behind could be found for a
    // later bundle at the same address.
    BundleTimeSyncs::Remove(bundle);
}

void ZCalculationMeasurement::ReleaseCalculation(const QUuid& dataSetId)
{
    const auto found = m_dataSetCalculations.find(dataSetId);
    if (found == m_dataSetCalculations.end())
        return;
    ReleaseBundle(found->second.bundle.get(), dataSetId);
    if (found->second.repositoryBundle) {
        // The repository keeps the bundles it makes and deletes them later.
        ZData::IDataBundle* bundle = found->second.bundle.release();
        if (ZData::IRepository* repository = ZData::IRepository::Instance())
            repository->DeleteBundle(bundle);
    }
    // A bundle not handed to the repository is deleted here with its entry; for the others
    // release() has left the entry without one.
    m_dataSetCalculations.erase(found);
}

void ZCalculationMeasurement::ResetCalculation()
{
    TearDownCalculation();
    OnResettingCalculation();
    // Handlers come off while the data sets can still be found by id. The types are cleared last,
    // as their ids mean nothing once the data sets are gone.
    for (const QUuid& id : DataSets().keys())
        SubscribeDataSet(id, false);
    DeleteAllDataSets();
    m_calcDataTypes.clear();
}

void ZCalculationMeasurement::ReleaseCalculations()
{
    TearDownCalculation();
}

void ZCalculationMeasurement::TearDownCalculation()
{
    // The calculations go first, since their workers use the inputs and the formula that the rest
    // takes apart. The independent dependency is taken out of the formula before its index is
    // reset; at -1 the step is skipped, which lets teardown run twice, as for a destroyed formula
    // and then in the destructor.
    RemoveAllDataSetCalculations();
    ReleaseUseCounts();
    if (m_inputs.independentDependency != -1 && m_expression != nullptr)
        m_expression->RemoveIndependentDependency(m_inputs.independentDependency, MasterTimeId(),
                                                  m_inputs.independentInput);
    m_dependencies.clear();
    m_inputs.inputDataSets.clear();
    m_inputs.dependencyDataSets.clear();
    m_inputs.singleValueInputs.clear();
    m_inputs.plannedDataSets.clear();
    m_inputs.lastInputDataSets.clear();
    m_inputs.independentDependency = -1;
    DestroyAssociations();
}

// ---- Edit state ----

int ZCalculationMeasurement::GetCalcDataType(const QUuid& dataSetId) const
{
    return m_calcDataTypes.value(dataSetId, -1);
}

void ZCalculationMeasurement::SetPendingTransactions(const QUuid& dataSetId,
                                                     std::unique_ptr<ZDataSetTransactions> transactions)
{
    // A null argument withdraws the edits; otherwise they replace earlier ones and wait for
    // OnWorkOrderCompleted.
    if (transactions)
        m_pendingTransactions[dataSetId] = std::move(transactions);
    else
        m_pendingTransactions.erase(dataSetId);
}

// ---- Event handlers ----

void ZCalculationMeasurement::SubscribeExpression(ICalculationExpression& expression, bool subscribe)
{
    SetSubscribed(expression.ExpressionChanged,
                  ExpressionChangedDelegate(this, &ZCalculationMeasurement::OnExpressionChanged), subscribe);
    SetSubscribed(expression.ExpressionDestroyed,
                  ExpressionDestroyedDelegate(this, &ZCalculationMeasurement::OnExpressionDestroyed), subscribe);
}

void ZCalculationMeasurement::SubscribeBundle(ZData::IDataBundle& bundle, bool subscribe)
{
    SetSubscribed(bundle.DataChanged, BundleChangedDelegate(this, &ZCalculationMeasurement::OnBundleDataChanged),
                  subscribe);
    SetSubscribed(bundle.InputDisplayUnitChanged, InputUnitDelegate(this, &ZCalculationMeasurement::OnInputUnitChanged),
                  subscribe);
}

void ZCalculationMeasurement::SubscribeDataSet(const QUuid& dataSetId, bool subscribe)
{
    if (ZDataSet* dataSet = GetDataSetByID(dataSetId)) {
        // DataChanged is taken through IDataRead, the type the handler receives.
        ZData::IDataRead& reader = *dataSet;
        SetSubscribed(reader.DataChanged, DataChangedDelegate(this, &ZCalculationMeasurement::OnDataSetDataChanged),
                      subscribe);
    }
}

void ZCalculationMeasurement::OnExpressionChanged(ICalculationExpression&, ZExpressionChangedEventArgs& args)
{
    if (args.change == ZCalculationSupport::TextsInvalidated)
        return;
    // A change sets the user's edits aside first; its undo gives them back.
    if (!args.fromTransaction)
        TakeEditSnapshot(true);
    switch (args.change) {
    // Deletes the output data sets and the edits in them, which is why the snapshot had to come
    // before the switch.
    case ZCalculationSupport::SymbolsChanged:
        ResetCalculation();
        break;
    case ZCalculationSupport::SettingsChanged:
        OnSettingsChanged(args.needsRecalculation);
        break;
    default:
        // A replacement or a restored target only concerns the edit
        // snapshots.
        break;
    }
    if (args.fromTransaction)
        RestoreEditSnapshot();
}

void ZCalculationMeasurement::OnSettingsChanged(bool needsRecalculation)
{
    // Read before m_rowIndexed can change, because the answer depends on it; the event at the end
    // compares against this value.
    const int before = GetIndependentVariableType();
    int wanted = m_measurementIndVarType == TimeIndependent ? AlignByTime : AlignByRows;
    const bool rowIndexed = m_expression->UsesTM();
    if (rowIndexed != m_rowIndexed) {
        m_rowIndexed = rowIndexed;
        if (rowIndexed)
            wanted = AlignByRows;
    }
    // The first bundle tells the mode in use; without a bundle the last mode set answers.
    const auto first = std::find_if(m_dataSetCalculations.begin(), m_dataSetCalculations.end(),
                                    [](const auto& entry) { return entry.second.bundle != nullptr; });
    const int current = first != m_dataSetCalculations.end() ? first->second.bundle->GetAlignmentMode()
                                                             : m_alignmentMode;
    // Another alignment puts inputs into different rows, so the data sets restart whether or not
    // needsRecalculation is set. They restart as refills, which keeps the former frame readable
    // meanwhile.
    if (wanted != current) {
        SetAlignment(wanted);
        QList<QUuid> ids;
        for (const auto& [id, calculation] : m_dataSetCalculations)
            ids.append(id);
        for (const QUuid& id : ids)
            RestartDataSetCalculation(id, true);
        Recalculate(false);
    } else if (needsRecalculation) {
        Recalculate(false);
    }
    RaiseIndependentTypeChange(before);
}

void ZCalculationMeasurement::SetAlignment(int mode)
{
    m_alignmentMode = mode;
    for (auto& [id, calculation] : m_dataSetCalculations) {
        if (calculation.bundle)
            calculation.bundle->SetAlignmentMode(mode);
    }
}

void ZCalculationMeasurement::RaiseIndependentTypeChange(int before)
{
    const int after = GetIndependentVariableType();
    if (after == before || ZIndependentVariableTypeChanged.HandlerCount() == 0)
        return;
    ZData::ZIndependentVariableTypeChangedEventArgs args(before, after);
    ZIndependentVariableTypeChanged.Raise(*this, args);
}

void ZCalculationMeasurement::OnExpressionDestroyed(ICalculationExpression& expression)
{
    // A formula that has been replaced in the meantime no longer concerns this column.
    if (&expression != m_expression)
        return;
    // Teardown still calls the formula, so the pointer is cleared after it. Once null, it keeps
    // the destructor from unsubscribing at an object that is gone.
    TearDownCalculation();
    m_expression = nullptr;
}

const QUuid* ZCalculationMeasurement::FindDataSetOfBundle(const ZData::IDataBundle& bundle) const
{
    for (const auto& [id, calculation] : m_dataSetCalculations) {
        // The result is the address of the map's own key, which holds only until that entry is
        // erased.
        if (calculation.bundle.get() == &bundle)
            return &id;
    }
    return nullptr;
}

void ZCalculationMeasurement::OnBundleDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args)
{
    if (IsBeingDeleted() || IsTearingDown() || args.IgnoreForCalculation)
        return;
    // A bundle no longer in the map finds no data set, and its change is dropped.
    if (const QUuid* dataSetId = FindDataSetOfBundle(bundle))
        QueueBundleChange(*dataSetId, bundle.IsLiveData(), args);
}

void ZCalculationMeasurement::OnInputUnitChanged(ZData::IDataBundle& bundle, ZData::ZInputUnitChangedEventArgs& args)
{
    if (m_expression == nullptr || args.inputIndex < 0 || args.inputIndex >= static_cast<int>(m_dependencies.size()))
        return;
    CalcInput& input = m_dependencies[static_cast<std::size_t>(args.inputIndex)];
    // The index alone is not enough: the input at that place must still be the same source, or
    // another reference would be changed.
    if (bundle.GetInputToken(args.inputIndex).GetEUID() != input.sourceId)
        return;
    // A reference moves only within its unit group.
    if (UnitGroup(args.oldUnit) != UnitGroup(input.unit) || UnitGroup(args.newUnit) != UnitGroup(input.unit))
        return;
    // A move from unit 0x0201 to 0x0203 is followed, while one to 0x0301 was turned away above.
    // The formula is handed the former input.unit, so the field is updated only afterwards.
    m_expression->ChangeReferenceUnit(args.inputIndex, input.sourceId, args.oldUnit, input.unit, args.newUnit);
    input.unit = args.newUnit;
}

void ZCalculationMeasurement::OnDataSetDataChanged(ZData::IDataRead& reader, ZData::ZDataChangedEventArgs&)
{
    ZData::IDataInfo* info = reader.GetDataInfo();
    if (info == nullptr || !info->HasTransactions())
        return;
    const QUuid id = info->GetDataSetID();
    const int type = m_calcDataTypes.value(id, Computed);
    if (type == StoredInFull || type == Transient)
        return;
    // If the last exclusion, deleted block and offset are undone while transactions remain, the
    // type falls back from ComputedAndEdited to Computed.
    const bool edited = info->HasExcludedValues() || info->HasDeletedBlocks() || info->HasOffsetTransactions();
    m_calcDataTypes[id] = edited ? ComputedAndEdited : Computed;
}

void ZCalculationMeasurement::OnManualSamplingTargetsChanged(ZData::IRepository&,
                                                             ZData::ManualSamplingTargetsChangedEventArgs&)
{
    // Only remembered here; the next bundle change that gets as far as queuing work clears the
    // flag and acts on it.
    m_samplingTargetsChanged = true;
}

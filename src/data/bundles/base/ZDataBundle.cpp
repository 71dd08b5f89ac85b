/*
 * Binds a bundle's inputs to columns and data sets, and asks for the rows to be realigned when a
 * binding or a mode changes. Adding, re-pointing, replacing and clearing an input all end in
 * BindInput, which chooses the data set, halts the readers of the input, swaps the source and then
 * announces what really differs. Independent columns such as time are kept in one list shared by
 * the inputs and made on demand through the repository. The mode setters store their value before
 * they recompute what derives from it, because the derived values are read from the members and
 * not passed along.
 */
#include "data/bundles/base/ZDataBundle.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "core/support/ZExperimentUIDManager.h"
#include "core/threads/ZTimer.h"
#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/recovery/ZRecoverableDataListener.h"
#include "data/bundles/search/ZInterpolationController.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QList>

#include <algorithm>
#include <utility>

namespace {

using BundleTimerDelegate = ZTwoArgDelegate<ZDataBundle, ZDataBundle, ZTimer&, ZTimerElapsedEventArgs&>;

// The data sets a measurement keeps apart from its live one, and the data
// group of runs.
constexpr int RunBoundDataSets = 1;
constexpr int RunGroupType = 1;

}  // namespace

// The first two ids are what ResolveDataSet returns for Index and IndependentReserved columns when
// the caller names no data set.
const QUuid ZDataBundle::IndexColumnDataSet{QStringLiteral("{af301ef8-d96e-4f20-91b8-e0de8a42b7a4}")};
const QUuid ZDataBundle::FrequencyColumnDataSet{QStringLiteral("{c5afb57e-0eaf-42a5-b765-80343c225c82}")};
// The id under which the bundle's own time input reads its column; see AdoptIndependentSource.
const QUuid ZDataBundle::OwnIndependentDataSet{QStringLiteral("{dda94ba9-0a86-441f-bf48-b4db4dbf23e8}")};
// A token with this EUID names no column: SetInputSource then keeps the input's present column and
// changes just the data set.
const QUuid ZDataBundle::RunSelectorEuid{QStringLiteral("{5c6e25b5-d97c-4272-a606-6f0d90ed0b9e}")};

ZDataBundle::ZDataBundle(ZData::IDataBundleOwner* owner)
    : m_owner(owner),
      m_bundleId(ZExperimentUIDManager::Instance().CreateUID()),
      m_taskTimer(std::make_unique<ZTimer>(false)),
      m_changeTimer(std::make_unique<ZTimer>(false)),
      m_sliceClock(std::make_unique<ZStopwatchSliceClock>())
{
    // Both intervals are milliseconds. Setting them starts neither timer.
    m_taskTimer->QtTimer().setInterval(10);
    m_changeTimer->QtTimer().setInterval(1);
    m_changeTimer->Elapsed.AddHandler(BundleTimerDelegate(this, &ZDataBundle::OnChangeTimer));
    SetCollectionSubscriptions(true);
}

// Notifies first and frees last: timers and selection workers stop before the inputs they could
// reach are destroyed, and the private columns go after the inputs that read them.
ZDataBundle::~ZDataBundle()
{
    // TearDown may already have run before destruction; the flag keeps it from running a second
    // time.
    if (!m_tornDown)
        TearDown();
    if (Destroyed.HandlerCount() > 0)
        Destroyed.Raise(*this);
    m_changeTimer->Stop();
    m_taskTimer->Stop();
    m_tasks.clear();
    SubscribeScope(false);
    for (const auto& input : m_inputs)
        StopSelectionWorkers(*input);
    m_inputs.clear();
    // This input can read one of the private columns, so it is released before their deletion is
    // scheduled.
    m_ownIndependentInput.reset();
    // The private independent columns serve this bundle only.
    if (ZData::IRepository* repository = ZData::IRepository::Instance()) {
        for (ZData::IIndependentMeasurement* source : std::as_const(m_privateSources))
            repository->ScheduleDataSourceDeletion(dynamic_cast<ZData::IDataSource*>(source));
    }
}

// The offset returned belongs to the input selected here, so the selection has to come before it
// is read.
double ZDataBundle::PrepareMaster()
{
    ComputeEffectiveAlignmentMode();
    SelectMasterInput();
    return MasterStartOffset();
}

// Falls back to the bundle's own time input while no master is selected. The result is 0.0 when
// neither exists, so check it before dividing by it.
double ZDataBundle::GetMasterPeriod() const
{
    const ZDataInput* input = m_masterInput != nullptr ? m_masterInput : m_ownIndependentInput.get();
    return input != nullptr ? input->GetSamplePeriod() : 0.0;
}

// Null for an index out of range; the public methods that take an index rely on this as their
// range check.
ZDataInput* ZDataBundle::GetInput(int i) const
{
    return IsValidInput(i) ? m_inputs[static_cast<std::size_t>(i)].get() : nullptr;
}

// Gives a new input the settings the bundle's other inputs received earlier, so that one added
// late behaves like them. The index is the count before insertion: with two inputs present, the
// new one gets 2. The inputs are held by unique_ptr, so the returned pointer survives growth of
// the list and ends with the removal of the input.
ZDataInput* ZDataBundle::CreateInput()
{
    auto input = std::make_unique<ZDataInput>(this);
    input->SetBundleIndex(GetInputCount());
    input->SetTrackingMode(m_allInputTrackingMode);
    input->SetUnlinked(m_inputsDetached);
    input->SetIndependentSources(m_independentSources);
    if (m_inputEventsDetached)
        input->DetachDataSetEvents();
    m_inputs.push_back(std::move(input));
    return m_inputs.back().get();
}

// Returns the new input's index, or -1 for an unknown column or a video column. A token without
// EUID is no failure: it yields an unbound input. The refusals come before CreateInput, so a
// failed call leaves no empty input behind.
int ZDataBundle::AddInput(const ZDataToken& token)
{
    if (token.GetEUID().isNull())
        return CreateInput()->GetBundleIndex();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* source = repository != nullptr ? repository->GetDataSource(token.GetEUID()) : nullptr;
    if (source == nullptr)
        return -1;
    // May create the bundle's private column of that kind before the new input exists; CreateInput
    // then hands the input the extended list. BindInput repeats the lookup and finds the same
    // column.
    source = OwnIndependentReplacement(source);
    if (IsVideoSourceType(source->GetDataSourceType()))
        return -1;
    ZDataInput* input = CreateInput();
    BindInput(input, source, token.GetDataSetID(), false, true, false);
    // Unit -1 means that the token asks for no particular unit, so the display unit is left alone.
    if (token.GetUnitType() != -1)
        SetInputDisplayUnit(input->GetBundleIndex(), token.GetUnitType());
    EnsureOwnTimeSource();
    if (!m_inputEventsDetached) {
        input->SubscribeStatistics(nullptr);
        input->AttachStatisticsToBundle(GetDataBundle());
    }
    return input->GetBundleIndex();
}

// The unbinding inside RemoveInputAt resets the alignment just when some input still has a data
// set source; the reset here is requested regardless.
void ZDataBundle::RemoveInput(int i)
{
    if (!IsValidInput(i))
        return;
    RemoveInputAt(i);
    ResetAlignment(4, 0, true);
}

// Requires a valid index, since the input is used unchecked. Later inputs are renumbered before
// the unbinding raises its events: when input 1 of four goes, inputs 2 and 3 already report 1 and
// 2 while the removed one still reports 1. Until the erase, index and list position therefore
// disagree.
void ZDataBundle::RemoveInputAt(int i)
{
    for (int later = i + 1; later < GetInputCount(); ++later)
        m_inputs[static_cast<std::size_t>(later)]->SetBundleIndex(later - 1);
    // The master is a raw pointer into the list and would dangle once the input is erased.
    ZDataInput* input = GetInput(i);
    if (m_masterInput == input)
        m_masterInput = nullptr;
    input->StopStatistics();
    BindInput(input, nullptr, QUuid(), true, true, false);
    // Destroys the input; the local pointer must not be used from here on.
    m_inputs.erase(m_inputs.begin() + i);
    // Listeners keep input indices: those of the removed input have nothing
    // left to restore, later ones follow their input.
    for (auto it = m_recoveryListeners.begin(); it != m_recoveryListeners.end();) {
        if ((*it)->GetInputIndex() == i) {
            it = m_recoveryListeners.erase(it);
            continue;
        }
        if ((*it)->GetInputIndex() > i)
            (*it)->SetInputIndex((*it)->GetInputIndex() - 1);
        ++it;
    }
}

// The one path by which an input changes column or data set. With useGivenDataSet the id is taken
// literally, null included, which is how an input is cleared; otherwise a null id is resolved by
// the generic token mode. The changed or replaced notices go out in either case, while raiseEvents
// adds the set and removed ones. The value is passed on just with a replacement.
void ZDataBundle::BindInput(ZDataInput* input, ZData::IDataSource* source, const QUuid& dataSetId,
                            bool useGivenDataSet, bool raiseEvents, bool replaced, int value)
{
    if (input == nullptr)
        return;
    source = OwnIndependentReplacement(source);
    // Resolved before the swap, because the choice depends on the column and data set the input
    // reads now.
    const QUuid resolved =
        useGivenDataSet || source == nullptr ? dataSetId : ResolveDataSet(*input, *source, dataSetId,
                                                                           input->GetDataSource());
    ZData::IDataSource* oldSource = input->GetDataSource();
    ZData::IDataInfo* oldDataSet = input->GetDataInfo();
    // A load holds the flag across all its bindings.
    const bool outerBinding = std::exchange(m_binding, true);
    // No selection or statistics worker may read the input while it changes.
    StopSelectionWorkers(*input);
    // Like the selection workers, interpolation has to let go of the input before its source is
    // exchanged.
    StopInterpolationReading(*input);
    // Lives until the function returns, so statistics restart after the events and the reset, when
    // the binding is complete.
    const StatisticsPause pause(*this, input);
    input->SetDataSource(source, resolved, replaced);
    // Restores the earlier value instead of false: within a load that already set the flag, it
    // stays true for the next binding.
    m_binding = outerBinding;
    // Compares what the input reports afterwards with what it held before, so rebinding to the
    // same column and data set raises no change and no reset.
    const bool sourceChanged = oldSource != input->GetDataSource();
    const bool dataSetChanged = oldDataSet != input->GetDataInfo();
    if (input->HasDataSetSource() || sourceChanged)
        input->RefreshStatisticsSource();
    if (sourceChanged || dataSetChanged)
        ForgetTimeBounds();
    if (sourceChanged)
        OnInputSourceChanged(*input, oldSource, replaced, value);
    if (dataSetChanged)
        OnInputDataSetChanged(*input, oldDataSet);
    if (raiseEvents)
        RaiseBindingEvents(*input, oldSource, oldDataSet);
    UpdateTimeOfDayOffset(*input);
    UpdateUnitConverter(*input);
    input->SetReadAccessMode(TrackedDataGroup());
    EnsureOwnTimeSource();
    // Clearing the last input that had a data set source requests no reset here, as nothing is
    // left to align.
    if ((sourceChanged || dataSetChanged) && AnyInputHasDataSetSource())
        ResetAlignment(5, 0, false);
    if (sourceChanged)
        OnInputRebound(*input, oldSource);
}

// Pauses the statistics of all inputs and remembers which to restart. The changed input is
// remembered whatever PauseStatistics returns, since its new source needs statistics too. If input
// 1 changes and the call returns true for 1 and 2, the list holds 1 once and then 2.
ZDataBundle::StatisticsPause::StatisticsPause(ZDataBundle& bundle, const ZDataInput* changed) : m_bundle(bundle)
{
    if (changed != nullptr)
        m_restarted.push_back(changed);
    for (const auto& input : m_bundle.m_inputs) {
        if (input->PauseStatistics() && input.get() != changed)
            m_restarted.push_back(input.get());
    }
}

// Walks the bundle's present inputs and uses the remembered pointers for comparison alone, so an
// input removed in the meantime is not touched.
ZDataBundle::StatisticsPause::~StatisticsPause()
{
    for (const auto& input : m_bundle.m_inputs) {
        if (std::find(m_restarted.cbegin(), m_restarted.cend(), input.get()) != m_restarted.cend())
            input->RestartStatistics();
    }
}

void ZDataBundle::ForgetTimeBounds()
{
    // The time inputs follow the runs of the others: their first and last
    // times may belong to another run now.
    if (m_ownIndependentInput != nullptr)
        m_ownIndependentInput->ForgetIndependentBounds();
    for (const auto& input : m_inputs) {
        const ZData::IDataSource* source = input->GetDataSource();
        if (source != nullptr && IsTimeSourceType(static_cast<quint32>(source->GetDataSourceType())))
            input->ForgetIndependentBounds();
    }
}

// Brings the mode and the preview up to date before listeners hear of the change. A replacement
// calls the replaced notice instead of the plain one, not both.
void ZDataBundle::OnInputSourceChanged(ZDataInput& input, ZData::IDataSource* oldSource, bool replaced, int value)
{
    ComputeEffectiveAlignmentMode();
    ApplyPreview(input);
    if (replaced) {
        ZData::ZInputDataSourceReplacedEventArgs args(input.GetBundleIndex(), input.GetDataSource(), oldSource, value);
        RaiseInputDataSourceReplaced(args);
    } else {
        ZData::ZInputDataSourceChangedEventArgs args(input.GetBundleIndex(), input.GetDataSource(), oldSource);
        RaiseInputDataSourceChanged(args);
    }
}

void ZDataBundle::OnInputDataSetChanged(ZDataInput& input, ZData::IDataInfo* oldDataSet)
{
    ComputeEffectiveAlignmentMode();
    // The input shows its new data set's selections and preview before its
    // listeners hear of the change.
    ApplyScopeSelections(input);
    ApplyPreview(input);
    ZData::ZInputDataSetChangedEventArgs args(input.GetBundleIndex(), input.GetSourceToken().GetDataSetID(),
                                              input.GetDataInfo(), oldDataSet);
    RaiseInputDataSetChanged(args);
}

// Swapping column A for B raises "set" with A as the old source, and no "removed"; that one is
// kept for an input left without a column. Data sets follow the same rule, and an unchanged
// pointer raises nothing.
void ZDataBundle::RaiseBindingEvents(ZDataInput& input, ZData::IDataSource* oldSource, ZData::IDataInfo* oldDataSet)
{
    const int i = input.GetBundleIndex();
    ZData::IDataSource* source = input.GetDataSource();
    ZData::ZInputDataSourceChangedEventArgs sourceArgs(i, source, oldSource);
    if (source != nullptr && source != oldSource)
        RaiseInputDataSourceSet(sourceArgs);
    else if (source == nullptr && oldSource != nullptr)
        RaiseInputDataSourceRemoved(sourceArgs);
    ZData::IDataInfo* dataSet = input.GetDataInfo();
    ZData::ZInputDataSetChangedEventArgs dataSetArgs(i, input.GetSourceToken().GetDataSetID(), dataSet, oldDataSet);
    if (dataSet != nullptr && dataSet != oldDataSet)
        RaiseInputDataSetSet(dataSetArgs);
    else if (dataSet == nullptr && oldDataSet != nullptr)
        RaiseInputDataSetRemoved(dataSetArgs);
}

// Exchanges an independent column for the bundle's own one of the same kind, creating it if
// needed. Other columns and null pass through, and the given column is kept when no own one can be
// made.
ZData::IDataSource* ZDataBundle::OwnIndependentReplacement(ZData::IDataSource* source)
{
    if (source == nullptr || !IsIndependentSourceType(source->GetDataSourceType()))
        return source;
    auto* independent = dynamic_cast<ZData::IIndependentMeasurement*>(source);
    auto* own = independent != nullptr ? GetIndependentSource(independent->GetIndependentKind()) : nullptr;
    auto* ownSource = dynamic_cast<ZData::IDataSource*>(own);
    return ownSource != nullptr ? ownSource : source;
}

// Applies the first rule that fits: the given id, the fixed ids, then the mode bits in the order
// 2, 1, 4. Mode 3 on a first binding thus tries the other input's run before the measurement's
// current data set. With mode 0 and no fixed id the result is null, which leaves the data set
// open.
QUuid ZDataBundle::ResolveDataSet(ZDataInput& input, ZData::IDataSource& source, const QUuid& given,
                                  ZData::IDataSource* oldSource) const
{
    if (!given.isNull())
        return given;
    const quint32 type = static_cast<quint32>(source.GetDataSourceType());
    if (IsSourceTypeWithDataSets(type)) {
        if (type == ZDataSourceType::Index)
            return IndexColumnDataSet;
        if (type == ZDataSourceType::IndependentReserved)
            return FrequencyColumnDataSet;
    }
    auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(&source);
    if ((m_genericTokenMode & 2) != 0) {
        const QUuid other = RunOfOtherInput(input, source);
        if (!other.isNull())
            return other;
    }
    if ((m_genericTokenMode & 1) != 0 && oldSource == nullptr && measurement != nullptr) {
        const QUuid current = measurement->GetCurrentDataSetID();
        if (!current.isNull())
            return current;
    }
    if ((m_genericTokenMode & 4) != 0 && !input.GetCurrentDataSetId().isNull())
        return input.GetCurrentDataSetId();
    // Reached when a different column replaces the old one. In mode 1, going from A to B skips the
    // bit 1 rule because an old source exists; the input then keeps its data set id if B has it,
    // else takes B's current one.
    if (oldSource != nullptr && oldSource != &source && m_genericTokenMode != 0 && measurement != nullptr) {
        const QUuid reading = input.GetSourceToken().GetDataSetID();
        if (!reading.isNull() && measurement->GetDataSet(reading) != nullptr)
            return reading;
        return measurement->GetCurrentDataSetID();
    }
    return QUuid();
}

// Applies to bundles of exactly two inputs, where the other input is unambiguous; otherwise null.
QUuid ZDataBundle::RunOfOtherInput(ZDataInput& input, ZData::IDataSource& source) const
{
    if (GetInputCount() != 2)
        return QUuid();
    ZDataInput* other = GetInput(input.GetBundleIndex() == 0 ? 1 : 0);
    if (other == nullptr || other == &input)
        return QUuid();
    ZData::IDataSource* otherSource = other->GetDataSource();
    // When both columns track runs, the other input's data set id can be used for this one
    // directly.
    if (otherSource != nullptr && otherSource->TracksRuns() && source.TracksRuns())
        return other->GetSourceToken().GetDataSetID();
    auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(&source);
    if (measurement == nullptr)
        return QUuid();
    const int count = measurement->GetDataSetCount(RunBoundDataSets);
    // A single stored data set is taken without regard to what the other input reads.
    if (count == 1) {
        QList<QUuid> ids;
        measurement->GetDataSetIDsOfGroupType(ids, RunBoundDataSets);
        return ids.isEmpty() ? QUuid() : ids.first();
    }
    // Several data sets: the one of the run the other input reads.
    const ZData::IDataInfo* otherSet = count > 1 ? other->GetDataInfo() : nullptr;
    if (otherSet == nullptr || otherSet->GetDataGroupType() != RunGroupType)
        return QUuid();
    // Matches by run number, as the ids differ between measurements: if the other input reads run
    // 3, this looks for the data set of run 3 here.
    const ZData::IDataInfo* dataSet = measurement->FindDataSetByGroup(RunGroupType, otherSet->GetDataGroupNumber());
    return dataSet != nullptr ? dataSet->GetDataSetID() : QUuid();
}

// Unlike AddInput, an EUID the repository doesn't know is not refused: the source stays null and
// the input loses its column.
void ZDataBundle::SetInputSource(int i, const ZDataToken& token)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return;
    ZData::IDataSource* source = nullptr;
    if (token.GetEUID() == RunSelectorEuid) {
        source = input->GetDataSource();
    } else if (ZData::IRepository* repository = ZData::IRepository::Instance()) {
        source = repository->GetDataSource(token.GetEUID());
    }
    BindInput(input, source, token.GetDataSetID(), false, true, false);
    if (token.GetUnitType() != -1)
        SetInputDisplayUnit(i, token.GetUnitType());
}

// Takes the id literally, so a null id leaves the column without a data set instead of having one
// chosen.
void ZDataBundle::RebindInput(int i, const QUuid& dataSetId)
{
    if (ZDataInput* input = GetInput(i))
        BindInput(input, input->GetDataSource(), dataSetId, true, true, false);
}

// The input stays in the bundle and keeps its index; RemoveInput is the call that renumbers.
void ZDataBundle::ClearInputSource(int i)
{
    if (ZDataInput* input = GetInput(i))
        BindInput(input, nullptr, QUuid(), true, true, false);
}

bool ZDataBundle::AnyInputHasDataSetSource() const
{
    for (const auto& input : m_inputs) {
        if (input->HasDataSetSource())
            return true;
    }
    return false;
}

// Returns the first listed column of that kind or makes one. Those made here are also noted as
// private, and the destructor schedules just these for deletion; columns received through
// SetIndependentSources are not the bundle's to delete. Null without a repository or when it makes
// none.
ZData::IIndependentMeasurement* ZDataBundle::GetIndependentSource(int kind)
{
    for (ZData::IIndependentMeasurement* source : std::as_const(m_independentSources)) {
        if (source->GetIndependentKind() == kind)
            return source;
    }
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IIndependentMeasurement* made =
        repository != nullptr ? repository->CreateIndependentMeasurement(kind, this) : nullptr;
    if (made == nullptr)
        return nullptr;
    m_privateSources.append(made);
    if (auto* column = dynamic_cast<ZData::IDataSource*>(made))
        FollowIndependentSourceDeletion(*column, true);
    return AdoptIndependentSource(made);
}

// Subscribing and unsubscribing share this helper so that both build the same delegate.
void ZDataBundle::FollowIndependentSourceDeletion(ZData::IDataSource& column, bool follow)
{
    SetSubscribed(column.DataSourceDeleted,
                  ZTwoArgDelegate<ZDataBundle, ZDataBundle, ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs&>(
                      this, &ZDataBundle::OnIndependentSourceDeleted),
                  follow);
}

ZData::IIndependentMeasurement* ZDataBundle::AdoptIndependentSource(ZData::IIndependentMeasurement* source)
{
    // Every kind follows the inputs already bound, the row index too: an
    // index made after its Y input was bound would count no rows. Only the
    // columns with data sets of their own batch and suspend them.
    auto* column = dynamic_cast<ZIndependentMeasurement*>(source);
    if (column != nullptr)
        column->SuspendDataSets(m_inputsDetached);
    if (!m_inputsDetached) {
        if (column != nullptr)
            column->BeginBatchUpdate();
        for (const auto& input : m_inputs) {
            if (input->GetDataSource() != nullptr)
                source->AddAssociation(input->GetSourceToken());
        }
        if (column != nullptr)
            column->EndBatchUpdate();
    }
    // Added to the list before it is handed out, so that the inputs receive the new column with
    // it.
    m_independentSources.append(source);
    for (const auto& input : m_inputs)
        input->SetIndependentSources(m_independentSources);
    const int kind = source->GetIndependentKind();
    // The bundle has one time input of its own, which a later time or date-time column takes over.
    // It is made without an owner, stands outside the list of inputs and supplies GetMasterPeriod
    // when there is no master.
    if (kind == ZData::IIndependentMeasurement::TimeKind || kind == ZData::IIndependentMeasurement::DateTimeKind) {
        if (!m_ownIndependentInput)
            m_ownIndependentInput = std::make_unique<ZDataInput>(nullptr);
        m_ownIndependentInput->SetUnlinked(m_inputsDetached);
        m_ownIndependentInput->SetDataSource(dynamic_cast<ZData::IDataSource*>(source), OwnIndependentDataSet, false);
        m_ownIndependentInput->SetTrackingMode(0);
    }
    return source;
}

// Makes a time column once the time input count reaches 2, unless a time or date-time column is
// already listed. While inputs are being released nothing is created.
void ZDataBundle::EnsureOwnTimeSource()
{
    if (m_releasingInputs || m_timeInputCount <= 1)
        return;
    for (ZData::IIndependentMeasurement* source : std::as_const(m_independentSources)) {
        const int kind = source->GetIndependentKind();
        if (kind == ZData::IIndependentMeasurement::TimeKind || kind == ZData::IIndependentMeasurement::DateTimeKind)
            return;
    }
    GetIndependentSource(ZData::IIndependentMeasurement::TimeKind);
}

// Does nothing without an owner or when the owner declines. Inputs that read the old column move
// over if both columns have the same generic type. Their data set is chosen anew by the token
// mode, and the replaced notice carries the flag.
void ZDataBundle::ReplaceInputSource(const QUuid& oldId, const QUuid& newId, int flag)
{
    if (m_owner == nullptr || !m_owner->OwnerOptionB(oldId))
        return;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* replacement = repository != nullptr ? repository->GetDataSource(newId) : nullptr;
    if (replacement == nullptr)
        return;
    for (const auto& input : m_inputs) {
        ZData::IDataSource* source = input->GetDataSource();
        if (source == nullptr || source == replacement || source->GetEUID() != oldId ||
            source->GetGenericType() != replacement->GetGenericType())
            continue;
        BindInput(input.get(), replacement, QUuid(), false, false, true, flag);
    }
}

// Replaces the shared list whole. Columns the bundle made earlier remain noted as private and are
// still deleted with it.
void ZDataBundle::SetIndependentSources(const QList<ZData::IIndependentMeasurement*>& sources)
{
    if (sources == m_independentSources)
        return;
    m_independentSources = sources;
    for (const auto& input : m_inputs)
        input->SetIndependentSources(sources);
}

// Without a data set source the mode is merely stored; OnInputSourceChanged works out the
// effective mode when a column arrives.
void ZDataBundle::SetAlignmentMode(int mode)
{
    if (mode == m_alignmentMode)
        return;
    m_alignmentMode = mode;
    if (AnyInputHasDataSetSource()) {
        // A reset is refused while the mode in force is 0; leaving mode 0
        // must still realign.
        ComputeEffectiveAlignmentMode();
        ResetAlignment(3, 0, false);
    }
}

void ZDataBundle::SetBurstMode(int mode)
{
    if (mode == m_burstMode)
        return;
    // Stored first, as TrackedDataGroup reads the member.
    m_burstMode = mode;
    ComputeEffectiveAlignmentMode();
    ApplyTrackedDataGroup(TrackedDataGroup());
    if (AnyInputHasDataSetSource())
        ResetAlignment(7, 0, false);
}

void ZDataBundle::SetForceDataGroup2(bool force)
{
    if (force == m_forceDataGroup2)
        return;
    m_forceDataGroup2 = force;
    ApplyTrackedDataGroup(TrackedDataGroup());
}

// The suspension is lifted before the reset is requested, so the reset finds the bundle active.
void ZDataBundle::EndUpdate(bool quiet)
{
    m_updateSuspended = false;
    ResetAlignment(quiet ? 0 : 4, 0, !quiet);
}

void ZDataBundle::ClearUpdatePending()
{
    m_updatePending = false;
    if (AnyInputHasDataSetSource())
        ResetAlignment(8, 0, false);
}

// The mode is kept as well, so inputs created later start with it. Returns the number of inputs.
int ZDataBundle::SetAllInputTrackingMode(int mode)
{
    m_allInputTrackingMode = mode;
    for (const auto& input : m_inputs)
        input->SetTrackingMode(mode);
    return GetInputCount();
}

// True sets tracking mode 0, the unlocked state, and false sets 3, which locks.
int ZDataBundle::SetAllInputsTracking(bool stay)
{
    return SetAllInputTrackingMode(stay ? 0 : 3);
}

// Affects this input alone; the mode kept for new inputs stays as it is, and a later
// SetAllInputTrackingMode overrides the lock.
void ZDataBundle::LockInput(int i)
{
    if (ZDataInput* input = GetInput(i))
        input->SetTrackingMode(3);
}

void ZDataBundle::UnlockInput(int i)
{
    if (ZDataInput* input = GetInput(i))
        input->SetTrackingMode(0);
}

// Any mode other than 0 counts as locked, not just the 3 that LockInput sets. False for an invalid
// index.
bool ZDataBundle::IsInputLocked(int i) const
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr && input->GetTrackingMode() != 0;
}

// The forced group 2 wins over the burst mode. Burst mode 2 gives group 0 while a frame is in
// progress and 1 otherwise, so the result changes with the frame, not just with the setters.
int ZDataBundle::TrackedDataGroup() const
{
    if (m_forceDataGroup2)
        return 2;
    if (m_burstMode == 2)
        return m_frameInProgress ? 0 : 1;
    if (m_burstMode == 1)
        return 1;
    return 0;
}

void ZDataBundle::ApplyTrackedDataGroup(int group)
{
    for (const auto& input : m_inputs)
        input->SetReadAccessMode(group);
    // The own time input is not in the list and has to be switched separately, or it would read
    // times of another group than the inputs.
    if (m_ownIndependentInput)
        m_ownIndependentInput->SetReadAccessMode(group);
}

// Both error limits of any input read the data set of the token itself, so the result is null when
// the token names none.
QUuid ZDataBundle::ResolveErrorDataSetToken(int, int, const ZDataToken& token)
{
    return token.GetDataSetID();
}

/*
 * Keeps a bundle in step with the repository's data collection and takes the bundle apart at its
 * end. Start, stop and target notices update one shared collection state, from which previews,
 * time offsets and the manual sampling value are set; they are ignored once the inputs are
 * detached. Teardown stops the statistics, timers and subscriptions before it lets go of listeners
 * and independent sources, and the inputs are released by a separate method that batches the
 * updates of the time columns.
 */
#include "data/bundles/base/ZDataBundle.h"

#include "core/events/ZDelegate.h"
#include "core/threads/ZTimer.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZPreviewDataFixedStringValueAdapter.h"
#include "data/adapters/ZPreviewDataFixedValueAdapter.h"
#include "data/bundles/recovery/ZRecoverableDataListener.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/repository/RunEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <algorithm>
#include <utility>

namespace {

using CollectionDelegate =
    ZTwoArgDelegate<ZDataBundle, ZDataBundle, ZData::IRepository&, ZData::DataCollectionEventArgs&>;
using TargetsDelegate =
    ZTwoArgDelegate<ZDataBundle, ZDataBundle, ZData::IRepository&, ZData::ManualSamplingTargetsChangedEventArgs&>;
using TimerDelegate = ZTwoArgDelegate<ZDataBundle, ZDataBundle, ZTimer&, ZTimerElapsedEventArgs&>;

// Row numbers of an index column count from 1.
bool IsRowCountingSource(const ZDataInput& input)
{
    const ZData::IDataSource* source = input.GetDataSource();
    return source != nullptr && source->GetDataSourceType() == ZDataSourceType::Index;
}

// Tells whether the input is on an index column or on a source of type 1014 to 1017; an input
// without a source is neither.
bool IsIndexOrParameterSource(const ZDataInput& input)
{
    const ZData::IDataSource* source = input.GetDataSource();
    if (source == nullptr)
        return false;
    const int type = source->GetDataSourceType();
    return type == ZDataSourceType::Index || (type >= 1014 && type <= 1017);
}

// Row r of the input read past the preview's head; the head is put back
// without a notice.
template <class Adapter, class Value, class Read>
Value ReadPastPreview(ZDataInput& input, Adapter& preview, int row, Read read)
{
    // While its head is in place the preview would answer with its own fixed value, so the head is
    // moved for the read and then put back. Both moves are silent, as no data has changed.
    const unsigned head = preview.GetHead();
    preview.SetHead(static_cast<unsigned>(-2), true);
    Value value;
    // A failed read may leave something in the value, so it is replaced by a default one.
    if ((input.*read)(static_cast<unsigned>(row), value) != ZDataResultCode::NoError)
        value = Value();
    preview.SetHead(head, true);
    return value;
}

}  // namespace

// Subscribing uses the present repository, and unsubscribing the one remembered then. The
// remembered pointer is compared with the present instance before it is used, since that
// repository may already be destroyed.
void ZDataBundle::SetCollectionSubscriptions(bool subscribe)
{
    ZData::IRepository* repository = subscribe ? ZData::IRepository::Instance() : m_collectionSource;
    // A repository made after this bundle, or gone before it, is not ours.
    if (repository == nullptr || (!subscribe && repository != ZData::IRepository::Instance()))
        return;
    // Built anew on both calls; removal works because a delegate for the same object and method
    // matches the one that was added.
    const CollectionDelegate started(this, &ZDataBundle::OnDataCollectionStarted);
    const CollectionDelegate stopped(this, &ZDataBundle::OnDataCollectionStopped);
    const TargetsDelegate targets(this, &ZDataBundle::OnManualSamplingTargetsChanged);
    if (subscribe) {
        repository->DataCollectionStarted.AddHandler(started);
        repository->DataCollectionStopped.AddHandler(stopped);
        repository->ManualSamplingTargetsChanged.AddHandler(targets);
        // Read at once, because a bundle made during a collection gets no start notice for it.
        m_collectionState.state = repository->GetCollectionState();
        m_collectionState.targets = repository->GetRunControl()->GetManualSamplingTargets();
        m_collectionSource = repository;
    } else {
        repository->DataCollectionStarted.RemoveHandler(started);
        repository->DataCollectionStopped.RemoveHandler(stopped);
        repository->ManualSamplingTargetsChanged.RemoveHandler(targets);
        m_collectionSource = nullptr;
    }
}

void ZDataBundle::OnDataCollectionStarted(ZData::IRepository&, ZData::DataCollectionEventArgs& args)
{
    if (m_inputsDetached)
        return;
    // Stored before the previews and time offsets are handled below, so that they work from the
    // new collection and not the last one.
    m_collectionState.state = args.state;
    m_collectionState.previousState = args.previousState;
    m_collectionState.previewSpan = args.collectionValue;
    m_collectionState.spanEnabled = args.collectionOption;
    m_collectionState.collectingDataSetId = args.runId;
    if (m_previewEnabled) {
        if (args.state == 1) {
            // With exactly two inputs, both on index or parameter sources, the queued changes are
            // kept.
            const bool keepsQueue = GetInputCount() == 2 && std::all_of(m_inputs.begin(), m_inputs.end(),
                                                                        [](const auto& input) {
                                                                            return IsIndexOrParameterSource(*input);
                                                                        });
            // Drops older records from the front but stops at the first that asks for previews to
            // be evaluated again; that one and those behind it stay. The timer stops only if none
            // is left.
            while (!keepsQueue && !m_changeQueue.IsEmpty() &&
                   (m_changeQueue.Front().flags & ZBundleChangeRecord::ReevaluatePreviews) == 0)
                m_changeQueue.PopFront();
            if (m_changeQueue.IsEmpty())
                m_changeTimer->Stop();
        } else if (args.state == 4) {
            // The span has to be cleared before ApplyPreview runs for the inputs further down.
            if (m_collectionState.spanEnabled && m_bundleCollectionOption == 1)
                m_collectionState.previewSpan = 0.0;
            ClearChangeQueue();
            m_changeTimer->Stop();
        }
        if (args.state == 2 || args.state == 4) {
            for (const auto& input : m_inputs)
                ApplyPreview(*input);
        }
    }
    // Done for any state and also with previews disabled, unlike the steps above.
    for (const auto& input : m_inputs)
        UpdateTimeOfDayOffset(*input);
}

void ZDataBundle::OnDataCollectionStopped(ZData::IRepository&, ZData::DataCollectionEventArgs& args)
{
    if (m_inputsDetached)
        return;
    // No frame stays open once the collection stopped.
    m_frameComplete = true;
    m_frameInProgress = false;
    // The cache being filled holds an unfinished burst.
    if (m_burstMode == 1) {
        for (const auto& input : m_inputs)
            input->EndDoubleBuffering();
    }
    // Removed while the collection state still describes the run that is ending; the fields are
    // overwritten next.
    RemoveAllPreviews();
    m_collectionState.state = args.state;
    m_collectionState.previousState = args.previousState;
    m_collectionState.previewSpan = args.collectionValue;
    m_collectionState.spanEnabled = args.collectionOption;
    m_collectionState.collectingDataSetId = QUuid();
    m_collectionState.targets.clear();
    m_manualSamplingToken = ZDataToken();
}

void ZDataBundle::OnManualSamplingTargetsChanged(ZData::IRepository&, ZData::ManualSamplingTargetsChangedEventArgs& args)
{
    if (m_inputsDetached)
        return;
    m_collectionState.targets = args.newTargets;
    int row = -1;
    for (const ZDataToken& target : std::as_const(args.newTargets)) {
        // Rebuilt without its row, so that the search goes by column and data set. The row is then
        // taken from the target itself, and the first target that matches an input wins.
        const ZDataToken token(target.GetEUID(), target.GetDataSetID(), target.GetDataSourceType(),
                               target.GetUnitType());
        if (FindInputForToken(token, 0x10) != nullptr) {
            row = target.GetRow();
            break;
        }
    }
    // Only the row is replaced here, with -1 when no target matches. If the token names no column,
    // the call that follows does nothing.
    m_manualSamplingToken.SetRow(row);
    ShowManualSamplingValue(m_manualSamplingToken);
}

// Puts the value of the token's row into the input's fixed preview, trying the numeric adapter
// first and the text one if there is none.
void ZDataBundle::ShowManualSamplingValue(const ZDataToken& token)
{
    ZDataInput* input = token.GetEUID().isNull() ? nullptr : FindInputForToken(token, 0x30);
    if (input == nullptr)
        return;
    const int row = token.GetRow();
    const StatisticsPause pause(*this);
    if (auto* preview = dynamic_cast<ZPreviewDataFixedValueAdapter*>(
            input->FindAdapterOfType(ZDataAdapterType::PreviewFixedValue, true))) {
        // An index column needs no read: row 4 shows 5, and row -1 shows 0. For other columns the
        // row is read past the preview, and one that cannot be read gives a default value.
        const ZDataValue value =
            IsRowCountingSource(*input)
                ? ZDataValue(static_cast<double>(row + 1))
                : ReadPastPreview<ZPreviewDataFixedValueAdapter, ZDataValue>(*input, *preview, row,
                                                                             &ZDataInput::GetDependentValue);
        preview->SetFixedValue(value);
        return;
    }
    if (auto* preview = dynamic_cast<ZPreviewDataFixedStringValueAdapter*>(
            input->FindAdapterOfType(ZDataAdapterType::PreviewFixedStringValue, true))) {
        preview->SetFixedValue(ReadPastPreview<ZPreviewDataFixedStringValueAdapter, ZStringDataValue>(
            *input, *preview, row, &ZDataInput::GetDependentValueText));
    }
}

// ---- Teardown ----

void ZDataBundle::TearDown()
{
    // The statistics workers read the inputs and ask the bundle about
    // selections: none may run once a kind's destructor lets go of its parts.
    for (const auto& input : m_inputs)
        input->PauseStatistics();
    // The queue and the open record are finished off before the timer handler is removed, so no
    // pending change outlives the bundle's working state.
    ClearChangeQueue();
    FinishRecord();
    m_taskTimer->Stop();
    DisposeInterpolationController();
    m_changeTimer->Elapsed.RemoveHandler(TimerDelegate(this, &ZDataBundle::OnChangeTimer));
    SetCollectionSubscriptions(false);
    // Queued tasks and the selection scope come with the selection
    // tracking; none is held yet.
    m_deletionUndoStack.clear();
    m_exclusionUndoStack.clear();
    // Taken off one at a time from the newest, so the list itself stays usable while a listener's
    // destructor runs.
    while (!m_recoveryListeners.empty())
        m_recoveryListeners.pop_back();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // Each source leaves the list before it is handled, so a notice caused by its removal no
    // longer finds it there.
    while (!m_independentSources.isEmpty()) {
        ZData::IIndependentMeasurement* source = m_independentSources.takeFirst();
        auto* column = dynamic_cast<ZData::IDataSource*>(source);
        if (column == nullptr)
            continue;
        FollowIndependentSourceDeletion(*column, false);
        // Only the columns made for this bundle go with it; handed-over ones
        // belong to others. One made for it stops following its inputs
        // first: it goes with the repository's next deferred pass, and would
        // otherwise fill its time line again as each input leaves.
        if (m_privateSources.removeOne(source) && repository != nullptr) {
            if (auto* own = dynamic_cast<ZIndependentMeasurement*>(source))
                own->BeginBatchUpdate();
            // Reached only for a column found in m_privateSources; removeOne both tests for that
            // and takes it out, so it is scheduled once.
            repository->ScheduleDataSourceDeletion(column);
        }
    }
    m_tornDown = true;
}

// Removes the inputs while the independent columns are held in a batch, so they do not update for
// each input that leaves. The flags mark the release as running, then as done.
void ZDataBundle::ReleaseInputs()
{
    m_releasingInputs = true;
    const auto batch = [this](bool begin) {
        for (ZData::IIndependentMeasurement* source : std::as_const(m_independentSources)) {
            if (auto* column = dynamic_cast<ZIndependentMeasurement*>(source))
                begin ? column->BeginBatchUpdate() : column->EndBatchUpdate();
        }
    };
    batch(true);
    // Statistics are stopped for all inputs before the first is removed, so none still runs on the
    // others while the list shrinks.
    for (const auto& input : m_inputs)
        input->StopStatistics();
    while (!m_inputs.empty())
        RemoveInputAt(0);
    if (m_ownIndependentInput) {
        // The bundle's own independent input is not in m_inputs, so it is unbound here before it
        // is destroyed, and still within the batch.
        m_ownIndependentInput->SetDataSource(nullptr, QUuid(), false);
        m_ownIndependentInput.reset();
    }
    batch(false);
    m_timeInputCount = 0;
    m_releasingInputs = false;
    m_inputsReleased = true;
}

void ZDataBundle::OnIndependentSourceDeleted(ZData::IDataSource& source, ZData::ZDataSourceDeletedEventArgs&)
{
    for (ZData::IIndependentMeasurement* independent : std::as_const(m_independentSources)) {
        const auto* column = dynamic_cast<const ZData::IDataSource*>(independent);
        // Compared by EUID, as the notice hands over a data source and the list holds another
        // interface of it.
        if (column != nullptr && column->GetEUID() == source.GetEUID()) {
            m_independentSources.removeOne(independent);
            m_privateSources.removeOne(independent);
            // The loop must end here: the removal above changes the list it is running over.
            return;
        }
    }
}

/*
 * Keeps the inputs of a bundle in step with the selections of one scope. Setting the scope
 * subscribes the bundle to the scope's events and puts a selection adapter into the upstream chain
 * of inputs that have selections; the handlers then add or remove adapters and queue tasks that
 * carry the touched rows. The selection manager is asked for sets by id, or by data token and
 * scope. Changes go the other way through UpdateSelection, which may map rows to reference rows
 * before the manager gets them. The collectors turn excluded, included or selected values into row
 * ranges.
 */
#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZSelectionAdapter.h"
#include "data/bundles/base/BundleShared.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionScope.h"
#include "data/bundles/selections/ZSelectionSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataResultCode.h"

#include <QtCore/QVector>

#include <algorithm>
#include <cstdio>

namespace {

using Args = ZData::ZSelectionEventArgs;
using UpdatedArgs = ZData::ZSelectionUpdatedEventArgs;
using TaskArgs = ZUpdateAlignedDataAttributeTaskArgs;
// The bundle's handlers take the sender and the event arguments by reference; this alias spares
// spelling that out for scopes and sets.
template <class Sender, class EventArgs>
using BundleDelegate = ZTwoArgDelegate<ZDataBundle, ZDataBundle, Sender&, EventArgs&>;

// Rows read per chunk when a whole input is scanned for exclusions.
constexpr unsigned ExclusionChunk = 100000;

// Walks upstream from the input and returns the adapter nearest to it. The type is compared first,
// so the dynamic_cast runs just for adapters that claim to be selection adapters. Null means that
// none is attached, which the callers use as the test for "not attached".
ZSelectionAdapter* FindSelectionAdapter(const ZDataInput& input)
{
    for (ZDataAdapter* adapter = input.GetUpstream(); adapter != nullptr; adapter = adapter->GetUpstream()) {
        if (adapter->GetAdapterType() == ZDataAdapterType::Selection) {
            if (auto* selection = dynamic_cast<ZSelectionAdapter*>(adapter))
                return selection;
        }
    }
    return nullptr;
}

// The rows an event touches: the selection's rows, widened by the second
// selection's when asked and it is not empty.
void AffectedRange(const Args& args, bool withPrevious, int& first, int& last)
{
    // Example: rows 10 to 20 with a previous selection of 15 to 30 give 10 to 30. A selection that
    // is no row range leaves -1 to -1 when nothing widens it.
    first = last = -1;
    if (args.selection.GetType() == ZSelection::IndexRange) {
        first = static_cast<int>(args.selection.GetLowIndex());
        last = static_cast<int>(args.selection.GetHighIndex());
    }
    if (withPrevious && !args.previous.IsEmpty()) {
        first = std::min(first, static_cast<int>(args.previous.GetLowIndex()));
        last = std::max(last, static_cast<int>(args.previous.GetHighIndex()));
    }
}

// Copies the event arguments to the heap, so the task does not depend on the sender's object once
// the handler has returned. Being a template, it copies the arguments as the type they were passed
// as; a plain Args parameter would slice the updated kind.
template <class EventArgs>
std::unique_ptr<TaskArgs> MakeTaskArgs(const EventArgs& args, bool withPrevious, int action)
{
    int first, last;
    AffectedRange(args, withPrevious, first, last);
    return std::make_unique<TaskArgs>(args.selection.GetDataToken(), first, last, action,
                                      std::make_unique<EventArgs>(args));
}

// Appends one record per run of values that are (or are not) excluded in
// the block whose first value is at row first; a run reaching the block's
// end is closed there.
void AppendRuns(const QVector<ZDataValue>& values, int inputIndex, int first, bool excluded, bool wholeInput,
                std::vector<ZBundleIndexRange>& ranges)
{
    // Example: five values at first = 100, of which the second, third and fifth are excluded, give
    // 101 to 102 and 104 to 104 when excluded runs are asked for. The loop goes one step past the
    // last value; at k = 5 no value is read and the open run is closed.
    int runStart = -1;
    for (int k = 0; k <= values.size(); ++k) {
        const bool inRun = k < values.size() && IsExcluded(values[k]) == excluded;
        if (inRun && runStart < 0)
            runStart = k;
        if (!inRun && runStart >= 0) {
            ranges.push_back(ZBundleIndexRange{inputIndex, first + runStart, first + k - 1, wholeInput});
            runStart = -1;
        }
    }
}

}  // namespace

// ---- Scope ----

void ZDataBundle::SetSelectionScope(const QUuid& scopeId)
{
    // Setting the present scope again does nothing, so the handlers are not added twice.
    if (scopeId == m_selectionScopeId)
        return;
    // The old scope is left before its id is overwritten, because SubscribeScope finds the scope
    // through m_selectionScopeId. The adapters go too, since each was built with the old scope id.
    if (!m_selectionScopeId.isNull()) {
        SubscribeScope(false);
        for (const auto& input : m_inputs)
            RemoveSelectionAdapter(*input);
    }
    m_selectionScopeId = scopeId;
    if (scopeId.isNull())
        return;
    ZSelectionManager* manager = ZSelectionManager::Instance();
    if (!manager->HasScope(scopeId))
        manager->AddScope(scopeId);
    // Looked up again, as adding may have failed. The id is kept even then, but nothing is
    // subscribed or attached.
    if (manager->FindScope(scopeId) == nullptr)
        return;
    SubscribeScope(true);
    for (const auto& input : m_inputs)
        ApplyScopeSelections(*input);
}

// Adds or removes the bundle's four handlers at the scope named by m_selectionScopeId. Does
// nothing when the manager or the scope does not exist, so leaving a scope never creates a
// manager.
void ZDataBundle::SubscribeScope(bool subscribe)
{
    ZSelectionManager* manager = ZSelectionManager::ExistingInstance();
    ZSelectionScope* scope = manager != nullptr ? manager->FindScope(m_selectionScopeId) : nullptr;
    if (scope == nullptr)
        return;
    // Both directions build the same delegate from this bundle and the method, so a handler added
    // here must be removed with the same pair.
    SetSubscribed(scope->SelectionAdded,
                  BundleDelegate<ZSelectionScope, Args>(this, &ZDataBundle::OnScopeSelectionAdded), subscribe);
    SetSubscribed(scope->SelectionUpdated,
                  BundleDelegate<ZSelectionScope, UpdatedArgs>(this, &ZDataBundle::OnScopeSelectionUpdated),
                  subscribe);
    SetSubscribed(scope->SelectionActivationChanged,
                  BundleDelegate<ZSelectionScope, Args>(this, &ZDataBundle::OnScopeActivationChanged), subscribe);
    SetSubscribed(scope->SelectionRemoved,
                  BundleDelegate<ZSelectionScope, Args>(this, &ZDataBundle::OnScopeSelectionRemoved), subscribe);
}

// Unlike SubscribeScope this only adds handlers; it runs when GetInputSelectionSetId has got a set
// for an input.
void ZDataBundle::SubscribeSet(ZSelectionSet& set)
{
    set.SelectionAdded.AddHandler(BundleDelegate<ZSelectionSet, Args>(this, &ZDataBundle::OnSetSelectionAdded));
    set.SelectionUpdated.AddHandler(
        BundleDelegate<ZSelectionSet, UpdatedArgs>(this, &ZDataBundle::OnSetSelectionUpdated));
    set.SelectionActivationChanged.AddHandler(
        BundleDelegate<ZSelectionSet, Args>(this, &ZDataBundle::OnSetActivationChanged));
    set.SelectionRemoved.AddHandler(BundleDelegate<ZSelectionSet, Args>(this, &ZDataBundle::OnSetSelectionRemoved));
}

// Matches by data token, not by selection id. Several inputs can match one selection, which is why
// the handlers go through all inputs.
bool ZDataBundle::IsMatchingInput(const ZDataInput& input, const ZSelection& selection) const
{
    return ZSelectionManager::TokensMatch(input.GetSourceToken(), selection.GetDataToken());
}

// ---- Event handlers ----

void ZDataBundle::OnScopeSelectionAdded(ZSelectionScope&, Args& args)
{
    OnSelectionAdded(args, nullptr);
}

void ZDataBundle::OnSetSelectionAdded(ZSelectionSet& set, Args& args)
{
    OnSelectionAdded(args, &set);
}

// Shared by scope and set events; set is null for a scope event, and then EnsureSelectionAdapter
// attaches an adapter only when m_scopedSelections is on. An inactive selection or one without a
// type still gets its adapter, but no task. One task is appended per matching input.
void ZDataBundle::OnSelectionAdded(Args& args, ZSelectionSet* set)
{
    for (const auto& input : m_inputs) {
        if (!IsMatchingInput(*input, args.selection))
            continue;
        EnsureSelectionAdapter(*input, set);
        if (args.selection.GetType() != ZSelection::None && args.selection.IsActive())
            AppendTask(SelectionTask, MakeTaskArgs(args, true, TaskArgs::Added));
    }
}

void ZDataBundle::OnScopeSelectionUpdated(ZSelectionScope&, UpdatedArgs& args)
{
    OnSelectionUpdated(args, nullptr);
}

void ZDataBundle::OnSetSelectionUpdated(ZSelectionSet& set, UpdatedArgs& args)
{
    OnSelectionUpdated(args, &set);
}

// In contrast to an added selection, an update appends a single task after the loop, however many
// inputs match. Inactive and typeless selections are dropped before any adapter is attached.
void ZDataBundle::OnSelectionUpdated(UpdatedArgs& args, ZSelectionSet* set)
{
    if (args.selection.GetType() == ZSelection::None || !args.selection.IsActive())
        return;
    for (const auto& input : m_inputs) {
        if (IsMatchingInput(*input, args.selection))
            EnsureSelectionAdapter(*input, set);
    }
    // Any type but a value range forgets the remembered selection; value range updates leave it in
    // place.
    if (args.selection.GetType() != ZSelection::ValueRange)
        m_lastSelection = ZSelection();
    AppendTask(SelectionTask, MakeTaskArgs(args, true, TaskArgs::Updated));
}

void ZDataBundle::OnScopeActivationChanged(ZSelectionScope&, Args& args)
{
    OnActivationChanged(args);
}

void ZDataBundle::OnSetActivationChanged(ZSelectionSet&, Args& args)
{
    OnActivationChanged(args);
}

// Activation goes in as an ordinary selection task, deactivation as a withdrawn one. The adapters
// stay as they are in both cases, since the selection still exists.
void ZDataBundle::OnActivationChanged(Args& args)
{
    if (args.selection.GetType() == ZSelection::None)
        return;
    if (args.selection.IsActive())
        AppendTask(SelectionTask, MakeTaskArgs(args, true, TaskArgs::Activated));
    else
        QueueTask(SelectionWithdrawnTask, MakeTaskArgs(args, true, TaskArgs::Deactivated));
}

void ZDataBundle::OnScopeSelectionRemoved(ZSelectionScope&, Args& args)
{
    // A scope event does not bring the set along, so it is looked up by the selection's id; null
    // is accepted and counts as an empty set.
    ZSelectionSet* set = ZSelectionManager::Instance()->FindSelectionSet(args.selection.GetId());
    for (ZDataInput* input : OnSelectionRemoved(args, set)) {
        RemoveSelectionAdapter(*input);
        // Besides the queued task: the kind learns at once.
        HandleSelectionRemoved(args);
    }
}

void ZDataBundle::OnSetSelectionRemoved(ZSelectionSet& set, Args& args)
{
    for (ZDataInput* input : OnSelectionRemoved(args, &set))
        RemoveSelectionAdapter(*input);
}

// Queues the withdrawal and returns the inputs that have lost their last selection; the callers
// take the adapters off. Detaching is left to them because the scope handler also has to notify
// the kind for each such input.
std::vector<ZDataInput*> ZDataBundle::OnSelectionRemoved(Args& args, ZSelectionSet* set)
{
    // An inactive or typeless selection marked nothing, so its removal needs no task. The previous
    // selection is left out of the affected rows here.
    if (args.selection.GetType() != ZSelection::None && args.selection.IsActive())
        QueueTask(SelectionWithdrawnTask, MakeTaskArgs(args, false, TaskArgs::Removed));
    std::vector<ZDataInput*> unselected;
    // An input is given up only if its data matches, the set has no selections left and the
    // manager knows no other set for its token in this scope. Otherwise the adapter is still
    // needed to mark the remaining selections.
    const bool setEmpty = set == nullptr || set->GetSelectionCount() == 0;
    for (const auto& input : m_inputs) {
        if (IsMatchingInput(*input, args.selection) && setEmpty &&
            !ZSelectionManager::Instance()->HasSelectionSets(input->GetSourceToken(), m_selectionScopeId))
            unselected.push_back(input.get());
    }
    return unselected;
}

// ---- Selection adapters and sets ----

void ZDataBundle::RemoveSelectionAdapter(ZDataInput& input)
{
    ZSelectionAdapter* adapter = FindSelectionAdapter(input);
    if (adapter == nullptr)
        return;
    // Lives until the end of the method, so it spans both the unlinking and the deletion. The
    // adapter must be out of the chain before it is deleted, or its neighbours would point at
    // freed memory.
    const StatisticsPause pause(*this);
    adapter->RemoveFromChain();
    if (adapter->IsOwnedByChain())
        delete adapter;
    input.SetSelectionAttached(false);
}

// Attaches at most one adapter per input and may be called repeatedly. Without a set it works only
// in scoped mode, where the adapter is told to accept any set of the scope; otherwise it is tied
// to the input's own selection id.
void ZDataBundle::EnsureSelectionAdapter(ZDataInput& input, ZSelectionSet* set)
{
    if (FindSelectionAdapter(input) != nullptr || (set == nullptr && !m_scopedSelections))
        return;
    auto* adapter = new ZSelectionAdapter(input.GetSelectionId(), input.GetSourceToken(), m_selectionScopeId);
    adapter->SetAnySetMode(m_scopedSelections);
    const StatisticsPause pause(*this);
    input.AddUpstreamAdapter(adapter);
    // No downstream neighbour means that the chain did not take the adapter. It still belongs to
    // this method then and is deleted, and the input is not flagged as attached.
    if (adapter->GetDownstream() == nullptr) {
        delete adapter;
        return;
    }
    input.SetSelectionAttached(true);
}

// Starts from a clean chain, because EnsureSelectionAdapter keeps an adapter that is already
// there, even one made for another scope. The input's own set counts if it has visible selections;
// failing that, any set for its token in the scope will do.
void ZDataBundle::ApplyScopeSelections(ZDataInput& input)
{
    RemoveSelectionAdapter(input);
    if (m_selectionScopeId.isNull())
        return;
    ZSelectionManager* manager = ZSelectionManager::Instance();
    ZSelectionSet* set = manager->FindSelectionSet(input.GetSelectionId());
    if (set != nullptr && set->CountVisibleSelections() > 0)
        EnsureSelectionAdapter(input, set);
    else if (manager->HasSelectionSets(input.GetSourceToken(), m_selectionScopeId))
        EnsureSelectionAdapter(input, set);
}

// Asks the manager for a selection every time, stores its id in the input and subscribes to its
// set. Callers that want to keep a set already in use go through FindOrMakeInputSelectionSetId.
// Null id for a bad input or when no scope is set.
QUuid ZDataBundle::GetInputSelectionSetId(int i)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr || m_selectionScopeId.isNull())
        return QUuid();
    ZSelectionManager* manager = ZSelectionManager::Instance();
    const QUuid id = manager->CreateSelection(input->GetSourceToken(), m_selectionScopeId);
    input->SetSelectionId(id);
    if (ZSelectionSet* set = manager->FindSelectionSet(id))
        SubscribeSet(*set);
    return id;
}

// Null while no selection adapter is attached, even if the manager holds a set under the input's
// id. GetInputSelections and GetInputSelectionCount do without that condition.
ZSelectionSet* ZDataBundle::FindInputSelectionSet(const ZDataInput& input) const
{
    if (FindSelectionAdapter(input) == nullptr)
        return nullptr;
    return ZSelectionManager::Instance()->FindSelectionSet(input.GetSelectionId());
}

// The update works on a copy, since UpdateSelection can rewrite the rows. The caller's selection
// keeps its own numbering and is changed only in its owner.
void ZDataBundle::ApplySelectionCopy(int i, ZSelection& selection)
{
    if (selection.IsEmpty() || !IsValidInput(i))
        return;
    if (ZSelectionManager::Instance()->FindSelectionSet(selection.GetId()) == nullptr)
        GetInputSelectionSetId(i);
    ZSelection copy = selection;
    UpdateSelection(i, copy, 0);
    selection.SetOwnerBundle(this);
}

void ZDataBundle::UpdateSelection(int i, ZSelection& selection, int updateKind)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return;
    ZSelectionManager* manager = ZSelectionManager::Instance();
    // Emptied before the manager's update; the other way round the new selection would be cleared
    // with the old ones.
    manager->ClearSelectionSet(selection.GetId());
    quint32 begin, end;
    selection.GetIndexRange(begin, end);
    // Rows are mapped only for an active row range of this input's data. The mapped flag prevents
    // a second mapping, which would treat reference rows as input rows. Both rows must be set:
    // NoIndex is the largest quint32, so a loop up to it would never end by its own condition.
    if (selection.IsActive() && selection.GetType() == ZSelection::IndexRange && begin != ZSelection::NoIndex &&
        end != ZSelection::NoIndex && GetEffectiveAlignmentMode() != ByIndex && !IsTimeOrIndexInput(*input) &&
        IsMatchingInput(*input, selection) && !selection.IsIndexMapped())
        MapToReferenceRows(*input, selection);
    manager->UpdateSelection(selection, updateKind != 0, true, ZSelectionSummary());
}

// Shrinks the range from both ends to the first rows that have a reference row. Example: rows 10
// to 20, where 10 maps to nothing, 11 to 5 and 20 to 9, become 5 to 9. The result is ascending, so
// the direction in which the range was drawn is lost.
void ZDataBundle::MapToReferenceRows(ZDataInput& input, ZSelection& selection) const
{
    // Sorted rows: a selection drawn from its end back to its start would
    // otherwise walk nothing and be lost.
    quint32 begin, end;
    selection.GetSortedIndexRange(begin, end);
    const auto map = [&input](quint32 row, bool forward) {
        const int mapped = input.GetNearestReferenceIndex(static_cast<int>(row), forward);
        return mapped < 0 ? ZSelection::NoIndex : static_cast<quint32>(mapped);
    };
    quint32 mappedBegin = ZSelection::NoIndex;
    quint32 foundAt = begin;
    for (quint32 row = begin; row <= end && mappedBegin == ZSelection::NoIndex; ++row) {
        mappedBegin = map(row, true);
        foundAt = row;
    }
    if (mappedBegin == ZSelection::NoIndex) {
        // No row has a counterpart, so the selection becomes an empty row range. It is flagged as
        // mapped after SetIndexRange, which resets the flag when it changes the rows.
        selection.SetIndexRange(ZSelection::NoIndex, ZSelection::NoIndex);
        selection.SetIndexMapped(true);
        return;
    }
    quint32 mappedEnd = ZSelection::NoIndex;
    // Searches backwards, no further than the row that gave the begin.
    for (quint32 row = end; row >= foundAt && mappedEnd == ZSelection::NoIndex; --row) {
        mappedEnd = map(row, false);
        // Needed because row is unsigned: decrementing 0 gives 4294967295, which again satisfies
        // row >= foundAt.
        if (row == 0)
            break;
    }
    // The ends can cross when the whole range lies between two reference rows: if forward gives 8
    // and backward 7, no reference row is inside and the selection becomes empty.
    if (mappedEnd >= mappedBegin) {
        selection.SetIndexRange(mappedBegin, mappedEnd);
        selection.SetIndexMapped(true);
    } else {
        selection.SetIndexRange(ZSelection::NoIndex, ZSelection::NoIndex);
    }
}

void ZDataBundle::DeleteSelection(int, const QUuid& selectionId)
{
    ZSelectionManager::Instance()->RemoveSelection(selectionId);
}

// Looks at the input's own set first, then at the sets the manager finds for its token in the
// scope, so a selection made through another input of the same data counts too.
bool ZDataBundle::InputHasActiveSelection(int i) const
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return false;
    ZSelectionManager* manager = ZSelectionManager::Instance();
    if (const ZSelectionSet* set = manager->FindSelectionSet(input->GetSelectionId());
        set != nullptr && set->HasActiveSelection())
        return true;
    for (const ZSelectionSet* set : manager->FindSelectionSets(input->GetSourceToken(), m_selectionScopeId)) {
        if (set != nullptr && set->HasActiveSelection())
            return true;
    }
    return false;
}

void ZDataBundle::StopSelectionWorkers(const ZDataInput& input) const
{
    // Without a manager there can be no workers, so none is created just to stop them.
    if (ZSelectionManager* manager = ZSelectionManager::ExistingInstance())
        manager->StopWorkersReading(&input);
}

// ---- Range collection ----

std::vector<ZSelection> ZDataBundle::CollectedSelections(const ZDataInput& input, bool internalOnly) const
{
    // Stays empty for time or index inputs and for inputs without an attached adapter, so the
    // collectors built on it add nothing for them.
    std::vector<ZSelection> selections;
    const ZSelectionSet* set = FindInputSelectionSet(input);
    if (set == nullptr || IsTimeOrIndexInput(input))
        return selections;
    set->GetSelections(selections);
    if (internalOnly)
        std::erase_if(selections, [](const ZSelection& selection) { return !selection.IsInternal(); });
    return selections;
}

// Reads the whole input in chunks and appends only after the last one, so ranges gets all runs of
// the input or none. A run across a chunk border comes out as two records: exclusions in rows
// 99990 to 100010 give 99990 to 99999 and 100000 to 100010.
void ZDataBundle::CollectExcludedRanges(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges) const
{
    if (IsTimeOrIndexInput(input))
        return;
    std::vector<ZBundleIndexRange> found;
    const unsigned total = input.GetSampleCount();
    QVector<ZDataValue> values;
    for (unsigned first = 0; first < total;) {
        unsigned count = std::min(ExclusionChunk, total - first);
        // A read that fails, or gives nothing while values remain, drops
        // what this input gave so far.
        if (input.GetDependentValues(first, count, values) != ZDataResultCode::NoError || values.isEmpty())
            return;
        AppendRuns(values, input.GetBundleIndex(), static_cast<int>(first), true, true, found);
        // Advances by what was really read, so a short read goes on at the next unread row.
        first += static_cast<unsigned>(values.size());
    }
    ranges.insert(ranges.end(), found.begin(), found.end());
}

void ZDataBundle::CollectExcludedSelectedRanges(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges,
                                                bool internalOnly) const
{
    CollectSelectedRuns(input, ranges, internalOnly, true);
}

void ZDataBundle::CollectIncludedSelectedRanges(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges,
                                                bool internalOnly) const
{
    CollectSelectedRuns(input, ranges, internalOnly, false);
}

void ZDataBundle::CollectSelectedRuns(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges, bool internalOnly,
                                      bool excluded) const
{
    QVector<ZDataValue> values;
    for (const ZSelection& selection : CollectedSelections(input, internalOnly)) {
        const quint32 low = selection.GetLowIndex();
        const quint32 high = selection.GetHighIndex();
        // Value ranges have unset rows until a sorted span is stored in them; such selections are
        // skipped. The bounds are inclusive, so rows 5 to 9 ask for five values.
        if (low == ZSelection::NoIndex || high < low)
            continue;
        unsigned count = high - low + 1;
        if (input.GetDependentValues(low, count, values) != ZDataResultCode::NoError || values.isEmpty()) {
            std::fputs("error\n", stdout);
            return;
        }
        AppendRuns(values, input.GetBundleIndex(), static_cast<int>(low), excluded, false, ranges);
    }
}

// Takes the rows as they are, without reading values. Unset rows are not filtered out and arrive
// as -1.
void ZDataBundle::CollectSelectionRanges(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges,
                                         bool internalOnly) const
{
    for (const ZSelection& selection : CollectedSelections(input, internalOnly))
        ranges.push_back(ZBundleIndexRange{input.GetBundleIndex(), static_cast<int>(selection.GetLowIndex()),
                                           static_cast<int>(selection.GetHighIndex()), false});
}

// ---- Look-ups for the kinds ----

bool ZDataBundle::IsTimeOrIndexInput(const ZDataInput& input)
{
    // An input without a data source counts as neither.
    const ZData::IDataSource* source = input.GetDataSource();
    return source != nullptr && (source->GetDataSourceType() == 1002 || source->GetDataSourceType() == 1006);
}

// Reuses the input's id only while the manager still has a set for it; a stale id leads to a new
// selection.
QUuid ZDataBundle::FindOrMakeInputSelectionSetId(int i)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr || m_selectionScopeId.isNull())
        return QUuid();
    if (!input->GetSelectionId().isNull() &&
        ZSelectionManager::Instance()->FindSelectionSet(input->GetSelectionId()) != nullptr)
        return input->GetSelectionId();
    return GetInputSelectionSetId(i);
}

// On false, selection is untouched. On true, a set may have been made and subscribed on the way,
// so this is not a pure read.
bool ZDataBundle::LookUpInputSelection(int i, ZSelection& selection)
{
    const QUuid id = FindOrMakeInputSelectionSetId(i);
    if (id.isNull())
        return false;
    selection = ZSelectionManager::Instance()->GetSelection(id);
    return true;
}

std::vector<ZSelection> ZDataBundle::GetInputSelections(int i) const
{
    std::vector<ZSelection> selections;
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return selections;
    if (const ZSelectionSet* set = ZSelectionManager::Instance()->FindSelectionSet(input->GetSelectionId()))
        set->GetSelections(selections);
    return selections;
}

// Checks nothing itself: the caller must pass a selection with both rows set and not yet mapped,
// as UpdateSelection ensures for its own call.
void ZDataBundle::MapSelectionToSourceRows(ZDataInput& input, ZSelection& selection) const
{
    MapToReferenceRows(input, selection);
}

void ZDataBundle::RunAfterNextAlignment()
{
    // With nothing queued the hook runs at once. Otherwise the last queued record is flagged, so
    // that the hook follows the changes already waiting.
    if (m_changeQueue.IsEmpty())
        AfterAlignment();
    else
        m_changeQueue.Back().flags |= ZBundleChangeRecord::AfterAlignmentHook;
}

// ---- Selection queries of the face ----

bool ZDataBundle::HasSelections() const
{
    ZSelectionManager* manager = ZSelectionManager::Instance();
    for (const auto& input : m_inputs) {
        const ZSelectionSet* own = manager->FindSelectionSet(input->GetSelectionId());
        if ((own != nullptr && own->GetSelectionCount() > 0) ||
            manager->HasSelectionSets(input->GetSourceToken(), m_selectionScopeId))
            return true;
    }
    return false;
}

int ZDataBundle::GetInputSelectionCount(int i) const
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return 0;
    const ZSelectionSet* set = ZSelectionManager::Instance()->FindSelectionSet(input->GetSelectionId());
    return set != nullptr ? set->GetSelectionCount() : 0;
}

// Tests whether the input's set holds the id; the selection's own active flag is not asked. False
// as well while no adapter is attached.
bool ZDataBundle::IsInputSelectionActive(const QUuid& selectionId, int i) const
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return false;
    const ZSelectionSet* set = FindInputSelectionSet(*input);
    return set != nullptr && set->HasSelection(selectionId);
}

// Changes nothing: it only reports whether the manager knows a set for the selection's id.
bool ZDataBundle::ApplySelection(const ZSelection& selection) const
{
    return ZSelectionManager::Instance()->FindSelectionSet(selection.GetId()) != nullptr;
}

// A query as well, answering 1 or 0. In scoped mode token and scope decide and selectionId is
// ignored; otherwise selectionId alone decides.
int ZDataBundle::SelectRange(const ZDataToken& token, const QUuid& selectionId, int first, int last) const
{
    ZSelectionManager* manager = ZSelectionManager::Instance();
    const auto low = static_cast<quint32>(first);
    const auto high = static_cast<quint32>(last);
    if (m_scopedSelections)
        return manager->IsIndexRangeSelected(token, m_selectionScopeId, low, high) ? 1 : 0;
    return manager->IsIndexRangeInSelection(selectionId, low, high) ? 1 : 0;
}

bool ZDataBundle::IndicesInSameSelection(const ZDataToken& token, const QUuid& setId, int a, int b) const
{
    return ZSelectionManager::Instance()->RowsShareSelection(m_scopedSelections, token, m_selectionScopeId, setId, a,
                                                             b);
}

// Rebuilds the adapters from scratch, as EnsureSelectionAdapter would keep the old ones. With a
// null scope they are only removed. Returns the number of inputs, or 0 without touching anything
// when scoped mode is off.
int ZDataBundle::RefreshSelections()
{
    if (!m_scopedSelections)
        return 0;
    ZSelectionManager* manager = ZSelectionManager::Instance();
    for (const auto& input : m_inputs) {
        RemoveSelectionAdapter(*input);
        if (!m_selectionScopeId.isNull())
            EnsureSelectionAdapter(*input, manager->FindSelectionSet(input->GetSelectionId()));
    }
    return GetInputCount();
}

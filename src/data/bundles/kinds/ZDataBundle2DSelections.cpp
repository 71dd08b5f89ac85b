/*
 * Turns what is selected on X and Y into updates, searches and row edits, with the shared
 * ZSelectionManager giving access to the selection sets. Row selections go through
 * UpdateSelection, which adds the points at their ends and middle before handing them on. Value
 * ranges come in pairs that form a box: SetSelectionPair stores the halves and starts the search,
 * and SyncValueSelections starts it again from the stored halves. A range on a time input is kept
 * as the bundle's last selection instead of in a set, so deleting and listing on X look there too.
 * Excluding, including and deleting rows work across the inputs and go through m_edits.
 */
#include "data/bundles/kinds/ZDataBundle2D.h"

#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionEdits.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionSet.h"
#include "data/bundles/selections/ZSelectionTaskEvents.h"
#include "data/inputs/ZDataInput.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <cstdio>

namespace {

bool IsTimeInput(const ZDataInput& input)
{
    const ZData::IDataSource* source = input.GetDataSource();
    return source != nullptr && source->GetDataSourceType() == ZDataSourceType::Time;
}

// A row of the source's numbering as a row of the input's own (aligned)
// numbering; NoIndex when no aligned row refers to it.
quint32 ToAlignedRow(const ZDataInput& input, quint32 row)
{
    const int aligned = input.FindOutputIndexForReference(static_cast<int>(row));
    return aligned < 0 ? ZSelection::NoIndex : static_cast<quint32>(aligned);
}

// A half of a box taken back: its worker stopped, its set emptied and given
// the selection again, and the set telling of the change.
void WithdrawHalf(ZSelectionManager& manager, ZSelectionSet* set, const ZSelection& selection)
{
    if (set != nullptr)
        set->StopThread();
    // Done by id even when no set was found; only the re-adding and the event need the set itself.
    manager.ClearSelectionSet(selection.GetId());
    if (set == nullptr)
        return;
    set->AddSelection(selection, true);
    ZData::ZSelectionEventArgs args(selection, selection);
    set->SelectionActivationChanged.Raise(*set, args);
}

}  // namespace

// ---- Selection points ----

void ZDataBundle2D::UpdateSelection(int i, ZSelection& selection, int updateKind)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return;
    // Stays at its defaults unless the selection is a complete row range on this input's own data,
    // and is then handed on that way.
    ZSelectionSummary summary;
    quint32 begin, end;
    selection.GetIndexRange(begin, end);
    if (ZSelectionEdits::IsRowSelection(selection) && begin != ZSelection::NoIndex && end != ZSelection::NoIndex &&
        !IsTimeOrIndexInput(*input) && ZSelectionManager::TokensMatch(input->GetSourceToken(), selection.GetDataToken())) {
        // Runs before the summary, because SummarizeRows asks IsIndexMapped to decide whether the
        // ends must be translated back to aligned rows.
        if (GetEffectiveAlignmentMode() != ByIndex && !selection.IsIndexMapped())
            MapSelectionToSourceRows(*input, selection);
        // The result is not needed here: when a point cannot be read the selection has been
        // emptied, and the manager gets that empty selection with the default summary.
        SummarizeRows(*input, selection, summary);
    }
    ZSelectionManager::Instance()->UpdateSelection(selection, updateKind != 0, true, summary);
}

// GetPoint is asked for aligned rows, so a mapped selection has its ends translated first. The
// points are read into locals and copied to the summary only after the reads have succeeded, so a
// failure leaves the summary as it came in.
bool ZDataBundle2D::SummarizeRows(ZDataInput& input, ZSelection& selection, ZSelectionSummary& summary)
{
    quint32 first = selection.GetLowIndex();
    quint32 last = selection.GetHighIndex();
    if (selection.IsIndexMapped()) {
        first = ToAlignedRow(input, first);
        last = ToAlignedRow(input, last);
    }
    // Written as an offset from first, because first + last could overflow 32 bits. Rows 4 to 9
    // give 4 + 5 / 2 = 6, rounded down.
    const quint32 middle = first + (last - first) / 2;
    const auto read = [&](quint32 row, const char* which, ZDataValue& x, ZDataValue& y) {
        const int code = GetPoint(row, x, y);
        if (code == CodeNumber(ZDataResultCode::NoError))
            return true;
        qDebug().noquote() << QStringLiteral("ZDataBundle2D::UpdateSelection: Error getting data values for index "
                                             "type selection %1: errorr = %2(%3)")
                                  .arg(QLatin1String(which))
                                  .arg(ZDataResultCodeName(static_cast<ZDataResultCode>(code)))
                                  .arg(code);
        // Emptying the selection is how the failure reaches UpdateSelection and, through the
        // reference, its caller.
        selection = ZSelection();
        return false;
    };
    ZDataValue startX, startY, endX, endY, middleX, middleY;
    if (!read(first, "start point", startX, startY))
        return false;
    // A single row needs one read; its point serves as start, end and middle.
    if (last == first) {
        endX = middleX = startX;
        endY = middleY = startY;
    } else if (!read(last, "stop point", endX, endY) || !read(middle, "mid point", middleX, middleY)) {
        return false;
    }
    if (selection.IsEmpty())
        return false;
    summary.pointCount = 1;
    // These are aligned rows even for a mapped selection, whose own indexes stay in the source's
    // numbering.
    summary.startIndex = static_cast<qint32>(first);
    summary.endIndex = static_cast<qint32>(last);
    summary.anchorIndex = static_cast<qint32>(middle);
    summary.startX = startX;
    summary.startY = startY;
    summary.endX = endX;
    summary.endY = endY;
    summary.anchorX = middleX;
    summary.anchorY = middleY;
    return true;
}

void ZDataBundle2D::DeleteSelection(int i, const QUuid& selectionId)
{
    // The id is not compared: any deletion on X drops a kept value range, because SetSelectionPair
    // puts a time range here and not into a set.
    if (i == 0 && GetLastSelection().GetType() == ZSelection::ValueRange)
        SetLastSelection(ZSelection());
    ZDataBundle::DeleteSelection(i, selectionId);
}

std::vector<ZSelection> ZDataBundle2D::GetInputSelections(int i)
{
    std::vector<ZSelection> selections = ZDataBundle::GetInputSelections(i);
    const ZSelection& last = GetLastSelection();
    // Stored selections take precedence, so the kept range is never listed beside others.
    if (i == 0 && last.GetType() == ZSelection::ValueRange && selections.empty() && last != ZSelection())
        selections.push_back(last);
    return selections;
}

// ---- Boxes ----

void ZDataBundle2D::SelectAll(ZSelection& selection, ZSelection& other)
{
    // The second selection receives only its owner here; the selecting itself is done on input 0
    // alone.
    selection.SetOwnerBundle(this);
    other.SetOwnerBundle(this);
    const QUuid id = FindOrMakeInputSelectionSetId(0);
    if (id.isNull())
        return;
    // Replaces the whole selection, owner included, and UpdateSelection may empty it as well,
    // which is why the owner is set again at the end.
    selection = ZSelectionManager::Instance()->GetSelection(id);
    selection.SelectAll();
    UpdateSelection(0, selection, 0);
    selection.SetOwnerBundle(this);
}

// Each half is filled on its own, so one invalid index still leaves the other selection made. The
// search needs both and is skipped otherwise.
void ZDataBundle2D::SelectValueRanges(unsigned a, const ZDataValue& beginA, const ZDataValue& endA,
                                      ZSelection& selectionA, unsigned b, const ZDataValue& beginB,
                                      const ZDataValue& endB, ZSelection& selectionB)
{
    const bool aValid = IsValidInput(static_cast<int>(a));
    const bool bValid = IsValidInput(static_cast<int>(b));
    if (aValid)
        selectionA = GetInputSelection(static_cast<int>(a), beginA, endA);
    if (bValid)
        selectionB = GetInputSelection(static_cast<int>(b), beginB, endB);
    if (aValid && bValid)
        ZSelectionManager::Instance()->StartSelectionUpdate(selectionA, selectionB, GetInput(static_cast<int>(a)),
                                                            GetInput(static_cast<int>(b)));
}

// Besides a missing input or set, four things end the call early: a pair already stored as it is,
// an inactive half, a first half that is no value range, and a pair that brought nothing new. The
// force flag overrides the first and the last of these.
void ZDataBundle2D::SetSelectionPair(unsigned a, ZSelection& selectionA, unsigned b, ZSelection& selectionB,
                                     bool force)
{
    selectionA.SetOwnerBundle(this);
    selectionB.SetOwnerBundle(this);
    ZDataInput* inputA = GetInput(static_cast<int>(a));
    ZDataInput* inputB = GetInput(static_cast<int>(b));
    if (inputA == nullptr || inputB == nullptr)
        return;
    ZSelectionManager& manager = *ZSelectionManager::Instance();
    ZSelectionSet* setA = manager.FindSelectionSet(selectionA.GetId());
    ZSelectionSet* setB = manager.FindSelectionSet(selectionB.GetId());
    if (!force && setA != nullptr && setB != nullptr && setA->ContainsEquivalent(selectionA) &&
        setB->ContainsEquivalent(selectionB))
        return;
    // A box needs both halves, so one inactive half withdraws the pair, and a time range kept as
    // the last selection goes with it.
    if (!selectionA.IsActive() || !selectionB.IsActive()) {
        WithdrawHalf(manager, setB, selectionB);
        WithdrawHalf(manager, setA, selectionA);
        SetLastSelection(ZSelection());
        return;
    }
    if (selectionA.GetType() != ZSelection::ValueRange)
        return;
    bool addedA = false;
    if (!FindPairSet(a, selectionA, setA))
        return;
    // A time range is kept with the bundle instead of in its set; DeleteSelection and
    // GetInputSelections rely on finding it there.
    if (IsTimeInput(*inputA))
        SetLastSelection(selectionA);
    else
        addedA = setA->AddSelection(selectionA, false);
    if (!FindPairSet(b, selectionB, setB))
        return;
    const bool addedB = setB->AddSelection(selectionB, false);
    bool unchangedB = false;
    // A refused add is not taken as proof that the stored half equals this one, so the stored copy
    // is fetched and compared. The active state is compared separately from the inequality
    // operator.
    if (!addedB) {
        const ZSelection stored = setB->GetSelection(selectionB.GetId());
        unchangedB = !(stored != selectionB) && stored.IsActive() == selectionB.IsActive();
    }
    // When neither half was added and B equals its stored copy, an unforced call stops here and
    // starts no new search.
    if (!addedB && unchangedB && !addedA && !force)
        return;
    manager.StartSelectionUpdate(selectionA, selectionB, inputA, inputB);
}

bool ZDataBundle2D::FindPairSet(unsigned input, ZSelection& selection, ZSelectionSet*& set)
{
    // Only the value range is carried over: the selection is made anew for this input, and the new
    // one supplies the id for the lookup below.
    if (selection.GetId().isNull()) {
        ZDataValue begin, end;
        selection.GetValueRange(begin, end);
        selection = GetInputSelection(static_cast<int>(input), begin, end);
    }
    // A set the caller has already found is kept as it is; the adapter is ensured only for one
    // looked up or registered here.
    if (set == nullptr) {
        set = ZSelectionManager::Instance()->FindOrRegisterSelectionSet(selection.GetId(), selection.GetDataToken(),
                                                                        GetSelectionScopeId());
        if (set != nullptr)
            EnsureSelectionAdapter(*GetInput(static_cast<int>(input)), set);
    }
    return set != nullptr;
}

void ZDataBundle2D::SyncValueSelections()
{
    if (m_xInput == nullptr || m_yInput == nullptr)
        return;
    ZSelectionManager& manager = *ZSelectionManager::Instance();
    // A half stays an empty selection when its input has no set, or no visible value range that is
    // not internal, and is passed on like that.
    ZSelection boxes[2];
    const ZDataInput* inputs[2] = {m_xInput, m_yInput};
    for (int k = 0; k < 2; ++k) {
        const ZSelectionSet* set = manager.FindSelectionSet(inputs[k]->GetSelectionId());
        if (set == nullptr)
            continue;
        std::vector<ZSelection> visible;
        set->GetVisibleSelections(visible);
        for (const ZSelection& selection : visible) {
            // Internal selections are passed over, and the first match ends the loop, so later
            // ranges in the same set do not count.
            if (!selection.IsInternal() && selection.GetType() == ZSelection::ValueRange) {
                boxes[k] = selection;
                break;
            }
        }
    }
    manager.StartSelectionUpdate(boxes[0], boxes[1], m_xInput, m_yInput);
}

void ZDataBundle2D::RemoveSelectionPair(const QUuid& idA, const QUuid& idB)
{
    ZSelectionManager& manager = *ZSelectionManager::Instance();
    manager.RemoveSelection(idA);
    manager.RemoveSelection(idB);
}

void ZDataBundle2D::RaiseSelectionActivation(const ZSelection& selection)
{
    ZSelectionManager::Instance()->RaiseActivationChanged(selection);
}

// ---- Task hooks ----

template <class Args>
void ZDataBundle2D::PassOnTask(ZEvent<ZData::IDataBundle&, Args&>& event, Args& args)
{
    // The template's body stands in this source, so a call from another source would not link
    // without an explicit instantiation. The array fixes the order in which the inputs are
    // offered, Y before X.
    const ZDataInput* const yThenX[] = {m_yInput, m_xInput};
    PassOnSelectionTask(*this, event, args, yThenX);
}

void ZDataBundle2D::HandleSelectionAdded(ZData::ZSelectionEventArgs& args) { PassOnTask(SelectionAdded, args); }

void ZDataBundle2D::HandleSelectionUpdated(ZData::ZSelectionUpdatedEventArgs& args)
{
    PassOnTask(SelectionUpdated, args);
}

void ZDataBundle2D::HandleSelectionActivated(ZData::ZSelectionEventArgs& args)
{
    PassOnTask(SelectionActivated, args);
}

void ZDataBundle2D::HandleSelectionDeactivated(ZData::ZSelectionEventArgs& args)
{
    PassOnTask(SelectionDeactivated, args);
}

void ZDataBundle2D::HandleSelectionRemoved(ZData::ZSelectionEventArgs& args) { PassOnTask(SelectionRemoved, args); }

// ---- Exclusion, inclusion and deletion of selected rows ----

ZSelectionSet* ZDataBundle2D::OwnSetOf(int i) const
{
    // Null also stands for an input to be left out, so MarkSelections passes over time and index
    // inputs without reporting a failure.
    const ZDataInput* input = GetInput(i);
    if (input == nullptr || IsTimeOrIndexInput(*input))
        return nullptr;
    return FindInputSelectionSet(*input);
}

int ZDataBundle2D::MarkSelections(bool (*takes)(const ZSelection&), ZSelectionEdits::RowMark mark,
                                  bool containsExcluded)
{
    QList<ZBundleEditRecord> records;
    ZDataResultCode result = ZDataResultCode::NoError;
    // Stops at the first input that fails. The records of all inputs go into one list, so
    // excluding rows on X and on Y in one call makes one group to undo.
    for (int i = 0; i < ZDataBundle::GetInputCount() && result == ZDataResultCode::NoError; ++i) {
        // A set is answered only for an input that exists, which is what allows GetInput to be
        // dereferenced here.
        if (ZSelectionSet* set = OwnSetOf(i))
            result = ZSelectionEdits::MarkSelectedRows(*GetInput(i), *set, takes, mark, containsExcluded, records);
    }
    // What succeeded before a failure stays undoable.
    m_edits.PushExclusionGroup(records);
    return CodeNumber(result);
}

int ZDataBundle2D::ExcludeSelectedData()
{
    return MarkSelections(&ZSelectionEdits::IsRowSelection, &ZSelectionEdits::ExcludeRows, true);
}

int ZDataBundle2D::IncludeSelectedData()
{
    // The filter differs from that of ExcludeSelectedData: internal selections instead of row
    // selections. Both changes are stored as exclusion groups, and UndoExclude and UndoInclude
    // both call UndoLastExclusion.
    return MarkSelections(&ZSelectionEdits::IsInternalSelection, &ZSelectionEdits::IncludeRows, false);
}
bool ZDataBundle2D::HasIncludedSelectedData()
{
    ZSelectionManager& manager = *ZSelectionManager::Instance();
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        ZDataInput& input = *GetInput(i);
        if (IsTimeOrIndexInput(input))
            continue;
        // With scoped selections, all sets found for the source within this scope are searched;
        // otherwise only the input's own set is, and that may be null.
        std::vector<ZSelectionSet*> sets;
        if (GetScopedSelections())
            sets = manager.FindSelectionSets(input.GetSourceToken(), GetSelectionScopeId());
        else
            sets.push_back(FindInputSelectionSet(input));
        for (const ZSelectionSet* set : sets) {
            if (set == nullptr)
                continue;
            std::vector<ZSelection> selections;
            set->GetSelections(selections);
            for (const ZSelection& selection : selections) {
                // A selection with a missing end gives no range of rows to walk.
                if (!ZSelectionEdits::IsRowSelection(selection) || selection.GetLowIndex() == ZSelection::NoIndex ||
                    selection.GetHighIndex() == ZSelection::NoIndex)
                    continue;
                // Both ends belong to the selection: 3 to 5 reads rows 3, 4 and 5. A row that
                // cannot be read does not count as included, and the first included row settles
                // the answer.
                for (quint32 row = selection.GetLowIndex(); row <= selection.GetHighIndex(); ++row) {
                    ZDataValue value;
                    if (input.ReadDependentValueAtIndex(static_cast<int>(row), value) == ZDataResultCode::NoError &&
                        (value.GetAttributes() & ZDataValue::Excluded) == 0)
                        return true;
                }
            }
        }
    }
    return false;
}

// Goes by the flag stored with each selection and reads no data values, unlike
// HasIncludedSelectedData, which looks at the rows themselves.
bool ZDataBundle2D::HasExcludedSelection()
{
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        const ZDataInput* input = GetInput(i);
        const ZSelectionSet* set = input != nullptr ? FindInputSelectionSet(*input) : nullptr;
        if (set == nullptr)
            continue;
        std::vector<ZSelection> selections;
        set->GetSelections(selections);
        for (const ZSelection& selection : selections) {
            if (selection.ContainsExcluded())
                return true;
        }
    }
    return false;
}

// Gathers the ranges of every input before anything is deleted, so that none is worked out from
// rows already changed, and hands them to m_edits in one call. With nothing collected it answers
// NoError and leaves m_edits alone.
int ZDataBundle2D::DeleteCollected(RangeCollector collect)
{
    std::vector<ZBundleIndexRange> ranges;
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i)
        (this->*collect)(*GetInput(i), ranges, true);
    return ranges.empty() ? CodeNumber(ZDataResultCode::NoError) : m_edits.DeleteInputRanges(ranges);
}

int ZDataBundle2D::DeleteSelectedData() { return DeleteCollected(&ZDataBundle::CollectIncludedSelectedRanges); }

int ZDataBundle2D::DeleteExcludedSelectedData()
{
    std::fputs("ZDataBundle2D::DeleteExcludedSelectedData\n", stdout);
    return DeleteCollected(&ZDataBundle::CollectExcludedSelectedRanges);
}

int ZDataBundle2D::UndoDelete()
{
    // NoError alone is not taken to mean that rows came back, so the depth is compared as well:
    // going from 2 to 1 shows that a deletion was undone, while 0 staying 0 requests no new box
    // search.
    const int depth = GetDeletionUndoDepth();
    const int code = UndoLastDeletion();
    // The restored rows may lie under a box.
    if (code == CodeNumber(ZDataResultCode::NoError) && GetDeletionUndoDepth() < depth)
        RunAfterNextAlignment();
    return code;
}

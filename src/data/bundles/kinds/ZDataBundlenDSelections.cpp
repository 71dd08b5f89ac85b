/*
 * Applies edits to the rows chosen by selections and passes selection tasks on as events of this
 * bundle. Excluding marks the rows input by input and pushes one group of records at the end;
 * deleting first collects index ranges from all valid inputs and then removes them together. The
 * handlers share one template, which hands the event, its arguments and the current inputs to
 * PassOnSelectionTask.
 */
#include "data/bundles/kinds/ZDataBundlenD.h"

#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionEdits.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionSet.h"
#include "data/bundles/selections/ZSelectionTaskEvents.h"
#include "data/inputs/ZDataInput.h"
#include "data/values/ZDataResultCode.h"

#include <vector>

void ZDataBundlenD::UpdateSelection(int i, ZSelection& selection, int updateKind)
{
    selection.SetOwnerBundle(this);
    ZDataBundle::UpdateSelection(i, selection, updateKind);
}

int ZDataBundlenD::ExcludeSelectedData(const QList<int>& inputs)
{
    // Filled across all inputs and pushed once after the loop, so one call makes one group however
    // many inputs it covers.
    QList<ZBundleEditRecord> records;
    ZDataResultCode code = ZDataResultCode::NoError;
    for (int i : inputs) {
        // The indexes come from a page: one that names no input is skipped,
        // as the range operations skip theirs.
        if (!IsValidInput(i)) {
            code = ZDataResultCode::InputIndexInvalid;
            continue;
        }
        ZDataInput& input = *GetInput(i);
        ZSelectionSet* set = FindInputSelectionSet(input);
        // An input without a selection set counts as a success. The code is replaced on each turn,
        // so the last index in the list decides what is returned.
        code = set != nullptr ? ZSelectionEdits::MarkSelectedRows(input, *set, &ZSelectionEdits::IsRowSelection,
                                                                  &ZSelectionEdits::ExcludeRows, true, records)
                              : ZDataResultCode::NoError;
    }
    m_edits.PushExclusionGroup(records);
    return static_cast<int>(code);
}

int ZDataBundlenD::DeleteCollected(const QList<int>& inputs, RangeCollector collect)
{
    std::vector<ZBundleIndexRange> ranges;
    // Invalid indexes are dropped silently here, while ExcludeSelectedData sets InputIndexInvalid
    // for them. If no ranges come together, the result is NoError and m_edits is not called.
    for (int i : inputs) {
        if (IsValidInput(i))
            (this->*collect)(*GetInput(i), ranges, false);
    }
    return ranges.empty() ? static_cast<int>(ZDataResultCode::NoError) : m_edits.DeleteInputRanges(ranges);
}

int ZDataBundlenD::DeleteSelectedData(const QList<int>& inputs)
{
    return DeleteCollected(inputs, &ZDataBundle::CollectSelectionRanges);
}

int ZDataBundlenD::DeleteExcludedSelectedData(const QList<int>& inputs)
{
    return DeleteCollected(inputs, &ZDataBundle::CollectExcludedSelectedRanges);
}

// ---- Task hooks ----

template <class Args>
void ZDataBundlenD::PassOnTask(ZEvent<ZData::IDataBundle&, Args&>& event, Args& args)
{
    // A fresh list on every task, since inputs can be added and removed between two tasks; a
    // stored one could hold pointers to removed inputs.
    std::vector<const ZDataInput*> inputs;
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i)
        inputs.push_back(GetInput(i));
    PassOnSelectionTask(*this, event, args, inputs);
}

void ZDataBundlenD::HandleSelectionAdded(ZData::ZSelectionEventArgs& args) { PassOnTask(SelectionAdded, args); }

void ZDataBundlenD::HandleSelectionUpdated(ZData::ZSelectionUpdatedEventArgs& args)
{
    PassOnTask(SelectionUpdated, args);
}

void ZDataBundlenD::HandleSelectionActivated(ZData::ZSelectionEventArgs& args)
{
    PassOnTask(SelectionActivated, args);
}

void ZDataBundlenD::HandleSelectionDeactivated(ZData::ZSelectionEventArgs& args)
{
    PassOnTask(SelectionDeactivated, args);
}

void ZDataBundlenD::HandleSelectionRemoved(ZData::ZSelectionEventArgs& args) { PassOnTask(SelectionRemoved, args); }

/*
 * Walks a set's selections, passes the rows of those a filter accepts to the input as an exclusion
 * or inclusion, and notes each edit in a record; filter and edit arrive as function pointers, so
 * the small functions here plug into the one walk.
 */
#include "data/bundles/selections/ZSelectionEdits.h"

#include "data/bundles/base/ZDataBundle.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/bundles/selections/ZSelectionSet.h"
#include "data/inputs/ZDataInput.h"

#include <vector>

namespace ZSelectionEdits {

ZDataResultCode ExcludeRows(ZDataInput& input, QUuid& blockId, unsigned first, unsigned last)
{
    return input.ExludeData(blockId, first, last);
}

ZDataResultCode IncludeRows(ZDataInput& input, QUuid& blockId, unsigned first, unsigned last)
{
    return input.IncludeData(blockId, first, last);
}

bool IsRowSelection(const ZSelection& selection) { return selection.GetType() == ZSelection::IndexRange; }

bool IsInternalSelection(const ZSelection& selection) { return selection.IsInternal(); }

ZDataResultCode MarkSelectedRows(ZDataInput& input, ZSelectionSet& set, bool (*takes)(const ZSelection&),
                                 RowMark mark, bool containsExcluded, QList<ZBundleEditRecord>& records)
{
    // A copy is walked, so the set can be updated inside the loop without disturbing the
    // iteration.
    std::vector<ZSelection> selections;
    set.GetSelections(selections);
    for (ZSelection& selection : selections) {
        if (!takes(selection))
            continue;
        QUuid blockId;
        const ZDataResultCode code = mark(input, blockId, selection.GetLowIndex(), selection.GetHighIndex());
        // Selections handled before the failure keep their edit, and their records stay in the
        // list for the caller.
        if (code != ZDataResultCode::NoError)
            return code;
        selection.SetContainsExcluded(containsExcluded);
        // The set finds the stored selection by id, so the changed copy replaces it.
        set.UpdateSelection(selection, false, true, ZSelectionSummary());
        ZBundleEditRecord record;
        record.token = input.GetSourceToken();
        record.blockId = blockId;
        records.append(record);
    }
    return ZDataResultCode::NoError;
}

}  // namespace ZSelectionEdits

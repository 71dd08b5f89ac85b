#pragma once

#include "data/values/ZDataResultCode.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

class ZDataInput;
class ZSelection;
class ZSelectionSet;
struct ZBundleEditRecord;

// Exclusion and inclusion of the rows an input's own selections hold, for
// the bundle kinds that edit what a graph or a table selected.
namespace ZSelectionEdits {

// Excludes or includes rows first to last of the input; blockId receives
// the edit's id.
using RowMark = ZDataResultCode (*)(ZDataInput& input, QUuid& blockId, unsigned first, unsigned last);

ZDataResultCode ExcludeRows(ZDataInput& input, QUuid& blockId, unsigned first, unsigned last);
ZDataResultCode IncludeRows(ZDataInput& input, QUuid& blockId, unsigned first, unsigned last);
bool IsRowSelection(const ZSelection& selection);
bool IsInternalSelection(const ZSelection& selection);

// Marks the rows (low to high) of every selection of the set that takes
// accepts, in order; after each success the selection is stored back in the
// set with containsExcluded as given (raising its event) and a record of the
// edit is appended. The first failure ends the walk and is answered.
ZDataResultCode MarkSelectedRows(ZDataInput& input, ZSelectionSet& set, bool (*takes)(const ZSelection&),
                                 RowMark mark, bool containsExcluded, QList<ZBundleEditRecord>& records);

}  // namespace ZSelectionEdits

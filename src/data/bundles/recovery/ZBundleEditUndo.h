#pragma once

#include "data/bundles/base/ZBundleIndexRange.h"
#include "data/bundles/base/ZDataBundle.h"

#include <QtCore/QList>

#include <vector>

class ZDataInput;

// The undoable exclusion, inclusion and deletion edits of a bundle's inputs:
// each operation pushes one group of the edits that succeeded onto the
// bundle's own undo stacks, which the bundle undoes (ZDataBundle::
// UndoLastExclusion, UndoLastDeletion).
class ZBundleEditUndo {
public:
    explicit ZBundleEditUndo(ZDataBundle& bundle) : m_bundle(bundle) {}

    // Exclude or include rows first to last (aligned rows) of the input; on
    // success a record is appended. Answers the input's code.
    int ExcludeInputRange(int input, int first, int last, QList<ZBundleEditRecord>& records);
    int IncludeInputRange(int input, int first, int last, QList<ZBundleEditRecord>& records);
    // Every row of the input included.
    int IncludeInputAll(int input, QList<ZBundleEditRecord>& records);
    // Every row of every input included, as one group.
    int IncludeAllInputs();
    // Nothing is pushed for an empty list.
    void PushExclusionGroup(const QList<ZBundleEditRecord>& records);

    // Deletes the ranges (bad inputs skipped; the rows of a whole-input scan
    // mapped to the input's own), ranges of inputs on one data set joined
    // where they touch, as one group; the first failure is answered.
    int DeleteInputRanges(const std::vector<ZBundleIndexRange>& ranges);

private:
    using Mark = int (*)(ZDataInput& input, QUuid& blockId, unsigned first, unsigned last);

    int MarkInputRange(int input, int first, int last, Mark mark, QList<ZBundleEditRecord>& records);
    static ZBundleEditGroup NewGroup(const QList<ZBundleEditRecord>& records);

    ZDataBundle& m_bundle;
};

#pragma once

#include "data/bundles/ZBundleIndexRange.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <vector>

class ZDataBundle;
class ZDataInput;

// One undoable edit of an input: the input's token and the handle its
// delete-block or exclude operation gave.
struct ZBundleEditRecord {
    ZDataToken token;
    QUuid blockId;
    QUuid selectionId;
    int result = 0;
};

// The exclusion and deletion undo groups of one bundle: each operation
// pushes one group of the edits that succeeded, undone newest first. The
// edits run on the inputs of the bundle given, matched again by token when
// undone, so that re-bound or removed inputs are simply skipped.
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
    // 14 (TransactionIDNotFound) on an empty stack; else the first failure
    // other than 14, newest record first, or 0.
    int UndoLastExclusion();

    // Every run of excluded rows of the input (aligned rows), appended as
    // ranges; nothing for a bad index.
    void CollectExcludedRanges(int input, QList<ZBundleIndexRange>& ranges) const;
    // Deletes the ranges (bad inputs skipped), ranges of inputs on one data
    // set joined where they touch, as one group; the first failure is
    // answered.
    int DeleteInputRanges(const QList<ZBundleIndexRange>& ranges);
    // 0 on an empty stack; else the first failure other than 14, oldest
    // record first, or 0.
    int UndoLastDeletion();

    int ExclusionDepth() const { return static_cast<int>(m_exclusions.size()); }
    int DeletionDepth() const { return static_cast<int>(m_deletions.size()); }

private:
    struct Group {
        QUuid id;
        QList<ZBundleEditRecord> records;
    };
    using Mark = int (*)(ZDataInput& input, QUuid& blockId, unsigned first, unsigned last);

    int MarkInputRange(int input, int first, int last, Mark mark, QList<ZBundleEditRecord>& records);
    ZDataInput* FindInput(const ZDataToken& token) const;
    static int FirstFailure(const QList<ZBundleEditRecord>& records, bool newestFirst);

    ZDataBundle& m_bundle;
    std::vector<Group> m_exclusions;
    std::vector<Group> m_deletions;
};

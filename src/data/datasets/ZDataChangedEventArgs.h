#pragma once

#include "core/events/ZEventArgs.h"

#include <QtCore/QtGlobal>

namespace ZData {

// The change notice of a data set, passed on unchanged in kind and flags by
// the adapters and bundle inputs below it.
class ZDataChangedEventArgs : public ZEventArgs {
public:
    ZDataChangedEventArgs() = default;
    ZDataChangedEventArgs(qint32 first, qint32 last, qint32 kind, bool collection, bool rebuildAll,
                          bool dependentValuesOnly, bool visibility)
        : firstIndex(first),
          lastIndex(last),
          changeKind(kind),
          fromCollection(collection),
          rebuild(rebuildAll),
          dependentOnly(dependentValuesOnly),
          visibilityOnly(visibility)
    {
    }

    // The affected range, inclusive; -1 twice when no range is given.
    qint32 firstIndex = -1;
    qint32 lastIndex = -1;
    // A ZDataChangeKind code.
    qint32 changeKind = 0;
    // Made by data collection rather than by an edit.
    bool fromCollection = false;
    // The owner was bulk-updating: consumers rebuild from index 0 instead of
    // applying the range.
    bool rebuild = false;
    // Only dependent values changed.
    bool dependentOnly = false;
    // Only the replay-visible count changed; the stored values did not.
    bool visibilityOnly = false;
    // The change commits or removes pending values: only the association
    // that drives a derived column passes it on.
    bool pendingValues = false;
};

}  // namespace ZData

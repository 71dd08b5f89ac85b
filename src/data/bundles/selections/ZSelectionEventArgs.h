#pragma once

#include "core/events/ZEventArgs.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QtGlobal>

// What a value box found: the number of points inside it, the first and the
// last of them and the anchor point in their middle. Every other update
// carries the empty summary.
struct ZSelectionSummary {
    qint32 pointCount = 0;
    qint32 startIndex = 0;
    qint32 endIndex = 0;
    qint32 anchorIndex = 0;
    ZDataValue startX;
    ZDataValue startY;
    ZDataValue endX;
    ZDataValue endY;
    ZDataValue anchorX;
    ZDataValue anchorY;
};

namespace ZData {

// A selection was added, activated, deactivated or removed. What previous
// holds is said by each raiser.
class ZSelectionEventArgs : public ZEventArgs {
public:
    ZSelectionEventArgs() = default;
    ZSelectionEventArgs(const ZSelection& selection, const ZSelection& previous)
        : selection(selection), previous(previous)
    {
    }

    ZSelection selection;
    ZSelection previous;
};

// A selection changed; previous is the set's last main selection before the
// change.
class ZSelectionUpdatedEventArgs : public ZSelectionEventArgs {
public:
    ZSelectionUpdatedEventArgs() = default;
    ZSelectionUpdatedEventArgs(const ZSelection& selection, const ZSelection& previous,
                               const ZSelectionSummary& summary)
        : ZSelectionEventArgs(selection, previous), summary(summary)
    {
    }

    ZSelectionSummary summary;
};

}  // namespace ZData

#pragma once

#include "core/events/ZEventArgs.h"

#include <QtCore/QUuid>

// A new output data set of a calculated column held back while the column's
// data-set events are deferred: an input data set that came back (kind 3,
// possibly asking for a new analysis of the inputs) or a recording that
// began (kind 4). It runs when the events are flushed.
class ZPendingCreateAndComputeDataSetAction : public ZEventArgs {
public:
    static constexpr int InputDataSetAvailable = 3;
    static constexpr int RecordingBegun = 4;

    ZPendingCreateAndComputeDataSetAction(const QUuid& id, int groupType, int groupNumber, bool reanalyzeInputs,
                                          bool refillDataSet)
        : dataSetId(id), dataGroupType(groupType), dataGroupNumber(groupNumber), reanalyze(reanalyzeInputs),
          refill(refillDataSet)
    {
    }

    QUuid dataSetId;
    int dataGroupType;
    int dataGroupNumber;
    // Never set by the calculated columns; part of what makes two requests
    // equal.
    bool firstFlag = false;
    bool reanalyze;
    bool refill;
};

#pragma once

#include "core/events/ZEventArgs.h"

#include <QtCore/QUuid>
#include <QtCore/QVariant>

namespace ZData {

// A run or trial parameter value (or preset) changed. Copyable: the manager
// queues copies of deferred reports.
class ZDataParameterValueChangedEventArgs : public ZEventArgs {
public:
    ZDataParameterValueChangedEventArgs() = default;
    ZDataParameterValueChangedEventArgs(int kind, const QUuid& parameter, const QUuid& row, const QVariant& before,
                                        const QVariant& after)
        : groupKind(kind), parameterID(parameter), rowID(row), oldValue(before), newValue(after)
    {
    }

    // 1 the run group, 2048 the trial group.
    int groupKind = 0;
    QUuid parameterID;
    // Null for a preset change.
    QUuid rowID;
    // Filled in by the manager before it raises.
    int rowNumber = 0;
    QVariant oldValue;
    QVariant newValue;
};

}  // namespace ZData

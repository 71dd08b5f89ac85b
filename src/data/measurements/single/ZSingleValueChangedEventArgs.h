#pragma once

#include "core/events/ZEventArgs.h"
#include "data/values/ZDataValue.h"

namespace ZData {

// The value of a single-value source changed: the value before and after.
class ZSingleValueChangedEventArgs : public ZEventArgs {
public:
    ZSingleValueChangedEventArgs(const ZDataValue& before, const ZDataValue& after)
        : oldValue(before), newValue(after)
    {
    }

    ZDataValue oldValue;
    ZDataValue newValue;
};

}  // namespace ZData

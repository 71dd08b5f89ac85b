#pragma once

#include "data/values/ZPhysicalQuantity.h"

// A time span. Converts only between seconds and the other time units (and
// seconds to seconds); milliseconds to milliseconds, for one, is no entry.
class ZDuration : public ZPhysicalQuantity {
public:
    using ZPhysicalQuantity::ZPhysicalQuantity;

    // False, changing nothing, when the duration table has no entry for
    // (current unit, unit); else the converted number as a fresh real value.
    bool ConvertToUnit(int unit);
};

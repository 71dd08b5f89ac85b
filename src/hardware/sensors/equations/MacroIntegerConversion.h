#pragma once

#include <cmath>
#include <limits>

// x truncated toward zero into out; false, with out untouched, for NaN,
// infinities and values outside the int range, whose conversion would be
// undefined.
inline bool TruncateToInt(double x, int& out)
{
    const double truncated = std::trunc(x);
    if (!(truncated >= std::numeric_limits<int>::min() && truncated <= std::numeric_limits<int>::max()))
        return false;
    out = static_cast<int>(truncated);
    return true;
}

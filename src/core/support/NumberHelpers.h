#pragma once

#include <cmath>

// Tolerant comparison and classification of doubles, shared by the number
// formatting, the data values and the storage caches.

// 0 when tolerance > |b - a| (a difference equal to the tolerance is not
// equal), else -1 when a < b, else 1. Inline: the alignment of inputs by
// value asks it several times per cell.
inline int CompareWithTolerance(double a, double b, double tolerance)
{
    if (tolerance > std::fabs(b - a))
        return 0;
    return a < b ? -1 : 1;
}

bool IsNaN(double x);

// True when x is infinite or NaN.
bool IsNotFinite(double x);

// False for infinities, NaN and the two largest doubles, which mark a missing
// value; true otherwise.
bool IsUsableDouble(double x);

// True when x lies within the tolerance of its floor or its ceiling. Both are
// taken as 32-bit integers, so values outside the int range are never nearly
// integer.
bool IsNearlyInteger(double x, double tolerance);

// The number of significant digits after the decimal point of |x|, counting
// at most 15 significant digits in all: 1.25 gives 2, 0.1 gives 1, 3 gives 0.
// A value that is not finite, or whose integer part has 16 digits or more,
// gives 0.
int CountDecimalPlaces(double x);

// Whether first <= value <= last.
inline bool InRange(int value, int first, int last)
{
    return value >= first && value <= last;
}

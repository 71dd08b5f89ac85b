#pragma once

#include "core/support/NumberHelpers.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <algorithm>
#include <functional>

namespace ZData {
class IDataRead;
}

class ZDataInput;

// The arithmetic of the interpolation controller and of the bundle's
// alignment: where the dependent data cross an independent value.
namespace ZInterpolation {

// Rows read per block by the searches.
constexpr unsigned BlockRows = 100000;

// Methods of a request.
constexpr int Linear = 1;
constexpr int PointAfter = 2;
constexpr int PointBefore = 3;
constexpr int NearerPoint = 4;

// Result codes beyond the reads' own.
constexpr int Success = static_cast<int>(ZDataResultCode::NoError);
constexpr int NoValue = static_cast<int>(ZDataResultCode::ValueNotFound);
constexpr int NoInput = static_cast<int>(ZDataResultCode::NoDataConnection);
constexpr int InvalidRequest = static_cast<int>(ZDataResultCode::InvalidValue);

// A number that can take part: present, real, valid and not NaN.
inline bool IsUsable(const ZDataValue& value)
{
    return value.IsValid();
}

// A point takes part when both of its values are usable and neither is
// excluded.
bool IsUsablePoint(const ZDataValue& x, const ZDataValue& y);

// Marks a computed value as interpolated: its kind and the reference,
// pending, squared-sign and excluded bits stay, every other bit goes.
// Inline, as the alignment marks every cell it interpolates.
inline void MarkInterpolated(ZDataValue& value)
{
    constexpr quint32 kept = ZDataValue::KindMask | ZDataValue::Reference | ZDataValue::Pending |
                             ZDataValue::NegatedSquare | ZDataValue::Excluded;
    value.SetAttributes((value.GetAttributes() & kept) | ZDataValue::Interpolated);
}

// The attributes of a value interpolated between plain real numbers (real,
// no flag set): what InterpolatedBetween marks it with.
constexpr quint32 PlainInterpolated = ZDataValue::KindReal | ZDataValue::Interpolated;

// The number at x on the line through (x0, y0) and (x1, y1), computed as the
// values' operators compute it for real values: the one arithmetic of every
// real interpolation, so that each gives the same bits.
inline double LineAt(double x, double x0, double y0, double x1, double y1)
{
    return y0 + (x - x0) * ((y1 - y0) / (x1 - x0));
}

// InterpolatedBetween through the values' operators, for any kinds.
ZDataValue InterpolatedBetweenByOperators(const ZDataValue& x, const ZDataValue& lowerX, const ZDataValue& lowerY,
                                          const ZDataValue& upperX, const ZDataValue& upperY);

// The line through the rows (lowerX, lowerY) and (upperX, upperY) at x,
// marked interpolated: what InterpolateRows answers between two rows.
// Inline for real values, which the alignment interpolates a cell at a time.
inline ZDataValue InterpolatedBetween(const ZDataValue& x, const ZDataValue& lowerX, const ZDataValue& lowerY,
                                      const ZDataValue& upperX, const ZDataValue& upperY)
{
    constexpr quint32 real = ZDataValue::KindReal;
    if (x.GetKind() != real || lowerX.GetKind() != real || lowerY.GetKind() != real || upperX.GetKind() != real ||
        upperY.GetKind() != real)
        return InterpolatedBetweenByOperators(x, lowerX, lowerY, upperX, upperY);
    // What the operators give for five real values, asked once: the same
    // operations in the same order, every operand's flags.
    ZDataValue result(x.GetAttributes() | lowerX.GetAttributes() | lowerY.GetAttributes() | upperX.GetAttributes() |
                          upperY.GetAttributes(),
                      LineAt(x.GetStoredValue(), lowerX.GetStoredValue(), lowerY.GetStoredValue(),
                             upperX.GetStoredValue(), upperY.GetStoredValue()));
    MarkInterpolated(result);
    return result;
}

// The value the method gives at x for a crossing between the point before
// (xb, yb) and the point after (xa, ya); empty for an unknown method.
ZDataValue ValueAtCrossing(int method, const ZDataValue& x, const ZDataValue& xb, const ZDataValue& yb,
                           const ZDataValue& xa, const ZDataValue& ya);

struct Outcome {
    int resultCode = Success;
    QVector<ZDataValue> values;
    bool hasSmallerIndependentValue = false;
    bool hasLargerIndependentValue = false;
};

// Ascending independent data: one value from the usable points around x
// (the point at x itself, unchanged, when there is one).
Outcome SearchSorted(int method, const ZData::IDataRead& independent, const ZData::IDataRead& dependent,
                     const ZDataValue& x);

// Any independent data: every place where the points cross x, scanned from
// row 0 in blocks. keepGoing is asked before every block after the first;
// false ends the scan and answers false (the outcome is then incomplete).
bool ScanCrossings(int method, const ZData::IDataRead& independent, const ZData::IDataRead& dependent,
                   const ZDataValue& x, const std::function<bool()>& keepGoing, Outcome& outcome);

}  // namespace ZInterpolation

namespace ZInterpolation {

// The order of two independent values within the values' tolerance.
inline int Compare(double a, double b)
{
    return CompareWithTolerance(a, b, ZDataValue::Tolerance);
}

// The dependent value at x of rows read by readX(row, value) and
// readY(row, value) (each answering a read code): linear between the rows
// around x, found walking from the hint, and extrapolated from rows 0 and 1
// before the first. The hint moves to the lower row found. The value comes
// back marked interpolated; a failing read answers its code and leaves out
// empty. One walk for every reader, so that values read from a block in hand
// come out bit for bit as values read row by row.
template <class ReadIndependent, class ReadDependent>
ZDataResultCode InterpolateRows(ReadIndependent readX, ReadDependent readY, const ZDataValue& x, qint32& hint,
                                ZDataValue& out)
{
    out = ZDataValue();
    const double target = x.ToDouble();
    ZDataValue first;
    ZDataResultCode code = readX(0, first);
    if (code != ZDataResultCode::NoError)
        return code;
    if (Compare(target, first.ToDouble()) < 0) {
        ZDataValue x1, y0, y1;
        if ((code = readX(1, x1)) != ZDataResultCode::NoError || (code = readY(0, y0)) != ZDataResultCode::NoError ||
            (code = readY(1, y1)) != ZDataResultCode::NoError)
            return code;
        out = InterpolatedBetween(x, first, y0, x1, y1);
        return ZDataResultCode::NoError;
    }
    int upper = std::max(0, static_cast<int>(hint));
    ZDataValue upperX;
    for (;;) {
        if ((code = readX(upper, upperX)) != ZDataResultCode::NoError)
            return code;
        if (Compare(upperX.ToDouble(), target) >= 0)
            break;
        ++upper;
    }
    int lower = upper;
    ZDataValue lowerX = upperX;
    // A remembered row past x moves the upper bound back with the lower
    // one, so the two stay neighbours around x.
    while (Compare(lowerX.ToDouble(), target) > 0) {
        upper = lower;
        upperX = lowerX;
        if ((code = readX(lower - 1, lowerX)) != ZDataResultCode::NoError)
            return code;
        --lower;
    }
    ZDataValue lowerY, upperY;
    if ((code = readY(lower, lowerY)) != ZDataResultCode::NoError)
        return code;
    if (lower != upper && (code = readY(upper, upperY)) != ZDataResultCode::NoError)
        return code;
    hint = lower;
    if (lower != upper) {
        out = InterpolatedBetween(x, lowerX, lowerY, upperX, upperY);
    } else {
        out = lowerY;
        MarkInterpolated(out);
    }
    return ZDataResultCode::NoError;
}

}  // namespace ZInterpolation

// InterpolateRows over the input's reads; the input remembers where it
// found x for the next call.
ZDataResultCode InterpolateInputValue(ZDataValue& out, ZDataInput& input, const ZDataValue& x);

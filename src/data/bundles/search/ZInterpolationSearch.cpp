/*
 * Finds the dependent values where the data cross a given independent value. SearchSorted bisects
 * ascending data and walks outward to the usable points around x, giving at most one value;
 * ScanCrossings reads the rows in blocks and gives a value per crossing. Both leave the choice of
 * value between two points to ValueAtCrossing, and compare with a tolerance, so a point close
 * enough to x counts as lying on it. InterpolateInputValue is a separate path that reads row by
 * row and keeps a hint in the input.
 */
#include "data/bundles/search/ZInterpolationSearch.h"

#include "core/support/NumberHelpers.h"
#include "data/datasets/IDataRead.h"
#include "data/inputs/ZDataInput.h"

#include <algorithm>
#include <cmath>

namespace ZInterpolation {

namespace {

// count values of both readers from first; a short read counts as a
// failure, since the rows asked for lie inside both counts.
ZDataResultCode ReadBlock(const ZData::IDataRead& independent, const ZData::IDataRead& dependent, unsigned first,
                          unsigned count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys)
{
    // The callers index both lists up to count without checking again, so the returned count and
    // the list size are both tested. The x values are also read as dependent values, those of
    // their own reader.
    unsigned read = count;
    ZDataResultCode code = independent.GetDependentValues(first, read, xs);
    if (code != ZDataResultCode::NoError)
        return code;
    if (read != count || static_cast<unsigned>(xs.size()) < count)
        return ZDataResultCode::InvalidIndex;
    read = count;
    code = dependent.GetDependentValues(first, read, ys);
    if (code != ZDataResultCode::NoError)
        return code;
    return read != count || static_cast<unsigned>(ys.size()) < count ? ZDataResultCode::InvalidIndex : code;
}

// The last row whose value is at or below x in ascending data; NoIndex when
// there is none or a read fails.
unsigned LastRowAtOrBelow(const ZData::IDataRead& independent, double x)
{
    // With values 1, 3, 3, 7 and x 3, row 2 is tested first and low becomes 3, then row 3 is above
    // and high becomes 3; the answer is row 2, the last of the equal rows.
    unsigned low = 0;
    unsigned high = independent.GetSampleCount();
    // Invariant: rows below low are at or below x, rows from high on above it.
    while (low < high) {
        const unsigned middle = low + (high - low) / 2;
        ZDataValue value;
        if (independent.GetDependentValue(middle, value) != ZDataResultCode::NoError)
            return ZData::IDataRead::NoIndex;
        if (Compare(value.ToDouble(), x) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? ZData::IDataRead::NoIndex : low - 1;
}

// The walks around x usually stop at the first row they read, so they start
// with short blocks and double them up to the full block.
constexpr unsigned FirstWalkRows = 16;

// Starting from 16 this gives 32, 64 and so on up to 65536, then 100000, where it stays.
unsigned NextWalkRows(unsigned rows)
{
    return std::min(2 * rows, BlockRows);
}

struct Point {
    unsigned row = 0;
    ZDataValue x;
    ZDataValue y;
};

// The last usable point at or before row, walking back in blocks.
bool FindPointBefore(const ZData::IDataRead& independent, const ZData::IDataRead& dependent, unsigned row,
                     Point& point, int& code)
{
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    unsigned end = row + 1;
    for (unsigned block = FirstWalkRows; end > 0; block = NextWalkRows(block)) {
        // For row 40 the first block is rows 25 to 40; the next may hold 32 rows but is cut to
        // rows 0 to 24.
        const unsigned first = end > block ? end - block : 0;
        const ZDataResultCode read = ReadBlock(independent, dependent, first, end - first, xs, ys);
        if (read != ZDataResultCode::NoError) {
            code = CodeNumber(read);
            return false;
        }
        // Runs from the end of the block, so the first hit is the usable point closest to row.
        // Testing before the decrement lets the unsigned index reach 0 and still stop.
        for (unsigned i = end - first; i-- > 0;) {
            if (IsUsablePoint(xs[i], ys[i])) {
                point = Point{first + i, xs[i], ys[i]};
                return true;
            }
        }
        end = first;
    }
    code = NoValue;
    return false;
}

// The first usable point after row, before limit, walking forward in blocks.
bool FindPointAfter(const ZData::IDataRead& independent, const ZData::IDataRead& dependent, unsigned row,
                    unsigned limit, Point& point, int& code)
{
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    unsigned block = FirstWalkRows;
    // When row is the last one before limit the loop does not run at all, and the answer is
    // NoValue.
    for (unsigned first = row + 1; first < limit; block = NextWalkRows(block)) {
        const unsigned count = std::min(block, limit - first);
        const ZDataResultCode read = ReadBlock(independent, dependent, first, count, xs, ys);
        if (read != ZDataResultCode::NoError) {
            code = CodeNumber(read);
            return false;
        }
        for (unsigned i = 0; i < count; ++i) {
            if (IsUsablePoint(xs[i], ys[i])) {
                point = Point{first + i, xs[i], ys[i]};
                return true;
            }
        }
        first += count;
    }
    code = NoValue;
    return false;
}

void NoteSide(double pointX, double x, Outcome& outcome)
{
    // A point on x sets neither flag. Flags are never cleared here, so they gather over a whole
    // scan.
    const int side = Compare(pointX, x);
    if (side < 0)
        outcome.hasSmallerIndependentValue = true;
    else if (side > 0)
        outcome.hasLargerIndependentValue = true;
}

// The ends may come in either order, as unsorted data cross x upwards and downwards. An end that
// lies on x does not count, which leaves such points to the equality test in ScanCrossings and
// keeps them from giving a second value.
bool StrictlyBetween(double x, double a, double b)
{
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    return Compare(x, low) > 0 && Compare(x, high) < 0;
}

}  // namespace

bool IsUsablePoint(const ZDataValue& x, const ZDataValue& y)
{
    return IsUsable(x) && IsUsable(y) && ((x.GetAttributes() | y.GetAttributes()) & ZDataValue::Excluded) == 0;
}

ZDataValue InterpolatedBetweenByOperators(const ZDataValue& x, const ZDataValue& lowerX, const ZDataValue& lowerY,
                                          const ZDataValue& upperX, const ZDataValue& upperY)
{
    ZDataValue result = lowerY + (x - lowerX) * ((upperY - lowerY) / (upperX - lowerX));
    MarkInterpolated(result);
    return result;
}

ZDataValue ValueAtCrossing(int method, const ZDataValue& x, const ZDataValue& xb, const ZDataValue& yb,
                           const ZDataValue& xa, const ZDataValue& ya)
{
    switch (method) {
    case Linear: {
        // Both callers pass points on opposite sides of x, so the divisor is not zero. For (1,
        // 10), (5, 30) and x 3 this is 10 + 2 * (20 / 4) = 20.
        ZDataValue value = yb + (x - xb) * ((ya - yb) / (xa - xb));
        MarkInterpolated(value);
        return value;
    }
    // Before and after mean row order, not the size of x: for (5, 30) followed by (2, 0) and x 3,
    // this gives 0.
    case PointAfter:
        return ya;
    case PointBefore:
        return yb;
    case NearerPoint: {
        const double before = std::fabs(xb.ToDouble() - x.ToDouble());
        const double after = std::fabs(xa.ToDouble() - x.ToDouble());
        // A tie goes to the point before: x 4 between 2 and 6 gives yb.
        return Compare(after, before) < 0 ? ya : yb;
    }
    default:
        return ZDataValue();
    }
}

Outcome SearchSorted(int method, const ZData::IDataRead& independent, const ZData::IDataRead& dependent,
                     const ZDataValue& x)
{
    Outcome outcome;
    const double target = x.ToDouble();
    const unsigned row = LastRowAtOrBelow(independent, target);
    if (row == ZData::IDataRead::NoIndex) {
        outcome.resultCode = NoValue;
        return outcome;
    }
    Point before;
    if (!FindPointBefore(independent, dependent, row, before, outcome.resultCode))
        return outcome;
    outcome.hasSmallerIndependentValue = before.row != 0;
    // Settled before the method is looked at, so a point on x gives its own y whichever method was
    // asked for.
    if (Compare(before.x.ToDouble(), target) == 0) {
        outcome.values.append(before.y);
        outcome.hasLargerIndependentValue = before.row + 1 < independent.GetSampleCount();
        return outcome;
    }
    // Rows past the end of the shorter input have no partner value, so the walk must not reach
    // them.
    const unsigned limit = std::min(independent.GetSampleCount(), dependent.GetSampleCount());
    Point after;
    // Past the last row there is no value, but the point before still lies
    // below x.
    if (!FindPointAfter(independent, dependent, row, limit, after, outcome.resultCode))
        return outcome;
    outcome.values.append(ValueAtCrossing(method, x, before.x, before.y, after.x, after.y));
    outcome.hasLargerIndependentValue = true;
    return outcome;
}

bool ScanCrossings(int method, const ZData::IDataRead& independent, const ZData::IDataRead& dependent,
                   const ZDataValue& x, const std::function<bool()>& keepGoing, Outcome& outcome)
{
    const double target = x.ToDouble();
    const unsigned count = std::min(independent.GetSampleCount(), dependent.GetSampleCount());
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    bool haveBefore = false;
    Point before;
    for (unsigned first = 0; first < count;) {
        if (first > 0 && !keepGoing())
            return false;
        const unsigned block = std::min(BlockRows, count - first);
        const ZDataResultCode read = ReadBlock(independent, dependent, first, block, xs, ys);
        if (read != ZDataResultCode::NoError) {
            // The answer is true although the read failed: false is kept for a scan that keepGoing
            // stopped. Values found in earlier blocks stay in the outcome.
            outcome.resultCode = CodeNumber(read);
            return true;
        }
        for (unsigned i = 0; i < block; ++i) {
            if (!IsUsablePoint(xs[i], ys[i]))
                continue;
            NoteSide(xs[i].ToDouble(), target, outcome);
            const Point point{first + i, xs[i], ys[i]};
            // A point on x is added when the next usable point arrives, or after the loop if it is
            // the last, so it counts once. For x 3 and rows at 1, 3, 5, the step to 3 adds nothing
            // and the step to 5 adds the y of row 1.
            if (haveBefore && Compare(before.x.ToDouble(), target) == 0) {
                outcome.values.append(before.y);
            } else if (haveBefore && StrictlyBetween(target, before.x.ToDouble(), point.x.ToDouble())) {
                outcome.values.append(ValueAtCrossing(method, x, before.x, before.y, point.x, point.y));
            }
            // Kept from block to block, so a crossing between the last point of one block and the
            // first of the next is found. Unusable rows never get here, so a crossing can span
            // them.
            before = point;
            haveBefore = true;
        }
        first += block;
    }
    // The last usable point itself may sit on x.
    if (haveBefore && Compare(before.x.ToDouble(), target) == 0)
        outcome.values.append(before.y);
    // Inputs without rows give Success and no values; NoValue means there were rows but none met
    // x.
    outcome.resultCode = outcome.values.isEmpty() && count > 0 ? NoValue : Success;
    return true;
}

}  // namespace ZInterpolation

ZDataResultCode InterpolateInputValue(ZDataValue& out, ZDataInput& input, const ZDataValue& x)
{
    // The walk runs on a local copy of the hint, stored back only after a success, so a failed
    // read leaves the input's hint as it was. The walk knows no row count: going up, it ends at a
    // value not below x or at a failing read.
    qint32 hint = input.GetInterpolationHint();
    const ZDataResultCode code = ZInterpolation::InterpolateRows(
        [&](int row, ZDataValue& value) { return input.ReadIndependentValueAtIndex(row, value); },
        [&](int row, ZDataValue& value) { return input.ReadDependentValueAtIndex(row, value); }, x, hint, out);
    if (code == ZDataResultCode::NoError)
        input.SetInterpolationHint(hint);
    return code;
}

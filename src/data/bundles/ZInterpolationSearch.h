#pragma once

#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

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
void MarkInterpolated(ZDataValue& value);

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

// The input's dependent value at x, linear between the rows around it and
// extrapolated from rows 0 and 1 before the first; the input remembers
// where it found x for the next call. The value comes back marked
// interpolated; a failing read answers its code and leaves out empty.
ZDataResultCode InterpolateInputValue(ZDataValue& out, ZDataInput& input, const ZDataValue& x);

/*
 * Finds the value of an input that lies closest to a target on one side, strictly above or
 * strictly below it. FindNearestValue checks the request, then uses a binary search when the
 * values are known to ascend and a scan of all rows otherwise. Both searches skip invalid and
 * excluded values and share the same tolerance, and both hand back a Found whose row is -1 when
 * nothing qualifies.
 */
#include "core/support/NumberHelpers.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QVector>

#include <algorithm>

namespace {

// Values this close to the target count as equal to it and so lie beyond it on neither side.
constexpr double SearchTolerance = 1e-9;
// Limits how many values the scan holds at once: 250000 rows are read as 100000, 100000 and 50000.
constexpr unsigned ScanBlockRows = 100000;

bool IsSkipped(const ZDataValue& value)
{
    return !value.IsValid() || (value.GetAttributes() & ZDataValue::Excluded) != 0;
}

// The value lies beyond the target on the searched side.
bool IsBeyond(double value, double target, bool upward)
{
    return CompareWithTolerance(value, target, SearchTolerance) == (upward ? 1 : -1);
}

// The nearer of two candidates beyond the target on the searched side.
bool IsNearer(double candidate, double best, bool upward)
{
    // The comparison is strict, so among equal candidates the scan keeps the earliest row.
    return upward ? candidate < best : candidate > best;
}

struct Found {
    int row = -1;
    ZDataValue value;
    bool more = false;
};

// Over ascending values: the first row beyond the target, then on over
// skipped values in the searched direction.
Found SearchOrdered(const ZDataInput& input, unsigned count, double target, bool upward)
{
    // With the values 1, 3, 5, 7 and target 5, the upward search ends with low at 3 and starts at
    // row 3, value 7. The downward search ends with low at 2 and starts at row 1, value 3.
    Found found;
    // The first row whose value is not below the bound (upward: above it).
    unsigned low = 0;
    unsigned high = count;
    ZDataValue value;
    while (low < high) {
        // Written this way because low + high could overflow for large counts.
        const unsigned middle = low + (high - low) / 2;
        input.GetDependentValue(middle, value);
        const bool before = upward ? !IsBeyond(value.GetStoredValue(), target, true)
                                   : IsBeyond(value.GetStoredValue(), target, false);
        if (before)
            low = middle + 1;
        else
            high = middle;
    }
    // Upward the candidate is the first row past the bound; downward the
    // last row before it.
    int row = upward ? static_cast<int>(low) : static_cast<int>(low) - 1;
    const int step = upward ? 1 : -1;
    // The start may be count (upward) or -1 (downward) when no row lies on that side; the loop
    // then does not run and the row stays -1.
    for (; row >= 0 && row < static_cast<int>(count); row += step) {
        input.GetDependentValue(static_cast<unsigned>(row), value);
        if (!IsSkipped(value) && IsBeyond(value.GetStoredValue(), target, upward)) {
            found.row = row;
            found.value = value;
            // Tells only that further rows exist in the searched direction, not that one of them
            // is valid and included.
            found.more = upward ? row + 1 < static_cast<int>(count) : row > 0;
            return found;
        }
    }
    return found;
}

Found Scan(const ZDataInput& input, unsigned count, double target, bool upward)
{
    Found found;
    QVector<ZDataValue> values;
    for (unsigned first = 0; first < count; first += ScanBlockRows) {
        unsigned rows = std::min(ScanBlockRows, count - first);
        values.clear();
        if (input.GetDependentValues(first, rows, values) != ZDataResultCode::NoError)
            break;
        // Bounded by the size of the list as well, so a block that delivers fewer values than
        // asked for is not read past its end.
        for (unsigned k = 0; k < rows && k < static_cast<unsigned>(values.size()); ++k) {
            const ZDataValue& value = values[static_cast<int>(k)];
            if (IsSkipped(value) || !IsBeyond(value.GetStoredValue(), target, upward))
                continue;
            if (found.row < 0 || IsNearer(value.GetStoredValue(), found.value.GetStoredValue(), upward)) {
                found.row = static_cast<int>(first + k);
                found.value = value;
            }
        }
    }
    return found;
}

}  // namespace

int ZDataBundle::FindNearestValue(int i, const ZDataValue& target, bool upward, ZDataValue& value,
                                  ZStringDataValue& text, int& row, bool& more)
{
    // The results are cleared before any check, so every early return leaves them empty with row
    // -1.
    value = ZDataValue();
    text = ZStringDataValue();
    row = -1;
    more = false;
    if (!target.IsValid())
        return static_cast<int>(ZDataResultCode::NoError);
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return static_cast<int>(ZDataResultCode::InputIndexInvalid);
    if (!input->HasDataSetSource())
        return static_cast<int>(ZDataResultCode::NoDataConnection);
    const unsigned count = input->GetSampleCount();
    if (count == 0)
        return static_cast<int>(ZDataResultCode::InvalidIndex);
    const ZData::IDataInfo* info = input->GetDataInfo();
    // An input with an output, or without data info, is always scanned, since the binary search
    // would miss rows if the values it reads were not ascending.
    const bool ordered = !input->HasOutput() && info != nullptr && info->AreDependentValuesAscending();
    const Found found = ordered ? SearchOrdered(*input, count, target.GetStoredValue(), upward)
                                : Scan(*input, count, target.GetStoredValue(), upward);
    // Finding nothing beyond the target is not an error; the caller tells it by the row of -1.
    if (found.row < 0)
        return static_cast<int>(ZDataResultCode::NoError);
    // The text is fetched before value and row are set, so a failure here leaves all results
    // empty.
    const ZDataResultCode code = input->GetDependentValueText(static_cast<unsigned>(found.row), text);
    if (code != ZDataResultCode::NoError) {
        text = ZStringDataValue();
        return static_cast<int>(code);
    }
    value = found.value;
    row = found.row;
    // After a scan this is always false, because the neighbouring row says nothing about the next
    // value in unordered data.
    more = ordered && found.more;
    return static_cast<int>(ZDataResultCode::NoError);
}

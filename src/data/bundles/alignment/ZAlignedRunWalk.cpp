#include "data/bundles/alignment/ZAlignedRunWalk.h"

#include "data/bundles/search/ZInterpolationSearch.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputCursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool ZAlignedRunWalk::AroundStandsForWalk(ZDataInputCursor& cursor, const ZDataInputCursor::HeldRows& held,
                                          qint32 hint, const ZDataValue& v)
{
    // The walk from the hint ends between the rows around the value when the
    // block holds the hinted row and the value is not below the column's
    // first row (else it is extrapolated from there).
    const unsigned hinted = hint < 0 ? 0u : static_cast<unsigned>(hint);
    if (hinted < held.start || hinted - held.start >= static_cast<unsigned>(held.count))
        return false;
    ZDataValue first;
    return cursor.ValuesAt(0, false, first) && ZInterpolation::Compare(v.ToDouble(), first.ToDouble()) >= 0;
}

void ZAlignedRunWalk::Reserve(unsigned rows)
{
    if (m_cells.size() < rows)
        m_cells.resize(rows);
}

unsigned ZAlignedRunWalk::Walk(ZDataInput& input, const ZDataValue* times, unsigned count, const Limits& limits)
{
    m_decided = 0;
    ZDataInputCursor& cursor = input.AlignmentCursor();
    m_hint = input.GetInterpolationHint();
    m_located = cursor.LocatedOffset();
    if (!input.HasOrderedAxis() || !cursor.HoldsOrderedValidValues())
        return 0;
    const ZDataInputCursor::HeldRows held = cursor.Held();
    const ZDataValue* const independent = held.independent;
    const ZDataValue* const dependent = held.dependent;
    const bool plainTimes = cursor.HoldsPlainOrderedValues();
    count = std::min(count, static_cast<unsigned>(m_cells.size()));
    ZDataValue* const cells = m_cells.data();
    qint32 hint = m_hint;
    int located = m_located;
    int offset = std::max(located, 1);
    // Whether an interpolation from the rows around the value stands for the
    // walk from the hint: settled at the first one, which moves the hint into
    // the block, and holding for every later, higher value.
    bool aroundStandsForWalk = false;
    // No value is computed above the column's last one, nor any when that
    // is unknown (nothing is at or below NaN).
    const double lastAllowed = limits.lastKnown ? limits.lastAllowed : std::numeric_limits<double>::quiet_NaN();
    // Read once: for all the compiler knows a cell written could change it.
    const bool emptyWhenMissing = limits.emptyWhenMissing;
    unsigned row = 0;
    for (; row < count; ++row) {
        const ZDataValue& v = times[row];
        const double x = v.GetStoredValue();
        // Between valid values in order, the row the cursor locates is the
        // only one not below the value whose row before it is below it; a
        // row passed for this value is below it.
        const int before = offset;
        int order = -1;
        while (offset < held.count && (order = ZInterpolation::Compare(independent[offset].GetStoredValue(), x)) < 0)
            ++offset;
        if (order < 0 ||
            (offset == before && ZInterpolation::Compare(independent[offset - 1].GetStoredValue(), x) >= 0))
            break;
        const unsigned index = held.start + static_cast<unsigned>(offset);
        if (order == 0) {
            cells[row] = ZDataInput::OutputRow(dependent[offset], static_cast<int>(index));
        } else if (!(x <= lastAllowed)) {
            break;
        } else if (emptyWhenMissing) {
            cells[row] = ZDataValue();
        } else {
            if (!aroundStandsForWalk && !(aroundStandsForWalk = AroundStandsForWalk(cursor, held, hint, v)))
                break;
            const ZDataValue& lowerY = dependent[offset - 1];
            const ZDataValue& upperY = dependent[offset];
            constexpr quint32 plain = ZDataValue::KindReal;
            if (plainTimes && ((v.GetAttributes() ^ plain) | (lowerY.GetAttributes() ^ plain) |
                               (upperY.GetAttributes() ^ plain)) == 0) {
                // Between plain real numbers InterpolatedBetween is its line
                // and one mark, valid unless the line gives NaN.
                const double y = ZInterpolation::LineAt(x, independent[offset - 1].GetStoredValue(),
                                                        lowerY.GetStoredValue(), independent[offset].GetStoredValue(),
                                                        upperY.GetStoredValue());
                if (std::isnan(y))
                    break;
                cells[row] = ZDataValue(ZInterpolation::PlainInterpolated, y);
            } else {
                // Made in place: a copy of a record just made would read its
                // two fields in one load, which waits for both stores to land.
                cells[row] = ZInterpolation::InterpolatedBetween(v, independent[offset - 1], lowerY,
                                                                 independent[offset], upperY);
                if (!cells[row].IsValid())
                    break;
            }
            hint = static_cast<qint32>(index - 1);
        }
        located = offset;
    }
    m_hint = hint;
    m_located = located;
    m_decided = row;
    return row;
}

void ZAlignedRunWalk::Commit(ZDataInput& input) const
{
    if (m_decided == 0)
        return;
    input.AppendOutputRows(m_cells.data(), m_decided);
    input.SetInterpolationHint(m_hint);
    input.AlignmentCursor().SetLocatedOffset(m_located);
}

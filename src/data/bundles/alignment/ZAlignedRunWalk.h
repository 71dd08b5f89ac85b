#pragma once

#include "data/inputs/ZDataInputCursor.h"
#include "data/values/ZDataValue.h"

#include <vector>

class ZDataInput;

// The cells one input gets for a run of the master's rows, taken from the
// rows its alignment cursor holds exactly as the bundle's row-by-row walk
// takes them: a reference where the input has a row at the master's value,
// else the line through the two rows around it (an empty cell when the
// bundle leaves missing values empty). A run of rows costs plain reads of
// the block and one append to the output, not a search and a queued cell
// per row. The walk stops at the first row the block alone does not decide
// (its value outside the block, past the column's last value, a cell that
// is not valid); the bundle aligns that row on its own.
class ZAlignedRunWalk {
public:
    // What the bundle's walk knows of the input for the step.
    struct Limits {
        bool emptyWhenMissing = false;
        // The column's last independent value, plus the bundle's value
        // tolerance, when it could be read: no value above it is computed.
        bool lastKnown = false;
        double lastAllowed = 0.0;
    };

    // Room for runs of up to rows rows; the walk allocates nothing else.
    void Reserve(unsigned rows);
    // The cells of the master's values times[0 .. count - 1], count cut to
    // the room; answers how many leading rows the block decided. Nothing of
    // the input changes until Commit.
    unsigned Walk(ZDataInput& input, const ZDataValue* times, unsigned count, const Limits& limits);
    unsigned RowsDecided() const { return m_decided; }
    // Appends the cells of the last walk to the input's output and leaves
    // the input's interpolation hint and its cursor's search where the row
    // walk would have left them after those rows.
    void Commit(ZDataInput& input) const;

private:
    // Whether the line through the rows around v, the first interpolation
    // of a walk, is what the row walk from the hint would give.
    static bool AroundStandsForWalk(ZDataInputCursor& cursor, const ZDataInputCursor::HeldRows& held, qint32 hint,
                                    const ZDataValue& v);

    std::vector<ZDataValue> m_cells;
    unsigned m_decided = 0;
    qint32 m_hint = -1;
    int m_located = 0;
};

#pragma once

#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

// The values of consecutive rows of one column, kept so that moving a
// smoothing window to the next row reads only the rows that entered it. It
// holds at most its capacity of values; appending past that drops the
// oldest. No lock: each window belongs to one owner.
class SmoothingValueWindow {
public:
    // Empties the window; the first row means nothing while it is empty.
    void Clear();
    // Clear, then the capacity.
    void Reset(int capacity);

    // Plans holding the rows first..last: drops what no longer fits and
    // narrows first..last to the rows still to be read, which the caller then
    // appends in order; evaluate is false when nothing is to be read. False
    // when last is below first or the range is longer than the capacity.
    bool PlanRange(int& first, int& last, bool& evaluate);
    // Appends the value of row, dropping the oldest when the window is full.
    // False when the window holds values and row does not follow them, or
    // its capacity is 0.
    bool AppendValue(int row, const ZDataValue& value);
    // Appends a block of consecutive rows starting at row. False when the
    // block is longer than the capacity, or the window holds values and row
    // does not follow them.
    bool AppendValues(int row, const QVector<ZDataValue>& block);

    int GetFirstRow() const { return m_firstRow; }
    int GetCapacity() const { return m_capacity; }
    const QVector<ZDataValue>& GetValues() const { return m_values; }

private:
    int End() const { return m_firstRow + m_values.size(); }
    void DropBefore(int row);

    int m_firstRow = -1;
    int m_capacity = 0;
    QVector<ZDataValue> m_values;
};

#pragma once

#include "data/calculator/evaluation/ValueCopies.h"
#include "data/values/ZDataValue.h"

#include <memory>
#include <span>

// What a smoothing weighs: a present number that is not imaginary.
inline bool IsSmoothable(const ZDataValue& value)
{
    return value.IsPresentReal();
}

// The values of consecutive rows of one column, kept so that moving a
// smoothing window to the next row reads only the rows that entered it. It
// holds at most its capacity of values; appending past that drops the
// oldest. Values never move once written: each is stored twice, one ring
// length apart, so the held rows always stand side by side from the oldest
// on and moving on by a row writes one value instead of shifting all. The
// ring grows as values are held, up to the capacity. No lock: each window
// belongs to one owner.
class SmoothingValueWindow {
public:
    SmoothingValueWindow() = default;
    SmoothingValueWindow(const SmoothingValueWindow&) = delete;
    SmoothingValueWindow& operator=(const SmoothingValueWindow&) = delete;

    // Empties the window; the first row means nothing while it is empty.
    void Clear();
    // Clear, then the capacity.
    void Reset(int capacity);

    // Plans holding the rows first..last: drops what no longer fits and
    // narrows first..last to the rows still to be read, which the caller then
    // appends in order; evaluate is false when nothing is to be read. False
    // when last is below first or the range is longer than the capacity.
    // Inline: the full window moving on by a row, every row of a smoothing.
    bool PlanRange(int& first, int& last, bool& evaluate)
    {
        if (m_size > 0 && m_size == m_capacity && first == m_firstRow + 1 && End() == last) {
            evaluate = true;
            first = last;
            return true;
        }
        return PlanAnyRange(first, last, evaluate);
    }
    // Appends the value of row, dropping the oldest when the window is full.
    // False when the window holds values and row does not follow them, its
    // capacity is 0, or there is no memory for the value. Inline: every row
    // of a smoothing appends one.
    bool AppendValue(int row, const ZDataValue& value)
    {
        if (m_capacity < 1)
            return false;
        if (m_size == 0) {
            m_firstRow = row;
        } else if (row != End()) {
            return false;
        } else if (m_size >= m_capacity) {
            DropBefore(m_firstRow + 1);
        }
        if (m_size == m_ring && !Grow())
            return false;
        const int place = Wrap(m_start + m_size);
        CopyValue(value, m_values[place]);
        CopyValue(value, m_values[place + m_ring]);
        ++m_size;
        m_unsmoothable += IsSmoothable(value) ? 0 : 1;
        return true;
    }
    // Appends a block of consecutive rows starting at row. False when the
    // block is longer than the capacity, or the window holds values and row
    // does not follow them.
    bool AppendValues(int row, std::span<const ZDataValue> block);

    int GetFirstRow() const { return m_firstRow; }
    int GetCapacity() const { return m_capacity; }
    int GetSize() const { return m_size; }
    // The held values from the first row on; valid until the window changes.
    std::span<const ZDataValue> GetValues() const { return {m_values.get() + m_start, static_cast<std::size_t>(m_size)}; }
    // Whether every held value is smoothable, counted as values enter and
    // leave rather than looked at for every smoothing.
    bool HoldsOnlySmoothable() const { return m_unsmoothable == 0; }

private:
    int End() const { return m_firstRow + m_size; }
    // The ring place of a place at most one ring length past its end.
    int Wrap(int place) const { return place >= m_ring ? place - m_ring : place; }
    bool PlanAnyRange(int& first, int& last, bool& evaluate);
    void DropBefore(int row)
    {
        const int count = row - m_firstRow;
        Uncount(m_start, count);
        m_start = Wrap(m_start + count);
        m_size -= count;
        m_firstRow = row;
    }
    // Keeps the size oldest values.
    void Truncate(int size);
    // Forgets count values from the place on in the count of unsmoothable ones.
    void Uncount(int place, int count)
    {
        for (int i = 0; m_unsmoothable > 0 && i < count; ++i)
            m_unsmoothable -= IsSmoothable(m_values[place + i]) ? 0 : 1;
    }
    // A longer ring for one more value; false when no memory.
    bool Grow();

    int m_firstRow = -1;
    int m_capacity = 0;
    int m_size = 0;
    // The ring place of the first row.
    int m_start = 0;
    // The ring's length; its values take twice as many places.
    int m_ring = 0;
    int m_unsmoothable = 0;
    std::unique_ptr<ZDataValue[]> m_values;
};

/*
 * Plans which rows a moving window still has to read and manages the doubled ring that holds them.
 * A caller plans a range first, then appends the narrowed rows in order; the count of unsmoothable
 * values is kept in step whenever rows leave.
 */
#include "data/calculator/evaluation/SmoothingValueWindow.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <new>

void SmoothingValueWindow::Clear()
{
    m_size = 0;
    m_start = 0;
    m_unsmoothable = 0;
}

void SmoothingValueWindow::Reset(int capacity)
{
    // The ring's storage stays for reuse, even when the new capacity is smaller.
    Clear();
    m_capacity = capacity;
}

bool SmoothingValueWindow::PlanAnyRange(int& first, int& last, bool& evaluate)
{
    if (last < first || static_cast<qint64>(last) - first + 1 > m_capacity)
        return false;
    evaluate = true;
    if (m_size == 0)
        return true;
    const int end = End();
    if (first == m_firstRow && end == last + 1) {
        evaluate = false;
        return true;
    }
    // A full window is only kept for a step of one row, where the append itself drops the oldest;
    // other moves start over.
    if (m_size == m_capacity) {
        if (first == m_firstRow + 1 && end == last) {
            first = last;
            return true;
        }
    } else if (first == m_firstRow && last >= end) {
        first = end;
        return true;
    } else if (m_firstRow < first && first < end) {
        // Holding rows 0..8, a request for 2..10 drops two rows and reads 9..10; one for 2..6 also
        // cuts 7 and 8 and reads nothing.
        DropBefore(first);
        // Rows past the request would stay in the window and lengthen it.
        if (last < end - 1)
            Truncate(last - first + 1);
        first = End();
        evaluate = first <= last;
        return true;
    }
    Clear();
    return true;
}

bool SmoothingValueWindow::AppendValues(int row, std::span<const ZDataValue> block)
{
    if (static_cast<qint64>(block.size()) > m_capacity)
        return false;
    if (m_size > 0 && row != End())
        return false;
    for (const ZDataValue& value : block) {
        // A failure here leaves the values already appended in the window.
        if (!AppendValue(row++, value))
            return false;
    }
    return true;
}

void SmoothingValueWindow::Truncate(int size)
{
    Uncount(m_start + size, m_size - size);
    m_size = size;
}

bool SmoothingValueWindow::Grow()
{
    constexpr int kFirstRing = 8;
    // With capacity 11 the ring goes from 0 to 8 to 11. It is called only while fewer values than
    // the capacity are held, so the new ring is longer than the old.
    const int ring = static_cast<int>(std::min<qint64>(m_capacity, std::max<qint64>(kFirstRing, 2 * qint64(m_ring))));
    std::unique_ptr<ZDataValue[]> values(new (std::nothrow) ZDataValue[2 * static_cast<std::size_t>(ring)]);
    if (!values) {
        qWarning().noquote() << QStringLiteral("SmoothingValueWindow::Grow: no memory for %1 values").arg(ring);
        return false;
    }
    for (int i = 0; i < m_size; ++i) {
        CopyValue(m_values[m_start + i], values[i]);
        CopyValue(m_values[m_start + i], values[i + ring]);
    }
    m_values = std::move(values);
    m_ring = ring;
    m_start = 0;
    return true;
}

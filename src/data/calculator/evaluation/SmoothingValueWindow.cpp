#include "data/calculator/evaluation/SmoothingValueWindow.h"

#include "data/calculator/evaluation/ValueCopies.h"

void SmoothingValueWindow::Clear()
{
    m_values.clear();
}

void SmoothingValueWindow::Reset(int capacity)
{
    Clear();
    m_capacity = capacity;
}

bool SmoothingValueWindow::PlanRange(int& first, int& last, bool& evaluate)
{
    if (last < first || static_cast<qint64>(last) - first + 1 > m_capacity)
        return false;
    evaluate = true;
    if (m_values.isEmpty())
        return true;
    const int end = End();
    if (first == m_firstRow && end == last + 1) {
        evaluate = false;
        return true;
    }
    if (m_values.size() == m_capacity) {
        if (first == m_firstRow + 1 && end == last) {
            first = last;
            return true;
        }
    } else if (first == m_firstRow && last >= end) {
        first = end;
        return true;
    } else if (m_firstRow < first && first < end) {
        DropBefore(first);
        // Rows past the request would stay in the window and lengthen it.
        if (last < end - 1)
            m_values.resize(last - first + 1);
        first = End();
        evaluate = first <= last;
        return true;
    }
    Clear();
    return true;
}

bool SmoothingValueWindow::AppendValue(int row, const ZDataValue& value)
{
    if (m_capacity < 1)
        return false;
    if (m_values.isEmpty())
        m_firstRow = row;
    else if (row != End())
        return false;
    else if (m_values.size() >= m_capacity)
        DropBefore(m_firstRow + 1);
    m_values.append(ZDataValue());
    CopyValue(value, m_values.last());
    return true;
}

bool SmoothingValueWindow::AppendValues(int row, const QVector<ZDataValue>& block)
{
    if (block.size() > m_capacity)
        return false;
    if (m_values.isEmpty()) {
        m_firstRow = row;
    } else if (row != End()) {
        return false;
    } else {
        const int excess = m_values.size() + block.size() - m_capacity;
        if (excess > 0)
            DropBefore(m_firstRow + excess);
    }
    m_values.append(block);
    return true;
}

void SmoothingValueWindow::DropBefore(int row)
{
    m_values.remove(0, row - m_firstRow);
    m_firstRow = row;
}

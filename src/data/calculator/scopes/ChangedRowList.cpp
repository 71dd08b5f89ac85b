/*
 * Collects changed rows once each in order of arrival, with m_marked as a lookup by row number
 * that must match m_rows.
 */
#include "data/calculator/scopes/ChangedRowList.h"

bool ChangedRowList::Add(int row)
{
    if (row < 0)
        return false;
    if (static_cast<std::size_t>(row) >= m_marked.size())
        m_marked.resize(static_cast<std::size_t>(row) + 1, false);
    if (m_marked[static_cast<std::size_t>(row)])
        return false;
    m_marked[static_cast<std::size_t>(row)] = true;
    m_rows.append(row);
    return true;
}

void ChangedRowList::RemoveRow(int row)
{
    // Rows behind the removed one move up, so 5 becomes 4 when 3 goes; the marks are then rebuilt.
    m_rows.removeAll(row);
    for (int& changed : m_rows)
        if (changed > row)
            --changed;
    m_marked.assign(m_marked.size(), false);
    for (int changed : m_rows)
        m_marked[static_cast<std::size_t>(changed)] = true;
}

void ChangedRowList::Clear()
{
    m_rows.clear();
    m_marked.assign(m_marked.size(), false);
}

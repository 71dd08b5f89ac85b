#pragma once

#include <QtCore/QVector>

#include <vector>

// The rows an operation changed, in the order they were first marked, each
// once. Marking costs the same however many rows are marked already, so an
// edit that reaches every row of a long scope stays linear.
class ChangedRowList {
public:
    // False when the row was marked already.
    bool Add(int row);
    // The row is gone: later rows move up by one.
    void RemoveRow(int row);
    void Clear();
    bool IsEmpty() const { return m_rows.isEmpty(); }
    int Count() const { return static_cast<int>(m_rows.size()); }
    // The i-th marked row; -1 out of range.
    int At(int i) const { return i >= 0 && i < m_rows.size() ? m_rows[i] : -1; }

private:
    QVector<int> m_rows;
    std::vector<bool> m_marked;
};

#pragma once

#include <QtCore/QMap>
#include <QtCore/QUuid>

#include <optional>

// The table's two maps: each column's id to its index, and each column
// index (0 .. n-1, no gaps) to the bundle input that holds it. An input index
// is never used as a column index or the reverse; every lookup that finds
// nothing says so instead of defaulting to column 0.
class TableColumnMap {
public:
    int ColumnCount() const { return static_cast<int>(m_inputs.size()); }

    std::optional<int> ColumnOfId(const QUuid& id) const;
    std::optional<int> InputOfColumn(int column) const;
    // The first column whose input it is, or the column count when none is.
    int ColumnOfInput(int input) const;
    // The id of the column, null when none is mapped to it.
    QUuid IdOfColumn(int column) const;

    // Puts a column held by the input at index k (0 .. n): columns at k and
    // later move one index up in both maps.
    void InsertColumn(int column, const QUuid& id, int input);
    // Appends a column held by the input whose id comes later (SetId).
    void AppendInput(int input);
    // Gives the column its id; an id held by another column moves here.
    void SetId(int column, const QUuid& id);
    // Removes column k and its id: later columns move one index down, inputs
    // above the removed one move one down, as the bundle renumbers them.
    void RemoveColumn(int column);

    const QMap<int, int>& Inputs() const { return m_inputs; }
    const QMap<QUuid, int>& Ids() const { return m_ids; }

private:
    QMap<QUuid, int> m_ids;
    QMap<int, int> m_inputs;
};

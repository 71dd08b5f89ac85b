#include "app/displays/table/TableColumnMap.h"

std::optional<int> TableColumnMap::ColumnOfId(const QUuid& id) const
{
    const auto found = m_ids.constFind(id);
    if (found == m_ids.constEnd())
        return std::nullopt;
    return found.value();
}

std::optional<int> TableColumnMap::InputOfColumn(int column) const
{
    const auto found = m_inputs.constFind(column);
    if (found == m_inputs.constEnd())
        return std::nullopt;
    return found.value();
}

int TableColumnMap::ColumnOfInput(int input) const
{
    for (auto it = m_inputs.constBegin(); it != m_inputs.constEnd(); ++it) {
        if (it.value() == input)
            return it.key();
    }
    return ColumnCount();
}

QUuid TableColumnMap::IdOfColumn(int column) const
{
    for (auto it = m_ids.constBegin(); it != m_ids.constEnd(); ++it) {
        if (it.value() == column)
            return it.key();
    }
    return QUuid();
}

void TableColumnMap::InsertColumn(int column, const QUuid& id, int input)
{
    QMap<int, int> inputs;
    for (auto it = m_inputs.constBegin(); it != m_inputs.constEnd(); ++it)
        inputs.insert(it.key() >= column ? it.key() + 1 : it.key(), it.value());
    inputs.insert(column, input);
    m_inputs = inputs;
    for (auto it = m_ids.begin(); it != m_ids.end(); ++it) {
        if (it.value() >= column)
            ++it.value();
    }
    m_ids.insert(id, column);
}

void TableColumnMap::AppendInput(int input)
{
    m_inputs.insert(ColumnCount(), input);
}

void TableColumnMap::SetId(int column, const QUuid& id)
{
    const QUuid previous = IdOfColumn(column);
    if (!previous.isNull() && previous != id)
        m_ids.remove(previous);
    m_ids.insert(id, column);
}

void TableColumnMap::RemoveColumn(int column)
{
    const std::optional<int> removedInput = InputOfColumn(column);
    QMap<int, int> inputs;
    for (auto it = m_inputs.constBegin(); it != m_inputs.constEnd(); ++it) {
        if (it.key() == column)
            continue;
        const int input = removedInput && it.value() > *removedInput ? it.value() - 1 : it.value();
        inputs.insert(it.key() > column ? it.key() - 1 : it.key(), input);
    }
    m_inputs = inputs;
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        if (it.value() == column) {
            it = m_ids.erase(it);
            continue;
        }
        if (it.value() > column)
            --it.value();
        ++it;
    }
}

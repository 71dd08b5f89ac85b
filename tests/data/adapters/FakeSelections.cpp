/*
 * Answers selection questions from a fixed row range and notes what was asked. The manager finds a
 * set by id or by scope and hands the question to it, so the marking rules live in the set alone.
 */
#include "data/adapters/FakeSelections.h"

namespace AdapterTests {

// Both ends count: with 2 and 4, rows 2, 3 and 4 are selected. An invalid value never is, whatever
// its row.
bool FakeSelectionSet::ContainsPoint(int row, const ZDataValue& value) const
{
    lastRow = row;
    return value.IsValid() && row >= m_low && row <= m_high;
}

// Value k stands for row firstRow + k. With range 6..7 and firstRow 5, three valid values get
// their second and third marked. With addOnly, marks already on other values stay.
void FakeSelectionSet::MarkSelectedValues(int firstRow, QVector<ZDataValue>& values, bool addOnly) const
{
    lastFirstRow = firstRow;
    lastAddOnly = addOnly;
    for (int k = 0; k < values.size(); ++k) {
        const quint32 attributes = values[k].GetAttributes();
        if (ContainsPoint(firstRow + k, values[k]))
            values[k].SetAttributes(attributes | ZDataValue::Selected);
        else if (!addOnly)
            values[k].SetAttributes(attributes & ~ZDataValue::Selected);
    }
}

bool FakeSelectionManager::IsPointSelected(const ZDataToken& token, const QUuid& scope, int row,
                                           const ZDataValue& value)
{
    lastToken = token;
    return scope == scopeOfAllSets && allSetsOfTheScope != nullptr && allSetsOfTheScope->ContainsPoint(row, value);
}

void FakeSelectionManager::MarkSelectedValues(const ZDataToken& token, const QUuid& scope, int firstRow,
                                              QVector<ZDataValue>& values, bool addOnly)
{
    lastToken = token;
    if (scope == scopeOfAllSets && allSetsOfTheScope != nullptr)
        allSetsOfTheScope->MarkSelectedValues(firstRow, values, addOnly);
}

bool FakeSelectionManager::IsPointInSelectionSet(const QUuid& id, int row, const ZDataValue& value)
{
    const ZSelectionSet* set = sets.value(id, nullptr);
    return set != nullptr && set->ContainsPoint(row, value);
}

// False means the id is unknown and the values are untouched; true says nothing about whether a
// row was marked.
bool FakeSelectionManager::MarkSelectedValuesOfSet(const QUuid& id, int firstRow, QVector<ZDataValue>& values)
{
    const ZSelectionSet* set = sets.value(id, nullptr);
    if (set == nullptr)
        return false;
    set->MarkSelectedValues(firstRow, values, false);
    return true;
}

}  // namespace AdapterTests

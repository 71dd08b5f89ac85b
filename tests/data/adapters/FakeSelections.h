#pragma once

#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionSet.h"

#include <QtCore/QMap>

namespace AdapterTests {

// A selection set that selects the rows low..high.
class FakeSelectionSet : public ZSelectionSet {
public:
    FakeSelectionSet(int low, int high) : m_low(low), m_high(high) {}

    bool ContainsPoint(int row, const ZDataValue& value) const override;
    void MarkSelectedValues(int firstRow, QVector<ZDataValue>& values, bool addOnly) const override;

    mutable int lastRow = -2;
    mutable int lastFirstRow = -2;
    mutable bool lastAddOnly = false;

private:
    int m_low;
    int m_high;
};

// The process-wide selection manager while it lives: its sets by id, and
// for any-set questions one set standing for every set of a scope.
class FakeSelectionManager : public ZSelectionManager {
public:
    ZSelectionSet* FindSelectionSet(const QUuid& id) override { return sets.value(id, nullptr); }
    bool IsPointInSelectionSet(const QUuid& id, int row, const ZDataValue& value) override;
    bool MarkSelectedValuesOfSet(const QUuid& id, int firstRow, QVector<ZDataValue>& values) override;
    bool IsPointSelected(const ZDataToken& token, const QUuid& scope, int row, const ZDataValue& value) override;
    void MarkSelectedValues(const ZDataToken& token, const QUuid& scope, int firstRow, QVector<ZDataValue>& values,
                            bool addOnly) override;

    QMap<QUuid, ZSelectionSet*> sets;
    // Answers the questions about this scope's sets for any token.
    QUuid scopeOfAllSets;
    ZSelectionSet* allSetsOfTheScope = nullptr;
    ZDataToken lastToken;
};

}  // namespace AdapterTests

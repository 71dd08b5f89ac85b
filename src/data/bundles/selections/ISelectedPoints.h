#pragma once

#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

// Whether points are selected, as the selection adapter asks it from any
// thread that reads data: of any set of a scope that belongs to the token,
// or of the one set under an id. The selection manager answers, with its
// mutex held, so no set is deleted meanwhile.
class ISelectedPoints {
public:
    // The process-wide selection manager, made on first use; safe from any
    // thread.
    static ISelectedPoints* Instance();

    virtual bool IsPointSelected(const ZDataToken& token, const QUuid& scope, int row, const ZDataValue& value) = 0;
    // Marks the values of rows firstRow on that a set of the scope selects;
    // addOnly leaves the others' marks as they are.
    virtual void MarkSelectedValues(const ZDataToken& token, const QUuid& scope, int firstRow,
                                    QVector<ZDataValue>& values, bool addOnly) = 0;
    // False, values untouched, when no set is kept under the id.
    virtual bool IsPointInSelectionSet(const QUuid& id, int row, const ZDataValue& value) = 0;
    virtual bool MarkSelectedValuesOfSet(const QUuid& id, int firstRow, QVector<ZDataValue>& values) = 0;

    virtual ~ISelectedPoints() = default;
};

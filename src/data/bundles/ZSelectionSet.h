#pragma once

#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

// The selections a user drew on one input's column. Only what the selection
// adapter asks is declared so far; the bundles complete the set. Safe to ask
// from any thread: the set guards its selections itself.
class ZSelectionSet {
public:
    virtual ~ZSelectionSet() = default;

    // Whether an active selection of the set holds the point at row (-1 when
    // the row is unknown) with this value. Never for a value that is empty,
    // imaginary, NaN, invalid or excluded.
    virtual bool ContainsPoint(int row, const ZDataValue& value) const = 0;
    // Sets the selected mark of each value of the block from firstRow that
    // lies in an active selection and, unless addOnly, clears it on the others.
    virtual void MarkSelectedValues(int firstRow, QVector<ZDataValue>& values, bool addOnly) const = 0;
};

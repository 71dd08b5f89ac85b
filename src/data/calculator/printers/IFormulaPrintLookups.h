#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "data/values/ZUnitsDatabase.h"

// What the formula printers ask outside the tree: the repository's columns
// (their units, data sets and number formats) and the calculation manager's
// display texts. Read on the data-engine thread while a print runs.
class IFormulaPrintLookups {
public:
    // The calculation manager's display texts the printers show.
    enum DisplayTextKey : int {
        NotANumberText = 0,       // shown for an appended value that is not a number
        MeasurementLabelText = 1, // written after the name of a measurement reference
    };

    virtual ~IFormulaPrintLookups() = default;

    // The compatible units of the live column with that EUID; false when the
    // repository has no such column.
    virtual bool GetCompatibleUnits(const QUuid& euid, QList<UnitWithName>& units) const = 0;
    // The display name of the data set the column holds for that data group;
    // false when there is no such column or data set.
    virtual bool GetDataSetDisplayName(const QUuid& euid, int dataGroupType, int dataGroupNumber,
                                       QString& name) const = 0;
    // The value as the column's number format writes it; false when the
    // column is unknown.
    virtual bool FormatValueLikeSource(const QUuid& euid, double value, QString& text) const = 0;
    // The manager's text for a key; empty when it has none.
    virtual QString GetDisplayText(int key) const = 0;
};

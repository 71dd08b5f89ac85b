#pragma once

#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

class ZDataSet;

// Rows of a parameter view: an independent number and a dependent reference
// that the reference cache resolves when the row is read.
struct ParameterRows {
    QVector<ZDataValue> independent;
    QVector<ZDataValue> dependent;

    // A row of run number (or, in trial-keyed views, trial number) n.
    void AddRowReference(double independentValue, int number)
    {
        Add(independentValue, ZDataValue::Reference, number);
    }
    // The row standing for a trial without runs.
    void AddTrialReference(double independentValue, int trialNumber)
    {
        Add(independentValue, ZDataValue::Reference | ZDataValue::SecondReference, trialNumber);
    }
    bool IsEmpty() const { return dependent.isEmpty(); }
    int Count() const { return dependent.size(); }
    // The rows from first, count of them.
    ParameterRows Slice(int first, int count) const
    {
        return ParameterRows{independent.mid(first, count), dependent.mid(first, count)};
    }

    // Replaces the whole contents of the data set by these rows.
    ZDataResultCode WriteInto(ZDataSet& dataSet) const;

private:
    void Add(double independentValue, quint32 attributes, int number)
    {
        independent.append(ZDataValue(independentValue));
        dependent.append(ZDataValue(attributes, static_cast<double>(number)));
    }
};

#pragma once

#include <QtCore/QUuid>

#include <vector>

// One input of a formula: a column, the unit it is read in and the data set
// a data group selects.
struct CalcInput {
    QUuid sourceId;
    int unit = -1;       // -1: the column's own unit
    QUuid dataSetId;     // null: the current data set
    int inputIndex = -1; // the bundle input the target column gives it
    int independent = 0; // 1 for the input the target column adds for its independent variable

    // Column, unit and data set decide; the index and the role do not.
    bool operator==(const CalcInput& other) const
    {
        return sourceId == other.sourceId && unit == other.unit && dataSetId == other.dataSetId;
    }
};

using CalcInputList = std::vector<CalcInput>;

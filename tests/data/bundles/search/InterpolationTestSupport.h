#pragma once

#include "data/inputs/InputTestSupport.h"
#include "data/inputs/ZDataInput.h"

#include <QtCore/QUuid>

#include <vector>

namespace InterpolationTests {

// An input bound to a column whose one data set holds the given values at
// rows 0, 1, ... (independent value the row).
class BoundColumn {
public:
    BoundColumn(InputTests::FakeInputOwner& owner, const std::vector<double>& values);
    ZDataSet& DataSet() const { return *column.DataSet(dataSetId); }
    // Appends a value at the next row.
    void Append(double value);

    InputTests::FakeMeasurement column;
    QUuid dataSetId;
    ZDataInput input;
};

// A new column (the caller owns it) whose current data set holds the values.
InputTests::FakeMeasurement* NewValueColumn(const std::vector<double>& values);

// Values 0, 1, ..., count - 1 folded back and forth, so they are not ascending.
std::vector<double> ZigZag(unsigned count);

}  // namespace InterpolationTests

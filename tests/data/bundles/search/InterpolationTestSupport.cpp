/*
 * Builds columns of plain numbers for the search tests. Each value is stored against its row
 * number, so two columns built this way pair up row by row. A column comes either already bound to
 * an input or as a bare one for a repository.
 */
#include "data/bundles/search/InterpolationTestSupport.h"

#include "data/datasets/DataSetTestSupport.h"

namespace InterpolationTests {

namespace {

// The values at rows 0, 1, ..., the row their independent value.
std::unique_ptr<ZDataSet> RowDataSet(const std::vector<double>& values)
{
    TestSupport::SegmentPoints points;
    for (std::size_t row = 0; row < values.size(); ++row) {
        points.independent.push_back(static_cast<double>(row));
        points.dependent.push_back(values[row]);
    }
    return TestSupport::MakeDataSet({points});
}

}  // namespace

BoundColumn::BoundColumn(InputTests::FakeInputOwner& owner, const std::vector<double>& values) : input(&owner)
{
    dataSetId = column.AdoptDataSet(RowDataSet(values));
    column.currentDataSet = dataSetId;
    input.SetDataSource(&column, dataSetId, false);
}

InputTests::FakeMeasurement* NewValueColumn(const std::vector<double>& values)
{
    auto* column = new InputTests::FakeMeasurement();
    column->currentDataSet = column->AdoptDataSet(RowDataSet(values));
    return column;
}

void BoundColumn::Append(double value)
{
    // The sample count read before the append is the next free row: after three values at rows 0
    // to 2, the new one goes to row 3.
    DataSet().AppendPoint(ZDataValue(static_cast<double>(DataSet().GetSampleCount())), ZDataValue(value));
}

std::vector<double> ZigZag(unsigned count)
{
    // Even rows keep their number and odd rows count down from the end: a count of 6 gives 0, 5,
    // 2, 3, 4, 1.
    std::vector<double> values;
    for (unsigned row = 0; row < count; ++row)
        values.push_back(row % 2 == 0 ? row : count - row);
    return values;
}

}  // namespace InterpolationTests

/*
 * Checks the across-runs view of an ordinary measurement column: which rows it has, which value
 * each shows, and how it changes when a run moves to another trial. Rows are compared as
 * "independent:reference" texts, with t marking a trial.
 */
#include "data/parameters/ParameterColumnFixture.h"

#include "data/measurements/base/FakeDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"

namespace TestSupport {
namespace {

class ParameterViewTest : public ParameterColumnTest {};

TEST_F(ParameterViewTest, AnyColumnShowsItsRunValuesAcrossRunsAndFollowsMovedRuns)
{
    AddTrial(1);
    AddTrial(2);
    const QUuid first = AddRun(1, 1);
    const QUuid second = AddRun(2, 1);
    auto* column = new FakeDataMeasurement();
    repository->AddDataSource(column);
    column->Add(1, 1, first);
    column->Add(1, 2, second);
    for (const auto& [run, value] : QList<QPair<QUuid, double>>{{first, 5.0}, {first, 7.0}, {second, 9.0}})
        column->GetDataSetByID(run)->AppendPoint(ZDataValue(0.0), ZDataValue(value));

    // Asking with a null id is what brings the across-runs view into being here.
    column->GetOrCreateDataSet(1, 1, QUuid());
    ZDataSet* view = column->GetDataSetByID(ZDataMeasurement::AllRunsDataSetID);
    ASSERT_NE(view, nullptr);
    // Trial 1 is represented by its two runs, while trial 2 has none and gets a row of its own,
    // "0:t2".
    EXPECT_EQ(Rows(*view), (QStringList{"1:1", "2:2", "0:t2"}));
    ZDataValue value;
    ASSERT_EQ(view->GetDependentValue(0, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 7.0) << "a run reads as its last value";
    ASSERT_EQ(view->GetDependentValue(1, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 9.0);

    column->GetOrCreateDataSet(1, 1, ZDataMeasurement::AllRunsDataSetID);
    EXPECT_EQ(column->GetDataSetByID(ZDataMeasurement::AllRunsDataSetID), view) << "an existing view stays";

    repository->MoveRunToTrial(1, 2);
    // Run 2 is now the only run of trial 1 and comes first. Trial 2 has run 1, so its own row
    // disappears.
    EXPECT_EQ(Rows(*view), (QStringList{"2:2", "1:1"}));
}

}  // namespace
}  // namespace TestSupport

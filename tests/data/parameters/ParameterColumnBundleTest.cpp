/*
 * Checks that a 2D bundle can take a single row of a parameter column, a run or a trial, as its Y
 * input and read that row's value as a number. The tests fill the store first, fetch the
 * repository's column, and pass the bundle a token naming column and row. The last test asks the
 * column for adapters directly to see which row ids it accepts.
 */
#include "data/parameters/ParameterColumnFixture.h"

#include "data/adapters/ZDataAdapter.h"
#include "data/bundles/base/BundleTestSupport.h"
#include "data/bundles/kinds/ZDataBundle2D.h"
#include "data/inputs/ZDataInput.h"
#include "data/parameters/ZDataParameterMeasurement.h"
#include "data/values/ZDataToken.h"

#include <memory>

namespace TestSupport {
namespace {

class ParameterColumnBundleTest : public ParameterColumnTest {
protected:
    // The repository's own column of the parameter.
    ZDataParameterMeasurement* Column(const QUuid& parameter)
    {
        // The column has to be created before GetDataSource can find it. The cast gives null if
        // the source is missing or of another type, so callers assert on the result.
        repository->CreateDataParameterMeasurement(parameter);
        return dynamic_cast<ZDataParameterMeasurement*>(repository->GetDataSource(parameter));
    }
    static ZDataToken TokenOf(const ZDataParameterMeasurement& column, const QUuid& row)
    {
        // The row id, a run's or a trial's, takes the data set's place in the token; that is how
        // one row of the column is addressed.
        return ZDataToken(column.GetEUID(), row, column.GetDataSourceType(), -1);
    }
    static double ReadY(ZDataBundle2D& pair)
    {
        ZDataValue value;
        EXPECT_EQ(pair.GetYInput()->GetDependentValue(0, value), ZDataResultCode::NoError);
        // An absent value reads as -1.0, which none of the expected values equals, so it cannot
        // pass for a real reading.
        return value.IsPresent() ? value.GetStoredValue() : -1.0;
    }

    // The bundles are locals of the test bodies and so are destroyed before this owner.
    BundleTests::RecordingOwner owner;
};

TEST_F(ParameterColumnBundleTest, APairBindsARunOfARunParameterColumnAndFollowsItsValue)
{
    AddTrial(1);
    const QUuid first = AddRun(1, 1);
    AddRun(2, 1);
    const QUuid colour = AddRunParameter();
    m->SetRunParameterValueByRunNumber(1, colour, QStringLiteral("4.5"));
    // The second run holds a different number, so binding the wrong row would read 7 where 4.5 is
    // expected.
    m->SetRunParameterValueByRunNumber(2, colour, QStringLiteral("7"));
    ZDataParameterMeasurement* column = Column(colour);
    ASSERT_NE(column, nullptr);

    ZDataBundle2D pair(&owner);
    // Input 1 is the Y input, which the checks below go on to inspect.
    pair.SetInputSource(1, TokenOf(*column, first));
    ZDataInput& y = *pair.GetYInput();
    EXPECT_EQ(y.GetDataSource(), column);
    EXPECT_TRUE(y.GetPendingDataSetId().isNull()) << "the run binds at once";
    EXPECT_EQ(y.GetDataInfo(), column->GetDataSet(first)) << "the run's info describes the input";
    EXPECT_EQ(y.GetSampleCount(), 1u);
    EXPECT_DOUBLE_EQ(ReadY(pair), 4.5);

    // The source is not set again after this change, so the new value has to arrive through the
    // existing binding.
    m->SetRunParameterValueByRunNumber(1, colour, QStringLiteral("6.25"));
    EXPECT_DOUBLE_EQ(ReadY(pair), 6.25) << "the adapter asks the column at every read";
}

TEST_F(ParameterColumnBundleTest, APairBindsATrialOfATrialParameterColumn)
{
    const QUuid trial = AddTrial(1);
    AddRun(1, 1);
    const QUuid dose = AddTrialParameter();
    m->SetDataParameterValueByTrialNumber(1, dose, QStringLiteral("0.75"));
    ZDataParameterMeasurement* column = Column(dose);
    ASSERT_NE(column, nullptr);

    ZDataBundle2D pair(&owner);
    // Same path as for a run, but the token carries the trial's id, because the rows of this
    // column are trials.
    pair.SetInputSource(1, TokenOf(*column, trial));
    EXPECT_TRUE(pair.GetYInput()->GetPendingDataSetId().isNull());
    EXPECT_DOUBLE_EQ(ReadY(pair), 0.75);
}

TEST_F(ParameterColumnBundleTest, OnlyRowsTheStoreKnowsGetAnAdapter)
{
    AddTrial(1);
    const QUuid run = AddRun(1, 1);
    ZDataParameterMeasurement* runs = Column(AddRunParameter());
    ZDataParameterMeasurement* trials = Column(AddTrialParameter());
    ASSERT_NE(runs, nullptr);
    ASSERT_NE(trials, nullptr);

    // The caller owns the adapter it gets, so the unique_ptr frees one even when it comes back
    // against expectation.
    EXPECT_EQ(std::unique_ptr<ZDataAdapter>(runs->CreateDataSetAdapter(QUuid::createUuid())), nullptr);
    EXPECT_EQ(std::unique_ptr<ZDataAdapter>(trials->CreateDataSetAdapter(run)), nullptr)
        << "a run is no row of a trial column";
    // AllRunsDataSetID names no single run, yet it is accepted and yields an adapter on the
    // across-runs set.
    std::unique_ptr<ZDataAdapter> across(runs->CreateDataSetAdapter(AllRunsDataSetID));
    ASSERT_NE(across, nullptr);
    EXPECT_EQ(across->GetDataInfo(), runs->GetAcrossRunsDataSet()) << "the across set reads as a data set";
}

}  // namespace
}  // namespace TestSupport

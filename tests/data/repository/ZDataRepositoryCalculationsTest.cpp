/*
 * Covers how calculated columns come into being: through the repository's factories, through the
 * maker it registers with the calculator, and through a formula. The calculation and model range
 * factories return columns that are not yet registered, so the caller owns the result and a
 * look-up by id finds nothing until it is added. Video analysis differs, as its factory returns a
 * token for a column the repository already knows. The last test takes the whole path from formula
 * text to a registered column and on to its deletion.
 */
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZDataParameterCalculationMeasurement.h"
#include "data/calculated/ZModelRangeMeasurement.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/repository/RepositoryFixture.h"
#include "data/values/DataSourceTypes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

using RepositoryCalculationsTest = TestSupport::RepositoryTest;

TEST_F(RepositoryCalculationsTest, CalculatedColumnsAreNamedAndLeftForTheCallerToAdd)
{
    const QUuid given = QUuid::createUuid();
    struct Made {
        ZData::IDataMeasurement* column;
        const char* how;
    };
    // The checks below pick columns by position: 0 has the given id, 1 the null id and 2 a new
    // one.
    const Made made[] = {{repository->CreateCalculationMeasurementWithId(QStringLiteral("Given"), given), "given id"},
                         {repository->CreateCalculationMeasurementWithId(QStringLiteral("Null"), QUuid()), "null id"},
                         {repository->CreateCalculationMeasurement(QStringLiteral("New")), "new id"}};
    for (const Made& one : made) {
        ASSERT_NE(one.column, nullptr) << one.how;
        EXPECT_NE(dynamic_cast<ZCalculationMeasurement*>(one.column), nullptr) << one.how;
        EXPECT_EQ(one.column->GetDataSourceType(), ZDataSourceType::Calculation) << one.how;
    }
    EXPECT_EQ(made[0].column->GetEUID(), given);
    EXPECT_TRUE(made[1].column->GetEUID().isNull()) << "a null id is not replaced";
    EXPECT_FALSE(made[2].column->GetEUID().isNull());
    EXPECT_NE(made[2].column->GetEUID(), given);
    EXPECT_EQ(made[0].column->GetLongName(), QStringLiteral("Given"));
    EXPECT_EQ(made[2].column->GetLongName(), QStringLiteral("New"));

    EXPECT_EQ(repository->GetDataSource(given), nullptr) << "not registered by the factory";
    const int before = repository->GetDataSources().size();
    // Adding hands the column over to the repository, which is why just the other two are deleted
    // below.
    repository->AddDataSource(made[0].column);
    EXPECT_EQ(repository->GetDataSource(given), made[0].column);
    EXPECT_EQ(repository->GetDataSources().size(), before + 1);
    delete made[1].column;
    delete made[2].column;
}

TEST_F(RepositoryCalculationsTest, TheCalculatorMakesItsCalculatedColumnsHere)
{
    ZData::IDataSource* made =
        ZCalcParserLib::CreateSourceForExpression(QStringLiteral("y"), 0, nullptr, 0x80, false, false);
    ASSERT_NE(made, nullptr) << "the repository registered its maker when it was made";
    EXPECT_NE(dynamic_cast<ZCalculationMeasurement*>(made), nullptr);
    EXPECT_EQ(made->GetLongName(), QStringLiteral("y"));
    delete made;
    std::unique_ptr<ZData::IDataSource> range(ZDataRepository::MakeComputedSource(1005, QStringLiteral("x")));
    ASSERT_NE(dynamic_cast<ZModelRangeMeasurement*>(range.get()), nullptr);
    EXPECT_EQ(range->GetLongName(), QStringLiteral("x"));
    for (const int notMadeHere : {1000, 1002})
        EXPECT_EQ(ZDataRepository::MakeComputedSource(notMadeHere, QStringLiteral("z")), nullptr) << notMadeHere;
    for (const int parameterKind : {1016, 1017}) {
        std::unique_ptr<ZData::IDataSource> parameter(
            ZDataRepository::MakeComputedSource(parameterKind, QStringLiteral("p")));
        ASSERT_NE(dynamic_cast<ZDataParameterCalculationMeasurement*>(parameter.get()), nullptr) << parameterKind;
        // For parameter columns the kind passed in is the data source type itself, so 1016 has to
        // come back as 1016.
        EXPECT_EQ(parameter->GetDataSourceType(), parameterKind);
        EXPECT_EQ(parameter->GetLongName(), QStringLiteral("p"));
        EXPECT_FALSE(parameter->GetEUID().isNull());
    }
}

// Columns made while a recorded run is replayed start replaying it before
// they are returned or registered.
TEST_F(RepositoryCalculationsTest, ColumnsMadeDuringAReplayJoinIt)
{
    // Records an empty run first to have something to replay; its id is read before the stop,
    // while the run is surely the current one.
    repository->StartRecording(1, 3, QString(), 1, 0.0, false, DBL_MAX);
    const QUuid run = repository->GetCurrentRunId();
    repository->StopRecording();
    repository->StartReplay(3);
    // The replay must really be running, otherwise the checks on the columns below would prove
    // nothing.
    ASSERT_EQ(repository->GetDataMode(), 4);

    std::unique_ptr<ZData::IDataMeasurement> withId(
        repository->CreateCalculationMeasurementWithId(QStringLiteral("a"), QUuid::createUuid()));
    std::unique_ptr<ZData::IDataMeasurement> ofType(
        repository->CreateCalculationMeasurementOfType(QStringLiteral("b"), 1007, QUuid()));
    // This factory returns a token and has already registered the column, so the column is fetched
    // from the repository and is not owned by the test.
    const ZDataToken analysis =
        repository->CreateVideoAnalysisMeasurement(1, QStringLiteral("v"), QStringLiteral("ball"), 1, nullptr, nullptr);
    const struct {
        ZData::IDataSource* column;
        const char* how;
    } made[] = {{withId.get(), "with id"},
                {ofType.get(), "of type"},
                {repository->GetDataSource(analysis.GetEUID()), "video analysis"}};
    for (const auto& one : made) {
        auto* column = dynamic_cast<ZDataMeasurement*>(one.column);
        ASSERT_NE(column, nullptr) << one.how;
        // The column must point at the replayed run and at the repository's own replay control,
        // not merely at some replay.
        EXPECT_EQ(column->GetReplayDataSetID(), run) << one.how;
        EXPECT_EQ(column->GetReplayTimer(), repository->GetReplayControl()) << one.how;
    }
    repository->StopReplay();
}

TEST_F(RepositoryCalculationsTest, AModelRangeMadeWithStepsHasItsRangeAndIsLeftForTheCallerToAdd)
{
    std::unique_ptr<ZData::IDataMeasurement> made(repository->CreateModelRangeMeasurement(QStringLiteral("x"), 0.0, 10.0, 5));
    auto* range = dynamic_cast<ZModelRangeMeasurement*>(made.get());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetLongName(), QStringLiteral("x"));
    EXPECT_FALSE(range->GetEUID().isNull());
    EXPECT_EQ(repository->GetDataSource(range->GetEUID()), nullptr);
    ZDataSet* dataSet = range->GetDataSetByID(range->GetRangeDataSetID());
    ASSERT_NE(dataSet, nullptr);
    // Five steps between 0 and 10 have six end points, so one sample more than the number of steps
    // is expected.
    EXPECT_EQ(dataSet->GetSampleCount(), 6u);
    std::unique_ptr<ZData::IDataMeasurement> plain(repository->CreateModelRangeMeasurement(QStringLiteral("y"), 0.0, 10.0, 0));
    // With zero steps there is no range to fill, and the column comes without a data set.
    EXPECT_EQ(plain->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
}

TEST_F(RepositoryCalculationsTest, CalculationsOfATypeAreMadeByKindWithTheGivenOrANewId)
{
    const QUuid given = QUuid::createUuid();
    const struct {
        int type;
        QUuid id;
        bool parameterKind;
    } cases[] = {{ZDataSourceType::Calculation, given, false},
                 {ZDataSourceType::Calculation, QUuid(), false},
                 {ZDataSourceType::RunParameterCalculation, given, true},
                 {ZDataSourceType::TrialParameterCalculation, QUuid(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<ZData::IDataMeasurement> made(
            repository->CreateCalculationMeasurementOfType(QStringLiteral("Rate"), c.type, c.id));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetDataSourceType(), c.type);
        EXPECT_EQ(made->GetLongName(), QStringLiteral("Rate"));
        EXPECT_EQ(dynamic_cast<ZDataParameterCalculationMeasurement*>(made.get()) != nullptr, c.parameterKind);
        EXPECT_NE(dynamic_cast<ZCalculationMeasurement*>(made.get()), nullptr);
        // Unlike CreateCalculationMeasurementWithId, which keeps a null id as it is, this factory
        // replaces it. Code that moves from one to the other has to allow for that.
        if (c.id.isNull())
            EXPECT_FALSE(made->GetEUID().isNull()) << "a null id takes a new one";
        else
            EXPECT_EQ(made->GetEUID(), c.id);
        EXPECT_EQ(repository->GetDataSource(made->GetEUID()), nullptr) << "left for the caller to add";
    }
    // Model ranges come from CreateModelRangeMeasurement; here their type gives null like the
    // other three, even with a valid id.
    for (const int other : {int(ZDataSourceType::ModelRange), 1014, 1000, 0})
        EXPECT_EQ(repository->CreateCalculationMeasurementOfType(QStringLiteral("x"), other, given), nullptr) << other;
}

TEST_F(RepositoryCalculationsTest, AByTrialCalculationsAcrossTrialsAggregateTakesTheLocalisableName)
{
    std::unique_ptr<ZData::IDataMeasurement> before(repository->CreateCalculationMeasurementOfType(
        QStringLiteral("Dose"), ZDataSourceType::TrialParameterCalculation, QUuid()));
    auto* first = dynamic_cast<ZDataParameterCalculationMeasurement*>(before.get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetSecondAggregate(), nullptr);
    EXPECT_EQ(first->GetSecondAggregate()->GetName(), QStringLiteral("!All Trials!"));

    // The name is taken when a column is made, so it has to be set before the columns that should
    // show it.
    repository->SetSecondAggregateName(QStringLiteral("Alle Versuche"));
    std::unique_ptr<ZData::IDataMeasurement> after(repository->CreateCalculationMeasurementOfType(
        QStringLiteral("Dose"), ZDataSourceType::TrialParameterCalculation, QUuid()));
    auto* second = dynamic_cast<ZDataParameterCalculationMeasurement*>(after.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSecondAggregate()->GetName(), QStringLiteral("Alle Versuche"));
    EXPECT_EQ(first->GetSecondAggregate()->GetName(), QStringLiteral("!All Trials!"))
        << "what was named before keeps its name";
}

// The expression fixture with the repository's own maker instead of its
// recording columns.
class RealCalculatedTargetTest : public CalculatorTest::ExpressionTest {
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        // This must come after the base SetUp, or the fixture's recording maker would stay in
        // place.
        ZCalcParserLib::SetComputedSourceMaker(&ZDataRepository::MakeComputedSource);
    }
};

TEST_F(RealCalculatedTargetTest, AFormulaReadingAColumnGetsARealCalculatedColumnThatGoesWithIt)
{
    std::unique_ptr<ZCalcScopedExpression> scoped = ScopedWithTarget("y = [Voltage] * 2", true);
    ASSERT_TRUE(scoped);
    // The formula is owned by scoped and the column by the repository. The target id ties the two
    // together and is saved here, because the expression is gone when the id is needed again.
    const QUuid target = scoped->GetExpression()->GetTargetId();
    auto* column = dynamic_cast<ZCalculationMeasurement*>(repository->GetDataSource(target));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetDataSourceType(), ZDataSourceType::Calculation);
    EXPECT_EQ(column->GetLongName(), QStringLiteral("y"));
    EXPECT_EQ(column->GetExpression(), scoped.get());

    // Destroying the formula moves its target column from the live look-up to the deleted ones,
    // with no call to DeleteDataSource in this test.
    scoped.reset();
    EXPECT_EQ(repository->GetDataSource(target), nullptr);
    auto* deleted = dynamic_cast<ZCalculationMeasurement*>(repository->GetDeletedDataSource(target));
    ASSERT_NE(deleted, nullptr) << "kept for undo";
    // A deleted column that still held the formula would point at a destroyed object, since scoped
    // is already reset.
    EXPECT_EQ(deleted->GetExpression(), nullptr) << "the formula was detached before it went";
}

}  // namespace

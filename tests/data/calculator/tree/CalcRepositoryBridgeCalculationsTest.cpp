/*
 * Checks how the bridge functions attach, bind, recalculate and create computed columns in a real
 * repository. Recording columns log each request as text or a counter, so the tests can tell which
 * request reached which kind of column and with which options. The fixture adds its columns before
 * a test and detaches their formulas afterwards. A separate parameterized suite maps a formula's
 * kind, flags and measurement mark to the type of the column made for it.
 */
#include <gtest/gtest.h>

#include "data/calculated/ICommonCalculationSource.h"
#include "data/calculator/expressions/NeutralCalculationExpression.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/RecordingCalculatedColumns.h"
#include "data/measurements/single/ZImmediateCalculation.h"
#include "data/repository/RepositoryFixture.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"

namespace CalculatorTest {
namespace {

using namespace ZCalcParserLib;

// A formula whose answer to IsCalculable is fixed when it is built, so a test can pick the branch
// BindExpression takes.
class CalculableFormula final : public TestSupport::NeutralCalculationExpression {
public:
    explicit CalculableFormula(bool calculable) : m_calculable(calculable) {}
    bool IsCalculable() const override { return m_calculable; }

private:
    bool m_calculable;
};

// The real repository holding one column of each computed kind that records
// what the bridge asks of it, and a sensor column.
class BridgeCalculationsTest : public TestSupport::RepositoryTest {
protected:
    // The base set-up runs first because adding columns needs its repository.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        calculation = Add<RecordingCalculation>();
        range = Add<RecordingModelRange>();
        immediate = Add<ZImmediateCalculation>(QUuid::createUuid());
        sensor = AddOfType(ZDataSourceType::SensorMeasurement, QStringLiteral("Voltage"));
    }
    void TearDown() override
    {
        // The columns must not point at the test's formula once it is gone.
        for (const QUuid& euid : {calculation->GetEUID(), range->GetEUID(), immediate->GetEUID()})
            if (auto* computed = dynamic_cast<ZData::ICommonCalculationSource*>(GetSource(euid)))
                computed->SetExpression(nullptr, false, false);
        // This comes last because the loop above still looks the columns up in the repository.
        RepositoryTest::TearDown();
    }
    // Gives null both for a source that is not computed and for a computed one without a formula.
    // A null source gives null too, since dynamic_cast passes null through.
    static ZCalculationSupport::ICalculationExpression* ExpressionOf(ZData::IDataSource* source)
    {
        auto* computed = dynamic_cast<ZData::ICommonCalculationSource*>(source);
        return computed ? computed->GetExpression() : nullptr;
    }

    // A member rather than a local of the test, so it still exists when TearDown detaches it.
    CalculableFormula formula{true};
    RecordingCalculation* calculation = nullptr;
    RecordingModelRange* range = nullptr;
    ZImmediateCalculation* immediate = nullptr;
    TestSupport::TestColumn* sensor = nullptr;
};

TEST_F(BridgeCalculationsTest, AttachingKeepsCalculatedValuesAndRestartsOnlyWhenAsked)
{
    // A successful attach returns the column's own interface, so the caller gets the source
    // without a second lookup.
    EXPECT_EQ(AttachExpression(calculation->GetEUID(), &formula, false), calculation->GetDataSourceInterface());
    EXPECT_TRUE(calculation->recalculations.empty());
    EXPECT_EQ(AttachExpression(calculation->GetEUID(), &formula, true), calculation->GetDataSourceInterface());
    // Both attaches log the same text, so the restart argument has no effect on how the formula is
    // set. The first digit tells whether values are rebuilt and the second whether edits are kept.
    EXPECT_EQ(calculation->calls, QStringList({"set 01", "set 01"})) << "values kept, edits kept";
    // There is one entry for two attaches: the first, with false, asked for no recalculation.
    EXPECT_EQ(calculation->recalculations, std::vector<bool>{true});
}

TEST_F(BridgeCalculationsTest, AttachingRebuildsRangesAndImmediateCalculationsWithoutRestarting)
{
    EXPECT_EQ(AttachExpression(range->GetEUID(), &formula, true), range->GetDataSourceInterface());
    // The first digit is 1 here where the calculated column got 0, so a range is rebuilt as part
    // of being given its formula.
    EXPECT_EQ(range->calls, QStringList({"set 11"}));
    EXPECT_EQ(AttachExpression(immediate->GetEUID(), &formula, true), immediate->GetDataSourceInterface());
    EXPECT_EQ(ExpressionOf(immediate->GetDataSourceInterface()), &formula);
    // A sensor column takes no formula and an unknown id has no column; both are answered with
    // null.
    EXPECT_EQ(AttachExpression(sensor->GetEUID(), &formula, true), nullptr);
    EXPECT_EQ(AttachExpression(QUuid::createUuid(), &formula, true), nullptr);
}

TEST_F(BridgeCalculationsTest, DataParameterCalculationsKeepTheirValuesWhenAttached)
{
    // Type 1016 is made from expression kind 9 and the other type from kind 10. The last argument
    // is true, so the column is already in the repository when AttachExpression looks it up by id.
    for (int type : {ZDataSourceType::RunParameterCalculation, ZDataSourceType::TrialParameterCalculation}) {
        ZData::IDataSource* column =
            CreateSourceForExpression(QStringLiteral("P%1").arg(type), type == 1016 ? 9 : 10, nullptr, 0x80, false, true);
        ASSERT_NE(column, nullptr) << type;
        EXPECT_EQ(column->GetDataSourceType(), type);
        EXPECT_EQ(AttachExpression(column->GetEUID(), &formula, true), column);
        EXPECT_EQ(ExpressionOf(column), &formula);
        // TearDown knows only the fixture's three computed columns, so a column made in this loop
        // has to let go of the formula here.
        dynamic_cast<ZData::ICommonCalculationSource*>(column)->SetExpression(nullptr, false, false);
    }
}

TEST_F(BridgeCalculationsTest, RecalculatingAndApplyingRangesReachOnlyTheirKind)
{
    EXPECT_TRUE(RecalculateSource(calculation->GetEUID()));
    // A plain recalculation is recorded as false, while attaching with a restart is recorded as
    // true.
    EXPECT_EQ(calculation->recalculations, std::vector<bool>{false});
    EXPECT_FALSE(RecalculateSource(range->GetEUID()));
    EXPECT_FALSE(RecalculateSource(sensor->GetEUID()));
    EXPECT_FALSE(RecalculateSource(QUuid()));

    // The count is compared with its value before the call, so it does not matter whether setting
    // up the column already applied the range.
    const int before = range->rangesApplied;
    EXPECT_TRUE(ApplyRangeOf(range->GetEUID()));
    EXPECT_EQ(range->rangesApplied, before + 1);
    EXPECT_FALSE(ApplyRangeOf(calculation->GetEUID()));
    EXPECT_FALSE(ApplyRangeOf(immediate->GetEUID()));

    EXPECT_TRUE(StopCalculationOf(calculation->GetEUID()));
    EXPECT_EQ(calculation->stops, 1);
    EXPECT_FALSE(StopCalculationOf(range->GetEUID()));
    // The one entry is from RecalculateSource above; neither applying a range nor stopping added
    // another.
    EXPECT_EQ(calculation->recalculations.size(), 1u) << "nothing else asked the column to recompute";
}

TEST_F(BridgeCalculationsTest, OnlyACalculatedColumnIsAskedToDescribeItsFirstBundle)
{
    QString text = QStringLiteral("kept\n");
    // True means that the column was asked, not that text was added: the string comes back
    // unchanged.
    EXPECT_TRUE(PassValueToCalculation(text, calculation->GetEUID()));
    EXPECT_EQ(calculation->dumps, 1);
    EXPECT_EQ(text, QStringLiteral("kept\n")) << "a column without outputs has no bundle to describe";
    EXPECT_FALSE(PassValueToCalculation(text, range->GetEUID()));
    EXPECT_FALSE(PassValueToCalculation(text, sensor->GetEUID()));
    EXPECT_FALSE(PassValueToCalculation(text, QUuid::createUuid()));
    // Still 1, so none of the three refused calls reached the calculated column.
    EXPECT_EQ(calculation->dumps, 1);
}

TEST_F(BridgeCalculationsTest, BindingHidesAColumnWhoseFormulaCannotBeComputed)
{
    CalculableFormula notCalculable(false);
    BindExpression(calculation->GetDataSourceInterface(), &formula);
    EXPECT_TRUE(calculation->IsVisible());
    // Binding sets the digits the other way round from attaching a calculated column, which logs
    // "set 01".
    EXPECT_EQ(calculation->calls, QStringList({"set 10"})) << "rebuilt, edits not kept";
    BindExpression(range->GetDataSourceInterface(), &notCalculable);
    EXPECT_FALSE(range->IsVisible());
    BindExpression(immediate->GetDataSourceInterface(), nullptr);
    EXPECT_TRUE(immediate->IsVisible()) << "detaching hides nothing";
    // A null source has nothing to check afterwards; the call just has to return.
    BindExpression(nullptr, &notCalculable);
}

// The first three fields are passed to CreateSourceForExpression, and the last is the column type
// it must choose.
struct ComputedKindCase {
    int expressionKind;
    quint32 flags;
    bool measurement;
    int type;
};

class MakesTheColumnOfTheFormulasKind : public TestSupport::RepositoryTest,
                                        public ::testing::WithParamInterface<ComputedKindCase> {};

// Creation and adding are two steps here: with false as the last argument the new column cannot be
// found by its id until AddSourceForExpression puts it in the repository.
TEST_P(MakesTheColumnOfTheFormulasKind, ByKindAndFlags)
{
    const ComputedKindCase& c = GetParam();
    ZData::IDataSource* source = CreateSourceForExpression(QStringLiteral("made"), c.expressionKind, nullptr, c.flags,
                                                           c.measurement, false);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetDataSourceType(), c.type);
    EXPECT_EQ(source->GetLongName(), QStringLiteral("made"));
    EXPECT_EQ(GetSource(source->GetEUID()), nullptr) << "not added";
    AddSourceForExpression(source, nullptr);
    EXPECT_EQ(GetSource(source->GetEUID()), source);
}

// Kind 6 shows the order of the flags: 0x82 holds both 0x80 and 0x02 and gives 1007, while 0x02
// alone gives 1005, so 0x80 wins. Kinds 9, 10 and 2 come with no flags but with the measurement
// mark, and still get a computed type.
INSTANTIATE_TEST_SUITE_P(CalcRepositoryBridge, MakesTheColumnOfTheFormulasKind,
                         ::testing::Values(ComputedKindCase{7, 0x80, false, 1016}, ComputedKindCase{9, 0, true, 1016},
                                           ComputedKindCase{8, 0x80, false, 1017}, ComputedKindCase{10, 0, true, 1017},
                                           ComputedKindCase{5, 0x80, false, 1007}, ComputedKindCase{2, 0, true, 1007},
                                           ComputedKindCase{6, 0x82, false, 1007}, ComputedKindCase{6, 0x02, false, 1005},
                                           ComputedKindCase{4, 0, false, 101}));

}  // namespace
}  // namespace CalculatorTest

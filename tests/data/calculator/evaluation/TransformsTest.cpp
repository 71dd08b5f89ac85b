/*
 * Runs transform formulas through a FormulaRig and compares the status and point of each row with
 * worked figures. A test parses a formula, binds its names to columns, binds the transform calls
 * and then evaluates rows, mostly in order from row 0 because many transforms carry state from row
 * to row. Tables cover the results and which calls become transforms. Single tests look at the
 * binding behind a call, which keeps a prototype and one instance per run, and at restarts, reads,
 * precision and pending values. The last test drives the point history directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include "data/calculator/evaluation/FormulaRig.h"
#include "data/calculator/evaluation/PointHistory.h"
#include "data/calculator/evaluation/ZCalcFunctionBaseTransform.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/TransformBinding.h"

namespace TransformsTests {

namespace {

using CalculatorTest::Column;
using CalculatorTest::FormulaRig;
using CalculatorTest::Ramp;

// One expected row: the status and, for rows that yield a point, x and y
// (nullopt y: an empty value).
struct Expected {
    // Compared for every row, whereas x and y count only with Ok or SingleValue.
    int status;
    double x = 0.0;
    std::optional<double> y = std::nullopt;
};

// A formula with its columns; x serves both as the independent variable and as the data name t.
// The length of rows sets how many rows are evaluated.
struct TransformCase {
    const char* text;
    QVector<ZDataValue> x;
    QVector<ZDataValue> y;
    std::vector<Expected> rows;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TransformCase; a failing case is then named by its formula.
void PrintTo(const TransformCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class TransformFormula : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformFormula, YieldsThePointsOfEachRow)
{
    const TransformCase& c = GetParam();
    FormulaRig rig(c.text);
    ASSERT_TRUE(rig.Parsed());
    rig.BindIndependent(c.x);
    rig.Bind("y", c.y);
    // Bound for every case, though only formulas such as derivative and integral name it.
    rig.Bind("t", c.x);
    // A count of 0 would mean that the call stayed an ordinary function call.
    ASSERT_EQ(rig.BindCalls(), 1);
    for (std::size_t row = 0; row < c.rows.size(); ++row) {
        const EvaluationResult result = rig.Row(static_cast<int>(row));
        const Expected& expected = c.rows[row];
        ASSERT_EQ(result.status, expected.status) << "row " << row;
        // A row without a point has nothing more to compare.
        if (expected.status != Ok && expected.status != SingleValue)
            continue;
        EXPECT_DOUBLE_EQ(result.independentValue.GetStoredValue(), expected.x) << "row " << row;
        // Presence is asserted first, so that an expected empty value is not compared as a number.
        ASSERT_EQ(result.value.IsPresent(), expected.y.has_value()) << "row " << row;
        if (expected.y) {
            EXPECT_NEAR(result.value.GetStoredValue(), *expected.y, 1e-12) << "row " << row;
        }
    }
}

// A row that gives no point, in contrast to {Ok, x}, which gives a point whose y is empty.
const Expected kNone{NoValue};

// The plain and the single forms treat an empty value differently. In avg(y) it empties its own
// row and the later ones, while singleAvg skips it and reaches (1 + 2 + 4) / 3 at row 3. In the
// same way count(y) counts the empty row and gives 1, 2, 3, where singleCount gives 1, 1, 2. The
// deviation divides by one less than the number of values: 2, 4, 4 have squared deviations of 8/3
// in total, halved to 4/3. A single value gives 0.
INSTANTIATE_TEST_SUITE_P(
    Statistics, TransformFormula,
    ::testing::Values(
        TransformCase{"avg(y)", Ramp(4), Column({1, 2, std::nullopt, 4}),
                      {{Ok, 0, 1.0}, {Ok, 1, 1.5}, {Ok, 2}, {Ok, 3}}},
        TransformCase{"singleAvg(y)", Ramp(4), Column({1, 2, std::nullopt, 4}),
                      {{SingleValue, 0, 1.0}, {SingleValue, 1, 1.5}, {SingleValue, 2, 1.5},
                       {SingleValue, 3, 7.0 / 3.0}}},
        // The minimum stays empty until the first usable value.
        TransformCase{"min(y)", Ramp(3), Column({std::nullopt, 5, 3}), {{Ok, 0}, {Ok, 1, 5.0}, {Ok, 2, 3.0}}},
        TransformCase{"singleMin(y)", Ramp(3), Column({std::nullopt, 5, 3}),
                      {{SingleValue, 0}, {SingleValue, 1, 5.0}, {SingleValue, 2, 3.0}}},
        TransformCase{"max(y)", Ramp(3), Column({2, 5, 3}), {{Ok, 0, 2.0}, {Ok, 1, 5.0}, {Ok, 2, 5.0}}},
        TransformCase{"sum(y)", Ramp(3), Column({2, 5, 3}), {{Ok, 0, 2.0}, {Ok, 1, 7.0}, {Ok, 2, 10.0}}},
        TransformCase{"count(y)", Ramp(3), Column({1, std::nullopt, 3}), {{Ok, 0, 1.0}, {Ok, 1, 2.0}, {Ok, 2, 3.0}}},
        TransformCase{"singleCount(y)", Ramp(3), Column({1, std::nullopt, 3}),
                      {{SingleValue, 0, 1.0}, {SingleValue, 1, 1.0}, {SingleValue, 2, 2.0}}},
        // sqrt(32 / 7) by hand: mean 5, squared deviations 9+1+1+1+0+0+4+16.
        TransformCase{"stddev(y)", Ramp(8), Column({2, 4, 4, 4, 5, 5, 7, 9}),
                      {{Ok, 0, 0.0}, {Ok, 1, std::sqrt(2.0)}, {Ok, 2, std::sqrt(4.0 / 3.0)}, {Ok, 3, 1.0},
                       {Ok, 4, std::sqrt(1.2)}, {Ok, 5, std::sqrt(1.2)}, {Ok, 6, std::sqrt(16.0 / 7.0)},
                       {Ok, 7, 2.138089935299395}}},
        TransformCase{"stddev(y)", Ramp(3), Column({2, std::nullopt, 4}), {{Ok, 0, 0.0}, {Ok, 1}, {Ok, 2}}},
        TransformCase{"first(y)", Ramp(3), Column({4, 5, 6}), {{Ok, 0, 4.0}, {Ok, 1, 4.0}, {Ok, 2, 4.0}}}));

// The change filter measures from the last value it let through: 1.6 passes as 0.6 away from 1,
// though it is only 0.4 from the row before. With a threshold of 0 a repeated value is still held
// back. limit moves values to the nearer bound, filter leaves such rows without a point.
// timefilter moves x so that 5 becomes 0 and accepts an x a hair below 5; timeAtValue likewise
// accepts 2.500001 for 2.5. valueAt and timeAt count rows from 1, so 3 means the row with x = 12.
INSTANTIATE_TEST_SUITE_P(
    Filters, TransformFormula,
    ::testing::Values(
        TransformCase{"chgfilter(0.5, y)", Ramp(5), Column({1, 1.2, 1.6, 1.7, 2.2}),
                      {{Ok, 0, 1.0}, kNone, {Ok, 2, 1.6}, kNone, {Ok, 4, 2.2}}},
        TransformCase{"chgfilter(0, y)", Ramp(3), Column({1, 1.000001, 1.000001}),
                      {{Ok, 0, 1.0}, {Ok, 1, 1.000001}, kNone}},
        // Half the peak-to-peak amplitude of the rows since the last point.
        TransformCase{"peakamp(2, y)", Ramp(5), Column({1, 3, 2, 7, 5}),
                      {kNone, kNone, {Ok, 2, 1.0}, kNone, {Ok, 4, 1.0}}},
        TransformCase{"limit(0, 10, y)", Ramp(3), Column({12, -3, 5}), {{Ok, 0, 10.0}, {Ok, 1, 0.0}, {Ok, 2, 5.0}}},
        TransformCase{"filter(0, 10, y)", Ramp(3), Column({12, -3, 5}), {kNone, kNone, {Ok, 2, 5.0}}},
        TransformCase{"timefilter(5, y)", Column({4, 4.9999999999, 7}), Column({1, 2, 3}),
                      {kNone, {Ok, 4.9999999999 - 5.0, 2.0}, {Ok, 2.0, 3.0}}},
        TransformCase{"inrange(1, 2, y)", Ramp(3), Column({1.0000000001, 2.1, 0.5}),
                      {{Ok, 0, 1.0}, {Ok, 1, 0.0}, {Ok, 2, 0.0}}},
        TransformCase{"timeof(y)", Column({3, 4}), Column({1, 2}), {{Ok, 3, 3.0}, {Ok, 4, 4.0}}},
        TransformCase{"timeAtValue(y, 2.5)", Ramp(3), Column({1, 2.500001, 3}), {kNone, {Ok, 1, 1.0}, kNone}},
        TransformCase{"valueAt(3, y)", Ramp(4, 10), Column({1, 2, 3, 4}), {kNone, kNone, {Ok, 12, 3.0}, kNone}},
        TransformCase{"timeAt(3, y)", Ramp(4, 10), Column({1, 2, 3, 4}), {kNone, kNone, {Ok, 12, 12.0}, kNone}},
        TransformCase{"finalValue(y)", Ramp(4), Column({5, 6, 7, 8}),
                      {{SingleValue, 0, 5.0}, {SingleValue, 1, 6.0}, {SingleValue, 2, 7.0}, {SingleValue, 3, 8.0}}}));

// A point can lie at an earlier x than the row that yields it: derivative answers at row 4 for x =
// 2, and avgfilter(3, y) at row 2 for x = 1, the mean of its block. previous and diff keep the x
// of the current row; diff(2, y) at row 3 is 16 - 4 = 12. Rows that come before enough history has
// gathered give no point, and avgfilter starts a new block after each point.
INSTANTIATE_TEST_SUITE_P(
    Histories, TransformFormula,
    ::testing::Values(
        // Averaging: mean of y at t 2, 3, 4 minus the mean at t 0, 1, 2, over
        // twice the mean spacing: (29/3 - 5/3) / 2 = 4, at the window's middle.
        TransformCase{"derivative(5, y, t)", Ramp(6), Column({0, 1, 4, 9, 16, 25}),
                      {kNone, kNone, kNone, kNone, {Ok, 2.0, 4.0}, {Ok, 3.0, 6.0}}},
        TransformCase{"integral(y, t)", Ramp(3), Column({1, 1, 1}), {kNone, {Ok, 0.5, 1.0}, {Ok, 1.5, 2.0}}},
        TransformCase{"previous(1, y)", Ramp(3), Column({1, 4, 9}), {kNone, {Ok, 1, 1.0}, {Ok, 2, 4.0}}},
        TransformCase{"diff(2, y)", Ramp(4), Column({1, 4, 9, 16}), {kNone, kNone, {Ok, 2, 8.0}, {Ok, 3, 12.0}}},
        TransformCase{"avgfilter(3, y)", Ramp(6), Column({1, 2, 6, 4, 5, 9}),
                      {kNone, kNone, {Ok, 1, 3.0}, kNone, kNone, {Ok, 4, 6.0}}},
        // Truncated to blocks of 3.
        TransformCase{"avgfilter(3.9, y)", Ramp(3), Column({1, 2, 6}), {kNone, kNone, {Ok, 1, 3.0}}}));

TEST(Transforms, IntegralTakesItsXFromItsSecondArgument)
{
    FormulaRig rig("integral(y, t)");
    rig.Bind("y", Column({1, 3, 5}));
    // The steps of 2 and 1 differ from the even steps of the row numbers. Taking x from the rows
    // would give 2 instead of 4 at row 1.
    rig.Bind("t", Column({0, 2, 3}));
    ASSERT_EQ(rig.BindCalls(), 1);
    const auto rows = rig.Rows(3);
    // Trapezoids: 2 * (1 + 3) / 2 = 4, then 1 * (3 + 5) / 2 = 4 more; x at
    // the middle of the rows' independent values 1, 2, 3.
    EXPECT_EQ(rows[0].status, NoValue);
    EXPECT_DOUBLE_EQ(rows[1].value.GetStoredValue(), 4.0);
    EXPECT_DOUBLE_EQ(rows[1].independentValue.GetStoredValue(), 1.5);
    EXPECT_DOUBLE_EQ(rows[2].value.GetStoredValue(), 8.0);
}

TEST(Transforms, SequentialKindsRefuseRowsOutOfOrderAndOfferARestart)
{
    FormulaRig rig("min(y)");
    rig.Bind("y", Column({5, 3, 4}));
    ASSERT_EQ(rig.BindCalls(), 1);
    const QUuid run = QUuid::createUuid();
    // Leaves this run's minimum waiting for row 3.
    rig.Rows(3, run);
    EXPECT_EQ(rig.Row(1, run).status, OutOfSequence);
    TransformBinding* binding = rig.Root()->left.binding;
    int restart = -1;
    // Going back to row 1 means feeding the run again from row 0, since the minimum depends on all
    // rows before.
    EXPECT_TRUE(binding->GetRestartRow(run, 1, restart));
    EXPECT_EQ(restart, 0);
    // Row 3 is the one the run expects next, so there is nothing to restart.
    EXPECT_FALSE(binding->GetRestartRow(run, 3, restart));
    // The earlier minimum of 3 must be gone.
    EXPECT_DOUBLE_EQ(rig.Row(0, run).value.GetStoredValue(), 5.0) << "row 0 restarts the minimum";
}

TEST(Transforms, FirstRestartsOnlyAtRowZero)
{
    FormulaRig rig("first(y)");
    rig.Bind("y", Column({5, 3}));
    ASSERT_EQ(rig.BindCalls(), 1);
    int restart = -1;
    // No row has been evaluated yet: row 0 is offered as a start, row 5 is not.
    EXPECT_TRUE(rig.Root()->left.binding->GetRestartRow(QUuid(), 0, restart));
    EXPECT_FALSE(rig.Root()->left.binding->GetRestartRow(QUuid(), 5, restart));
}

// min(y) over three rows, bound, and two runs.
class TransformRuns : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests may use binding
    // without checking it.
    void SetUp() override
    {
        rig.Bind("y", Column({5, 3, 4}));
        ASSERT_EQ(rig.BindCalls(), 1);
        binding = rig.Root()->left.binding;
    }

    FormulaRig rig{"min(y)"};
    // Points into the tree of rig and is valid only as long as rig is.
    TransformBinding* binding = nullptr;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
};

TEST_F(TransformRuns, KeepTheirOwnStateAndTheNullRunUsesThePrototype)
{
    // The null id selects the prototype itself; each other id gets an instance of its own.
    EXPECT_EQ(binding->SelectInstance(QUuid()), binding->transform);
    EXPECT_NE(binding->SelectInstance(a), binding->transform);
    EXPECT_NE(binding->SelectInstance(a), binding->SelectInstance(b));
    // The two runs are interleaved on purpose. With shared state, row 0 of b would restart the
    // minimum of a, and row 2 of a would then be out of sequence.
    rig.Row(0, a);
    rig.Row(1, a);
    rig.Row(0, b);
    EXPECT_DOUBLE_EQ(rig.Row(2, a).value.GetStoredValue(), 3.0);
    EXPECT_DOUBLE_EQ(rig.Row(1, b).value.GetStoredValue(), 3.0);
    EXPECT_EQ(rig.Row(2, b).status, Ok) << "b is at its own next row";
    binding->ReleaseInstances();
    EXPECT_TRUE(binding->instances.isEmpty());
}

// The binding remembers the instance it last selected: what it remembers
// never outlives the instances or the prototype it names.
TEST_F(TransformRuns, ARememberedInstanceGoesWithTheInstancesAndThePrototype)
{
    ZCalcFunctionBaseTransform* ofA = binding->SelectInstance(a);
    ZCalcFunctionBaseTransform* ofB = binding->SelectInstance(b);
    // Going back and forth between a and b must give the same two instances, whichever was
    // selected last; a stale memory would hand one run the state of the other.
    EXPECT_EQ(binding->SelectInstance(a), ofA);
    EXPECT_EQ(binding->SelectInstance(b), ofB);
    EXPECT_EQ(binding->SelectInstance(QUuid()), binding->transform);
    EXPECT_EQ(binding->SelectInstance(b), ofB);

    // Moves run a on to row 2, so that a surviving old instance would accept that row further
    // down.
    EXPECT_EQ(rig.Row(0, a).status, Ok);
    EXPECT_EQ(rig.Row(1, a).status, Ok);
    binding->ReleaseInstances();
    ZCalcFunctionBaseTransform* fresh = binding->SelectInstance(a);
    ASSERT_EQ(binding->instances.size(), 1);
    // Compared with the map and not with ofA, because a new instance may be given the address of
    // the released one.
    EXPECT_EQ(fresh, binding->instances.value(a));
    EXPECT_EQ(rig.Row(2, a).status, OutOfSequence) << "a fresh instance starts at row 0";

    // Builds the same function again from the arguments under the call's right child, which
    // replaces the prototype while the binding may still remember the old one.
    ASTNodeList arguments;
    CollectArguments(rig.Root()->right.node, arguments);
    ASSERT_TRUE(binding->BuildTransform(binding->transform->FunctionId(), arguments));
    EXPECT_EQ(binding->SelectInstance(QUuid()), binding->transform) << "the new prototype";
}

TEST(Transforms, ATransformWithoutAPointEmptiesTheWholeRow)
{
    FormulaRig rig("2 * avgfilter(2, y) + 1");
    rig.Bind("y", Column({1, 3}));
    ASSERT_EQ(rig.BindCalls(), 1);
    // The block of two is not full yet. The missing point is not taken as 0, which would have made
    // the row 1.
    EXPECT_EQ(rig.Row(0).status, NoValue);
    const EvaluationResult second = rig.Row(1);
    EXPECT_EQ(second.status, Ok);
    // The block's mean is 2, so the row gives 2 * 2 + 1 = 5, and it takes its x from the
    // transform's point.
    EXPECT_DOUBLE_EQ(second.value.GetStoredValue(), 5.0);
    EXPECT_DOUBLE_EQ(second.independentValue.GetStoredValue(), 1.5) << "rows counted from 1: x 1 and 2";
}

struct FactoryCase {
    const char* text;
    bool bound;
};

class TransformFactory : public ::testing::TestWithParam<FactoryCase> {};

// A call that cannot become a transform is left in the tree as the function call it was.
TEST_P(TransformFactory, MakesATransformOnlyFromConstantArguments)
{
    FormulaRig rig(GetParam().text);
    ASSERT_TRUE(rig.Parsed());
    EXPECT_EQ(rig.BindCalls(), GetParam().bound ? 1 : 0);
    EXPECT_EQ(rig.Root()->kind, GetParam().bound ? TransformCall : FunctionCall);
}

// A constant may carry signs, as -(-7) shows, but 2 + 3 is not accepted even though its value
// never changes. The size 2000000 fails for lying above 1048575, and sin is no transform whatever
// its argument.
INSTANTIATE_TEST_SUITE_P(
    Table, TransformFactory,
    ::testing::Values(FactoryCase{"smooth(7, y)", true}, FactoryCase{"smooth(-(-7), y)", true},
                      FactoryCase{"smooth(2 + 3, y)", false}, FactoryCase{"smooth(y, y)", false},
                      FactoryCase{"derivative(5, y, t)", true}, FactoryCase{"previous(2, y)", true},
                      FactoryCase{"timeAtValue(y, 2.5)", true}, FactoryCase{"period(10, 10, 2, y)", true},
                      // Integer constants outside 1 .. 2^20 - 1 make no transform.
                      FactoryCase{"smooth(1e300, y)", false}, FactoryCase{"previous(0, y)", false},
                      FactoryCase{"derivative(1/0, y, t)", false}, FactoryCase{"avgfilter(2000000, y)", false},
                      FactoryCase{"sin(y)", false}));

TEST(TransformFactory, TakesTheDataAndTheConstantsFromTheirPositions)
{
    FormulaRig rig("timeAtValue(y, 2.5)");
    ASSERT_EQ(rig.BindCalls(), 1);
    TransformBinding* binding = rig.Root()->left.binding;
    // Here the data comes first and the constant second, the reverse of derivative below.
    EXPECT_EQ(binding->dataArgument->kind, Reference);
    EXPECT_EQ(binding->FunctionId(), 59);
    EXPECT_STREQ(binding->FunctionName(), "timeAtValue");
    EXPECT_FALSE(binding->IsPointwise());

    FormulaRig derivative("derivative(5, y, t)");
    ASSERT_EQ(derivative.BindCalls(), 1);
    TransformBinding* withX = derivative.Root()->left.binding;
    // The symbols are compared by address, which tells y from t even though both arguments are
    // plain references.
    EXPECT_EQ(withX->dataArgument->left.symbol, derivative.Symbol("y"));
    EXPECT_EQ(withX->independentArgument->left.symbol, derivative.Symbol("t"));

    // limit answers each row from that row's value alone, while filter may leave a row without a
    // point, and only the first counts as pointwise.
    FormulaRig limit("limit(0, 10, y)");
    limit.BindCalls();
    EXPECT_TRUE(limit.Root()->left.binding->IsPointwise());
    FormulaRig filter("filter(0, 10, y)");
    filter.BindCalls();
    EXPECT_FALSE(filter.Root()->left.binding->IsPointwise());
}

TEST(Transforms, PeriodOfASampledSine)
{
    // sin(2 pi t) with period 1, sampled every 0.01.
    QVector<ZDataValue> t;
    QVector<ZDataValue> y;
    // 501 samples cover five whole periods.
    for (int i = 0; i <= 500; ++i) {
        t.append(ZDataValue(i * 0.01));
        y.append(ZDataValue(std::sin(2.0 * M_PI * i * 0.01)));
    }
    FormulaRig rig("period(10, 10, 2, y)");
    rig.BindIndependent(t);
    rig.Bind("y", y);
    ASSERT_EQ(rig.BindCalls(), 1);
    int periods = 0;
    for (int row = 0; row < t.size(); ++row) {
        const EvaluationResult result = rig.Row(row);
        // Most rows give no point.
        if (result.status != Ok)
            continue;
        ++periods;
        // A maximum can be placed only on a sample, so the tolerance is a little more than one
        // step of 0.01.
        EXPECT_NEAR(result.value.GetStoredValue(), 1.0, 0.011) << row;
        // Each at the x of a maximum: t = 0.25 + k.
        EXPECT_NEAR(std::fmod(result.independentValue.GetStoredValue(), 1.0), 0.25, 0.011) << row;
    }
    // Without this the test would pass if no period were found at all.
    EXPECT_GE(periods, 2);
}

TEST(Transforms, SmoothWeightsTheRowsAroundTheCurrentOne)
{
    const QVector<ZDataValue> y = Column({3, 1, 4, 1, 5, 9, 2, 6, 5, 3});
    FormulaRig rig("smooth(7, y)");
    rig.Bind("y", y);
    ASSERT_EQ(rig.BindCalls(), 1);
    const auto rows = rig.Rows(10);
    // Row 4: the quartic Savitzky-Golay weights (5, -30, 75, 131, 75, -30, 5) / 231
    // over rows 1..7.
    const double expected = (5 * 1 - 30 * 4 + 75 * 1 + 131 * 5 + 75 * 9 - 30 * 2 + 5 * 6) / 231.0;
    EXPECT_NEAR(rows[4].value.GetStoredValue(), expected, 1e-12);
    EXPECT_EQ(rows[4].status, Ok);
}

TEST(Transforms, SmoothOfFivePointsKeepsAQuartic)
{
    QVector<ZDataValue> y;
    // Five points determine a quartic completely, so the fit returns each value unchanged, also at
    // the ends, where the window is shifted: row 2 stays 16 - 6 = 10.
    for (int i = 0; i < 9; ++i)
        y.append(ZDataValue(std::pow(i, 4) - 3.0 * i));
    FormulaRig rig("smooth(5, y)");
    rig.Bind("y", y);
    ASSERT_EQ(rig.BindCalls(), 1);
    const auto rows = rig.Rows(9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(rows[i].value.GetStoredValue(), y[i].GetStoredValue(), 1e-9) << i;
}

TEST(Transforms, SmoothPassesTheRowsOfAShortColumnThrough)
{
    // Two rows are too few to fit even a narrowed window, so each value comes back as it is.
    FormulaRig rig("smooth(7, y)");
    rig.Bind("y", Column({3, 8}));
    ASSERT_EQ(rig.BindCalls(), 1);
    const auto rows = rig.Rows(2);
    EXPECT_DOUBLE_EQ(rows[0].value.GetStoredValue(), 3.0);
    EXPECT_DOUBLE_EQ(rows[1].value.GetStoredValue(), 8.0);
}

TEST(Transforms, SmoothReadsEachRowOnceWhenFedInOrder)
{
    FormulaRig rig("smooth(11, y)");
    rig.Bind("y", Ramp(100));
    ASSERT_EQ(rig.BindCalls(), 1);
    rig.Rows(100);
    // 11 rows at row 0, one each at rows 6 to 94; the current row's own
    // read of y makes the other 100.
    EXPECT_EQ(rig.Bundle().Reads(0), 100 + 100);
}

TEST(Transforms, SmoothStopsReadingNeighboursWhenTheCalculationStops)
{
    FormulaRig rig("smooth(11, y)");
    rig.Bind("y", Ramp(100));
    ASSERT_EQ(rig.BindCalls(), 1);
    std::atomic<bool> stop{true};
    rig.Eval().SetStopFlag(&stop);
    // The flag is already set, so the window cannot be filled and the row gives no point.
    EXPECT_EQ(rig.Row(0).status, NoValue);
    EXPECT_EQ(rig.Bundle().Reads(0), 1) << "only the current row";
    stop = false;
    // The same row works once the flag is cleared: the broken-off attempt must not leave a
    // half-filled window behind that passes for a full one.
    EXPECT_EQ(rig.Row(0).status, Ok);
}

TEST(Transforms, StandardDeviationKeepsItsPrecisionAtALargeOffset)
{
    QVector<ZDataValue> y;
    // The squares are near 1e18, where neighbouring doubles lie 128 apart, while the squared
    // deviations add up to only 32. Subtracting sums of squares would lose the result completely.
    for (double v : {2, 4, 4, 4, 5, 5, 7, 9})
        y.append(ZDataValue(1e9 + v));
    FormulaRig rig("stddev(y)");
    rig.Bind("y", y);
    ASSERT_EQ(rig.BindCalls(), 1);
    EXPECT_NEAR(rig.Rows(8).back().value.GetStoredValue(), 2.138089935299395, 1e-6);

    FormulaRig constant("stddev(y)");
    // 0.1 has no exact binary form, so rounding could turn a variance of zero slightly negative,
    // and its root imaginary.
    constant.Bind("y", QVector<ZDataValue>(10, ZDataValue(0.1)));
    ASSERT_EQ(constant.BindCalls(), 1);
    const ZDataValue last = constant.Rows(10).back().value;
    EXPECT_EQ(last.GetKind(), ZDataValue::KindReal) << "never imaginary";
    EXPECT_DOUBLE_EQ(last.GetStoredValue(), 0.0);
}

TEST(Transforms, ANaNInTheDataMakesEveryLaterStatisticNaN)
{
    // The NaN is a present value, not an empty one, so it enters the running state at row 1 and
    // stays there.
    const QVector<ZDataValue> y{ZDataValue(1.0), ZDataValue(std::nan("")), ZDataValue(3.0)};
    for (const char* text : {"sum(y)", "avg(y)", "stddev(y)"}) {
        FormulaRig rig(text);
        rig.Bind("y", y);
        ASSERT_EQ(rig.BindCalls(), 1) << text;
        const std::vector<EvaluationResult> rows = rig.Rows(3);
        EXPECT_FALSE(std::isnan(rows[0].value.GetStoredValue())) << text;
        // Row 2 holds an ordinary 3 and is NaN only through what came before.
        for (int row : {1, 2})
            EXPECT_TRUE(std::isnan(rows[row].value.GetStoredValue())) << text << " row " << row;
    }
}

TEST(Transforms, DerivativeIsPendingWhenAPointOfItsWindowIs)
{
    QVector<ZDataValue> y = Ramp(5);
    // Keeps the number the ramp had there, so only the flag differs and the slope stays 1.
    y[1] = ZDataValue(ZDataValue::Pending, 1.0);
    FormulaRig rig("derivative(3, y, t)");
    rig.Bind("y", y);
    rig.Bind("t", Ramp(5));
    ASSERT_EQ(rig.BindCalls(), 1);
    const auto rows = rig.Rows(5);
    // Three points make a window: rows 0 to 2 and 1 to 3 contain the pending row 1.
    EXPECT_TRUE(rows[2].value.GetAttributes() & ZDataValue::Pending);
    EXPECT_TRUE(rows[3].value.GetAttributes() & ZDataValue::Pending);
    EXPECT_FALSE(rows[4].value.GetAttributes() & ZDataValue::Pending) << "rows 2 to 4";
    EXPECT_DOUBLE_EQ(rows[4].value.GetStoredValue(), 1.0);
}

TEST(PointHistory, KeepsTheNewestPointsUpToItsCapacity)
{
    PointHistory history;
    history.SetCapacity(3);
    EXPECT_FALSE(history.Append({ZDataValue(1.0), ZDataValue(10.0)}));
    history.Append({ZDataValue(2.0), ZDataValue(20.0)});
    // Append answers true once the history is full, here with its third point; the fourth then
    // pushes out the first.
    EXPECT_TRUE(history.Append({ZDataValue(3.0), ZDataValue(30.0)}));
    EXPECT_TRUE(history.Append({ZDataValue(4.0), ZDataValue(40.0)}));
    TransformPoint point;
    // GetRecent counts back from the newest point, so 2 is the oldest of three and 3 is past the
    // end, whereas At counts from the oldest.
    ASSERT_TRUE(history.GetRecent(2, point));
    EXPECT_DOUBLE_EQ(point.x.GetStoredValue(), 2.0);
    EXPECT_FALSE(history.GetRecent(3, point));
    EXPECT_DOUBLE_EQ(history.At(0).y.GetStoredValue(), 20.0);

    PointHistory none;
    EXPECT_TRUE(none.Append({ZDataValue(1.0), ZDataValue(1.0)})) << "capacity 0 drops at once";
    EXPECT_EQ(none.Size(), 0u);

    PointHistory growing;
    // AppendGrowing keeps points regardless of the capacity, which was never set here.
    for (int i = 0; i < 40; ++i)
        growing.AppendGrowing({ZDataValue(i), ZDataValue(i)});
    // Drops the thirty oldest points, and the numbering of At starts again at the first one left.
    growing.EraseBefore(30);
    EXPECT_EQ(growing.Size(), 10u);
    EXPECT_DOUBLE_EQ(growing.At(0).x.GetStoredValue(), 30.0);
}

}  // namespace

}  // namespace TransformsTests

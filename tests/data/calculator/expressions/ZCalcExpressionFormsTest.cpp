/*
 * Asks analysed formulas what form they have: window extent, accumulation, model range,
 * independent variable and number precision. Each answer is a success flag plus output parameters.
 * The tests preset many of these outputs to the opposite of the expected value, so that an output
 * left unwritten makes the check fail. No rows are evaluated here; the answers come from the
 * analysed formula alone.
 */
#include <gtest/gtest.h>

#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/values/DataSourceTypes.h"

namespace CalculatorTest {
namespace {

// wholeSeries and reach count only when hasExtent is set, while secondClass is compared in each
// case.
struct ExtentCase {
    const char* text;
    bool hasExtent;
    bool wholeSeries;
    int reach;
    bool accumulates;
    bool secondClass;
};

class WindowFormTest : public ExpressionTest, public ::testing::WithParamInterface<ExtentCase> {};

TEST_P(WindowFormTest, WindowExtentAndAccumulationFollowTheCalledFunctions)
{
    const ExtentCase& expected = GetParam();
    std::unique_ptr<ZCalcExpression> expression = Analysed(expected.text);
    ASSERT_TRUE(expression);
    ASSERT_LE(expression->GetAnalysis().code, 1u);
    bool wholeSeries = !expected.wholeSeries;
    int reach = -1;
    int halfWidth = -1;
    EXPECT_EQ(expression->GetWindowExtent(wholeSeries, reach, halfWidth), expected.hasExtent);
    // A formula without a window has no extent to compare, so its outputs are ignored.
    if (expected.hasExtent) {
        EXPECT_EQ(wholeSeries, expected.wholeSeries);
        EXPECT_EQ(reach, expected.reach);
    }
    // Both start out wrong: a has to be cleared, and b has to be set to the expected class even
    // when the formula does not accumulate.
    bool a = true;
    bool b = !expected.secondClass;
    EXPECT_EQ(expression->GetAccumulationForm(a, b), expected.accumulates);
    EXPECT_FALSE(a) << "no check sets the first class";
    EXPECT_EQ(b, expected.secondClass);
}

// previous(1, ...) looks one row away and so has reach 1. avgfilter(5, ...) needs the whole series
// and reports reach 0 in spite of its 5.
INSTANTIATE_TEST_SUITE_P(Functions, WindowFormTest,
                         ::testing::Values(ExtentCase{"[Voltage] * 2", false, false, 0, false, false},
                                           ExtentCase{"integral([Voltage], [Current])", true, false, 0, true, true},
                                           ExtentCase{"previous(1, [Voltage])", true, false, 1, false, false},
                                           ExtentCase{"avgfilter(5, [Voltage])", true, true, 0, true, false}));

TEST_F(ExpressionTest, ModelRangesAnswerTheirFormAndTheirValues)
{
    struct Case {
        const char* text;
        bool byStep;
        double step;
        int count;
        bool withoutStep;
    };
    // A plain 5 after the semicolon is a count, so the step is 0. With +2 it is a step, so the
    // count is 0. The real-number sign gives neither, and both are 0.
    const Case cases[] = {{"{0 .. 10; 5}", false, 0.0, 5, false},
                          {"{0 .. 10; +2}", true, 2.0, 0, false},
                          {"r = {0 .. 10; \u211D}", false, 0.0, 0, true}};
    for (const Case& c : cases) {
        std::unique_ptr<ZCalcExpression> expression = Analysed(c.text);
        ASSERT_TRUE(expression);
        bool withoutStep = !c.withoutStep;
        bool unbounded = true;
        ASSERT_TRUE(expression->GetRangeForm(withoutStep, unbounded)) << c.text;
        EXPECT_EQ(withoutStep, c.withoutStep) << c.text;
        bool byStep = !c.byStep;
        double from = -1;
        double to = -1;
        double step = -1;
        int count = -1;
        ASSERT_TRUE(expression->GetModelRange(byStep, from, to, step, count)) << c.text;
        EXPECT_EQ(byStep, c.byStep) << c.text;
        EXPECT_DOUBLE_EQ(from, 0.0);
        EXPECT_DOUBLE_EQ(to, 10.0);
        EXPECT_DOUBLE_EQ(step, c.step) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    std::unique_ptr<ZCalcExpression> range = Analysed("{0 .. 10; 5}");
    // The target has to be created and its EUID refreshed before the repository can be asked for
    // the column's type.
    EXPECT_TRUE(range->CreateTarget(false));
    range->RefreshTargetEUID();
    EXPECT_EQ(repository->GetDataSource(range->GetTargetId())->GetDataSourceType(), ZDataSourceType::ModelRange);
    std::unique_ptr<ZCalcExpression> plain = Analysed("[Voltage] + 1");
    bool byStep = false;
    double value = 0;
    int count = 0;
    // One variable serves as from, to and step, because only the refusal matters here.
    EXPECT_FALSE(plain->GetModelRange(byStep, value, value, value, count));
}

TEST_F(ExpressionTest, AReferenceToOneModelRangeTakesTheRangeAsItsVariable)
{
    AddOfType(ZDataSourceType::ModelRange, QStringLiteral("Range"));
    std::unique_ptr<ZCalcExpression> only = Analysed("[Range] * 2");
    ASSERT_TRUE(only);
    bool withoutStep = true;
    bool unbounded = true;
    EXPECT_TRUE(only->GetReferencedRangeForm(withoutStep, unbounded));
    EXPECT_FALSE(withoutStep || unbounded);
    EXPECT_EQ(only->GetIndependentVariableType(), 3);
    // A second column beside the range is enough to lose the range as independent variable.
    std::unique_ptr<ZCalcExpression> mixed = Analysed("[Range] + [Voltage]");
    EXPECT_FALSE(mixed->GetReferencedRangeForm(withoutStep, unbounded));
    EXPECT_NE(mixed->GetIndependentVariableType(), 3);
}

TEST_F(ExpressionTest, PrecisionFormatterOnlyForConstantsAndRanges)
{
    ZNumberFormatter formatter;
    std::unique_ptr<ZCalcExpression> constant = Analysed("x = 2.5");
    ASSERT_TRUE(constant->GetPrecisionFormatter(formatter));
    // The constant 2.5 is written with one decimal, and the formatter takes over that number.
    EXPECT_EQ(formatter.GetFixedDecimals(), 1);
    std::unique_ptr<ZCalcExpression> data = Analysed("[Voltage] * 2.5");
    EXPECT_FALSE(data->GetPrecisionFormatter(formatter));
}

}  // namespace
}  // namespace CalculatorTest

/*
 * Takes single formulas from text to a bound target column and checks what the expression reports
 * along the way. Analysed parses and analyses the text and hands over an owned expression.
 * CreateTarget then makes the column and RefreshTargetEUID gives the id by which the repository
 * finds it, so the tests call them in that order before reading the target or the inputs. The
 * expression answers for its target: destroying it also removes the column, unless the target was
 * forgotten or reset first.
 */
#include <gtest/gtest.h>

#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/measurements/single/ISingleValueDataSource.h"
#include "data/values/DataSourceTypes.h"

namespace CalculatorTest {
namespace {

// Expected numbers for one formula. Reading a column moves kind from 1 to 2, or from 4 to 5 when
// the result is assigned to a name, and moves independentType from 4 to 1.
struct FormulaCase {
    const char* text;
    int kind;
    int independentType;
    int targetType;  // the type of the column CreateTarget makes
};

class FormulaTableTest : public ExpressionTest, public ::testing::WithParamInterface<FormulaCase> {};

TEST_P(FormulaTableTest, KindIndependentVariableAndTargetFollowTheFormula)
{
    const FormulaCase& expected = GetParam();
    std::unique_ptr<ZCalcExpression> expression = Analysed(expected.text);
    ASSERT_TRUE(expression);
    EXPECT_EQ(expression->GetKind(false), expected.kind);
    EXPECT_EQ(expression->GetIndependentVariableType(), expected.independentType);
    EXPECT_TRUE(expression->CreateTarget(false));
    // The look-up below goes by id, so a failed refresh has to stop the test here.
    ASSERT_TRUE(expression->RefreshTargetEUID());
    ZData::IDataSource* target = repository->GetDataSource(expression->GetTargetId());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetDataSourceType(), expected.targetType);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, FormulaTableTest,
    ::testing::Values(FormulaCase{"x = 3", 4, 4, ZDataSourceType::ImmediateCalculation},
                      FormulaCase{"2 + 5", 1, 4, ZDataSourceType::ImmediateCalculation},
                      FormulaCase{"[Voltage] * 2", 2, 1, ZDataSourceType::Calculation},
                      FormulaCase{"y = [Voltage] + [Current]", 5, 1, ZDataSourceType::Calculation}));

// Follows the 3 of "x = 3" through three places: the folding call, the analysis record and the
// single value source behind the symbol x.
TEST_F(ExpressionTest, AConstantAssignmentFoldsAndItsImmediateCalculationHoldsTheValue)
{
    std::unique_ptr<ZCalcExpression> expression = Analysed("x = 3");
    ASSERT_TRUE(expression);
    bool valid = false;
    ZDataValue value;
    ASSERT_TRUE(expression->GetConstantValue(valid, value));
    EXPECT_TRUE(valid);
    EXPECT_DOUBLE_EQ(expression->GetAnalysis().constantValue, 3.0);
    expression->CreateTarget(true);
    ASSERT_TRUE(expression->RefreshTargetEUID() || expression->GetTarget());
    const CalcSymbol* target = expression->GetTargetSymbol();
    ASSERT_NE(target, nullptr);
    // The cast gives null both for an id the repository does not know and for a source that holds
    // no single value, so one assertion covers both.
    auto* single = dynamic_cast<ZData::ISingleValueDataSource*>(repository->GetDataSource(target->euid));
    ASSERT_NE(single, nullptr);
    ZDataValue held;
    single->GetValue(held);
    EXPECT_DOUBLE_EQ(held.ToDouble(), 3.0);
}

TEST_F(ExpressionTest, AFormulaReadingDataIsNoConstantAndGetsItsInputsBound)
{
    std::unique_ptr<ZCalcExpression> expression = Analysed("[Voltage] + [Current] * [Voltage]");
    ASSERT_TRUE(expression);
    bool valid = false;
    ZDataValue value;
    EXPECT_FALSE(expression->GetConstantValue(valid, value));
    expression->CreateTarget(false);
    expression->RefreshTargetEUID();
    // The formula names three references but two columns. Inputs are listed once each in order of
    // first appearance, so Voltage is 0 and Current is 1, and the repeated Voltage adds nothing.
    ASSERT_EQ(expression->GetInputs().size(), 2u);
    EXPECT_EQ(expression->GetInputs()[0].sourceId, voltage->GetEUID());
    EXPECT_EQ(expression->GetInputs()[1].sourceId, current->GetEUID());
    EXPECT_TRUE(expression->HasDependencies());
}

// With no bundle, the fixed values stand in for the inputs and form a single row, so row 0 is the
// one row that can be computed.
TEST_F(ExpressionTest, EvaluateRowNeedsABundleRowOrRowZeroOverFixedValues)
{
    std::unique_ptr<ZCalcExpression> expression = Analysed("[Voltage] * 2");
    ASSERT_TRUE(expression);
    expression->CreateTarget(false);
    expression->RefreshTargetEUID();
    const QVector<ZDataValue> fixed{ZDataValue(4.0)};
    // The computed value arrives in the second slot: the fixed 4.0 times 2 gives 8.0 in
    // results[1].
    ZDataValue results[2];
    EXPECT_EQ(expression->EvaluateRow(QUuid(), 0, nullptr, &fixed, false, results, nullptr), Ok);
    EXPECT_DOUBLE_EQ(results[1].ToDouble(), 8.0);
    // A marker no evaluation here would produce, so that a write by the failing call below would
    // show.
    results[1] = ZDataValue(-1.0);
    EXPECT_EQ(expression->EvaluateRow(QUuid(), 1, nullptr, &fixed, false, results, nullptr), OutOfRange);
    EXPECT_DOUBLE_EQ(results[1].ToDouble(), -1.0) << "a failed row leaves the results alone";
    // The formula has one input and this list has no value for it, so even row 0 is out of range.
    const QVector<ZDataValue> none;
    EXPECT_EQ(expression->EvaluateRow(QUuid(), 0, nullptr, &none, false, results, nullptr), OutOfRange);
    // The arguments are the ones that succeeded above; the missing analysis alone makes the
    // difference.
    ZCalcExpression unanalysed;
    EXPECT_EQ(unanalysed.EvaluateRow(QUuid(), 0, nullptr, &fixed, false, results, nullptr), NoExpression);
}

TEST_F(ExpressionTest, DestroyingABoundExpressionDeletesItsTargetUnlessItForgotIt)
{
    // The ids are kept outside the loop because each expression dies at the end of its turn, and
    // the checks need the state after that. Way 0 just destroys it, way 1 forgets the target first
    // and way 2 resets with true.
    QUuid targets[3];
    for (int way = 0; way < 3; ++way) {
        std::unique_ptr<ZCalcExpression> expression = Analysed("[Voltage] * 2");
        ASSERT_TRUE(expression);
        expression->CreateTarget(false);
        expression->RefreshTargetEUID();
        targets[way] = expression->GetTargetId();
        ASSERT_NE(repository->GetDataSource(targets[way]), nullptr);
        if (way == 1)
            expression->ForgetTarget();
        if (way == 2)
            expression->Reset(true);
    }
    EXPECT_EQ(repository->GetDataSource(targets[0]), nullptr);
    EXPECT_NE(repository->GetDeletedDataSource(targets[0]), nullptr) << "deleted for undo";
    EXPECT_NE(repository->GetDataSource(targets[1]), nullptr);
    EXPECT_NE(repository->GetDataSource(targets[2]), nullptr);
}

TEST_F(ExpressionTest, ATargetMadeButNeverAddedGoesWithTheFormula)
{
    // The counter is static and other tests raise it too, so only the difference from this
    // starting value means something.
    const int before = RecordingCalculationColumn::destroyed;
    std::unique_ptr<ZCalcExpression> expression = Analysed("[Voltage] * 2");
    // RefreshTargetEUID is left out on purpose of the case: the column is still in the
    // expression's hands and not in the repository. Replacing it destroys the first one, and
    // resetting the expression destroys the second.
    ASSERT_TRUE(expression->CreateTarget(false));
    ASSERT_TRUE(expression->CreateTarget(false)) << "a second column replaces the first";
    EXPECT_EQ(RecordingCalculationColumn::destroyed, before + 1);
    expression.reset();
    EXPECT_EQ(RecordingCalculationColumn::destroyed, before + 2);
}

TEST_F(ExpressionTest, BindTargetLooksTheColumnUpAndStampsTheAssignedSymbol)
{
    // The column exists before the formula is analysed, so BindTarget can resolve its id to an
    // object at once.
    TestSupport::TestColumn* column = AddOfType(1007, QStringLiteral("z"));
    std::unique_ptr<ZCalcExpression> expression = Analysed("z = [Voltage] - 1");
    ASSERT_TRUE(expression);
    expression->BindTarget(column->GetEUID(), false);
    EXPECT_EQ(expression->GetTarget(), column);
    EXPECT_EQ(expression->GetTargetSymbol()->euid, column->GetEUID());
    EXPECT_EQ(expression->GetKind(true), 5);
    // An id without a column clears the target pointer but is still stored, so GetTarget and
    // GetTargetId can disagree.
    const QUuid unknown = QUuid::createUuid();
    expression->BindTarget(unknown, false);
    EXPECT_EQ(expression->GetTarget(), nullptr);
    EXPECT_EQ(expression->GetTargetId(), unknown) << "the EUID stays for a later look-up";
    // A bound expression deletes its target when destroyed, so the id is let go before that
    // happens.
    expression->ForgetTarget();
}

// The conversion turns the root into a BadAssignment whose right side is the printed formula.
// Codes 48 and 49 survive, as kinds 9 and 10, if keepKind is set; the other cases end with kind 0
// and code 21.
TEST_F(ExpressionTest, ConvertToBadAssignmentKeepsTheTextAndOnlyParameterKindsWithKeepKind)
{
    struct Case {
        quint32 code;
        bool keepKind;
        quint32 kind;
        quint32 codeAfter;
    };
    const Case cases[] = {{0, false, 0, 21}, {48, true, 9, 48}, {49, true, 10, 49}, {0, true, 0, 21}, {48, false, 0, 21}};
    for (const Case& c : cases) {
        std::unique_ptr<ZCalcExpression> expression = Analysed("w = [Voltage] + 1");
        ASSERT_TRUE(expression);
        expression->AnalysisRecord().code = c.code;
        // Cleared so that a 9 or 10 found afterwards can only come from the conversion.
        expression->AnalysisRecord().kind = 0;
        expression->ConvertToBadAssignment(c.keepKind);
        ASSERT_EQ(expression->GetRoot()->kind, BadAssignment);
        ASSERT_EQ(expression->GetRoot()->right.node->kind, ExpressionString);
        // Just the right side of the assignment is kept as text; "w =" is not part of it.
        EXPECT_STREQ(expression->GetRoot()->right.node->left.text, "[Voltage]+1") << "the copied tree keeps no spacing";
        EXPECT_EQ(expression->GetAnalysis().kind, c.kind) << c.code;
        EXPECT_EQ(expression->GetAnalysis().code, c.codeAfter) << c.code;
    }
}

TEST_F(ExpressionTest, ApplySettingsReportsOnlyChangesThatMatter)
{
    ZCalculationSupport::ZExpressionChangedEventArgs change(4, false, false);
    // Starts as true, so the false expected below shows that the call writes it even when nothing
    // has changed.
    bool valueChanged = true;
    std::unique_ptr<ZCalcExpression> plain = Analysed("2 + 5");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->ApplySettings({true, false, false}, false, change, valueChanged));
    EXPECT_FALSE(valueChanged);
    EXPECT_TRUE(plain->GetSettings().UsesDeg) << "taken even without angle functions";
    EXPECT_FALSE(plain->ApplySettings({true, true, false}, false, change, valueChanged)) << "UsesDC not compared";
    // This change is reported through the return value, yet it asks for no recalculation.
    EXPECT_TRUE(plain->ApplySettings({true, false, true}, false, change, valueChanged)) << "UsesTM";
    EXPECT_FALSE(change.needsRecalculation);

    std::unique_ptr<ZCalcExpression> angle = Analysed("sin(90)");
    ASSERT_TRUE(angle);
    // Copied before the settings change because the constant is folded again: sin(90) is about
    // 0.894 in radians and 1.0 in degrees.
    const double radians = angle->GetAnalysis().constantValue;
    EXPECT_TRUE(angle->ApplySettings({true, false, false}, false, change, valueChanged));
    EXPECT_TRUE(change.needsRecalculation);
    EXPECT_TRUE(valueChanged);
    EXPECT_DOUBLE_EQ(angle->GetAnalysis().constantValue, 1.0);
    EXPECT_NE(radians, 1.0);
}

TEST_F(ExpressionTest, RemoveIndependentDependencyNeedsTheIndependentInput)
{
    std::unique_ptr<ZCalcExpression> expression = Analysed("[Voltage] * 2");
    ASSERT_TRUE(expression);
    expression->CreateTarget(false);
    expression->RefreshTargetEUID();
    const QUuid time = QUuid::createUuid();
    // The last argument, 3, is what removal has to match. The first one differs between adding (5)
    // and removing (1), and the removal below still succeeds.
    expression->AddIndependentDependency(5, time, 3);
    ASSERT_EQ(expression->GetInputs().size(), 2u);
    EXPECT_EQ(expression->GetInputs()[1].independent, 1);
    expression->RemoveIndependentDependency(1, time, 2);
    EXPECT_EQ(expression->GetInputs().size(), 2u) << "another input index changes nothing";
    expression->RemoveIndependentDependency(1, time, 3);
    EXPECT_EQ(expression->GetInputs().size(), 1u);
    // With the independent input gone its index falls back to -1, while the Voltage input stays.
    EXPECT_EQ(expression->GetIndependentInput(), -1);
}

}  // namespace
}  // namespace CalculatorTest

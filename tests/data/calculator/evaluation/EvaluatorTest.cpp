/*
 * Checks formula evaluation by parsing short formulas or building trees by hand, evaluating them
 * and comparing the status, the kind of value and the number. Constant formulas and row formulas
 * run from two parameter tables, while the single tests look at what an evaluation leaves behind:
 * folded nodes and their caches, a random generator, a symbol's type. A FormulaRig supplies the
 * parsed tree and its columns, and names must be bound before rows are read, because binding marks
 * the references in the tree. Trees built by hand are freed by their test, and a subtree borrowed
 * from a rig is detached first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "data/calculator/evaluation/EvaluationProgram.h"
#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/evaluation/FormulaRig.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "support/LogCapture.h"

namespace EvaluatorTests {

namespace {

using CalculatorTest::Column;
using CalculatorTest::FormulaRig;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr quint32 kEmpty = ZDataValue::KindEmpty;
constexpr quint32 kReal = ZDataValue::KindReal;
constexpr quint32 kImaginary = ZDataValue::KindImaginary;

// One row of the constant table. With an empty kind and a finite value only status and kind are
// compared, so the 0.0 in those rows is filler.
struct ConstantCase {
    const char* text;
    bool degrees;
    quint32 kind;
    double value;  // NaN: the number must be NaN
    int status = Ok;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case as its formula and
// angle unit. It has to stay in the namespace of ConstantCase to be found.
void PrintTo(const ConstantCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"' << (c.degrees ? " deg" : " rad");
}

class ConstantFormula : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(ConstantFormula, EvaluatesToTheValueOfTheLanguage)
{
    const ConstantCase& c = GetParam();
    FormulaRig rig(c.text);
    ASSERT_TRUE(rig.Parsed());
    // Set before the first evaluation, since folding keeps results in the tree and an angle worked
    // out in one unit would outlast a later switch.
    rig.Eval().SetDegrees(c.degrees);
    const EvaluationResult result = rig.Eval().EvaluateTreeConstant(rig.Root());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.value.GetKind(), c.kind);
    // NaN equals nothing, itself included, and infinity minus infinity is NaN, so both need their
    // own branch ahead of the tolerance check.
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(result.value.GetStoredValue()));
    } else if (std::isinf(c.value)) {
        EXPECT_EQ(result.value.GetStoredValue(), c.value);
    } else if (c.kind != kEmpty) {
        // 170! rounds differently with the order of its products.
        EXPECT_NEAR(result.value.GetStoredValue(), c.value, std::fabs(c.value) * 1e-14);
    }
}

// A degree literal follows the angle unit: 30 degrees is 30 * pi / 180 = 0.5236 in radians mode
// and stays 30 in degrees mode. The logarithms differ on negative input: ln(-1) is empty with
// NoValue, log(-1) is a real NaN with Ok. A factorial drops the fraction (3.4 gives 3! = 6), gives
// 1 for negative input, and becomes infinite from 171, whose factorial exceeds the double range.
INSTANTIATE_TEST_SUITE_P(
    Table, ConstantFormula,
    ::testing::Values(
        ConstantCase{"sin(30)", true, kReal, 0.5}, ConstantCase{"sin(30)", false, kReal, std::sin(30.0)},
        ConstantCase{"arcsin(1)", true, kReal, 90.0}, ConstantCase{"30\u00B0", false, kReal, 0.5235987755982988},
        ConstantCase{"30\u00B0", true, kReal, 30.0}, ConstantCase{"sin(30\u00B0)", false, kReal, 0.5},
        ConstantCase{"1/0", false, kReal, kInfinity}, ConstantCase{"ln(-1)", false, kEmpty, 0.0, NoValue},
        ConstantCase{"ln(0)", false, kReal, -kInfinity}, ConstantCase{"log(-1)", false, kReal, kNaN},
        ConstantCase{"log(1000)", false, kReal, 3.0}, ConstantCase{"sqrt(-4)", false, kImaginary, 2.0},
        ConstantCase{"factorial(3.4)", false, kReal, 6.0}, ConstantCase{"factorial(-2)", false, kReal, 1.0},
        ConstantCase{"factorial(170)", false, kReal, 7.257415615307994e306},
        ConstantCase{"factorial(171)", false, kReal, kInfinity},
        ConstantCase{"factorial(1e300)", false, kReal, kInfinity},
        // Below the int range: answered before any conversion.
        ConstantCase{"factorial(-1e10)", false, kReal, 1.0}, ConstantCase{"factorial(-0.7)", false, kReal, 1.0},
        ConstantCase{"factorial(1/0)", false, kEmpty, 0.0, NoValue},
        ConstantCase{"pow(2, 3)", false, kReal, 8.0}, ConstantCase{"2^10", false, kReal, 1024.0},
        ConstantCase{"mod(7, 3)", false, kReal, 1.0}, ConstantCase{"and(1, 0)", false, kReal, 0.0},
        ConstantCase{"nand(1, 0)", false, kReal, 1.0}, ConstantCase{"xor(1, 1)", false, kReal, 0.0},
        ConstantCase{"not(0)", false, kReal, 1.0}, ConstantCase{"abs(-3)", false, kReal, 3.0},
        ConstantCase{"2 < 3", false, kReal, 1.0}, ConstantCase{"-(2 + 3)", false, kReal, -5.0},
        ConstantCase{"outputswitch(5)", false, kReal, 1.0}, ConstantCase{"neg(2) + 1", false, kEmpty, 0.0, NoValue}));

// The caller owns the node until it is hung into a tree; FreeTree on that tree then releases it.
ASTNode* NumberNode(double value)
{
    ASTNode* node = NewNode(Number);
    node->left.number = value;
    return node;
}

// A call of a built-in function the grammar has no text for.
struct BuiltInCall {
    // Takes over the argument, which may be null for a function called without one.
    explicit BuiltInCall(int functionId, ASTNode* argument)
    {
        symbol = NewSymbol("f");
        symbol->stype = BuiltInFunctionSymbol;
        symbol->ftype = functionId;
        node = NewNode(FunctionCall);
        node->left.symbol = symbol;
        node->right.node = argument;
    }
    // The node only points at the symbol, so the symbol is freed separately, and last, when no
    // node refers to it any more.
    ~BuiltInCall()
    {
        FreeTree(node);
        FreeSymbol(symbol);
    }
    CalcSymbol* symbol;
    ASTNode* node;
};

TEST(Evaluator, TenToThePowerRaisesTenToTheArgument)
{
    BuiltInCall call(18, NumberNode(3.0));
    Evaluator evaluator;
    EXPECT_DOUBLE_EQ(evaluator.EvaluateTreeConstant(call.node).value.GetStoredValue(), 1000.0);
}

TEST(Evaluator, RandomDrawsFromItsOwnGeneratorWithinZeroToOne)
{
    // Seeding twice with the same number records the first draw and then rewinds the sequence. A
    // single std::rand call during evaluation would make the last check see a later number.
    std::srand(7);
    const int expected = std::rand();
    std::srand(7);
    BuiltInCall call(53, nullptr);
    Evaluator evaluator;
    // Each extreme starts at the opposite end of the range, so the first draw within it sets both.
    double lowest = 1.0;
    double highest = 0.0;
    for (int i = 0; i < 2000; ++i) {
        const double value = evaluator.EvaluateTreeConstant(call.node).value.GetStoredValue();
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_GE(lowest, 0.0);
    EXPECT_LE(highest, 1.0);
    // For 2000 uniform draws the chance that none falls below 0.01 is 0.99^2000, about 2e-9, and
    // the same holds above 0.99. A folded call would repeat one number and fail one of these two
    // checks.
    EXPECT_LT(lowest, 0.01);
    EXPECT_GT(highest, 0.99);
    EXPECT_NE(call.node->status, Folded) << "random never folds";
    EXPECT_EQ(std::rand(), expected) << "the C library's sequence is left alone";
}

// A formula without random goes through the tree by row, the program over several rows and over
// one, and the evaluation at a value; none of these may create a generator.
TEST(Evaluator, SeedsARandomGeneratorOnlyOnceAFormulaCallsRandom)
{
    FormulaRig plain("2*x + sin(x)");
    plain.Bind("x", Column({1, 2, 3}));
    EvaluationProgram program(plain.Root());
    plain.Rows(3);
    plain.Rows(program, 0, 3);
    plain.Row(program, 1);
    plain.Eval().EvaluateTreeAtValue(plain.Root(), 2.0);
    EXPECT_FALSE(plain.Eval().HasRandomGenerator());

    FormulaRig drawing("x + random()");
    drawing.Bind("x", Column({1, 2, 3}));
    EvaluationProgram drawingProgram(drawing.Root());
    drawing.Rows(drawingProgram, 0, 2);
    EXPECT_TRUE(drawing.Eval().HasRandomGenerator());
}

TEST(Evaluator, FoldsConstantSubtreesOnceAndRecomputesTheRest)
{
    FormulaRig rig("2*3 + x");
    rig.Bind("x", Column({1, 2}));
    // Folding marks the node in place, so this pointer, taken before the first evaluation, still
    // shows the result afterwards.
    ASTNode* product = rig.Root()->left.node;
    EXPECT_DOUBLE_EQ(rig.Row(0).value.GetStoredValue(), 7.0);
    EXPECT_EQ(product->status, Folded);
    EXPECT_NE(rig.Root()->status, Folded);
    // Row 1 then gives 100 + 2 = 102, where recomputing the product would give 6 + 2 = 8.
    product->cache.value = 100.0;  // a folded node is read from its cache
    EXPECT_DOUBLE_EQ(rig.Row(1).value.GetStoredValue(), 102.0);
}

TEST(Evaluator, ArgumentListsFoldOnlyForTheLogicalFunctions)
{
    FormulaRig power("pow(2, 3)");
    power.Eval().EvaluateTreeConstant(power.Root());
    EXPECT_NE(power.Root()->status, Folded);
    FormulaRig logical("and(1, 0)");
    logical.Eval().EvaluateTreeConstant(logical.Root());
    // The right child of the call is its argument list, which is folded here along with the call
    // itself.
    EXPECT_EQ(logical.Root()->right.node->status, Folded);
    EXPECT_EQ(logical.Root()->status, Folded);
}

// The cache holds a bare number without a kind. Had the first evaluation folded the root, the
// second would read back a real 2 instead of an imaginary one, hence the two calls.
TEST(Evaluator, ImaginaryAndEmptyResultsAreNotFoldedIntoRealNumbers)
{
    FormulaRig rig("sqrt(-4)");
    rig.Eval().EvaluateTreeConstant(rig.Root());
    const EvaluationResult again = rig.Eval().EvaluateTreeConstant(rig.Root());
    EXPECT_EQ(again.value.GetKind(), kImaginary);
    EXPECT_DOUBLE_EQ(again.value.GetStoredValue(), 2.0);
}

TEST(Evaluator, ClearFoldedValuesResetsInnerAndDegreeNodesOnly)
{
    FormulaRig rig("sin(30\u00B0) + 2*3");
    rig.Eval().EvaluateTreeConstant(rig.Root());
    ASTNode* sine = rig.Root()->left.node;
    ASTNode* degrees = sine->right.node;
    ASTNode* two = rig.Root()->right.node->left.node;
    ASSERT_EQ(degrees->kind, NumberDegrees);
    ASSERT_EQ(sine->status, Folded);
    Evaluator::ClearFoldedValues(rig.Root());
    EXPECT_EQ(rig.Root()->status, StatusNone);
    EXPECT_EQ(sine->status, StatusNone);
    EXPECT_EQ(degrees->status, StatusNone);
    // A plain number does not depend on the angle unit, so its leaf keeps the folded mark.
    EXPECT_EQ(two->status, Folded);
    rig.Eval().SetDegrees(true);
    // In degrees the literal is 30 and its sine 0.5, so the sum is again 0.5 + 6. A literal left
    // at its radian value 0.5236 would be taken as degrees and give about 6.009.
    EXPECT_DOUBLE_EQ(rig.Eval().EvaluateTreeConstant(rig.Root()).value.GetStoredValue(), 6.5);
}

// One formula with its two columns; the length of expected decides how many rows are evaluated.
struct RowCase {
    const char* text;
    QVector<ZDataValue> x;
    QVector<ZDataValue> y;
    QVector<ZDataValue> expected;  // empty entries: an empty result
};

class RowFormula : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowFormula, EvaluatesEachRow)
{
    const RowCase& c = GetParam();
    FormulaRig rig(c.text);
    ASSERT_TRUE(rig.Parsed());
    rig.Bind("x", c.x);
    rig.Bind("y", c.y);
    for (int row = 0; row < c.expected.size(); ++row) {
        const EvaluationResult result = rig.Row(row);
        // An empty result is no error: the status stays Ok and only the value is absent.
        EXPECT_EQ(result.status, Ok) << row;
        EXPECT_EQ(result.value.IsPresent(), c.expected[row].IsPresent()) << row;
        if (c.expected[row].IsPresent()) {
            EXPECT_DOUBLE_EQ(result.value.GetStoredValue(), c.expected[row].GetStoredValue()) << row;
        }
    }
}

// The missing y in row 1 makes both the sum and the comparison empty, not 2 or 0. In the third
// case the rows are 9 - 1 = 8 and 16 - 2 = 14.
INSTANTIATE_TEST_SUITE_P(
    Table, RowFormula,
    ::testing::Values(RowCase{"x + y", Column({1, 2}), Column({10, std::nullopt}), Column({11, std::nullopt})},
                      RowCase{"x < y", Column({1, 2}), Column({3, std::nullopt}), Column({1, std::nullopt})},
                      RowCase{"x*x - y", Column({3, 4}), Column({1, 2}), Column({8, 14})},
                      RowCase{"pow(x, y)", Column({2, 3}), Column({3, 2}), Column({8, 9})}));

TEST(Evaluator, IfThenTakesTheConditionsValueOrTheStatement)
{
    FormulaRig rig("x");
    rig.Bind("x", Column({3, 7, kNaN}));
    // if x > 5 then x, as a tree read from a workbook
    ASTNode* branch = NewNode(BranchIfThen);
    branch->left.node = NewNode(Greater);
    // Borrowed from the rig, which frees it too, so it must be unhooked before the branch is
    // freed.
    branch->left.node->left.node = rig.Root();
    branch->left.node->right.node = NumberNode(5.0);
    // Copying the bound node carries over its symbol, status and input index, so the statement
    // reads the same column as the condition. The child pointer is cleared so that two trees never
    // share a child.
    ASTNode* statement = NewNode(Reference);
    *statement = *rig.Root();
    statement->right.node = nullptr;
    branch->right.node = statement;
    QVector<int> dependencies{0};
    Evaluator evaluator;
    const auto at = [&](int row) {
        return evaluator.EvaluateTreeAtRow(branch, QUuid(), row, -1, &dependencies, &rig.Bundle(), nullptr).value;
    };
    // Row 0 holds 3, and 3 > 5 is false, so the result is the condition's own 0. Row 1 holds 7,
    // passes, and yields the statement's 7.
    EXPECT_DOUBLE_EQ(at(0).GetStoredValue(), 0.0);
    EXPECT_DOUBLE_EQ(at(1).GetStoredValue(), 7.0);
    // A NaN condition is not usable: the comparison is empty, whose number
    // is 0; a NaN number itself takes the then-branch.
    branch->left.node->kind = Parentheses;
    // As parentheses the node has x alone as its condition. The 5 is no longer needed, and
    // clearing the pointer keeps the later FreeTree from releasing it twice.
    FreeTree(branch->left.node->right.node);
    branch->left.node->right.node = nullptr;
    EXPECT_TRUE(std::isnan(at(2).GetStoredValue()));
    branch->left.node->left.node = nullptr;  // owned by the rig
    FreeTree(branch);
}

TEST(Evaluator, UserFunctionCallsFoldOnlyOverFoldedArguments)
{
    FormulaRig rig("x");
    rig.Bind("x", Column({1, 2}));
    CalcSymbol* parameter = NewSymbol("p");
    CalcSymbol* function = NewSymbol("f");
    function->stype = UserFunctionSymbol;
    // Makes p the parameter of f, whose body is p * 10.
    AddDependency(function, parameter);
    ASTNode* body = NewNode(Multiply);
    body->left.node = NewNode(Reference);
    body->left.node->left.symbol = parameter;
    body->right.node = NumberNode(10.0);
    function->definition = body;
    QVector<int> dependencies{0};
    Evaluator evaluator;

    ASTNode* overData = NewNode(UserFunctionCall);
    overData->left.symbol = function;
    overData->right.node = rig.Root();
    EXPECT_DOUBLE_EQ(
        evaluator.EvaluateTreeAtRow(overData, QUuid(), 0, -1, &dependencies, &rig.Bundle(), nullptr).value.GetStoredValue(),
        10.0);
    // A folded call would answer row 1 with the 10 of row 0 instead of 2 * 10 = 20.
    EXPECT_NE(overData->status, Folded);
    EXPECT_DOUBLE_EQ(
        evaluator.EvaluateTreeAtRow(overData, QUuid(), 1, -1, &dependencies, &rig.Bundle(), nullptr).value.GetStoredValue(),
        20.0);
    EXPECT_EQ(parameter->stype, UnknownSymbol) << "the parameter gets its type back";

    ASTNode* overConstant = NewNode(UserFunctionCall);
    overConstant->left.symbol = function;
    overConstant->right.node = NumberNode(3.0);
    EXPECT_DOUBLE_EQ(evaluator.EvaluateTreeConstant(overConstant).value.GetStoredValue(), 30.0);
    EXPECT_EQ(overConstant->status, Folded);

    overData->right.node = nullptr;  // owned by the rig
    FreeTree(overData);
    FreeTree(overConstant);
    // The body is freed by hand, so the function lets go of it first. The parameter goes last
    // because the body and the dependency list both refer to it.
    function->definition = nullptr;
    FreeTree(body);
    FreeDependencies(function->dependencies);
    function->dependencies = nullptr;
    FreeSymbol(function);
    FreeSymbol(parameter);
}

TEST(Evaluator, EntryOperationsSetTheIndependentValueAndStatus)
{
    FormulaRig rig("x + 1");
    rig.Bind("x", Column({5}));
    // No independent column is bound, and row 0 then reports 1 as its independent value.
    EXPECT_DOUBLE_EQ(rig.Row(0).independentValue.GetStoredValue(), 1.0);

    QVector<int> dependencies{0};
    // The bundle has a single column, so an independent input of 9 cannot be read.
    const EvaluationResult missing =
        rig.Eval().EvaluateTreeAtRow(rig.Root(), QUuid(), 0, 9, &dependencies, &rig.Bundle(), nullptr);
    EXPECT_EQ(missing.status, NoData);
    EXPECT_DOUBLE_EQ(missing.value.GetStoredValue(), 0.0);

    // Without inputs a bound reference takes the independent value.
    const EvaluationResult atValue = rig.Eval().EvaluateTreeAtValue(rig.Root(), 4.0);
    EXPECT_EQ(atValue.status, Ok);
    EXPECT_DOUBLE_EQ(atValue.value.GetStoredValue(), 5.0);

    // A dependency of -2 takes its number from the list of fixed values, so no bundle is needed:
    // 41 + 1 = 42.
    QVector<int> fixed{-2};
    QVector<ZDataValue> values{ZDataValue(41.0)};
    EXPECT_DOUBLE_EQ(
        rig.Eval().EvaluateTreeAtRow(rig.Root(), QUuid(), 0, -1, &fixed, nullptr, &values).value.GetStoredValue(),
        42.0);
}

TEST(Evaluator, ReadInputValueAnswersTheStatusOfEachKindOfDependency)
{
    // Position 0 stands for no data, position 1 names a column although the context is given no
    // bundle, and position 2 asks for a fixed value although no list is given. Position 3 lies
    // past the end.
    QVector<int> dependencies{-1, 0, -2};
    EvaluationContext context;
    ZDataValue value;
    EXPECT_EQ(Evaluator::ReadInputValue(context, 0, 0, value), NoData) << "no list";
    context.dependencies = &dependencies;
    EXPECT_EQ(Evaluator::ReadInputValue(context, 3, 0, value), NoData);
    EXPECT_EQ(Evaluator::ReadInputValue(context, 0, 0, value), NoData);
    EXPECT_EQ(Evaluator::ReadInputValue(context, 1, 0, value), NoSource);
    EXPECT_EQ(Evaluator::ReadInputValue(context, 2, 0, value), OutOfRange);
}

TEST(Evaluator, ParametersAreReadByIndex)
{
    FormulaRig rig("a * x");
    rig.Symbol("a")->stype = ParameterSymbol;
    // For a parameter symbol the value is an index into the parameter list: 1 picks 3.0, and with
    // x at 5 the product is 15.
    rig.Symbol("a")->value = 1;
    const QVector<double> parameters{2.0, 3.0};
    EXPECT_DOUBLE_EQ(rig.Eval().EvaluateTreeWithParameters(rig.Root(), 1.0, &parameters).value.GetStoredValue(), 0.0)
        << "x is no data reference here: the number 0";
    rig.Bind("x", Column({1}));
    EXPECT_DOUBLE_EQ(rig.Eval().EvaluateTreeWithParameters(rig.Root(), 5.0, &parameters).value.GetStoredValue(), 15.0);
}

TEST(Evaluator, InternalErrorsGoToTheLogAndTheStatus)
{
    // Has to exist before the evaluation, or the message would be missed.
    TestSupport::LogCapture log;
    ASTNode* bad = NewNode(BranchThenElse);
    Evaluator evaluator;
    const EvaluationResult result = evaluator.EvaluateTreeConstant(bad);
    EXPECT_EQ(result.status, NoExpression);
    EXPECT_TRUE(log.Contains("Evaluator::RecEvaluate: internal error: bad node 35"));
    FreeTree(bad);
}

}  // namespace

}  // namespace EvaluatorTests

/*
 * Sends formulas through the real parser and checker and compares the resulting code, kind, flag
 * bits and limits. CheckerFixture surrounds them with fake scopes, preset answers and a fake
 * printer; its Check parses one statement and returns the analysis, after which Root and
 * checker.LastCheck() describe that same statement. Many formulas are rows of a parameter table,
 * while other tests change symbol types or answers between checks. The tests without this fixture
 * hand self-built trees straight to the free Check function.
 */
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QHash>

#include <cmath>
#include <ios>

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/parser/FakeParserScopes.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/ICheckerQuestions.h"
#include "data/calculator/tree/TransformBinding.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/calculator/tree/ZCalcExpressionChecker.h"
#include "support/TestLocale.h"

namespace CalculatorTest {
namespace {

// Answers set per symbol and per column.
class CheckerQuestions : public ZCalcParserLib::ICheckerQuestions {
public:
    // A symbol or column without a preset answer gets the neutral one: type 0, no symbol, no runs.
    int SourceType(const CalcSymbol* symbol) override { return sourceTypes.value(symbol, 0); }
    CalcSymbol* FindSourceSymbolByEuid(const QUuid& euid) override { return sourceSymbols.value(euid, nullptr); }
    // Tracking and the run count are separate answers: a column can track runs while its count is
    // still 0, as in the transform test at the end.
    int GetRunDataSetCount(const QUuid& euid, bool& tracksRuns) override
    {
        tracksRuns = tracking.contains(euid);
        return runCounts.value(euid, 0);
    }
    // The symbol is ignored, so one answer serves all ranges. Both outputs are written even when
    // the result says the range is unknown.
    bool DescribeModelRange(const CalcSymbol*, bool& hasStep, bool& bounded) override
    {
        hasStep = rangeHasStep;
        bounded = rangeBounded;
        return rangeKnown;
    }

    QHash<const CalcSymbol*, int> sourceTypes;
    QHash<QUuid, CalcSymbol*> sourceSymbols;
    QHash<QUuid, int> runCounts;
    QList<QUuid> tracking;
    bool rangeKnown = false;
    bool rangeHasStep = true;
    bool rangeBounded = true;
};

// A parser service whose trees go through the real checker; the columns
// [x] (sensor) and [t] (time) exist.
class CheckerFixture : public ::testing::Test {
protected:
    // The scopes must be attached before the two columns can be found by name in a formula; x
    // keeps the type AddDataSource gave it, while t is made a time column by hand.
    CheckerFixture() : checker(table, &questions), parser(table, checker, printer)
    {
        parser.SetScopeSet(&scopes);
        parser.RegisterFunctions();
        parser.SetFunctionDisabled(63, true);
        parser.SetCurrentScope(1);
        x = scopes.AddDataSource("[x]", QUuid::createUuid());
        t = scopes.AddDataSource("[t]", QUuid::createUuid());
        t->stype = TimeSymbol;
    }

    // Resets the parser first, so read what you need from Root() before the next call. Inside the
    // fixture this member hides the free Check function, which is why tests of the free one do not
    // use CheckerFixture.
    ExpressionAnalysis Check(const char* text)
    {
        parser.Reset();
        parser.ParseStatement(text, 0, false, false);
        return parser.GetExpressionAnalysis();
    }
    const ASTNode* Root() const { return parser.GetExpression() ? parser.GetExpression()->GetRoot() : nullptr; }
    // Creates the name in scope 1, the current scope set in the constructor. Call it before Check,
    // as a name that does not exist yet gives code 1.
    CalcSymbol* Defined(const char* name, int stype)
    {
        CalcSymbol* symbol = scopes.CreateName(name, 1);
        symbol->stype = stype;
        return symbol;
    }

    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
    // Members are built in this order: the checker takes the table and the questions, and the
    // parser takes the table, the checker and the printer. Moving the parser up would hand it
    // objects that are not yet constructed.
    FunctionTable table;
    FakeParserScopes scopes;
    CheckerQuestions questions;
    ZCalcExpressionChecker checker;
    FakePrinter printer;
    ZCalcParser parser;
    CalcSymbol* x = nullptr;
    CalcSymbol* t = nullptr;
};

// One formula and its expected result. All bits of flagsSet must be present and all bits of
// flagsClear absent; bits in neither are not compared, so 0 asks nothing. The three maxima are
// compared exactly. errorArgument counts from 0, and -1 means that no single argument is blamed,
// as for pow(2), where the number of arguments is wrong.
struct CheckCase {
    const char* text;
    int code;
    int kind;
    quint32 flagsSet;
    quint32 flagsClear;
    quint32 maxSmoothWindow;
    quint32 maxReach;
    quint32 maxDerivativeHalfWidth;
    int errorArgument;
};

class ChecksFormulas : public CheckerFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ChecksFormulas, ToCodeKindFlagsAndMaxima)
{
    const CheckCase& c = GetParam();
    // b is the known number in the table's formulas; c stays undefined on purpose for the last
    // row.
    Defined("b", NumberSymbol);
    const ExpressionAnalysis analysis = Check(c.text);
    EXPECT_EQ(static_cast<int>(analysis.code), c.code) << c.text;
    EXPECT_EQ(static_cast<int>(analysis.kind), c.kind) << c.text;
    EXPECT_EQ(analysis.flags & c.flagsSet, c.flagsSet) << c.text << " flags " << std::hex << analysis.flags;
    EXPECT_EQ(analysis.flags & c.flagsClear, 0u) << c.text << " flags " << std::hex << analysis.flags;
    // Refused calls are compared too: smooth(3, [x]) must leave the window at 0, not at the
    // rejected 3.
    EXPECT_EQ(analysis.maxSmoothWindow, c.maxSmoothWindow) << c.text;
    EXPECT_EQ(analysis.maxReach, c.maxReach) << c.text;
    EXPECT_EQ(analysis.maxDerivativeHalfWidth, c.maxDerivativeHalfWidth) << c.text;
    EXPECT_EQ(checker.LastCheck().errorArgument, c.errorArgument) << c.text;
}

// Derivative windows give a half width of (n - 1) / 2 rounded down: 7 gives 3, 6 gives 2 and 2
// gives 0, and the reach equals it. previous(4, [x]) has reach 4 but no half width. Smoothing
// takes 5, also in parentheses, and refuses 3 and 6. A signed range step must match the direction:
// 10 to 0 with +1 gives 24, 0 to 10 with -1 gives 23, and equal ends give 25. Refused ranges keep
// kind 3, whereas refused calls drop to kind 0.
INSTANTIATE_TEST_SUITE_P(
    ZCalcChecker, ChecksFormulas,
    ::testing::Values(
        CheckCase{"sin(30\u00B0)", 0, 1, 0, 0x8, 0, 0, 0, -1}, CheckCase{"sin(b)", 0, 1, 0x8, 0, 0, 0, 0, -1},
        CheckCase{"arctan(30\u00B0)", 0, 1, 0x8, 0, 0, 0, 0, -1},
        CheckCase{"smooth(5, [x])", 0, 2, 0x900, 0x8, 5, 0, 0, -1},
        CheckCase{"smooth((5), [x])", 0, 2, 0x900, 0, 5, 0, 0, -1},
        CheckCase{"smooth(3, [x])", 14, 0, 0x800, 0x100, 0, 0, 0, 0},
        CheckCase{"smooth(6, [x])", 14, 0, 0, 0x100, 0, 0, 0, 0},
        CheckCase{"derivative(7, [x], [t])", 0, 2, 0x31500, 0x2000, 0, 3, 3, -1},
        CheckCase{"derivative(6, [x], [t])", 0, 2, 0x33500, 0, 0, 2, 2, -1},
        CheckCase{"derivative(2, [x], [t])", 0, 2, 0x2000, 0x30000, 0, 0, 0, -1},
        CheckCase{"derivative(1, [x], [t])", 13, 0, 0, 0, 0, 0, 0, 0},
        CheckCase{"derivative(3, [x], b)", 15, 0, 0, 0, 0, 0, 0, 2},
        CheckCase{"previous(4, [x])", 0, 2, 0x19500, 0, 0, 4, 0, -1},
        CheckCase{"integral([x], [t])", 0, 2, 0x3500, 0x10000, 0, 0, 0, -1},
        CheckCase{"avg([x])", 0, 2, 0x2000300, 0, 0, 0, 0, -1},
        CheckCase{"avg(b)", 10, 0, 0, 0, 0, 0, 0, 0},
        CheckCase{"peakamp(b, [x])", 11, 0, 0, 0, 0, 0, 0, 0},
        CheckCase{"peakamp(-2, [x])", 0, 2, 0x40300, 0, 0, 0, 0, -1},
        CheckCase{"pow(2)", 7, 0, 0, 0, 0, 0, 0, -1},
        CheckCase{"random()", 0, 1, 0, 0, 0, 0, 0, -1},
        CheckCase{"outputswitch(1)", 44, 0, 0, 0, 0, 0, 0, -1},
        CheckCase{"outputstate(1, 2, 3)", 46, 0, 0, 0, 0, 0, 0, -1},
        CheckCase{"a = a + 1", 20, 0, 0, 0x1, 0, 0, 0, -1},
        CheckCase{"y = 2 * b", 0, 4, 0x1, 0, 0, 0, 0, -1},
        CheckCase{"{0 .. 10; 2.5}", 22, 3, 0x2, 0, 0, 0, 0, -1},
        CheckCase{"{0 .. 10; 0}", 22, 3, 0x2, 0, 0, 0, 0, -1},
        CheckCase{"{0 .. 10; 5}", 0, 3, 0x2, 0x10, 0, 0, 0, -1},
        CheckCase{"{10 .. 0; +1}", 24, 3, 0x2, 0, 0, 0, 0, -1},
        CheckCase{"{0 .. 10; -1}", 23, 3, 0x2, 0, 0, 0, 0, -1},
        CheckCase{"{0 .. 0; +1}", 25, 3, 0x2, 0, 0, 0, 0, -1},
        CheckCase{"{0 .. 10; \u211D}", 0, 3, 0x12, 0x20, 0, 0, 0, -1},
        CheckCase{"{0 .. 10\u00B0; \u211D}", 28, 3, 0x2, 0, 0, 0, 0, -1},
        CheckCase{"[x]", 0, 2, 0x4, 0, 0, 0, 0, -1}, CheckCase{"[x] + 1", 0, 2, 0, 0x4, 0, 0, 0, -1},
        CheckCase{"c + 1", 1, 0, 0, 0, 0, 0, 0, -1}));

TEST_F(CheckerFixture, PrintsTheResultTextsOfItsCodes)
{
    Check("pow(2)");
    EXPECT_EQ(CheckResultText(checker.LastCheck()), QByteArray("Wrong number of parameters\n"));
    Check("a = a + 1");
    EXPECT_EQ(CheckResultText(checker.LastCheck()), QByteArray("Symbol has a circular reference!\n"));
    Check("smooth(3, [x])");
    EXPECT_TRUE(CheckResultText(checker.LastCheck()).isEmpty()) << "code 14 prints nothing";

    // A bare record is enough here, since the text is made from the code, the argument number and
    // the expected type alone.
    ZCalcChecker record;
    record.code = CheckBadArgument;
    record.errorArgument = 1;
    // The position in this list is the expectedArgType value, 0 to 8. The leading blanks in
    // entries 3 and 8 are part of the expected text, which therefore has two blanks after
    // "expected".
    const char* const expected[] = {"no parameter\n",         "number\n",
                                    "measurement\n",          " both allowed\n",
                                    "number literal\n",       "integer literal >= 1\n",
                                    "integer literal >= 2\n", "odd integer literal >= 3\n",
                                    " measurement ref only\n"};
    for (int type = 0; type <= 8; ++type) {
        record.expectedArgType = type;
        EXPECT_EQ(CheckResultText(record), QByteArray("Bad function call for argument 1: expected ") + expected[type]);
    }
    record.code = CheckNestedAssignment;
    EXPECT_EQ(CheckResultText(record), QByteArray("Illegal assignment\n"));
}

TEST_F(CheckerFixture, ListsAnUndefinedNameAndStaysValid)
{
    const ExpressionAnalysis analysis = Check("c + 1");
    EXPECT_EQ(analysis.code, 1u);
    EXPECT_EQ(analysis.kind, 0u);
    ASSERT_EQ(checker.UndefinedSymbols().size(), 1u);
    EXPECT_EQ(QByteArray(checker.UndefinedSymbols().front()->name), QByteArray("c"));
    ASSERT_NE(Root(), nullptr);
    // An undefined name leaves the tree in place and its root Pending, not Error.
    EXPECT_EQ(Root()->status, Pending);
}

TEST_F(CheckerFixture, FindsACircleThroughTheDependencies)
{
    CalcSymbol* a = Defined("a", NumberSymbol);
    CalcSymbol* b = Defined("b", NumberSymbol);
    // The link is planted by hand, so the checker must follow b's dependency list to get back to
    // a; neither formula names a on its right side.
    AddDependency(b, a);  // b = a is defined
    EXPECT_EQ(Check("a = b").code, 20u);
    EXPECT_EQ(Check("a = b + 1").code, 20u);
    RemoveDependency(b, a);
    // The same formula passes once the link is gone, so the verdict comes from the current lists
    // and not from an earlier check.
    EXPECT_EQ(Check("a = b").code, 0u);
}

TEST_F(CheckerFixture, GivesTheTargetTheTypeOfWhatItIsAssigned)
{
    Check("y = [x] * 2");
    ASSERT_NE(Root(), nullptr);
    const CalcSymbol* y = Root()->left.symbol;
    EXPECT_EQ(y->stype, SensorSymbol) << "a measurement target is refined by what it reads";
    // Assignment kinds lie three above the kind of the right side: number 1 becomes 4, measurement
    // 2 becomes 5, range 3 becomes 6.
    EXPECT_EQ(parser.GetExpressionAnalysis().kind, 5u);
    Check("z = [t]");
    EXPECT_EQ(Root()->left.symbol->stype, TimeSymbol);
    Check("w = {0 .. 1; 5}");
    EXPECT_EQ(Root()->left.symbol->stype, ModelRangeSymbol);
    EXPECT_EQ(parser.GetExpressionAnalysis().kind, 6u);
}

TEST_F(CheckerFixture, RefusesAssignmentsToConstants)
{
    CalcSymbol* k = Defined("k", NumberSymbol);
    // k remains a NumberSymbol; only the answered source type 100 makes it a constant, so the
    // refusal depends on the question being asked.
    questions.sourceTypes.insert(k, 100);
    EXPECT_EQ(Check("k = 3").code, 19u);
}

TEST_F(CheckerFixture, RefusesMeasurementReferencesWhenTheServiceSaysSo)
{
    // The option is set before Check and has to survive the parser reset that Check starts with.
    parser.SetCheckOption(0);
    EXPECT_EQ(Check("[x] + 1").code, 43u);
    parser.SetCheckOption(1);
    EXPECT_EQ(Check("[x] + 1").code, 0u);
}

TEST_F(CheckerFixture, SetsReferenceFlagsAndTheirCopy)
{
    const ExpressionAnalysis analysis = Check("[x] + [t]");
    // The low 16 bits are repeated in the high 16 bits: 0x17 becomes 0x170017. Using only [x]
    // gives 0x3, so the further 0x14 comes from adding [t].
    EXPECT_EQ(analysis.referenceFlags, 0x170017u) << std::hex << analysis.referenceFlags;
    EXPECT_EQ(Check("[x] * [x]").referenceFlags, 0x30003u) << "one symbol twice is one input";
}

TEST_F(CheckerFixture, CountsMultiRunColumnsWithoutSelectors)
{
    // The steps build on each other: run counts set for one check still hold in the next. Run
    // counts of 3 and 2 clash with code 42 only while both columns are plain measurements.
    x->stype = MeasurementSymbol;
    t->stype = MeasurementSymbol;
    questions.runCounts.insert(x->euid, 3);
    EXPECT_EQ(Check("[x] + [t]").code, 0u) << "one multi-run column is fine";
    questions.runCounts.insert(t->euid, 2);
    EXPECT_EQ(Check("[x] + [t]").code, 42u);
    x->stype = UserEnteredSymbol;
    t->stype = UserEnteredSymbol;
    EXPECT_EQ(Check("[x] + [t]").code, 0u) << "user-entered columns may be mixed";
    // Tracking is asked separately from the counts and raises a flag without making the formula
    // invalid.
    questions.tracking.append(x->euid);
    const ExpressionAnalysis live = Check("[x] + [t]");
    EXPECT_EQ(live.flags & CheckFlags::LiveRuns, CheckFlags::LiveRuns);
}

// Flag 0x400000 asks of every reference a data-group selector, whether or
// not it names a unit: a new typed column has none.
TEST_F(CheckerFixture, EveryReferenceSelectsItsDataGroupWithOrWithoutAUnit)
{
    scopes.AddDataSource("[Data]", QUuid::createUuid());
    // [Mass] and the unit g share the number 7; [Data] has no such number and is never written
    // with a unit.
    scopes.AddDataSource("[Mass]", QUuid::createUuid(), 7);
    scopes.AddUnit("g", 7);
    scopes.AddDataGroup("Run 1", QUuid::createUuid());
    scopes.AddDataGroup("Run 2", QUuid::createUuid(), 1, 2);
    const struct {
        const char* text;
        bool everySelected;
    } cases[] = {
        {"[Data, Run 1] * 2", true},
        {"[Mass (g), Run 1] * 2", true},
        {"[Mass, Run 2] + [Data, Run 1]", true},
        {"[Data] * 2", false},
        {"[Mass (g)] * 2", false},
        {"[Data, Run 1] + [Mass (g)]", false},
        {"[Data, Run 1] + [Data]", false},
    };
    for (const auto& c : cases) {
        const ExpressionAnalysis analysis = Check(c.text);
        EXPECT_EQ(analysis.code, 0u) << c.text;
        // One reference without a selector clears the flag, even if the same column also appears
        // with one. The code stays 0, so a missing selector is reported but not refused.
        EXPECT_EQ((analysis.flags & CheckFlags::EveryReferenceSelected) != 0, c.everySelected)
            << c.text << " flags " << std::hex << analysis.flags;
    }
}

TEST_F(CheckerFixture, AsksTheDefiningFormulaOfAReferencedModelRange)
{
    x->stype = ModelRangeSymbol;
    // The column itself holds no range here, so these answers are the checker's source for its
    // step and limits.
    questions.rangeKnown = true;
    questions.rangeHasStep = false;
    questions.rangeBounded = false;
    const ExpressionAnalysis analysis = Check("[x] * 2");
    // Bit 0x10 stands for a missing step and 0x20 for missing limits. The table's bounded range
    // over all reals sets only the first of them; this reference sets both.
    EXPECT_EQ(analysis.flags & 0x30u, 0x30u);
    EXPECT_EQ(analysis.referenceFlags & 0x9u, 0x9u);
}

TEST_F(CheckerFixture, RecordsTheFailingCallAsItsFunctionId)
{
    const ExpressionAnalysis analysis = Check("outputvoltage(2)");
    EXPECT_EQ(analysis.code, 45u);
    ASSERT_EQ(analysis.text.size(), 1);
    // The text is a single character whose code is the function id, 61, and is not meant to be
    // read as a letter or sign.
    EXPECT_EQ(analysis.text.at(0).unicode(), 61);
}

// Trees the parser does not make: literal texts written by other means.
struct LiteralCase {
    const char* text;
    int code;
};

class ChecksLiteralTexts : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ChecksLiteralTexts, ForSeparatorsAndExponents)
{
    ASTNode* node = NewNode(Number);
    // The node gets its own heap copy of the literal, because the tree is freed at the end and
    // must not hold the parameter's string.
    node->right.text = qstrdup(GetParam().text);
    ZCalcChecker record;
    InitChecker(record);
    Check(record, node);
    EXPECT_EQ(record.code, GetParam().code) << GetParam().text;
    // Status and code go together: any nonzero code marks the node as Error, and 0 leaves it at
    // StatusNone.
    EXPECT_EQ(node->status, GetParam().code ? Error : StatusNone) << GetParam().text;
    FreeTree(node);
}

// Code 16 is an exponent with no digit before it. Code 17 is a separator too many: a second one in
// the mantissa, where comma and point count together as in 1,2.3e4, or one inside the exponent as
// in 1e3.5.
INSTANTIATE_TEST_SUITE_P(ZCalcChecker, ChecksLiteralTexts,
                         ::testing::Values(LiteralCase{"1.5", 0}, LiteralCase{"1.5e3", 0}, LiteralCase{".e3", 16},
                                           LiteralCase{"e3", 16}, LiteralCase{"1.2.3", 17},
                                           LiteralCase{"1,2.3e4", 17}, LiteralCase{"1e3.5", 17}));

TEST(ZCalcCheckerRecord, HasNoTreeCodeAndCombinesKinds)
{
    ZCalcChecker record;
    InitChecker(record);
    Check(record, nullptr);
    EXPECT_EQ(record.code, CheckNoTree);
    // Kind 1 gives way to 2 and 8, 7 wins over 8, and 0, the kind of a refused formula, wins over
    // 1.
    EXPECT_EQ(CombineKinds(1, 2), 2);
    EXPECT_EQ(CombineKinds(7, 8), 7);
    EXPECT_EQ(CombineKinds(1, 8), 8);
    EXPECT_EQ(CombineKinds(1, 1), 1);
    EXPECT_EQ(CombineKinds(1, 0), 0);
    EXPECT_EQ(CountListArguments(nullptr), 0);
}

TEST_F(CheckerFixture, ResetStatusesKeepsLiteralsAndUnboundReferences)
{
    Check("c + 2 * b");
    ASSERT_NE(Root(), nullptr);
    ASTNode* root = const_cast<ASTNode*>(Root());
    // The statuses are overwritten by hand so that the reset has something to undo. The tree is c
    // + (2 * b): the sum and the product must be cleared, while the literal 2 and the unbound c
    // keep what they have.
    root->status = Error;
    root->right.node->status = Error;
    root->right.node->left.node->status = Folded;
    ResetStatuses(checker.LastCheck(), root, false);
    EXPECT_EQ(root->status, StatusNone);
    EXPECT_EQ(root->right.node->status, StatusNone);
    EXPECT_EQ(root->right.node->left.node->status, Folded) << "a literal keeps its status";
    EXPECT_EQ(root->left.node->status, Pending) << "a reference to an undefined name keeps its status";
}

// An internal formula's transform standing for its column.
TEST(ZCalcCheckerRecord, CountsATransformOfAnInternalFormulaAsData)
{
    FunctionTable table;
    CheckerQuestions questions;
    CalcSymbol* function = NewSymbol("avg");
    function->stype = BuiltInFunctionSymbol;
    function->ftype = 36;
    CalcSymbol* internal = NewSymbol("[internal]");
    internal->stype = CalculationSymbol;
    internal->euid = QUuid::createUuid();
    // The binding carries only the internal formula's EUID; this entry lets the checker get from
    // it to the symbol.
    questions.sourceSymbols.insert(internal->euid, internal);
    questions.tracking.append(internal->euid);

    ASTNode* call = NewNode(TransformCall);
    call->left.binding = new TransformBinding;
    call->left.binding->functionSymbol = function;
    call->left.binding->internalExpressionId = internal->euid;
    call->left.binding->bindingFlags = 0x30000;
    ZCalcChecker record;
    // Both pointers are set before InitChecker and are needed by the check after it, so
    // InitChecker has to leave them alone. transformsAsData is set after it.
    record.functions = &table;
    record.questions = &questions;
    InitChecker(record);
    record.transformsAsData = 1;
    ASTNodeList transformInputs;
    Check(record, call, nullptr, nullptr, &transformInputs);
    EXPECT_EQ(record.code, CheckValid);
    EXPECT_EQ(record.kind, MeasurementExpression);
    EXPECT_EQ(transformInputs, ASTNodeList{call});
    // The halves differ here: the low one is 0x21, and the high one has bit 0x2 as well.
    EXPECT_EQ(record.referenceFlags, 0x230021u) << std::hex << record.referenceFlags;
    EXPECT_EQ(record.flags & CheckFlags::LiveRuns, CheckFlags::LiveRuns);

    // Only the function type changes; the same tree and record are checked again, and the kind
    // follows the new type.
    function->ftype = 65;
    Check(record, call, nullptr, nullptr, &transformInputs);
    EXPECT_EQ(record.kind, RunParameterExpression) << "a single-value statistic";
    record.transformsAsData = 0;
    Check(record, call);
    // Two checks were given this list, yet it holds the call once, so a repeated check does not
    // add a second entry.
    EXPECT_EQ(transformInputs.size(), 1u) << "the list given before is not touched";
    EXPECT_EQ(record.flags & CheckFlags::SingleValue, CheckFlags::SingleValue) << "checked as a call";
    // The tree goes first, because its binding still points at the function symbol.
    FreeTree(call);
    FreeSymbol(internal);
    FreeSymbol(function);
}

}  // namespace
}  // namespace CalculatorTest

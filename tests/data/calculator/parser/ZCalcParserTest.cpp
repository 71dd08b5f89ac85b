/*
 * Drives the parser service through whole statements and checks the tree, the root kind and the
 * analysis code each leaves behind. Faulty texts also go through Parse, which expects
 * ParseStatement to return 0 for them too, so a failed formula shows only in the code and the
 * shape of the tree. The fake scopes supply names, units and data groups, and the fake checker can
 * be made to throw. Tests of printed output capture the log and turn the debug category on for a
 * limited block.
 */
#include <gtest/gtest.h>

#include "data/calculator/parser/ZCalcParserFixture.h"
#include "data/calculator/tree/FormulaDebugOutput.h"
#include "support/LogCapture.h"
#include "support/TestLocale.h"

namespace CalculatorTest {
namespace {

// One row of the table below: a statement and the three results expected from parsing it.
struct StatementCase {
    const char* text;
    const char* tree;  // the compact picture of the result
    int rootKind;
    int code;
};

class ParsesStatements : public ZCalcParserFixture, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(ParsesStatements, ToTheirTreeKindAndCode)
{
    const StatementCase& c = GetParam();
    Parse(c.text);
    EXPECT_EQ(DumpTree(Root()), QByteArray(c.tree)) << c.text;
    EXPECT_EQ(parser.GetRootKind(), c.rootKind) << c.text;
    EXPECT_EQ(Code(), c.code) << c.text;
}

// The rows cover the borders between statement kinds. The sign inside "<=" does not make an
// assignment. A function name such as sin may still be a target. As neg is disabled, "neg(2)"
// reads as a name multiplied by a parenthesis. A broken right side keeps the target and stores the
// rest as an ExpressionString: code 2 if nothing follows the sign, 41 for "3 +". An empty text
// leaves no tree, root kind 0 and code 4.
INSTANTIATE_TEST_SUITE_P(
    ZCalcParser, ParsesStatements,
    ::testing::Values(StatementCase{"my value = 3", "Assignment(my value, 3)", Assignment, 0},
                      StatementCase{"2x = 5", "Assignment(2x, 5)", Assignment, 0},
                      StatementCase{"  y = 1", "Assignment(y, 1)", Assignment, 0},
                      StatementCase{"x <= 3", "LessOrEqual(x, 3)", LessOrEqual, 1},
                      StatementCase{"sin = 3", "Assignment(sin, 3)", Assignment, 0},
                      StatementCase{"neg(2)", "ImplicitMultiply(neg, Parentheses(2))", ImplicitMultiply, 1},
                      StatementCase{"x = 3 +", "BadAssignment(x, ExpressionString(3 +))", BadAssignment, 41},
                      StatementCase{"x =", "BadAssignment(x, ExpressionString())", BadAssignment, 2},
                      StatementCase{"", "null", 0, 4}));

TEST_F(ZCalcParserFixture, PendingAssignmentHasStatusTwoAndTheNameReset)
{
    Parse("x =");
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->status, Pending);
    EXPECT_EQ(Root()->left.symbol->stype, UnknownSymbol);
    Parse("x = 3 +");
    // Both statements give a BadAssignment root, so the status is what separates a name still
    // waiting for its formula from a formula with an error.
    EXPECT_EQ(Root()->status, Error);
    EXPECT_EQ(Root()->right.node->right.integer, 2) << "the error column counts from the text after the sign";
}

TEST_F(ZCalcParserFixture, KeepsGreekLettersWrittenOutInSpelledNames)
{
    Parse("alpha = 2");
    ASSERT_NE(Root(), nullptr);
    const CalcSymbol* target = Root()->left.symbol;
    // The symbol is stored under the Greek letter itself, and the spelling as typed is kept apart,
    // keyed by the symbol pointer.
    EXPECT_EQ(QByteArray(target->name), QByteArray("\xCE\xB1"));
    EXPECT_EQ(parser.GetSpelledNames().value(target), QByteArray("alpha"));
    EXPECT_EQ(Root()->spacing[0], 0) << "the spacing pass matched the name as written";
}

TEST_F(ZCalcParserFixture, FindsFunctionsInAnyCaseAndNotWhenDisabled)
{
    EXPECT_NE(parser.FindSymbol("SIN"), nullptr);
    EXPECT_EQ(parser.FindSymbol("neg"), nullptr);
    // Disabling only hides the function from the lookup; enabling it again needs no new
    // registration.
    parser.SetFunctionDisabled(63, false);
    EXPECT_NE(parser.FindSymbol("neg"), nullptr);
    EXPECT_TRUE(parser.AddFunctionAlias("sin", 7, "sinus"));
    EXPECT_FALSE(parser.AddFunctionAlias("sin", 7, "sinus")) << "an alias is added once";
    // The alias resolves to the function number of sin, 11, so code that goes by number treats
    // both names alike.
    EXPECT_EQ(parser.FindSymbol("sinus")->ftype, 11);
    EXPECT_TRUE(parser.RemoveRenamedAlias("sin", "sinus"));
    EXPECT_EQ(parser.FindSymbol("sinus"), nullptr);
}

TEST_F(ZCalcParserFixture, SplitsAssignmentsAsTheParseRewritesThem)
{
    QByteArray text("my value\n= 3");
    QByteArray name;
    int nameClass = -1;
    EXPECT_TRUE(parser.SplitAssignment(text, name, nameClass));
    // The split rewrites the caller's text in place: the name with a blank gets quotes and the
    // line break before the sign is dropped.
    EXPECT_EQ(text, QByteArray("\"my value\"= 3"));
    EXPECT_EQ(name, QByteArray("\"my value\""));
    EXPECT_EQ(nameClass, 1);
    text = "[a] = 2";
    EXPECT_FALSE(parser.SplitAssignment(text, name, nameClass));
    text = "1 + 2";
    // A text without an assignment also returns true, so callers must look at the name class, 0
    // here, to learn whether there is a target.
    EXPECT_TRUE(parser.SplitAssignment(text, name, nameClass));
    EXPECT_EQ(nameClass, 0);
}

// ---- Numbers under the locale settings ----

double AssignedValue(const ASTNode* root)
{
    // The -1.0 marks a root that is not an assignment with a right side, and no test here expects
    // it as a value. The number is read without checking the node kind, so the right side has to
    // be a single literal.
    return root && root->kind == Assignment && root->right.node ? root->right.node->left.number : -1.0;
}

TEST_F(ZCalcParserFixture, ReadsNumbersWithEitherSeparatorAndNativeDigits)
{
    TestSupport::TestLocale locale(TestSupport::LocaleKind::Neutral);
    EXPECT_DOUBLE_EQ(AssignedValue(Parse("x = 1.5")), 1.5);
    // These bytes are the Arabic-Indic digits 1 and 5 around the Arabic decimal separator. They
    // read as 1.5 whether the parser is set to decimal point or decimal comma.
    EXPECT_DOUBLE_EQ(AssignedValue(Parse("x = \xD9\xA1\xD9\xAB\xD9\xA5")), 1.5);
    parser.SetDecimalComma(true);
    EXPECT_DOUBLE_EQ(AssignedValue(Parse("x = 1,5")), 1.5);
    EXPECT_DOUBLE_EQ(AssignedValue(Parse("x = \xD9\xA1\xD9\xAB\xD9\xA5")), 1.5);
    // With the decimal comma on, the semicolon separates arguments, so "1,5; 2" is two arguments
    // and not three. The dump still writes a comma between them.
    const ASTNode* root = Parse("pow(1,5; 2)");
    EXPECT_EQ(DumpTree(root), QByteArray("Call:pow(ArgumentList(1,5, 2))"));
    EXPECT_DOUBLE_EQ(root->right.node->left.node->left.number, 1.5);
}

TEST_F(ZCalcParserFixture, StoresLiteralsInTheNativeDigitsOfTheLocale)
{
    // This local object shadows the fixture member of the same name.
    TestSupport::TestLocale locale(TestSupport::LocaleKind::Arabic);
    const ASTNode* root = Parse("x = 1.5");
    EXPECT_DOUBLE_EQ(AssignedValue(root), 1.5);
    // Only the stored text changes to the native digits; the value of the node stays 1.5.
    EXPECT_EQ(QByteArray(root->right.node->right.text), QByteArray("\xD9\xA1\xD9\xAB\xD9\xA5"));
    QByteArray stored;
    EXPECT_DOUBLE_EQ(parser.ConvertNumber("2.5", true, stored), 2.5);
    EXPECT_EQ(stored, QByteArray("2.5")) << "an exponent keeps its digits";
}

// ---- References ----

TEST_F(ZCalcParserFixture, ResolvesEncodedAndWrittenReferences)
{
    const QUuid euid = QUuid::createUuid();
    const QUuid group = QUuid::createUuid();
    CalcSymbol* temperature = scopes.AddDataSource("[T]", euid, 7);
    // The literal is split before the C because a hex escape takes every hex digit that follows
    // it, and C is one. The "5" in the encoded reference below is split off for the same reason.
    scopes.AddUnit("\xC2\xB0" "C", 12);
    scopes.AddDataGroup("Run 1", group);

    // The encoded form carries the data source id after \x1A, the unit number after \x1B and the
    // data group id after \x1D, with a closing \x1A before the bracket.
    const QByteArray encoded = "[\x1A" + euid.toString().toLatin1() + "\x1B" "5\x1D" + group.toString().toLatin1() +
                               "\x1A]";
    auto record = parser.ResolveReference(encoded.constData());
    EXPECT_EQ(record->symbol, temperature);
    // The unit written in the reference, 5, wins over the default unit 7 of the data source.
    EXPECT_EQ(record->unit, 5);
    EXPECT_EQ(record->dataGroupId, group);

    record = parser.ResolveReference("[T (\xC2\xB0" "C), Run 1]");
    EXPECT_EQ(record->symbol, temperature);
    EXPECT_EQ(record->unit, 12);
    EXPECT_EQ(record->dataGroupId, group);

    record = parser.ResolveReference("[T]");
    EXPECT_EQ(record->unit, 7) << "the default unit";

    record = parser.ResolveReference("[unknown (m)]");
    // A failed lookup still returns a record: its symbol is null and it keeps the whole text as
    // written.
    EXPECT_EQ(record->symbol, nullptr);
    EXPECT_EQ(record->text, QByteArray("[unknown (m)]"));

    const QByteArray unknownEuid = "[\x1A" + QUuid::createUuid().toString().toLatin1() + "\x1A]";
    EXPECT_EQ(parser.ResolveReference(unknownEuid.constData())->symbol, nullptr);
}

// ---- Expression operations ----

TEST_F(ZCalcParserFixture, DescribesTheOneCallOfAOneArgumentFunction)
{
    QByteArray out1;
    QByteArray out2;
    // The result tells where the call stands: 0 the function does not take exactly one argument, 1
    // no expression, 2 no such call, 3 more than one call, 4 the call is the whole right side of
    // an assignment, 5 the call is the whole expression, 6 the call is part of a larger formula.
    EXPECT_EQ(parser.DescribeCallOf(19, "v", out1, out2), 0) << "pow takes two arguments";
    parser.Reset();
    EXPECT_EQ(parser.DescribeCallOf(11, "v", out1, out2), 1);
    Parse("1 + 2");
    EXPECT_EQ(parser.DescribeCallOf(11, "v", out1, out2), 2);
    Parse("sin(1) + sin(2)");
    EXPECT_EQ(parser.DescribeCallOf(11, "v", out1, out2), 3);
    Parse("sin(1)");
    EXPECT_EQ(parser.DescribeCallOf(11, "v", out1, out2), 5);
    EXPECT_EQ(out1, QByteArray("v=1"));
    Parse("y = sin(1)");
    EXPECT_EQ(parser.DescribeCallOf(11, "v", out1, out2), 4);
    EXPECT_EQ(out1, QByteArray("y=1"));
    Parse("y = 2 * sin(1)");
    EXPECT_EQ(parser.DescribeCallOf(11, "v", out1, out2), 6);
    // For case 6 the first text is the formula with the call replaced by the given name, and the
    // second sets that name to the argument: y = 2 * v with v = 1.
    EXPECT_EQ(out1, QByteArray("Assignment(y, Multiply(2, v))"));
    EXPECT_EQ(out2, QByteArray("v=1"));
    EXPECT_EQ(DumpTree(Root()), QByteArray("Assignment(y, Multiply(2, Call:sin(1)))")) << "the call is back";
}

TEST_F(ZCalcParserFixture, AnswersWithoutExpressionAndForPendingNames)
{
    parser.Reset();
    EXPECT_EQ(parser.GetExpressionAnalysis().code, 4u);
    EXPECT_TRUE(parser.CreatePendingAssignment("z", true));
    EXPECT_EQ(parser.GetRootKind(), BadAssignment);
    // The pending assignment answers with the same root kind and code as the typed text "x =".
    EXPECT_EQ(parser.GetExpressionAnalysis().code, 2u);
    EXPECT_EQ(parser.GetExpressionAnalysis().flags & 0x80, 0x80u);
}

TEST_F(ZCalcParserFixture, ListsUndefinedNamesWithoutPendingRows)
{
    Parse("y = a + b");
    QStringList names;
    ASSERT_TRUE(parser.ListUndefinedNames(names, 1));
    EXPECT_TRUE(names.contains("a"));
    EXPECT_TRUE(names.contains("y")) << "the target waits with them";
    // A pending row for the symbol of a takes that name off the list, although it is still
    // undefined.
    scopes.pendingRows.append(scopes.Level(1).Find("a"));
    // Without the clear, an a left over from the first call could fail the check below.
    names.clear();
    parser.ListUndefinedNames(names, 1);
    EXPECT_FALSE(names.contains("a"));
}

TEST_F(ZCalcParserFixture, RetargetsAndRewritesNeg)
{
    Parse("1 + 2");
    // A bare expression is wrapped: the old root becomes the right side of a new assignment.
    ASSERT_TRUE(parser.RetargetAssignment("w", 1));
    EXPECT_EQ(DumpTree(Root()), QByteArray("Assignment(w, Add(1, 2))"));
    EXPECT_EQ(parser.GetAnalysis().flags & 0x1, 0x1u) << "checked again";
    EXPECT_FALSE(parser.RetargetAssignment("w", 4)) << "no container at that level";
    // neg has to be enabled before the parse; otherwise "neg(3)" would become a multiplication and
    // there would be no call to rewrite.
    parser.SetFunctionDisabled(63, false);
    Parse("2 * neg(3)");
    EXPECT_TRUE(parser.RewriteNegCalls());
    EXPECT_EQ(DumpTree(Root()), QByteArray("Multiply(2, UnaryMinus(3))"));
}

TEST_F(ZCalcParserFixture, DetachedAssignmentsStandForTheirTarget)
{
    parser.Reset();
    parser.ParseStatement("q = 4", 1, false, false);
    CalcSymbol* target = parser.GetAssignedSymbol(true);
    CalcSymbol* copy = parser.GetAssignedSymbol(false);
    ASSERT_NE(copy, target);
    EXPECT_TRUE(checker.lastRequest.targetIsPartner);
    copy->stype = VariableSymbol;
    parser.CommitDetachedTarget(true);
    EXPECT_EQ(Root()->left.symbol, target);
    EXPECT_EQ(target->stype, VariableSymbol);
}

// ---- Faults handled soundly ----

TEST_F(ZCalcParserFixture, OutOfMemoryInsideAParseBecomesCodeThree)
{
    checker.throwOutOfMemory = true;
    parser.Reset();
    // The exception thrown by the checker must stop inside ParseStatement, which turns it into
    // code 3 and leaves no nodes in the pool.
    EXPECT_NO_THROW(parser.ParseStatement("x = 1", 0, false, false));
    EXPECT_EQ(parser.GetErrorCode(), 3);
    EXPECT_TRUE(parser.NodePool().empty());
}

TEST_F(ZCalcParserFixture, RefusesTooLongAndTooDeepTextsBeforeScanning)
{
    TestSupport::LogCapture log;
    Parse(QByteArray(70000, '1'));
    EXPECT_EQ(Code(), 3);
    EXPECT_TRUE(log.Contains("formula text of 70000 bytes refused"));
    // A count of 0 shows that the refused text never got as far as the checker.
    EXPECT_EQ(checker.checks, 0);
    // At 2401 bytes this text is far shorter than the one above; its 1200 levels are what exceeds
    // the cap of 1000.
    Parse(QByteArray(1200, '(') + "1" + QByteArray(1200, ')'));
    EXPECT_EQ(Code(), 3);
    EXPECT_TRUE(log.Contains("nested deeper than the cap of 1000 levels"));
}

TEST_F(ZCalcParserFixture, PrintsOnlyIntoTheDebugCategoryAndNeverUserTextAsFormat)
{
    TestSupport::LogCapture log;
    parser.Reset();
    parser.ParseStatement("x = %s%n%s + (", 0, true, true);
    EXPECT_TRUE(log.Messages(QtDebugMsg).isEmpty()) << "the category is off by default";
    {
        // The guard lives only in this block, and its destructor clears the filter rules again
        // before the log is examined.
        FormulaDebugOn debug;
        parser.Reset();
        parser.ParseStatement("x = %s%n%s + 1", 0, true, true);
        parser.Reset();
        parser.ParseStatement("x = 3", 0, true, true);
    }
    // The percent signs must come out unchanged. If the text were used as a format, %s and %n
    // would be taken as conversions without arguments.
    EXPECT_TRUE(log.Contains("x = %s%n%s + 1"));
    EXPECT_TRUE(log.Contains("Detected error between"));
    EXPECT_EQ(log.Count("==> x\n"), 1);
    EXPECT_EQ(log.Count("=    3\n"), 1);
}

TEST_F(ZCalcParserFixture, TheVerbosePrintShowsInfixTextAndMathML)
{
    TestSupport::LogCapture log;
    {
        FormulaDebugOn debug;
        parser.Reset();
        parser.ParseStatement("x = 3", 0, true, true);
        parser.Reset();
        parser.ParseStatement("y = 4", 0, true, false);
    }
    EXPECT_EQ(log.Count("Infix: Assignment(x, 3)\n"), 1);
    EXPECT_EQ(log.Count("MathML: <math code=0>Assignment(x, 3)</math>\n"), 1);
    EXPECT_FALSE(log.Contains("Assignment(y, 4)")) << "only the verbose print shows the texts";
}

TEST_F(ZCalcParserFixture, BoundsEveryReportAt1023Bytes)
{
    TestSupport::LogCapture log;
    {
        FormulaDebugOn debug;
        ReportError(0, "%s", QByteArray(5000, 'a').constData());
    }
    ASSERT_EQ(log.Messages().size(), 1);
    // The 5000 characters arrive as one message cut to 1023 bytes, not as several messages.
    EXPECT_EQ(log.Messages().at(0).size(), 1023);
}

TEST_F(ZCalcParserFixture, EvaluationErrorsLeaveTheParseStateAlone)
{
    Parse("x = 3 +");
    const int before = Code();
    TestSupport::LogCapture log;
    {
        FormulaDebugOn debug;
        // The report is a static call without a parser object, so the code and the tree of the
        // last parse have to be the same afterwards.
        ZCalcParser::ReportEvaluationError("bad row");
    }
    EXPECT_TRUE(log.Contains("bad row"));
    EXPECT_EQ(Code(), before);
    EXPECT_NE(Root(), nullptr);
}

}  // namespace
}  // namespace CalculatorTest

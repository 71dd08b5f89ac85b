/*
 * Feeds formula texts to the parser and checks the tree, the symbols or the error that come out.
 * FakeParseService answers the parser's questions and keeps its reports, so each check reads the
 * service after Parse returns. Well-formed texts are compared through a printed form of the tree,
 * failing ones through an error code, a span and an empty node pool. The last tests push text
 * length and nesting past their caps, where the parser has to refuse the text before the tree or
 * the recursion grows too large.
 */
#include <gtest/gtest.h>

#include <iterator>

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

#include "data/calculator/parser/CalculationParser.h"
#include "data/calculator/parser/FakeParseService.h"
#include "data/calculator/parser/FormulaLimits.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TreeDump.h"
#include "support/LogCapture.h"

namespace CalculationParserTests {

namespace {

using CalculatorTest::DumpTree;
using CalculatorTest::FakeParseService;

// A formula without its line end, and its tree as DumpTree prints it. With decimalComma set a
// comma belongs to the number and a semicolon parts the arguments, so "pow(1,5;2)" has the two
// arguments 1,5 and 2.
struct GroupingCase {
    const char* text;
    const char* tree;
    bool decimalComma = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failing case is shown as raw bytes.
void PrintTo(const GroupingCase& grouping, std::ostream* out)
{
    *out << '"' << grouping.text << '"';
}

class CalculationParserGrouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(CalculationParserGrouping, BuildsTheTreeOfTheLanguage)
{
    FakeParseService service;
    service.SetDecimalComma(GetParam().decimalComma);
    ASSERT_EQ(service.Parse(QByteArray(GetParam().text) + "\n"), 0);
    EXPECT_FALSE(service.ErrorRecorded());
    // The count is not reset between parses, so an exact 1 holds only because the service is new
    // for each case.
    EXPECT_EQ(service.AcceptCount(), 1);
    EXPECT_EQ(DumpTree(service.Root()), QByteArray(GetParam().tree));
}

// Products group to the right and quotients to the left: a*b/c is a*(b/c), but a/b*c is (a/b)*c.
// Factors written side by side bind tighter than a written product, yet after a quotient they
// become a plain Multiply. Relations share the level of plus, so a < b + c is (a < b) + c. A minus
// before a number is folded into it, as in -2*3, but not when a power follows, as in -2^2, nor for
// zero; before a name it covers the whole product, as in -x*3.
INSTANTIATE_TEST_SUITE_P(
    Texts, CalculationParserGrouping,
    ::testing::Values(
        GroupingCase{"a*b*c", "Multiply(a, Multiply(b, c))"},
        GroupingCase{"a*b/c", "Multiply(a, Divide(b, c))"},
        GroupingCase{"a/b/c", "Divide(Divide(a, b), c)"},
        GroupingCase{"a/b*c", "Multiply(Divide(a, b), c)"},
        GroupingCase{"a/b c", "Multiply(Divide(a, b), c)"},
        GroupingCase{"a/b^2", "Divide(a, Power(b, 2))"},
        GroupingCase{"a*b+c", "Add(Multiply(a, b), c)"},
        GroupingCase{"a+b*c", "Add(a, Multiply(b, c))"},
        GroupingCase{"a b c", "ImplicitMultiply(a, ImplicitMultiply(b, c))"},
        GroupingCase{"a*b c", "Multiply(a, ImplicitMultiply(b, c))"},
        GroupingCase{"a < b + c", "Add(Less(a, b), c)"},
        GroupingCase{"a < b < c", "Less(Less(a, b), c)"},
        GroupingCase{"a - b >= c", "GreaterOrEqual(Subtract(a, b), c)"},
        GroupingCase{"-a+b", "Add(UnaryMinus(a), b)"},
        GroupingCase{"-x*3", "UnaryMinus(Multiply(x, 3))"},
        GroupingCase{"-2*3", "Multiply(-2, 3)"},
        GroupingCase{"-2^2", "UnaryMinus(Power(2, 2))"},
        GroupingCase{"-2", "-2"},
        GroupingCase{"-0", "UnaryMinus(0)"},
        GroupingCase{"2 + -3", "Add(2, -3)"},
        GroupingCase{"a*-b", "Multiply(a, UnaryMinus(b))"},
        GroupingCase{"(-2)", "Parentheses(-2)"},
        GroupingCase{"a^-b", "Power(a, UnaryMinus(b))"},
        GroupingCase{"a^(b^c)", "Power(a, Parentheses(Power(b, c)))"},
        GroupingCase{"2^2x", "Multiply(Power(2, 2), x)"},
        GroupingCase{"2x^2", "ImplicitMultiply(2, Power(x, 2))"},
        GroupingCase{"2(x+1)", "ImplicitMultiply(2, Parentheses(Add(x, 1)))"},
        GroupingCase{"x\u00B2 y", "ImplicitMultiply(PowerSuperscript(x, 2), y)"},
        GroupingCase{"(x)\u00B2 y", "Multiply(PowerSuperscript(Parentheses(x), 2), y)"},
        GroupingCase{"10\u207B\u00B3", "PowerSuperscript(10, -3)"},
        GroupingCase{"sin(x)\u00B2", "PowerSuperscript(Call:sin(x), 2)"},
        GroupingCase{"3\u00B0", "3\u00B0deg"},
        GroupingCase{"pow(a,,b)", "Call:pow(ArgumentList(a, ArgumentList(Empty, b)))"},
        GroupingCase{"pow(a,)", "Call:pow(ArgumentList(a, Empty))"},
        GroupingCase{"pow(,)", "Call:pow(ArgumentList(Empty, Empty))"},
        GroupingCase{"pow(1,5;2)", "Call:pow(ArgumentList(1,5, 2))", true},
        GroupingCase{"random()", "Call:random()"},
        GroupingCase{"x = 3", "Assignment(x, 3)"},
        GroupingCase{"x = {0 .. 1; 0.1}", "Assignment(x, ModelRange(ValueRange(0, 1), 0.1))"},
        GroupingCase{"{0 .. 10; 0.5}", "ModelRange(ValueRange(0, 10), 0.5)"},
        GroupingCase{"{-\u221E .. 5; \u211D}", "ModelRange(ValueRange(Infinity(-\u221E), 5))"},
        GroupingCase{"{0 .. 1; +2}", "ModelRange(ValueRange(0, 1), UnaryPlus(2))"},
        GroupingCase{"{-1 .. 10 s/2; -x}",
                     "ModelRange(ValueRange(-1, Divide(ImplicitMultiply(10, s), 2)), UnaryMinus(x))"},
        GroupingCase{"{-2 s .. 1\u00B0; 2}", "ModelRange(ValueRange(ImplicitMultiply(-2, s), 1\u00B0deg), 2)"},
        GroupingCase{"[Nowhere] + 1", "Add(?[Nowhere], 1)"}));

TEST(CalculationParser, BuildsReferencesWithUnitAndDataGroupFromTheRecord)
{
    FakeParseService service;
    bool created = false;
    CalcSymbol* voltage = service.Names().Lookup("[Voltage]", true, created);
    voltage->stype = SensorSymbol;
    const QUuid group = QUuid::createUuid();
    // Unit 3 and the group appear as nested nodes in the dump; unit -1 with a null group, as in
    // the next record, gives the bare reference. The dump's 2 and 5 come from the data group added
    // below.
    service.AddReference("[Voltage (mV), Run 2]", ResolvedReference{voltage, 3, group, {}});
    service.AddReference("[Voltage]", ResolvedReference{voltage, -1, {}, {}});
    service.AddDataGroup(group, 2, 5);
    ASSERT_EQ(service.Parse("[Voltage (mV), Run 2] + [Voltage]\n"), 0);
    EXPECT_EQ(DumpTree(service.Root()), QByteArray("Add([Voltage](Unit 3(Group 2 5)), [Voltage])"));
}

TEST(CalculationParser, ListsNewNamesAsUndefinedOnceAndRemembersANewTarget)
{
    FakeParseService service;
    ASSERT_EQ(service.Parse("y = x * x + z\n"), 0);
    // x is used twice but listed once, in order of first use, and the assignment target y is kept
    // apart from the undefined names.
    ASSERT_EQ(service.UndefinedSymbols().size(), 2u);
    EXPECT_STREQ(service.UndefinedSymbols()[0]->name, "x");
    EXPECT_STREQ(service.UndefinedSymbols()[1]->name, "z");
    ASSERT_NE(service.AssignedSymbol(), nullptr);
    EXPECT_STREQ(service.AssignedSymbol()->name, "y");
}

TEST(CalculationParser, AcceptsAnEmptyLineAndPrintsThePrompt)
{
    FakeParseService service;
    EXPECT_EQ(service.Parse("\n"), 0);
    EXPECT_EQ(service.Console(), QList<QByteArray>{"> "});
    EXPECT_EQ(service.Root(), nullptr);
    EXPECT_EQ(service.Parse(""), 0) << "an empty text is the empty statement";
    EXPECT_FALSE(service.ErrorRecorded());
}

// A text with its own line end, and the span as begin line, begin column, end line, end column.
// All four count from zero, and an end column lies just behind the last character.
struct FailureCase {
    const char* text;
    int code;
    int position[4];
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << '"' << failure.text << '"';
}

class CalculationParserFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CalculationParserFailures, RecordTheCodeAndTheSpanOfTheFirstError)
{
    FakeParseService service;
    EXPECT_EQ(service.Parse(GetParam().text), 1);
    EXPECT_EQ(service.ErrorCode(), GetParam().code);
    EXPECT_EQ(service.ErrorPosition(), QList<int>(std::begin(GetParam().position), std::end(GetParam().position)));
    EXPECT_EQ(service.Root(), nullptr);
    EXPECT_EQ(service.PoolSize(), 0u) << "every node of a failed statement is released";
}

// A span takes in the blanks before the refused token: in "2 + +3" the second plus is at column 4,
// but the span runs from 3 to 5. A line end that comes too early spans into the next line, as {0,
// 7, 1, 0} for "x = 3 +". Columns count characters, not bytes: the bullet takes three bytes in
// UTF-8 but moves the column by one. Only one statement fits in a text, so "x\ny\n" fails at the
// y.
INSTANTIATE_TEST_SUITE_P(
    Texts, CalculationParserFailures,
    ::testing::Values(FailureCase{"a^b^c\n", 3, {0, 3, 0, 4}},
                      FailureCase{"3 = x\n", 3, {0, 1, 0, 3}},
                      FailureCase{"+2\n", 3, {0, 0, 0, 1}},
                      FailureCase{"2 + +3\n", 3, {0, 3, 0, 5}},
                      FailureCase{"a*+b\n", 3, {0, 2, 0, 3}},
                      FailureCase{"(+2)\n", 3, {0, 1, 0, 2}},
                      FailureCase{"- -a\n", 3, {0, 1, 0, 3}},
                      FailureCase{"x = 3 +\n", 3, {0, 7, 1, 0}},
                      FailureCase{"sin x\n", 3, {0, 3, 0, 5}},
                      FailureCase{"(a + b\n", 3, {0, 6, 1, 0}},
                      FailureCase{"{0 .. 1}\n", 3, {0, 7, 0, 8}},
                      FailureCase{"x\ny\n", 3, {1, 0, 1, 1}},
                      FailureCase{"@@@a b@@@", 3, {0, 6, 0, 9}},
                      FailureCase{"@@@a \x01 b@@@", 32, {0, 4, 0, 6}},  // an error in a listing ends it too
                      // The unknown character is recorded first; the statement ends with it.
                      FailureCase{"a \u2022 + ^\n", 32, {0, 1, 0, 3}}));

TEST(CalculationParser, ReportsASyntaxErrorWithItsLocation)
{
    FakeParseService service;
    service.Parse("a^b^c\n");
    EXPECT_EQ(service.ErrorLines(),
              (QList<QByteArray>{"error at 1.4: syntax error\n", "Detected error between 1,4 and 1,5"}));
}

TEST(CalculationParser, RefusesAFunctionDefinitionAtTheStartOfTheText)
{
    FakeParseService service;
    // Parse answers 0 here although an error is recorded: the parser goes on to the end of the
    // statement and accepts it without a tree. A caller has to look at the error code as well as
    // the result.
    EXPECT_EQ(service.Parse("{f(x; y)} = x^2 + y;\n"), 0);
    EXPECT_EQ(service.ErrorCode(), 3);
    EXPECT_EQ(service.ErrorPosition(), (QList<int>{0, 0, 0, 1}));
    EXPECT_EQ(service.AcceptCount(), 1);
    EXPECT_EQ(service.Root(), nullptr);
    EXPECT_EQ(service.PoolSize(), 0u);
    EXPECT_EQ(service.Parse("{g()} = {x; {y;}}\n"), 0) << "a braced body is refused the same way";
    EXPECT_EQ(service.ErrorCode(), 3);
}

TEST(CalculationParser, RefusesATextLongerThanTheCapAndSaysSo)
{
    TestSupport::LogCapture log;
    FakeParseService service;
    // The line end makes the text one byte longer than the cap.
    const QByteArray text = QByteArray(kMaxFormulaTextBytes, 'x') + "\n";
    EXPECT_EQ(service.Parse(text), 1);
    EXPECT_EQ(service.ErrorCode(), 3);
    EXPECT_TRUE(log.Contains("longer than the cap of 65536 bytes"));
    // Built-in functions live in a table of their own, so the count of names starts at zero and
    // any scanned name would show.
    EXPECT_EQ(service.Names().Count(), 0) << "nothing of the text was scanned";
}

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct DepthCase {
    const char* name;
    QByteArray (*text)(int levels);
};

QByteArray NestedParentheses(int levels)
{
    return QByteArray(levels, '(') + "x" + QByteArray(levels, ')') + "\n";
}

// Sums group to the left, so the tree deepens through the left operands: two levels give
// Add(Add(x, x), x).
QByteArray LongSum(int levels)
{
    QByteArray text = "x";
    for (int i = 0; i < levels; ++i)
        text += "+x";
    return text + "\n";
}

// Products group to the right, so this deepens the other side: two levels give Multiply(x,
// Multiply(x, x)).
QByteArray LongProduct(int levels)
{
    QByteArray text = "x";
    for (int i = 0; i < levels; ++i)
        text += "*x";
    return text + "\n";
}

QByteArray NestedCalls(int levels)
{
    QByteArray text;
    // A call counts twice: once for the tree, once for its argument list.
    for (int i = 0; i < levels / 2; ++i)
        text += "sin(";
    return text + "x" + QByteArray(levels / 2, ')') + "\n";
}

class CalculationParserDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(CalculationParserDepth, AcceptsATreeUpToTheCapAndRefusesADeeperOne)
{
    FakeParseService service;
    EXPECT_EQ(service.Parse(GetParam().text(kMaxFormulaDepth - 2)), 0);
    EXPECT_NE(service.Root(), nullptr);
    // Capturing starts after the accepted parse, so the message can only come from the refused
    // one. The accepted tree has left the pool by then and does not disturb the count of zero.
    TestSupport::LogCapture log;
    EXPECT_EQ(service.Parse(GetParam().text(kMaxFormulaDepth + 1)), 1);
    EXPECT_EQ(service.ErrorCode(), 3);
    EXPECT_EQ(service.PoolSize(), 0u);
    EXPECT_TRUE(log.Contains("nested deeper than the cap of 1000 levels"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, CalculationParserDepth,
                         ::testing::Values(DepthCase{"NestedParentheses", NestedParentheses},
                                           DepthCase{"LongSum", LongSum}, DepthCase{"LongProduct", LongProduct},
                                           DepthCase{"NestedCalls", NestedCalls}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CalculationParser, RefusesAHugeNestingWithoutDeepRecursion)
{
    FakeParseService service;
    TestSupport::LogCapture log;
    // 30000 levels make 60002 bytes, still below the length cap of 65536, so it is the depth cap
    // that refuses the text.
    EXPECT_EQ(service.Parse(NestedParentheses(30000)), 1);
    EXPECT_EQ(service.ErrorCode(), 3);
}

}  // namespace

}  // namespace CalculationParserTests

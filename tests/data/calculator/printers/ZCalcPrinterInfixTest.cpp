/*
 * Parses formulas or builds small trees by hand, prints them with Infix and compares the whole
 * string, blanks included. PrintOptions values switch markup, reference spelling, the target and
 * direction marks, and a default set gives plain text. Google Test makes a new fixture object for
 * each test. Trees built with NewNode are freed here before the symbols they refer to, while trees
 * from Parse are not freed by the tests. The closing tests call a printer without a tree and then
 * the parser's own text service.
 */
#include <gtest/gtest.h>

#include "data/calculator/printers/PrinterFixture.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/FormulaText.h"

namespace CalculatorTest {
namespace {

const QString kBlack = QStringLiteral("<span style=\"color:#000000;\">");
const QString kRed = QStringLiteral("<span style=\"color:#ff0000;\">");
const QString kEnd = QStringLiteral("</span>");

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

PrintOptions Markup()
{
    PrintOptions options;
    options.markup = true;
    return options;
}

using PrinterInfix = PrinterFixture;

TEST_F(PrinterInfix, RestoresTheUsersSpacingAndLiterals)
{
    const char* const formulas[] = {
        "y = 2 x",         "a  +b",           "pow( x ,y )",   "sin (x) * 2",     "-a + (b - c)",
        "x\xC2\xB2 + 1",   "2.50 + 1e3",      "a <= b",        "\"my value\" + 1",
        "1 + [Temp (K)]",  "{1 .. 5; 3}",     "[Temp (\u00B0C), Run 1] / 2",
    };
    for (const char* formula : formulas)
        EXPECT_EQ(Infix(Parse(formula)), Utf8(formula)) << formula;
}

TEST_F(PrinterInfix, PutsOneBlankBetweenTwoNamesOfAProduct)
{
    EXPECT_EQ(Infix(Parse("a b")), QStringLiteral("a b"));

    // The same product is built by hand, because a parsed one remembers the blank typed between
    // its names. Here the printer has to add the blank itself, or the result would read as the
    // single name ab.
    CalcSymbol* a = NewSymbol("a");
    CalcSymbol* b = NewSymbol("b");
    ASTNode* product = NewNode(ImplicitMultiply);
    product->left.node = NewNode(Reference);
    product->left.node->left.symbol = a;
    product->right.node = NewNode(Reference);
    product->right.node->left.symbol = b;
    EXPECT_EQ(Infix(product), QStringLiteral("a b")) << "a tree made by code has no spacing";
    EXPECT_EQ(Infix(product, Markup()), kBlack + "a&nbsp;b" + kEnd);
    // The left node is turned from a reference into a number in place. The symbol stays reachable
    // through the local variable a, which is what frees it below.
    product->left.node->kind = Number;
    product->left.node->left.number = 2;
    product->left.node->right.text = DuplicateText("2");
    EXPECT_EQ(Infix(product), QStringLiteral("2b")) << "a number and a name need no blank";
    FreeTree(product);
    FreeSymbol(a);
    FreeSymbol(b);
}

TEST_F(PrinterInfix, MarksUpTextInSpansAndEscapesOperators)
{
    EXPECT_EQ(Infix(Parse("a > b"), Markup()), kBlack + "a&nbsp;&gt;&nbsp;b" + kEnd);
    EXPECT_EQ(Infix(Parse("a <= b"), Markup()), kBlack + "a&nbsp;&lt;=&nbsp;b" + kEnd);
    EXPECT_EQ(Infix(Parse("a <= b")), QStringLiteral("a <= b")) << "text without markup is not escaped";

    // The error sits on the call node, not on the sum. The red span nests in the black one, takes
    // the blank before the name with it and ends before the parenthesis.
    ASTNode* call = Parse("1 + sin(x)");
    call->right.node->status = Error;
    EXPECT_EQ(Infix(call, Markup()), kBlack + "1&nbsp;+" + kRed + "&nbsp;sin" + kEnd + "(x)" + kEnd)
        << "only the name of a wrong call is red";

    // Only the comma after the empty parameter turns red; the one before it stays in the black
    // run.
    EXPECT_EQ(Infix(Parse("max(1,,2)"), Markup()), kBlack + "max(1," + kRed + "," + kEnd + "2)" + kEnd);

    // Unparsed text is red as a whole without any status being set, and has no black span around
    // it.
    ASTNode* text = NewNode(ExpressionString);
    text->left.text = DuplicateText("a < \"b\" & c");
    EXPECT_EQ(Infix(text, Markup()), kRed + "a &lt; &quot;b&quot; &amp; c" + kEnd);
    EXPECT_EQ(Infix(text), QStringLiteral("a < \"b\" & c"));
    FreeTree(text);
}

TEST_F(PrinterInfix, LeavesOutTheTargetOnRequest)
{
    PrintOptions options;
    options.omitTarget = true;
    // Only the name is dropped. The blank before the equals sign belongs to what follows, so the
    // result starts with it.
    EXPECT_EQ(Infix(Parse("x = a + b"), options), QStringLiteral(" = a + b"));
    EXPECT_EQ(Infix(Parse("x = a + b")), QStringLiteral("x = a + b"));
}

TEST_F(PrinterInfix, SpellsOutReferencesWithUnitAndDataSet)
{
    // A reference typed without a unit is printed with one. The literal is split before the C
    // because C is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(Infix(Parse("[Temp]")), Utf8("[Temp (\xC2\xB0" "C)]"));
    EXPECT_EQ(Infix(Parse("[Temp (K), Run 1]")), QStringLiteral("[Temp (K), Run 1]"));

    PrintOptions plain;
    plain.plainReferenceNames = true;
    EXPECT_EQ(Infix(Parse("[Temp]"), plain), QStringLiteral("[Temp]"));
    EXPECT_EQ(Infix(Parse("[Temp (K), Run 1]"), plain), QStringLiteral("[Temp, Run 1]"));

    // Starts from the plain options and replaces the name by the column's id between two 0x1A
    // characters. Parsing that text must find the same column again, which then prints with its
    // name and unit.
    PrintOptions euid = plain;
    euid.euidReferences = true;
    const QString encoded = QStringLiteral("[\x1A") + tempId.toString() + QStringLiteral("\x1A]");
    EXPECT_EQ(Infix(Parse("[Temp] + 1"), euid), encoded + " + 1");
    EXPECT_EQ(Infix(Parse(encoded.toUtf8())), Utf8("[Temp (\xC2\xB0" "C)]")) << "the EUID form parses back";

    // The label stays in the lookups for the rest of the test. The markup case below therefore
    // shows it too, escaped, although it does not set the label option itself.
    lookups.displayTexts.insert(IFormulaPrintLookups::MeasurementLabelText, QStringLiteral("<latest>"));
    PrintOptions labelled;
    labelled.labelMeasurementReferences = true;
    EXPECT_EQ(Infix(Parse("[Temp]"), labelled), Utf8("[Temp (\xC2\xB0" "C), <latest>]"));
    PrintOptions plainMarkup = Markup();
    plainMarkup.plainReferenceNames = true;
    EXPECT_EQ(Infix(Parse("[Temp]"), plainMarkup), kBlack + "[" + kBlack + "Temp, &lt;latest&gt;" + kEnd + "]" + kEnd);
    EXPECT_EQ(Infix(Parse("[Gone]"), Markup()), kBlack + "[" + kRed + "Gone" + kEnd + "]" + kEnd)
        << "an unresolved column is red";
}

TEST_F(PrinterInfix, WritesDirectionMarksInARightToLeftLocale)
{
    PrintOptions rightToLeft;
    rightToLeft.directionMarks = true;
    rightToLeft.rightToLeft = true;
    // E2 80 8F is the UTF-8 form of the right-to-left mark. It precedes the first name and the
    // equals sign, but not the operand b. In the next two cases parentheses, the comma, the
    // closing bracket, the minus sign and both quotes get one as well.
    EXPECT_EQ(Infix(Parse("a = b"), rightToLeft), Utf8("\xE2\x80\x8F" "a \xE2\x80\x8F= b"));
    EXPECT_EQ(Infix(Parse("x = max(a, b)"), rightToLeft),
              Utf8("\xE2\x80\x8Fx \xE2\x80\x8F= max\xE2\x80\x8F(a\xE2\x80\x8F, b\xE2\x80\x8F)"));
    EXPECT_EQ(Infix(Parse("[Temp] - \"my value\""), rightToLeft),
              Utf8("[Temp (\xC2\xB0" "C)\xE2\x80\x8F] \xE2\x80\x8F- \xE2\x80\x8F\"my value\xE2\x80\x8F\""));

    PrintOptions leftToRight;
    leftToRight.directionMarks = true;
    EXPECT_EQ(Infix(Parse("a = b + c"), leftToRight), Utf8("\xE2\x80\x8E" "a \xE2\x80\x8E= b + c"))
        << "left-to-right marks only where the mark is always written";
}

TEST_F(PrinterInfix, PrintsLiteralsMadeByCode)
{
    // These nodes carry a value but no typed text, so the printer formats the value: 0.000123456
    // is rounded to four significant digits, 0.0001235. The German locale is active meanwhile and
    // must not turn the point into a comma.
    ASTNode* number = NewNode(Number);
    number->left.number = 0.000123456;
    ASTNode* degrees = NewNode(NumberDegrees);
    degrees->left.number = 45;
    ASTNode* infinity = NewNode(Infinity);
    infinity->left.byte = -1;
    TestSupport::TestLocale german(TestSupport::LocaleKind::German);
    EXPECT_EQ(Infix(number), QStringLiteral("0.0001235"));
    EXPECT_EQ(Infix(degrees), Utf8("45\xC2\xB0"));
    EXPECT_EQ(Infix(infinity), Utf8("-\xE2\x88\x9E"));
    FreeTree(number);
    FreeTree(degrees);
    FreeTree(infinity);

    bool allDigits = false;
    EXPECT_EQ(ToSuperscriptDigits("-12", allDigits), QByteArray("\xE2\x81\xBB\xC2\xB9\xC2\xB2"));
    EXPECT_TRUE(allDigits);
    // The point has no superscript form, so it is left out and the flag turns false. Each call
    // sets the flag anew.
    EXPECT_EQ(ToSuperscriptDigits("1.5", allDigits), QByteArray("\xC2\xB9\xE2\x81\xB5"));
    EXPECT_FALSE(allDigits);
    EXPECT_EQ(ToSuperscriptDigits("3-0", allDigits), QByteArray("\xC2\xB3\xE2\x81\xB0"));
    EXPECT_FALSE(allDigits) << "only a leading sign has a superscript";
}

TEST_F(PrinterInfix, WritesSuperscriptExponentsAndAbsoluteValues)
{
    CalcSymbol* x = NewSymbol("x");
    ASTNode* power = NewNode(PowerSuperscript);
    power->left.node = NewNode(AbsoluteValue);
    power->left.node->left.node = NewNode(Reference);
    power->left.node->left.node->left.symbol = x;
    power->right.node = NewNode(Number);
    power->right.node->right.text = DuplicateText("1.5");
    EXPECT_EQ(Infix(power), Utf8("|x|\xC2\xB9\xE2\x81\xB5")) << "a bar binds tighter than a power";
    FreeTree(power);
    FreeSymbol(x);
}

TEST_F(PrinterInfix, PrintsNothingWithoutARoot)
{
    // The old content shows that the printer clears the string when there is no tree, and does not
    // merely return 0.
    QString text = QStringLiteral("old");
    ZCalcPrinter printer(FormulaPrintEnvironment{&table, &lookups}, settings, nullptr, nullptr, true, false, false,
                         false, false);
    EXPECT_EQ(printer.PrintInfix(text), 0);
    EXPECT_TRUE(text.isEmpty());
}

}  // namespace
}  // namespace CalculatorTest

namespace CalculatorTest {
namespace {

TEST_F(PrinterFixture, ServesTheParserServiceWithPlainTextInItsSeparators)
{
    Parse("y = max(1, [Temp])");
    QByteArray text;
    ASSERT_TRUE(parser.GetInfixText(text));
    EXPECT_EQ(text, QByteArray("y = max(1, [Temp (\xC2\xB0" "C)])")) << "no marks, no markup";

    // With a decimal comma the semicolon separates parameters, so 1,5; 2 is two values. The
    // setting must change before Parse, which reads the formula by it.
    SetDecimalComma(true);
    Parse("y = max(1,5; 2)");
    ASSERT_TRUE(parser.GetInfixText(text));
    EXPECT_EQ(text, QByteArray("y = max(1,5; 2)"));
}

}  // namespace
}  // namespace CalculatorTest

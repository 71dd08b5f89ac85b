/*
 * Prints formula trees as MathML and compares the markup, mostly as complete strings. Parse or
 * NewNode supplies the tree, MathML runs the printer on it, and Wrapped adds the outer elements
 * that the default form shares. An optional ExpressionAnalysis tells the printer whether the
 * formula passed its check and which value it may append. Options select the appended value, a
 * table row or the plain form. Tests that need other units, texts or separators change the fixture
 * before printing.
 */
#include <gtest/gtest.h>

#include <QtCore/QLoggingCategory>

#include <cmath>
#include <limits>

#include "data/calculator/printers/PrinterFixture.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/FormulaText.h"
#include "support/LogCapture.h"

namespace CalculatorTest {
namespace {

// White is the neutral colour, set once around the tree. Many names repeat it on their own
// element, so expected strings must carry it there too, while assignment targets go without.
const QString kOpen = QStringLiteral("<math><mstyle color=\"white\">");
const QString kClose = QStringLiteral("</mstyle></math>");

QString Wrapped(const char* inner)
{
    return kOpen + QString::fromUtf8(inner) + kClose;
}

// A valid number formula with the given value.
ExpressionAnalysis NumberAnalysis(double value)
{
    ExpressionAnalysis analysis;
    analysis.code = 0;
    analysis.kind = 1;
    analysis.constantValue = value;
    return analysis;
}

// x = <right> for a target symbol of that name; the test frees it.
struct Assigned {
    // Without a right side the node keeps a null child. The symbol is made first, in the
    // initializer list, because the body stores it in the tree.
    explicit Assigned(const char* name, ASTNode* right = nullptr) : symbol(NewSymbol(name))
    {
        root = NewNode(Assignment);
        root->left.symbol = symbol;
        root->right.node = right;
    }
    ~Assigned()
    {
        // The tree goes first because its root still refers to the symbol.
        FreeTree(root);
        FreeSymbol(symbol);
    }
    // A copy would hold the same two pointers, and both destructors would free them.
    Assigned(const Assigned&) = delete;
    Assigned& operator=(const Assigned&) = delete;
    CalcSymbol* symbol;
    ASTNode* root;
};

using PrinterMathML = PrinterFixture;

TEST_F(PrinterMathML, WrapsTheTreeInTheNeutralStyleAndAppendsTheValueOfANumberFormula)
{
    ASTNode* root = Parse("x = 2 + 3");
    EXPECT_EQ(MathML(root), Wrapped("<mi>x</mi><mo>=</mo><mn>2</mn><mo>+</mo><mn>3</mn>"));

    // The value comes from the analysis and is not computed from the tree. It follows a 2em gap as
    // text, so 2 + 3 ends in =5.
    const ExpressionAnalysis five = NumberAnalysis(5);
    EXPECT_EQ(MathML(root, &five, ZCalcPrinter::kAppendValueOption),
              Wrapped("<mi>x</mi><mo>=</mo><mn>2</mn><mo>+</mo><mn>3</mn><mpadded width=\"+2em\"/>=5"));
    // Once the column has a format, passing its id gives three decimals, 5.000 in place of 5.
    lookups.valueFormats.insert(tempId, QStringLiteral("%1"));
    EXPECT_TRUE(MathML(root, &five, ZCalcPrinter::kAppendValueOption, tempId).endsWith("=5.000" + kClose))
        << "formatted like the named column";

    // A value is appended only for a passed check, code 0, and a number result, kind 1. Changing
    // either one must give the same output as printing without an analysis.
    ExpressionAnalysis failed = five;
    failed.code = 1;
    EXPECT_EQ(MathML(root, &failed, ZCalcPrinter::kAppendValueOption), MathML(root));
    ExpressionAnalysis range = five;
    range.kind = 3;
    EXPECT_EQ(MathML(root, &range, ZCalcPrinter::kAppendValueOption), MathML(root));
    EXPECT_EQ(MathML(Parse("x = 5"), &five, ZCalcPrinter::kAppendValueOption),
              Wrapped("<mi>x</mi><mo>=</mo><mn>5</mn>"))
        << "a literal is not repeated";
}

TEST_F(PrinterMathML, AppendsSpecialValuesAndTheDecimalComma)
{
    // The text for a missing number comes from the lookups and may hold markup characters, so it
    // has to be escaped like any other text.
    lookups.displayTexts.insert(IFormulaPrintLookups::NotANumberText, QStringLiteral("<none>"));
    const ASTNode* root = Parse("x = 1 / 0");
    const ExpressionAnalysis nan = NumberAnalysis(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(MathML(root, &nan, ZCalcPrinter::kAppendValueOption).endsWith("=&lt;none&gt;" + kClose));
    const ExpressionAnalysis minusInfinity = NumberAnalysis(-std::numeric_limits<double>::infinity());
    EXPECT_TRUE(MathML(root, &minusInfinity, ZCalcPrinter::kAppendValueOption).endsWith("=-\u221E" + kClose));

    SetDecimalComma(true);
    // The comma shows up in two places: in the typed literal 1,5 and in the appended 2.5, which
    // becomes 2,5. The parameter separator turns into a semicolon to keep the two apart.
    const ASTNode* call = Parse("x = max(1,5; 1)");
    const ExpressionAnalysis value = NumberAnalysis(2.5);
    const QString text = MathML(call, &value, ZCalcPrinter::kAppendValueOption);
    EXPECT_TRUE(text.contains("<mn>1,5</mn><mo>;</mo><mn>1</mn>")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("<mpadded width=\"+2em\"/>=2,5" + kClose)) << text.toStdString();
}

TEST_F(PrinterMathML, WritesTableRowsAndThePlainForm)
{
    ASTNode* root = Parse("a + b");
    // The pending status would add a second neutral style. It is set so that the plain form below
    // can show that this style is dropped as well.
    root->status = Pending;
    QString text = MathML(root, nullptr, ZCalcPrinter::kTableRowOption);
    EXPECT_TRUE(text.startsWith("<mtr><mtd columnalign='left'><mstyle color=\"white\">")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("</mstyle></mtd></mtr>")) << text.toStdString();

    text = MathML(root, nullptr, ZCalcPrinter::kPlainOption);
    EXPECT_EQ(text, QStringLiteral("<math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\" "
                                   "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">"
                                   "<mi>a</mi><mo>+</mo><mi>b</mi></math>"))
        << "no neutral colours in the plain form";

    // Without a tree PrintMathML returns 0 and leaves the string as it was, unlike PrintInfix,
    // which empties it.
    QString untouched = QStringLiteral("kept");
    ZCalcPrinter printer(FormulaPrintEnvironment{&table, &lookups}, settings, nullptr, nullptr, false, false, false,
                         false, false);
    EXPECT_EQ(printer.PrintMathML(untouched, QUuid(), false, false, false), 0);
    EXPECT_EQ(untouched, QStringLiteral("kept"));
}

TEST_F(PrinterMathML, NestsTheErrorStyleInsideThePendingStyle)
{
    // The pending root opens a white style around the whole sum, and the wrong operand opens a red
    // one inside it. The name b then has no colour of its own, since that would override the red.
    ASTNode* root = Parse("a + b");
    root->status = Pending;
    root->right.node->status = Error;
    EXPECT_EQ(MathML(root), Wrapped("<mstyle color=\"white\"><mi color=\"white\">a</mi><mo>+</mo>"
                                    "<mstyle color=\"red\"><mi>b</mi></mstyle></mstyle>"));

    ASTNode* call = Parse("sin(a)");
    call->status = Error;
    EXPECT_EQ(MathML(call),
              Wrapped("<mstyle color=\"red\"><mo>sin</mo></mstyle><mfenced open=\"(\" close=\")\" separators=\"\">"
                      "<mi>a</mi></mfenced>"))
        << "a call closes its style after the name";
}

TEST_F(PrinterMathML, HidesTheProductSignOnlyWhereTheOperandsCannotBeMistaken)
{
    // In these cases the sign disappears when a number or a fraction stands before a name, a power
    // or a call. It stays between two numbers, where 2*3 would read as 23, between two names,
    // where a*b would read as ab, and before a parenthesis.
    const struct {
        const char* formula;
        bool shown;
    } cases[] = {
        {"2*x", false},        {"2*(x)", true},  {"2*x^2", false},
        {"x*2", true},         {"a/b*sin(c)", false}, {"a/b*3", true}, {"a/b*c", false},
        {"a*b", true},         {"2*3", true},    {"2 x", false},
    };
    for (const auto& entry : cases) {
        const ASTNode* root = Parse(entry.formula);
        // Makes sure the product is the top node. If a/b*c were grouped differently, the questions
        // below would be put to another operator.
        ASSERT_TRUE(root->kind == Multiply || root->kind == ImplicitMultiply) << entry.formula;
        // The static rule and the printed output are checked against the same expectation, so they
        // cannot drift apart.
        EXPECT_EQ(ZCalcPrinter::ShowsProductOperator(root), entry.shown) << entry.formula;
        EXPECT_EQ(MathML(root).contains("<mo>*</mo>"), entry.shown) << entry.formula;
    }
    EXPECT_TRUE(ZCalcPrinter::ShowsProductOperator(nullptr));
}

TEST_F(PrinterMathML, PrintsOperatorsFencesFractionsAndCallForms)
{
    // Parentheses in a denominator or a base are kept although the layout already groups them. A
    // superscript digit becomes an ordinary number in an msup. The derivative of order 1 is
    // written without its order, and units follow the column name without the blank that the infix
    // text has.
    const struct {
        const char* formula;
        const char* inner;
    } cases[] = {
        {"a <= b", "<mi color=\"white\">a</mi><mo>&le;</mo><mi color=\"white\">b</mi>"},
        {"a <> b", "<mi color=\"white\">a</mi><mo>&NotEqual;</mo><mi color=\"white\">b</mi>"},
        {"-(a + 1)", "<mo>-</mo><mfenced open=\"(\" close=\")\" separators=\"\"><mi color=\"white\">a</mi>"
                     "<mo>+</mo><mn>1</mn></mfenced>"},
        {"-a", "<mo>-</mo><mi color=\"white\">a</mi>"},
        {"a / (b - 1)", "<mfrac><mrow><mi color=\"white\">a</mi></mrow><mrow><mfenced open=\"(\" close=\")\" "
                        "separators=\"\"><mi color=\"white\">b</mi><mo>-</mo><mn>1</mn></mfenced></mrow></mfrac>"},
        {"(-a)^2", "<msup><mrow><mfenced open=\"(\" close=\")\" separators=\"\"><mo>-</mo><mi color=\"white\">a</mi>"
                   "</mfenced></mrow><mrow><mn>2</mn></mrow></msup>"},
        {"x\xC2\xB2", "<msup><mrow><mi color=\"white\">x</mi></mrow><mrow><mn>2</mn></mrow></msup>"},
        {"{1 .. 5; 3}", "<mfenced open=\"{\" close=\"}\" separators=\"\"><mn>1</mn> .. <mn>5</mn>;<mn>3</mn>"
                        "</mfenced>"},
        {"sqrt(x)", "<msqrt><mi color=\"white\">x</mi></msqrt>"},
        {"integral([Temp], x)", "<mo>&int;</mo><mfenced open=\"[\" close=\"]\" separators=\"\"><mi color=\"white\">"
                                "Temp(\xC2\xB0" "C)</mi></mfenced><mi>d</mi><mi color=\"white\">x</mi>"},
        {"derivative(1, [Temp], x)", "<mfrac><mrow><mi>d</mi><mfenced open=\"[\" close=\"]\" separators=\"\">"
                                     "<mi color=\"white\">Temp(\xC2\xB0" "C)</mi></mfenced></mrow><mrow><mi>d</mi>"
                                     "<mi color=\"white\">x</mi></mrow></mfrac>"},
        {"max(1, x)", "<mo>max</mo><mfenced open=\"(\" close=\")\" separators=\"\"><mn>1</mn><mo>,</mo>"
                      "<mi color=\"white\">x</mi></mfenced>"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(MathML(Parse(entry.formula)), Wrapped(entry.inner)) << entry.formula;
}

TEST_F(PrinterMathML, ShowsCallsPlainlyAfterAFailedCheck)
{
    // Any drawn form such as the root sign is given up here: sqrt(2) prints as a name with a
    // parenthesised argument, where a call without an analysis gives msqrt.
    ExpressionAnalysis failed;
    failed.code = 2;
    EXPECT_EQ(MathML(Parse("sqrt(2)"), &failed),
              Wrapped("<mo>sqrt</mo><mfenced open=\"(\" close=\")\" separators=\"\"><mn>2</mn></mfenced>"))
        << "a failed check shows calls plainly";
}

TEST_F(PrinterMathML, MarksTheSeparatorsBesideAnEmptyParameterAndReportsTheUnprintableNode)
{
    // The debug category must be on while the tree is printed, or the message about the empty
    // parameter is never logged. The rules are reset right after, so that later tests do not run
    // with it.
    QLoggingCategory::setFilterRules(QStringLiteral("kelvane.calculator.formula.debug=true"));
    TestSupport::LogCapture log;
    const QString text = MathML(Parse("max(1,,2)"));
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(text, Wrapped("<mo>max</mo><mfenced open=\"(\" close=\")\" separators=\"\"><mn>1</mn><mo>,</mo>"
                            "<mstyle color=\"red\"><mo>,</mo></mstyle><mn>2</mn></mfenced>"));
    EXPECT_EQ(log.Count(QStringLiteral("bad 38")), 1);
}

TEST_F(PrinterMathML, MakesSubscriptsOfUnderscoresAndSubscriptDigits)
{
    // An underscore starts a subscript that holds a name, while subscript digits become an
    // ordinary number. Subscripts nest to the right, so a_b_c puts c under b. Text directly after
    // subscript digits returns to the baseline: in x₁₂y the digits join to 12 below x, and y
    // follows beside it in an mrow. A leading underscore is dropped and a double one counts once.
    const struct {
        const char* name;
        const char* form;
    } cases[] = {
        {"T_1", "<msub><mi>T</mi><mi>1</mi></msub>"},
        {"T_\xE2\x82\x81", "<msub><mi>T</mi><mn>1</mn></msub>"},
        {"T\xE2\x82\x81", "<msub><mi>T</mi><mn>1</mn></msub>"},
        {"T\xE2\x82\x81_a", "<msub><mi>T</mi><msub><mn>1</mn><mi>a</mi></msub></msub>"},
        {"T__1", "<msub><mi>T</mi><mi>1</mi></msub>"},
        {"a_b_c", "<msub><mi>a</mi><msub><mi>b</mi><mi>c</mi></msub></msub>"},
        {"_a", "<mi>a</mi>"},
        {"\xE2\x82\x81\xE2\x82\x82", "<mn>12</mn>"},
        {"x\xE2\x82\x81\xE2\x82\x82y", "<mrow><msub><mi>x</mi><mn>12</mn></msub><mi>y</mi></mrow>"},
        {"x_a\xE2\x82\x81", "<msub><mi>x</mi><msub><mi>a</mi><mn>1</mn></msub></msub>"},
        {"x\xE2\x82\x81" "b_c", "<mrow><msub><mi>x</mi><mn>1</mn></msub><msub><mi>b</mi><mi>c</mi></msub></mrow>"},
        {"a&b_c", "<msub><mi>a&amp;b</mi><mi>c</mi></msub>"},
        {"plain", "<mi>plain</mi>"},
    };
    for (const auto& entry : cases) {
        // The empty parameter on the right prints nothing, which leaves only the target name and
        // the equals sign to compare.
        Assigned assigned(entry.name, NewNode(EmptyParameter));
        const QByteArray form = QByteArray(entry.form) + "<mo>=</mo>";
        EXPECT_EQ(MathML(assigned.root), Wrapped(form.constData())) << entry.name;
    }
}

TEST_F(PrinterMathML, WritesDataSourcesInTheBracketFenceWithTheirQualifiers)
{
    EXPECT_EQ(MathML(Parse("[Temp]")), Wrapped("<mfenced open=\"[\" close=\"]\" separators=\"\"><mi color=\"white\">"
                                               "Temp(\xC2\xB0" "C)</mi></mfenced>"));
    EXPECT_EQ(MathML(Parse("[Temp (K), Run 1]")),
              Wrapped("<mfenced open=\"[\" close=\"]\" separators=\"\"><mi color=\"white\">Temp(K), Run 1</mi>"
                      "</mfenced>"));

    // A name with a subscript takes several elements, so the colour moves from the single mi to an
    // mstyle around the name and its unit.
    const QUuid id = QUuid::createUuid();
    scopes.AddDataSource("[T_a]", id, kKelvin);
    lookups.units.insert(id, {UnitWithName{kKelvin, QStringLiteral("kelvin")}});
    EXPECT_EQ(MathML(Parse("[T_a]")),
              Wrapped("<mfenced open=\"[\" close=\"]\" separators=\"\"><mstyle color=\"white\"><msub><mi>T</mi>"
                      "<mi>a</mi></msub>(kelvin)</mstyle></mfenced>"))
        << "the column's own unit name";
    // Inserting under the same id replaces the list. The source still uses kelvin, which the
    // column no longer offers, so nothing is printed in parentheses.
    lookups.units.insert(id, {UnitWithName{kCelsius, QStringLiteral("celsius")}});
    EXPECT_TRUE(MathML(Parse("[T_a]")).contains("</msub></mstyle>")) << "a unit the column does not have is left out";

    // A reference with an error is printed as one red text, brackets included, without the fence
    // and without a unit.
    ASTNode* styled = Parse("[Temp]");
    styled->status = Error;
    EXPECT_EQ(MathML(styled), Wrapped("<mstyle color=\"red\"><mi>[Temp]</mi></mstyle>"));
}

TEST_F(PrinterMathML, QuotesNamesThatNeedIt)
{
    // The quotes appear as plain characters in the element, whereas the infix markup writes them
    // as entities.
    EXPECT_EQ(MathML(Parse("1 + \"my value\"")), Wrapped("<mn>1</mn><mo>+</mo><mi color=\"white\">\"my value\"</mi>"));
    EXPECT_EQ(MathML(Parse("\"a+b\" = 2")), Wrapped("<mi>\"a+b\"</mi><mo>=</mo><mn>2</mn>"))
        << "targets are quoted only for operator characters";
}

TEST_F(PrinterMathML, SplitsAnUnparsedTextAtItsError)
{
    ASTNode* text = NewNode(ExpressionString);
    text->left.text = DuplicateText("1 + * 2");
    // The position counts bytes from zero: 4 is the star in 1 + * 2. The text before and after it
    // gets the neutral style, and the star stands between them without one.
    text->right.integer = 4;
    text->spacing[3] = 1;
    EXPECT_EQ(MathML(text), Wrapped("<mstyle color=\"white\">1 + </mstyle>*<mstyle color=\"white\"> 2</mstyle>"));
    // The plain form does not split the text; it prints it in one piece.
    EXPECT_TRUE(MathML(text, nullptr, ZCalcPrinter::kPlainOption).endsWith(">1 + * 2</math>"));
    // The text has seven bytes, so 40 is brought back to index 6, the digit 2, and no part follows
    // it.
    text->right.integer = 40;
    EXPECT_EQ(MathML(text), Wrapped("<mstyle color=\"white\">1 + * </mstyle>2")) << "past the end: the last byte";
    FreeTree(text);

    ASTNode* wide = NewNode(ExpressionString);
    wide->left.text = DuplicateText("a\xC2\xB0");
    // The degree sign takes bytes 1 and 2. A cut at 2 would leave half a character on each side,
    // so the split moves back to 1.
    wide->right.integer = 2;  // inside the degree sign
    EXPECT_EQ(MathML(wide), Wrapped("<mstyle color=\"white\">a</mstyle>\xC2\xB0")) << "whole characters only";
    FreeTree(wide);
}

}  // namespace
}  // namespace CalculatorTest

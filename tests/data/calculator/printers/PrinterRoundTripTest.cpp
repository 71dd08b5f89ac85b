/*
 * Checks that printing a formula is stable: the printed text parses back to the same tree dump and
 * prints as the same text again. The formulas are written with placeholders for the separators,
 * and both tests run once with a decimal point and once with a decimal comma. The second test
 * repeats the round trip with right-to-left marks in the text.
 */
#include <gtest/gtest.h>

#include "data/calculator/printers/PrinterFixture.h"
#include "data/calculator/tree/TreeDump.h"

namespace CalculatorTest {
namespace {

// "%L" stands for the list separator, "%D" for the decimal separator.
const char* const kFormulas[] = {
    "y = 2 x",
    "y  =  a  +b*  c",
    "\"my value\" = [Temp] + 1%D5",
    "z = \xCE\xB1 + alpha * 2",
    "w = x\xC2\xB2 + x\xC2\xB3 - 3",
    "v = [Temp (K), Run 1] * 2",
    "u = sqrt( [Temp (\u00B0C)] ) / (1 + b)",
    "t = max(1%L 2 %L3) - -a",
    "s = pow(a%L b) >= 1e3",
    "{0 .. 10; 5}",
    "r = \"q value\" <> a",
};

class PrinterRoundTrip : public PrinterFixture, public ::testing::WithParamInterface<bool> {
protected:
    // With the parameter true, "1%D5" becomes "1,5" and "max(1%L 2 %L3)" becomes "max(1; 2 ;3)";
    // with false they become "1.5" and "max(1, 2 ,3)".
    QByteArray Written(const char* formula) const
    {
        QByteArray text(formula);
        text.replace("%L", GetParam() ? ";" : ",");
        text.replace("%D", GetParam() ? "," : ".");
        return text;
    }
    // The plain text of a statement, printed and parsed once more.
    void ExpectStablePrint(const QByteArray& formula, const PrintOptions& options)
    {
        const QString first = Infix(Parse(formula), options);
        const QByteArray firstTree = DumpTree(Parse(formula));
        ASSERT_FALSE(first.isEmpty()) << formula.constData();
        const ASTNode* again = Parse(first.toUtf8());
        // Code() tells about the parse just before it, so no other Parse may come between. A
        // failed ASSERT leaves this helper alone, and the caller goes on with the next formula.
        ASSERT_EQ(Code() == 0 || Code() == 1, true) << first.toStdString();
        EXPECT_EQ(DumpTree(again), firstTree) << first.toStdString();
        EXPECT_EQ(Infix(again, options), first) << formula.constData();
    }
    int Code() const { return static_cast<int>(parser.GetExpressionAnalysis().code); }
};

TEST_P(PrinterRoundTrip, PrintsTextThatParsesBackToTheSameTreeAndText)
{
    // The parser's setting has to agree with the separators Written puts in, so it is set before
    // the first Parse.
    SetDecimalComma(GetParam());
    for (const char* formula : kFormulas)
        ExpectStablePrint(Written(formula), {});
}

// Marks around names, targets and inside references are not the user's text:
// the statement parses back to the same tree and prints the same marked text.
TEST_P(PrinterRoundTrip, KeepsTheTreeOfAStatementThroughDirectionMarks)
{
    SetDecimalComma(GetParam());
    PrintOptions rightToLeft;
    rightToLeft.directionMarks = true;
    rightToLeft.rightToLeft = true;
    for (const char* formula : kFormulas) {
        const QByteArray written = Written(formula);
        const QString marked = Infix(Parse(written), rightToLeft);
        const QString plain = Infix(Parse(written));
        QString unmarked = marked;
        unmarked.remove(QChar(0x200F));
        EXPECT_EQ(unmarked, plain) << "marks are only added";
        const QByteArray tree = DumpTree(Parse(written));
        const ASTNode* again = Parse(marked.toUtf8());
        EXPECT_EQ(DumpTree(again), tree) << marked.toStdString();
        EXPECT_EQ(Infix(again, rightToLeft), marked) << formula;
    }
    // The loop above would also pass if no mark were ever printed; this makes sure that at least
    // one is.
    EXPECT_TRUE(Infix(Parse(Written("a + max(1%L 2)")), rightToLeft).contains(QChar(0x200F)));
}

INSTANTIATE_TEST_SUITE_P(Separators, PrinterRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DecimalComma" : "DecimalPoint";
                         });

}  // namespace
}  // namespace CalculatorTest

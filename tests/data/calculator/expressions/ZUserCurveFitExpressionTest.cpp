/*
 * Fit formulas such as A*x + B are stored, given an independent variable and evaluated for one x
 * with a vector of parameters. SetFormula comes first and SetIndependentVariable second, since a
 * new formula drops the earlier choice. Names are numbered in the order in which they first
 * appear, and the parameter vector has a slot for each of them, the variable's own included, whose
 * content is ignored. The remaining cases cover failures, renaming, tracing, the parser state
 * after storing and evaluation on two threads.
 */
#include <gtest/gtest.h>

#include <QtCore/QVector>

#include <atomic>
#include <cmath>
#include <thread>

#include "data/calculator/expressions/ZUserCurveFitExpression.h"
#include "data/calculator/manager/CalcManagerFixture.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "support/LogCapture.h"

namespace CalculatorTest {
namespace {

// A fit function made through the manager's service, as the fitting code
// makes it.
class CurveFitTest : public CalcManagerTest {
protected:
    // Without the second argument the fit has no variable yet. The formula must be set first,
    // because the variable is looked up among its names.
    ZUserCurveFitExpression* Fit(const char* text, const char* independent = nullptr)
    {
        ZUserCurveFitExpression* fit = manager->GetUserCurveFitExpressionService()->CreateUserCurveFitExpression();
        fit->SetFormula(QString::fromUtf8(text));
        if (independent)
            fit->SetIndependentVariable(QString::fromUtf8(independent));
        return fit;
    }
    static QStringList Names(const ZUserCurveFitExpression& fit, bool includeIndependent)
    {
        QStringList names;
        fit.GetParameterNames(includeIndependent, names);
        return names;
    }
};

TEST_F(CurveFitTest, TheIndependentVariableIsOneOfTheNamesAndTheOthersAreParameters)
{
    ZUserCurveFitExpression* fit = Fit("A*x + B");
    EXPECT_EQ(fit->GetParameterCount(false), 3) << "until chosen every name is a parameter";
    EXPECT_EQ(fit->GetParameterCount(true), 3);

    // The result is the position among the names: A is 0, x is 1 and B is 2. The count with the
    // variable stays 3, so choosing it moves no slot.
    EXPECT_EQ(fit->SetIndependentVariable(QStringLiteral("x")), 1);
    EXPECT_EQ(fit->GetParameterCount(false), 2);
    EXPECT_EQ(fit->GetParameterCount(true), 3);
    EXPECT_EQ(Names(*fit, false), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(Names(*fit, true), (QStringList{QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("B")}));
}

TEST_F(CurveFitTest, ANameNotInTheFormulaIsRefusedAndChangesNothing)
{
    ZUserCurveFitExpression* fit = Fit("A*x + B", "x");
    EXPECT_EQ(fit->SetIndependentVariable(QStringLiteral("q")), -1);
    EXPECT_EQ(fit->SetIndependentVariable(QStringLiteral("e")), -1) << "a constant is no name of the formula";
    EXPECT_EQ(Names(*fit, false), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    double result = 0;
    // The refused calls must leave x as the variable. The vector follows the names A, x, B, so the
    // 0.0 in the middle is not read: 3 * 2 + 1 = 7.
    ASSERT_TRUE(fit->EvaluateExpression(2.0, {3.0, 0.0, 1.0}, result));
    EXPECT_EQ(result, 7.0);
}

TEST_F(CurveFitTest, ChoosingAnotherVariableTurnsThePreviousOneBackIntoAParameter)
{
    ZUserCurveFitExpression* fit = Fit("A*x + B", "x");
    double result = 0;
    ASSERT_TRUE(fit->EvaluateExpression(2.0, {3.0, 0.0, 1.0}, result));
    EXPECT_EQ(fit->SetIndependentVariable(QStringLiteral("A")), 0);
    EXPECT_EQ(Names(*fit, false), (QStringList{QStringLiteral("x"), QStringLiteral("B")}));
    // The argument 4.0 now stands for A, slot 0 is ignored and x comes from slot 1: 4 * 5 + 1 =
    // 21.
    ASSERT_TRUE(fit->EvaluateExpression(4.0, {0.0, 5.0, 1.0}, result));
    EXPECT_EQ(result, 21.0) << "x is read from the parameters again, A is the variable";
}

TEST_F(CurveFitTest, FormulasEvaluateForOneXWithTheParameterVector)
{
    // In the first row 99.0 sits in the slot of x and must not count. In the second x is the first
    // name, so A is read from slot 1: 3^2 * 2 = 18. In the third e takes no slot, which leaves B
    // at slot 2, and 4 * e^0 = 4.
    const struct {
        const char* text;
        const char* independent;
        double x;
        QVector<double> parameters;
        // False where the formula has no real value: sqrt(-1) and sqrt(1 - 5) are reported as
        // failures and not as a NaN result.
        bool answer;
        double result;
    } cases[] = {
        {"A*x + B", "x", 2.0, {3.0, 99.0, 1.0}, true, 7.0},
        {"x^2*A", "x", 3.0, {0.0, 2.0}, true, 18.0},
        {"A*e^(x*B)", "x", 0.0, {4.0, 0.0, 1.0}, true, 4.0},
        {"sqrt(x)", "x", 9.0, {0.0}, true, 3.0},
        {"sqrt(x)", "x", -1.0, {0.0}, false, 0.0},
        {"sqrt(A - x)", "x", 5.0, {1.0, 0.0}, false, 0.0},
    };
    for (const auto& c : cases) {
        ZUserCurveFitExpression* fit = Fit(c.text, c.independent);
        // None of the cases yields this value, so a result written by a failed evaluation would
        // show.
        double result = -12345.0;
        EXPECT_EQ(fit->EvaluateExpression(c.x, c.parameters, result), c.answer) << c.text << " at " << c.x;
        EXPECT_DOUBLE_EQ(result, c.answer ? c.result : -12345.0) << c.text << ": a failure leaves result alone";
    }
}

TEST_F(CurveFitTest, TheConstantsAreNoParameters)
{
    ZUserCurveFitExpression* fit = Fit("e*x + \xCF\x80", "x");
    // The constants take no slot, which leaves x as the one name. The vector therefore has a
    // single entry, and even that is ignored because x is the variable.
    EXPECT_EQ(fit->GetParameterCount(true), 1);
    double result = 0;
    ASSERT_TRUE(fit->EvaluateExpression(1.0, {0.0}, result));
    EXPECT_DOUBLE_EQ(result, 2.718281828459045 + 3.141592653589793);
}

TEST_F(CurveFitTest, TheTextTemplatePutsPercentOneForTheVariable)
{
    ZUserCurveFitExpression* fit = Fit("A*x + B*x");
    EXPECT_EQ(fit->GetTextTemplate(), QString()) << "no variable chosen yet";
    fit->SetIndependentVariable(QStringLiteral("x"));
    const QString text = fit->GetText(false);
    QString expected = text;
    // Both occurrences have to become markers. A plain replace gives the expected text because the
    // letter x is in no other name of this formula.
    expected.replace(QLatin1Char('x'), QStringLiteral("%1"));
    EXPECT_EQ(fit->GetTextTemplate(), expected);
    EXPECT_TRUE(fit->GetTextTemplate().contains(QStringLiteral("%1")));
    EXPECT_EQ(fit->GetText(false), text) << "the name is back afterwards";
    EXPECT_TRUE(text.contains(QLatin1Char('x')));
}

TEST_F(CurveFitTest, AFormulaThatDoesNotParseIsInvalidAndDoesNotEvaluate)
{
    ZUserCurveFitExpression* empty = manager->CreateUserCurveFitExpression();
    QChar unknown;
    // A fit that was never given a formula reports code 3, refuses to evaluate and has empty text,
    // so these calls work before SetFormula.
    EXPECT_EQ(empty->GetValidity(unknown), 3);
    double result = 0;
    EXPECT_FALSE(empty->EvaluateExpression(1.0, {}, result));
    EXPECT_EQ(empty->GetText(false), QString());

    ZUserCurveFitExpression* broken = Fit("A*x +");
    EXPECT_NE(broken->GetValidity(unknown), 0);
    // The vector is long enough for both names, so the refusal comes from the formula and not from
    // missing parameters.
    EXPECT_FALSE(broken->EvaluateExpression(1.0, {1.0, 1.0}, result));

    ZUserCurveFitExpression* strange = Fit("A*x \xC2\xAC 2");
    EXPECT_EQ(strange->GetValidity(unknown), 32);
    EXPECT_EQ(unknown, QChar(0xAC));
}

TEST_F(CurveFitTest, SettingTheFormulaAgainStartsOverWithoutAVariable)
{
    ZUserCurveFitExpression* fit = Fit("A*x + B", "x");
    fit->SetFormula(QStringLiteral("C*t"));
    // Both names count as parameters again, which shows that the earlier choice of x did not carry
    // over to the new formula.
    EXPECT_EQ(fit->GetParameterCount(false), 2);
    EXPECT_EQ(Names(*fit, true), (QStringList{QStringLiteral("C"), QStringLiteral("t")}));
    EXPECT_EQ(fit->SetIndependentVariable(QStringLiteral("x")), -1) << "the old names are gone";
    EXPECT_EQ(fit->SetIndependentVariable(QStringLiteral("t")), 1);
}

TEST_F(CurveFitTest, StoringAFormulaLeavesTheParserAsItWas)
{
    // This parser also serves the manager's other formulas. Storing a fit has to put its scope and
    // check option back, or the next formula would be parsed under the settings of the fit.
    ZCalcParser* parser = manager->GetParser();
    parser->SetCheckOption(1);
    Fit("A*x + B", "x");
    EXPECT_EQ(parser->GetCurrentScope(), 1);
    EXPECT_EQ(parser->GetCheckOption(), 1);
    EXPECT_EQ(manager->GetScopeContainer(3), nullptr) << "the private container is not left in the scope set";
    // The names of a fit stay in its private container, so A cannot clash with a workbook variable
    // of the same name.
    EXPECT_EQ(manager->GetScopeContainer(1)->FindSymbol("A"), nullptr);
}

TEST_F(CurveFitTest, RenamingTheVariableKeepsItsPosition)
{
    ZUserCurveFitExpression* fit = Fit("A*x + B", "x");
    EXPECT_EQ(fit->RenameIndependentVariable(QStringLiteral("x"), QStringLiteral("t")), 1);
    EXPECT_EQ(Names(*fit, true), (QStringList{QStringLiteral("A"), QStringLiteral("t"), QStringLiteral("B")}));
    EXPECT_EQ(fit->GetParameterCount(false), 2);

    // Renaming goes by the old name and needs no chosen variable: q is not in the formula and
    // gives -1, while x is at position 1 of A*x.
    ZUserCurveFitExpression* unchosen = Fit("A*x");
    EXPECT_EQ(unchosen->RenameIndependentVariable(QStringLiteral("q"), QStringLiteral("t")), -1);
    EXPECT_EQ(unchosen->RenameIndependentVariable(QStringLiteral("x"), QStringLiteral("u")), 1);
}

TEST_F(CurveFitTest, TheFormulaReadsTheRenamedVariable)
{
    ZUserCurveFitExpression* fit = Fit("A*x + B", "x");
    const QString before = fit->GetText(false);
    ASSERT_EQ(fit->RenameIndependentVariable(QStringLiteral("x"), QStringLiteral("t")), 1);
    // replace changes a string in place, so each expectation works on its own copy of the text
    // taken before the renaming.
    EXPECT_EQ(fit->GetText(false), QString(before).replace(QLatin1Char('x'), QLatin1Char('t')));
    EXPECT_EQ(fit->GetTextTemplate(), QString(before).replace(QLatin1Char('x'), QStringLiteral("%1")));
    // Two values show that the renamed variable is read afresh on each evaluation: 3 * 2 + 1 = 7
    // and 3 * 5 + 1 = 16.
    for (const double x : {2.0, 5.0}) {
        double result = 0;
        ASSERT_TRUE(fit->EvaluateExpression(x, {3.0, 0.0, 1.0}, result)) << x;
        EXPECT_EQ(result, 3.0 * x + 1.0) << x;
    }
    EXPECT_EQ(fit->GetRow(), 0);
}

TEST_F(CurveFitTest, ASecondFormulaStartsOverInTheSameContainer)
{
    ZUserCurveFitExpression* fit = Fit("A*x + B", "x");
    fit->SetFormula(QStringLiteral("k*u"));
    EXPECT_EQ(fit->GetRow(), 0) << "the emptied container holds only the new row";
    EXPECT_EQ(Names(*fit, true), (QStringList{QStringLiteral("k"), QStringLiteral("u")}));
    EXPECT_EQ(fit->GetParameterCount(false), 2) << "no independent variable after SetFormula";
    ASSERT_EQ(fit->SetIndependentVariable(QStringLiteral("u")), 1);
    double result = 0;
    // Slots are numbered anew for the second formula: k is read from slot 0 and u is the variable,
    // so 2.5 * 4 = 10.
    ASSERT_TRUE(fit->EvaluateExpression(4.0, {2.5, 0.0}, result));
    EXPECT_EQ(result, 10.0);
}

TEST_F(CurveFitTest, ATracedEvaluationWritesItsLine)
{
    ZUserCurveFitExpression* fit = Fit("A*x + B", "x");
    // The capture starts after the fit was stored, so messages from storing cannot enter the
    // counts below.
    TestSupport::LogCapture log;
    double result = 0;
    ASSERT_TRUE(fit->EvaluateExpression(2.0, {3.0, 0.0, 1.0}, result));
    EXPECT_TRUE(log.Messages().isEmpty()) << "off at creation";
    fit->SetTraceEvaluation(true);
    ASSERT_TRUE(fit->EvaluateExpression(0.1234567, {3.0, 0.0, 1.0}, result));
    // Both numbers are written with six significant digits: 0.1234567 becomes 0.123457, and 3 *
    // 0.1234567 + 1 = 1.3703701 becomes 1.37037.
    EXPECT_EQ(log.Count(QStringLiteral("EvaluateExpression(0.123457) -> 1.37037")), 1);
    EXPECT_FALSE(fit->EvaluateExpression(std::nan(""), {3.0, 0.0, 1.0}, result));
    EXPECT_EQ(log.Messages().size(), 1) << "a failed evaluation is not traced";
}

// Fits run on workers, one formula each: each evaluation writes only its
// own variable, tree and parameters, and reads the shared constants.
TEST_F(CurveFitTest, TwoFormulasEvaluateOnTwoThreadsAtOnce)
{
    ZUserCurveFitExpression* line = Fit("A*x + B", "x");
    ZUserCurveFitExpression* curve = Fit("x*x*C + e", "x");
    // Both workers count into this variable, hence the atomic. A failure is only counted there,
    // and the check runs on the main thread.
    std::atomic<int> wrong{0};
    const auto run = [&wrong](ZUserCurveFitExpression* fit, const QVector<double>& parameters, auto expected) {
        for (int i = 0; i < 20000; ++i) {
            // x runs from 0 to 49.5 in steps of one half. These values and their products here are
            // exact in a double, so results can be compared with != and no tolerance.
            const double x = (i % 100) * 0.5;
            double result = 0;
            if (!fit->EvaluateExpression(x, parameters, result) || result != expected(x))
                ++wrong;
        }
    };
    std::thread first(run, line, QVector<double>{2.0, 0.0, 1.0}, [](double x) { return 2.0 * x + 1.0; });
    std::thread second(run, curve, QVector<double>{0.0, 3.0},
                       [](double x) { return x * x * 3.0 + 2.718281828459045; });
    // Both joins must come before the count is read, and before the local variable that the
    // workers refer to goes out of scope.
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    // The constant that the second formula reads must still have its value after the evaluations.
    EXPECT_EQ(manager->GetScopeContainer(2)->FindSymbol("e")->value, 2.718281828459045);
}

}  // namespace
}  // namespace CalculatorTest

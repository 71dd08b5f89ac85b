/*
 * Formulas are stored as rows of the manager's containers and then found, removed, edited in a
 * sandbox, smoothed, printed, saved and loaded. Store passes text through the shared parser and
 * returns the row it landed in, and the tests then reach that row through its container or its
 * access interface. Row numbers shift when a row above is removed, so lasting identity rests on
 * symbols and EUIDs. Containers and symbols can be replaced by a commit or a reset, which is why
 * they are looked up again after such steps.
 */
#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QUuid>
#include <QtXml/QDomDocument>

#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/manager/CalcManagerFixture.h"
#include "data/calculator/parser/ICalculationParser.h"
#include "data/calculator/printers/IFormulaPrintLookups.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/values/ZDataToken.h"

namespace CalculatorTest {
namespace {

// The manager's operations over the real rows of its containers.
class CalcManagerRowsTest : public CalcManagerTest {
protected:
    // Row -1 appends, and a row number replaces the formula in that row. The parser is reset
    // before the call so that it starts clean, and afterwards so that nothing of this formula is
    // left for the next user.
    int Store(const QString& text, int scope = ZCalcManager::ScopeWorkbook, int row = -1)
    {
        ZCalcParserLib::ICalculationParser* parser = manager->GetCalculationParser();
        parser->Reset();
        const int stored = parser->ParseAndStore(text, scope, row, false, QUuid(), nullptr);
        parser->Reset();
        return stored;
    }
    // The container is looked up on each call, so a test gets the current one after a sandbox was
    // committed or the manager was reset.
    ZCalcScopeContainer& Workbook() { return *manager->GetScopeContainer(ZCalcManager::ScopeWorkbook); }
    QString TextOf(ZCalcScopeContainer& container, int row)
    {
        // A row without an access interface reads as empty text, so a comparison fails with a
        // message instead of following a null pointer.
        ZCalcParserLib::ICalculationExpressionAccess* access = container.GetExpressionAccess(row);
        return access ? access->GetText(0) : QString();
    }
    static double SmoothingPointsOf(const ZCalcScopeContainer& container, int row)
    {
        // The point count is reached through the root's right node and its left operand. The path
        // is followed without checks, so the row must hold a smoothed formula.
        const ZCalcExpression* formula = container.GetRow(row)->GetExpression();
        return formula->GetRoot()->right.node->left.node->left.number;
    }
};

TEST_F(CalcManagerRowsTest, TheDefiningFormulaOfANameIsItsRow)
{
    ASSERT_EQ(Store(QStringLiteral("a = 1")), 0);
    ASSERT_EQ(Store(QStringLiteral("b = a * 2")), 1);
    // This row assigns nothing, so it takes a row number without becoming the definition of any
    // name.
    ASSERT_EQ(Store(QStringLiteral("3 + 4")), 2);
    for (const auto& [name, row] : {std::pair{"a", 0}, std::pair{"b", 1}}) {
        ZCalcParserLib::ICalculationExpressionAccess* found =
            manager->FindDefiningExpression(Workbook().FindSymbol(name));
        ASSERT_NE(found, nullptr) << name;
        int scope = -1;
        // GetPosition returns the row and writes the scope through its argument, which is why
        // scope starts at -1, a value that no scope here has.
        EXPECT_EQ(found->GetPosition(scope), row) << name;
        EXPECT_EQ(scope, ZCalcManager::ScopeWorkbook) << name;
        EXPECT_EQ(found, Workbook().GetExpressionAccess(row)) << name;
    }
    ASSERT_EQ(Store(QStringLiteral("c = u + 1")), 3);
    EXPECT_EQ(manager->FindDefiningExpression(Workbook().FindSymbol("u")), nullptr) << "read, never defined";
}

TEST_F(CalcManagerRowsTest, RemovingByTheFaceTakesTheRowAndItsDefinitionAway)
{
    ASSERT_EQ(Store(QStringLiteral("a = 1")), 0);
    ASSERT_EQ(Store(QStringLiteral("b = 5")), 1);
    CalcSymbol* a = Workbook().FindSymbol("a");
    ZCalcParserLib::ICalculationExpressionAccess* access = manager->FindDefiningExpression(a);
    ASSERT_NE(access, nullptr);
    EXPECT_TRUE(manager->RemoveExpressionByAccess(access, false));
    // The symbol is looked up by name again, as the pointer taken before the removal need not be
    // valid once the defining row is gone.
    EXPECT_EQ(manager->FindDefiningExpression(Workbook().FindSymbol("a")), nullptr);
    EXPECT_EQ(TextOf(Workbook(), 0), QStringLiteral("b = 5")) << "the rows below moved up";
}

TEST_F(CalcManagerRowsTest, ACommittedSandboxBringsItsEditsBackAndACancelledOneDoesNot)
{
    ASSERT_EQ(Store(QStringLiteral("a = 1")), 0);
    ASSERT_EQ(Store(QStringLiteral("b = a * 2")), 1);

    ASSERT_TRUE(manager->BeginSandbox(ZCalcManager::ScopeWorkbook, true, true));
    ZCalcScopeContainer* sandbox = manager->GetScopeContainer(ZCalcManager::ScopeSandbox);
    ASSERT_NE(sandbox, nullptr);
    ASSERT_GE(sandbox->GetRowCount(), 2) << "the copy holds the workbook's rows";
    EXPECT_EQ(TextOf(*sandbox, 0), QStringLiteral("a = 1"));
    EXPECT_EQ(TextOf(*sandbox, 1), QStringLiteral("b = a * 2"));
    // The check is for at least 2, since the sandbox may hold more rows than the two copied from
    // the workbook.
    ASSERT_GE(Store(QStringLiteral("c = 7"), ZCalcManager::ScopeSandbox), 2);
    // Cancelling ends this sandbox, so the pointer taken above is not used after this point.
    ASSERT_TRUE(manager->CancelSandbox());
    EXPECT_EQ(Workbook().FindSymbol("c"), nullptr) << "a cancelled edit stays out";

    ASSERT_TRUE(manager->BeginSandbox(ZCalcManager::ScopeWorkbook, true, true));
    // Row 0 is given here, so the copied a = 1 is replaced and no second definition of a is
    // appended.
    ASSERT_EQ(Store(QStringLiteral("a = 10"), ZCalcManager::ScopeSandbox, 0), 0);
    ASSERT_GE(Store(QStringLiteral("c = 7"), ZCalcManager::ScopeSandbox), 2);
    QList<QUuid> euids;
    QMap<int, QUuid> origins;
    EXPECT_TRUE(manager->CommitSandbox(euids, origins));
    EXPECT_EQ(manager->GetScopeContainer(ZCalcManager::ScopeSandbox), nullptr);
    EXPECT_EQ(TextOf(Workbook(), 0), QStringLiteral("a = 10"));
    ASSERT_NE(manager->FindDefiningExpression(Workbook().FindSymbol("c")), nullptr) << "the new row came back";
    bool valid = false;
    ZDataValue value;
    // Row 1 was not edited in the sandbox. Its value must still change from 1 * 2 = 2 to 10 * 2 =
    // 20, so the commit has to evaluate dependent rows again.
    ASSERT_TRUE(Workbook().GetExpression(1)->GetConstantValue(valid, value));
    EXPECT_TRUE(valid);
    EXPECT_EQ(value.ToDouble(), 20.0) << "b follows the merged definition of a";
}

TEST_F(CalcManagerRowsTest, SmoothedSourceFormulasAreInternalRowsThatKeepTheirIdentity)
{
    // Both smoothed formulas below read this one source, so it is their EUIDs that tell them
    // apart.
    const ZDataToken source(voltage->GetEUID(), QUuid(), 1000, -1);
    const QUuid euid = QUuid::createUuid();
    ZCalcParserLib::ICalculationExpressionAccess* first = manager->AddSmoothedSourceExpression(5, source, euid);
    ASSERT_NE(first, nullptr);
    ZCalcScopeContainer* internal = manager->GetInternalContainer();
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(manager->GetScopeContainer(ZCalcManager::ScopeInternal), nullptr) << "never in the scope set";
    int scope = -1;
    EXPECT_EQ(first->GetPosition(scope), 0);
    EXPECT_EQ(scope, ZCalcManager::ScopeInternal);
    ZCalcParserLib::ICalculationExpressionAccess* second =
        manager->AddSmoothedSourceExpression(9, source, QUuid::createUuid());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPosition(scope), 1) << "each formula is appended";

    manager->SetSmoothingPoints(first, 7);
    // The row is found by its EUID because changing the point count builds the formula anew, and
    // the EUID is the identity that has to survive this.
    const int row = internal->FindRowByEuid(euid);
    ASSERT_EQ(row, 0) << "the rebuilt formula keeps the row and its EUID";
    EXPECT_EQ(SmoothingPointsOf(*internal, 0), 7.0);
    EXPECT_EQ(SmoothingPointsOf(*internal, 1), 9.0) << "the other formula is untouched";

    // The access is fetched again instead of using first, which was obtained before the formula
    // was rebuilt.
    manager->RemoveSmoothedSourceExpression(internal->GetExpressionAccess(0));
    EXPECT_EQ(internal->FindRowByEuid(euid), -1);
    // With row 0 removed the second formula moves up, so its 9 points are now found at row 0.
    EXPECT_EQ(SmoothingPointsOf(*internal, 0), 9.0);
}

TEST_F(CalcManagerRowsTest, BothPrintersShowTheDisplayTextsSetOnTheManager)
{
    manager->SetDisplayText(IFormulaPrintLookups::MeasurementLabelText, QStringLiteral("labelled"));
    manager->SetDisplayText(IFormulaPrintLookups::NotANumberText, QStringLiteral("no number"));
    ASSERT_EQ(Store(QStringLiteral("y = [Voltage] * 2")), 0);
    // The logarithm of a negative number has no real value, which makes the printer fall back on
    // the text set for that case.
    ASSERT_EQ(Store(QStringLiteral("x = log(-1)")), 1);

    const QString markup = Workbook().GetExpressionAccess(0)->GetTextByFlags(true, false, false, false);
    EXPECT_TRUE(markup.contains(QStringLiteral(", labelled"))) << markup.toStdString();
    const QString mathML = Workbook().GetExpressionAccess(1)->GetMathMLByFlags(false, true, false);
    EXPECT_TRUE(mathML.contains(QStringLiteral("no number"))) << mathML.toStdString();
}

TEST_F(CalcManagerRowsTest, ALoadIsRefusedWhileFormulasAreHeldAndMapsTheColumnsAgainAfterAReset)
{
    QDomDocument document;
    QDomElement saved = document.createElement(QStringLiteral("CalculationManager"));
    ASSERT_EQ(Store(QStringLiteral("y = [Voltage] * 2")), 0);
    // The state is saved while the row exists, so the same element serves for the refused load and
    // for the one after the reset.
    manager->SaveToXml(saved);
    const CalcSymbol* held = manager->GetParser()->FindDataSourceSymbol("[Voltage]");
    ASSERT_NE(held, nullptr);

    // Loading maps the columns to new symbols. With a formula held, its tree would be left
    // pointing at the old ones, so the load has to refuse before it changes anything.
    EXPECT_FALSE(manager->LoadFromXml(saved));
    EXPECT_EQ(Workbook().GetRowCount(), 1) << "nothing changed";
    EXPECT_EQ(manager->GetParser()->FindDataSourceSymbol("[Voltage]"), held) << "the row's symbol is not freed";
    EXPECT_EQ(TextOf(Workbook(), 0), QStringLiteral("y = [Voltage] * 2"));

    manager->Reset();
    ASSERT_TRUE(manager->LoadFromXml(saved));
    ASSERT_EQ(Workbook().GetRowCount(), 1);
    // The symbol is compared with null and not with held, because the reset may have freed the
    // symbol that held points to.
    EXPECT_NE(manager->GetParser()->FindDataSourceSymbol("[Voltage]"), nullptr) << "mapped again";
    EXPECT_EQ(TextOf(Workbook(), 0), QStringLiteral("y = [Voltage] * 2"));
}

}  // namespace
}  // namespace CalculatorTest

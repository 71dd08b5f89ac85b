/*
 * Stores formulas in the workbook scope through the manager's parser and reads back what the
 * analysis of each stored row reports. A test first stores the formula that defines a range, then
 * either a formula that reads the range by its bracketed name or a lookup of the symbols behind
 * it. That order matters, because the reader takes its range flags from the definition stored
 * before it.
 */
#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/manager/CalcManagerFixture.h"
#include "data/calculator/parser/ICalculationParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/values/DataSourceTypes.h"

namespace CalculatorTest {
namespace {

// Formulas over model ranges on the calculator page, as the data engine
// runs them: the range formulas make real model-range columns, and the
// formulas reading them learn the range's form from the defining formula.
class ModelRangeQuestionsTest : public CalcManagerTest {
protected:
    // Returns the row the formula got in the workbook scope; the tests take a negative row as a
    // failure. The parser is shared by the calls, so it is reset before and after each one and no
    // state carries over to the next formula.
    int Store(const char* text)
    {
        ZCalcParserLib::ICalculationParser* parser = manager->GetCalculationParser();
        parser->Reset();
        const int row = parser->ParseAndStore(QString::fromUtf8(text), ZCalcManager::ScopeWorkbook, -1, false,
                                              QUuid(), nullptr);
        parser->Reset();
        return row;
    }
    ZCalcScopeContainer& Workbook() { return *manager->GetScopeContainer(ZCalcManager::ScopeWorkbook); }
    // The row is not checked here, so a test has to assert that it is not negative before asking.
    quint32 FlagsOf(int row) { return Workbook().GetRow(row)->GetExpression()->GetAnalysis().flags; }
    quint32 CodeOf(int row) { return Workbook().GetRow(row)->GetExpression()->GetAnalysis().code; }
};

TEST_F(ModelRangeQuestionsTest, AReferenceToARangeWithoutStepCarriesTheRangesForm)
{
    const int range = Store("R = {0 .. 10; ℝ}");
    ASSERT_GE(range, 0);
    ASSERT_TRUE(FlagsOf(range) & CheckFlags::RangeWithoutStep);
    const QUuid column = Workbook().GetRow(range)->GetTargetEUID();
    ASSERT_NE(repository->GetDataSource(column), nullptr);
    EXPECT_EQ(repository->GetDataSource(column)->GetDataSourceType(), ZDataSourceType::ModelRange);

    const int reader = Store("y = [R] * 2");
    ASSERT_GE(reader, 0);
    // Codes 0 and 1 both pass here, and a larger one fails the test.
    EXPECT_LE(CodeOf(reader), 1u);
    EXPECT_TRUE(FlagsOf(reader) & CheckFlags::RangeWithoutStep);
    // R ends at 10, so its reader gets the missing step but not the missing bound. U runs to ∞,
    // and its reader below gets both flags.
    EXPECT_FALSE(FlagsOf(reader) & CheckFlags::UnboundedRange);

    ASSERT_GE(Store("U = {0 .. ∞; ℝ}"), 0);
    const int unbounded = Store("w = [U] * 2");
    ASSERT_GE(unbounded, 0);
    EXPECT_LE(CodeOf(unbounded), 1u);
    EXPECT_TRUE(FlagsOf(unbounded) & CheckFlags::RangeWithoutStep);
    EXPECT_TRUE(FlagsOf(unbounded) & CheckFlags::UnboundedRange);
}

TEST_F(ModelRangeQuestionsTest, AReferenceToARangeWithStepsSetsNoRangeFlag)
{
    ASSERT_GE(Store("S = {0 .. 10; 5}"), 0);
    const int reader = Store("z = [S] + 1");
    ASSERT_GE(reader, 0);
    EXPECT_LE(CodeOf(reader), 1u);
    // The mask joins both flags, so either one being set fails the test. In S the 5 stands where R
    // has ℝ, which makes it a range with a step.
    EXPECT_FALSE(FlagsOf(reader) & (CheckFlags::RangeWithoutStep | CheckFlags::UnboundedRange));
}

TEST_F(ModelRangeQuestionsTest, TheRangeColumnsSymbolIsPartneredWithItsFormulaVariable)
{
    const int range = Store("R = {0 .. 10; ℝ}");
    ASSERT_GE(range, 0);
    CalcSymbol* variable = Workbook().FindSymbol("R");
    ASSERT_NE(variable, nullptr);
    // The same range has two symbols: the formula's variable, found by its plain name, and the
    // column's symbol, found by the bracketed name.
    const CalcSymbol* columnSymbol = manager->GetCalculationParser()->FindDataSourceSymbol("[R]");
    ASSERT_NE(columnSymbol, nullptr);
    EXPECT_EQ(columnSymbol->euid, Workbook().GetRow(range)->GetTargetEUID());
    EXPECT_EQ(columnSymbol->partner, variable);
}

}  // namespace
}  // namespace CalculatorTest

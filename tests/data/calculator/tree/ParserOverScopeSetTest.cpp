#include <gtest/gtest.h>

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/parser/FakeParserScopes.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcExpressionChecker.h"
#include "data/repository/RepositoryFixture.h"
#include "support/TestLocale.h"

namespace CalculatorTest {
namespace {

// The parser service resolving names through the real scope set over the
// real repository, and checking with the real checker.
class ParserOverScopeSetTest : public TestSupport::RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        voltage = AddOfType(1000, QStringLiteral("Voltage"));
        parser = std::make_unique<ZCalcParser>(table, checker, printer);
        scopes = std::make_unique<CalcScopeSet>(parser.get(), repository);
        scopes->GetOrCreateContainer(2, 0);
        scopes->GetOrCreateContainer(1, 0);
        checker.SetQuestions(scopes.get());
        parser->SetScopeSet(scopes.get());
        parser->RegisterFunctions();
        parser->SetCurrentScope(1);
    }
    void TearDown() override
    {
        parser.reset();
        scopes.reset();
        RepositoryTest::TearDown();
    }
    ExpressionAnalysis Check(const char* text)
    {
        parser->Reset();
        parser->ParseStatement(text, 0, false, false);
        return parser->GetExpressionAnalysis();
    }

    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
    FunctionTable table;
    ZCalcExpressionChecker checker{table, nullptr};
    FakePrinter printer;
    std::unique_ptr<ZCalcParser> parser;
    std::unique_ptr<CalcScopeSet> scopes;
    TestSupport::TestColumn* voltage = nullptr;
};

TEST_F(ParserOverScopeSetTest, ResolvesColumnsAndChecksWhatTheyAre)
{
    const ExpressionAnalysis analysis = Check("y = [Voltage] * 2");
    EXPECT_EQ(analysis.code, 0u);
    EXPECT_EQ(analysis.kind, 5u);
    const CalcSymbol* y = scopes->FindContainerSymbol(1, "y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->stype, SensorSymbol);
    const ASTNode* root = parser->GetExpression()->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->right.node->left.node->left.symbol, scopes->FindDataSourceSymbolByEUID(voltage->GetEUID()));
    EXPECT_EQ(Check("smooth(3, [Voltage])").code, 14u);
    EXPECT_EQ(Check("y = y + 1").code, 20u);
}

}  // namespace
}  // namespace CalculatorTest

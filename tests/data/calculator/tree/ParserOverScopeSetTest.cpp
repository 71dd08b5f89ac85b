/*
 * Runs the parser together with the scope set, the repository and the checker, with just the
 * printer faked. SetUp ties the objects to one another and makes scope 1 current. A test parses a
 * statement, often through Check, and then reads the analysis and expression from the parser and
 * the symbols from the scope set. Other tests map columns to names, list them on the debug output,
 * or store statements in a container's first row.
 */
#include <gtest/gtest.h>

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/parser/FakeParserScopes.h"
#include "data/calculator/parser/ZCalcParserFixture.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcExpressionChecker.h"
#include "data/repository/RepositoryFixture.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "support/LogCapture.h"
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
        // The column is added before the parser and the scope set are made, and stays available to
        // the tests by its EUID.
        voltage = AddOfType(1000, QStringLiteral("Voltage"));
        parser = std::make_unique<ZCalcParser>(table, checker, printer);
        // The scope set and the parser need each other, so the set takes the parser when it is
        // built and the parser gets the set a few steps later.
        scopes = std::make_unique<CalcScopeSet>(parser.get(), repository);
        scopes->GetOrCreateContainer(2, 0);
        scopes->GetOrCreateContainer(1, 0);
        checker.SetQuestions(scopes.get());
        parser->SetScopeSet(scopes.get());
        parser->RegisterFunctions();
        // Names assigned by the tests now land in scope 1, which is where they look for y.
        parser->SetCurrentScope(1);
    }
    void TearDown() override
    {
        // The parser goes first, while the scope set it points to still exists, and the repository
        // goes last because the scope set was built on it.
        parser.reset();
        scopes.reset();
        RepositoryTest::TearDown();
    }
    // Resets the parser before each statement, so nothing is left from the one before. The
    // analysis is returned by value and stays valid when the next statement is parsed.
    ExpressionAnalysis Check(const char* text)
    {
        parser->Reset();
        parser->ParseStatement(text, 0, false, false);
        return parser->GetExpressionAnalysis();
    }

    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
    // Must stay ahead of the checker, whose initializer uses it: members are initialised in the
    // order of their declaration.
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
    // The target takes its type from the column it is calculated from.
    EXPECT_EQ(y->stype, SensorSymbol);
    const ASTNode* root = parser->GetExpression()->GetRoot();
    ASSERT_NE(root, nullptr);
    // The path runs from the assignment to the product on its right, then to the product's left
    // operand, a reference, whose left side holds the symbol.
    EXPECT_EQ(root->right.node->left.node->left.symbol, scopes->FindDataSourceSymbolByEUID(voltage->GetEUID()));
    EXPECT_EQ(Check("smooth(3, [Voltage])").code, 14u);
    // Here y stands on both sides, which gives code 20 instead of 0.
    EXPECT_EQ(Check("y = y + 1").code, 20u);
}

struct NamedSourceCase {
    int sourceType;  // 0: a column the repository does not know
    int symbolType;  // -1: no symbol
};

class MapsNamedSources : public ParserOverScopeSetTest, public ::testing::WithParamInterface<NamedSourceCase> {};

TEST_P(MapsNamedSources, WithTheTypeOfTheirColumn)
{
    const NamedSourceCase& c = GetParam();
    // For type 0 a fresh EUID is made up, which no column in the repository carries.
    const QUuid euid = c.sourceType ? AddOfType(c.sourceType, QStringLiteral("Column"))->GetEUID() : QUuid::createUuid();
    EXPECT_EQ(parser->AddDataSourceSymbol("Alias", euid), c.symbolType >= 0);
    // The name was given without brackets but is found with them.
    const CalcSymbol* symbol = parser->FindDataSourceSymbol("[Alias]");
    if (c.symbolType < 0) {
        EXPECT_EQ(symbol, nullptr);
        return;
    }
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->stype, c.symbolType);
    EXPECT_EQ(symbol->euid, euid);
    EXPECT_EQ(symbol->scope, 4);
    EXPECT_EQ(symbol->isSourceAlias, 1);
    // The search by name and the search by EUID must lead to the same object, not to two equal
    // ones.
    EXPECT_EQ(scopes->FindDataSourceSymbolByEUID(euid), symbol);
}

// A column unknown to the repository still gets a symbol, as a measurement, while a known column
// of type 200 gets none.
INSTANTIATE_TEST_SUITE_P(ParserOverScopeSet, MapsNamedSources,
                         ::testing::Values(NamedSourceCase{1000, SensorSymbol}, NamedSourceCase{1001, UserEnteredSymbol},
                                           NamedSourceCase{1002, TimeSymbol}, NamedSourceCase{1005, ModelRangeSymbol},
                                           NamedSourceCase{1007, CalculationSymbol},
                                           NamedSourceCase{1003, MeasurementSymbol}, NamedSourceCase{101, NumberSymbol},
                                           NamedSourceCase{100, NumberSymbol}, NamedSourceCase{0, MeasurementSymbol},
                                           NamedSourceCase{200, -1}));

TEST_F(ParserOverScopeSetTest, ARangeWithoutStepTellsItsTargetsEuid)
{
    QUuid euid;
    // Starts as true, so the final comparison with the target's definition is not met by a mere
    // default of false.
    bool defined = true;
    parser->Reset();
    EXPECT_FALSE(parser->GetAssignedSymbolEUID(euid, defined)) << "no expression";
    Check("x = 3");
    EXPECT_FALSE(parser->GetAssignedSymbolEUID(euid, defined));
    Check("R = {0 .. 10; 2}");
    EXPECT_FALSE(parser->GetAssignedSymbolEUID(euid, defined)) << "a range with a count";

    // With ℝ in the place of the count, the same range does tell the EUID of its target.
    Check("R = {0 .. 10; ℝ}");
    CalcSymbol* target = parser->GetAssignedSymbol(true);
    ASSERT_NE(target, nullptr);
    const QUuid column = QUuid::createUuid();
    // Set by hand, so the value read back can only have come from the target symbol.
    target->euid = column;
    EXPECT_TRUE(parser->GetAssignedSymbolEUID(euid, defined));
    EXPECT_EQ(euid, column);
    EXPECT_EQ(defined, target->definition != nullptr);
}

TEST_F(ParserOverScopeSetTest, ReevaluatingMarksTheFormulaAsOneToCalculate)
{
    parser->Reset();
    EXPECT_FALSE(parser->Reevaluate());
    const ExpressionAnalysis before = Check("3 + 4");
    // The flag must be clear beforehand, or finding it set after Reevaluate would prove nothing.
    ASSERT_FALSE(before.flags & 0x80u);
    EXPECT_TRUE(parser->Reevaluate());
    EXPECT_TRUE(parser->GetAnalysis().flags & 0x80u);
    EXPECT_TRUE(parser->GetExpressionAnalysis().flags & 0x80u);
    EXPECT_EQ(parser->GetAnalysis().flags & ~0x80u, before.flags) << "nothing else changes";
}

TEST_F(ParserOverScopeSetTest, ListsTheColumnSymbolsOnTheDebugOutput)
{
    // Starts before the listing so that it catches the messages; the debug object lives just in
    // the inner block and is gone before they are read.
    TestSupport::LogCapture log;
    {
        FormulaDebugOn debug;
        parser->ListDataSourceSymbols(1);
    }
    const QStringList lines = log.Messages(QtDebugMsg);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.front().startsWith("# Mapped symbols found = ")) << lines.front().toStdString();
    EXPECT_TRUE(log.Contains(QStringLiteral("[Voltage] ( stype = %1").arg(SensorSymbol)));
    EXPECT_TRUE(log.Contains(voltage->GetEUID().toString()));
    EXPECT_TRUE(log.Contains("# Deleted symbols found = 0"));
}

TEST_F(ParserOverScopeSetTest, TheInteractiveModeKeepsEachInternalStatementInTheFirstRow)
{
    ZCalcScopeContainer* internal = scopes->GetOrCreateContainer(0, false);
    parser->SetCurrentScope(0);
    parser->Reset();
    // The third argument turns the interactive mode on, and only then is a statement offered to
    // the container of the current scope.
    parser->ParseStatement("a = 2", 0, true, false);
    EXPECT_EQ(internal->GetRowCount(), 0) << "a container without a first row refuses the statement";
    ASSERT_NE(parser->GetExpression(), nullptr) << "and the parser keeps it";

    // Creates the row that the container lacked and returns its index, 0, so the same statement
    // can be stored at the second attempt.
    ASSERT_EQ(internal->ResolveRow(-1, true), 0) << "a blank first row";
    parser->Reset();
    parser->ParseStatement("a = 2", 0, true, false);
    ASSERT_NE(internal->GetRow(0), nullptr);
    ASSERT_NE(internal->GetRow(0)->GetExpression(), nullptr);
    EXPECT_EQ(QByteArray(internal->GetRow(0)->GetExpression()->GetRoot()->left.symbol->name), QByteArray("a"));
    // Both sides must be the same symbol object: storing the formula does not leave the parser
    // with a separate one.
    EXPECT_EQ(parser->GetAssignedSymbol(false), internal->GetRow(0)->GetExpression()->GetRoot()->left.symbol)
        << "the parser still points at the stored formula";
    parser->Reset();
    parser->ParseStatement("b = 5", 0, false, false);
    EXPECT_EQ(QByteArray(internal->GetRow(0)->GetExpression()->GetRoot()->left.symbol->name), QByteArray("a"))
        << "silent parses store nothing";
    parser->Reset();
}

}  // namespace
}  // namespace CalculatorTest
